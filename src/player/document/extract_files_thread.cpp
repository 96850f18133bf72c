#include "document/extract_files_thread.h"

#include <wx/filename.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "document/remove_dir_traverser.h"
#include "document/unzip_archive_wrap.h"
#include "document/work_dir.h"

namespace player {

namespace {

std::mutex g_keptLock;
std::vector<std::unique_ptr<ExtractFilesThread>>& Kept() {
    static std::vector<std::unique_ptr<ExtractFilesThread>> threads;
    return threads;
}

wxString NormalFolder(const wxString& folder) {
    wxFileName name;
    name.SetPath(folder);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetPath(wxPATH_GET_VOLUME);
}

void Join(ExtractFilesThread& thread) {
    // Blocking: a wait that yields would run the frame's events in the middle of a close.
    // The thread's exit code carries nothing.
    (void)thread.Wait(wxTHREAD_WAIT_BLOCK);
}

// Takes out of the kept list the threads that pick chooses, under the lock.
std::vector<std::unique_ptr<ExtractFilesThread>> TakeKept(
    const std::function<bool(const ExtractFilesThread&)>& pick) {
    std::lock_guard<std::mutex> lock(g_keptLock);
    std::vector<std::unique_ptr<ExtractFilesThread>> taken;
    auto& kept = Kept();
    for (auto it = kept.begin(); it != kept.end();) {
        if (pick(**it)) {
            taken.push_back(std::move(*it));
            it = kept.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

}  // namespace

ExtractFilesThread::ExtractFilesThread(const wxString& containerPath, const wxString& excludedName,
                                       wxEvtHandler* eventTarget)
    : wxThread(wxTHREAD_JOINABLE),
      m_strExcludedName(excludedName),
      m_strContainerPath(containerPath),
      m_pEventTarget(eventTarget) {}

wxThread::ExitCode ExtractFilesThread::Entry() {
    if (!m_strContainerPath.empty()) {
        UnzipArchiveWrap unpacker(m_strContainerPath, m_pEventTarget);
        unpacker.SetWorkDir(m_strTargetDir);
        unpacker.SetStopFlag(&m_bStop);
        // The first error reaches the event target as an event, and the target tells it.
        (void)unpacker.ExtractAllFiles(m_strExcludedName);
    }
    m_bFinished = !m_bStop;
    return nullptr;
}

bool RunExtraction(std::unique_ptr<ExtractFilesThread> thread) {
    // Threads that ended are joined now, so that the list holds running ones only.
    for (auto& ended : TakeKept([](const ExtractFilesThread& kept) { return !kept.IsAlive(); }))
        Join(*ended);
    if (!thread || thread->Run() != wxTHREAD_NO_ERROR) return false;
    std::lock_guard<std::mutex> lock(g_keptLock);
    Kept().push_back(std::move(thread));
    return true;
}

void StopExtractionsInto(const wxString& folder) {
    const wxString target = folder.empty() ? wxString() : NormalFolder(folder);
    auto taken = TakeKept([&](const ExtractFilesThread& kept) {
        return target.empty() || NormalFolder(kept.GetTargetDir()) == target;
    });
    for (auto& thread : taken) thread->RequestStop();
    for (auto& thread : taken) {
        Join(*thread);
        if (thread->IsFinished()) continue;
        if (const std::optional<wxString> partial = WorkDirToRemove(thread->GetTargetDir()))
            RemoveFolderTree(*partial);
    }
}

void StopAllExtractions() { StopExtractionsInto(wxString()); }

std::size_t RunningExtractions() {
    std::lock_guard<std::mutex> lock(g_keptLock);
    return static_cast<std::size_t>(std::count_if(
        Kept().begin(), Kept().end(), [](const auto& kept) { return kept->IsAlive(); }));
}

}  // namespace player
