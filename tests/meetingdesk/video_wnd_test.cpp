// The video window over the engine stand-in: the tools of a second camera's
// window, the toggles with and without the panel's presentation, the meter,
// the close by conference mode, the fake full screen and its menu text, the
// name-tag retry, and the renderer coming back from the frame's full-screen
// window before its window is reset or destroyed.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <memory>
#include <string>
#include <vector>

#include "popups/bitmap_buttons.h"
#include "popups/frame_window_events.h"
#include "participant_test_env.h"
#include "logic/video_rotation.h"
#include "video_panel/title_panel.h"
#include "video_panel/video_panel.h"
#include "video_panel/video_wnd.h"

namespace {

using namespace participant_test;
using Values = std::vector<std::vector<int64_t>>;

constexpr int kItems[] = {VideoWnd::ID_MENU_AUDIO,       VideoWnd::ID_MENU_VIDEO,
                          VideoWnd::ID_MENU_LOCK,        VideoWnd::ID_MENU_CLOSE,
                          VideoWnd::ID_MENU_FULL_SCREEN, VideoWnd::ID_MENU_HIDE};
constexpr int kTools[] = {VideoWnd::ID_TOOL_AUDIO, VideoWnd::ID_TOOL_VIDEO, VideoWnd::ID_TOOL_LOCK,
                          VideoWnd::ID_TOOL_CLOSE};

// The panel with the cells it asked to repaint noted.
class CellRepaintPanel : public wxVideoPanel {
public:
    CellRepaintPanel(wxWindow* parent, const wxSize& size)
        : wxVideoPanel(parent, wxID_ANY, wxPoint(0, 0), size) {}
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
        if (rect != nullptr) m_cells.push_back(*rect);
        wxVideoPanel::Refresh(eraseBackground, rect);
    }
    std::vector<wxRect> m_cells;
};

class VideoWndTest : public ParticipantTest {
protected:
    void TearDown() override {
        if (m_pPanel != nullptr) {
            m_pPanel->Stop();
            m_pPanel->Destroy();
            m_pPanel = nullptr;
        }
        ParticipantTest::TearDown();
    }
    // The room in the mode with the others (cameras on), and the real panel
    // in "4 Video" in a shown frame; the journal empty.
    SimulatedEngine& Enter(int mode, bool moderator,
                           const std::vector<std::pair<uint16_t, std::string>>& others) {
        Session().SetConfMode(mode);
        SimulatedEngine& engine = Start(moderator, mode);
        State().SetVideoDeviceStarted(true);
        State().SetAudioDeviceStarted(true);
        State().SetViewId(10307);
        m_pParent = MakeParent();
        m_pParent->Bind(EVT_FAKE_FULL_SCREEN_REQUEST, [this](wxCommandEvent& event) {
            m_requests.push_back(event.GetInt());
            EXPECT_NE(event.GetEventObject(), nullptr);
        });
        m_pPanel = new CellRepaintPanel(m_pParent, wxSize(320, 240));
        EXPECT_TRUE(m_pPanel->SwitchSet(10307));
        for (const auto& [id, name] : others) EXPECT_TRUE(engine.Join(id, name));
        Reload(engine);
        Clear(engine);
        return engine;
    }
    // A window of the user's first camera (or of the channel) in the cell.
    VideoWnd* Shown(int userId, int cell, int channel = 0) {
        VideoWnd* window = m_pPanel->CreateVideoWnd(100 + userId);
        window->SetRenderId(VideoPanelModel::Key(userId, channel));
        window->SetCellPos(cell);
        EXPECT_TRUE(m_pPanel->AttachVideoWnd(window));
        return window;
    }
    // A press of the title button, as the mouse gives it.
    static void Click(VideoWnd* window, int id) {
        wxBitmapToggleButtonEx* button = window->GetToolButton(id);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(button);
        down.SetPosition(wxPoint(1, 1));
        button->GetEventHandler()->ProcessEvent(down);
    }
    // A choice of the context menu: a check item turns first.
    static void Choose(VideoWnd* window, int id) {
        wxMenuItem* item = window->GetMenuItem(id);
        if (item->IsCheckable()) item->Check(!item->IsChecked());
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(item->IsCheckable() && item->IsChecked() ? 1 : 0);
        window->GetEventHandler()->ProcessEvent(event);
    }
    static wxString TipOf(VideoWnd* window, int id) {
        wxToolTip* tip = window->GetToolButton(id)->GetToolTip();
        return tip != nullptr ? tip->GetTip() : wxString();
    }

    wxFrame* m_pParent = nullptr;
    CellRepaintPanel* m_pPanel = nullptr;  // a child of m_pParent
    std::vector<int> m_requests;           // the fake-full-screen requests that reached the frame
};

