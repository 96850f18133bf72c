// The five exports and the controller behind them, against the scriptable
// presentation program: the start's call order, the placement and full-screen
// rules, the shown size, the end of the show with its save rule, and closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_presentation_automation.h"
#include "platform/core/debug_trace.h"
#include "slidebridge_host.h"
#include "slidebridge_exports.h"

namespace {

using v7test::FakeAutomationHost;
using v7test::FakeAutomationScript;

// Keeps each flag in order of arrival, so one comparison with {0} checks both the value and that
// the call came exactly once. The tests hold targets as locals, which are gone before TearDown
// releases the controller, so a release must not call the target.
class CountingTarget : public IVelPPTPresentationEvent {
public:
    void OnSlideShowEnd(int flag) override { flags.push_back(flag); }
    std::vector<int> flags;
};

// The same path appears as plain text in the expected "Open" call of the start test, so the two
// must be changed together.
const char16_t kPath[] = u"/home/presenter/talks/plan.odp";

// The lines the library logs while one lives; every call is on the test's thread.
class LoggedLines {
public:
    // The list is static and outlives each object, so lines left by an earlier test are dropped
    // before the library is pointed at it.
    LoggedLines() {
        Lines().clear();
        v7::platform::SendDebugTraceTo([](const std::string& line) { Lines().push_back(line); });
    }
    ~LoggedLines() { v7::platform::SendDebugTraceTo(nullptr); }
    // Matches a whole line, not a part of one, so the expected text must include the library's
    // prefix and the scripted error.
    bool Has(const std::string& line) const {
        return std::find(Lines().begin(), Lines().end(), line) != Lines().end();
    }

private:
    // A static list lets the trace callback work without capturing the object.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};

// Gives each test a fresh script and host. The test sets answers and failures in the script, calls
// the exports, then reads back the recorded calls. The controller itself lives behind the exports
// and would outlast a test, which is why TearDown has to release it.
class SlideBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = std::make_shared<FakeAutomationScript>();
        host = std::make_shared<FakeAutomationHost>(script);
        v7::slidebridge::UseAutomationHost(host);
    }
    // The release comes first so that the controller ends while its host is still installed. The
    // answer is ignored, because many tests have already released or never started one.
    void TearDown() override {
        PPTP_Release();
        v7::slidebridge::UseAutomationHost(nullptr);
    }

    // Top comes before left here, as in PPTP_Init, while the recorded "Place" calls give left
    // first. The results go into the members below, so they keep their earlier values when a start
    // does not write them.
    bool Init(int top = 50, int left = 100, int width = 640, int height = 480,
              const char16_t* path = kPath) {
        return PPTP_Init(u"Dravenholtium 7.0 - plan", path, top, left, width, height, &window,
                         &shownWidth, &shownHeight);
    }
    // The calls from the first one named `from` on, leaving out debug lines.
    std::vector<std::string> CallsFrom(const std::string& from) const {
        // Once the first match turns `on` true it stays true, and rfind with position 0 tests for
        // a prefix. If `from` was never called the result is empty, so a comparison with a list of
        // calls fails.
        std::vector<std::string> out;
        bool on = false;
        for (const std::string& call : script->calls) {
            on = on || call == from;
            if (on && call.rfind("Debug ", 0) != 0) out.push_back(call);
        }
        return out;
    }

    std::shared_ptr<FakeAutomationScript> script;
    std::shared_ptr<FakeAutomationHost> host;
    unsigned long window = 0;
    // Pixel size of the slide as the program shows it, which is not the size asked for in Init.
    int shownWidth = 0;
    int shownHeight = 0;
};

