// The show run by LibreOffice Impress on a private X screen with a window
// manager, through the library of the program folder as the conference
// client loads it: placed in the caller's rectangle without a title bar,
// moved to full screen and back, ended from the keyboard, released, and the
// office killed under it. Skipped, saying why, where the office is not
// installed.

#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_launcher.h"
#include "child_process.h"
#include "odp_fixture.h"
#include "platform/files/runtime_folder.h"
#include "test_paths.h"
#include "slide_bridge/slide_bridge.h"
#include "v7_common/program_dir.h"
#include "x_screen.h"

namespace {

using v7test::WindowGeometry;
using v7test::XScreen;

// Borrowed from the environment below and set only once the screen runs. While it is null, the
// tests skip themselves.
XScreen* g_screen = nullptr;

// Starts one X screen before the first test and keeps it until after the last, so all tests share
// the same display and window manager.
class ScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (v7test::FindProgram("soffice").empty()) return;
        m_screen = std::make_unique<XScreen>();
        std::string error;
        ASSERT_TRUE(m_screen->Start(error, v7test::XScreenOptions{1280, 1024})) << error;
        ::setenv("DISPLAY", m_screen->Display().c_str(), 1);
        v7::common::SetProgramDir(v7test::ProgramDir());
        g_screen = m_screen.get();
    }
    void TearDown() override {
        // Cleared before the screen it points to is destroyed.
        g_screen = nullptr;
        m_screen.reset();
    }

private:
    std::unique_ptr<XScreen> m_screen;
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it; the variable exists only to make the call happen.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

// Keeps the flag of each call instead of a bare count, so comparing with {0} checks both that the
// target was told once and what it was told.
class CountingTarget : public IVelPPTPresentationEvent {
public:
    void OnSlideShowEnd(int flag) override { flags.push_back(flag); }
    std::vector<int> flags;
};

// Runs the caller's main context, where the show's end is told, until `ready`.
template <typename Ready>
bool PumpUntil(Ready ready, int limitMs) {
    return v7test::WaitFor(
        [&] {
            // Dispatches everything pending without blocking, so the condition is checked after
            // the events have arrived. A plain WaitFor would never run the main context.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            return ready();
        },
        limitMs);
}

std::string Hex(unsigned long window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// Compares two "#rrggbb" colours channel by channel, allowing a difference of 24 in each. Against
// "#ff0000", "#f01008" differs by 15, 16 and 8 and passes, while "#e00000" is 31 off in red and
// fails. Text of another length, such as an empty reading, never matches.
bool Near(const std::string& colour, const std::string& expected) {
    if (colour.size() != 7 || expected.size() != 7) return false;
    for (int i = 0; i < 3; ++i) {
        const long a = std::strtol(colour.substr(1 + 2 * i, 2).c_str(), nullptr, 16);
        const long b = std::strtol(expected.substr(1 + 2 * i, 2).c_str(), nullptr, 16);
        if (std::abs(a - b) > 24) return false;
    }
    return true;
}

class ImpressShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (g_screen == nullptr)
            GTEST_SKIP() << "LibreOffice (soffice) is not installed; scripts/setup installs it";
        presentation = folder.Path() + "/three slides.odp";
        ASSERT_TRUE(v7test::WriteThreeSlidePresentation(presentation));
        // Each byte becomes one UTF-16 unit, which is right only while the temporary path is plain
        // ASCII.
        path = std::u16string(presentation.begin(), presentation.end());
    }
    // Runs after a failed assertion too, so a show left open does not reach the next test. The
    // answer is ignored because the test may already have released.
    void TearDown() override { PPTP_Release(); }

    // Top comes before left here, so Init(50, 100, 640, 480) means x 100 and y 50. The results are
    // reset first so that values from an earlier call cannot pass for new ones.
    bool Init(int top, int left, int width, int height) {
        window = 0;
        shownWidth = shownHeight = 0;
        return PPTP_Init(u"Dravenholtium 7.0 - three slides", path.c_str(), top, left, width,
                         height, &window, &shownWidth, &shownHeight);
    }

    // Takes x before y, the other way round from Init. It polls because the window manager applies
    // a move some time after it is asked for.
    bool WaitForGeometry(int x, int y, int width, int height) {
        return v7test::WaitFor(
            [&] {
                WindowGeometry g;
                return g_screen->Geometry(Hex(window), g) && g.x == x && g.y == y &&
                       g.width == width && g.height == height;
            },
            20000);
    }
    // A failure says what the screen showed there, with a picture of it.
    ::testing::AssertionResult WaitForColour(int x, int y, const std::string& colour) {
        // Holds the last colour read, so the failure message can tell a wrong colour from no
        // reading at all.
        std::string seen;
        if (v7test::WaitFor([&] { return Near(seen = g_screen->ColourAt(x, y), colour); }, 20000))
            return ::testing::AssertionSuccess();
        // The test's name goes into the file name, so that failures in different tests keep
        // separate pictures.
        const std::string shot = std::string("colour_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Shot(shot);
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") shows " << (seen.empty() ? "nothing readable" : seen)
               << ", not " << colour << "; the screen is in slidebridge_" << shot << ".png";
    }
    pid_t OfficePid() {
        // The answer ends like "= 1234", and the number is read from two characters past the
        // equals sign. Without the property the result is 0, which callers must rule out before
        // kill, since pid 0 addresses the caller's whole process group.
        const std::string line = g_screen->Run("xprop -id " + Hex(window) + " _NET_WM_PID");
        const size_t at = line.find("= ");
        return at == std::string::npos ? 0 : static_cast<pid_t>(std::atol(line.c_str() + at + 2));
    }
    void Shot(const std::string& name) {
        g_screen->Screenshot(v7test::ScreenshotDir() + "/slidebridge_" + name + ".png");
    }

    v7test::TempDir folder;
    std::string presentation;
    std::u16string path;
    unsigned long window = 0;
    int shownWidth = 0;
    int shownHeight = 0;
};

