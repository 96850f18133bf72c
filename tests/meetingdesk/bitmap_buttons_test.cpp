// The image buttons: cutting the strip into frames, creation without a
// picture, and the toggle button's value, state and event.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "popups/bitmap_buttons.h"
#include "popup_test_env.h"

using namespace popup_test;

namespace {

// The pictures here come from Strip, a plain green bitmap, or are null, so the checks concern
// frame counts, sizes, validity and states, never pixels. The parameterised suite calls
// CutImageStrip directly, while the fixtures build on each other: ImageButtons adds a parent
// frame, and ToggleButton puts a toggle on it and records its events in values. Mouse input is
// handed to the button's event handler in the same call, so results can be checked at once.
wxBitmap Strip(int width, int height) {
    wxBitmap strip(width, height);
    wxMemoryDC dc(strip);
    dc.SetBackground(*wxGREEN_BRUSH);
    dc.Clear();
    return strip;
}

struct StripCase {
    const char* name;
    int width;
    int frames;
    int frameWidth;
};

class ImageStrip : public PopupTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ImageStrip, IsCutIntoWholeFrames) {
    wxImageList frames;
    // The frame count is fixed at 4, so a width of 103 gives 103 / 4 = 25 columns a frame and the
    // last 3 are dropped.
    ASSERT_TRUE(CutImageStrip(Strip(GetParam().width, 20), 4, frames));
    EXPECT_EQ(frames.GetImageCount(), GetParam().frames);
    EXPECT_EQ(frames.GetSize().x, GetParam().frameWidth);
    EXPECT_EQ(frames.GetSize().y, 20);
}

INSTANTIATE_TEST_SUITE_P(Widths, ImageStrip,
                         ::testing::Values(StripCase{"Hundred", 100, 4, 25},
                                           StripCase{"RightColumnsIgnored", 103, 4, 25},
                                           StripCase{"Eight", 8, 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageButtons : public PopupTest {
protected:
    void SetUp() override {
        // The base set-up runs first, before the frame is made.
        PopupTest::SetUp();
        m_frame = MakeParent();
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(ImageButtons, AnInvalidStripMakesTheButtonWithoutImages) {
    auto* push = new wxBitmapButtonEx;
    // Once created, the button belongs to m_frame, which destroys it; the test must not delete it.
    EXPECT_TRUE(push->Create(m_frame, 100, wxNullBitmap, wxDefaultPosition, wxSize(16, 16)));
    EXPECT_EQ(push->GetFrameCount(), 0);
    auto* toggle = new wxBitmapToggleButtonEx;
    EXPECT_TRUE(toggle->Create(m_frame, 101, wxNullBitmap, wxDefaultPosition, wxSize(16, 16)));
    EXPECT_EQ(toggle->GetFrameCount(), 0);
    EXPECT_FALSE(push->SetImages(wxNullBitmap, 4));
    // The exact list shows that only SetImages asserts on the null bitmap, not the two Create
    // calls.
    EXPECT_EQ(TakeAssertions(), std::vector<std::string>{"bmp.IsOk()"});
}

TEST_F(ImageButtons, ThePushButtonShowsTheFourFrames) {
    auto* push =
        new wxBitmapButtonEx(m_frame, 100, Strip(64, 16), wxDefaultPosition, wxSize(16, 16));
    EXPECT_EQ(push->GetFrameCount(), 4);
    // 64 columns in 4 frames give 16 each.
    EXPECT_EQ(push->GetBitmapLabel().GetSize(), wxSize(16, 16));
    EXPECT_TRUE(push->GetBitmapDisabled().IsOk());
    EXPECT_TRUE(push->GetBitmapPressed().IsOk());
    EXPECT_TRUE(push->GetBitmapCurrent().IsOk());
}

class ToggleButton : public ImageButtons {
protected:
    void SetUp() override {
        ImageButtons::SetUp();
        m_toggle = new wxBitmapToggleButtonEx(m_frame, 200, Strip(64, 16), wxPoint(10, 10),
                                              wxSize(16, 16));
        // Command events travel up to the parent, so the frame can listen; GetInt is 1 for on and
        // 0 for off.
        m_frame->Bind(wxEVT_TOGGLEBUTTON,
                      [this](wxCommandEvent& event) { values.push_back(event.GetInt()); });
    }
    // The default point lies inside the 16 x 16 button.
    void Mouse(wxEventType type, int x = 5, int y = 5) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(m_toggle);
        m_toggle->GetEventHandler()->ProcessEvent(event);
    }
    wxBitmapToggleButtonEx* m_toggle = nullptr;
    std::vector<int> values;
};

TEST_F(ToggleButton, APressFlipsTheValueAndSendsOneEvent) {
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_TRUE(m_toggle->GetValue());
    EXPECT_EQ(m_toggle->GetVisualState(), wxBitmapToggleButtonEx::kPressed);
    // The press has already flipped the value, so the release must leave it alone.
    Mouse(wxEVT_LEFT_UP);
    EXPECT_TRUE(m_toggle->GetValue());
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_FALSE(m_toggle->GetValue());
    // Switched off with the pointer still over it, the button shows hover until the leave event
    // below.
    EXPECT_EQ(m_toggle->GetVisualState(), wxBitmapToggleButtonEx::kHover);
    Mouse(wxEVT_LEAVE_WINDOW, 50, 50);
    EXPECT_EQ(m_toggle->GetVisualState(), wxBitmapToggleButtonEx::kNormal);
    EXPECT_EQ(values, (std::vector<int>{1, 0}));
}

TEST_F(ToggleButton, SetToggleStateSendsNothingAndIsIgnoredWhileDisabled) {
    m_toggle->SetToggleState(true);
    EXPECT_TRUE(m_toggle->GetValue());
    EXPECT_EQ(m_toggle->GetVisualState(), wxBitmapToggleButtonEx::kPressed);
    m_toggle->SetToggleState(false);
    EXPECT_FALSE(m_toggle->GetValue());
    EXPECT_TRUE(values.empty());

    EXPECT_TRUE(m_toggle->Enable(false));
    EXPECT_EQ(m_toggle->GetVisualState(), wxBitmapToggleButtonEx::kDisabled);
    // Enable returns false when nothing changes.
    EXPECT_FALSE(m_toggle->Enable(false));
    m_toggle->SetToggleState(true);
    EXPECT_FALSE(m_toggle->GetValue());
}

TEST_F(ToggleButton, ADisabledParentMakesTheButtonDeafToTheMouse) {
    // Only the parent is disabled, and ProcessEvent goes round the toolkit's own input blocking,
    // so the button itself has to refuse the press.
    m_frame->Enable(false);
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_MOTION);
    EXPECT_FALSE(m_toggle->GetValue());
    EXPECT_TRUE(values.empty());
    m_toggle->SetToggleState(true);
    EXPECT_FALSE(m_toggle->GetValue());
}

}  // namespace
