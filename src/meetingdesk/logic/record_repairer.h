#pragma once
// The repair of recordings that were interrupted before they were saved. A
// recording works in a folder below the profile's conf_temp and leaves its
// options there as tmp.ini; when the client ends before the recorder saved
// it, the folder stays. At each entry into a conference the frame model lets
// a RecordRepairer walk those folders on a worker thread, hand each trace to
// the recorder and report through the notification receiver's saving-status
// callback, so that the results arrive on the GUI thread as saving-status
// messages (0 running, 2 at least one repaired, 3 nothing repaired).
//
// The traces come from disk and are not trusted: a trace is read only from
// the folder it was found in (never through a symbolic link), and its
// recording folder and output path must lie, once made canonical, inside
// conf_temp or the configured output folder; any other folder is skipped and
// logged. The repairer is owned by whoever started it; its destructor (or
// Stop) wakes the worker from its pauses and joins it, so the receiver and
// the recorder it was given must outlive it.

#include <wx/string.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class INotificationReceiver;
class IConferenceRecorder;

// What a repair leaves for the GUI thread: the recording folders (as their
// traces name them) that could not be repaired, whether a repairer runs
// (finished false) and whether a result waits to be shown. Shared between the
// frame model and the worker; every field is behind the lock.
class RecordRepairStatus {
public:
    std::vector<wxString> GetFailed() const;
    void AddFailed(const wxString& folder);
    bool IsFinished() const;
    void SetFinished();
    void ClearFinished();
    bool IsPending() const;
    void SetPending();
    // Empties the failed list and clears the pending mark.
    void ClearResult();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_failed;  // UTF-8, so that no text object is shared between threads
    bool m_bFinished = true;
    bool m_bPending = false;
};

class RecordRepairer {
public:
    // Report codes of the saving-status callback.
    enum { kRepairRunning = 0, kRepairFinished = 2, kNothingRepaired = 3 };

    // Neither the receiver nor the recorder is owned.
    static std::unique_ptr<RecordRepairer> Create(std::shared_ptr<RecordRepairStatus> status,
                                                  INotificationReceiver* reportTarget,
                                                  IConferenceRecorder* recorder);
    ~RecordRepairer();
    RecordRepairer(const RecordRepairer&) = delete;
    RecordRepairer& operator=(const RecordRepairer&) = delete;

    // The folders a trace may name besides conf_temp: the configured output
    // folder of recordings. Before Start.
    void SetOutputFolder(const wxString& folder) { m_strOutputFolder = folder.utf8_string(); }

    // Lists root's sub-folders (one level, symbolic links left out) as the
    // folders to repair; root becomes the conf_temp the traces must lie in.
    // False when root is missing, not a folder or cannot be read.
    bool CollectFolders(const wxString& root);
    const std::vector<std::string>& GetFolders() const { return m_folders; }

    // Marks the status running and pending and starts the worker over the
    // collected folders (joining a worker that ran before).
    void Start();
    // Asks the worker to end at its next step, wakes it and joins it. What
    // it did not reach is not reported; the status ends finished.
    void Stop();
    // Waits until the worker has ended by itself.
    void Join();
    bool IsRunning() const { return m_thread.joinable(); }

    // Stops and joins every repairer whose worker runs; the mediator calls it
    // before it releases the recorder and the receiver they use.
    static void StopAll();

    // The worker's body over the given folders.
    void Run(std::vector<std::string> folders);

    // The pause after each repair, so that the recorder is not driven back to
    // back; tests shorten it.
    void SetPauseMs(int milliseconds) { m_nPauseMs = milliseconds; }

private:
    RecordRepairer(std::shared_ptr<RecordRepairStatus> status, INotificationReceiver* reportTarget,
                   IConferenceRecorder* recorder);
    // Waits up to the pause; false when stopped meanwhile.
    bool Pause();
    bool Stopping();
    void Report(int code);
    // One folder: true when its trace was found (whether or not the repair
    // worked), with repaired set when the recorder finished it.
    bool RepairFolder(const std::string& folder, bool& repaired);

    std::vector<std::string> m_folders;
    std::vector<std::string> m_threadFolders;
    std::thread m_thread;
    INotificationReceiver* m_pReportTarget;
    IConferenceRecorder* m_pRecorder;
    std::shared_ptr<RecordRepairStatus> m_pStatus;
    std::string m_strRoot;          // canonical conf_temp; read by the worker, set before Start
    std::string m_strOutputFolder;  // set before Start
    int m_nPauseMs = 100;
    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_bStop = false;             // guarded by m_stopMutex
    bool m_bReportedRunning = false;  // worker only
};

// The canonical form of path when it lies inside one of the folders (each
// made canonical; an empty or missing folder counts for nothing); empty
// otherwise. The path itself need not exist (its last parts are kept as
// written once the part that exists is resolved).
std::string CanonicalInsideFolders(const std::string& path,
                                   const std::vector<std::string>& folders);

// Empties a recording's working folder before a recording starts. Only a
// real folder (not a link) strictly inside conf_temp is touched, and
// symbolic links inside are removed, never followed. False, with nothing
// deleted, for "/", a folder outside conf_temp or conf_temp itself, and when
// something could not be deleted.
bool ClearConfTempFolder(const wxString& folder, const wxString& confTemp);
