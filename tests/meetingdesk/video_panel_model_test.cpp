// The video panel model on a test panel over the engine stand-in: the
// rotation's activations and name tags, the black list's new choice, the
// meters, titles and buttons of the windows, the engine's rotation lists with
// and without pending layouts (the boss's fill-up, cells out of range), the
// lock toggle, the windows' commands and the local video before the camera
// runs.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "logic/black_list.h"
#include "video_panel_test_env.h"

namespace {

using namespace video_test;
using Ints = std::vector<int>;

class RotationTest : public VideoPanelTest {
protected:
    SimulatedEngine& EnterWith(std::initializer_list<uint16_t> ids, int layout = 10307,
                               int mode = 1) {
        SimulatedEngine& engine = StartPanel(true, mode, layout);
        Join(engine, ids);
        Clear(engine);
        return engine;
    }
    // Placed and opened, not activated yet.
    void Open(int userId, int cell) { m_pVideo->PlaceUserVideo(userId, 0, true, cell); }
};

TEST_F(RotationTest, ASlideLayoutShowsNothing) {
    SimulatedEngine& engine = EnterWith({5}, 10303);
    ASSERT_NE(m_pVideo->GetRotation(), nullptr);
    EXPECT_EQ(m_pVideo->GetRotation()->FreeCells(), -1);
    Open(5, 1);
    m_pVideo->ActivateVideoNtf(5, 0);
    EXPECT_EQ(Opened(), Ints{5});
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(m_pPanel->Windows().empty());
    EXPECT_EQ(engine.Journal().Count("CloseVideoPanel"), 0u);
}

TEST_F(RotationTest, AFreeCellShowsTheVideoAndCountsDown) {
    EnterWith({5, 6}, 10306);
    EXPECT_EQ(m_pVideo->GetRotation()->FreeCells(), 2);
    Show(5, 1);
    EXPECT_EQ(m_pVideo->GetRotation()->FreeCells(), 1);
    Show(6, 2);
    EXPECT_EQ(m_pVideo->GetRotation()->FreeCells(), 0);
    EXPECT_EQ(m_pPanel->CellUsers(), (Ints{5, 6}));
}

// A full panel: a video whose cell holds another one takes it; one whose
// cell nothing holds is closed again and waits.
TEST_F(RotationTest, AFullPanelReplacesOrLetsTheVideoWait) {
    SimulatedEngine& engine = EnterWith({5, 6, 7}, 10305);
    Show(5, 1);
    VideoWnd* first = Window(5);
    // Cell 2 does not exist in "1 Video".
    Open(6, 2);
    Clear(engine);
    m_pVideo->ActivateVideoNtf(6, 0);
    EXPECT_EQ(Waiting(), Ints{6});
    EXPECT_EQ(Shown(), Ints{5});
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{6, 0}}));
    EXPECT_EQ(m_pPanel->CellUsers(), Ints{5});

    // Cell 1 is held by User 5, who gives it up.
    Open(7, 1);
    Clear(engine);
    m_pVideo->ActivateVideoNtf(7, 0);
    EXPECT_EQ(Shown(), Ints{7});
    EXPECT_EQ(m_pPanel->CellUsers(), Ints{7});
    EXPECT_TRUE(m_pVideo->GetPool().Holds(first));
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
}

// Activated again: the rendering is bound again and the tag drawn again; the
// window stays where it is.
TEST_F(RotationTest, ReactivatingAShownVideoRebindsAndRetagsInPlace) {
    SimulatedEngine& engine = EnterWith({5, 6});
    Show(5, 2);
    Show(6, 1);
    State().SetNameTagColourMode(1);
    State().SetTagTextColour(wxColour(255, 255, 255));
    State().SetTagColour(wxColour(0, 0, 128));
    State().SetTagAlpha(255);
    Clear(engine);
    m_pVideo->ActivateVideoNtf(5, 0);
    EXPECT_EQ(engine.Journal().ValuesOf("BindRender"), (Values{{5, 0, 1}}));
    // "4 Video" cells take the large tag.
    EXPECT_EQ(engine.Journal().ValuesOf("SetNameTag"),
              (Values{{5, 0, 1, 255, 255, 255, 0, 0, 128, 255}}));
    EXPECT_EQ(engine.Snapshot().nameTags.at(5), "User 5");
    EXPECT_EQ(m_pPanel->CellUsers(), (Ints{6, 5, 0, 0}));
    EXPECT_EQ(Shown(), (Ints{5, 6}));
}

