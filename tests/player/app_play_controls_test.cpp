// Pause, replay and stop as a user gives them: the play and stop buttons under the video,
// pressed through the X test extension, on the main frame with the real engine over a
// recording of the sample script with a chapter of 120 s, on a screen of its own. After
// each press: what the Play menu's first item says, the bar's play state, position and
// time, and whether the picture on the screen moves.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "app/small_video_panel.h"
#include "config/message_box.h"
#include "controls/player_tool_bar.h"
#include "controls_support.h"
#include "document/chapter_navigation.h"
#include "document/pl7_info_profile.h"
#include "playback/video_render_wnd.h"
#include "test_paths.h"
#include "test_temp.h"
#include "window_grab.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment());
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"player_play_controls_tests", true}));

using namespace player;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

class NoPrompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) override {
        asked.push_back(Utf8(caption + ": " + text));
        return wxID_CANCEL;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    wxString ChooseFile(wxWindow*, const wxString&, const wxString&, long) override { return {}; }
    std::vector<std::string> asked;
};

class Boxes : public IMessageBox {
public:
    Boxes() { SetMessageBox(this); }
    ~Boxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string&) override {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

// The first value `read` gives that differs from `from`, looked for before every event the
// application handles (a pass of the event loop may last seconds on a loaded machine, and
// playback goes on meanwhile).
class FirstChange : public wxEventFilter {
public:
    FirstChange(std::function<double()> read, double from) : m_read(std::move(read)), m_from(from) {
        wxEvtHandler::AddFilter(this);
    }
    ~FirstChange() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent&) override {
        (void)Seen();
        return Event_Skip;
    }
    bool Seen() {
        if (!m_seen) {
            const double now = m_read();
            if (now != m_from) m_seen = now;
        }
        return m_seen.has_value();
    }
    double Value() const { return m_seen.value_or(m_from); }

private:
    std::function<double()> m_read;
    double m_from;
    std::optional<double> m_seen;
};

// A picture of what the screen shows of a window, to tell a still picture from a moving one.
std::vector<uint8_t> Picture(wxWindow* window) { return v7test::GrabWindow(window).rgb; }

class PlayControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = v7test::RunTempPath("v7-play-controls-XXXXXX");
        s_folder = ::mkdtemp(pattern.data());
        s_recording = s_folder + "/two-minute-chapter.zyph";
        const std::string command = "python3 '" + v7test::SourceDir() +
                                    "/samples/make_sample_recording.py' --seconds 120,3 '" +
                                    s_recording + "' >/dev/null";
        s_made = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + s_folder + "'").c_str()); }

    void SetUp() override {
        ASSERT_TRUE(s_made) << "the recording was not made";
        PL7InfoProfile::GetInstance()->Close();
        ChapterNodeManager::GetInstance()->Clear();
        LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(s_recording)});
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxPoint(20, 20), wxSize(900, 700), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        ASSERT_TRUE(player_test::ShowAndSettle(m_frame));
        m_bar = m_frame->GetLeftVideoPane()->GetToolBar();
        m_video = m_frame->GetLeftVideoPane()->GetRenderWnd();
    }
    void TearDown() override {
        if (m_frame) {
            m_frame->SetModified(false);
            m_frame->Destroy();
        }
        v7test::RunUntil([this] { return !m_frame; });
        PL7InfoProfile::GetInstance()->Close();
        LumoraPlayerFrame::SetCommandLine({});
        EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
        EXPECT_TRUE(m_prompts.asked.empty()) << m_prompts.asked.front();
    }

    // A Play menu item chosen, as the menu reports it.
    void Choose(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    std::string PlayItem() const {
        return Utf8(m_frame->GetPlayMenu()->GetLabel(ID_MENU_PLAY_PAUSE));
    }
    std::string Time() const { return Utf8(m_bar->GetTimeText()); }
    double Position() const { return m_bar->GetSliderPosition(); }
    void Press(wxWindow* button) {
        ASSERT_TRUE(v7test::RunUntil(
            [button] { return button->IsShownOnScreen() && button->IsEnabled(); }));
        m_pointer.Click(button, player_test::ScreenCentre(button));
    }
    // Until two pictures of the video a moment apart are the same.
    bool PictureStandsStill() {
        std::vector<uint8_t> before = Picture(m_video);
        return v7test::RunUntil(
            [&] {
                v7test::RunEvents(300);
                std::vector<uint8_t> now = Picture(m_video);
                const bool still = !now.empty() && now == before;
                before = std::move(now);
                return still;
            },
            15000);
    }
    // Until the picture differs from `from`.
    bool PictureMovesFrom(const std::vector<uint8_t>& from) {
        return v7test::RunUntil([&] { return Picture(m_video) != from; }, 15000);
    }

    static std::string s_folder;
    static std::string s_recording;
    static bool s_made;

    NoPrompts m_prompts;
    Boxes m_boxes;
    wxWeakRef<LumoraPlayerFrame> m_frame;
    PlayerToolBar* m_bar = nullptr;
    wxWindow* m_video = nullptr;
    player_test::Pointer m_pointer;
};

std::string PlayControlsTest::s_folder;
std::string PlayControlsTest::s_recording;
bool PlayControlsTest::s_made = false;