TEST_F(VideoWndTest, ASecondCamerasWindowHasEveryToolAndItemDisabled) {
    Enter(1, true, {{5, "Alice"}});
    VideoWnd* window = Shown(5, 0, 1);
    for (int id : kTools) EXPECT_FALSE(window->IsToolEnabled(id)) << id;
    for (int id : kItems) EXPECT_FALSE(window->IsToolEnabled(id)) << id;
    EXPECT_FALSE(window->IsToolShown(VideoWnd::ID_TOOL_VIDEO));
    EXPECT_TRUE(window->IsToolShown(VideoWnd::ID_TOOL_AUDIO));
    // The model's enabling leaves a second camera's window as it is.
    window->EnableTool(true, VideoWnd::ID_TOOL_AUDIO);
    EXPECT_FALSE(window->IsToolEnabled(VideoWnd::ID_TOOL_AUDIO));
    EXPECT_FALSE(window->IsToolEnabled(VideoWnd::ID_MENU_AUDIO));

    // A right click still opens the menu, every item greyed.
    std::vector<bool> enabled;
    window->GetMenu().Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        for (int id : kItems)
            if (id != VideoWnd::ID_MENU_HIDE) enabled.push_back(window->GetMenu().IsEnabled(id));
        window->GetRenderer()->CallAfter(
            [window] { gtk_menu_popdown(GTK_MENU(window->GetMenu().m_menu)); });
        event.Skip();
    });
    wxTimer safety;
    safety.Bind(wxEVT_TIMER,
                [window](wxTimerEvent&) { gtk_menu_popdown(GTK_MENU(window->GetMenu().m_menu)); });
    safety.StartOnce(8000);
    EXPECT_TRUE(
        popup_test::RightClickUntilOpened(window->GetRenderer(), [&] { return !enabled.empty(); }));
    safety.Stop();
    EXPECT_EQ(enabled, (std::vector<bool>(5, false)));
}

TEST_F(VideoWndTest, TheTogglesReachTheEngineOnlyThroughThePresentation) {
    SimulatedEngine& engine = Enter(1, true, {{5, "Alice"}});
    // Without a presentation: the button and its item change, nothing is sent.
    VideoWnd* loose = m_pPanel->CreateVideoWnd(300);
    loose->SetRenderId(VideoPanelModel::Key(5, 0));
    Click(loose, VideoWnd::ID_TOOL_AUDIO);
    EXPECT_TRUE(loose->GetToolButton(VideoWnd::ID_TOOL_AUDIO)->GetValue());
    EXPECT_TRUE(loose->IsToolPressed(VideoWnd::ID_TOOL_AUDIO));
    EXPECT_EQ(engine.Journal().Count("SetRemoteAudio"), 0u);

    VideoWnd* window = Shown(5, 0);
    EXPECT_EQ(window->GetTitleText(), wxT("Alice [0 kbps]"));
    window->UpdateAudioMeter(20000);
    ASSERT_EQ(window->GetMeterValue(), 100);
    Click(window, VideoWnd::ID_TOOL_AUDIO);
    EXPECT_EQ(engine.Journal().ValuesOf("SetRemoteAudio"), (Values{{5, 0}}));
    EXPECT_EQ(window->GetMeterValue(), 0);
    EXPECT_TRUE(window->GetMenuItem(VideoWnd::ID_MENU_AUDIO)->IsChecked());
    EXPECT_EQ(TipOf(window, VideoWnd::ID_TOOL_AUDIO), wxT("Enable Remote Audio"));
    Click(window, VideoWnd::ID_TOOL_LOCK);
    EXPECT_EQ(engine.Journal().ValuesOf("LockUserVideo"), (Values{{5, 1}}));
    EXPECT_EQ(TipOf(window, VideoWnd::ID_TOOL_LOCK), wxT("Unlock Video"));

    // The menu's items send the same commands, and the buttons follow them.
    engine.Journal().Clear();
    Choose(window, VideoWnd::ID_MENU_AUDIO);
    EXPECT_EQ(engine.Journal().ValuesOf("SetRemoteAudio"), (Values{{5, 1}}));
    EXPECT_FALSE(window->GetToolButton(VideoWnd::ID_TOOL_AUDIO)->GetValue());
    EXPECT_EQ(TipOf(window, VideoWnd::ID_TOOL_AUDIO), wxT("Disable Remote Audio"));
    Choose(window, VideoWnd::ID_MENU_VIDEO);
    EXPECT_EQ(engine.Journal().ValuesOf("SetRemoteVideo"), (Values{{5, 0, 0}}));
    Choose(window, VideoWnd::ID_MENU_LOCK);
    EXPECT_EQ(engine.Journal().ValuesOf("LockUserVideo"), (Values{{5, 0}}));
    EXPECT_FALSE(window->GetToolButton(VideoWnd::ID_TOOL_LOCK)->GetValue());
    EXPECT_EQ(TipOf(window, VideoWnd::ID_TOOL_LOCK), wxT("Lock Video"));
}

TEST_F(VideoWndTest, TheMeterShowsZeroToAHundred) {
    Enter(1, true, {{5, "Alice"}});
    VideoWnd* window = Shown(5, 0);
    const std::pair<int, int> levels[] = {{32767, 100}, {4681, 100}, {4680, 99},  {47, 1},
                                          {46, 0},      {-5, 0},     {40000, 100}};
    for (const auto& [level, shown] : levels) {
        window->UpdateAudioMeter(level);
        EXPECT_EQ(window->GetMeterValue(), shown) << level;
    }
}

