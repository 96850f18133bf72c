// The participant list's model and presentation over the engine stand-in:
// the request counts and the panel's redraws, the announcements of a host
// change in ZEL sessions, the kick-out and action log lines, the request to
// control a screen with the privilege switch on and off, the activation of a
// user in the boss-and-secretary mode, the name restore, the exclusive floor;
// and the whole way of a raised hand granted from the context menu.

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "participant_test_env.h"
#include "logic/message_custom.h"
#include "logic/participant_list_menu.h"

namespace {

using namespace participant_test;
using popup_test::LogText;
using Values = std::vector<std::vector<int64_t>>;
using Calls = std::vector<std::string>;

class ParticipantListTest : public ParticipantTest {
protected:
    // The local user hosts (or not), Ann (5) and Bob (6) are in the room.
    SimulatedEngine& Enter(bool host, int mode = 1) {
        SimulatedEngine& engine = Start(host, mode);
        EXPECT_TRUE(engine.Join(5, "Ann"));
        EXPECT_TRUE(engine.Join(6, "Bob"));
        Reload(engine);
        Clear(engine);
        return engine;
    }
    // The model hears of changed states, after the collection read them.
    Calls StatesChanged(SimulatedEngine& engine) {
        Reload(engine);
        m_listView.m_calls.clear();
        m_pList->OnUsersStateChanged(0);
        return m_listView.m_calls;
    }
};

// The host's list is drawn again for each new count of pending requests to
// speak; a count that stays, or goes to nothing, only refreshes.
TEST_F(ParticipantListTest, NewRequestsToSpeakRedrawTheHostsList) {
    SimulatedEngine& engine = Enter(true);
    const Calls quiet = {"Refresh", "BossView 0"};
    const Calls redraw = {"Refresh", "Redraw"};
    const struct {
        uint16_t id;
        bool up;
        Calls calls;
        int count;
    } steps[] = {
        {0, false, quiet, 0}, {5, true, redraw, 1},  {0, false, quiet, 1},
        {6, true, redraw, 2}, {5, false, redraw, 1}, {6, false, quiet, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.id) + (step.up ? " up" : " down"));
        if (step.id != 0) {
            ASSERT_TRUE(engine.Hand(step.id, step.up));
        }
        EXPECT_EQ(StatesChanged(engine), step.calls);
        EXPECT_EQ(m_pList->GetSpeakRequestCount(), step.count);
    }
    // The counts start again with a new presentation.
    ASSERT_TRUE(engine.Hand(5, true));
    EXPECT_EQ(StatesChanged(engine), redraw);
    m_listPresentation.Detach(0);
    EXPECT_EQ(m_pList->GetSpeakRequestCount(), 0);
    m_listPresentation.Init(&m_listView, m_pList.get());
    EXPECT_EQ(StatesChanged(engine), redraw);
}

// Requests to speak are not a participant's to answer; requests to control
// are the screen holder's.
TEST_F(ParticipantListTest, ControlRequestsRedrawTheScreenHoldersList) {
    SimulatedEngine& engine = Enter(false);
    const Calls quiet = {"Refresh", "BossView 0"};
    ASSERT_TRUE(engine.Hand(5, true));
    EXPECT_EQ(StatesChanged(engine), quiet);
    EXPECT_EQ(m_pList->GetSpeakRequestCount(), 1);

    ASSERT_TRUE(engine.AskControl(5));
    EXPECT_EQ(StatesChanged(engine), quiet) << "the local user holds no screen";
    EXPECT_EQ(m_pList->GetControlRequestCount(), 1);
    ASSERT_EQ(engine.SetScreenControl(kOwnId, 1), 0);
    ASSERT_TRUE(engine.AskControl(6));
    EXPECT_EQ(StatesChanged(engine), (Calls{"Refresh", "Redraw", "BossView 0"}));
    EXPECT_EQ(m_pList->GetControlRequestCount(), 2);
}