// Playing, the play button pauses: the menu offers Play, the bar shows the play images,
// and position, time and picture stand; pressed again it goes on from there.
TEST_F(PlayControlsTest, ThePlayButtonPausesAndReplaysFromWhereItStood) {
    ASSERT_TRUE(v7test::RunUntil([&] { return m_bar->IsPlaying() && Position() > 1.0; }, 60000))
        << Time();
    EXPECT_EQ(PlayItem(), "Pause");

    Press(m_bar->GetPlayButton());
    EXPECT_EQ(PlayItem(), "Play");
    EXPECT_FALSE(m_bar->IsPlaying());
    ASSERT_TRUE(PictureStandsStill());
    const double paused = Position();
    const std::string pausedTime = Time();
    const std::vector<uint8_t> pausedPicture = Picture(m_video);
    v7test::RunEvents(1500);  // and nothing goes on
    EXPECT_EQ(Position(), paused);
    EXPECT_EQ(Time(), pausedTime);
    EXPECT_EQ(Picture(m_video), pausedPicture);
    EXPECT_TRUE(m_bar->GetStopButton()->IsEnabled());

    FirstChange resumed([this] { return Position(); }, paused);
    Press(m_bar->GetPlayButton());
    EXPECT_EQ(PlayItem(), "Pause");
    EXPECT_TRUE(m_bar->IsPlaying());
    EXPECT_TRUE(PictureMovesFrom(pausedPicture));
    // From where it stood, not from the start.
    ASSERT_TRUE(v7test::RunUntil([&] { return resumed.Seen(); }, 30000)) << Time();
    EXPECT_GT(resumed.Value(), paused);
    EXPECT_LT(resumed.Value(), paused + 2.0);
    ASSERT_TRUE(v7test::RunUntil([&] { return Position() > paused + 1.0; }, 30000)) << Time();
    EXPECT_NE(Time(), pausedTime);
}

// The stop button stops: the menu offers Play, the bar is at 0 with its time cleared and
// its stop button off, and nothing moves; the play button then plays the chapter again
// from its start.
TEST_F(PlayControlsTest, TheStopButtonStopsAndThePlayButtonStartsTheChapterAgain) {
    ASSERT_TRUE(v7test::RunUntil([&] { return m_bar->IsPlaying() && Position() > 3.0; }, 60000))
        << Time();
    const double before = Position();

    Press(m_bar->GetStopButton());
    EXPECT_EQ(PlayItem(), "Play");
    EXPECT_FALSE(m_bar->IsPlaying());
    ASSERT_TRUE(PictureStandsStill());
    const std::vector<uint8_t> stoppedPicture = Picture(m_video);
    v7test::RunEvents(1500);  // and nothing goes on
    EXPECT_EQ(Position(), 0.0);
    EXPECT_EQ(Time(), "00:00:00/00:00:00");
    EXPECT_FALSE(m_bar->GetStopButton()->IsEnabled());
    EXPECT_EQ(Picture(m_video), stoppedPicture);
    EXPECT_NEAR(m_bar->GetSliderHigh(), 120.0, 0.1);  // the bar still spans chapter 1

    FirstChange started([this] { return Position(); }, 0.0);
    Press(m_bar->GetPlayButton());
    EXPECT_EQ(PlayItem(), "Pause");
    EXPECT_TRUE(m_bar->IsPlaying());
    EXPECT_TRUE(m_bar->GetStopButton()->IsEnabled());
    EXPECT_TRUE(PictureMovesFrom(stoppedPicture));
    // The same chapter, from its start.
    ASSERT_TRUE(v7test::RunUntil([&] { return started.Seen(); }, 30000)) << Time();
    EXPECT_LT(started.Value(), std::min(before, 2.0));
    EXPECT_NEAR(m_bar->GetSliderHigh(), 120.0, 0.1);
}

// The Play menu's items and the bar's buttons drive the same playback: Play/Pause on the
// menu pauses and the bar's play button goes on; the bar's play button pauses and the
// menu's Play/Pause goes on; Stop on the menu stops what the bar shows.
TEST_F(PlayControlsTest, ThePlayMenuAndTheButtonsTakeTurns) {
    ASSERT_TRUE(v7test::RunUntil([&] { return m_bar->IsPlaying() && Position() > 1.0; }, 60000))
        << Time();

    Choose(ID_MENU_PLAY_PAUSE);
    EXPECT_EQ(PlayItem(), "Play");
    EXPECT_FALSE(m_bar->IsPlaying());
    ASSERT_TRUE(PictureStandsStill());
    std::vector<uint8_t> still = Picture(m_video);
    double stood = Position();
    Press(m_bar->GetPlayButton());
    EXPECT_EQ(PlayItem(), "Pause");
    EXPECT_TRUE(m_bar->IsPlaying());
    EXPECT_TRUE(PictureMovesFrom(still));
    ASSERT_TRUE(v7test::RunUntil([&] { return Position() > stood + 0.5; }, 30000)) << Time();

    Press(m_bar->GetPlayButton());
    EXPECT_EQ(PlayItem(), "Play");
    ASSERT_TRUE(PictureStandsStill());
    still = Picture(m_video);
    stood = Position();
    Choose(ID_MENU_PLAY_PAUSE);
    EXPECT_EQ(PlayItem(), "Pause");
    EXPECT_TRUE(m_bar->IsPlaying());
    EXPECT_TRUE(PictureMovesFrom(still));
    ASSERT_TRUE(v7test::RunUntil([&] { return Position() > stood + 0.5; }, 30000)) << Time();

    Choose(ID_MENU_STOP);
    EXPECT_EQ(PlayItem(), "Play");
    EXPECT_FALSE(m_bar->IsPlaying());
    ASSERT_TRUE(PictureStandsStill());
    v7test::RunEvents(1000);  // and nothing goes on
    EXPECT_EQ(Position(), 0.0);
    EXPECT_EQ(Time(), "00:00:00/00:00:00");
    EXPECT_FALSE(m_bar->GetStopButton()->IsEnabled());
}

}  // namespace
