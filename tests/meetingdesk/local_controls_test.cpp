// The image slider and the level gauge of the preview window: the slider's
// geometry, clicks and drags with their events, its ranges without width, and
// the gauge's lit blocks read back from its picture.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "popups/hor_slider.h"
#include "popups/progress.h"
#include "popup_test_env.h"
#include "window_snapshot.h"

namespace {

using popup_test::RunEvents;

// A strip of four frames of frameWidth x height, each filled with its colour.
wxBitmap Strip(int frameWidth, int height, const std::vector<wxColour>& colours) {
    wxBitmap strip(frameWidth * 4, height, 24);
    wxMemoryDC dc(strip);
    for (int i = 0; i < 4; ++i) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colours[i % colours.size()]));
        dc.DrawRectangle(i * frameWidth, 0, frameWidth, height);
    }
    dc.SelectObject(wxNullBitmap);
    return strip;
}

struct Events {
    std::vector<std::pair<int, int>> seen;
};

std::pair<int, int> P(wxEventType type, int value) { return {static_cast<int>(type), value}; }

class SliderTest : public popup_test::PopupTest {
protected:
    // A slider 204 pixels wide and 20 high: the track runs from x 2 over 200
    // pixels; the thumb frames are 10 wide.
    velHorSlider* Make(int minValue, int maxValue, int value, int width = 204) {
        wxFrame* frame = MakeParent();
        auto* slider = new velHorSlider(frame, 17061, value, minValue, maxValue, wxPoint(0, 0),
                                        wxSize(width, 20));
        slider->SetSize(width, 20);
        EXPECT_TRUE(slider->SetImages(
            Strip(10, 14, {*wxBLUE, *wxRED, *wxGREEN, wxColour(128, 128, 128)}),
            Strip(6, 6, {wxColour(10, 10, 10), wxColour(20, 20, 20), *wxWHITE, *wxCYAN})));
        slider->Bind(wxEVT_COMMAND_SLIDER_UPDATED, [this](wxCommandEvent& e) {
            m_events.seen.push_back(P(wxEVT_COMMAND_SLIDER_UPDATED, e.GetInt()));
        });
        auto scroll = [this](wxEventType type) {
            return [this, type](wxScrollEvent& e) {
                m_events.seen.push_back(P(type, e.GetPosition()));
            };
        };
        slider->Bind(wxEVT_SCROLL_TOP, scroll(wxEVT_SCROLL_TOP));
        slider->Bind(wxEVT_SCROLL_BOTTOM, scroll(wxEVT_SCROLL_BOTTOM));
        slider->Bind(wxEVT_SCROLL_THUMBTRACK, scroll(wxEVT_SCROLL_THUMBTRACK));
        slider->Bind(wxEVT_SCROLL_THUMBRELEASE, scroll(wxEVT_SCROLL_THUMBRELEASE));
        RunEvents(20);
        return slider;
    }
    static void Mouse(velHorSlider* slider, wxEventType type, int x) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = 10;
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    Events m_events;
};

TEST_F(SliderTest, TheThumbSitsAndAnswersByTheRange) {
    velHorSlider* slider = Make(0, 100, 0);
    EXPECT_EQ(slider->GetThumbLeftLimit(), 2);
    EXPECT_EQ(slider->GetThumbRightLimit(), 192);
    EXPECT_EQ(slider->GetSegmentCount(), 200 / 6 - 2);
    slider->SetValue(50);
    EXPECT_EQ(slider->GetThumbPosition().x, 97);
    EXPECT_TRUE(m_events.seen.empty()) << "SetValue sends nothing";
    EXPECT_EQ(slider->GetToolTipText(), "50");

    // A new value asks for a repaint, the same value for none; a value outside the range
    // changes nothing.
    (void)v7test::TakeRequestedRepaint(*slider);
    slider->SetValue(60);
    EXPECT_TRUE(v7test::TakeRequestedRepaint(*slider)) << "60";
    slider->SetValue(50);
    EXPECT_TRUE(v7test::TakeRequestedRepaint(*slider)) << "50";
    slider->SetValue(50);
    EXPECT_FALSE(v7test::TakeRequestedRepaint(*slider)) << "50 again";
    slider->SetValue(101);
    EXPECT_EQ(popup_test::TakeAssertions(),
              std::vector<std::string>{"((value>=m_minValue)&&(value<=m_maxValue))"});
    EXPECT_EQ(slider->GetValue(), 50);

    // A click on the track at the right limit is the maximum; in the margin left of the track
    // nothing.
    Mouse(slider, wxEVT_LEFT_DOWN, 192);
    EXPECT_EQ(slider->GetValue(), 100);
    Mouse(slider, wxEVT_LEFT_UP, 192);
    Mouse(slider, wxEVT_LEFT_DOWN, 1);
    EXPECT_EQ(slider->GetValue(), 100);
    ASSERT_FALSE(m_events.seen.empty());
    EXPECT_EQ(m_events.seen.front(), P(wxEVT_COMMAND_SLIDER_UPDATED, 100));
}

