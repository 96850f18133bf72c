// The player's toolbar on a screen of its own, with a frame of the test's that takes
// the place of the main frame and keeps the commands it is sent: the states it shows,
// the commands of its buttons and sliders, the end of the media told once for two
// toolbars, and pictures of it stopped, playing and muted (kept in
// build/test/artifacts/player_controls).
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/tooltip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/player_tool_bar.h"
#include "controls/slider_button.h"
#include "controls/slider_ctrl.h"
#include "controls/slider_events.h"
#include "controls/slider_line.h"
#include "controls_support.h"
#include "document/main_frame_helper.h"
#include "playback/render_command_data.h"
#include "test_paths.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_tool_bar_tests", true}));

namespace fs = std::filesystem;
using namespace player_test;

struct Command {
    int id;
    int integer;
    long extra;
    double seconds;  // of the record, -1 without one
    bool operator==(const Command& other) const {
        return id == other.id && integer == other.integer && extra == other.extra &&
               seconds == other.seconds;
    }
};

std::ostream& operator<<(std::ostream& out, const Command& c) {
    return out << "{" << c.id << " " << c.integer << " " << c.extra << " " << c.seconds << "}";
}

// The main frame of the test: keeps every menu command that reaches it (sent, posted
// or travelling up from a toolbar) and, as the frame's commands do, takes and frees
// the record of 11008.
class MainFrame : public HostFrame {
public:
    MainFrame() {
        player::SetMainFrameHandler(this);
        Bind(wxEVT_MENU, &MainFrame::OnMenu, this);
    }
    ~MainFrame() override { player::SetMainFrameHandler(nullptr); }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const Command& c : m_commands) ids.push_back(c.id);
        return ids;
    }
    std::vector<Command> m_commands;

private:
    void OnMenu(wxCommandEvent& event) {
        auto* record = dynamic_cast<RenderCommandData*>(event.GetClientObject());
        event.SetClientObject(nullptr);
        m_commands.push_back({event.GetId(), event.GetInt(), event.GetExtraLong(),
                              record ? record->GetPlayingTime() : -1.0});
        delete record;
    }
};

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_nLiveRecords = RenderCommandData::LiveCount();
        m_frame = new MainFrame;
        m_bar = new PlayerToolBar(m_frame->Panel(), 11003, wxPoint(0, 0),
                                  wxSize(560, PlayerToolBar::kHeight));
        m_bar->SetSize(560, PlayerToolBar::kHeight);
        ASSERT_TRUE(ShowAndSettle(m_frame));
    }
    void TearDown() override {
        m_frame->Destroy();
        v7test::RunEvents(20);
        EXPECT_EQ(RenderCommandData::LiveCount(), m_nLiveRecords);
    }
    // A press of a button as the button itself reports it.
    static void Press(wxBitmapButton* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        (void)button->GetEventHandler()->ProcessEvent(click);
    }
    std::vector<int> Commands() {
        v7test::RunEvents(30);
        return m_frame->Ids();
    }
    ManualClock m_clock;
    MainFrame* m_frame = nullptr;
    PlayerToolBar* m_bar = nullptr;
    int m_nLiveRecords = 0;
    Pointer m_pointer;
};

