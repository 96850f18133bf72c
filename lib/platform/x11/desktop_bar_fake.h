#pragma once
// The desktop bar of tests: a screen and a task bar of the test's choice, a
// window manager that accepts reservations or not, and a full-screen
// application the test opens and closes. What the bar was asked is kept in
// the shared state, which outlives the bar.

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/desktop_bar.h"

namespace v7::platform {

struct FakeDesktopBarState {
    BarRect screen{0, 0, 1920, 1080};
    int taskbarHeight = 0;
    bool acceptsReservations = true;
    bool registered = false;
    unsigned long window = 0;
    // A full-screen application; the next poll reports a change once.
    bool fullScreenApp = false;
    // "register", "reserve W H", "unregister", oldest first.
    std::vector<std::string> calls;
    // The last reservation: width and height.
    int reservedWidth = 0;
    int reservedHeight = 0;
};

class FakeDesktopBar : public IDesktopBar {
public:
    explicit FakeDesktopBar(std::shared_ptr<FakeDesktopBarState> state)
        : m_state(std::move(state)) {}
    bool Register(unsigned long window) override;
    bool Reserve(int width, int height) override;
    void Unregister() override;
    BarRect Screen() override { return m_state->screen; }
    // The screen less the left reservation and the task bar.
    BarRect WorkArea() override;
    int TaskbarHeight() override { return m_state->taskbarHeight; }
    bool PollFullScreen(bool& fullScreen) override;

private:
    std::shared_ptr<FakeDesktopBarState> m_state;
    bool m_bReported = false;
};

// The state the bars made by InstallFakeDesktopBar share (made anew by each install).
std::shared_ptr<FakeDesktopBarState> InstallFakeDesktopBar();
// Back to the X bar.
void RemoveFakeDesktopBar();

}  // namespace v7::platform
