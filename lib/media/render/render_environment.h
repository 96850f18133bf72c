#pragma once
// What the renderers take from their surroundings: the GUI thread that owns
// every window, the millisecond clock of the level bar and the draw pacing, and
// the switches that stand for missing drawing libraries in tests.

#include <atomic>
#include <cstdint>
#include <functional>

namespace v7::media {

// True on the GUI thread (the one that runs wxWidgets' event loop).
bool OnGuiThread();
// Runs `work` on the GUI thread: at once on it, otherwise queued there and
// waited for at most `timeoutMs`; false when it did not run in time or no
// application runs. Work that times out is not run later.
bool RunOnGuiThread(const std::function<void()>& work, int timeoutMs);

// Milliseconds of a steady clock; tests put a hand-driven clock in its place
// (null puts the steady clock back).
int64_t RenderTick();
void SetRenderClock(std::function<int64_t()> clock);

// Stand-ins for the platform's drawing libraries that tests can take away:
// without Direct2D type 4 is refused, without DirectWrite it draws no caption,
// and type 2 needs its graphics library running (the manager starts it); a
// lost OpenGL context fails every OpenGL draw as a lost device would.
struct RenderSwitches {
    std::atomic<bool> openGlContextLost{false};
    std::atomic<bool> direct2DMissing{false};
    std::atomic<bool> directWriteMissing{false};
    std::atomic<bool> gdiPlusNotRunning{false};
};
RenderSwitches& TestRenderSwitches();

}  // namespace v7::media
