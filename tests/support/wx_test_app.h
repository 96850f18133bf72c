#pragma once
// One wxWidgets application object on the X display for a whole test program
// (Xvfb under scripts/test), started before the first test and ended after
// the last. The toolkit's log goes to standard error, since a log window
// would wait for a person.

#include <gtest/gtest.h>

#include <functional>
#include <string>

class wxWindow;
class wxTopLevelWindow;

namespace v7test {

struct WxTestAppOptions {
    // argv[0] of the application.
    std::string programName;
    // A temporary home folder for the process (removed at the end), so that
    // the profile and configuration folders lie under it.
    bool ownHome = false;
};

class WxTestAppEnvironment : public ::testing::Environment {
public:
    explicit WxTestAppEnvironment(WxTestAppOptions options) : m_options(std::move(options)) {}
    void SetUp() override;
    void TearDown() override;

protected:
    // What a suite adds once the application runs.
    virtual void Started() {}

private:
    WxTestAppOptions m_options;
    std::string m_strHome;
};

// Lets the event loop run (painting, timers, pending events) for a while.
void RunEvents(int milliseconds);

// A press of the button `id` below `dialog`, as the button itself reports it:
// its command event goes through the button's handlers up to the dialog.
void Click(wxWindow* dialog, int id);

// How long a window test waits for a state that the toolkit or the window
// manager reports a moment after the call that asked for it (the keyboard
// focus, full screen, a size, a window gone): far more than an idle machine
// needs, so that it holds on one loaded to twice its cores.
constexpr int kWindowStateMs = 20000;

// Runs the event loop until `ready` holds or `timeoutMs` has passed; whether
// it held. A test that asserts such a state waits for it with this: one pass
// of the loop is not enough when the answer comes from the X server or the
// window manager.
bool RunUntil(const std::function<bool()>& ready, int timeoutMs = kWindowStateMs);

// Whether the window's own code asked for a repaint (a Refresh) since the last call, which
// takes what it asked for (so that part is not painted). The window system's exposes come
// only while the event loop runs: a call just before a step and one just after it, with no
// events run in between, see that step's requests alone, which counting paints cannot.
[[nodiscard]] bool TakeRequestedRepaint(wxWindow& window);

// Shows the window and runs the event loop until the X server has mapped it; whether it
// was. A test that hides the window soon after needs this: the toolkit marks a window
// shown again when the map it asked for arrives, even after a Hide() in between.
[[nodiscard]] bool ShowUntilMapped(wxTopLevelWindow& window);

// Whether the window manager's last word on the window, as the toolkit has
// received it so far, is full screen. The toolkit's own IsFullScreen() turns
// at the call and is set again by each answer that arrives later, so a test
// that switches back and forth waits for this to agree before the next switch.
[[nodiscard]] bool WindowManagerShowsFullScreen(const wxTopLevelWindow& window);

}  // namespace v7test