// The export nothing in the suite calls, looked up as other callers would.
bool IsInstalled() {
    void* library =
        ::dlopen((v7test::ProgramDir() + "/" + kSlideBridgeLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    // A library that cannot be loaded and one without the export both count as not installed.
    if (library == nullptr) return false;
    auto isInstalled = reinterpret_cast<PPTP_IsPowerPointInstalledFunction>(
        ::dlsym(library, kSlideBridgeIsInstalled));
    return isInstalled != nullptr && isInstalled();
}

TEST_F(ImpressShowTest, TheShowRunsInTheRectangleGoesFullScreenAndBackAndEndsFromTheKeyboard) {
    ASSERT_TRUE(IsInstalled());
    ASSERT_TRUE(Init(50, 100, 640, 480));
    CountingTarget target;
    PPTP_SetNotifyEvent(&target);
    ASSERT_NE(window, 0UL) << "the show window was found";

    // The slide keeps its aspect inside the rectangle.
    const double aspect = 28000.0 / 15750.0;  // the office's default slide, 16:9
    // At 16:9 a width of 640 gives a height of 360, so the width is the limit. The lower bound of
    // 600 catches a slide drawn much smaller than the rectangle allows.
    EXPECT_LE(shownWidth, 640);
    EXPECT_LE(shownHeight, 480);
    EXPECT_GT(shownWidth, 600);
    EXPECT_NEAR(static_cast<double>(shownWidth) / shownHeight, aspect, 0.02);

    // The window fills the whole rectangle although the slide is only about 360 high; the reported
    // size is the slide's, not the window's.
    ASSERT_TRUE(WaitForGeometry(100, 50, 640, 480));
    // The first slide fills the middle of the rectangle; no title bar above it.
    ASSERT_TRUE(WaitForColour(100 + 320, 50 + 240, v7test::kSlideColours[0]));
    Shot("in_rectangle");
    EXPECT_NE(
        g_screen->Run("xprop -id " + Hex(window) + " _NET_FRAME_EXTENTS").find("= 0, 0, 0, 0"),
        std::string::npos);
    // y 30 lies 20 pixels above the window's top edge at 50, where a title bar would be.
    EXPECT_FALSE(Near(g_screen->ColourAt(100 + 320, 30), v7test::kSlideColours[0]))
        << "nothing red above it";
    // x 800 lies 60 pixels past the right edge, which is at 100 + 640 = 740.
    EXPECT_FALSE(Near(g_screen->ColourAt(100 + 700, 50 + 240), v7test::kSlideColours[0]));

    int w = 0, h = 0;
    ASSERT_TRUE(PPTP_PosChange(0, 0, 1280, 1024, &w, &h, true));
    EXPECT_NEAR(static_cast<double>(w) / h, aspect, 0.02);
    EXPECT_GT(w, 1200);
    ASSERT_TRUE(WaitForGeometry(0, 0, 1280, 1024));
    // x 20 is left of the small rectangle, which starts at 100, so only a slide drawn across the
    // full width can colour this point.
    EXPECT_TRUE(WaitForColour(20, 512, v7test::kSlideColours[0])) << "the slide spans the screen";
    Shot("full_screen");

    ASSERT_TRUE(PPTP_PosChange(50, 100, 640, 480, &w, &h, false));
    EXPECT_LE(w, 640);
    ASSERT_TRUE(WaitForGeometry(100, 50, 640, 480));
    // The same point must lose the slide's colour again. This is polled because the screen is
    // repainted some time after the window shrinks.
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return !Near(g_screen->ColourAt(20, 512), v7test::kSlideColours[0]); }, 20000));
    EXPECT_TRUE(WaitForColour(100 + 320, 50 + 240, v7test::kSlideColours[0]));
    Shot("back_in_rectangle");

    // A key moves to the next slide; Escape ends the show.
    g_screen->Key(Hex(window), "space");
    // Seeing the second colour proves the key reached the show, so Escape is sent only after the
    // slide has changed.
    EXPECT_TRUE(WaitForColour(100 + 320, 50 + 240, v7test::kSlideColours[1]));
    g_screen->Key(Hex(window), "Escape");
    ASSERT_TRUE(PumpUntil([&] { return !target.flags.empty(); }, 30000));
    EXPECT_EQ(target.flags, std::vector<int>{0});
    EXPECT_FALSE(PPTP_PosChange(50, 100, 640, 480, &w, &h, false)) << "the show has ended";

    EXPECT_TRUE(PPTP_Release());
    // The condition is never true, so this simply runs the main context for 300 ms and gives a
    // second, unwanted notice time to arrive.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(target.flags, std::vector<int>{0}) << "told once";
}

