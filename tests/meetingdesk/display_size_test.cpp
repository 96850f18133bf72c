// The sharing sizes on a full-HD screen of the test's own (Xvfb 1920x1080):
// the width fitted to the display's shape and the bit rate of a size.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

#include "logic/screen_share.h"
#include "x_screen.h"

namespace {

std::string g_strScreenError;
bool g_bStarted = false;

class FullHdScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_bStarted) GTEST_SKIP() << "no screen of our own: " << g_strScreenError;
    }
};

TEST_F(FullHdScreen, WidthFollowsTheDisplaysShapeInSteps16) {
    ASSERT_EQ(wxDisplay(0u).GetGeometry().GetSize(), wxSize(1920, 1080));
    struct Case {
        int width, height, wantWidth, wantHeight;
    };
    const Case cases[] = {
        {640, 480, 864, 480},    // 853 raised to a multiple of 16
        {1280, 720, 1280, 720},  // the display's shape already
        {1024, 600, 1072, 608},  // the height too is raised
    };
    for (const Case& c : cases) {
        int width = c.width;
        int height = c.height;
        ScaleWidthToDisplay(width, height);
        EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height;
    }
    EXPECT_EQ(ScreenShareKbpsForSize(640, 480), 100);
    EXPECT_EQ(ScreenShareKbpsForSize(1280, 720), 300);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    v7test::XScreen screen;
    v7test::XScreenOptions options;
    options.width = 1920;
    options.height = 1080;
    options.windowManager = false;
    int result = 0;
    if (screen.Start(g_strScreenError, options)) {
        ::setenv("DISPLAY", screen.Display().c_str(), 1);
        wxApp::SetInstance(new wxApp());
        g_bStarted = wxEntryStart(argc, argv);
        if (!g_bStarted) g_strScreenError = "the toolkit did not start on " + screen.Display();
        result = RUN_ALL_TESTS();
        if (g_bStarted) wxEntryCleanup();
    } else {
        result = RUN_ALL_TESTS();
    }
    return result;
}
