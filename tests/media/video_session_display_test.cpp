// What a remote stream of the video session shows in its window, driven as the
// conference engine drives it (a remote stream added, given a window, shown,
// fed H.264 pictures) and read back from the screen: blanked and unblanked,
// hidden and shown again, a caption set and cleared, stretched or kept in
// proportion, a decoder that falls back to software, and pictures that change
// their size. The cases run as one table.

#include <gtest/gtest.h>

#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

#include "media/picture/picture_format.h"
#include "video_session_fixtures.h"
#include "window_grab.h"
#include "wx_test_app.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

constexpr int kH264 = 2;
constexpr int kCairo = 1;  // the renderer the engine asks for

const Frames& Stream(int width, int height) {
    static const Frames k320 = v7test::PatternStream(320, 240, 6);
    static const Frames k640 = v7test::PatternStream(640, 360, 6);
    return width == 640 && height == 360 ? k640 : k320;
}

// The share of a rectangle's pixels that are not black.
double LitShare(const v7test::ScreenGrab& grab, int x0, int y0, int x1, int y1) {
    if (grab.rgb.empty() || x1 <= x0 || y1 <= y0 || x1 > grab.width || y1 > grab.height) return -1;
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = grab.At(x, y);
            lit += p[0] + p[1] + p[2] > 60;
        }
    return double(lit) / double((x1 - x0) * (y1 - y0));
}

// Pixels of the caption's orange box; the test pattern has no orange.
int OrangePixels(const v7test::ScreenGrab& grab) {
    int count = 0;
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            const uint8_t* p = grab.At(x, y);
            count += p[0] > 220 && p[1] > 100 && p[1] < 160 && p[2] < 40;
        }
    return count;
}

struct DisplayFixture {
    v7test::SessionFixture f;
    CVelVideoSession& session;
    v7test::PanelWindow window;

    DisplayFixture(int width, int height)
        : session(f.Session()), window("Remote streams", 2, width, height) {
        session.SetRendererType(kCairo);
    }
    ~DisplayFixture() {
        session.RemoveAllRemoteVideo();
        v7test::RunEvents(20);
    }
    wxWindow* Panel(int i) { return window.panels[size_t(i)]; }
    // The engine's order: the stream, its window, shown.
    bool Open(int16_t id, int panel, bool hardware = false) {
        if (!session.AddRemoteVideo(id, 0, kH264, 320, 240, hardware, 320, 240)) return false;
        if (!session.SetVideoWindow(id, 0, Panel(panel))) return false;
        session.ShowVideo(id, 0);
        return true;
    }
    // A stream's pictures from its key frame on.
    void Feed(int16_t id, int width = 320, int height = 240) {
        for (const std::vector<uint8_t>& frame : Stream(width, height))
            session.DeliverRemoteFrame(id, 0, frame.data(), int(frame.size()), kH264, width,
                                       height);
    }
    // Waits until the panel's picture on the screen passes `test`.
    bool Shows(int panel, const std::function<bool(const v7test::ScreenGrab&)>& test) {
        return v7test::RunUntil([&] {
            last = v7test::GrabWindow(Panel(panel));
            return test(last);
        });
    }
    // What the last grab showed: its size and the lit shares of its left, middle and right.
    std::string Last() const {
        const int w = last.width;
        const int h = last.height;
        return std::to_string(w) + " x " + std::to_string(h) + ", lit left " +
               std::to_string(LitShare(last, 0, 0, 40, h)) + ", middle " +
               std::to_string(LitShare(last, 80, 0, w - 80, h)) + ", right " +
               std::to_string(LitShare(last, w - 40, 0, w, h)) + ", top " +
               std::to_string(LitShare(last, 0, 0, w, 24));
    }
    v7test::ScreenGrab last;
    bool ShowsPicture(int panel) {
        return Shows(panel, [](const v7test::ScreenGrab& g) {
            return LitShare(g, 0, 0, g.width, g.height) > 0.6;
        });
    }
    bool ShowsBlack(int panel) {
        return Shows(panel, [](const v7test::ScreenGrab& g) {
            const double lit = LitShare(g, 0, 0, g.width, g.height);
            return lit >= 0 && lit < 0.01;
        });
    }
};

struct DisplayCase {
    const char* name;
    int width;  // of the two panels
    int height;
    std::function<void(DisplayFixture&)> run;
};

