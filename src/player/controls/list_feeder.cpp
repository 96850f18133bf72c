/*
 * Runs a background thread that paces the filling of a list. Start launches Run, which sleeps on
 * the condition variable, queues a tick to the target and sleeps again for a time set by the
 * backlog. Run holds the mutex except while it waits, so the pending count is read under it. Stop
 * joins the thread and so must be called from another one.
 */
#include "controls/list_feeder.h"

namespace player {

const wxEventTypeTag<wxCommandEvent> EVT_LIST_FEEDER_TICK(kListFeederTickEventId);

namespace {

class SteadyClock : public IListFeederClock {
public:
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::chrono::milliseconds wait, const std::function<bool()>& stopped) override {
        return wake.wait_for(lock, wait, stopped);
    }
};

}  // namespace

IListFeederClock& SteadyListFeederClock() {
    static SteadyClock clock;
    return clock;
}

ListFeeder::ListFeeder(wxEvtHandler* target, int generation, std::function<int()> pendingCount,
                       IListFeederClock& clock)
    : m_pTarget(target),
      m_nGeneration(generation),
      m_pendingCount(std::move(pendingCount)),
      m_clock(clock) {}

ListFeeder::~ListFeeder() { Stop(); }

void ListFeeder::Start() {
    // A thread that ran out by itself stays joinable, so a second round needs Stop first.
    if (m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void ListFeeder::Stop() {
    {
        // The flag changes under the mutex so that the wake cannot fall between Run's check and
        // its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

std::chrono::milliseconds ListFeeder::WaitForPending(int pending) {
    using std::chrono::milliseconds;
    if (pending > 200) return milliseconds(1000);
    if (pending > 100) return milliseconds(500);
    if (pending > 50) return milliseconds(200);
    return milliseconds(20);
}

void ListFeeder::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto stopped = [this] { return m_bStop; };
    if (m_clock.WaitFor(lock, m_wake, kFirstWait, stopped)) return;
    while (!m_bStop && m_pendingCount() > 0) {
        // The event queue takes ownership of the heap event.
        auto* tick = new wxCommandEvent(EVT_LIST_FEEDER_TICK, kListFeederTickEventId);
        tick->SetInt(m_nGeneration);
        wxQueueEvent(m_pTarget, tick);
        if (m_clock.WaitFor(lock, m_wake, WaitForPending(m_pendingCount()), stopped)) return;
    }
}

}  // namespace player
