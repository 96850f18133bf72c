// The thread that hands the owner-drawn list its rows beyond the first screenful in
// batches: after 1.5 s it posts a tick to the list's panel, then waits 1 s while more than
// 200 records wait for a row, 500 ms over 100, 200 ms over 50 and 20 ms below, and ends
// when every record has a row or it is stopped. It never touches a window: the panel adds
// rows in its tick handler on the GUI thread.
#pragma once

#include <wx/event.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace player {

// The feeder's ticks: a plain command event of this type and id; its int is the
// generation of the feeder that posted it.
inline constexpr int kListFeederTickEventId = 11001;
extern const wxEventTypeTag<wxCommandEvent> EVT_LIST_FEEDER_TICK;

// How the feeder waits; tests give one that waits until they move it on.
class IListFeederClock {
public:
    virtual ~IListFeederClock() = default;
    // Waits on wake (lock held on entry and on return) for up to wait or until stopped()
    // holds; returns stopped().
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         std::chrono::milliseconds wait, const std::function<bool()>& stopped) = 0;
};

// The steady clock's waits.
IListFeederClock& SteadyListFeederClock();

class ListFeeder {
public:
    static constexpr std::chrono::milliseconds kFirstWait{1500};

    // pendingCount is read on the feeder's thread: records without a row (an atomic the
    // panel keeps). target and the clock outlive the feeder.
    ListFeeder(wxEvtHandler* target, int generation, std::function<int()> pendingCount,
               IListFeederClock& clock);
    ~ListFeeder();
    ListFeeder(const ListFeeder&) = delete;
    ListFeeder& operator=(const ListFeeder&) = delete;

    void Start();
    // Sets the stop flag, wakes the thread and joins it; returns at once when it ended.
    void Stop();
    int GetGeneration() const { return m_nGeneration; }

    // The wait after a tick while pending records wait for a row.
    static std::chrono::milliseconds WaitForPending(int pending);

private:
    void Run();

    wxEvtHandler* const m_pTarget;
    const int m_nGeneration;
    const std::function<int()> m_pendingCount;
    IListFeederClock& m_clock;

    std::mutex m_mutex;  // guards m_bStop
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::thread m_thread;
};

}  // namespace player
