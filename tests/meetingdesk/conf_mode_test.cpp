// The conference modes over the engine stand-in, with the video panel model
// on a test panel: each mode object's handling of a video through the three
// lists and the pool, the floor, a presenter change, an exit and leaving the
// mode; the mode states' menus on real menus and their media policies; the
// mode handlers' closing of videos and their layout command.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "recording_frame_view.h"
#include "logic/conf_mode_state.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/frame_events.h"
#include "video_panel_test_env.h"

namespace {

using namespace video_test;
using Ints = std::vector<int>;
using Calls = std::vector<std::string>;

std::string ModeName(const ::testing::TestParamInfo<int>& info) {
    return "Mode" + std::to_string(info.param);
}

// ---- the mode objects ------------------------------------------------------------------

class ModeObjectTest : public VideoPanelTest, public ::testing::WithParamInterface<int> {
protected:
    // The local user (host and presenter) with User 5 and User 6 in the room.
    SimulatedEngine& EnterMode() {
        SimulatedEngine& engine = StartPanel(true, GetParam());
        Join(engine, {5, 6});
        Clear(engine);
        return engine;
    }
    void Speaking(SimulatedEngine& engine, int userId, bool on) {
        engine.SetSpeaking(userId, on ? 1 : 0);
        Reload(engine);
    }
};

TEST_P(ModeObjectTest, AVideoGoesThroughTheListsAndBackToThePool) {
    const int mode = GetParam();
    SimulatedEngine& engine = EnterMode();
    m_pVideo->PreallocateWindows(2);
    ASSERT_NE(m_pVideo->GetModeObject(), nullptr);
    EXPECT_EQ(m_pVideo->GetModeObject()->GetCurrentMode(), mode);
    ASSERT_EQ(m_pVideo->GetPool().GetCount(), 2u);

    // Placed: a pooled window waits for its channel.
    m_pVideo->PlaceUserVideo(5, 0, false, 2);
    EXPECT_EQ(Waiting(), Ints{5});
    VideoWnd* window = Window(5);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_pVideo->GetPool().GetCount(), 1u);
    // Placed again: the same window only moves.
    m_pVideo->PlaceUserVideo(5, 0, false, 3);
    EXPECT_EQ(Window(5), window);
    EXPECT_EQ(window->GetCellPos(), 2);
    EXPECT_EQ(Waiting(), Ints{5});
    EXPECT_EQ(m_pVideo->GetPool().GetCount(), 1u);
    EXPECT_EQ(m_pPanel->m_nCreated, 2);

    // The channel opens: the third list.
    m_pVideo->Relayout();
    EXPECT_EQ(Opened(), Ints{5});
    EXPECT_TRUE(Waiting().empty());
    EXPECT_EQ(engine.Journal().ValuesOf("OpenVideoPanel"), (Values{{5, 0, 0, 1}}));
    // Boss/Secretary asks the engine for the other participant's channel too.
    EXPECT_EQ(engine.Journal().ValuesOf("OpenVideoChannel"),
              mode == 3 ? (Values{{5, 0, 1}}) : Values{});
    // The video runs: the window takes its cell.
    m_pVideo->ActivateVideoNtf(5, 0);
    EXPECT_EQ(Shown(), Ints{5});
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(m_pPanel->CellUsers(), (Ints{0, 0, 5, 0}));
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(engine.Snapshot().renderBindings.count({5, 0}), 1u);

