// The participant and role visitors over the engine stand-in, with the frame
// and participant list models and stand-ins for the video and misc panel
// models: the attention tables of messages 19 and 8 for the four roles of the
// local user, the boss hand-over, the mode change, the automatic answers, the
// name restore, which messages mark the participants stale and where the
// others lead.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "participant_test_env.h"
#include "logic/message_custom.h"

namespace {

using namespace participant_test;
using popup_test::LogText;
using Values = std::vector<std::vector<int64_t>>;
using Calls = std::vector<std::string>;

enum class Role { kParticipant, kPresenter, kHost, kHostPresenter };
const char* Name(Role role) {
    switch (role) {
        case Role::kParticipant:
            return "participant";
        case Role::kPresenter:
            return "presenter";
        case Role::kHost:
            return "host";
        case Role::kHostPresenter:
            return "host and presenter";
    }
    return "";
}

class RoleVisitorsTest : public ParticipantTest {
protected:
    // The local user in the role, with Ann (5) in the room.
    SimulatedEngine& EnterAs(Role role, int mode = 1) {
        const bool host = role == Role::kHost || role == Role::kHostPresenter;
        SimulatedEngine& engine = Start(host, mode);
        EXPECT_TRUE(engine.Join(5, "Ann"));
        if (role == Role::kPresenter) {
            EXPECT_TRUE(engine.MakePresenter(kOwnId));
        }
        if (role == Role::kHost) {
            EXPECT_TRUE(engine.MakePresenter(5));
        }
        Reload(engine);
        const std::shared_ptr<IUser> self = UserCollection::Instance()->GetSelf();
        EXPECT_EQ(self->IsHost(), host);
        EXPECT_EQ(self->IsPresenter(), role == Role::kPresenter || role == Role::kHostPresenter);
        Clear(engine);
        return engine;
    }
    // The attention button's calls (index 5) before the frame model's own
    // state fan-out, whose first call is for button 1.
    Calls AttentionCalls() const {
        Calls out;
        for (const auto& call : m_view.m_calls) {
            if (call.rfind("Tool 1 ", 0) == 0 || call.rfind("Command 1 ", 0) == 0) break;
            if (call.rfind("Check 5 ", 0) == 0 || call.rfind("Command 5 ", 0) == 0)
                out.push_back(call);
        }
        return out;
    }
    static void StatesChanged() {
        ParticipantStateChangedMsgArg record;
        const uint16_t ids[] = {kOwnId, 5};
        record.AddUserIds(2, ids);
        Dispatch(std::move(record));
    }
};

// Message 19 applies the attention state by the local user's roles.
TEST_F(RoleVisitorsTest, AttentionFollowsTheTableOfRoles) {
    const struct {
        Role role;
        bool on;
        Calls calls;
        bool audio;  // the local capture follows
    } cases[] = {
        {Role::kParticipant, true, {"Check 5 2"}, true},
        {Role::kParticipant, false, {"Command 5 0"}, true},
        {Role::kHostPresenter, true, {"Check 5 2", "Command 5 5"}, false},
        {Role::kHostPresenter, false, {"Check 5 3", "Command 5 0"}, false},
        {Role::kPresenter, true, {"Check 5 2"}, false},
        {Role::kPresenter, false, {"Check 5 3"}, false},
        {Role::kHost, true, {"Check 5 2", "Command 5 5"}, false},
        {Role::kHost, false, {"Command 5 0", "Check 5 3"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.role)) + (c.on ? " on" : " off"));
        SimulatedEngine& engine = EnterAs(c.role);
        State().m_nAttentionState = c.on ? 0 : 2;
        Dispatch(TAbsMesssageArg<BoolArgs>(kMsgAttention, BoolArgs(c.on)));
        EXPECT_EQ(m_view.Buttons(), c.calls);
        EXPECT_EQ(State().m_nAttentionState, c.on ? 2 : 0);
        EXPECT_EQ(engine.Journal().ValuesOf("EnableLocalAudio"),
                  c.audio ? Values{{c.on ? 0 : 1}} : Values{});
        EXPECT_EQ(m_listView.CountOf("Refresh"), 1u);
        // Marked stale first: the roles were read again.
        EXPECT_GE(engine.Journal().Count("GetUserList"), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(RoleVisitorsTest, AttentionWaitsForTheListModelAndTheCommandInterface) {
    EnterAs(Role::kParticipant);
    m_listPresentation.Detach(0);
    m_pList.reset();
    Dispatch(TAbsMesssageArg<BoolArgs>(kMsgAttention, BoolArgs(true)));
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_EQ(State().m_nAttentionState, 0);
    Dispatch(AbsMessageArgs(kMsgAttention, 1));  // another record class
    EXPECT_EQ(State().m_nAttentionState, 0);
}

// Message 8 takes the engine's attention state when it differs from the
// stored one; a host who presents only when he asked for it (stored 1).
// The state fan-out runs in every case.
TEST_F(RoleVisitorsTest, StateChangesTakeTheEnginesAttentionByRole) {
    const struct {
        Role role;
        bool engineOn;
        int stored;
        Calls calls;
        int state;
        bool audio;
    } cases[] = {
        {Role::kParticipant, true, 0, {"Check 5 2"}, 2, true},
        {Role::kParticipant, false, 2, {"Command 5 0"}, 0, true},
        {Role::kPresenter, true, 0, {"Check 5 2"}, 2, false},
        {Role::kPresenter, false, 2, {"Check 5 3"}, 0, false},
        {Role::kHost, true, 0, {"Check 5 2", "Command 5 5"}, 2, false},
        {Role::kHost, false, 2, {"Command 5 0", "Check 5 3"}, 0, false},
        {Role::kHostPresenter, true, 0, {}, 0, false},
        {Role::kHostPresenter, true, 1, {"Check 5 2", "Command 5 5"}, 2, false},
        {Role::kHostPresenter, false, 2, {}, 2, false},
        {Role::kHostPresenter, false, 1, {"Check 5 3", "Command 5 0"}, 0, false},
        // The same state as stored: nothing but the fan-out.
        {Role::kParticipant, true, 2, {}, 2, false},
        {Role::kHost, false, 0, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.role)) + (c.engineOn ? " on" : " off") + " stored " +
                     std::to_string(c.stored));
        SimulatedEngine& engine = EnterAs(c.role);
        ASSERT_EQ(engine.SetAttention(c.engineOn ? 1 : 0), 0);
        Settle(engine);  // its own notice is not dispatched here
        Clear(engine);
        State().m_nAttentionState = c.stored;
        StatesChanged();
        EXPECT_EQ(AttentionCalls(), c.calls);
        EXPECT_EQ(State().m_nAttentionState, c.state);
        EXPECT_EQ(engine.Journal().ValuesOf("EnableLocalAudio"),
                  c.audio ? Values{{c.engineOn ? 0 : 1}} : Values{});
        EXPECT_EQ(engine.Journal().Count("GetAttentionState"), 1u);
        EXPECT_EQ(m_video.m_calls, Calls{"Users"});
        EXPECT_EQ(m_listView.CountOf("Refresh"), 1u);
        EXPECT_TRUE(m_view.Has("Summary"));
        TearDown();
        SetUp();
    }
}

TEST_F(RoleVisitorsTest, StateChangesWaitForAllFourModels) {
    SimulatedEngine& engine = EnterAs(Role::kParticipant);
    ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_misc);
    StatesChanged();
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_TRUE(m_video.m_calls.empty());
    EXPECT_EQ(engine.Journal().Count("GetAttentionState"), 0u);
    EXPECT_FALSE(UserCollection::Instance()->IsLoaded()) << "marked stale all the same";
    ASSERT_TRUE(UserCollection::Instance()->Reload());
    Dispatch(AbsMessageArgs(kMsgParticipantsStateChanged, 0));  // another record class
    EXPECT_FALSE(UserCollection::Instance()->IsLoaded()) << "before the record is looked at";
}