// The office's private profiles in the user's runtime folder.
int Profiles() {
    int count = 0;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries and a count of 0
    // instead of an exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(v7::platform::UserRuntimeFolder(), error))
        count += entry.path().filename().string().rfind("slidebridge-", 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(ImpressShowTest, ReleaseEndsTheShowAndTheOfficeWithoutTellingTheTarget) {
    // Taken before the show starts, so profiles already in the folder do not disturb the
    // comparison.
    const int profiles = Profiles();
    ASSERT_TRUE(Init(50, 100, 640, 480));
    EXPECT_EQ(Profiles(), profiles + 1);
    CountingTarget target;
    PPTP_SetNotifyEvent(&target);
    ASSERT_TRUE(WaitForColour(100 + 320, 50 + 240, v7test::kSlideColours[0]));
    // Read while the show window still exists, since the number comes from a property of that
    // window.
    const pid_t office = OfficePid();
    ASSERT_GT(office, 0);
    EXPECT_TRUE(PPTP_Release());
    // Signal 0 sends nothing and only asks whether the process exists. An ended process that its
    // parent has not collected yet still counts as existing.
    EXPECT_TRUE(v7test::WaitFor([&] { return ::kill(office, 0) != 0; }, 15000))
        << "the office ended";
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(target.flags.empty());
    EXPECT_FALSE(PPTP_Release());
    EXPECT_EQ(Profiles(), profiles) << "the office's profile went with it";
}

TEST_F(ImpressShowTest, AKilledOfficeEndsTheShowAndPlacementFailsWithinSeconds) {
    // The office's temporary files stay in its profile, which goes with it, so that a
    // killed office leaves nothing in the caller's temporary folder.
    const v7test::TempDir callerTemp;
    const char* const previousTemp = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string previous = previousTemp != nullptr ? previousTemp : "";
    ::setenv("TMPDIR", callerTemp.Path().c_str(), 1);
    // The result is kept and asserted only after TMPDIR is restored: a failing ASSERT returns at
    // once and would leave the changed variable to later tests.
    const bool started = Init(50, 100, 640, 480);
    // An unset variable is unset again, not left as an empty string.
    if (previousTemp != nullptr)
        ::setenv("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(started);
    CountingTarget target;
    PPTP_SetNotifyEvent(&target);
    ASSERT_TRUE(WaitForColour(100 + 320, 50 + 240, v7test::kSlideColours[0]));
    const pid_t office = OfficePid();
    ASSERT_GT(office, 0);
    ASSERT_EQ(::kill(office, SIGKILL), 0);
    int w = 0, h = 0;
    // A placement may still succeed just after the kill, so it is repeated until the loss of the
    // office shows, for at most ten seconds.
    EXPECT_TRUE(
        v7test::WaitFor([&] { return !PPTP_PosChange(50, 100, 640, 480, &w, &h, false); }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !target.flags.empty(); }, 10000));
    EXPECT_EQ(target.flags, std::vector<int>{0});
    EXPECT_FALSE(PPTP_PosChange(0, 0, 1280, 1024, &w, &h, true));
    // The release still answers true, since the ended show is held until then.
    EXPECT_TRUE(PPTP_Release());
    EXPECT_EQ(target.flags, std::vector<int>{0});
    EXPECT_TRUE(std::filesystem::is_empty(callerTemp.Path()))
        << "the office left files in " << callerTemp.Path();
}

TEST_F(ImpressShowTest, AFileTheOfficeCannotOpenGivesFalse) {
    struct Case {
        std::string name, content;
    };
    for (const Case& c :
         {Case{"missing.odp", ""}, Case{"broken.odp", "PK\x03\x04 not really a zip"},
          Case{"notes.txt", "plain text, no slides"}}) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Path() + "/" + c.name;
        // Empty content means the file is not created, which makes "missing.odp" the case of a
        // path that does not exist.
        if (!c.content.empty()) folder.Write(c.name, c.content);
        path = std::u16string(file.begin(), file.end());
        EXPECT_FALSE(Init(50, 100, 640, 480));
        // A failed start is also held until the release, so a second attempt fails as well.
        // Releasing in each round lets the next file start afresh.
        EXPECT_FALSE(Init(50, 100, 640, 480)) << "until the release";
        EXPECT_TRUE(PPTP_Release());
    }
}

}  // namespace