TEST_F(SliderTest, ADragPastTheEndSendsTheMaximum) {
    velHorSlider* slider = Make(0, 100, 50);
    const int x = slider->GetThumbPosition().x + 2;
    Mouse(slider, wxEVT_LEFT_DOWN, x);
    Mouse(slider, wxEVT_MOTION, x + 40);
    Mouse(slider, wxEVT_MOTION, 300);
    Mouse(slider, wxEVT_MOTION, 320);
    Mouse(slider, wxEVT_LEFT_UP, 320);
    ASSERT_GE(m_events.seen.size(), 5u);
    EXPECT_EQ(m_events.seen[0], P(wxEVT_SCROLL_THUMBTRACK, 50));
    EXPECT_EQ(m_events.seen[1].first, static_cast<int>(wxEVT_COMMAND_SLIDER_UPDATED));
    EXPECT_GT(m_events.seen[1].second, 50);
    EXPECT_LT(m_events.seen[1].second, 100);
    // Past the right end: the bottom event, then the maximum for every further motion.
    EXPECT_EQ(m_events.seen[2], P(wxEVT_SCROLL_BOTTOM, 100));
    EXPECT_EQ(m_events.seen[3], P(wxEVT_COMMAND_SLIDER_UPDATED, 100));
    EXPECT_EQ(m_events.seen[4], P(wxEVT_SCROLL_BOTTOM, 100));
    EXPECT_EQ(m_events.seen[5], P(wxEVT_COMMAND_SLIDER_UPDATED, 100));
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(slider->GetThumbPosition().x, 192);
}

// A range without width, or a track no wider than the thumb, has one place:
// the left end, the minimum. Nothing divides by zero on the way.
struct NarrowCase {
    int minValue;
    int maxValue;
    int width;
};

class NarrowSliderTest : public SliderTest, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowSliderTest, DrawsAndAnswersTheMinimumAtTheLeftEnd) {
    const NarrowCase c = GetParam();
    velHorSlider* slider = Make(c.minValue, c.maxValue, c.minValue, c.width);
    EXPECT_EQ(slider->GetThumbPosition().x, slider->GetThumbLeftLimit());
    slider->SetValue(c.maxValue);
    EXPECT_EQ(slider->GetThumbPosition().x, slider->GetThumbLeftLimit());
    EXPECT_EQ(slider->ValueAt(slider->GetThumbLeftLimit() + 5), c.minValue);
    const int x = slider->GetThumbLeftLimit() + 2;
    Mouse(slider, wxEVT_LEFT_DOWN, x);
    Mouse(slider, wxEVT_MOTION, x + 30);
    Mouse(slider, wxEVT_LEFT_UP, x + 30);
    for (const auto& [type, value] : m_events.seen) {
        if (type == static_cast<int>(wxEVT_COMMAND_SLIDER_UPDATED)) {
            EXPECT_EQ(value, c.minValue);
        }
    }
    // It paints.
    const std::string shot =
        popup_test::ScreenshotPath("slider-" + std::to_string(c.minValue) + "-" +
                                   std::to_string(c.maxValue) + "-" + std::to_string(c.width));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(slider->GetParent(), shot));
}

INSTANTIATE_TEST_SUITE_P(Ranges, NarrowSliderTest,
                         ::testing::Values(NarrowCase{50, 50, 204}, NarrowCase{0, 100, 12},
                                           NarrowCase{0, 100, 14}));

// The gauge's blocks read back from its picture: block k spans x 2 + 8k to
// 7 + 8k on a gauge 100 x 12.
class GaugeTest : public popup_test::PopupTest {};

struct GaugeCase {
    int value;
    int green;
    int yellow;
    int red;
};

TEST_F(GaugeTest, LightsItsBlocksInColourBands) {
    wxFrame* frame = MakeParent();
    auto* gauge = new wxProgress(frame, wxID_ANY, 100, wxPoint(0, 0), wxSize(100, 12));
    gauge->SetSize(100, 12);
    for (const GaugeCase c :
         {GaugeCase{80, 6, 3, 1}, GaugeCase{100, 6, 3, 4}, GaugeCase{0, 0, 0, 0}}) {
        gauge->SetValue(c.value);
        RunEvents(30);
        const wxProgress::Blocks blocks = gauge->BlocksFor(100, 12, c.value);
        EXPECT_EQ(blocks.width, 6);
        EXPECT_EQ(blocks.pitch, 8);
        EXPECT_EQ(blocks.count, 13);
        const std::string shot = popup_test::ScreenshotPath("gauge-" + std::to_string(c.value));
        ASSERT_TRUE(v7test::SaveWindowSnapshot(gauge, shot));
        wxImage picture(shot, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(picture.IsOk());
        const wxPoint origin(0, 0);
        int green = 0, yellow = 0, red = 0, grey = 0;
        for (int k = 0; k < 13; ++k) {
            const int x = origin.x + 2 + k * 8;  // the 13th block shows only its left part
            const int y = origin.y + 6;
            const wxColour pixel(picture.GetRed(x, y), picture.GetGreen(x, y),
                                 picture.GetBlue(x, y));
            if (pixel == wxColour(0, 192, 0))
                ++green;
            else if (pixel == wxColour(192, 192, 0))
                ++yellow;
            else if (pixel == wxColour(192, 0, 0))
                ++red;
            else if (pixel == wxColour(200, 200, 200))
                ++grey;
        }
        EXPECT_EQ(green, c.green) << c.value;
        EXPECT_EQ(yellow, c.yellow) << c.value;
        EXPECT_EQ(red, c.red) << c.value;
        EXPECT_EQ(grey, 13 - c.green - c.yellow - c.red) << c.value;
    }
}

}  // namespace
