// AutoOpenFileCommand: opens a .zyph recording without asking, the one named on the
// command line (the frame's instance, run by each command 11007 with the path as the
// event's text) or one dropped on the frame (a temporary instance run once). info.xml
// is unpacked at once into a new work folder; the rest of the container follows on an
// ExtractFilesThread, whose 11001 events let the frame finish the opening. Afterwards
// the named event "VelPlayer_Started_2012_10_17" is pulsed when a program outside the
// player made it.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <functional>

#include "util/work_item_command.h"

namespace player {

class ExtractFilesThread;
class IMainFrameHelper;

class AutoOpenFileCommand : public IWorkItemCommand {
public:
    // Makes the system thread of a new ExtractFilesThread (wxThread::Create by default).
    using ThreadCreator = std::function<wxThreadError(ExtractFilesThread& thread)>;

    static constexpr const char* kStartedEventName = "VelPlayer_Started_2012_10_17";

    // helper is the frame's (not owned; may be null, which refuses every opening).
    AutoOpenFileCommand(const wxString& documentPath, IMainFrameHelper* helper);
    ~AutoOpenFileCommand() override = default;

    // True when the background unpacking was started.
    bool Execute() override;
    // The event's text becomes the document path; then Execute.
    bool Execute(wxCommandEvent& event) override;
    bool ExecuteEvent(wxCommandEvent& event) { return Execute(event); }

    // Unpacks info.xml alone into a new work folder and keeps that folder. False when it
    // cannot be unpacked, or when it is no description the player takes (too large, not
    // well-formed, nested too deep): then GetRefusal says why.
    bool ExtractDescription();
    const wxString& GetRefusal() const { return m_strRefusal; }
    // What the user is told when ExtractDescription failed.
    wxString ExtractionFailureText() const;
    // Makes and runs the thread that unpacks the rest into the work folder. An opening
    // that fails here or in ExtractDescription leaves no work folder behind.
    bool StartExtraction();

    const wxString& GetDocumentPath() const { return m_strDocumentPath; }
    const wxString& GetWorkDir() const { return m_strWorkDir; }
    void SetThreadCreator(ThreadCreator creator) { m_createThread = std::move(creator); }
    // Removes the work folder of an opening that failed after it was made.
    void DropWorkDir();

private:
    wxString m_strDocumentPath;
    wxString m_strWorkDir;
    wxString m_strRefusal;
    IMainFrameHelper* m_pFrameHelper;
    ThreadCreator m_createThread;
};

}  // namespace player