// In a ZEL session a host change is announced to the panel and the misc
// panel model once a second, ten times; a change while it runs replaces the
// announced one; later changes reach the panel at once.
TEST_F(ParticipantListTest, ZelSessionsAnnounceAHostChangeTenTimes) {
    Enter(true);
    Session().SetCustomSession("ZEL");
    const auto started = std::chrono::steady_clock::now();
    m_pList->ModeratorChangedNtf(5, true);
    ZELHostChangeTrigger* trigger = m_pList->GetTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsRunning());
    EXPECT_EQ(trigger->GetInterval(), ZELHostChangeTrigger::kIntervalMs);
    EXPECT_EQ(ZELHostChangeTrigger::kIntervalMs, 1000);
    EXPECT_FALSE(trigger->IsOneShot());
    EXPECT_TRUE(m_listView.m_calls.empty()) << "the first announcement waits for the timer";

    // The first one comes from the timer, a second later.
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return !m_listView.m_calls.empty(); }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(m_listView.m_calls, Calls{"Host 5 1"});
    EXPECT_EQ(m_misc.m_calls, Calls{"Cmd 21"});
    EXPECT_EQ(trigger->GetRounds(), 1);

    // The other ticks, driven here.
    for (int i = 0; i < 2; ++i) trigger->Notify();
    m_pList->ModeratorChangedNtf(6, false);
    EXPECT_EQ(m_listView.m_calls.size(), 3u) << "replaced, not announced at once";
    while (trigger->IsRunning() && trigger->GetRounds() < 20) trigger->Notify();
    EXPECT_EQ(trigger->GetRounds(), ZELHostChangeTrigger::kMaxRounds);
    EXPECT_FALSE(trigger->IsRunning()) << "stopped right after the tenth";
    EXPECT_EQ(m_listView.CountOf("Host 5 1"), 3u);
    EXPECT_EQ(m_listView.CountOf("Host 6 0"), 7u);
    EXPECT_EQ(m_misc.m_calls, Calls(10, "Cmd 21"));
    trigger->Notify();
    EXPECT_EQ(m_listView.m_calls.size(), 10u);

    m_pList->ModeratorChangedNtf(7, true);
    EXPECT_EQ(m_listView.m_calls.back(), "Host 7 1");
    EXPECT_EQ(m_listView.m_calls.size(), 11u);
    EXPECT_EQ(m_pList->GetTrigger(), trigger);
    EXPECT_FALSE(trigger->IsRunning());
}

TEST_F(ParticipantListTest, OutsideZelSessionsAHostChangeReachesThePanelAtOnce) {
    Enter(true);
    m_pList->ModeratorChangedNtf(5, true);
    m_pList->ModeratorChangedNtf(5, false);
    EXPECT_EQ(m_listView.m_calls, (Calls{"Host 5 1", "Host 5 0"}));
    EXPECT_EQ(m_pList->GetTrigger(), nullptr);
    EXPECT_TRUE(m_misc.m_calls.empty());

    // A detached model stops its trigger.
    Session().SetCustomSession("ZEL");
    m_pList->ModeratorChangedNtf(6, true);
    ASSERT_NE(m_pList->GetTrigger(), nullptr);
    m_listPresentation.Detach(0);
    EXPECT_FALSE(m_pList->GetTrigger()->IsRunning());
    m_pList->GetTrigger()->Notify();
    EXPECT_EQ(m_listView.m_calls.size(), 2u);
}

TEST_F(ParticipantListTest, KickingOutLogsTheNameAndRemovesTheUser) {
    SimulatedEngine& engine = Enter(true);
    const std::string before = LogText();
    EXPECT_TRUE(m_listPresentation.KickOut(5));
    EXPECT_EQ(engine.Journal().ValuesOf("KickOut"), (Values{{5}}));
    EXPECT_EQ(NewLines(before, "将[Ann]剔除会议室"), 1u);
    EXPECT_EQ(NewLines(before, "剔除[Ann]"), 1u) << "the presentation's line";
    Reload(engine);
    EXPECT_FALSE(UserCollection::Instance()->GetUserById(5)->IsValid());

    // Without a presentation to name the user, only the command.
    m_listPresentation.Detach(0);
    const std::string later = LogText();
    EXPECT_TRUE(m_pList->KickOut(6));
    EXPECT_EQ(NewLines(later, "剔除会议室"), 0u);
    EXPECT_EQ(engine.Journal().ValuesOf("KickOut"), (Values{{5}, {6}}));
}