TEST_F(SlideBridgeTest, StartCallsTheProgramInOrderAndPlacesTheShowInPoints) {
    ASSERT_TRUE(Init(50, 100, 640, 480));
    const std::vector<std::string> expected = {
        "CreateObject PowerPoint.Application",
        "EventSource",
        "Advise",
        "Presentations",
        "Open /home/presenter/talks/plan.odp 0 0 0",
        "SlideShowSettings",
        "ShowType=1000",
        "Run",
        "FindWindow screenClass",
        "GetStyle",
        "SetStyle 0x160B0000",  // 0x16CF0000 & 0xFF3BFFFF: no caption, no sizing border
        // 96 ppi: points = pixels * 72 / 96, in the order Top, Left, Width, Height.
        "Top=37.5",
        "Left=75",
        "Width=480",
        "Height=360",
        "View",
        "Zoom",
        "PageSetup",
        "SlideWidth",
        "SlideHeight",
        "Release PageSetup",
        "Release View",
    };
    std::vector<std::string> calls = script->calls;
    // The temporaries of the shown size may go in either order.
    EXPECT_EQ(calls.size(), expected.size());
    // The last two expected entries are the releases that may swap, so only the 20 before them are
    // compared in order. The min keeps the range inside `calls` when a failing start recorded
    // fewer.
    std::vector<std::string> head(calls.begin(),
                                  calls.begin() + std::min(calls.size(), expected.size() - 2));
    EXPECT_EQ(head, std::vector<std::string>(expected.begin(), expected.end() - 2));
    EXPECT_EQ(window, 0x2a00007UL);
    // A slide of 720 x 540 points at zoom 100 and 96 ppi gives 720 * 96 / 72 = 960 and 540 * 96 /
    // 72 = 720. The 640 x 480 passed to Init plays no part in it.
    EXPECT_EQ(shownWidth, 960);
    EXPECT_EQ(shownHeight, 720);
}

TEST_F(SlideBridgeTest, ShownSizeFollowsSlideSizeZoomAndPixelsPerInch) {
    struct Case {
        float slideWidth, slideHeight;
        int zoom, ppiX, ppiY;
        int width, height;
    };
    // Pixels are points * zoom / 100 * ppi / 72, worked out for each axis with its own ppi. In the
    // last row the width is 720 * 120 / 72 = 1200 and the height 540 * 144 / 72 = 1080.
    const Case cases[] = {
        {720, 540, 100, 96, 96, 960, 720},
        {720, 540, 50, 96, 96, 480, 360},
        {960, 540, 67, 96, 96, 858, 482},  // 857.6 and 482.4, rounded to nearest
        {720, 540, 100, 120, 144, 1200, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + "% at " + std::to_string(c.ppiX) + "x" +
                     std::to_string(c.ppiY));
        // A start is refused while a controller exists, so the one of the previous pass has to go
        // first. On the first pass there is none and the false answer is ignored.
        PPTP_Release();
        script->slideWidth = c.slideWidth;
        script->slideHeight = c.slideHeight;
        script->zoom = c.zoom;
        script->pixelsPerInchX = c.ppiX;
        script->pixelsPerInchY = c.ppiY;
        ASSERT_TRUE(Init());
        EXPECT_EQ(shownWidth, c.width);
        EXPECT_EQ(shownHeight, c.height);
        int w = 0, h = 0;
        // The 800 x 600 differs from the size used by Init, yet the answer must be the same: the
        // shown size follows the slide and not the placement.
        ASSERT_TRUE(PPTP_PosChange(0, 0, 800, 600, &w, &h, false));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST_F(SlideBridgeTest, ExportsWithoutAControllerOrWithBadArgumentsAnswerFalse) {
    int w = -1, h = -1;
    EXPECT_FALSE(PPTP_Release());
    PPTP_SetNotifyEvent(nullptr);  // no controller: nothing happens
    EXPECT_FALSE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false));
    EXPECT_TRUE(script->calls.empty());

    // Width 0 and a null path fail, and every later start fails until the release.
    struct Case {
        int width, height;
        const char16_t* path;
    };
    // Each case runs the full cycle: the bad start fails, a good one fails after it because the
    // failed controller is still there, the first release removes it and the second finds nothing.
    for (const Case& c : {Case{0, 480, kPath}, Case{640, -1, kPath}, Case{640, 480, nullptr}}) {
        SCOPED_TRACE(c.path ? "size " + std::to_string(c.width) + "x" + std::to_string(c.height)
                            : "null path");
        EXPECT_FALSE(Init(50, 100, c.width, c.height, c.path));
        EXPECT_FALSE(Init());
        EXPECT_TRUE(script->calls.empty()) << "nothing was asked of the program";
        EXPECT_TRUE(PPTP_Release());
        EXPECT_FALSE(PPTP_Release());
    }

    // Placement with a size not above 0 is refused before anything is touched.
    ASSERT_TRUE(Init());
    script->calls.clear();
    EXPECT_FALSE(PPTP_PosChange(0, 0, 0, 480, &w, &h, false));
    EXPECT_FALSE(PPTP_PosChange(0, 0, 640, -5, &w, &h, true));
    // Equal counts mean that each recorded call is a debug line, so no window or property was
    // touched.
    EXPECT_EQ(script->CallsStartingWith("Debug ").size(), script->calls.size());
    // The debug line is written before the size is checked, so even a refused request leaves its
    // arguments in the trace, top before left.
    EXPECT_EQ(script->calls.front(), "Debug PPTP_PosChange top=0 left=0 w=0 h=480");
}

