#pragma once
// A wxWidgets application on the run's display for the popup tests, with a home
// folder of its own (so the profile and its Log folder lie in a temporary
// folder) and the build's program folder, whose skin holds the pictures.
// Toolkit assertions are collected so that a test can expect one; any other
// fails the test that raised it.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wx_test_app.h"

namespace popup_test {

// Conditions and messages of the assertions raised since the last Take().
std::vector<std::string>& Assertions();
std::vector<std::string> TakeAssertions();

// Runs the event loop's pending work for about `milliseconds`.
void RunEvents(int milliseconds);
// Runs events until `done` holds or `limitMs` passed; returns `done`.
bool RunEventsUntil(const std::function<bool()>& done, int limitMs);

// Right clicks on the window, as the mouse gives them, until `opened` holds
// (its popup menu came up) or `limitMs` passed; returns `opened`. A popup
// menu grabs the pointer, which the X server refuses while another client of
// the shared test screen holds a grab: the menu then does not come up, and a
// user clicks again.
bool RightClickUntilOpened(wxWindow* target, const std::function<bool()>& opened,
                           int limitMs = v7test::kWindowStateMs);

// The program's log as written so far (flushed first).
std::string LogText();

// The fake dialogs on the screen: shown top-level windows of that kind.
int ShownFakeDialogs();

// The folder for the screenshots of the build.
std::string ScreenshotPath(const std::string& name);

// Every popup test: no assertion left unexpected, no window left over.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A shown main window that the popups take as their parent.
    wxFrame* MakeParent();
    std::vector<wxFrame*> m_frames;
};

}  // namespace popup_test
