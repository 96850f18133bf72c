// The player's sliders on a screen of their own: the track's three scales and their
// zero cases, the thumb dragged with the pointer on a clock the test moves, the track
// clicked, the range markers dragged and placed from code, the skin pictures and
// their built-in stand-ins, and a picture of a two-marker slider (kept in
// build/test/artifacts/player_controls).
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/skin_pictures.h"
#include "controls/slider_button.h"
#include "controls/slider_capture_button.h"
#include "controls/slider_ctrl.h"
#include "controls/slider_events.h"
#include "controls/slider_line.h"
#include "controls_support.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"
#include "window_grab.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

// Both environments are registered while the program's statics are initialised, before any test
// runs. Googletest takes ownership and sets them up in the order they were added, tearing them
// down in reverse, so the screen is there before the toolkit starts and goes after it. Swapping
// the two lines would swap that order.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_slider_tests", true}));

namespace fs = std::filesystem;
using namespace player_test;
using Events = std::vector<std::pair<int, int>>;

TEST(SliderEventNumbers, StayClearOfTheToolkitsOwnEventTypes) {
    // The slider's events use fixed type numbers; the toolkit hands out its own from
    // 10000 up, and must still be far below them.
    EXPECT_LT(wxNewEventType(), ID_SLIDER_VALUE_CHANGED - 100);
}

// A 200-pixel track with a 21-pixel thumb in thumb mode (usable width 179), range 0..60.
class TrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame owns its panel and through it the track and the thumb, so the raw pointers
        // need no delete: destroying the frame takes them all.
        m_frame = new HostFrame;
        m_line = new SliderLine(m_frame->Panel(), kSliderKindThumb, 0, 0, 100, wxID_ANY,
                                wxPoint(0, 10), wxSize(200, 5));
        m_thumb = new SliderButton(m_frame->Panel(), kSliderKindThumb);
        // The track must know its thumb before thumb mode means anything: the usable width is the
        // track less the thumb, 200 - 21 = 179, and pixel positions run over that instead of the
        // whole 200.
        m_line->SetThumb(m_thumb);
        m_line->SetThumbMode(true);
        m_line->SetRange(0, 60);
        m_line->SetSize(200, 5);
    }
    void TearDown() override { m_frame->Destroy(); }
    HostFrame* m_frame = nullptr;
    SliderLine* m_line = nullptr;
    SliderButton* m_thumb = nullptr;
};

// One place on the track is read on three scales: a value of 0..100, a pixel of 0..179 and a range
// position of 0..60. Each loop sets one of them and checks what the others make of it, including
// input past the end.
TEST_F(TrackTest, ScalesOfATwoHundredPixelTrack) {
    // The tables below are worked out from these three widths, so another thumb picture or track
    // size stops the test here instead of failing row by row.
    ASSERT_EQ(m_thumb->GetSize().GetWidth(), 21);
    ASSERT_EQ(m_line->GetSize().GetWidth(), 200);
    ASSERT_EQ(m_line->GetUsableWidth(), 179);
    struct PixelCase {
        int pixel;
        int value;
        double position;
        double range;
    };
    // Pixel 90 is 90 / 179 = 50.28 percent, which is 30.17 on the range. Pixel 250 lies beyond the
    // usable width and is held at 179, so it reads the same as the row before it.
    for (const PixelCase& c : std::vector<PixelCase>{{0, 0, 0, 0},
                                                     {90, 50, 90, 60.0 * 90 / 179},
                                                     {179, 100, 179, 60},
                                                     {250, 100, 179, 60}}) {
        SCOPED_TRACE(c.pixel);
        m_line->SetPixelPosition(c.pixel);
        // Compared as a whole number because a value taken from a pixel can carry a fraction. The
        // next check makes sure that this fraction does not lift it above the maximum.
        EXPECT_EQ(static_cast<int>(m_line->GetValue()), c.value);
        EXPECT_LE(m_line->GetValue(), 100.0);
        EXPECT_DOUBLE_EQ(m_line->GetPixelPosition(), c.position);
        EXPECT_NEAR(m_line->GetRangeValue(), c.range, 1e-9);
        // Progress fill: the fill reaches the value point.
        EXPECT_EQ(m_line->GetFillWidth(), static_cast<int>(c.position + 0.5));
    }
    struct ValueCase {
        int value;
        int thumbX;
        double range;
    };
    // Setting a value rounds the thumb's place to the nearest pixel: 50 percent of 179 is 89.5 and
    // the thumb stands at 90. The range position still comes out as exactly 30, so it is not
    // computed back from the rounded pixel.
    for (const ValueCase& c : std::vector<ValueCase>{{0, 0, 0}, {50, 90, 30}, {100, 179, 60}}) {
        SCOPED_TRACE(c.value);
        m_line->SetValue(c.value);
        EXPECT_EQ(m_line->GetThumbX() - m_line->GetPosition().x, c.thumbX);
        EXPECT_DOUBLE_EQ(m_line->GetRangeValue(), c.range);
    }
    struct RangeCase {
        double position;
        double value;
        double pixel;
    };
    // Unlike a set value, a set range position keeps its fraction of a pixel: 30 gives 89.5, not
    // 90. A position of 75 past the end of 60 holds the value at 100 and the pixel at 179, yet is
    // itself handed back as 75.
    for (const RangeCase& c :
         std::vector<RangeCase>{{0, 0, 0}, {30, 50, 89.5}, {60, 100, 179}, {75, 100, 179}}) {
        SCOPED_TRACE(c.position);
        m_line->SetRangeValue(c.position);
        EXPECT_DOUBLE_EQ(m_line->GetValue(), c.value);
        EXPECT_DOUBLE_EQ(m_line->GetPixelPosition(), c.pixel);
        EXPECT_DOUBLE_EQ(m_line->GetRangeValue(), c.position);
    }
}

