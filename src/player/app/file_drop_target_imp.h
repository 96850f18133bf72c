#pragma once
// FileDropTargetImp: files dropped on the main frame. Only the first name counts; a
// recording (extension exactly "zyph") is opened as if named at start, after the
// playback of an open document stopped.

#include <wx/dnd.h>

class MainFrameHelper;

class FileDropTargetImp : public wxFileDropTarget {
public:
    explicit FileDropTargetImp(MainFrameHelper* helper) : m_pFrameHelper(helper) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    MainFrameHelper* m_pFrameHelper;
};