TEST_F(ToolBarTest, StartsWithTheTimeTextAndStopsEverything) {
    EXPECT_EQ(m_bar->GetTimeText(), "00:00:00 / 00:00:00");
    EXPECT_EQ(m_bar->GetSize().GetHeight(), PlayerToolBar::kHeight);
    EXPECT_FALSE(m_bar->IsPlaying());
    EXPECT_EQ(m_bar->GetVolume(), 100);
    EXPECT_EQ(m_bar->GetPlayButton()->GetToolTipText(), "Play");
    EXPECT_EQ(m_bar->GetMuteButton()->GetToolTipText(), "Mute");
    EXPECT_EQ(m_bar->GetPlayButton()->GetBitmapLabel().GetSize(), wxSize(22, 22));
    EXPECT_FALSE(m_bar->GetPreviousSceneButton()->IsEnabled());
    EXPECT_FALSE(m_bar->GetNextSceneButton()->IsEnabled());
    // Buttons lie in their row in order: play, stop, previous, next, mute, then the volume.
    const std::vector<wxWindow*> row = {
        m_bar->GetPlayButton(),      m_bar->GetStopButton(), m_bar->GetPreviousSceneButton(),
        m_bar->GetNextSceneButton(), m_bar->GetMuteButton(), m_bar->GetVolumeSlider()};
    for (size_t i = 1; i < row.size(); ++i)
        EXPECT_GT(row[i]->GetPosition().x, row[i - 1]->GetPosition().x) << i;
    EXPECT_LT(m_bar->GetPositionSlider()->GetPosition().y, m_bar->GetPlayButton()->GetPosition().y);

    m_bar->ShowPlaying();
    m_bar->ShowStopped();
    EXPECT_EQ(m_bar->GetTimeText(), "00:00:00/00:00:00");
    EXPECT_FALSE(m_bar->GetStopButton()->IsEnabled());
    EXPECT_FALSE(m_bar->GetPreviousSceneButton()->IsEnabled());
    EXPECT_FALSE(m_bar->GetNextSceneButton()->IsEnabled());
    EXPECT_FALSE(m_bar->GetPositionSlider()->IsEnabled());
    EXPECT_FALSE(m_bar->IsPlaying());
    EXPECT_TRUE(Commands().empty());

    const std::string folder = v7test::ArtifactDir("player_controls");
    fs::create_directories(folder);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_bar, folder + "/toolbar_stopped.png"));
}

TEST_F(ToolBarTest, PlayPauseStopAndSceneButtonsSendTheirCommands) {
    Press(m_bar->GetPlayButton());
    EXPECT_TRUE(m_bar->IsPlaying());
    EXPECT_TRUE(m_bar->GetStopButton()->IsEnabled());
    EXPECT_TRUE(m_bar->GetPositionSlider()->IsEnabled());
    Press(m_bar->GetPlayButton());
    EXPECT_FALSE(m_bar->IsPlaying());
    EXPECT_EQ(Commands(), (std::vector<int>{11010, 11009}));

    m_bar->EnableNextScene(true);
    m_bar->EnablePreviousScene(true);
    Press(m_bar->GetNextSceneButton());
    Press(m_bar->GetPreviousSceneButton());
    Press(m_bar->GetStopButton());
    EXPECT_EQ(Commands(), (std::vector<int>{11010, 11009, 11018, 11019, 11006}));
    EXPECT_FALSE(m_bar->GetStopButton()->IsEnabled());
    EXPECT_EQ(m_bar->GetTimeText(), "00:00:00/00:00:00");

    // Playing: the pause pictures, stop enabled, the position at 40 %.
    m_bar->SetSliderRange(0, 100);
    m_bar->ShowPlaying();
    m_bar->SetPosition(40, true, false);
    m_bar->SetTimeText("00:00:40/00:01:40");
    EXPECT_EQ(m_bar->GetSliderPosition(), 40);
    EXPECT_TRUE(m_bar->IsPlaying());
    v7test::RunEvents(100);
    const std::string folder = v7test::ArtifactDir("player_controls");
    fs::create_directories(folder);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_bar, folder + "/toolbar_playing.png"));
}