TEST_F(RotationTest, ColourModeZeroNeverPassesTheName) {
    SimulatedEngine& engine = EnterWith({5});
    State().SetNameTagColourMode(0);
    Show(5, 1);
    EXPECT_EQ(engine.Journal().Count("SetNameTag"), 0u);
    EXPECT_EQ(engine.Journal().ValuesOf("ClearNameTag"), (Values{{5, 0}}));
    // The banner switched on, then off again.
    tag_BannerInfo banner{{255, 0, 0}, {255, 255, 255}, 1, 0, 0};
    m_pVideo->EnableBannerNtf(banner);
    EXPECT_EQ(engine.Journal().ValuesOf("SetNameTag"),
              (Values{{5, 0, 1, 255, 0, 0, 255, 255, 255, 0}}));
    Clear(engine);
    banner.on = 0;
    m_pVideo->EnableBannerNtf(banner);
    EXPECT_EQ(State().GetNameTagColourMode(), 0);
    EXPECT_EQ(engine.Journal().Count("SetNameTag"), 0u);
    EXPECT_EQ(engine.Journal().ValuesOf("ClearNameTag"), (Values{{5, 0}}));
}

TEST_F(RotationTest, ABannerTextTagsTheUsersWindowAndAnEmptyOneClearsIt) {
    SimulatedEngine& engine = EnterWith({5});
    State().SetNameTagColourMode(1);
    Show(5, 1);
    Clear(engine);
    m_pVideo->SetBannerNtf(5, wxT("Sales"));
    EXPECT_EQ(engine.Snapshot().nameTags.at(5), "Sales");
    EXPECT_EQ(Window(5)->GetNameTag(), wxT("Sales"));
    m_pVideo->SetBannerNtf(5, wxString());
    EXPECT_TRUE(Window(5)->GetNameTag().empty());
    // Nobody's window: nothing.
    Clear(engine);
    m_pVideo->SetBannerNtf(9, wxT("Nobody"));
    EXPECT_EQ(engine.Journal().Size(), 0u);
}

// The black list's timer asks the boss's panel for its choice: a rotation
// without entries, which the boss fills from the room.
TEST_F(RotationTest, TheBlackListsTimerAsksForARotationWithoutEntries) {
    SimulatedEngine& engine = EnterWith({5, 6}, 10313, 3);
    EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
    engine.SetSpeaking(5, 1);
    Reload(engine);
    Clear(engine);
    const std::string before = popup_test::LogText();
    BlackList::Instance()->Notify();
    EXPECT_EQ(NewLines(before, "Call OpenMultVideoChannesNtf By Client"), 1u);
    // The speaker first, the others in the cells left.
    ASSERT_NE(Window(5), nullptr);
    EXPECT_EQ(Window(5)->GetCellPos(), 0);
    Ints users = Opened();
    std::sort(users.begin(), users.end());
    EXPECT_EQ(users, (Ints{1, 5, 6}));
    EXPECT_EQ(engine.Journal().Count("OpenVideoPanel"), 3u);
}

TEST_F(RotationTest, TheBlackListsTimerWithoutTheModelDoesNothing) {
    SimulatedEngine& engine = EnterWith({5});
    m_videoPresentation.Detach(0);
    m_pVideo.reset();
    const std::string before = popup_test::LogText();
    BlackList::Instance()->Notify();
    EXPECT_EQ(NewLines(before, "Call OpenMultVideoChannesNtf By Client"), 0u);
    EXPECT_EQ(engine.Journal().Count("OpenVideoPanel"), 0u);
}

// ---- meters, titles and buttons --------------------------------------------------------------

