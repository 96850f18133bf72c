#pragma once
// One wxWidgets application object on the X display for a whole test program
// (Xvfb under scripts/test), started before the first test and ended after
// the last. The toolkit's log goes to standard error, since a log window
// would wait for a person.

#include <gtest/gtest.h>

#include <string>

class wxWindow;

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

}  // namespace v7test