TEST_F(TrackTest, FillOfProgressAndOfASpan) {
    m_line->SetLeftValue(25);
    m_line->SetRightValue(75);
    // The edges of the span are measured on the whole track, not on the usable width: 25 percent
    // of 200 is 50, where 179 would give 44.
    EXPECT_EQ(m_line->GetLeftPixel(), 50);
    EXPECT_DOUBLE_EQ(m_line->GetLeftValue(), 25);
    EXPECT_DOUBLE_EQ(m_line->GetRightValue(), 75);
    // Progress fill follows the value, not the span.
    m_line->SetValue(40);
    // Half a pixel is added twice, once when the value is turned into a position and once when the
    // fill is rounded: 71.6 + 0.5 + 0.5 = 72.6, cut to 72.
    EXPECT_EQ(m_line->GetFillWidth(), static_cast<int>(179 * 40 / 100.0 + 0.5 + 0.5));

    // The value set the right value; a span fill now covers 25..40.
    m_line->SetFillSpan(true);
    // 15 percent of the whole 200 pixels is 30. This depends on the earlier SetValue(40) having
    // replaced the right value of 75; with 75 still in place the fill would be 100.
    EXPECT_EQ(m_line->GetFillWidth(), 30);
    m_line->SetLeftValue(25);
    m_line->SetRightValue(75);
    EXPECT_EQ(m_line->GetFillWidth(), 100);
    // Moving the value leaves a span fill as it is.
    for (int value : {0, 10, 90, 100}) {
        m_line->SetValue(value);
        m_line->SetPixelPosition(value);
        EXPECT_EQ(m_line->GetFillWidth(), 100);
        EXPECT_EQ(m_line->GetLeftPixel(), 50);
    }
    // Pixels to values: the left edge at 40 px is 20, the right edge at 150 px 75.5.
    m_line->SetLeftPixel(40);
    EXPECT_DOUBLE_EQ(m_line->GetLeftValue(), 20);
    m_line->SetRightPixel(150);
    // The right edge gets half a unit on top when it is set by pixel: 150 of 200 is 75, plus 0.5.
    // The left edge gets none, so the same pixel gives different values at the two ends.
    EXPECT_DOUBLE_EQ(m_line->GetRightValue(), 75.5);
    // Beyond the scale the getters keep to it.
    m_line->SetLeftValue(-5);
    m_line->SetRightValue(120);
    EXPECT_DOUBLE_EQ(m_line->GetLeftValue(), 0);
    EXPECT_DOUBLE_EQ(m_line->GetRightValue(), 100);
}

// The scales divide by the range and by the usable width, and both can be zero here; a track of 10
// under a thumb of 21 even makes the width negative, 10 - 21 = -11. Each setter is tried on each
// case to see that no infinity, NaN or position other than 0 comes out where there is no room to
// move.
TEST_F(TrackTest, EmptyRangesAndNarrowTracksGivePositionZero) {
    struct Case {
        const char* name;
        double rangeEnd;
        int width;
    };
    for (const Case& c : std::vector<Case>{{"a medium shorter than a second", 0, 200},
                                           {"a track of width 0", 60, 0},
                                           {"narrower than its thumb", 60, 10}}) {
        SCOPED_TRACE(c.name);
        m_line->SetRange(0, c.rangeEnd);
        m_line->SetSize(c.width, 5);
        // The toolkit may keep a pixel of an empty window.
        const int width = m_line->GetSize().GetWidth();
        // The width is read back and not assumed: for a wanted width of 0 either 0 or 1 passes,
        // and the last check of the loop applies only when it really is 0.
        ASSERT_LE(width, std::max(1, c.width));
        for (double position : {0.0, 5.0, 100.0}) {
            m_line->SetRangeValue(position);
            EXPECT_TRUE(std::isfinite(m_line->GetValue()));
            if (c.width < 21) {
                EXPECT_DOUBLE_EQ(m_line->GetPixelPosition(), 0.0);
            }
            // The thumb's place is the position with its fraction cut off, not rounded. This must
            // hold in the degenerate cases too, or the thumb would stand outside its track.
            EXPECT_EQ(m_line->GetThumbX(),
                      m_line->GetPosition().x + static_cast<int>(m_line->GetPixelPosition()));
        }
        m_line->SetRangeValue(5);
        if (c.rangeEnd == 0) {
            EXPECT_DOUBLE_EQ(m_line->GetValue(), 0.0);
            EXPECT_DOUBLE_EQ(m_line->GetPixelPosition(), 0.0);
        }
        m_line->SetPixelPosition(90);
        // With an empty range but a full-width track, pixel 90 is a proper place on the track, so
        // only finiteness is asked for; the zeros are demanded just where the track is narrower
        // than its thumb.
        EXPECT_TRUE(std::isfinite(m_line->GetRangeValue()));
        if (c.width < 21) {
            EXPECT_DOUBLE_EQ(m_line->GetPixelPosition(), 0.0);
            EXPECT_EQ(static_cast<int>(m_line->GetValue()), 0);
            EXPECT_DOUBLE_EQ(m_line->GetRangeValue(), 0.0);
        }
        m_line->SetValue(50);
        EXPECT_TRUE(std::isfinite(m_line->GetPixelPosition()));
        if (c.width < 21) {
            EXPECT_DOUBLE_EQ(m_line->GetPixelPosition(), 0.0);
        }
        m_line->SetLeftPixel(5);
        m_line->SetRightPixel(5);
        // On a track of width 0 the percentage is taken as 0, which leaves the right edge with
        // nothing but its extra half unit. If the toolkit kept a pixel, 5 would lie beyond that
        // one-pixel track and these numbers would not apply.
        if (width == 0) {
            EXPECT_DOUBLE_EQ(m_line->GetLeftValue(), 0.0);
            EXPECT_DOUBLE_EQ(m_line->GetRightValue(), 0.5);
        }
    }
}

