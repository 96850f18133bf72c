#pragma once
// The playback threads of one engine by key, through which the engine starts, pauses,
// resumes and stops them all. The map holds pointers only; the engine owns the threads.
//
// Keys: 1 primary video extraction, 2 primary video play, 4 primary sound extraction,
// 8 primary sound play; 15 (not 16), 32, 64 and 128 the same for the secondary medium.
//
// A thread unregisters itself (RemoveThread) from its exit handling, and a video play
// thread asked to stop before its loop began does so from inside RequestStop, that is
// from inside StopAll's or RequestStopAll's walk. So the lock is recursive, the walks go
// over a snapshot of the map, and only threads other than the one sending the stop
// requests wait for the requests to be sent before they unregister.

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/abs_av_thread.h"

enum AVThreadKey {
    kPrimaryVideoExtractKey = 1,
    kPrimaryVideoPlayKey = 2,
    kPrimaryAudioExtractKey = 4,
    kPrimaryAudioPlayKey = 8,
    kSecondaryVideoExtractKey = 15,
    kSecondaryVideoPlayKey = 32,
    kSecondaryAudioExtractKey = 64,
    kSecondaryAudioPlayKey = 128,
};

class AVThreadMap {
public:
    // `clock` (not owned; the system clock when null) paces PauseAll's wait.
    explicit AVThreadMap(PlaybackClock* clock = nullptr);
    ~AVThreadMap();
    AVThreadMap(const AVThreadMap&) = delete;
    AVThreadMap& operator=(const AVThreadMap&) = delete;

    // False for a null thread, and for a key that already holds one (which stays).
    bool AddThread(int key, AbsAVThread* thread);
    AbsAVThread* FindThread(int key);
    // Erases the first entry that holds `thread`; while StopAll sends its stop requests
    // from another thread, waits until it has sent them.
    void RemoveThread(AbsAVThread* thread);
    bool IsEmpty();
    size_t Size();

    // Runs every registered thread that is not running yet.
    void RunAll();
    // Pauses the play threads (8, 128, 2, 32 in that order) and then the others; with
    // `wait`, waits for each thread to acknowledge, at most until its paused time reaches
    // 1000 ms.
    void PauseAll(bool wait);
    void ResumeAll();
    void StopThread(int key);
    // Asks every thread to stop and waits until all have unregistered. Threads that were
    // never started cannot, so their entries are dropped here (the engine releases them
    // with ReleaseAVThread).
    void StopAll();
    // Asks every thread to stop without waiting.
    void RequestStopAll();

private:
    std::vector<std::pair<int, AbsAVThread*>> Snapshot();

    PlaybackClock* m_pClock;
    std::recursive_mutex m_mutex;           // guards m_threads and m_stopper
    std::condition_variable_any m_changed;  // an entry went, or the stop requests are sent
    std::map<int, AbsAVThread*> m_threads;
    bool m_bStopping = false;
    std::thread::id m_stopper;  // the thread sending StopAll's requests while m_bStopping
};