TEST(VideoWndMeter, LevelsShowOnAScaleOfAHundred) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "meter");
    auto* window = new VideoWnd(frame, wxID_ANY);
    const std::pair<int, int> levels[] = {{0, 0},         {46, 0},     {47, 1},
                                          {4680, 99},     {4681, 100}, {32767, 100},
                                          {INT_MAX, 100}, {-1, 0},     {INT_MIN, 0}};
    for (const auto& [level, shown] : levels) {
        window->UpdateAudioMeter(level);
        EXPECT_EQ(window->GetMeterValue(), shown) << level;
    }
    window->UpdateBps(wxT("Ann [12k]"));
    EXPECT_EQ(window->GetTitleText(), wxT("Ann [12k]"));
    window->SetRenderId(VideoPanelModel::Key(7, 1));
    EXPECT_EQ(window->GetUserId(), 7);
    EXPECT_EQ(window->GetChannel(), 1);
    EXPECT_NE(window->GetRenderHandle(), nullptr);
    window->SetToolState(true, VideoWnd::ID_TOOL_LOCK);
    window->Reset();
    EXPECT_EQ(window->GetMeterValue(), 0);
    EXPECT_TRUE(window->GetTitleText().empty());
    EXPECT_EQ(window->GetRenderId(), 0);
    EXPECT_EQ(window->GetCellPos(), -1);
    EXPECT_FALSE(window->IsToolPressed(VideoWnd::ID_TOOL_LOCK));
    frame->Destroy();
}

class PanelModelTest : public RotationTest {};

TEST_F(PanelModelTest, MetersFollowTheUsersAudio) {
    SimulatedEngine& engine = EnterWith({5});
    engine.SetLocalAudio(1, 0);
    engine.SetRemoteAudio(kOwnId, 1);
    Reload(engine);
    Show(kOwnId, 1);
    Show(5, 2);
    const struct {
        int user;
        int level;
        int own;
        int other;
    } readings[] = {
        {5, 4680, 0, 99}, {5, 4681, 0, 100}, {5, -300, 0, 0}, {0, 4680, 99, 0}, {kOwnId, 47, 1, 0},
    };
    for (const auto& r : readings) {
        Window(kOwnId)->UpdateAudioMeter(0);
        Window(5)->UpdateAudioMeter(0);
        m_pVideo->AudioMeterNtf(r.user, 0, r.level);
        EXPECT_EQ(Window(kOwnId)->GetMeterValue(), r.own) << r.user << " " << r.level;
        EXPECT_EQ(Window(5)->GetMeterValue(), r.other) << r.user << " " << r.level;
    }
    // While attention is on only the presenter and the host are heard; the
    // session without audio hears nobody.
    State().m_nAttentionState = 2;
    m_pVideo->AudioMeterNtf(5, 0, 4681);
    EXPECT_EQ(Window(5)->GetMeterValue(), 0);
    m_pVideo->AudioMeterNtf(0, 0, 4681);
    EXPECT_EQ(Window(kOwnId)->GetMeterValue(), 100);
    State().m_nAttentionState = 0;
    State().m_bSessionAudioEnabled = false;
    m_pVideo->AudioMeterNtf(5, 0, 4681);
    EXPECT_EQ(Window(5)->GetMeterValue(), 0);
    State().m_bSessionAudioEnabled = true;
    // A microphone the user closed, and every meter at once.
    engine.SetRemoteAudio(5, 0);
    Reload(engine);
    m_pVideo->AudioMeterNtf(5, 0, 4681);
    EXPECT_EQ(Window(5)->GetMeterValue(), 0);
    m_pVideo->AudioMeterNtf(0, 0, 4681);
    m_pVideo->ClearAudioMeters();
    EXPECT_EQ(Window(kOwnId)->GetMeterValue(), 0);
}

TEST_F(PanelModelTest, InVideoConferenceOnlySpeakersMoveTheirMeters) {
    SimulatedEngine& engine = EnterWith({5}, 10307, 4);
    Show(5, 1);
    Window(5)->UpdateAudioMeter(32767);
    m_pVideo->AudioMeterNtf(5, 0, 4681);
    EXPECT_EQ(Window(5)->GetMeterValue(), 0);
    engine.SetSpeaking(5, 1);
    Reload(engine);
    m_pVideo->AudioMeterNtf(5, 0, 4681);
    EXPECT_EQ(Window(5)->GetMeterValue(), 100);
}

