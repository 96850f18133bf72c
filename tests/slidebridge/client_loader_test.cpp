// The conference client's side of the slide-show companion: the library
// loaded from the program folder and its functions found by name, the calls
// without it, and a test's stand-in in its place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "slide_bridge_test_access.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"

namespace {

class ClientLoaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        PPTP_Release();
        SlideBridgeTestAccess::SetStandIn(nullptr);
        v7::common::SetProgramDir("");
    }
};

class Target : public IVelPPTPresentationEvent {
public:
    void OnSlideShowEnd(int) override {}
};

// Runs first: once loaded, the library stays.
TEST_F(ClientLoaderTest, AProgramFolderWithoutTheLibraryStartsNoShow) {
    v7test::TempDir empty;
    v7::common::SetProgramDir(empty.Path());
    Target target;
    unsigned long window = 0;
    int w = 0, h = 0;
    EXPECT_FALSE(PPTP_Init(u"title", u"/talks/plan.odp", 0, 0, 640, 480, &window, &w, &h));
    PPTP_SetNotifyEvent(&target);
    PPTP_SetNotifyEvent(nullptr);
    EXPECT_FALSE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false));
    EXPECT_FALSE(PPTP_Release());

    // A file of that name that is no library is no companion either.
    empty.Write(kSlideBridgeLibrary, "not a shared library");
    EXPECT_FALSE(PPTP_Init(u"title", u"/talks/plan.odp", 0, 0, 640, 480, &window, &w, &h));
}

TEST_F(ClientLoaderTest, TheLibraryOfTheProgramFolderAnswersTheCalls) {
    v7::common::SetProgramDir(v7test::ProgramDir());
    unsigned long window = 0;
    int w = 0, h = 0;
    // A null path fails inside the library, which then holds a controller
    // until the release: the release answering true shows the library was
    // reached (the office is never started for this).
    EXPECT_FALSE(PPTP_Init(u"title", nullptr, 0, 0, 640, 480, &window, &w, &h));
    EXPECT_FALSE(PPTP_Init(u"title", u"/talks/plan.odp", 0, 0, 640, 480, &window, &w, &h));
    EXPECT_FALSE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false)) << "no show runs";
    EXPECT_TRUE(PPTP_Release());
    EXPECT_FALSE(PPTP_Release());
}

std::vector<std::string> g_calls;

TEST_F(ClientLoaderTest, AStandInTakesTheLibrarysPlace) {
    static const SlideBridgeFunctions standIn = {
        [](const char16_t*, const char16_t*, int top, int left, int width, int height,
           unsigned long* window, int* w, int* h) {
            g_calls.push_back("init " + std::to_string(top) + " " + std::to_string(left) + " " +
                              std::to_string(width) + " " + std::to_string(height));
            *window = 7;
            *w = 800;
            *h = 600;
            return true;
        },
        [](IVelPPTPresentationEvent* target) {
            g_calls.push_back(target ? "notify" : "notify none");
        },
        [](int, int, int, int, int*, int*, bool full) {
            g_calls.push_back(full ? "full" : "back");
            return true;
        },
        [] {
            g_calls.push_back("release");
            return true;
        },
    };
    SlideBridgeTestAccess::SetStandIn(&standIn);
    Target target;
    unsigned long window = 0;
    int w = 0, h = 0;
    ASSERT_TRUE(PPTP_Init(u"title", u"/talks/plan.odp", 50, 100, 640, 480, &window, &w, &h));
    EXPECT_EQ(window, 7UL);
    PPTP_SetNotifyEvent(&target);
    EXPECT_TRUE(PPTP_PosChange(0, 0, 1920, 1080, &w, &h, true));
    EXPECT_TRUE(PPTP_Release());
    PPTP_SetNotifyEvent(nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init 50 100 640 480", "notify", "full", "release",
                                                 "notify none"}));
}

}  // namespace
