// ExtractFilesThread: unpacks the rest of a .zyph container in the background, into the
// work folder that already holds its info.xml, and reports through the unpacker's 11001
// events. The thread is joinable and stops when asked (between entries and inside an
// entry's copy), so that whoever removes a work folder, or ends the program, first
// stops and joins the unpacking into it: nothing is written into a removed folder and
// no event is posted to a window that has gone.
//
// Started threads are kept by the process until they are joined: RunExtraction hands
// one over, StopExtractionsInto and StopAllExtractions stop and join them.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace player {

class ExtractFilesThread : public wxThread {
public:
    // Unpacks every entry of the container but excludedName; reports to eventTarget
    // (not owned; none without one).
    ExtractFilesThread(const wxString& containerPath, const wxString& excludedName,
                       wxEvtHandler* eventTarget);
    ~ExtractFilesThread() override = default;

    // Before the thread runs.
    void SetTargetDir(const wxString& folder) { m_strTargetDir = folder; }
    const wxString& GetTargetDir() const { return m_strTargetDir; }

    void RequestStop() { m_bStop = true; }
    // The unpacking ran to its end (successfully or with its error reported).
    bool IsFinished() const { return m_bFinished; }

protected:
    ExitCode Entry() override;

private:
    wxString m_strExcludedName;
    wxString m_strContainerPath;
    wxString m_strTargetDir;
    wxEvtHandler* m_pEventTarget;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinished{false};
};

// Runs a created thread (wxThread::Create done) and keeps it until it is joined; false
// when it does not run (the thread is then gone). Threads that ended are joined here.
bool RunExtraction(std::unique_ptr<ExtractFilesThread> thread);
// Stops and joins every kept extraction into folder (all of them for an empty text);
// the work folder of one stopped before its end is removed, since no document will be
// opened from it.
void StopExtractionsInto(const wxString& folder);
void StopAllExtractions();
// Kept extractions still running.
std::size_t RunningExtractions();

}  // namespace player