TEST_F(SlideBridgeTest, ASecondInitIsRefusedAndLeavesTheFirstShowRunning) {
    ASSERT_TRUE(Init());
    const size_t before = script->calls.size();
    EXPECT_FALSE(Init(0, 0, 320, 240));
    // The raw count is compared, debug lines included, so the refused start must not record
    // anything at all.
    EXPECT_EQ(script->calls.size(), before);
    int w = 0, h = 0;
    EXPECT_TRUE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false));
    EXPECT_EQ(script->Count("Close"), 0);
}

// Makes one step fail at a time, by an error or an empty answer, and checks that the release gives
// back exactly the objects obtained until then, the newest first. The presentation is closed only
// from the point where "Open" has answered with one.
TEST_F(SlideBridgeTest, AFailureAtEachStartStepGivesFalseAndClosingReleasesOnlyWhatWasObtained) {
    struct Case {
        std::string step;
        bool raise;  // or answer empty
        std::vector<std::string> released;
        bool closes;
    };
    // The full list, for failures after "Run" has given the show window. View and PageSetup are
    // not in it, because those temporaries are already released within the failed start.
    const std::vector<std::string> all = {"Release SlideShowWindow", "Release SlideShowSettings",
                                          "Release Presentation", "Release Presentations",
                                          "Release Application"};
    // The failing step's own object is never in the list. When "Run" fails, for instance, there is
    // no SlideShowWindow to release, but the settings and everything older are.
    const std::vector<Case> cases = {
        {"CreateObject", false, {}, false},
        {"CreateObject", true, {}, false},
        {"EventSource", false, {"Release Application"}, false},
        {"Presentations", false, {"Release Application"}, false},
        {"Presentations", true, {"Release Application"}, false},
        {"Open", false, {"Release Presentations", "Release Application"}, false},
        {"Open", true, {"Release Presentations", "Release Application"}, false},
        {"SlideShowSettings",
         false,
         {"Release Presentation", "Release Presentations", "Release Application"},
         true},
        {"ShowType",
         true,
         {"Release SlideShowSettings", "Release Presentation", "Release Presentations",
          "Release Application"},
         true},
        {"Run",
         false,
         {"Release SlideShowSettings", "Release Presentation", "Release Presentations",
          "Release Application"},
         true},
        {"Run",
         true,
         {"Release SlideShowSettings", "Release Presentation", "Release Presentations",
          "Release Application"},
         true},
        {"SetStyle", true, all, true},
        {"Top", true, all, true},
        {"Height", true, all, true},
        {"View", false, all, true},
        {"Zoom", true, all, true},
        {"SlideHeight", true, all, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.raise ? "error at " : "empty at ") + c.step);
        // The script is shared by all cases, so the calls and the failures of the previous one
        // must go before the next is set.
        script->calls.clear();
        script->raiseAt.clear();
        script->emptyAt.clear();
        (c.raise ? script->raiseAt : script->emptyAt).insert(c.step);
        EXPECT_FALSE(Init());
        EXPECT_FALSE(Init()) << "the failed controller stays until the release";
        // The failures are lifted and the calls cleared before the release, so that the lists
        // below hold only what an undisturbed release does.
        script->raiseAt.clear();
        script->emptyAt.clear();
        script->calls.clear();
        EXPECT_TRUE(PPTP_Release());
        EXPECT_EQ(script->CallsStartingWith("Release "), c.released);
        EXPECT_EQ(script->Count("Close"), c.closes ? 1 : 0);
        EXPECT_EQ(script->liveObjects, 0);
        EXPECT_EQ(script->sink, nullptr) << "the event connection is gone with the controller";
    }
}