// The time text is told with every picture: whatever its new width, it shows whole at
// the row's end, the slider up to the same gap before it, as a fresh layout puts them.
TEST_F(ToolBarTest, TheTimeTextShowsWholeAtTheRowsEndWhateverItsWidth) {
    wxWindow* text = m_bar->FindWindow(ID_TOOLBAR_TIME_TEXT);
    ASSERT_NE(text, nullptr);
    SliderCtrl* slider = m_bar->GetPositionSlider();
    m_bar->SetTimeText("00:00:40/00:01:40");
    m_bar->Layout();
    const int right = text->GetRect().GetRight();
    const int gap = text->GetRect().GetLeft() - slider->GetRect().GetRight();
    for (const char* label :
         {"00:00:41/00:01:40", "00:00:41 / 00:01:40", "1:00/2:00", "00:00:42/00:01:40"}) {
        SCOPED_TRACE(label);
        m_bar->SetTimeText(label);
        v7test::RunEvents(20);
        EXPECT_EQ(m_bar->GetTimeText(), label);
        EXPECT_EQ(text->GetSize().GetWidth(), text->GetBestSize().GetWidth());
        EXPECT_EQ(text->GetRect().GetRight(), right);
        EXPECT_EQ(text->GetRect().GetLeft() - slider->GetRect().GetRight(), gap);
    }
}

TEST_F(ToolBarTest, MuteKeepsTheVolumeChosenMeanwhileForTheUnmute) {
    Press(m_bar->GetMuteButton());
    EXPECT_TRUE(m_bar->IsMuted());
    EXPECT_EQ(m_bar->GetMuteButton()->GetToolTipText(), "Unmute");
    v7test::RunEvents(100);
    const std::string folder = v7test::ArtifactDir("player_controls");
    fs::create_directories(folder);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_bar, folder + "/toolbar_muted.png"));

    // The volume slider moved to 30 while muted: said nothing.
    SliderCtrl* volume = m_bar->GetVolumeSlider();
    volume->SetRangeValue(30);
    PostSliderEvent(volume, ID_SLIDER_VALUE_CHANGED, 0);
    v7test::RunEvents(30);
    Press(m_bar->GetMuteButton());
    EXPECT_EQ(m_bar->GetMuteButton()->GetToolTipText(), "Mute");
    v7test::RunEvents(30);
    EXPECT_EQ(m_frame->m_commands, (std::vector<Command>{{11015, 0, 0, -1}, {11015, 30, 0, -1}}));

    // Not muted, each move of the volume slider is sent.
    volume->SetRangeValue(55);
    PostSliderEvent(volume, ID_SLIDER_VALUE_CHANGED, 1);
    v7test::RunEvents(30);
    EXPECT_EQ(m_frame->m_commands.back(), (Command{11015, 55, 0, -1}));
    // The level the frame sets is the one an unmute returns to.
    m_bar->SetVolume(70);
    EXPECT_EQ(m_bar->GetVolume(), 70);
    Press(m_bar->GetMuteButton());
    Press(m_bar->GetMuteButton());
    EXPECT_EQ(m_frame->m_commands.back(), (Command{11015, 70, 0, -1}));
}

TEST_F(ToolBarTest, AClickOnThePositionTrackSeeksToTheClickedTime) {
    m_bar->SetSliderRange(0, 60);
    m_bar->ShowPlaying();
    SliderLine* line = m_bar->GetPositionSlider()->GetLine();
    const wxRect track = line->GetScreenRect();
    const int usable = line->GetUsableWidth();
    ASSERT_GT(usable, 100);
    m_pointer.Click(line, wxPoint(track.x + usable / 2, track.y + 2));
    v7test::RunEvents(30);
    ASSERT_EQ(m_frame->m_commands.size(), 1u);
    const Command seek = m_frame->m_commands[0];
    EXPECT_EQ(seek.id, 11008);
    EXPECT_EQ(seek.extra, 0);
    EXPECT_NEAR(seek.seconds, 60.0 * (usable / 2) / usable, 1e-9);
}

TEST_F(ToolBarTest, APictureAtZeroNeverEndsTheMedia) {
    for (double end : {0.0, 0.5, 60.0}) {
        SCOPED_TRACE(end);
        m_bar->SetSliderRange(0, end);
        m_bar->ShowPlaying();
        m_bar->SetPosition(0, true, true);
        m_clock.Fire();
        EXPECT_TRUE(Commands().empty());
        EXPECT_TRUE(m_bar->GetStopButton()->IsEnabled());
    }
}