TEST_F(PanelModelTest, TitlesCarryTheNameAndTheRate) {
    EnterWith({5});
    Show(5, 1);
    m_pVideo->PlaceUserVideo(5, 1, true, 2);
    m_pVideo->ActivateVideoNtf(5, 1);
    // A window of a user the room does not know.
    m_pVideo->PlaceUserVideo(9, 0, true, 3);
    m_pVideo->VideoBpsNtf(5, 0, wxT(" [12k]"));
    m_pVideo->VideoBpsNtf(5, 1, wxT(" [300k]"));
    m_pVideo->VideoBpsNtf(9, 0, wxT(" [1k]"));
    EXPECT_EQ(Window(5, 0)->GetTitleText(), wxT("User 5 [12k]"));
    EXPECT_EQ(Window(5, 1)->GetTitleText(), wxT("User 52 [300k]"));
    EXPECT_EQ(Window(9)->GetTitleText(), wxT(" [1k]"));
}

// The window's buttons by the local user's role and the mode.
TEST_F(PanelModelTest, TheButtonTableByRoleAndMode) {
    enum class Local { kParticipant, kHostPresenter, kBoss };
    struct Enabled {
        bool video, audio, lock, fourth;
        bool operator==(const Enabled& o) const {
            return video == o.video && audio == o.audio && lock == o.lock && fourth == o.fourth;
        }
    };
    const struct {
        int mode;
        Local local;
        bool userSpeaks;
        Enabled enabled;
    } cases[] = {
        {1, Local::kParticipant, false, {false, false, false, false}},
        {1, Local::kHostPresenter, false, {true, true, true, true}},
        {3, Local::kHostPresenter, true, {true, true, false, true}},
        {3, Local::kHostPresenter, false, {false, false, false, false}},
        {3, Local::kBoss, false, {false, false, true, true}},
        {4, Local::kHostPresenter, false, {true, true, true, false}},
        {4, Local::kHostPresenter, true, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", local " +
                     std::to_string(static_cast<int>(c.local)) +
                     (c.userSpeaks ? ", speaking" : ""));
        SimulatedEngine& engine = StartPanel(c.local == Local::kHostPresenter, c.mode);
        Join(engine, {5});
        if (c.local == Local::kBoss) {
            EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
        }
        if (c.userSpeaks) engine.SetSpeaking(5, 1);
        engine.LockUserVideo(5, 1);
        Reload(engine);
        Show(5, 1);
        // Opening the channel turned the user's video on.
        engine.SetRemoteVideo(5, 0, 0);
        Reload(engine);
        m_pVideo->OnUsersStateChanged(0);
        VideoWnd* window = Window(5);
        ASSERT_NE(window, nullptr);
        const Enabled shown{window->IsToolEnabled(VideoWnd::ID_TOOL_VIDEO),
                            window->IsToolEnabled(VideoWnd::ID_TOOL_AUDIO),
                            window->IsToolEnabled(VideoWnd::ID_TOOL_LOCK),
                            window->IsToolEnabled(VideoWnd::ID_TOOL_CLOSE)};
        EXPECT_TRUE(shown == c.enabled) << shown.video << shown.audio << shown.lock << shown.fourth;
        // Locked, video off, audio on.
        EXPECT_TRUE(window->IsToolPressed(VideoWnd::ID_TOOL_LOCK));
        EXPECT_TRUE(window->IsToolPressed(VideoWnd::ID_TOOL_VIDEO));
        EXPECT_FALSE(window->IsToolPressed(VideoWnd::ID_TOOL_AUDIO));
        EXPECT_TRUE(window->IsToolShown(VideoWnd::ID_TOOL_LOCKED));
        TearDown();
        SetUp();
    }
}

// ---- rotation lists
// ------------------------------------------------------------------------------

TEST_F(PanelModelTest, ARotationListPlacesItsEntriesAndDropsTheRest) {
    SimulatedEngine& engine = EnterWith({5, 6, 7});
    const tagRotationVideoPosition first[] = {{5, 0, 1}, {6, 0, 2}, {7, 0, 3}};
    m_pVideo->RotationVideoNtf(first, 3);
    for (int id : {5, 6, 7}) m_pVideo->ActivateVideoNtf(id, 0);
    EXPECT_EQ(m_pPanel->CellUsers(), (Ints{5, 6, 7, 0}));
    VideoWnd* dropped = Window(5);

    Clear(engine);
    const int sorted = m_pPanel->m_nSorted;
    const tagRotationVideoPosition second[] = {{7, 0, 1}, {6, 0, 2}};
    m_pVideo->RotationVideoNtf(second, 2);
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
    EXPECT_TRUE(m_pVideo->GetPool().Holds(dropped));
    EXPECT_EQ(m_pPanel->CellUsers(), (Ints{7, 6, 0, 0}));
    EXPECT_TRUE(Window(7)->IsShown());
    // Windows shown again: the panel sorts its cells.
    EXPECT_EQ(m_pPanel->m_nSorted, sorted + 1);
}