TEST_F(SlideBridgeTest, PlacementWithoutTheShowWindowObjectIsRefused) {
    // An empty answer from "Run" leaves a controller without a show window object, the state this
    // test needs.
    script->emptyAt = {"Run"};
    EXPECT_FALSE(Init());
    script->emptyAt.clear();
    int w = 0, h = 0;
    EXPECT_FALSE(PPTP_PosChange(50, 100, 640, 480, &w, &h, false));
    EXPECT_TRUE(script->CallsStartingWith("Top=").empty());
}

TEST_F(SlideBridgeTest, WithoutAShowWindowTheStartSucceedsAndTheWindowStaysAsTheCallerSetIt) {
    // With 0 the search for the window finds nothing, although the SlideShowWindow object exists.
    // The start then skips the style change but still sets the position.
    script->showWindow = 0;
    // An arbitrary value that shows whether the start writes to the caller's variable.
    window = 77;
    ASSERT_TRUE(Init());
    EXPECT_EQ(window, 77UL);
    EXPECT_TRUE(script->CallsStartingWith("SetStyle").empty());
    int w = 0, h = 0;
    script->calls.clear();
    // Even a full-screen request has no window to mark or place here, so it comes down to the four
    // properties and succeeds.
    EXPECT_TRUE(PPTP_PosChange(0, 0, 1920, 1080, &w, &h, true));
    EXPECT_TRUE(script->CallsStartingWith("Place").empty());
    EXPECT_EQ(script->CallsStartingWith("Width=").size(), 1u);
}

TEST_F(SlideBridgeTest, FullScreenMarksTheWindowOnceAndSetsTheRectangleEveryTime) {
    ASSERT_TRUE(Init(50, 100, 640, 480));
    int w = 0, h = 0;
    script->calls.clear();
    ASSERT_TRUE(PPTP_PosChange(0, 0, 1920, 1080, &w, &h, true));
    // Bit 0x8 is the full-screen mark, added to the 0x160B0000 left by the start. "Place" takes
    // pixels, whereas the properties take points: 1920 * 72 / 96 = 1440 and 1080 * 72 / 96 = 810.
    EXPECT_EQ(CallsFrom("GetStyle"),
              (std::vector<std::string>{"GetStyle", "SetStyle 0x160B0008", "Place 0 0 1920 1080",
                                        "Top=0", "Left=0", "Width=1440", "Height=810", "View",
                                        "Zoom", "PageSetup", "SlideWidth", "SlideHeight",
                                        "Release PageSetup", "Release View"}));
    EXPECT_EQ(script->style & 0x8, 0x8);

    // The second request leaves the window alone but still sets the four properties.
    script->calls.clear();
    ASSERT_TRUE(PPTP_PosChange(0, 0, 1920, 1080, &w, &h, true));
    EXPECT_TRUE(script->CallsStartingWith("SetStyle").empty());
    EXPECT_TRUE(script->CallsStartingWith("Place").empty());
    EXPECT_EQ(script->CallsStartingWith("Top=").size(), 1u);
    EXPECT_EQ(script->CallsStartingWith("Height=").size(), 1u);
    // The shown size is still reported when the window is left alone.
    EXPECT_EQ(w, 960);

    // Back: the mark goes, the window is placed, minimised and restored.
    script->calls.clear();
    ASSERT_TRUE(PPTP_PosChange(50, 100, 640, 480, &w, &h, false));
    // Taking the mark off gives the style from before full screen. "Place" has left 100 before top
    // 50, the reverse of the argument order of PPTP_PosChange.
    EXPECT_EQ(CallsFrom("GetStyle"),
              (std::vector<std::string>{"GetStyle", "SetStyle 0x160B0000", "Place 100 50 640 480",
                                        "Minimise", "Restore", "Top=37.5", "Left=75", "Width=480",
                                        "Height=360", "View", "Zoom", "PageSetup", "SlideWidth",
                                        "SlideHeight", "Release PageSetup", "Release View"}));

    // Leaving full screen when not in it: only the four properties.
    script->calls.clear();
    ASSERT_TRUE(PPTP_PosChange(60, 110, 640, 480, &w, &h, false));
    EXPECT_TRUE(script->CallsStartingWith("SetStyle").empty());
    EXPECT_TRUE(script->CallsStartingWith("Place").empty());
    EXPECT_EQ(script->CallsStartingWith("Top=").size(), 1u);
}