// A shown slider of 320 pixels in thumb mode, margin 10 (track 300 wide, usable 279),
// range 0..60, on the manual clock.
class ThumbDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new HostFrame;
        m_slider = new SliderCtrl(m_frame->Panel(), kSliderKindThumb, 0, 0, 100, 10010,
                                  wxPoint(20, 20), wxSize(320, 20));
        m_slider->SetThumbMode(true);
        m_slider->SetMargin(10);
        m_slider->SetThumbTop(9);
        m_slider->SetRange(0, 60);
        // Setting the size a window already has brings no size event. Going up one pixel and back
        // makes the slider lay itself out again with the margin, thumb place and range given
        // above; a single call with 320 by 20 would leave the old layout.
        m_slider->SetSize(wxSize(320, 21));
        m_slider->SetSize(wxSize(320, 20));
        m_events.Watch(m_slider);
        ASSERT_TRUE(ShowAndSettle(m_frame));
        // Moves the clock well past the 150 ms between reports, so that nothing done during set-up
        // can hold back the first report of a drag.
        m_clock.m_nNow += 1000;
    }
    void TearDown() override {
        // A top-level window is deleted from the event loop, not inside Destroy. Running the loop
        // here lets that happen while the clock, the event list and the pointer, all members of
        // the fixture, still exist.
        m_frame->Destroy();
        v7test::RunEvents(20);
    }
    SliderButton* Thumb() const { return m_slider->GetThumb(); }
    // Drains what was posted and gives the events seen so far.
    Events Seen() {
        // The list is not emptied here, so successive expectations in a test repeat the earlier
        // events and add the new ones. A test that wants a fresh start clears the list itself.
        v7test::RunEvents(30);
        return m_events.list;
    }
    // As a member the clock exists before SetUp makes the slider and lasts until after TearDown
    // has destroyed it. Time stands still unless a test changes m_nNow, and a pending timer goes
    // off when a test calls Fire.
    ManualClock m_clock;
    HostFrame* m_frame = nullptr;
    SliderCtrl* m_slider = nullptr;
    SliderEvents m_events;
    Pointer m_pointer;
};

TEST_F(ThumbDragTest, ReportsAtMostEveryHundredFiftyMillisecondsThenOnceAtTheRelease) {
    ASSERT_EQ(m_slider->GetLine()->GetSize().GetWidth(), 300);
    const wxPoint start = ScreenCentre(Thumb());
    m_pointer.MoveTo(Thumb(), start);
    m_pointer.Press(Thumb());
    const long long t0 = m_clock.m_nNow;
    int dx = 0;
    // The motion at 0 ms is reported at once. Those at 50 and 100 fall within 150 ms of it and
    // wait; the one at 200 is late enough to be reported; the one at 260 comes only 60 ms after
    // that and waits again. That makes two events from five motions.
    for (int at : {0, 50, 100, 200, 260}) {
        m_clock.m_nNow = t0 + at;
        dx += 20;
        m_pointer.MoveTo(Thumb(), start + wxPoint(dx, 0));
    }
    EXPECT_EQ(Seen(), (Events{{11105, 1}, {11105, 1}}));
    // The motions at 50, 100 and 260 ms (re)started the trailing report's timer.
    EXPECT_EQ(m_clock.m_nLastDelay, 300);
    // Three motions asked for a trailing report, but they share one timer, so a single one goes
    // off and adds a single event.
    EXPECT_EQ(m_clock.Fire(), 1);
    EXPECT_EQ(Seen(), (Events{{11105, 1}, {11105, 1}, {11105, 1}}));
    m_clock.m_nNow = t0 + 300;
    m_pointer.Release(Thumb());
    // The second number tells a drag in progress (1) from its end (0). The end is reported
    // straight away, though only 100 ms have passed since the last direct report at 200.
    EXPECT_EQ(Seen(), (Events{{11105, 1}, {11105, 1}, {11105, 1}, {11105, 0}}));
    EXPECT_EQ(m_clock.ArmedCount(), 0u);
    // The thumb followed the pointer by 100 pixels: 100 of 279 usable pixels of 60 s.
    EXPECT_EQ(Thumb()->GetAnchorX() - m_slider->GetLine()->GetPosition().x, 100);
    // The tolerance is tight enough to show that the position comes from the pixel: 100 of 279
    // gives 21.505 s, while the whole value of 36 percent would give 21.6.
    EXPECT_NEAR(m_slider->GetRangeValue(), 60.0 * 100 / 279, 1e-9);
    // 100 of 279 is 35.84 percent, which the cast alone would cut to 35. The 36 comes out because
    // the value has been rounded up before it gets here.
    EXPECT_EQ(static_cast<int>(m_slider->GetValue()), 36);

    // A press and release without motion says nothing.
    m_events.list.clear();
    // The clock moves on so that the silence that follows cannot be put down to the 150 ms limit.
    m_clock.m_nNow += 1000;
    m_pointer.Press(Thumb());
    m_pointer.Release(Thumb());
    EXPECT_TRUE(Seen().empty());
}