// Every user action leaves its line naming the user.
TEST_F(ParticipantListTest, UserActionsAreLoggedWithTheName) {
    SimulatedEngine& engine = Enter(true);
    const struct {
        bool (ParticipantListPresentation::*action)(int);
        const char* line;
    } cases[] = {
        {&ParticipantListPresentation::InviteToSpeak, "邀请发言[Bob]"},
        {&ParticipantListPresentation::AllowSpeak, "允许发言[Bob]"},
        {&ParticipantListPresentation::RevokeSpeak, "取消发言[Bob]"},
        {&ParticipantListPresentation::SetCoHost, "设为副主席[Bob]"},
        {&ParticipantListPresentation::EnableRecording, "允许录制[Bob]"},
        {&ParticipantListPresentation::RequestControl, "请求远程控制[Bob]"},
    };
    for (const auto& c : cases) {
        const std::string before = LogText();
        (m_listPresentation.*c.action)(6);
        EXPECT_EQ(NewLines(before, c.line), 1u) << c.line;
    }
    EXPECT_GE(engine.Journal().Size(), 6u);
}

// With the privilege switch on, a host's request becomes a question on the
// user's client, noted in the session log and the log; it never grants.
TEST_F(ParticipantListTest, TheRequestToControlFollowsThePrivilegeSwitch) {
    const struct {
        bool host;
        bool privilege;
        bool asks;  // the custom question instead of the engine's request
    } cases[] = {
        {true, false, false}, {true, true, true}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host ? "host" : "participant") +
                     (c.privilege ? " privileged" : ""));
        SimulatedEngine& engine = Enter(c.host);
        SetPrivilegeMode(c.privilege);
        const std::string before = LogText();
        EXPECT_EQ(m_pList->RequestControl(5), !c.asks);
        EXPECT_EQ(engine.Journal().ValuesOf("RequestScreenControl"),
                  (c.asks ? Values{} : Values{{5}}));
        EXPECT_EQ(engine.Journal().ValuesOf("SendCustomMessage"),
                  (c.asks ? Values{{1002, 1, 1, 2}} : Values{}));
        EXPECT_EQ(engine.Journal().Count("SetScreenControl"), 0u);
        EXPECT_EQ(m_sink.HasLine("Send Privilege"), c.asks);
        EXPECT_EQ(NewLines(before, "Send Privilege:[id=5, name=Ann]"), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(m_sink.m_lines,
                      (std::vector<std::pair<std::string, int>>{{"Send Privilege", 0}}));
            const auto delivered = engine.Snapshot().delivered;
            ASSERT_EQ(delivered.size(), 1u);
            EXPECT_EQ(delivered[0].to, 5);
            EXPECT_EQ(delivered[0].value, 1002);
        }
        // The presentation answers false either way.
        EXPECT_FALSE(m_listPresentation.RequestControl(5));
        TearDown();
        SetUp();
    }
}

// In mode 3 the secretary grants a silent user the floor, tells the boss
// and orders the user's windows with three records; not for himself.
TEST_F(ParticipantListTest, ActivatingAUserInModeThreeOrdersItsViews) {
    SimulatedEngine& engine = Start(true, 3);
    ASSERT_TRUE(engine.Join(5, "Ann"));
    ASSERT_TRUE(engine.Join(8, "Bo"));
    ASSERT_TRUE(engine.MakeBoss(8, true));
    Reload(engine);
    Clear(engine);
    const std::string before = LogText();
    ASSERT_TRUE(m_listPresentation.ActivateUser(5));
    EXPECT_EQ(NewLines(before, "允许发言[Ann]"), 1u);
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeaking"), (Values{{5, 1}}));
    const auto custom = engine.Journal().Calls("SendCustomMessage");
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0].values, (std::vector<int64_t>{1000, 1, 1, 8}));
    std::vector<uint8_t> payload;
    const auto& text = custom[0].records[1];
    ASSERT_TRUE(DecodeCustomPayload(reinterpret_cast<const char*>(text.data()),
                                    static_cast<int>(text.size()), payload));
    EXPECT_EQ(payload, (std::vector<uint8_t>{5, 0, 0, 0}));
    EXPECT_EQ(engine.Snapshot().delivered.back().to, 8);

    const auto orders = engine.Journal().Calls("SetViewOrder");
    ASSERT_EQ(orders.size(), 3u);
    const struct { int32_t a, b, c; } expected[] = {{0, 1, 0}, {7, 2, 100}, {6, 3, 101}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(orders[i].values,
                  (std::vector<int64_t>{expected[i].a, expected[i].b, 5, expected[i].c}));
        ParticipantViewOrder order;
        ASSERT_EQ(orders[i].records.at(0).size(), sizeof(order));
        std::memcpy(&order, orders[i].records[0].data(), sizeof(order));
        EXPECT_EQ(order.zero[0], 0);
        EXPECT_EQ(order.zero[1], 0);
    }

    // For the own id: no records.
    Clear(engine);
    ASSERT_TRUE(m_pList->ActivateUser(kOwnId));
    EXPECT_EQ(engine.Journal().Count("SetViewOrder"), 0u);
}

