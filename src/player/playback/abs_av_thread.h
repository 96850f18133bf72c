#pragma once
// The common base of the player's extraction and play threads: a joinable wxThread with
// the pause, seek and stop protocol that the thread map drives.
//
// Every concrete Entry follows one loop: at the top of each pass it leaves when
// TestDestroy is true or a stop was requested; while paused it acknowledges once
// (SetWaiting(true)) and sleeps a short step. Every sleep of a thread goes through
// SleepUnlessStopped, which RequestStop cuts short, so a stop is served at once whatever
// the thread is doing.

#include <wx/thread.h>

#include <atomic>
#include <mutex>

#include "playback/playback_clock.h"

class AbsAVThread : public wxThread {
public:
    // `clock` (not owned; the system clock when null) gives "now" for the paused time and
    // the thread's sleeps.
    explicit AbsAVThread(PlaybackClock* clock = nullptr);
    ~AbsAVThread() override;

    bool TestDestroy() override;

    // wxThread's Create and Run, noting what was done: a thread that never ran cannot
    // unregister itself, and is released otherwise (ReleaseAVThread).
    wxThreadError Create(unsigned int stackSize = 0);
    wxThreadError Run();
    bool HasStarted() const { return m_bStarted; }
    bool WasCreated() const { return m_bCreated; }

    virtual void Pause();
    virtual void Resume();
    virtual void SetPlayOption(int option);
    virtual void SetSeekTime(double seconds);
    // Now minus the start of the last pause, in milliseconds; stored and returned.
    virtual double GetPausedDuration();
    virtual void SetWaiting(bool waiting);
    virtual bool IsWaiting();
    virtual bool IsPaused();
    virtual void SetReportToSinks(bool report);
    virtual void RequestStop();
    virtual bool IsFinished();

    int GetPlayOption() const { return m_nPlayOption; }
    bool GetReportToSinks() const { return m_bReportToSinks; }
    // The seek target in seconds and whether it is pending, read together.
    void GetSeekTime(double* seconds, bool* pending);
    // The target has been served.
    void ClearSeekPending();
    // When a target of 0 or more is pending: clears the pending flag and gives the target,
    // in one step (a new seek may be set at the same time).
    bool TakeSeekPending(double* seconds);

protected:
    ExitCode Entry() override { return 0; }
    void OnDelete() override {}
    void OnKill() override {}
    void OnExit() override {}

    PlaybackClock& Clock() { return *m_pClock; }
    // Sleeps `ms` milliseconds of the thread's clock; returns at once, true, once the stop
    // signal is raised.
    bool SleepUnlessStopped(double ms);
    // Cuts the current and every later SleepUnlessStopped short; concrete RequestStop calls it.
    void RaiseStopSignal() { m_stopSignal.Raise(); }
    // For the thread's helpers (an iterator's throttling) that sleep on its behalf.
    const StopSignal& GetStopSignal() const { return m_stopSignal; }

    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bWaiting{false};
    std::atomic<bool> m_bPaused{false};

private:
    PlaybackClock* m_pClock;
    StopSignal m_stopSignal;
    std::atomic<bool> m_bCreated{false};
    std::atomic<bool> m_bStarted{false};
    std::atomic<int> m_nPlayOption{0};
    std::atomic<bool> m_bReportToSinks{false};
    std::mutex m_pauseMutex;  // guards the two pause times
    double m_fPausedDuration = 0.0;
    double m_fPauseStart = 0.0;
    std::mutex m_seekMutex;  // guards the seek target and its pending flag
    double m_fSeekTime = -1.0;
    bool m_bSeekPending = false;
};

// Ends and deletes a thread of the engine: it is asked to stop and joined; one that was
// created but never ran is first run with the stop already requested, so that it ends
// before its loop's first pass. Null does nothing.
void ReleaseAVThread(AbsAVThread* thread);
