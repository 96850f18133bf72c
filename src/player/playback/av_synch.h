#pragma once
// Keeping the play threads in step. The master play thread (sound when there is sound)
// reports the media time it has reached to the subject; every other play thread owns an
// observer, which receives the master time from the subject and compares it with the
// time of the frame it is about to show. An observer's busy flag (a video play thread
// decoding toward a seek target) makes the master wait before it plays after a seek.
// Times are whole milliseconds of media time.

#include <atomic>
#include <map>
#include <mutex>

#include "playback/playback_clock.h"

class IAVSynch {
public:
    virtual ~IAVSynch() = default;
    virtual void SetTime(int ms) = 0;
    virtual int ComputeDelay() = 0;
    virtual int GetCurrentTime() = 0;
    virtual void ResetDelay() = 0;
    virtual void ResetTimes(int ms) = 0;
    virtual bool CheckLag(int* lag) = 0;
    virtual int GetMasterTime() = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual bool IsBusy() = 0;
};

class AbsSychObserver : public IAVSynch {
public:
    // Own time, as the observer's play thread last set it.
    void SetTime(int ms) override;
    // Master minus own time, stored; 0 while the own time is 0.
    int ComputeDelay() override;
    int GetCurrentTime() override;
    void ResetDelay() override;
    void ResetTimes(int ms) override;
    bool CheckLag(int* lag) override;
    int GetMasterTime() override;
    void SetBusy(bool busy) override;
    bool IsBusy() override;
    // The master's time, delivered by the subject.
    virtual void SetMasterTime(int ms);

private:
    std::mutex m_timeMutex;  // guards the three times
    int m_nDelay = 0;
    int m_nOwnTime = 0;
    int m_nMasterTime = 0;
    std::mutex m_busyMutex;  // guards m_bBusy
    bool m_bBusy = false;
};

class AVSynchrSbuject : public IAVSynch {
public:
    // `clock` (not owned; the system clock when null) runs the stopwatch.
    explicit AVSynchrSbuject(PlaybackClock* clock = nullptr);
    // Deletes every registered observer.
    ~AVSynchrSbuject() override;
    AVSynchrSbuject(const AVSynchrSbuject&) = delete;
    AVSynchrSbuject& operator=(const AVSynchrSbuject&) = delete;

    // Registers (and takes) `observer` under a free key; a taken key keeps its observer,
    // and false tells the caller that it still owns the one it offered.
    bool AddObserver(AbsSychObserver* observer, int key);

    // The master time; observers hear it from 20 ms after each start (master time 0) on.
    void SetTime(int ms) override;
    int ComputeDelay() override { return 0; }
    int GetCurrentTime() override { return m_nMasterTime; }
    void ResetDelay() override {}
    void ResetTimes(int ms) override { m_nMasterTime = ms; }
    // The secondary video play thread's lag behind the master, when 100 ms or more.
    bool CheckLag(int* lag) override;
    int GetMasterTime() override { return m_nMasterTime; }
    void SetBusy(bool) override {}
    // True when any observer is busy.
    bool IsBusy() override;

    static constexpr int kNotifyIntervalMs = 20;
    static constexpr int kLagLimitMs = 100;

private:
    PlaybackClock* m_pClock;
    // Filled before the threads run and only read afterwards: no lock.
    std::map<int, AbsSychObserver*> m_observers;
    // Written by the master play thread, and by the engine's command worker for a seek.
    std::atomic<int> m_nMasterTime{0};
    double m_fStopwatchStart = 0.0;  // the master play thread's only
};