TEST_F(ThumbDragTest, HeldAtTheRightLimitUntilThePointerIsOverTheThumbAgain) {
    const wxPoint start = ScreenCentre(Thumb());
    m_pointer.MoveTo(Thumb(), start);
    m_pointer.Press(Thumb());
    const int rightLimit = Thumb()->GetRightLimit();
    // Margin 10, track 300, thumb 21, and one pixel more: 290. The maximum itself is reached at 10
    // + 279 = 289, one pixel before this limit.
    EXPECT_EQ(rightLimit, 10 + 300 - 21 + 1);
    // The first step stays on the track; the other two go beyond its 279 usable pixels, so the
    // thumb has to stop while the pointer runs on.
    for (int dx : {150, 350, 450}) {
        m_clock.m_nNow += 200;
        m_pointer.MoveTo(Thumb(), start + wxPoint(dx, 0));
    }
    const int pinned = Thumb()->GetPosition().x;
    EXPECT_EQ(static_cast<int>(m_slider->GetValue()), 100);
    EXPECT_DOUBLE_EQ(m_slider->GetRangeValue(), 60.0);
    EXPECT_LE(Thumb()->GetAnchorX(), rightLimit);
    // Back towards the thumb, still right of it: nothing moves.
    for (int dx : {420, 380}) {
        m_clock.m_nNow += 200;
        m_pointer.MoveTo(Thumb(), start + wxPoint(dx, 0));
        EXPECT_EQ(Thumb()->GetPosition().x, pinned) << dx;
    }
    // Just right of it, then over it: from there it follows again.
    const wxRect thumb = Thumb()->GetScreenRect();
    const int y = thumb.y + thumb.height / 2;
    m_pointer.MoveTo(Thumb(), wxPoint(thumb.x + thumb.width + 2, y));
    EXPECT_EQ(Thumb()->GetPosition().x, pinned);
    m_pointer.MoveTo(Thumb(), wxPoint(thumb.x + thumb.width - 3, y));
    // The thumb moves by the pointer's last step and not by its distance from where it was first
    // gripped: from 2 pixels right of the edge to 3 inside it is 5 to the left. The next move adds
    // 60, hence 65.
    EXPECT_EQ(Thumb()->GetPosition().x, pinned - 5);
    m_pointer.MoveTo(Thumb(), wxPoint(thumb.x + thumb.width - 63, y));
    EXPECT_EQ(Thumb()->GetPosition().x, pinned - 65);
    EXPECT_LT(m_slider->GetValue(), 100.0);
    m_pointer.Release(Thumb());
}

// During playback the owner keeps setting the position. While the button is down such a call must
// change neither the thumb nor the position, or the thumb would be pulled from under the pointer.
TEST_F(ThumbDragTest, OwnerUpdatesWaitForTheRelease) {
    const wxPoint start = ScreenCentre(Thumb());
    m_pointer.MoveTo(Thumb(), start);
    m_pointer.Press(Thumb());
    m_pointer.MoveTo(Thumb(), start + wxPoint(40, 0));
    const int dragged = Thumb()->GetPosition().x;
    const double draggedValue = m_slider->GetRangeValue();
    m_slider->SetRangeValue(30);
    EXPECT_EQ(Thumb()->GetPosition().x, dragged);
    EXPECT_DOUBLE_EQ(m_slider->GetRangeValue(), draggedValue);
    m_pointer.Release(Thumb());
    m_slider->SetRangeValue(30);
    EXPECT_DOUBLE_EQ(m_slider->GetRangeValue(), 30);
    // Half of 279 is 139.5, and the thumb's place is cut, not rounded, so the anchor is at 10 +
    // 139 = 149.
    EXPECT_EQ(Thumb()->GetAnchorX(), 10 + static_cast<int>(279 * 0.5));
    // At the range end the thumb is at the right end and the value at the maximum.
    m_slider->SetRangeValue(60);
    EXPECT_EQ(Thumb()->GetAnchorX(), 10 + 279);
    // The thumb starts at 289 and is 21 wide, so it ends on pixel 309, which is also the last
    // pixel of a track of 300 starting at 10. This is what taking the thumb off the usable width
    // is for.
    EXPECT_EQ(Thumb()->GetRect().GetRight(), m_slider->GetLine()->GetRect().GetRight());
    EXPECT_DOUBLE_EQ(m_slider->GetValue(), 100);
}

