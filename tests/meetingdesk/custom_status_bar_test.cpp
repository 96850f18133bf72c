// The room's status bar on a frame of the test's own: its height and items,
// the layout button as the extra pane, the recording indicator's frames
// (told apart by their centre pixels) and blinking, the clicks that reach
// the frame, and the session-log lines in the colours of their kinds.
#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include <string>
#include <vector>

#include "popups/bitmap_buttons.h"
#include "popups/chart_panel.h"
#include "popups/custom_status_bar.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"

using namespace popup_test;

namespace {

wxColour Centre(const wxBitmap& bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class StatusBar : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        wxCustomStatusBar::SetBlinkPhase(true);
        m_frame = MakeParent();
        m_frame->SetSize(900, 300);
        m_bar = new wxCustomStatusBar(m_frame, wxID_ANY,
                                      wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END);
        m_frame->SetStatusBar(m_bar);
        m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
        RunEvents(50);
    }
    void TearDown() override {
        wxCustomStatusBar::SetBlinkPhase(true);
        PopupTest::TearDown();
    }
    // The frame of the strip that the indicator's normal bitmap shows, by its centre pixel.
    int ShownFrame() const { return FrameOf(m_bar->GetRecordButton()->GetBitmapLabel()); }
    int FrameOf(const wxBitmap& bitmap) const {
        if (!bitmap.IsOk()) return -1;
        const wxImageList& frames = m_bar->GetRecordImages();
        for (int i = 0; i < frames.GetImageCount(); ++i)
            if (Centre(frames.GetBitmap(i)) == Centre(bitmap)) return i;
        return -2;
    }
    void Click(wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    wxFrame* m_frame = nullptr;
    wxCustomStatusBar* m_bar = nullptr;
    std::vector<int> clicks;
};

TEST_F(StatusBar, HoldsItsEightItemsInOneFieldTwentySevenPixelsHigh) {
    EXPECT_EQ(m_bar->GetSize().y, 27);
    EXPECT_EQ(m_bar->GetFieldsCount(), 1);
    EXPECT_EQ(m_bar->GetChart()->GetSize(), wxSize(160, 27));
    EXPECT_EQ(m_bar->GetChart()->GetName(), "wxChartPanel");
    wxSizer* sizer = m_bar->GetPanel()->GetSizer();
    ASSERT_EQ(sizer->GetItemCount(), 8u);
    const std::vector<wxWindow*> windows = {m_bar->GetLayoutButton(),
                                            nullptr,
                                            m_bar->GetInfoText(),
                                            m_bar->GetChart(),
                                            nullptr,
                                            m_bar->GetRecordButton(),
                                            m_bar->GetSessionButton(),
                                            m_bar->GetPreviewButton()};
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(sizer->GetItem(i)->GetWindow(), windows[i]) << i;
        if (windows[i] == nullptr) {
            EXPECT_TRUE(sizer->GetItem(i)->IsSpacer()) << i;
        }
    }
    EXPECT_EQ(m_bar->GetLayoutButton()->GetToolTipText(), "Switch View Layout");
    EXPECT_EQ(m_bar->GetSessionButton()->GetToolTipText(), "Show Session Infomation");
    EXPECT_EQ(m_bar->GetPreviewButton()->GetToolTipText(), "Show Preview Window");
    EXPECT_EQ(m_bar->GetSessionButton()->GetSize(), wxSize(22, 22));
    EXPECT_EQ(m_bar->GetRecordImages().GetImageCount(), 8);
    // The panel covers the field, over the bar's whole height.
    wxRect field;
    ASSERT_TRUE(m_bar->GetFieldRect(0, field));
    EXPECT_EQ(m_bar->GetPanel()->GetRect(), wxRect(field.x, 0, field.width, 27));
    // The chart's two panels share its width three to one.
    EXPECT_GT(m_bar->GetChart()->GetCpuPanel()->GetSize().x,
              2 * m_bar->GetChart()->GetNetPanel()->GetSize().x);
}

TEST_F(StatusBar, TheLayoutButtonIsTheExtraPane) {
    ASSERT_TRUE(m_bar->GetLayoutButton()->IsShown());
    EXPECT_TRUE(m_bar->ShowExtraPane(false));
    EXPECT_FALSE(m_bar->GetLayoutButton()->IsShown());
    EXPECT_FALSE(m_bar->ShowExtraPane(false));
    EXPECT_TRUE(m_bar->ShowExtraPane(true));
    EXPECT_TRUE(m_bar->GetLayoutButton()->IsShown());
}

struct BlinkCase {
    bool phaseBefore;
    int state;
    std::vector<int> frames;  // after each of three SetNetState calls
};

class RecordBlink : public StatusBar, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(RecordBlink, FollowsTheSharedPhaseOnEveryNetState) {
    const BlinkCase c = GetParam();
    m_bar->SetRecordState(c.state, "");
    EXPECT_EQ(ShownFrame(), c.state == 1 ? 1 : 3);
    wxCustomStatusBar::SetBlinkPhase(c.phaseBefore);
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        m_bar->SetNetState(0, 0, 0);
        shown.push_back(ShownFrame());
    }
    EXPECT_EQ(shown, c.frames);
    EXPECT_EQ(wxCustomStatusBar::GetBlinkPhase(), !c.phaseBefore);
}

