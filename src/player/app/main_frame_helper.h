#pragma once
// MainFrameHelper: what the opening of a recording does to the main frame (the open
// progress dialog, the document panels, title and status, loading info.xml, the first
// playback), the reading of the command line, and the work folder of an opening that
// is still being unpacked, removed when that opening fails. The frame makes it and
// detaches it before it closes, so that late events touch no window that has gone.

#include <wx/string.h>

#include <vector>

#include "document/main_frame_helper.h"

class LumoraPlayerFrame;

// What the arguments after the program ask for.
struct PlayerCommandLine {
    bool bLmsSession = false;
    wxString strSessionPath;  // the "-b" argument without "-b"
    wxString strDocument;     // empty: no document is opened
};

// None; one "-b<path>" (a session, no document); one path; a path and a "-b" argument in
// either order; two paths (the first is opened); three or more: nothing.
PlayerCommandLine ReadPlayerCommandLine(const std::vector<wxString>& arguments);

class MainFrameHelper : public player::IMainFrameHelper {
public:
    explicit MainFrameHelper(LumoraPlayerFrame* frame);
    ~MainFrameHelper() override = default;
    MainFrameHelper(const MainFrameHelper&) = delete;
    MainFrameHelper& operator=(const MainFrameHelper&) = delete;

    void Detach() { m_pFrame = nullptr; }
    LumoraPlayerFrame* GetFrame() const { return m_pFrame; }

    void SetDocumentPath(const wxString& path) override { m_strDocumentPath = path; }
    const wxString& GetDocumentPath() const { return m_strDocumentPath; }
    void SetWorkFolder(const wxString& folder) { m_strWorkFolder = folder; }
    const wxString& GetWorkFolder() const { return m_strWorkFolder; }

    bool ShowOpenProgress() override;
    void UpdateOpenProgress(int percent);
    void CloseOpenProgress() override;
    bool HasOpenProgress() const;

    void ShowDocumentPanels();
    void OnDocumentOpened(bool ok);
    void SetDocumentOpened(bool started) override { OnDocumentOpened(started); }
    bool IsDocumentOpen() const;
    void StartFirstPlayback();
    void StopPlaying();
    void UpdateTitle();
    void ShowOpenedStatus(bool merged);
    // Reads info.xml of the work folder into the process-wide description for the
    // document path.
    bool LoadDocument();

    // The unpacking in progress and its folder: an opening that fails (an error event, a
    // merge that cannot go on, a save question cancelled) stops it and removes the folder.
    void SetExtractionFolder(const wxString& folder) override { m_strExtractionFolder = folder; }
    const wxString& GetExtractionFolder() const { return m_strExtractionFolder; }
    // The opening is over: its folder is the document's (or was merged) from now on.
    void ForgetExtraction() { m_strExtractionFolder.clear(); }
    void DropExtraction();
    // Drops folder the same way (any work folder of a failed opening).
    static void DropWorkFolder(const wxString& folder);

    // The LMS session goes to the application; a document to open is posted as 11007.
    void ProcessCommandLine(const std::vector<wxString>& arguments);

private:
    LumoraPlayerFrame* m_pFrame;
    wxString m_strWorkFolder;
    wxString m_strDocumentPath;
    wxString m_strExtractionFolder;
    bool m_bProgressDone = false;
};