TEST_F(ThumbDragTest, AShownSliderPaintsOnlyWhenItsPositionMoves) {
    SliderLine* line = m_slider->GetLine();
    int trackPaints = 0, thumbPaints = 0;
    // A handler bound later runs first. Skip passes the event on to the slider's own painting;
    // without it the count would be right but nothing would be drawn.
    line->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++trackPaints;
        event.Skip();
    });
    Thumb()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++thumbPaints;
        event.Skip();
    });
    // At 0 (an empty fill) and in the middle: once drawn, the slider stays as it is
    // until it changes, instead of painting at the toolkit's frame rate.
    for (const double position : {0.0, 30.0}) {
        m_slider->SetRangeValue(position);
        m_slider->Refresh();
        ASSERT_TRUE(v7test::RunUntil([&] { return trackPaints > 0 && thumbPaints > 0; }))
            << position;
        // The paints that follow the change itself are given time to arrive before the counters go
        // back to zero. In the 500 ms after that, painting at 60 frames a second would count about
        // 30, while one late paint is let through.
        v7test::RunEvents(100);
        trackPaints = thumbPaints = 0;
        v7test::RunEvents(500);
        EXPECT_LE(trackPaints, 1) << position;
        EXPECT_LE(thumbPaints, 1) << position;
    }
    // The thumb is on the screen at its place, over the track.
    const wxImage thumb = Thumb()->GetCurrentImage().ConvertToImage();
    const wxRect at = Thumb()->GetRect();
    ASSERT_EQ(at.GetSize(), thumb.GetSize());
    // The grab covers the whole slider, so what is read back is the thumb as it lies over the
    // track; a thumb hidden behind its sibling would show up as differing pixels.
    const v7test::ScreenGrab grab = v7test::GrabWindow(m_slider);
    ASSERT_GE(grab.width, at.GetRight() + 1);
    ASSERT_GE(grab.height, at.GetBottom() + 1);
    int differing = 0;
    for (int y = 0; y < at.height; ++y) {
        for (int x = 0; x < at.width; ++x) {
            const uint8_t* shown = grab.At(at.x + x, at.y + y);
            const bool same = std::abs(shown[0] - thumb.GetRed(x, y)) <= 8 &&
                              std::abs(shown[1] - thumb.GetGreen(x, y)) <= 8 &&
                              std::abs(shown[2] - thumb.GetBlue(x, y)) <= 8;
            // Where the picture is not opaque the track shines through and the colour on the
            // screen is a mixture, so those pixels are not counted. The others may be off by up to
            // 8 in each colour.
            if (!same && !(thumb.HasAlpha() && thumb.GetAlpha(x, y) < 250)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(ThumbDragTest, PlaybackStepsRepaintTheTrackOncePerThumbMoveAndFillUpToTheThumb) {
    SliderLine* line = m_slider->GetLine();
    m_slider->SetRangeValue(10);
    v7test::RunEvents(100);
    int trackPaints = 0;
    line->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++trackPaints;
        event.Skip();
    });
    // Pictures of a tenth of a second: about half a pixel each on this track, so
    // that the fill's rounded end and the thumb's truncated place change at
    // different pictures; the fill's end lies under the thumb in between.
    int moves = 0;
    for (int step = 1; step <= 100; ++step) {
        const int before = Thumb()->GetPosition().x;
        m_slider->SetRangeValue(10 + step * 0.1);
        if (Thumb()->GetPosition().x != before) ++moves;
        // The loop runs after each step so that a repaint can happen before the next one. Without
        // it the toolkit would merge the repaints of many steps and the upper bound below would
        // prove nothing.
        v7test::RunEvents(20);
    }
    v7test::RunEvents(100);
    // Ten seconds of 60 on 279 pixels are 46.5 pixels, so a thumb that really steps pixel by pixel
    // moves well over 40 times. The bound on the paints is then about half of what one paint per
    // step would be.
    EXPECT_GE(moves, 40);
    EXPECT_LE(trackPaints, moves + 3);
    // On the screen the fill reaches the thumb, and the track right of it is bare.
    const v7test::ScreenGrab grab = v7test::GrabWindow(line);
    ASSERT_EQ(grab.width, line->GetSize().GetWidth());
    const int thumbLeft = Thumb()->GetPosition().x - line->GetPosition().x;
    const int thumbRight = thumbLeft + Thumb()->GetSize().GetWidth();
    // The grab holds red, green and blue in that order. Fill counts as blue that outweighs red by
    // more than 80, read in the middle row of the five-pixel track.
    const auto blue = [&](int x) { return grab.At(x, 2)[2] > grab.At(x, 2)[0] + 80; };
    int wrong = 0;
    // The pixels under the thumb are left out, since the fill ends somewhere beneath it. Left of
    // it each pixel must be fill, right of it none may be.
    for (int x = 0; x < thumbLeft; ++x) wrong += blue(x) ? 0 : 1;
    for (int x = thumbRight; x < grab.width; ++x) wrong += blue(x) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "thumb at " << thumbLeft << " of " << grab.width;
}

TEST_F(ThumbDragTest, AClickOnTheTrackSeeksWithoutMovingTheThumb) {
    SliderLine* line = m_slider->GetLine();
    const wxRect track = line->GetScreenRect();
    const int thumbX = Thumb()->GetPosition().x;
    // The last pixel of the track lies beyond its usable width: the maximum.
    SliderEvents parent;
    parent.Watch(m_frame->Panel());
    m_pointer.Click(line, wxPoint(track.GetRight(), track.y + 2));
    // A click gives the closing event alone, with the same numbers as the release after a drag and
    // no event with a 1 before it.
    EXPECT_EQ(Seen(), (Events{{11105, 0}}));
    // Passed on by the control, the event goes on to its parent.
    EXPECT_EQ(parent.list, (Events{{11105, 0}}));
    EXPECT_DOUBLE_EQ(m_slider->GetValue(), 100);
    EXPECT_DOUBLE_EQ(m_slider->GetRangeValue(), 60);
    // Value and position have jumped to the end while the thumb still stands at its old place, so
    // after a click the two may disagree until the position is set again.
    EXPECT_EQ(Thumb()->GetPosition().x, thumbX);
    // A click at 93 px: 20 s.
    m_events.list.clear();
    m_pointer.Click(line, wxPoint(track.x + 93, track.y + 2));
    EXPECT_EQ(Seen(), (Events{{11105, 0}}));
    EXPECT_NEAR(m_slider->GetRangeValue(), 60.0 * 93 / 279, 1e-9);
    EXPECT_EQ(Thumb()->GetPosition().x, thumbX);
}

// A two-marker slider over 0..100 s, 420 pixels wide: margin 1, markers of 10, so the
// track runs from x 11 over 398 pixels.
class Listener : public ISliderCtrlAction {
public:
    void OnSliderAction(const SliderActionRecord* record, int kind) override {
        // The record is copied, so the list does not depend on how long the pointer stays valid.
        // Records and kinds grow together: the same index in both belongs to the same call.
        m_records.push_back(*record);
        m_kinds.push_back(kind);
    }
    std::vector<SliderActionRecord> m_records;
    std::vector<int> m_kinds;
};

class MarkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new HostFrame;
        m_slider =
            new SliderCtrl(kSliderKindThumb, 0, 0, 100, LoadSliderImage("sliderblock_t.png"));
        ASSERT_TRUE(m_slider->Create(m_frame->Panel(), wxID_ANY, wxPoint(20, 20), wxSize(420, 40)));
        m_slider->CreateMarkers();
        m_slider->GetThumb()->SetAnchorOffset(3);
        m_slider->GetLine()->SetFillFollowsValue(false);
        // Thumb mode is off as well, which makes the whole track of 398 pixels the scale for
        // positions, not 398 less the thumb.
        m_slider->SetThumbMode(false);
        m_slider->SetMarkerSpace(10);
        m_slider->SetTrackTop(10);
        m_slider->SetThumbTop(0);
        m_slider->SetLeftValue(0);
        m_slider->SetRightValue(100);
        m_slider->SetRange(0, 100);
        // The slider is given the address of a fixture member. TearDown destroys the frame and
        // runs the event loop before that member goes, so the listener outlives the slider.
        m_slider->SetActionListener(&m_listener);
        // One pixel up and back again, since only a changed size brings the layout that uses the
        // settings above.
        m_slider->SetSize(wxSize(420, 41));
        m_slider->SetSize(wxSize(420, 40));
        m_events.Watch(m_slider);
        ASSERT_TRUE(ShowAndSettle(m_frame));
        m_clock.m_nNow += 1000;
    }
    void TearDown() override {
        m_frame->Destroy();
        v7test::RunEvents(20);
    }
    SliderCaptureButton* Start() const { return m_slider->GetStartMarker(); }
    SliderCaptureButton* End() const { return m_slider->GetEndMarker(); }
    Events Seen() {
        v7test::RunEvents(30);
        return m_events.list;
    }
    ManualClock m_clock;
    HostFrame* m_frame = nullptr;
    SliderCtrl* m_slider = nullptr;
    Listener m_listener;
    SliderEvents m_events;
    Pointer m_pointer;
};