// The local boss hands the list and the flags to the next boss, once.
TEST_F(RoleVisitorsTest, TheBossHandOverSendsTheListAndTheFlagsOnce) {
    SimulatedEngine& engine = Start(false, 3, true);
    ASSERT_TRUE(engine.Join(12, "Next"));
    ASSERT_TRUE(engine.Join(13, "Later"));
    ASSERT_TRUE(engine.MakeBoss(kOwnId, true));
    Settle(engine);
    ASSERT_TRUE(BlackList::Instance()->IsBossFlagSet());
    const uint16_t ids[] = {3, 4};
    BlackList::Instance()->SetIds(ids, 2);
    State().SetUserFlag(3, false);
    Clear(engine);

    ASSERT_TRUE(engine.MakeBoss(kOwnId, false));
    ASSERT_TRUE(engine.MakeBoss(12, true));
    Settle(engine);
    // Two ids of 2 bytes; two words of 4 bytes (user 3's, then the own one).
    EXPECT_EQ(engine.Journal().ValuesOf("SendCustomMessage"),
              (Values{{1001, 1, 1, 8}, {1005, 1, 1, 16}}));
    const auto calls = engine.Journal().Calls("SendCustomMessage");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(std::string(calls[0].records[1].begin(), calls[0].records[1].end()), "30004000");
    EXPECT_FALSE(BlackList::Instance()->IsBossFlagSet());
    EXPECT_EQ(BlackList::Instance()->GetCount(), 0u);
    for (const auto& message : engine.Snapshot().delivered) EXPECT_EQ(message.to, 12);

    // A later boss change sends nothing again.
    ASSERT_TRUE(engine.MakeBoss(12, false));
    ASSERT_TRUE(engine.MakeBoss(13, true));
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("SendCustomMessage"), 2u);
}