// Outside mode 3: grant a requester, lock a speaker's window as presenter,
// invite a silent user as host.
TEST_F(ParticipantListTest, ActivatingAUserOutsideModeThreeGrantsLocksOrInvites) {
    SimulatedEngine& engine = Enter(true);
    ASSERT_TRUE(engine.Hand(5, true));
    ASSERT_EQ(engine.SetSpeaking(6, 1), 0);
    Reload(engine);
    Clear(engine);
    EXPECT_TRUE(m_pList->ActivateUser(5));
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeaking"), (Values{{5, 1}}));
    EXPECT_TRUE(m_pList->ActivateUser(6));
    EXPECT_EQ(m_video.m_calls, Calls{"Cmd 11 6"});
    ASSERT_EQ(engine.SetSpeaking(6, 0), 0);
    Reload(engine);
    EXPECT_TRUE(m_pList->ActivateUser(6));
    EXPECT_EQ(engine.Journal().ValuesOf("InviteToSpeak"), (Values{{6, 1}}));
    EXPECT_EQ(engine.Journal().Count("SetViewOrder"), 0u);
}

// An empty name for the local user is the configured display name; another
// user's empty name asks the engine for his original one.
TEST_F(ParticipantListTest, AnEmptyOwnNameIsTheConfiguredDisplayName) {
    SimulatedEngine& engine = Enter(true);
    Session().SetClientDisplayName(wxString::FromUTF8("Zoë"));
    EXPECT_TRUE(m_listPresentation.SetUserName(kOwnId, wxString()));
    EXPECT_TRUE(m_pList->RestoreOriginalUserNameNtf(5, wxString()));
    EXPECT_TRUE(m_pList->RestoreOriginalUserNameNtf(kOwnId, "Chair"));
    const auto calls = engine.Journal().Calls("SetUserName");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].values, (std::vector<int64_t>{1, 4}));
    EXPECT_EQ(calls[0].texts, std::vector<std::u16string>{u"Zoë"});
    EXPECT_EQ(calls[1].values, (std::vector<int64_t>{5, 0}));
    EXPECT_EQ(calls[2].texts, std::vector<std::u16string>{u"Chair"});

    // Without a configured name there is nothing to restore to: nothing is
    // sent, or the engine's restore notice would come back for ever.
    Session().SetClientDisplayName(wxString());
    engine.Journal().Clear();
    const std::string before = LogText();
    EXPECT_FALSE(m_pList->RestoreOriginalUserNameNtf(kOwnId, wxString()));
    EXPECT_EQ(engine.Journal().Count("SetUserName"), 0u);
    EXPECT_EQ(NewLines(before, "RestoreOriginalUserName: no configured display name"), 1u);
}

// Every other speaking user who is not the boss loses the floor, once.
TEST_F(ParticipantListTest, TheExclusiveFloorRevokesEachOtherSpeakerOnce) {
    for (const int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        SimulatedEngine& engine = Start(true, mode);
        for (uint16_t id : {5, 6, 7, 8})
            ASSERT_TRUE(engine.Join(id, "Guest " + std::to_string(id)));
        for (uint16_t id : {5, 6, 7}) ASSERT_EQ(engine.SetSpeaking(id, 1), 0);
        ASSERT_TRUE(engine.MakeBoss(7, true));
        if (mode == 3) {
            ASSERT_TRUE(engine.MakePresenter(8));
        }
        Reload(engine);
        Clear(engine);
        if (mode == 1) {
            EXPECT_TRUE(m_pList->AllowSpeakExclusively(8));
        } else {
            // The misc panel model promotes the silent presenter.
            AbsCmdArgs promote(ParticipantListModel::kPromoteUserCmd, 8);
            ConfUIModelMediator::Instance()->ForwardToModel(kParticipantListModelId, &promote);
        }
        EXPECT_EQ(engine.Journal().ValuesOf("SetSpeaking"), (Values{{5, 0}, {6, 0}, {8, 1}}));
        TearDown();
        SetUp();
    }
    // With one speaker at most, only the grant.
    SimulatedEngine& engine = Start(true);
    ASSERT_TRUE(engine.Join(5, "Ann"));
    ASSERT_TRUE(engine.Join(6, "Bob"));
    ASSERT_EQ(engine.SetSpeaking(5, 1), 0);
    Reload(engine);
    Clear(engine);
    EXPECT_TRUE(m_pList->AllowSpeakExclusively(6));
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeaking"), (Values{{6, 1}}));
}