    // The engine closed the channel: Video Conference keeps the window.
    Clear(engine);
    m_pVideo->CloseVideoChannelNtf(5, 0, true);
    if (mode == 4) {
        EXPECT_EQ(Shown(), Ints{5});
        EXPECT_TRUE(m_pPanel->Holds(window));
        EXPECT_EQ(engine.Journal().Count("CloseVideoPanel"), 0u);
        return;
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(m_pPanel->Holds(window));
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(m_pVideo->GetPool().Holds(window));
    EXPECT_EQ(window->GetRenderId(), 0);
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
    EXPECT_EQ(engine.Journal().ValuesOf("BindRender"), (Values{{5, 0, 0}}));
    EXPECT_EQ(engine.Snapshot().renderBindings.count({5, 0}), 0u);
}

// Granting and revoking the floor: the own buttons by mode, and whose video
// a revocation closes.
TEST_P(ModeObjectTest, TheFloorGrantedAndRevoked) {
    const int mode = GetParam();
    const struct {
        int mode;
        Calls granted;
        Calls revoked;
        bool closesOthers;
    } table[] = {
        {0, {"Command 2 5", "Command 3 5"}, {"Command 2 4", "Command 3 4"}, true},
        {1, {"Command 3 5", "Command 2 5"}, {"Command 3 4", "Command 2 4"}, true},
        {3, {"Command 2 5", "Command 3 5"}, {"Command 2 4", "Command 3 4"}, false},
        {4, {"Command 3 5"}, {"Command 3 4"}, false},
    };
    const auto row = std::find_if(std::begin(table), std::end(table),
                                  [mode](const auto& r) { return r.mode == mode; });
    ASSERT_NE(row, std::end(table));
    SimulatedEngine& engine = EnterMode();
    Speaking(engine, 5, true);
    Show(5, 1);
    ASSERT_EQ(Shown(), Ints{5});

    Speaking(engine, kOwnId, true);
    m_view.m_calls.clear();
    m_pVideo->SpeakerChangedNtf(kOwnId, true);
    EXPECT_EQ(m_view.Buttons(), row->granted);
    Speaking(engine, kOwnId, false);
    m_view.m_calls.clear();
    m_pVideo->SpeakerChangedNtf(kOwnId, false);
    EXPECT_EQ(m_view.Buttons(), row->revoked);

    Speaking(engine, 5, false);
    Clear(engine);
    m_pVideo->SpeakerChangedNtf(5, false);
    EXPECT_EQ(Shown(), row->closesOthers ? Ints{} : Ints{5});
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"),
              row->closesOthers ? (Values{{5, 0}}) : Values{});
    // Another participant's floor never touches the own buttons.
    EXPECT_TRUE(m_view.Buttons().empty());
}

// Only a speaking boss who starts presenting in a grid view sizes the camera
// anew, and only in Boss/Secretary.
TEST_P(ModeObjectTest, APresenterChangeSizesTheBossCameraOnlyInBossSecretary) {
    SimulatedEngine& engine = EnterMode();
    EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
    Speaking(engine, kOwnId, true);
    State().SetViewId(10307);
    Clear(engine);
    m_pVideo->OnPresenterChanged(kOwnId, true);
    EXPECT_EQ(engine.Journal().Count("SetChannelVideoParams"), GetParam() == 3 ? 1u : 0u);
    // Another user's change: nothing in any mode.
    Clear(engine);
    m_pVideo->OnPresenterChanged(5, true);
    EXPECT_EQ(engine.Journal().Count("SetChannelVideoParams"), 0u);
}

TEST_P(ModeObjectTest, AParticipantsExitRemovesTheVideo) {
    SimulatedEngine& engine = EnterMode();
    Show(5, 1);
    Show(6, 2);
    VideoWnd* window = Window(5);
    Clear(engine);
    m_pVideo->ParticipantExitNtf(5);
    EXPECT_EQ(Shown(), Ints{6});
    EXPECT_TRUE(m_pVideo->GetPool().Holds(window));
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{5, 0}}));
    EXPECT_EQ(engine.Journal().ValuesOf("ReleaseVideoPanel"), (Values{{5, 0}}));
}