TEST_F(MarkerTest, LayoutPutsTheMarkersUnderTheTrackEnds) {
    SliderLine* line = m_slider->GetLine();
    EXPECT_EQ(line->GetPosition(), wxPoint(11, 10));
    // 420 less a margin of 1 and a marker of 10 at either end: 420 - 22 = 398.
    EXPECT_EQ(line->GetSize().GetWidth(), 398);
    EXPECT_EQ(Start()->GetPosition(), wxPoint(1, 16));
    // The start marker points with its right edge and the end marker with its left one. That is
    // why 0 has the start marker wholly left of the track and 100 has the end marker wholly right
    // of it.
    EXPECT_EQ(Start()->GetRect().GetRight() + 1, line->GetPosition().x);
    EXPECT_EQ(End()->GetPosition(), wxPoint(11 + 398, 16));
    EXPECT_DOUBLE_EQ(Start()->GetValue(), 0);
    EXPECT_DOUBLE_EQ(End()->GetValue(), 100);

    // A control too low for its markers grows to the least height.
    auto* low = new SliderCtrl(m_frame->Panel(), kSliderKindThumb, 0, 0, 100, wxID_ANY,
                               wxPoint(0, 100), wxSize(200, 5));
    low->CreateMarkers();
    // Before the first layout the markers have no track: position 0, never a division by 0.
    low->SetStartMarkerPixel(30);
    EXPECT_DOUBLE_EQ(low->GetStartMarker()->GetValue(), 0.0);
    low->SetEndMarkerValue(50);
    EXPECT_TRUE(std::isfinite(low->GetEndMarker()->GetPixelX()));
    // The second source of a division by zero: the range is empty here, so 5 cannot be expressed
    // as a share of it and the marker must stay at 0.
    low->SetRange(0, 0);
    low->SetRangeStart(5);
    EXPECT_DOUBLE_EQ(low->GetStartMarker()->GetValue(), 0.0);
    // A height of 6 and not 5 again, so that the size does change and the first layout takes
    // place.
    low->SetSize(wxSize(200, 6));
    v7test::RunEvents(50);
    EXPECT_EQ(low->GetSize().GetHeight(), std::max(10 + 10, 10) + 5);
}

// The last two motions go beyond the 398 pixels of the track, so the marker has to be stopped by
// its neighbour at the right end. The press, the motions and the release are then checked as one
// sequence of events.
TEST_F(MarkerTest, TheStartMarkerStopsAgainstTheEndMarker) {
    const wxPoint start = ScreenCentre(Start());
    m_pointer.MoveTo(Start(), start);
    m_pointer.Press(Start());
    for (int dx : {100, 250, 400, 500}) {
        m_clock.m_nNow += 200;
        m_pointer.MoveTo(Start(), start + wxPoint(dx, 0));
    }
    m_pointer.Release(Start());
    EXPECT_EQ(Start()->GetRect().GetRight() + 1, End()->GetPosition().x);
    EXPECT_NEAR(Start()->GetValue(), 100, 1e-9);
    const Events events = Seen();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), std::make_pair(11108, 0));
    EXPECT_EQ(events.back(), std::make_pair(11106, 0));
    // The first and last events have been checked already. Writing the bound as i + 1 < size keeps
    // the last one out without subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i], std::make_pair(11106, 1));
    ASSERT_FALSE(m_listener.m_kinds.empty());
    for (size_t i = 0; i < m_listener.m_kinds.size(); ++i) {
        EXPECT_EQ(m_listener.m_kinds[i], kSliderActionStart);
        EXPECT_GE(m_listener.m_records[i].dValue, 0.0);
        EXPECT_EQ(m_listener.m_records[i].nY, 0);
    }
    // The fill's left edge went with the marker.
    EXPECT_NEAR(m_slider->GetLeftValue(), 100, 1e-9);
}

TEST_F(MarkerTest, TheEndMarkerStaysWithinTheTrackAndRightOfTheStart) {
    // Puts the start marker's right edge at 11 + 199 = 210, the barrier for the drag below. The
    // listener is not told of it: the loop further down accepts no start record.
    m_slider->SetStartMarkerValue(50);
    const wxPoint start = ScreenCentre(End());
    m_pointer.MoveTo(End(), start);
    m_pointer.Press(End());
    m_clock.m_nNow += 200;
    m_pointer.MoveTo(End(), start + wxPoint(60, 0));
    // The end marker already stands at its limit, so a pull to the right leaves it where it is.
    EXPECT_EQ(End()->GetPosition().x, 11 + 398);
    for (int dx : {-100, -200, -300, -440}) {
        m_clock.m_nNow += 200;
        m_pointer.MoveTo(End(), start + wxPoint(dx, 0));
    }
    m_pointer.Release(End());
    // The last motion asks for a place far left of the start marker. The end marker stops at 210,
    // directly beside it, where (210 - 11) / 398 is 50 percent.
    EXPECT_EQ(End()->GetPosition().x, Start()->GetRect().GetRight() + 1);
    EXPECT_NEAR(End()->GetValue(), 100.0 * (End()->GetPosition().x - 11) / 398, 1e-9);
    // One pixel of this track is about 0.25 percent, so the tolerance allows for two.
    EXPECT_NEAR(End()->GetValue(), 50, 0.5);
    for (size_t i = 0; i < m_listener.m_kinds.size(); ++i) {
        EXPECT_EQ(m_listener.m_kinds[i], kSliderActionEnd);
        EXPECT_LE(m_listener.m_records[i].dValue, 100.0);
        // The range is 0..100 here, so a position on it and the percentage are the same number.
        EXPECT_NEAR(m_listener.m_records[i].dRangeValue, m_listener.m_records[i].dValue, 1e-9);
    }
    EXPECT_EQ(Seen().back(), std::make_pair(11107, 0));
}

