#pragma once
// A real wxWidgets application on the X display (Xvfb under scripts/test) for
// the dialog tests, with a home folder of its own so that the process's
// profile folder lies under a temporary folder.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "settings_event_thread.h"
#include "wx_test_app.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace settings_test {

// The settings suites' application, with a home folder of its own. Every
// dialog starts a change watcher and joins it when it closes; a short wait
// step keeps a close from waiting out the second of the program's.
class WxGuiEnvironment : public v7test::WxTestAppEnvironment {
public:
    WxGuiEnvironment() : WxTestAppEnvironment({"settings_window_tests", true}) {}

protected:
    void Started() override { SetSettingsWatchStep(20); }
};

using v7test::RunEvents;
using v7test::RunUntil;

// Waits until the keyboard focus is on `window` or on a child of it (a combo
// box keeps its focus in its entry); false when it stays elsewhere. The
// toolkit may hand the focus on a moment after the call that moved it.
inline bool FocusComesTo(const wxWindow* window) {
    return window != nullptr && RunUntil([window] {
               const wxWindow* focus = wxWindow::FindFocus();
               return focus == window || (focus != nullptr && focus->GetParent() == window);
           });
}

// The id of the window with the keyboard focus, or -1: for the message of a
// FocusComesTo that failed.
inline int FocusId() {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus ? focus->GetId() : -1;
}

}  // namespace settings_test