// Another mode's object takes over: Video Conference drops the videos of
// those who do not speak, Boss/Secretary every video, with a new rotation.
TEST_P(ModeObjectTest, LeavingTheMode) {
    const int mode = GetParam();
    SimulatedEngine& engine = EnterMode();
    Speaking(engine, 6, true);
    Show(5, 1);
    Show(6, 2);
    const IClientVideoRotation* rotation = m_pVideo->GetRotation();
    Clear(engine);
    m_view.m_calls.clear();
    m_pVideo->SetModeObject(CreateConfMode(mode == 1 ? 0 : 1, m_pVideo.get()));
    const Ints expected = mode == 3 ? Ints{} : mode == 4 ? Ints{6} : Ints{5, 6};
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(m_pPanel->Windows().size(), expected.size());
    EXPECT_EQ(m_pVideo->GetRotation() != rotation, mode == 3);
    EXPECT_EQ(m_view.Has("Tool 1 1"), mode == 3);
}

TEST_P(ModeObjectTest, AnOpenOfAVideoWithoutThePanelIsAnError) {
    EnterMode();
    m_videoPresentation.Detach(0);
    m_pVideo->CreateHostControlNtf();
    m_sink.m_lines.clear();
    m_pVideo->PlaceUserVideo(5, 0, true, 1);
    m_sink.Drain();
    EXPECT_TRUE(Waiting().empty());
    ASSERT_EQ(m_sink.m_lines.size(), 1u);
    EXPECT_NE(m_sink.m_lines[0].first.find("Occur exception when open video"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ModeObjectTest, ::testing::Values(0, 1, 3, 4), ModeName);

class ModeRulesTest : public VideoPanelTest {};

TEST_F(ModeRulesTest, ABossNeverLosesAVideoButToAnExit) {
    SimulatedEngine& engine = StartPanel(false, 3);
    Join(engine, {5, 6});
    EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
    Reload(engine);
    Show(5, 1);
    Show(6, 2);
    Clear(engine);
    m_pVideo->CloseVideoChannelNtf(5, 0, true);
    m_pVideo->SpeakerChangedNtf(5, false);
    EXPECT_EQ(Shown(), (Ints{5, 6}));
    EXPECT_EQ(engine.Journal().Count("CloseVideoPanel"), 0u);
    m_pVideo->ParticipantExitNtf(6);
    EXPECT_EQ(Shown(), Ints{5});
}

// Interactive: the second video goes with the floor when no other speaker is
// left and the conference has the third video.
TEST_F(ModeRulesTest, InteractiveWithThirdVideoClosesBothChannels) {
    const struct {
        bool thirdVideo;
        int otherSpeakers;
        Values closed;
    } cases[] = {
        {true, 0, {{5, 0}, {5, 1}}},
        {true, 1, {{5, 0}, {5, 1}}},
        {false, 0, {{5, 0}}},
        {true, 2, {{5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.thirdVideo ? "third video, " : "no third video, ") +
                     std::to_string(c.otherSpeakers) + " other speakers");
        SimulatedEngine& engine = StartPanel(false, 1);
        Session().SetThirdVideo(c.thirdVideo);
        Join(engine, {5, 6, 7});
        for (int i = 0; i < c.otherSpeakers; ++i) engine.SetSpeaking(6 + i, 1);
        Reload(engine);
        Show(5, 1);
        m_pVideo->PlaceUserVideo(5, 1, true, 2);
        m_pVideo->ActivateVideoNtf(5, 1);
        ASSERT_EQ(m_pVideo->GetShownList().GetCount(), 2u);
        Clear(engine);
        m_pVideo->SpeakerChangedNtf(5, false);
        EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), c.closed);
        TearDown();
        SetUp();
    }
}

TEST(ConfModeObjects, OnlyTheFourModesHaveAnObject) {
    for (int mode : {-1, 2, 5, 11001}) EXPECT_EQ(CreateConfMode(mode, nullptr), nullptr) << mode;
    for (int mode : {0, 1, 3, 4}) {
        std::unique_ptr<AbsConfMode> object(CreateConfMode(mode, nullptr));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetCurrentMode(), mode);
    }
}

// ---- the mode states: menus ---------------------------------------------------------------