TEST_F(SlideBridgeTest, AnErrorDuringPlacementGivesFalse) {
    ASSERT_TRUE(Init());
    int w = 0, h = 0;
    // The steps cover reading the style, placing the window, setting a property and reading the
    // shown size. For "Place" the second call also fails, because the failed entry has already set
    // the mark and leaving full screen places the window again.
    for (const char* step : {"GetStyle", "Place", "Left", "Zoom"}) {
        SCOPED_TRACE(step);
        script->raiseAt = {step};
        EXPECT_FALSE(PPTP_PosChange(0, 0, 1920, 1080, &w, &h, true));
        EXPECT_FALSE(PPTP_PosChange(50, 100, 640, 480, &w, &h, false));
    }
    script->raiseAt.clear();
    // An error spoils only the call it happens in: the same controller places the show again once
    // the program answers.
    EXPECT_TRUE(PPTP_PosChange(50, 100, 640, 480, &w, &h, false));
}

TEST_F(SlideBridgeTest, TheEndOfTheShowIsToldOnceAndEndsPlacement) {
    CountingTarget target;
    ASSERT_TRUE(Init());
    PPTP_SetNotifyEvent(&target);

    // The event reports the end of any show in the program, and the controller must ignore those
    // that are not its own, so placement still works afterwards.
    host->FireSlideShowEnd(false);  // another presentation's show
    EXPECT_TRUE(target.flags.empty());
    int w = 0, h = 0;
    EXPECT_TRUE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false));

    host->FireSlideShowEnd(true);
    EXPECT_EQ(target.flags, std::vector<int>{0});
    // After the end the controller still exists but refuses placement. Only the release removes
    // it, which is why PPTP_Release answers true below.
    EXPECT_FALSE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false));
    EXPECT_EQ(script->Count("Save"), 0) << "a saved presentation is not saved again";

    script->calls.clear();
    EXPECT_TRUE(PPTP_Release());
    EXPECT_EQ(script->Count("Close"), 0) << "an ended show is not closed again";
    EXPECT_EQ(target.flags, std::vector<int>{0});
    EXPECT_EQ(script->liveObjects, 0);
}

TEST_F(SlideBridgeTest, ReleaseClosesTheShowWithoutTellingTheTarget) {
    CountingTarget target;
    ASSERT_TRUE(Init());
    PPTP_SetNotifyEvent(&target);
    script->calls.clear();
    EXPECT_TRUE(PPTP_Release());
    // Closing comes before everything else in a release, while the objects and the event
    // connection are still there.
    EXPECT_EQ(script->calls.front(), "Close");
    EXPECT_EQ(script->Count("Unadvise 41"), 1);
    EXPECT_TRUE(target.flags.empty());
    EXPECT_EQ(script->liveObjects, 0);
}

// The program may report the end while the presentation closes: the
// controller saves if it must, but tells nobody.
TEST_F(SlideBridgeTest, AnEndReportedDuringTheCloseIsNotTold) {
    CountingTarget target;
    // Here 0 stands for unsaved changes and -1 for none, as the cases of the saving test further
    // down show.
    script->saved = 0;
    script->endOnClose = true;
    ASSERT_TRUE(Init());
    PPTP_SetNotifyEvent(&target);
    script->calls.clear();
    EXPECT_TRUE(PPTP_Release());
    // Path, Saved and Save come from the end event, which arrives while "Close" is still running.
    // The connection must therefore stay until the close has returned, or the changes would not be
    // saved.
    EXPECT_EQ(CallsFrom("Close"),
              (std::vector<std::string>{"Close", "Path", "Saved", "Save", "Unadvise 41",
                                        "Release SlideShowWindow", "Release SlideShowSettings",
                                        "Release Presentation", "Release Presentations",
                                        "Release Application"}));
    EXPECT_TRUE(target.flags.empty());
}