TEST_F(ParticipantListTest, ChatsReachThePanelAndLeaveAsWideText) {
    SimulatedEngine& engine = Enter(true);
    m_sink.m_bDispatch = true;
    ASSERT_TRUE(engine.Chat(5, u"Grüße", 1));
    Settle(engine);
    EXPECT_EQ(m_listView.m_calls, Calls{"Chat 5 1 Grüße"});
    EXPECT_TRUE(m_listPresentation.SendChat(6, wxString::FromUTF8("Hi Bob ✓")));
    const auto calls = engine.Journal().Calls("SendChat");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texts, std::vector<std::u16string>{u"Hi Bob ✓"});
    m_listPresentation.Detach(0);
    EXPECT_FALSE(m_listPresentation.SendChat(6, "gone"));
}

// ---- End to end ------------------------------------------------------------------------

// Ann joins and raises her hand; the host grants her the floor from the
// list's context menu. The list refreshes and redraws, the frame model hears
// of her states and her floor, the session log's attendance of her entry and
// the log of the grant.
TEST_F(ParticipantListTest, ARaisedHandIsGrantedFromTheContextMenu) {
    SimulatedEngine& engine = Start(true, 1, true);
    ASSERT_TRUE(engine.Join(5, "Ann"));
    ASSERT_TRUE(engine.CheckIn(5, true));
    Settle(engine);
    EXPECT_TRUE(m_view.Has("Enter 5 Ann"));
    EXPECT_TRUE(m_view.Has("Summary"));
    EXPECT_GE(m_listView.CountOf("Refresh"), 1u);
    EXPECT_EQ(m_listView.CountOf("Redraw"), 0u);
    EXPECT_EQ(m_video.m_calls.back(), "Users");

    Clear(engine);
    ASSERT_TRUE(engine.Hand(5, true));
    Settle(engine);
    EXPECT_EQ(m_listView.m_calls, (Calls{"Refresh", "Redraw"}));
    EXPECT_TRUE(m_view.Has("Summary"));
    EXPECT_FALSE(m_view.Has("Pipe 15 5 1"));

    wxMenu menu;
    ParticipantListContextMenuLoader loader(&menu, &m_listPresentation);
    ASSERT_TRUE(loader.Load({5}));
    ASSERT_NE(menu.FindItem(kMenuGrant), nullptr);
    EXPECT_EQ(menu.FindItem(kMenuGrant)->GetItemLabelText(), "Grant");

    Clear(engine);
    const std::string before = LogText();
    ASSERT_TRUE(RunParticipantMenuItem(&m_listPresentation, kMenuGrant, 5));
    Settle(engine);
    EXPECT_EQ(engine.Journal().ValuesOf("SetSpeaking"), (Values{{5, 1}}));
    EXPECT_EQ(NewLines(before, "允许发言[Ann]"), 1u);
    EXPECT_TRUE(m_view.Has("Pipe 15 5 1"));
    EXPECT_TRUE(m_view.Has("Summary"));
    EXPECT_EQ(m_listView.m_calls, (Calls{"Refresh", "BossView 0"})) << "no request left to draw";
    EXPECT_TRUE(UserCollection::Instance()->GetUserById(5)->IsSpeaking());
    EXPECT_FALSE(UserCollection::Instance()->GetUserById(5)->IsRequestingToSpeak());
    ParticipantListContextMenuLoader after(&menu, &m_listPresentation);
    ASSERT_TRUE(after.Load({5}));
    EXPECT_EQ(menu.FindItem(kMenuGrant), nullptr);
    EXPECT_NE(menu.FindItem(kMenuRevoke), nullptr);

    // The local user's own hand: the frame model's buttons follow it.
    Clear(engine);
    ASSERT_TRUE(m_listPresentation.RaiseHand());
    Settle(engine);
    EXPECT_EQ(engine.Journal().ValuesOf("RaiseHand"), (Values{{1}}));
    EXPECT_LT(m_view.IndexOf("Check 0 2"), m_view.IndexOf("Command 0 0"));
    EXPECT_LT(m_view.IndexOf("Command 0 0"), m_view.m_calls.size());
    EXPECT_EQ(State().m_nHandUpState, 2);
}

}  // namespace