// Entries without a cell of this panel: a cell number of 0, one beyond the
// cells, more entries than cells. Their windows go; nothing is written before
// the first cell.
TEST_F(PanelModelTest, EntriesOutsideThePanelsCellsLoseTheirWindows) {
    const struct {
        const char* name;
        int layout;
        std::vector<tagRotationVideoPosition> entries;
        Ints kept;
        Values closed;
    } cases[] = {
        {"cell 0", 10307, {{5, 0, 1}, {6, 0, 0}}, {5}, {{7, 0}, {6, 0}}},
        {"more entries than cells",
         10306,
         {{5, 0, 1}, {6, 0, 0}, {7, 0, 3}},
         {5},
         {{6, 0}, {7, 0}}},
        {"all out of range",
         10306,
         {{6, 0, 0}, {5, 0, 4}, {7, 0, 3}},
         {},
         {{6, 0}, {5, 0}, {7, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedEngine& engine = EnterWith({5, 6, 7});
        Show(5, 1);
        Show(6, 2);
        Show(7, 3);
        m_pPanel->SetLayout(c.layout);
        Clear(engine);
        m_pVideo->RotationVideoNtf(c.entries.data(), static_cast<int>(c.entries.size()));
        EXPECT_EQ(Shown(), c.kept);
        EXPECT_EQ(m_pPanel->Windows().size(), c.kept.size());
        EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), c.closed);
        for (VideoWnd* window : m_pPanel->Windows()) EXPECT_GE(window->GetCellPos(), 0);
        TearDown();
        SetUp();
    }
    // A list that holds nothing, or a negative count: every window goes.
    SimulatedEngine& engine = EnterWith({5});
    Show(5, 1);
    Clear(engine);
    m_pVideo->RotationVideoNtf(nullptr, 3);
    m_pVideo->RotationVideoNtf(nullptr, -1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
}

// A rotation layout waits for the next rotation list, which applies it with
// the list; layout 4 ("Slide") applies at once, also for a presenter.
TEST_F(PanelModelTest, PendingLayoutsWaitForTheRotationList) {
    SimulatedEngine& engine = EnterWith({5, 6});
    engine.MakePresenter(5);
    Reload(engine);
    Show(5, 1);
    Show(6, 2);
    m_pVideo->RotationLayoutNtf(7);
    m_pVideo->RotationLayoutNtf(8);
    EXPECT_EQ(m_pVideo->GetPendingLayouts(), (Ints{7, 8}));
    m_sink.Drain();
    EXPECT_TRUE(m_sink.m_commands.empty());
    // An empty list does not apply it.
    m_pVideo->RotationVideoNtf(nullptr, 0);
    EXPECT_EQ(m_pVideo->GetPendingLayouts(), (Ints{7, 8}));
    EXPECT_EQ(Shown(), (Ints{5, 6}));

    Clear(engine);
    const tagRotationVideoPosition list[] = {{6, 0, 1}};
    m_pVideo->RotationVideoNtf(list, 1);
    m_sink.Drain();
    // The newest layout ("4 Video") is posted and the list emptied; the
    // dropped window was not taken off the panel first.
    EXPECT_EQ(m_sink.m_commands, (std::vector<MenuCommand>{{10307, 100, 0}}));
    EXPECT_TRUE(m_pVideo->GetPendingLayouts().empty());
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
    EXPECT_EQ(Window(6)->GetCellPos(), 0);

    m_sink.m_commands.clear();
    m_pVideo->RotationLayoutNtf(4);
    m_sink.Drain();
    EXPECT_EQ(m_sink.m_commands, (std::vector<MenuCommand>{{10303, 100, 0}}));
    EXPECT_TRUE(m_pVideo->GetPendingLayouts().empty());
}

TEST_F(PanelModelTest, APresenterKeepsNoPendingLayoutsButTakesSlideAtOnce) {
    EnterWith({5});  // the local user presents
    m_pVideo->RotationLayoutNtf(7);
    EXPECT_TRUE(m_pVideo->GetPendingLayouts().empty());
    m_pVideo->RotationLayoutNtf(4);
    m_sink.Drain();
    EXPECT_EQ(m_sink.m_commands, (std::vector<MenuCommand>{{10303, 100, 0}}));
}

// The boss's list: an empty one is filled from the room, a black-listed one
// is renumbered by its cells.
TEST_F(PanelModelTest, TheBossFillsUpAndRenumbers) {
    SimulatedEngine& engine = EnterWith({5, 6, 7}, 10307, 3);
    EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
    engine.SetSpeaking(6, 1);
    engine.LockUserVideo(7, 1);
    Reload(engine);

    std::vector<tagRotationVideoPosition> filled{{5, 0, 1}};
    m_pVideo->FillUpEntries(filled, 3);
    ASSERT_EQ(filled.size(), 3u);
    EXPECT_EQ(filled[1].userId, 6);  // speaking first
    EXPECT_EQ(filled[2].userId, 7);  // then locked
    for (size_t i = 0; i < filled.size(); ++i) EXPECT_EQ(filled[i].cell, i + 1);
    filled.resize(1);
    m_pVideo->FillUpEntries(filled, 9);
    EXPECT_EQ(filled.size(), 4u);  // the room has four users

    const uint16_t blocked[] = {9};
    BlackList::Instance()->SetIds(blocked, 1);
    BlackList::Instance()->Stop();
    const int sorted = m_pPanel->m_nSorted;
    const tagRotationVideoPosition list[] = {{5, 0, 3}, {6, 0, 1}};
    m_pVideo->RotationVideoNtf(list, 2);
    EXPECT_EQ(Window(6)->GetCellPos(), 0);
    EXPECT_EQ(Window(5)->GetCellPos(), 1);
    EXPECT_EQ(m_pPanel->m_nSorted, sorted + 1);
    EXPECT_FALSE(BlackList::Instance()->IsRunning());
}

// ---- the lock toggle and the local video
// ----------------------------------------------------------

TEST_F(PanelModelTest, TheLockToggleFollowsTheWindowsLock) {
    SimulatedEngine& engine = EnterWith({5, 6}, 10305);
    Show(5, 1);
    AbsCmdArgs toggle(VideoPanelModel::kToggleLockCmd, 5);
    m_pVideo->DoCooperation(&toggle);
    EXPECT_TRUE(Window(5)->IsToolPressed(VideoWnd::ID_TOOL_LOCK));
    m_pVideo->DoCooperation(&toggle);
    EXPECT_FALSE(Window(5)->IsToolPressed(VideoWnd::ID_TOOL_LOCK));
    EXPECT_EQ(engine.Journal().ValuesOf("LockUserVideo"), (Values{{5, 1}, {5, 0}}));

    // A video not shown on a full panel: it is locked, the first shown one unlocked.
    Clear(engine);
    AbsCmdArgs other(VideoPanelModel::kToggleLockCmd, 6);
    m_pVideo->DoCooperation(&other);
    EXPECT_EQ(engine.Journal().ValuesOf("LockUserVideo"), (Values{{6, 1}, {5, 0}}));
    // Arguments of another form do nothing.
    Clear(engine);
    TAbsCmdArgs<std::tuple<int, int>> pair(VideoPanelModel::kToggleLockCmd, 5, 1);
    m_pVideo->DoCooperation(&pair);
    EXPECT_EQ(engine.Journal().Count("LockUserVideo"), 0u);
}

// The commands the panel's windows send through the presentation, one
// engine call each.
TEST_F(PanelModelTest, TheWindowsCommandsReachTheEngine) {
    SimulatedEngine& engine = EnterWith({5});
    const struct {
        const char* operation;
        std::function<bool()> send;
        Values values;
    } cases[] = {
        {"SetRemoteVideo",
         [&] { return m_videoPresentation.SetRemoteVideo(5, false); },
         {{5, 0, 0}}},
        {"SetRemoteAudio", [&] { return m_videoPresentation.SetRemoteAudio(5, true); }, {{5, 1}}},
        {"SetSpeaking", [&] { return m_videoPresentation.TakeFloor(5); }, {{5, 0}}},
        {"LockUserVideo", [&] { return m_videoPresentation.LockVideo(5, true); }, {{5, 1}}},
        {"CloseSecondVideoFor", [&] { return m_videoPresentation.CloseSecondVideo(5); }, {{5, 0}}},
        {"HideUserVideo",
         [&] { return m_videoPresentation.HideVideo(5, 0, true); },
         {{5, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        Clear(engine);
        EXPECT_TRUE(c.send());
        EXPECT_EQ(engine.Journal().ValuesOf(c.operation), c.values);
    }
    // The remote video also sets the user's rendering.
    Clear(engine);
    m_videoPresentation.SetRemoteVideo(5, true);
    EXPECT_EQ(engine.Journal().Count("ShowRender") + engine.Journal().Count("HideRender"), 1u);
    // A refused command is reported.
    engine.Faults().FailOperation("LockUserVideo");
    EXPECT_FALSE(m_videoPresentation.LockVideo(5, false));

    m_videoPresentation.PreallocateWindows(3);
    EXPECT_EQ(m_pVideo->GetPool().GetCount(), 3u);
    Show(5, 1);
    m_videoPresentation.ClearAllWindows();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Waiting(), Ints{5});
}

TEST_F(PanelModelTest, TheLocalVideoBeforeTheCameraRunsIsNotBound) {
    SimulatedEngine& engine = EnterWith({5});
    State().SetVideoDeviceStarted(false);
    EXPECT_TRUE(m_pVideo->ShowVideRender(0, kOwnId, nullptr));
    Show(kOwnId, 1);
    EXPECT_EQ(Shown(), Ints{kOwnId});
    // Only the channel's opening bound the window; showing it did not.
    EXPECT_EQ(engine.Journal().ValuesOf("BindRender"), (Values{{kOwnId, 0, 1}}));
    Clear(engine);
    m_pVideo->ActivateVideoNtf(kOwnId, 0);
    EXPECT_EQ(engine.Journal().Count("BindRender"), 0u);
    EXPECT_EQ(engine.Journal().Count("ShowRender"), 0u);
    // Once it runs, a window is needed.
    State().SetVideoDeviceStarted(true);
    EXPECT_FALSE(m_pVideo->ShowVideRender(0, kOwnId, nullptr));
    EXPECT_EQ(popup_test::TakeAssertions(), std::vector<std::string>{"pWnd"});
    EXPECT_TRUE(m_pVideo->ShowVideRender(0, kOwnId, Window(kOwnId)));
    EXPECT_EQ(engine.Journal().ValuesOf("BindRender"), (Values{{kOwnId, 0, 1}}));
}

// While the session allows no video the local video stays dark for the others.
TEST_F(PanelModelTest, TheLocalVideoStaysDarkWhileTheSessionAllowsNone) {
    SimulatedEngine& engine = EnterWith({5});
    State().m_bSessionVideoEnabled = false;
    Show(kOwnId, 1);
    Show(5, 2);
    EXPECT_EQ(engine.Journal().ValuesOf("SetUserVideoState"),
              (Values{{kOwnId, 0, 1, 0}, {kOwnId, 0, 1, 0}}));
}

// A channel the engine does not open leaves the window waiting for the next
// refill; the mode object reports the refusal.
TEST_F(PanelModelTest, AChannelTheEngineRefusesWaits) {
    SimulatedEngine& engine = EnterWith({5});
    engine.Faults().FailOperation("OpenVideoPanel");
    m_pVideo->PlaceUserVideo(5, 0, true, 1);
    EXPECT_EQ(Waiting(), Ints{5});
    EXPECT_TRUE(Opened().empty());
    engine.Faults().FailOperation("OpenVideoPanel", false);
    m_pVideo->Relayout();
    EXPECT_EQ(Opened(), Ints{5});
}

TEST_F(PanelModelTest, TheActiveSpeakerIsMarkedInEveryList) {
    EnterWith({5, 6});
    Show(5, 1);
    m_pVideo->PlaceUserVideo(6, 0, false, 2);
    m_pVideo->ActiveSpeakerNtf(6);
    EXPECT_TRUE(Window(6)->IsActiveSpeaker());
    EXPECT_TRUE(Window(6)->IsTitleMarked());
    EXPECT_FALSE(Window(5)->IsActiveSpeaker());
    m_pVideo->ActiveSpeakerNtf(5);
    EXPECT_TRUE(Window(5)->IsTitleMarked());
    EXPECT_FALSE(Window(6)->IsActiveSpeaker());
    EXPECT_EQ(m_pPanel->m_hints, (Ints{6, 5}));
}

}  // namespace