const DisplayCase kCases[] = {
    {"ABlankedStreamShowsBlackUntilUnblanked", 320, 240,
     [](DisplayFixture& d) {
         ASSERT_TRUE(d.Open(7, 0));
         d.Feed(7);
         ASSERT_TRUE(d.ShowsPicture(0));
         d.session.SetVideoBlank(7, 0, true, 0);
         EXPECT_TRUE(d.ShowsBlack(0));
         // Pictures that come while it is blank stay unseen.
         d.Feed(7);
         v7test::RunEvents(200);
         EXPECT_TRUE(d.ShowsBlack(0));
         d.session.SetVideoBlank(7, 0, false, 0);
         EXPECT_TRUE(d.ShowsPicture(0));
     }},
    {"AHiddenStreamShowsNothingAndShownAgainWaitsForItsNextPicture", 320, 240,
     [](DisplayFixture& d) {
         ASSERT_TRUE(d.Open(7, 0));
         ASSERT_TRUE(d.Open(8, 1));
         d.Feed(7);
         d.Feed(8);
         ASSERT_TRUE(d.ShowsPicture(0));
         ASSERT_TRUE(d.ShowsPicture(1));
         d.session.HideVideo(7, 0);
         EXPECT_TRUE(d.ShowsBlack(0));
         d.Feed(7);
         v7test::RunEvents(200);
         EXPECT_TRUE(d.ShowsBlack(0));
         // The other stream goes on.
         EXPECT_TRUE(d.ShowsPicture(1));
         // Shown again, the picture from before the hiding is not drawn again.
         d.session.ShowVideo(7, 0);
         v7test::RunEvents(200);
         EXPECT_TRUE(d.ShowsBlack(0));
         d.Feed(7);
         EXPECT_TRUE(d.ShowsPicture(0));
     }},
    {"ACaptionIsDrawnOverThePictureAndClearedFromIt", 320, 240,
     [](DisplayFixture& d) {
         ASSERT_TRUE(d.Open(7, 0));
         d.Feed(7);
         ASSERT_TRUE(d.ShowsPicture(0));
         EXPECT_EQ(OrangePixels(v7test::GrabWindow(d.Panel(0))), 0);
         const uint8_t white[3] = {255, 255, 255};
         const uint8_t orange[3] = {255, 128, 0};
         ASSERT_TRUE(d.session.SetCaption(7, 0, "Guest 7", true, white, orange, 1));
         EXPECT_TRUE(d.Shows(0, [](const v7test::ScreenGrab& g) { return OrangePixels(g) > 400; }));
         ASSERT_TRUE(d.session.ClearCaption(7, 0));
         EXPECT_TRUE(d.Shows(0, [](const v7test::ScreenGrab& g) { return OrangePixels(g) == 0; }));
         EXPECT_TRUE(d.ShowsPicture(0));
         // A stream that is not there has no caption to set or clear.
         EXPECT_FALSE(d.session.SetCaption(9, 0, "Nobody", false, white, orange, 1));
         EXPECT_FALSE(d.session.ClearCaption(9, 0));
     }},
    {"StretchedStreamsFillTheirWindowsOthersKeepTheirProportions", 320, 160,
     [](DisplayFixture& d) {
         // The setting holds for the streams added after it.
         ASSERT_TRUE(d.Open(7, 0));
         d.session.SetStretchVideo(true);
         ASSERT_TRUE(d.Open(8, 1));
         d.session.SetStretchVideo(false);
         d.Feed(7);
         d.Feed(8);
         // 4:3 in 2:1: the kept proportions leave black bars of about 50 pixels at the sides.
         EXPECT_TRUE(d.Shows(0, [](const v7test::ScreenGrab& g) {
             return LitShare(g, 0, 0, 40, g.height) < 0.01 &&
                    LitShare(g, g.width - 40, 0, g.width, g.height) < 0.01 &&
                    LitShare(g, 80, 0, g.width - 80, g.height) > 0.6;
         })) << d.Last();
         // Stretched, the pattern's grey left bar reaches the window's left edge.
         EXPECT_TRUE(d.Shows(1, [](const v7test::ScreenGrab& g) {
             return LitShare(g, 0, 0, 40, g.height) > 0.6;
         })) << d.Last();
     }},
    {"AStreamWithoutItsDecoderFallsBackToSoftwareDecoding", 320, 240,
     [](DisplayFixture& d) {
         // Hardware asked for on a machine without the driver: software decodes.
         ASSERT_TRUE(d.Open(7, 0, true));
         EXPECT_FALSE(d.session.IsHardwareDecoding(7, 0));
         d.Feed(7);
         ASSERT_TRUE(d.ShowsPicture(0));
         // A display format no decoder gives leaves the stream without one ...
         d.session.SetDisplayFormat(kPictureMJPG + 1);
         d.session.HideVideo(7, 0);
         d.session.ShowVideo(7, 0);
         ASSERT_TRUE(d.ShowsBlack(0));
         // ... and its next pictures get a software decoder for its renderer.
         d.Feed(7);
         EXPECT_TRUE(d.ShowsPicture(0));
         EXPECT_FALSE(d.session.IsHardwareDecoding(7, 0));
     }},
    {"PicturesOfAnotherSizeAreDrawnInTheirOwnProportions", 320, 240,
     [](DisplayFixture& d) {
         ASSERT_TRUE(d.Open(7, 0));
         d.Feed(7);
         const auto topBlack = [](const v7test::ScreenGrab& g) {
             return LitShare(g, 0, 0, g.width, 24) < 0.01 &&
                    LitShare(g, 0, 40, g.width, g.height - 40) > 0.6;
         };
         const auto full = [](const v7test::ScreenGrab& g) {
             return LitShare(g, 0, 0, g.width, 24) > 0.6;
         };
         EXPECT_TRUE(d.Shows(0, full));
         // 16:9 in 4:3: bars of 30 pixels above and below.
         d.Feed(7, 640, 360);
         EXPECT_TRUE(d.Shows(0, topBlack));
         d.Feed(7, 320, 240);
         EXPECT_TRUE(d.Shows(0, full));
         EXPECT_EQ(d.session.GetDisplayedStreamCount(), 1);
     }},
};

class RemoteStreamDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(RemoteStreamDisplay, OnTheScreen) {
    ASSERT_FALSE(Stream(320, 240).empty());
    ASSERT_FALSE(Stream(640, 360).empty());
    DisplayFixture fixture(GetParam().width, GetParam().height);
    GetParam().run(fixture);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteStreamDisplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
