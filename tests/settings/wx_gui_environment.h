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

#include "wx_test_app.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace settings_test {

// The settings suites' application, with a home folder of its own.
class WxGuiEnvironment : public v7test::WxTestAppEnvironment {
public:
    WxGuiEnvironment() : WxTestAppEnvironment({"settings_window_tests", true}) {}
};

using v7test::RunEvents;

}  // namespace settings_test
