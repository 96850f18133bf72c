// The preview window and the network chart on the run's display: the meter's
// scale, the toggles, tooltips and sliders reaching the owner, the title's
// detail, and the chart's rows, grid, points and texts read back from its
// picture.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "popups/bitmap_buttons.h"
#include "popups/hor_slider.h"
#include "popups/progress.h"
#include "popups/net_info_wnd.h"
#include "popup_test_env.h"
#include "popups/preview_wnd.h"
#include "window_snapshot.h"

namespace {

using popup_test::RunEvents;

// The owner of the preview: keeps the ids and integers of what reached it.
class RecordingOwner : public wxFrame {
public:
    RecordingOwner() : wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(40, 40), wxSize(300, 200)) {
        Bind(wxEVT_TOGGLEBUTTON, &RecordingOwner::Note, this);
        Bind(wxEVT_BUTTON, &RecordingOwner::Note, this);
        Bind(wxEVT_COMMAND_SLIDER_UPDATED, &RecordingOwner::Note, this);
    }
    std::vector<std::pair<int, int>> seen;

private:
    void Note(wxCommandEvent& event) { seen.emplace_back(event.GetId(), event.GetInt()); }
};

class PreviewTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_pOwner = new RecordingOwner();
        m_pOwner->Show();
        m_pPreview = new wxPreviewWnd(m_pOwner);
        m_pPreview->Show(true);
        RunEvents(50);
    }
    // A click as the toolkit reports it: the toggle flips, then tells its window.
    void Toggle(wxBitmapToggleButtonEx* toggle) {
        toggle->SetValue(!toggle->GetValue());
        wxCommandEvent click(wxEVT_TOGGLEBUTTON, toggle->GetId());
        click.SetEventObject(toggle);
        click.SetInt(toggle->GetValue() ? 1 : 0);
        toggle->GetEventHandler()->ProcessEvent(click);
    }
    RecordingOwner* m_pOwner = nullptr;
    wxPreviewWnd* m_pPreview = nullptr;
};

TEST_F(PreviewTest, TheMeterFillsAtAQuarterOfFullScale) {
    struct Case {
        int level;
        int shown;
    };
    for (const Case c :
         {Case{8192, 100}, Case{8191, 99}, Case{32767, 100}, Case{0, 0}, Case{4096, 50}}) {
        m_pPreview->SetAudioMeter(c.level);
        EXPECT_EQ(m_pPreview->GetAudioScale()->GetValue(), c.shown) << c.level;
    }
    // A level from outside beyond the scale stays within it.
    m_pPreview->SetAudioMeter(-5);
    EXPECT_EQ(m_pPreview->GetAudioScale()->GetValue(), 0);
    m_pPreview->SetAudioMeter(8192);
    m_pPreview->SetMicVolume(35);
    m_pPreview->SetSpeakerVolume(80);
    m_pPreview->SetTitle("Camera", "640x480 15fps");
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pPreview, popup_test::ScreenshotPath("preview")));
}

TEST_F(PreviewTest, TogglesTooltipsAndSlidersReachTheOwner) {
    // The microphone toggle pressed: its tooltip offers to open it and the meter clears at once.
    m_pPreview->SetAudioMeter(20000);
    Toggle(m_pPreview->GetMicToggle());
    EXPECT_EQ(m_pPreview->GetMicToggle()->GetToolTipText(), "Open Microphone");
    EXPECT_EQ(m_pPreview->GetAudioScale()->GetValue(), 0);
    Toggle(m_pPreview->GetMicToggle());
    EXPECT_EQ(m_pPreview->GetMicToggle()->GetToolTipText(), "Mute Microphone");
    Toggle(m_pPreview->GetSpeakerToggle());
    EXPECT_EQ(m_pPreview->GetSpeakerToggle()->GetToolTipText(), "Open");
    Toggle(m_pPreview->GetVideoToggle());
    EXPECT_EQ(m_pPreview->GetVideoToggle()->GetToolTipText(), "Enable Video Sending");

    // A slider change goes on with its value.
    wxCommandEvent moved(wxEVT_COMMAND_SLIDER_UPDATED, wxPreviewWnd::ID_MIC_VOLUME);
    moved.SetInt(42);
    moved.SetEventObject(m_pPreview->GetMicSlider());
    m_pPreview->GetMicSlider()->GetEventHandler()->ProcessEvent(moved);

    // The close button hides the window and still reaches the owner.
    wxCommandEvent close(wxEVT_BUTTON, wxPreviewWnd::ID_CLOSE);
    m_pPreview->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(m_pPreview->IsShown());

    using Seen = std::vector<std::pair<int, int>>;
    EXPECT_EQ(m_pOwner->seen,
              (Seen{{17052, 1}, {17052, 0}, {17051, 1}, {17053, 1}, {17061, 42}, {17050, 0}}));

    // The setters: the slider and its tooltip, the toggles pressed while the function is off.
    m_pPreview->SetMicVolume(35);
    EXPECT_EQ(m_pPreview->GetMicSlider()->GetValue(), 35);
    EXPECT_EQ(m_pPreview->GetMicSlider()->GetToolTipText(), "35");
    m_pPreview->EnableSpeaker(false);
    EXPECT_TRUE(m_pPreview->GetSpeakerToggle()->GetValue());
    m_pPreview->EnableSpeaker(true);
    EXPECT_FALSE(m_pPreview->GetSpeakerToggle()->GetValue());
    // A disabled toggle keeps its state; its slider goes with it.
    m_pPreview->EnableMicButton(false);
    EXPECT_FALSE(m_pPreview->GetMicSlider()->IsEnabled());
    const bool before = m_pPreview->GetMicToggle()->GetValue();
    m_pPreview->EnableMicrophone(before);
    EXPECT_EQ(m_pPreview->GetMicToggle()->GetValue(), before);
    EXPECT_NE(m_pPreview->GetRenderHandle(), nullptr);
}