TEST_F(SlideBridgeTest, AFailedCloseStillDisconnectsAndReleasesEverything) {
    ASSERT_TRUE(Init());
    script->raiseAt = {"Close"};
    // Created after the start, so it holds only what the release logs, and it must still live when
    // Has is called.
    const LoggedLines log;
    // The failure is logged and not passed on: the answer stays true and the cleanup goes on to
    // the end.
    EXPECT_TRUE(PPTP_Release());
    EXPECT_TRUE(log.Has("slidebridge: the presentation did not close: scripted failure at Close"));
    EXPECT_EQ(script->Count("Unadvise 41"), 1);
    EXPECT_EQ(script->sink, nullptr);
    EXPECT_EQ(script->liveObjects, 0);
}

// There is one target at a time: each call replaces the one before, and null leaves nobody to
// tell.
TEST_F(SlideBridgeTest, SetNotifyEventReplacesAndClearsTheTarget) {
    CountingTarget first, second;
    ASSERT_TRUE(Init());
    PPTP_SetNotifyEvent(&first);
    PPTP_SetNotifyEvent(&second);
    PPTP_SetNotifyEvent(nullptr);
    host->FireSlideShowEnd(true);
    EXPECT_TRUE(first.flags.empty());
    EXPECT_TRUE(second.flags.empty());
}

// A save needs three things: unsaved changes, a path that is not empty, and a folder outside the
// temporary one. The target is told in every case, whether or not a save took place.
TEST_F(SlideBridgeTest, TheEndSavesAChangedPresentationOnlyWhereItLivesInAFolderOfTheUser) {
    struct Case {
        std::string path;
        int saved;
        bool saves;
    };
    // This path ends in a slash, so "received" is appended without one, unlike the "/slides" of
    // the last case.
    const std::string temporary = ::testing::TempDir();
    const Case cases[] = {
        {"/home/presenter/talks", 0, true},
        {"/home/presenter/talks", -1, false},
        {"", 0, false},                      // never saved: no file to save into
        {temporary + "received", 0, false},  // the client's temporary copy
        // The temporary folder as the system names it (TMPDIR, else /tmp), not as the test
        // framework's slash-ended copy of it.
        {std::filesystem::temp_directory_path().string() + "/slides", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\" saved " + std::to_string(c.saved));
        PPTP_Release();
        script->path = c.path;
        script->saved = c.saved;
        CountingTarget target;
        ASSERT_TRUE(Init());
        PPTP_SetNotifyEvent(&target);
        host->FireSlideShowEnd(true);
        EXPECT_EQ(script->Count("Save"), c.saves ? 1 : 0);
        EXPECT_EQ(target.flags, std::vector<int>{0});
        // Save calls are counted per case, so those of this pass must not remain for the next.
        script->calls.clear();
    }
}

TEST_F(SlideBridgeTest, AnErrorWhileSavingAtTheEndEndsTheShowSilently) {
    CountingTarget target;
    script->saved = 0;
    ASSERT_TRUE(Init());
    PPTP_SetNotifyEvent(&target);
    // Set after the start, so that only the save made by the end event fails.
    script->raiseAt = {"Save"};
    const LoggedLines log;
    host->FireSlideShowEnd(true);
    EXPECT_TRUE(log.Has(
        "slidebridge: the presentation's changes were not saved: scripted failure at Save"));
    // The error stops the handler before it tells the target, but the show already counts as ended
    // and placement is refused.
    EXPECT_TRUE(target.flags.empty());
    int w = 0, h = 0;
    EXPECT_FALSE(PPTP_PosChange(0, 0, 640, 480, &w, &h, false));
}

TEST_F(SlideBridgeTest, IsInstalledCreatesTheApplicationAndReleasesItAtOnce) {
    EXPECT_TRUE(PPTP_IsPowerPointInstalled());
    // The whole list is compared: the check opens nothing, connects no events and leaves no object
    // behind.
    EXPECT_EQ(script->calls, (std::vector<std::string>{"CreateObject PowerPoint.Application",
                                                       "Release Application"}));
    script->emptyAt = {"CreateObject"};
    EXPECT_FALSE(PPTP_IsPowerPointInstalled());
    // An error while creating the object counts as not installed and must not leave the export.
    script->raiseAt = {"CreateObject"};
    EXPECT_FALSE(PPTP_IsPowerPointInstalled());
    EXPECT_FALSE(PPTP_Release()) << "no controller was made";
}

}  // namespace