TEST(ConfModeMenus, MenuIdsAndPositions) {
    const std::pair<int, int> ids[] = {{11000, 0}, {11001, 0}, {11002, 1}, {11003, 4},
                                       {11004, 3}, {0, 0},     {10301, 0}};
    for (const auto& [id, mode] : ids) EXPECT_EQ(ConfModeFromMenuId(id), mode) << id;
    wxMenu menu;
    for (int id : {11000, 11002, 11004, 11003})
        menu.AppendRadioItem(id, wxString::Format("%d", id));
    EXPECT_EQ(FindMenuItemPosition(&menu, 11000), 0);
    EXPECT_EQ(FindMenuItemPosition(&menu, 11004), 2);
    EXPECT_EQ(FindMenuItemPosition(&menu, 11003), 3);
    EXPECT_EQ(FindMenuItemPosition(&menu, 11001), -1);
    EXPECT_EQ(FindMenuItemPosition(nullptr, 11000), -1);
}

// The popup's lists as they were handed over.
class RecordingPopup : public IViewSelPopup {
public:
    void SetAvailableViews(const std::vector<int>& positions) override {
        m_available.push_back(positions);
    }
    int SetHitCounts(const std::vector<int>& positions) override {
        m_hits.push_back(positions);
        return static_cast<int>(positions.size());
    }
    std::vector<std::vector<int>> m_available;
    std::vector<std::vector<int>> m_hits;
};

class ModeMenuTest : public VideoPanelTest {
protected:
    // The frame's "Conference Mode" menu in its order.
    static std::unique_ptr<wxMenu> ModeMenu() {
        auto menu = std::make_unique<wxMenu>();
        for (int id : {11000, 11002, 11004, 11003})
            menu->AppendRadioItem(id, wxString::Format("%d", id));
        return menu;
    }
    static std::unique_ptr<wxMenu> LayoutMenu() {
        auto menu = std::make_unique<wxMenu>();
        for (int id = 10300; id <= 10313; ++id) menu->Append(id, wxString::Format("%d", id));
        return menu;
    }
    static Ints Enabled(wxMenu& menu) {
        Ints ids;
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (item->IsEnabled()) ids.push_back(item->GetId());
        return ids;
    }
    static Ints Checked(wxMenu& menu) {
        Ints ids;
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (item->IsChecked()) ids.push_back(item->GetId());
        return ids;
    }
};

TEST_F(ModeMenuTest, TheModeItemsAreTheHostsAndTheCurrentOneIsChecked) {
    const std::pair<int, int> itemOf[] = {{0, 11000}, {1, 11002}, {3, 11004}, {4, 11003}};
    for (const bool host : {false, true}) {
        for (const auto& [mode, item] : itemOf) {
            SCOPED_TRACE((host ? "host, mode " : "participant, mode ") + std::to_string(mode));
            StartPanel(host, mode);
            std::unique_ptr<wxMenu> menu = ModeMenu();
            // Another mode was checked before.
            menu->Check(item == 11000 ? 11003 : 11000, true);
            ConfModeStateContext context;
            context.SetMode(mode);
            EXPECT_EQ(context.UpdateMenu(menu.get(), nullptr, 0), 1);
            EXPECT_EQ(Enabled(*menu), host ? (Ints{11000, 11002, 11004, 11003}) : Ints{});
            EXPECT_EQ(Checked(*menu), Ints{item});
            TearDown();
            SetUp();
        }
    }
    ConfModeStateContext none;
    none.SetMode(2);
    EXPECT_EQ(none.GetState(), nullptr);
    std::unique_ptr<wxMenu> menu = ModeMenu();
    EXPECT_EQ(none.UpdateMenu(menu.get(), nullptr, 0), 0);
}