// With an empty list only the flags travel; without the boss flag nothing.
TEST_F(RoleVisitorsTest, AnEmptyListIsNotSentAtTheHandOver) {
    SimulatedEngine& engine = Start(false, 3, true);
    ASSERT_TRUE(engine.Join(12, "Next"));
    Settle(engine);
    ASSERT_TRUE(engine.MakeBoss(12, true));
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("SendCustomMessage"), 0u)
        << "the local user never was the boss";

    Dispatch(BossChangedMsg(kOwnId, true));
    ASSERT_TRUE(BlackList::Instance()->IsBossFlagSet());
    Dispatch(BossChangedMsg(12, true));
    EXPECT_EQ(engine.Journal().ValuesOf("SendCustomMessage"), (Values{{1005, 1, 1, 8}}));
}

// A view that notes the stored mode when the big-conference view is left.
class ModeProbeView : public frame_test::RecordingFrameView {
public:
    void ExitBigConferenceView() override {
        Note("ExitBigView in mode " + std::to_string(ConfStateHolder::Instance()->GetConfMode()));
    }
};

TEST_F(RoleVisitorsTest, LeavingModeThreeLeavesTheBigConferenceViewFirst) {
    const struct {
        int from, to;
        bool leaves;
    } cases[] = {{3, 0, true}, {3, 1, true}, {3, 3, false}, {1, 0, false}, {0, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Start(true, c.from);
        ModeProbeView view;
        m_framePresentation.Init(&view, m_pFrame.get());
        Dispatch(AbsMessageArgs(kMsgConfModeChanged, c.to));
        const std::string exit = "ExitBigView in mode " + std::to_string(c.from);
        EXPECT_EQ(view.Has(exit), c.leaves);
        if (c.leaves) {
            EXPECT_EQ(view.IndexOf(exit), 0u);
            EXPECT_LT(view.IndexOf(exit),
                      view.IndexOf("Notice Switched to " + GetConfModeName(c.to).utf8_string()));
        }
        EXPECT_EQ(State().GetConfMode(), c.to);
        EXPECT_EQ(Session().GetConfMode(), c.to);
        EXPECT_EQ(m_video.m_calls, Calls{"Mode " + std::to_string(c.to)});
        EXPECT_EQ(m_misc.m_calls, Calls{"Mode " + std::to_string(c.to)});
        EXPECT_EQ(m_listView.m_calls, Calls{"BossView 0"});
        EXPECT_TRUE(m_sink.m_commands.empty());
        m_framePresentation.Detach(0);
        TearDown();
        SetUp();
    }
}

// In a ZEL session the presenter's client takes the lecture layout when the
// mode goes to 0.
TEST_F(RoleVisitorsTest, ZelSessionsTakeTheLectureLayoutInModeZero) {
    for (const bool presenter : {true, false}) {
        SCOPED_TRACE(presenter);
        EnterAs(presenter ? Role::kHostPresenter : Role::kHost);
        Session().SetCustomSession("ZEL");
        Dispatch(AbsMessageArgs(kMsgConfModeChanged, 0));
        EXPECT_EQ(m_sink.m_commands, (presenter ? std::vector<MenuCommand>{{10301, 0, 0}}
                                                : std::vector<MenuCommand>{}));
        TearDown();
        SetUp();
    }
}

// With AutoAccept an invitation is accepted at once, with its lines; without
// it the frame asks.
TEST_F(RoleVisitorsTest, AutoAcceptAnswersInvitationsAndSaysSo) {
    const struct {
        int message;
        const char* accept;
        const char* line;
        int kind;
    } cases[] = {
        {kMsgInviteSpeaker, "AcceptSpeakInvitation",
         "Invitation to speak accepted automatically for Local User (AutoAccept)", 0},
        {kMsgInviteToPresenter, "AcceptPresenterInvitation",
         "Invitation to present accepted automatically for Local User (AutoAccept)", 1},
    };
    for (const auto& c : cases) {
        for (const bool automatic : {true, false}) {
            SCOPED_TRACE(std::string(c.accept) + (automatic ? " automatic" : ""));
            UseSession(automatic ? "[Properties]\nAutoAccept=1\n" : "[Properties]\nAutoAccept=0\n");
            SimulatedEngine& engine = EnterAs(Role::kParticipant);
            const std::string before = LogText();
            Dispatch(AbsMessageArgs(c.message, 0));
            EXPECT_EQ(engine.Journal().Count(c.accept), automatic ? 1u : 0u);
            EXPECT_EQ(m_sink.HasLine(c.line), automatic);
            EXPECT_EQ(NewLines(before, "AutoAccept:[kind=" + std::to_string(c.kind) +
                                           ", id=1, name=Local User]"),
                      automatic ? 1u : 0u);
            // Mode 1 asks the user.
            EXPECT_EQ(m_view.Has("Invitation " + std::to_string(1 - c.kind)), !automatic);
            TearDown();
            SetUp();
        }
    }
}

// Message 90 restores the local user's configured name; another user's
// changes nothing.
TEST_F(RoleVisitorsTest, RestoringANameConcernsOnlyTheLocalUser) {
    SimulatedEngine& engine = EnterAs(Role::kParticipant);
    Session().SetClientDisplayName("Configured");
    Dispatch(TAbsMesssageArg<U16Args>(kMsgRestoreOriginalUserName, U16Args(5)));
    EXPECT_EQ(engine.Journal().Count("SetUserName"), 0u);
    EXPECT_TRUE(m_listView.m_calls.empty());
    EXPECT_TRUE(m_view.m_calls.empty());
    EXPECT_FALSE(UserCollection::Instance()->IsLoaded());

    Dispatch(TAbsMesssageArg<U16Args>(kMsgRestoreOriginalUserName, U16Args(kOwnId)));
    const auto calls = engine.Journal().Calls("SetUserName");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values, (std::vector<int64_t>{1, 10}));
    EXPECT_EQ(calls[0].texts, std::vector<std::u16string>{u"Configured"});
}