TEST_F(PreviewTest, ShiftDoubleClickOnTheTitleShowsTheDetail) {
    wxStaticText* title = m_pPreview->GetTitleText();
    auto doubleClick = [&](bool shift) {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetShiftDown(shift);
        event.SetEventObject(title);
        title->GetEventHandler()->ProcessEvent(event);
    };
    m_pPreview->SetTitle("Camera", "");
    doubleClick(true);
    EXPECT_EQ(title->GetLabel(), "Camera") << "no detail: the title alone whatever the switch";
    m_pPreview->SetTitle("Camera", "640x480 15fps 384kbps");
    EXPECT_EQ(title->GetLabel(), "Camera[640x480 15fps 384kbps]");
    doubleClick(false);
    EXPECT_EQ(title->GetLabel(), "Camera[640x480 15fps 384kbps]");
    doubleClick(true);
    EXPECT_EQ(title->GetLabel(), "Camera");
}

class NetInfoTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        m_pWindow = new wxNetInfoWnd();
        ASSERT_TRUE(m_pWindow->Create(nullptr, "Network Information"));
        m_pWindow->Show(true);
        RunEvents(50);
    }
    wxImage Picture(const std::string& name) {
        m_pWindow->Refresh();
        RunEvents(30);
        const std::string path = popup_test::ScreenshotPath(name);
        EXPECT_TRUE(v7test::SaveWindowSnapshot(m_pWindow, path));
        return wxImage(path, wxBITMAP_TYPE_PNG);
    }
    // Whether any pixel of the rectangle is not black.
    static bool Drawn(const wxImage& picture, const wxRect& rect) {
        for (int y = rect.y; y < rect.GetBottom() && y < picture.GetHeight(); ++y)
            for (int x = rect.x; x < rect.GetRight() && x < picture.GetWidth(); ++x)
                if (picture.GetRed(x, y) + picture.GetGreen(x, y) + picture.GetBlue(x, y) > 60)
                    return true;
        return false;
    }
    static wxColour At(const wxImage& picture, int x, int y) {
        return wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
    }
    wxNetInfoWnd* m_pWindow = nullptr;
};

TEST_F(NetInfoTest, TheChartHoldsTwentyEightPointsOverItsGrid) {
    ASSERT_EQ(m_pWindow->GetClientSize(), wxSize(600, 150));
    const wxNetInfoWnd::Geometry g = wxNetInfoWnd::GeometryFor(m_pWindow->GetClientRect());
    EXPECT_EQ(g.step, 13);
    EXPECT_EQ(g.left, 230);
    EXPECT_EQ(g.right - g.left, 351);
    EXPECT_TRUE(g.texts);

    // 29 readings: the oldest goes. Note the order: download loss before upload loss.
    for (int i = 0; i < 29; ++i) m_pWindow->SetNetInfo(512, 480, 1024, 1000, i, 100, 0);
    ASSERT_EQ(m_pWindow->GetAudioUpLoss().size(), 28u);
    EXPECT_EQ(m_pWindow->GetAudioUpLoss().front(), 1);
    EXPECT_EQ(m_pWindow->GetTotalDownLoss().back(), 100);
    EXPECT_EQ(m_pWindow->GetTotalUpLoss().back(), 0);

    const wxImage picture = Picture("net-info-chart");
    ASSERT_TRUE(picture.IsOk());
    // The download loss of 100 runs along the top line, in magenta; the upload
    // loss of 0 along the zero line, in green; nothing right of the 28th point.
    const int top = 10;
    const int zero = 10 + g.chartHeight;
    EXPECT_EQ(At(picture, g.left + 20, top), wxColour(255, 0, 255));
    EXPECT_EQ(At(picture, g.left + 20, zero), wxColour(0, 255, 0));
    EXPECT_FALSE(Drawn(picture, wxRect(g.right + 2, 0, 600 - g.right - 2, 150)));
    // The texts on the left: the upload rates in green from y 10.
    EXPECT_TRUE(Drawn(picture, wxRect(10, 10, 120, 12)));
}

TEST_F(NetInfoTest, NoTextsAtTwoHundredThirtyPixelsOrLess) {
    m_pWindow->SetNetInfo(512, 480, 1024, 1000, 5, 7, 9);
    for (int width : {230, 200}) {
        m_pWindow->SetClientSize(width, 150);
        RunEvents(50);
        EXPECT_FALSE(wxNetInfoWnd::GeometryFor(wxRect(0, 0, width, 150)).texts);
        const wxImage picture = Picture("net-info-" + std::to_string(width));
        ASSERT_TRUE(picture.IsOk());
        // The grid's labels stand just left of x 230; the texts' place stays black.
        EXPECT_FALSE(Drawn(picture, wxRect(0, 0, 150, 150))) << width;
    }
    m_pWindow->SetClientSize(231, 150);
    RunEvents(50);
    EXPECT_TRUE(Drawn(Picture("net-info-231"), wxRect(10, 10, 120, 12)));
}

}  // namespace
