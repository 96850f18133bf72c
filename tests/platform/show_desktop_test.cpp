// The window manager's show-desktop switch on a screen of the test's own:
// openbox flips its showing-desktop state at each request; without a window
// manager nothing supports the switch and nothing is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/x11/show_desktop.h"
#include "x_screen.h"

namespace {

using v7::platform::DesktopToggle;

constexpr std::chrono::milliseconds kAnswerLimit{2000};

// The root window's _NET_SHOWING_DESKTOP as xprop prints it, e.g. "= 1".
std::string ShowingDesktop(const v7test::XScreen& screen) {
    const std::string line = screen.Run("xprop -root _NET_SHOWING_DESKTOP");
    const size_t at = line.find('=');
    return at == std::string::npos ? std::string() : line.substr(at + 2, 1);
}

class ShowDesktopTest : public ::testing::Test {
protected:
    void UseScreen(const v7test::XScreen& screen) {
        const char* display = std::getenv("DISPLAY");
        m_strFormer = display ? display : "";
        m_bHadDisplay = display != nullptr;
        ::setenv("DISPLAY", screen.Display().c_str(), 1);
    }
    void TearDown() override {
        if (m_bHadDisplay)
            ::setenv("DISPLAY", m_strFormer.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    std::string m_strFormer;
    bool m_bHadDisplay = false;
};

TEST_F(ShowDesktopTest, TheWindowManagerFlipsItsStateAtEachRequest) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;
    UseScreen(screen);
    ASSERT_TRUE(v7test::WaitFor([&] { return ShowingDesktop(screen) == "0"; }, 10000))
        << "openbox did not come up";
    for (const char* expected : {"1", "0"}) {
        EXPECT_NE(v7::platform::ToggleShowingDesktop(kAnswerLimit), DesktopToggle::kUnsupported);
        // A busy window manager may not act on a request (seen once beside a loaded test
        // run); the switch is asked again, as a user would press it again. That is no
        // flip back: each request names the state opposite to the one shown now.
        bool flipped = false;
        for (int ask = 0; ask < 5 && !flipped; ++ask) {
            if (ask > 0) {
                EXPECT_NE(v7::platform::ToggleShowingDesktop(kAnswerLimit),
                          DesktopToggle::kUnsupported);
            }
            flipped = v7test::WaitFor([&] { return ShowingDesktop(screen) == expected; }, 5000);
        }
        EXPECT_TRUE(flipped) << expected;
    }
}

TEST_F(ShowDesktopTest, WithoutAWindowManagerNothingIsSent) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error, v7test::ScreenWithoutWindowManager())) << error;
    UseScreen(screen);
    EXPECT_EQ(v7::platform::ToggleShowingDesktop(kAnswerLimit), DesktopToggle::kUnsupported);
    EXPECT_EQ(ShowingDesktop(screen), "");
    ::setenv("DISPLAY", ":99999", 1);
    EXPECT_EQ(v7::platform::ToggleShowingDesktop(kAnswerLimit), DesktopToggle::kUnsupported)
        << "no display";
}

}  // namespace