TEST_F(VideoWndTest, CloseDependsOnTheModeTheSpeakerAndTheHost) {
    const struct {
        int mode;
        bool host;
        bool speaking;
        Values floor;   // slot 4
        Values second;  // slot 80
    } cases[] = {
        {3, true, true, {{5, 0}}, {}},  {3, false, true, {}, {}},
        {3, true, false, {}, {{5, 0}}}, {3, false, false, {}, {{5, 0}}},
        {1, false, true, {{5, 0}}, {}}, {4, true, false, {{5, 0}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.host ? " host" : "") +
                     (c.speaking ? " speaking" : ""));
        SimulatedEngine& engine = Enter(c.mode, c.host, {{5, "Alice"}});
        if (c.speaking) {
            EXPECT_EQ(engine.SetSpeaking(5, 1), 0);
            Reload(engine);
            Clear(engine);
        }
        VideoWnd* window = Shown(5, 0);
        Click(window, VideoWnd::ID_TOOL_CLOSE);
        EXPECT_EQ(engine.Journal().ValuesOf("SetSpeaking"), c.floor);
        EXPECT_EQ(engine.Journal().ValuesOf("CloseSecondVideoFor"), c.second);
        EXPECT_FALSE(window->GetToolButton(VideoWnd::ID_TOOL_CLOSE)->GetValue());
        TearDown();
        SetUp();
    }
}

TEST_F(VideoWndTest, FullScreenIsAskedOnceAndLeftByADoubleClick) {
    Enter(1, true, {{5, "Alice"}});
    VideoWnd* window = Shown(5, 0);
    wxMenuItem* item = window->GetMenuItem(VideoWnd::ID_MENU_FULL_SCREEN);
    EXPECT_EQ(item->GetItemLabelText(), wxT("Full Screen"));
    EXPECT_TRUE(window->SetFullScreen(true));
    EXPECT_FALSE(window->SetFullScreen(true));
    EXPECT_EQ(m_requests, (std::vector<int>{1}));
    EXPECT_EQ(item->GetItemLabelText(), wxT("Quit Full Screen"));
    wxMouseEvent twice(wxEVT_LEFT_DCLICK);
    twice.SetEventObject(window->GetRenderer());
    window->GetRenderer()->GetEventHandler()->ProcessEvent(twice);
    EXPECT_EQ(m_requests, (std::vector<int>{1, 0}));
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(item->GetItemLabelText(), wxT("Full Screen"));
    Choose(window, VideoWnd::ID_MENU_FULL_SCREEN);
    EXPECT_EQ(m_requests, (std::vector<int>{1, 0, 1}));
    // The frame's answer sets the state as it is.
    wxCommandEvent back(EVT_FAKE_FULL_SCREEN_STATE);
    back.SetInt(0);
    window->GetRenderer()->GetEventHandler()->ProcessEvent(back);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(window->GetRenderer()->GetParent(), window);
}

TEST_F(VideoWndTest, TheNameTagIsRetriedUntilTheNameIsKnown) {
    // The window comes before the user's record does: no name yet.
    SimulatedEngine& engine = Enter(1, true, {});
    State().SetNameTagColourMode(1);
    VideoWnd* window = Shown(6, 0);
    EXPECT_EQ(window->GetTitleText(), wxT(" [0 kbps]"));
    GlobalRotation::ApplyVideoTag(window, wxEmptyString);
    ASSERT_TRUE(window->IsRefreshTimerRunning());
    EXPECT_EQ(window->GetRefreshTimer().GetInterval(), 500);
    window->GetRefreshTimer().Notify();
    EXPECT_TRUE(window->IsRefreshTimerRunning());
    EXPECT_EQ(engine.Journal().Count("SetNameTag"), 0u);

    ASSERT_TRUE(engine.Join(6, "Bob"));
    Reload(engine);
    Clear(engine);
    window->GetRefreshTimer().Notify();
    EXPECT_FALSE(window->IsRefreshTimerRunning());
    EXPECT_EQ(engine.Journal().Count("SetNameTag"), 1u);
    EXPECT_EQ(window->GetNameTag(), wxT("Bob"));
}

TEST_F(VideoWndTest, OnlyCellsTheEngineDoesNotDrawAreRepainted) {
    SimulatedEngine& engine = Enter(1, true, {{5, "Alice"}, {6, "Bob"}});
    // Alice's video is switched off here; Bob's is there, open and on.
    EXPECT_EQ(engine.SetRemoteVideo(5, 0, 0), 0);
    Reload(engine);
    Shown(5, 0);
    Shown(6, 1);
    m_pPanel->m_cells.clear();
    m_pPanel->ApplyCurrentLayout();
    // 320 x 240 in "4 Video": cells of 158 x 118.
    EXPECT_EQ(m_pPanel->m_cells, (std::vector<wxRect>{wxRect(1, 1, 158, 118)}));
}

}  // namespace