// The engine answers an empty own name with message 90; without a
// configured name the client does not send it again.
TEST_F(RoleVisitorsTest, AnEmptyConfiguredNameDoesNotGoRound) {
    SimulatedEngine& engine = EnterAs(Role::kParticipant);
    m_sink.m_bDispatch = true;
    Session().SetClientDisplayName(wxString());
    ASSERT_EQ(engine.SetUserName(kOwnId, nullptr, 0), 0);
    Settle(engine);
    Settle(engine);
    EXPECT_EQ(engine.Journal().Count("SetUserName"), 1u);
}

// Which messages mark the participants stale: all of this family but the
// active speaker, the mode change and the invitation to present.
TEST_F(RoleVisitorsTest, TheFamilyMarksTheParticipantsStaleAsTheTableSays) {
    SimulatedEngine& engine = EnterAs(Role::kParticipant);
    const struct {
        int message;
        bool invalidates;
    } cases[] = {
        {kMsgParticipantEnter, true},
        {kMsgParticipantExit, true},
        {kMsgParticipantsStateChanged, true},
        {kMsgModeratorChanged, true},
        {kMsgBecomeParticipant, true},
        {kMsgPresenterChanged, true},
        {kMsgSpeakerChanged, true},
        {kMsgAttention, true},
        {kMsgInviteSpeaker, true},
        {kMsgMonitoredParticipant, true},
        {kMsgBossChanged, true},
        {kMsgLockUser, true},
        {kMsgHandUpStatusChanged, true},
        {kMsgRestoreOriginalUserName, true},
        {kMsgActiveSpeaker, false},
        {kMsgConfModeChanged, false},
        {kMsgInviteToPresenter, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(UserCollection::Instance()->Reload());
        const size_t reads = engine.Journal().Count("GetUserList");
        // The mode message carries the mode it keeps.
        Dispatch(AbsMessageArgs(c.message, c.message == kMsgConfModeChanged ? 1 : 5));
        // Stale, or read again by a model the message reached.
        const bool stale = !UserCollection::Instance()->IsLoaded() ||
                           engine.Journal().Count("GetUserList") > reads;
        EXPECT_EQ(stale, c.invalidates) << c.message;
    }
}

// Where the other messages of the family lead.
TEST_F(RoleVisitorsTest, RoleMessagesReachTheirModels) {
    SimulatedEngine& engine = EnterAs(Role::kParticipant);
    ASSERT_TRUE(engine.GiveRole(5, kRoleHost));
    Reload(engine);
    Clear(engine);
    Dispatch(ParticipantRoleChangedMsgArg(kMsgModeratorChanged, 5, true));
    EXPECT_TRUE(m_view.Has("Notice Ann is host"));
    EXPECT_EQ(m_listView.m_calls, Calls{"Host 5 1"});

    Clear(engine);
    Dispatch(ParticipantRoleChangedMsgArg(kMsgPresenterChanged, 5, true));
    EXPECT_EQ(m_misc.m_calls, Calls{"Presenter 5 1"});
    EXPECT_EQ(m_video.m_calls, Calls{"Presenter 5 1"});
    EXPECT_TRUE(m_view.Has("PresenterChanged 5 1"));

    Clear(engine);
    Dispatch(ParticipantRoleChangedMsgArg(kMsgSpeakerChanged, 5, true));
    EXPECT_EQ(m_view.m_calls, Calls{"Pipe 15 5 1"});

    Clear(engine);
    Dispatch(TAbsMesssageArg<IntBoolArgs>(kMsgHandUpStatusChanged, IntBoolArgs(kOwnId, true)));
    EXPECT_EQ(m_view.Buttons(), (Calls{"Check 0 2", "Command 0 0"}));
    EXPECT_EQ(State().m_nHandUpState, 2);

    Clear(engine);
    Dispatch(AbsMessageArgs(kMsgParticipantExit, 5));
    EXPECT_TRUE(m_view.Has("Pipe 7 5 0"));
    EXPECT_EQ(m_listView.m_calls, Calls{"Refresh"});

    Clear(engine);
    Dispatch(AbsMessageArgs(kMsgParticipantEnter, 5));
    EXPECT_TRUE(m_listView.m_calls.empty());
    EXPECT_TRUE(m_view.m_calls.empty());

    Dispatch(ChatMsg(5, 0, "Hello"));
    EXPECT_EQ(m_listView.m_calls, Calls{"Chat 5 0 Hello"});
}

}  // namespace