TEST_F(MarkerTest, PressWithoutMotionSaysPressedOnly) {
    m_pointer.MoveTo(Start(), ScreenCentre(Start()));
    m_pointer.Press(Start());
    m_pointer.Release(Start());
    EXPECT_EQ(Seen(), (Events{{11108, 0}}));
    EXPECT_TRUE(m_listener.m_kinds.empty());
}

TEST_F(MarkerTest, MovesAreReportedAtMostEveryHundredFiftyMilliseconds) {
    const wxPoint start = ScreenCentre(Start());
    m_pointer.MoveTo(Start(), start);
    m_pointer.Press(Start());
    const long long t0 = m_clock.m_nNow;
    int dx = 0;
    // The same pattern as for the thumb: reports at 0 and 200, with 50, 100 and 260 held back. The
    // press at the same instant does not count, or the motion at 0 would have had to wait too.
    for (int at : {0, 50, 100, 200, 260}) {
        m_clock.m_nNow = t0 + at;
        dx += 15;
        m_pointer.MoveTo(Start(), start + wxPoint(dx, 0));
    }
    EXPECT_EQ(Seen(), (Events{{11108, 0}, {11106, 1}, {11106, 1}}));
    EXPECT_EQ(m_clock.Fire(), 1);
    EXPECT_EQ(Seen(), (Events{{11108, 0}, {11106, 1}, {11106, 1}, {11106, 1}}));
    // Only 10 ms after the trailing report went off, so this motion is held back and leaves a
    // timer armed for the release to cancel.
    m_clock.m_nNow = t0 + 270;
    m_pointer.MoveTo(Start(), start + wxPoint(dx + 5, 0));
    // The release takes the pending report with it: 0 is the last word.
    m_pointer.Release(Start());
    EXPECT_EQ(m_clock.ArmedCount(), 0u);
    EXPECT_EQ(Seen(), (Events{{11108, 0}, {11106, 1}, {11106, 1}, {11106, 1}, {11106, 0}}));
    // Six motions and six calls: the listener hears of each motion directly, outside the 150 ms
    // limit that thins out the events to three.
    EXPECT_EQ(m_listener.m_kinds.size(), 6u);
}

TEST_F(MarkerTest, MarkingAtTheThumbPointsTheMarkersAtIt) {
    m_slider->SetRangeValue(0);
    m_slider->MarkStartAtPosition();
    ASSERT_FALSE(m_listener.m_records.empty());
    EXPECT_EQ(m_listener.m_kinds.back(), kSliderActionStart);
    // The start is reported 0.3 before the thumb's position and is not held to the range, so at 0
    // it is negative. A listener has to cope with that. The end record below carries its 42
    // unchanged.
    EXPECT_DOUBLE_EQ(m_listener.m_records.back().dRangeValue, -0.3);
    const int anchor = m_slider->GetThumb()->GetAnchorX();
    EXPECT_EQ(Start()->GetRect().GetRight() + 1, anchor);
    EXPECT_EQ(m_slider->GetLine()->GetLeftPixel(), anchor - m_slider->GetLine()->GetPosition().x);

    m_slider->SetRangeValue(42);
    m_slider->MarkEndAtPosition();
    EXPECT_EQ(m_listener.m_kinds.back(), kSliderActionEnd);
    EXPECT_DOUBLE_EQ(m_listener.m_records.back().dRangeValue, 42);
    const int later = m_slider->GetThumb()->GetAnchorX();
    // 42 percent of 398 is 167.16, cut to 167, which puts the anchor at 178.
    EXPECT_EQ(later, 11 + static_cast<int>(398 * 0.42));
    EXPECT_EQ(End()->GetPosition().x, later);
    // The marker's value is computed back from the whole pixel it stands on: 167 of 398 is 41.96,
    // not 42. The record above still has the exact position.
    EXPECT_NEAR(End()->GetValue(), 100.0 * (later - 11) / 398, 1e-9);
    // Placing from code posts nothing.
    EXPECT_TRUE(Seen().empty());
}

TEST_F(MarkerTest, PictureOfMarkersAtTwentyAndSeventyPercentWithTheSpanBetween) {
    m_slider->SetRangeStart(20);
    m_slider->SetRangeEnd(70);
    // Placing from code puts the marker at the thumb; here they go to their values.
    m_slider->SetStartMarkerValue(20);
    m_slider->SetEndMarkerValue(70);
    m_slider->SetLeftValue(20);
    m_slider->SetRightValue(70);
    // In the middle of the span, so that the thumb covers none of the four pixels sampled at the
    // end.
    m_slider->SetRangeValue(45);
    m_slider->Refresh();
    v7test::RunEvents(200);
    const std::string folder = v7test::ArtifactDir("player_controls");
    fs::create_directories(folder);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_frame->Panel(), folder + "/marker_slider.png"));

    SliderLine* line = m_slider->GetLine();
    // The left edge is cut, 79.6 to 79, while the right one is rounded, 278.6 to 279. The end
    // marker below is cut again and stands at 289, from 289.6.
    const int left = static_cast<int>(398 * 0.2);
    const int right = static_cast<int>(398 * 0.7 + 0.5);
    EXPECT_EQ(line->GetLeftPixel(), left);
    EXPECT_EQ(line->GetFillWidth(), static_cast<int>(398 * 0.5 + 0.5));
    EXPECT_EQ(Start()->GetRect().GetRight() + 1, 11 + left);
    EXPECT_EQ(End()->GetPosition().x, static_cast<int>(11 + 398 * 0.7));
    // On the screen: the fill's blue between the markers, the grey track outside.
    const v7test::ScreenGrab grab = v7test::GrabWindow(line);
    ASSERT_EQ(grab.width, 398);
    const auto blue = [&](int x) { return grab.At(x, 3)[2] > grab.At(x, 3)[0] + 80; };
    // Ten pixels to either side of an edge, so that a difference of one pixel in rounding does not
    // matter.
    EXPECT_FALSE(blue(left - 10));
    EXPECT_TRUE(blue(left + 10));
    EXPECT_TRUE(blue(right - 10));
    EXPECT_FALSE(blue(right + 10));
}