INSTANTIATE_TEST_SUITE_P(States, RecordBlink,
                         ::testing::Values(BlinkCase{true, 1, {1, 2, 1}},
                                           BlinkCase{false, 1, {2, 1, 2}},
                                           BlinkCase{true, 2, {3, 4, 3}},
                                           BlinkCase{false, 2, {4, 3, 4}}));

TEST_F(StatusBar, TheRecordingStatesShowTheirFramesAndTooltips) {
    wxBitmapButton* indicator = m_bar->GetRecordButton();
    m_bar->SetRecordState(1, "");
    EXPECT_EQ(ShownFrame(), 1);
    EXPECT_EQ(indicator->GetToolTipText(), "Recording");
    m_bar->SetRecordState(2, "");
    EXPECT_EQ(ShownFrame(), 3);
    EXPECT_EQ(indicator->GetToolTipText(), "Pause Recording");

    m_bar->SetRecordState(3, "");
    EXPECT_EQ(ShownFrame(), 5);
    EXPECT_EQ(FrameOf(indicator->GetBitmapCurrent()), 7);
    EXPECT_EQ(FrameOf(indicator->GetBitmapPressed()), 6);
    EXPECT_EQ(indicator->GetToolTipText(), "Recording Complete");
    // A finished recording does not blink, nor does its phase change.
    for (int i = 0; i < 3; ++i) m_bar->SetNetState(0, 0, 0);
    EXPECT_EQ(ShownFrame(), 5);
    EXPECT_TRUE(wxCustomStatusBar::GetBlinkPhase());

    m_bar->SetRecordState(0, "");
    EXPECT_EQ(ShownFrame(), 0);
    EXPECT_EQ(indicator->GetToolTipText(), "");
    m_bar->SetRecordState(1, "Recording to /home/u/rec 1");
    EXPECT_EQ(indicator->GetToolTipText(), "Recording to /home/u/rec 1");
    // A state of no meaning changes nothing.
    m_bar->SetRecordState(7, "");
    EXPECT_EQ(m_bar->GetRecordState(), 1);
    EXPECT_EQ(ShownFrame(), 1);
}

TEST_F(StatusBar, TheIndicatorsClickReachesTheFrameOnlyOnceTheRecordingIsComplete) {
    for (int state = 0; state <= 3; ++state) {
        m_bar->SetRecordState(state, "");
        Click(m_bar->GetRecordButton());
    }
    EXPECT_EQ(clicks, std::vector<int>{19280});
    clicks.clear();
    m_bar->SetRecordState(0, "");
    for (wxWindow* button : {static_cast<wxWindow*>(m_bar->GetLayoutButton()),
                             static_cast<wxWindow*>(m_bar->GetSessionButton()),
                             static_cast<wxWindow*>(m_bar->GetPreviewButton())})
        Click(button);
    EXPECT_EQ(clicks, (std::vector<int>{19270, 19281, 19282}));
}

TEST_F(StatusBar, ShowsTheSessionLogsLatestLineInTheColourOfItsKind) {
    auto* log = new wxSessionInfoWnd(m_frame, m_bar);
    struct Case {
        int kind;
        wxColour colour;
    };
    for (const Case& c :
         {Case{2, wxColour(128, 128, 0)}, Case{1, wxColour(0, 128, 0)},
          Case{3, wxColour(255, 0, 0)}, Case{4, wxColour(255, 0, 0)}, Case{0, wxColour(0, 0, 0)}}) {
        const wxString text = wxString::Format("Line of kind %d & more", c.kind);
        log->AddLine(text, c.kind);
        EXPECT_EQ(m_bar->GetInfoText()->GetLabelText(), text) << c.kind;
        EXPECT_EQ(m_bar->GetInfoText()->GetForegroundColour(), c.colour) << c.kind;
    }
    // The log window itself writes the warning's prefix; the bar does not.
    EXPECT_NE(log->GetEventsLog()->GetValue().Find("Warning: Line of kind 2"), wxNOT_FOUND);
    // A text the frame gives the bar's field shows in the line too.
    m_frame->SetStatusText("Please wait 3 seconds");
    EXPECT_EQ(m_bar->GetInfoText()->GetLabelText(), "Please wait 3 seconds");
    EXPECT_EQ(m_bar->GetStatusText(0), "Please wait 3 seconds");
    log->Destroy();
}

TEST_F(StatusBar, IsMadeByItsClassName) {
    wxObject* made = wxCreateDynamicObject("wxCustomStatusBar");
    ASSERT_NE(dynamic_cast<wxCustomStatusBar*>(made), nullptr);
    EXPECT_EQ(static_cast<wxCustomStatusBar*>(made)->GetPanel(), nullptr);
    delete made;
}

}  // namespace
