/*
 * Work for the GUI thread is queued with a small state block shared by both sides, whose lock
 * decides whether the work runs or is cancelled. The clock and the switches are process-wide
 * state.
 */
#include "media/render/render_environment.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace v7::media {

bool OnGuiThread() { return wxIsMainThread(); }

bool RunOnGuiThread(const std::function<void()>& work, int timeoutMs) {
    if (OnGuiThread()) {
        work();
        return true;
    }
    if (!wxTheApp) return false;
    struct Pending {
        std::mutex lock;
        std::condition_variable done;
        bool cancelled = false;
        bool finished = false;
    };
    // Shared ownership, because a caller that gives up returns before the queued call has run.
    auto pending = std::make_shared<Pending>();
    wxTheApp->CallAfter([pending, work] {
        std::unique_lock<std::mutex> guard(pending->lock);
        if (pending->cancelled) return;
        // Runs under the lock, so a timeout cannot cancel work already begun: the caller then
        // waits for its end and reports true, even past timeoutMs.
        work();
        pending->finished = true;
        pending->done.notify_all();
    });
    std::unique_lock<std::mutex> guard(pending->lock);
    if (!pending->done.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                [&] { return pending->finished; }))
        pending->cancelled = true;
    return pending->finished;
}

namespace {

std::mutex g_clockLock;
std::function<int64_t()> g_clock;  // guarded by g_clockLock; empty: the steady clock

}  // namespace

int64_t RenderTick() {
    {
        std::lock_guard<std::mutex> guard(g_clockLock);
        // Called with the lock held, so the clock must not itself call RenderTick or
        // SetRenderClock.
        if (g_clock) return g_clock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetRenderClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> guard(g_clockLock);
    g_clock = std::move(clock);
}

RenderSwitches& TestRenderSwitches() {
    static RenderSwitches switches;
    return switches;
}

}  // namespace v7::media