// Skin pictures.

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        m_folder = fs::temp_directory_path() / ("player-skin-" + std::to_string(::getpid()));
        fs::create_directories(m_folder / "skin" / "images" / "player");
        v7::common::SetProgramDir(m_folder.string());
    }
    void TearDown() override {
        // The program folder is a setting of the whole process. It is put back before the folder
        // is removed, so that later tests do not look for pictures in a place that is gone.
        v7::common::SetProgramDir("");
        fs::remove_all(m_folder);
    }
    void WritePicture(const std::string& name, int width, int height, unsigned char r,
                      unsigned char g, unsigned char b) {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), r, g, b);
        // Writing a PNG needs its handler. It is added only if none is registered, and wxImage
        // owns it from then on.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // carries on.
        ASSERT_TRUE(image.SaveFile((m_folder / "skin" / "images" / "player" / name).string(),
                                   wxBITMAP_TYPE_PNG));
    }
    fs::path m_folder;
};

TEST_F(SkinTest, MissingFilesFallBackToBuiltInPicturesOfTheSameSize) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    const std::vector<Case> cases = {{"sliderblock_t.png", 21, 7},
                                     {"sliderline.png", 475, 5},
                                     {"sliderlineback.png", 473, 5},
                                     {"sliderblock_t_p.png", 21, 7},
                                     {"sliderblock_volume_t.png", 10, 7},
                                     {"btn_preview_play.png", 88, 22},
                                     {"btn_preview_pause.png", 88, 22},
                                     {"btn_preview_stop.png", 88, 22},
                                     {"btn_previewbar_previous.png", 88, 22},
                                     {"btn_previewbar_next.png", 88, 22},
                                     {"btn_preview_mute.png", 88, 22},
                                     {"btn_preview_unmute.png", 88, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxBitmap picture = LoadPlayerImage(c.name);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetSize(), wxSize(c.width, c.height));
        if (c.width == 88) {
            EXPECT_EQ(StripFrame(picture, 3).GetSize(), wxSize(22, 22));
        }
    }
    EXPECT_FALSE(LoadPlayerImage("btn_unknown.png").IsOk());
    // A name the program does not know stays unknown even when the file is there.
    WritePicture("btn_unknown.png", 4, 4, 1, 2, 3);
    EXPECT_FALSE(LoadPlayerImage("btn_unknown.png").IsOk());
    // A damaged file is as good as a missing one.
    std::ofstream(m_folder / "skin" / "images" / "player" / "sliderline.png") << "not a picture";
    EXPECT_EQ(LoadSliderImage("sliderline.png").GetSize(), wxSize(475, 5));
}

TEST_F(SkinTest, TheInstalledSkinHasEveryPictureAtTheBuiltInSize) {
    // Leaves the empty folder made by SetUp for the one in the source tree. TearDown puts the
    // setting back and removes only the temporary folder.
    v7::common::SetProgramDir(v7test::SourceDir());
    const fs::path folder = fs::path(v7test::SourceDir()) / "skin/images/player";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        const wxString name = wxString::FromUTF8(entry.path().filename().string());
        SCOPED_TRACE(name.ToStdString());
        const wxBitmap builtIn = BuiltInPlayerImage(name);
        // A built-in picture exists just for the names the program knows, so a stray or misspelt
        // PNG in the skin folder makes the test fail.
        ASSERT_TRUE(builtIn.IsOk()) << "a picture the program does not use";
        wxImage file;
        // The file is also loaded directly, because LoadPlayerImage answers a damaged one with the
        // built-in picture, whose size would match and hide the damage.
        ASSERT_TRUE(file.LoadFile(entry.path().string(), wxBITMAP_TYPE_PNG));
        EXPECT_EQ(file.GetSize(), builtIn.GetSize());
        EXPECT_EQ(LoadPlayerImage(name).GetSize(), builtIn.GetSize());
    }
}

TEST_F(SkinTest, ASkinFilesPixelsAreDrawn) {
    WritePicture("sliderlineback.png", 473, 5, 250, 0, 250);
    const wxImage loaded = LoadSliderImage("sliderlineback.png").ConvertToImage();
    EXPECT_EQ(loaded.GetRed(10, 2), 250);
    EXPECT_EQ(loaded.GetGreen(10, 2), 0);

    auto* frame = new HostFrame;
    auto* line = new SliderLine(frame->Panel(), kSliderKindThumb, 0, 0, 100, wxID_ANY,
                                wxPoint(10, 10), wxSize(300, 5));
    // At position 0 the fill is empty, so the pixel read at 200 shows the background picture and
    // not the fill over it.
    line->SetRangeValue(0);
    frame->Show();
    ASSERT_TRUE(v7test::RunUntil([&] { return line->IsShownOnScreen(); }));
    v7test::RunEvents(200);
    line->Refresh();
    const auto magenta = [&] {
        const v7test::ScreenGrab grab = v7test::GrabWindow(line);
        // A grab that is too small counts as not ready yet and not as a failure; the check is
        // repeated for up to 10 seconds until the colour is on the screen.
        if (grab.width < 300) return false;
        const uint8_t* pixel = grab.At(200, 2);
        return pixel[0] > 240 && pixel[1] < 10 && pixel[2] > 240;
    };
    EXPECT_TRUE(v7test::RunUntil(magenta, 10000));
    frame->Destroy();
    v7test::RunEvents(20);
}

}  // namespace