// Boss/Secretary's layout menu by role, with the ZEL session's second list.
TEST_F(ModeMenuTest, BossSecretaryRestrictsTheLayoutsByRole) {
    enum class Role { kBoss, kHostPresenter, kOther };
    const struct {
        Role role;
        int tier;
        bool zel;
        Ints enabled;
        Ints offered;  // empty: the popup keeps the family's list
        Ints second;   // empty: no second list of its own
    } cases[] = {
        {Role::kBoss,
         0,
         false,
         {10300, 10301, 10302, 10304, 10305, 10306, 10307, 10313},
         {1, 2, 5, 4, 13, 6, 7},
         {}},
        {Role::kBoss,
         3,
         false,
         {10300, 10301, 10302, 10304, 10305, 10306, 10307, 10308, 10309, 10313},
         {1, 2, 5, 4, 13, 6, 7, 8, 9},
         {}},
        {Role::kBoss,
         0,
         true,
         {10300, 10301, 10302, 10304, 10305, 10306, 10307, 10313},
         {1, 2, 5, 4, 13, 6, 7},
         {9}},
        {Role::kHostPresenter, 0, false, {10301, 10304, 10305, 10306}, {5, 4, 6, 1}, {}},
        {Role::kHostPresenter, 0, true, {10301, 10304, 10305, 10306}, {5, 4, 6, 1}, {}},
        {Role::kOther,
         0,
         false,
         {10300, 10301, 10302, 10303, 10304, 10305, 10306, 10307, 10311, 10313},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("role " + std::to_string(static_cast<int>(c.role)) + ", tier " +
                     std::to_string(c.tier) + (c.zel ? ", ZEL" : ""));
        SimulatedEngine& engine = StartPanel(c.role == Role::kHostPresenter, 3);
        Session().SetVideoQuality(c.tier);
        Session().SetCustomSession(c.zel ? "ZEL" : "");
        if (c.role == Role::kBoss) {
            EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
            Reload(engine);
        }
        std::unique_ptr<wxMenu> menu = LayoutMenu();
        RecordingPopup popup;
        ConfModeStateContext context;
        context.SetMode(3);
        EXPECT_EQ(context.UpdateMenu(menu.get(), &popup, 1), 1);
        EXPECT_EQ(Enabled(*menu), c.enabled);
        // The family's list first, then the role's.
        ASSERT_EQ(popup.m_available.size(), c.offered.empty() ? 1u : 2u);
        if (!c.offered.empty()) {
            EXPECT_EQ(popup.m_available.back(), c.offered);
        }
        EXPECT_LE(popup.m_available.back().size(), 9u);
        // The family keeps no list of its own for this mode.
        ASSERT_EQ(popup.m_hits.size(), c.second.empty() ? 0u : 1u);
        if (!c.second.empty()) {
            EXPECT_EQ(popup.m_hits.back(), c.second);
        }
        TearDown();
        SetUp();
    }
}

// ---- the mode states: media policies ---------------------------------------------------------

// What the own user may send, by mode and role: the devices' states to the
// engine, the flags to the model's hooks.
TEST_F(ModeRulesTest, EachStatesMediaPolicy) {
    enum class Role { kParticipant, kSpeaking, kHost, kSecretary };
    const struct {
        int mode;
        Role role;
        Calls hooks;
    } cases[] = {
        {0, Role::kParticipant, {"Video 0 0 1", "Audio 0 1"}},
        {0, Role::kSpeaking, {"Video 0 1 1", "Audio 1 1"}},
        {0, Role::kHost, {"Video 0 1 1", "Audio 1 1"}},
        {1, Role::kParticipant, {"Video 0 1 1", "Audio 1 1"}},
        {4, Role::kParticipant, {"Video 0 1 1", "Audio 0 1"}},
        {4, Role::kSpeaking, {"Video 0 1 1", "Audio 1 1"}},
        {3, Role::kParticipant, {"Audio 0 1", "Video 0 0 1"}},
        {3, Role::kSpeaking, {"Video 0 1 1", "Audio 1 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", role " +
                     std::to_string(static_cast<int>(c.role)));
        SimulatedEngine& engine = StartPanel(c.role == Role::kHost, c.mode);
        // The own camera and microphone are open and heard.
        engine.SetLocalAudio(1, 0);
        engine.SetLocalVideo(0, 1, 0);
        engine.SetRemoteAudio(kOwnId, 1);
        engine.SetRemoteVideo(kOwnId, 0, 1);
        if (c.role == Role::kSpeaking) engine.SetSpeaking(kOwnId, 1);
        Reload(engine);
        Clear(engine);
        m_pVideo->GetModeObject()->ApplyMediaPolicy();
        EXPECT_EQ(engine.Journal().ValuesOf("ReportDeviceState"), (Values{{1, 1, 0}}));
        EXPECT_EQ(m_pVideo->m_hooks, c.hooks);
        // A camera that did not start is never permitted.
        State().SetVideoDeviceStarted(false);
        m_pVideo->m_hooks.clear();
        Clear(engine);
        m_pVideo->GetModeObject()->ApplyMediaPolicy();
        EXPECT_EQ(engine.Journal().ValuesOf("ReportDeviceState"), (Values{{1, 0, 0}}));
        EXPECT_TRUE(std::find(m_pVideo->m_hooks.begin(), m_pVideo->m_hooks.end(), "Video 0 1 1") ==
                    m_pVideo->m_hooks.end());
        TearDown();
        SetUp();
    }
}

TEST_F(ModeRulesTest, NoPolicyWithoutTheModelOrWhenNotApplied) {
    SimulatedEngine& engine = StartPanel(true, 1);
    ConfModeStateContext context;
    context.SetMode(1);
    context.ApplyMediaPolicy(false, m_pVideo.get());
    context.ApplyMediaPolicy(true, nullptr);
    EXPECT_EQ(engine.Journal().Count("ReportDeviceState"), 0u);
    EXPECT_TRUE(m_pVideo->m_hooks.empty());
}

// The frame model's device refresh: the current mode's rule first, then the
// devices' states to the engine and the two device buttons.
TEST_F(ModeRulesTest, RefreshingTheDeviceCommandsAppliesTheModesRuleFirst) {
    SimulatedEngine& engine = StartPanel(false, 0);
    engine.SetLocalAudio(1, 0);
    engine.SetLocalVideo(0, 1, 0);
    Reload(engine);
    frame_test::RecordingFrameView view;
    FramePresentation presentation;
    auto model = std::make_unique<FrameModel>();
    presentation.Init(&view, model.get());
    State().SetAudioDeviceStarted(false);
    Clear(engine);
    model->RefreshDeviceCommands();
    EXPECT_EQ(m_pVideo->m_hooks, (Calls{"Video 0 0 1", "Audio 0 1"}))
        << "a plain participant of Host Control";
    EXPECT_EQ(engine.Journal().ValuesOf("ReportDeviceState"), (Values{{0, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(view.Buttons(), (std::vector<std::string>{"Command 3 4", "Command 2 5"}));
    presentation.Detach(0);
}

// ---- the mode handlers -------------------------------------------------------------------------

// The local user (not the host) and User 5 (the host) and User 6 are shown;
// the mode is changed here (enter) or announced by the engine (notify).
TEST_F(ModeRulesTest, TheHandlersCloseTheModesVideos) {
    const struct {
        int mode;
        bool here;
        Ints shown;
        Calls tools;  // the frame's tool state of the mode
        Calls hooks;
    } cases[] = {
        {0, true, {1}, {"Tool 5 1"}, {}},
        {0, false, {5}, {"Tool 5 1"}, {}},
        {1, true, {1, 5, 6}, {"Tool 5 1"}, {}},
        {1, false, {1, 5, 6}, {"Tool 5 1"}, {}},
        {4, true, {1, 5, 6}, {"Tool 5 1"}, {}},
        {4, false, {1, 5, 6}, {"Tool 5 1"}, {"Video 0 1 1", "Audio 0 1"}},
        {3, true, {}, {"Tool 5 0"}, {}},
        {3, false, {}, {"Tool 5 0", "Command 2 4", "Command 2 4"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.here ? " chosen here" : " announced"));
        // The conference runs in another mode until the change.
        SimulatedEngine& engine = StartPanel(false, c.mode == 1 ? 0 : 1);
        Join(engine, {5, 6});
        EXPECT_TRUE(engine.GiveRole(5, kRoleHost));
        Reload(engine);
        Show(kOwnId, 1);
        Show(5, 2);
        Show(6, 3);
        const IClientVideoRotation* rotation = m_pVideo->GetRotation();
        State().SetConfMode(c.mode);
        Clear(engine);
        m_pVideo->SwitchMode(c.mode, c.here);
        ASSERT_NE(m_pVideo->GetModeObject(), nullptr);
        EXPECT_EQ(m_pVideo->GetModeObject()->GetCurrentMode(), c.mode);
        Ints shown = Shown();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m_view.Buttons(), c.tools);
        EXPECT_EQ(m_pVideo->m_hooks, c.hooks);
        // Boss/Secretary chosen here starts with a rotation of its own.
        EXPECT_EQ(m_pVideo->GetRotation() != rotation, c.mode == 3 && c.here);
        TearDown();
        SetUp();
    }
}

// A change for another mode's handler does nothing; a host's own change
// announced back by the engine does not reach the handlers twice.
TEST_F(ModeRulesTest, AHandlerActsOnlyForItsModeAndTheHostsOwnChangeOnce) {
    SimulatedEngine& engine = StartPanel(true, 1);
    Join(engine, {5});
    Show(5, 1);
    const AbsConfMode* object = m_pVideo->GetModeObject();
    HostControlModeHandler handler(&m_pVideo->GetWaitingList(), &m_pVideo->GetShownList(),
                                   &m_pVideo->GetOpenedList(), m_pVideo.get());
    handler.OnModeChanged(4, true);
    EXPECT_EQ(m_pVideo->GetModeObject(), object);
    m_pVideo->OnModeChanged(0);
    EXPECT_EQ(m_pVideo->GetModeObject(), object);
    EXPECT_EQ(Shown(), Ints{5});
}

TEST_F(ModeRulesTest, ALayoutChangeIsPostedToTheFrameWith100) {
    for (int mode : {0, 1, 3, 4}) {
        SCOPED_TRACE(mode);
        StartPanel(false, mode);
        m_pVideo->LayoutChangedNtf(8);
        EXPECT_TRUE(m_sink.m_commands.empty());  // queued, not run at once
        m_sink.Drain();
        EXPECT_EQ(m_sink.m_commands, (std::vector<MenuCommand>{{10307, 100, 0}}));
        TearDown();
        SetUp();
    }
}

// A boss who loses the flag keeps the videos of the boss and the speakers.
TEST_F(ModeRulesTest, ABossLosingTheFlagKeepsTheBossAndTheSpeakers) {
    SimulatedEngine& engine = StartPanel(false, 3);
    Join(engine, {5, 6, 7});
    EXPECT_TRUE(engine.MakeBoss(kOwnId, true));
    engine.SetSpeaking(5, 1);
    Reload(engine);
    Show(5, 1);
    Show(6, 2);
    Show(7, 3);
    // Another user's change, or gaining the flag: nothing.
    Clear(engine);
    m_pVideo->BossChangedNtf(6, false);
    m_pVideo->BossChangedNtf(kOwnId, true);
    EXPECT_EQ(engine.Journal().Count("CloseVideoPanel"), 0u);

    EXPECT_TRUE(engine.MakeBoss(kOwnId, false));
    EXPECT_TRUE(engine.MakeBoss(7, true));
    Reload(engine);
    Clear(engine);
    m_pVideo->BossChangedNtf(kOwnId, false);
    EXPECT_EQ(engine.Journal().ValuesOf("CloseVideoPanel"), (Values{{6, 0}}));
    EXPECT_EQ(Shown(), (Ints{5, 7}));
}

}  // namespace