TEST_F(ToolBarTest, TheEndOfTheMediaIsToldOnceForTwoToolBars) {
    auto* second = new PlayerToolBar(m_frame->Panel(), 11003, wxPoint(0, 80),
                                     wxSize(560, PlayerToolBar::kHeight));
    const auto end = [&](PlayerToolBar* bar, double t) {
        bar->SetPosition(t, true, true);
        m_clock.Fire();
    };
    for (PlayerToolBar* bar : {m_bar, second}) {
        bar->SetSliderRange(0, 10);
        bar->ShowPlaying();
    }
    // Well before the end nothing waits; a second before it the end waits its moment.
    m_bar->SetPosition(5, true, true);
    EXPECT_FALSE(m_bar->IsEndPending());
    m_bar->SetPosition(9.7, true, true);
    EXPECT_TRUE(m_bar->IsEndPending());
    EXPECT_EQ(m_clock.m_nLastDelay, 800);
    second->SetPosition(10, true, true);
    EXPECT_EQ(m_clock.m_nLastDelay, 500);
    EXPECT_EQ(m_clock.Fire(), 2);
    EXPECT_EQ(Commands(), (std::vector<int>{11011, 11005}));
    EXPECT_FALSE(m_bar->GetStopButton()->IsEnabled());
    EXPECT_FALSE(m_bar->IsEndPending());
    // Told already: not again.
    end(m_bar, 10);
    end(second, 10);
    EXPECT_EQ(Commands().size(), 2u);
    // A new medium, and a play/pause click, let it be told again.
    m_bar->SetSliderRange(0, 10);
    end(m_bar, 10);
    end(second, 10);
    EXPECT_EQ(Commands(), (std::vector<int>{11011, 11005, 11011, 11005}));
    // (The second bar was still playing: its click pauses.)
    Press(second->GetPlayButton());
    end(second, 10);
    EXPECT_EQ(Commands(), (std::vector<int>{11011, 11005, 11011, 11005, 11009, 11011, 11005}));
    // Not while seeking (not normal play), and not without the last picture.
    second->SetSliderRange(0, 10);
    second->SetPosition(10, false, true);
    m_clock.Fire();
    second->SetPosition(10, true, false);
    EXPECT_EQ(Commands().size(), 7u);
    // A stop while the end waits takes it away.
    second->ShowPlaying();
    second->SetPosition(10, true, true);
    Press(second->GetStopButton());
    m_clock.Fire();
    EXPECT_EQ(Commands(),
              (std::vector<int>{11011, 11005, 11011, 11005, 11009, 11011, 11005, 11006}));
}

TEST_F(ToolBarTest, StoppingWhileTheThumbIsHeldLeavesTheThumbWhereItIs) {
    m_bar->SetSliderRange(0, 60);
    m_bar->ShowPlaying();
    m_bar->SetPosition(30, true, false);
    SliderButton* thumb = m_bar->GetPositionSlider()->GetThumb();
    const int x = thumb->GetPosition().x;
    m_pointer.MoveTo(thumb, ScreenCentre(thumb));
    m_pointer.Press(thumb);
    ASSERT_TRUE(thumb->IsPressed());
    m_bar->ShowStopped();
    EXPECT_EQ(thumb->GetPosition().x, x);
    EXPECT_EQ(m_bar->GetSliderPosition(), 30);
    // The disabled thumb let go; the next position moves it.
    EXPECT_FALSE(thumb->IsPressed());
    m_pointer.ReleaseAnywhere();
    m_bar->ShowStopped();
    EXPECT_EQ(m_bar->GetSliderPosition(), 0);
    EXPECT_LT(thumb->GetPosition().x, x);
}

}  // namespace
