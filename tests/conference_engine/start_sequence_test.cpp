// The controller's start and the conference start sequence.

#include <cstring>

#include "engine_fixture.h"

using conference_engine::ReadArea;

namespace {

// A size mismatch is reported but does not end the test. The copy is therefore cut to the shorter
// of the two sizes: an event that is too short leaves the rest of the header zero, and the copy
// never reads past the event's bytes.
tagLoginHeader LoginOf(const ReceivedEvent& event) {
    tagLoginHeader header{};
    EXPECT_EQ(event.bytes.size(), sizeof header);
    std::memcpy(&header, event.bytes.data(), std::min(event.bytes.size(), sizeof header));
    return header;
}

}  // namespace

TEST_F(EngineTest, StartHandsOutEveryInterfaceAndSaysNothingYet) {
    ASSERT_EQ(StartController(), 0);
    EXPECT_NE(m_media, nullptr);
    EXPECT_NE(m_command, nullptr);
    EXPECT_NE(m_fourth, nullptr);
    EXPECT_NE(m_recorder, nullptr);
    // Waiting for idle first gives a stray notification time to arrive, so the size of 0 is not
    // just an early look.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Size(), 0u);
    // Before the conference starts there is no own id.
    int32_t own = 7;
    EXPECT_LT(m_controller->GetOwnId(&own), 0);
}

TEST_F(EngineTest, StartSequenceComesInOrderWithLoginHeaderAndLocalUser) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    ASSERT_TRUE(m_engine->Join(6, "Bruno"));
    // The own id and both joins have to be in place before Enter, because the start sequence
    // reports them: 9 in the login header, 5 and 6 as participants already in the room.
    m_engine->SetOwnIdForStart(9);
    Enter(MakeStartParams(u"C9||Local User"));

    // The positions matter as much as the names. Entries 0 to 7 are the four channel pairs, 8 is
    // the entry, 9 the login data, 10 and 11 the two participants and 12 the list, and the checks
    // below index the events by these numbers.
    const std::vector<std::string> expected = {"OnChannelConnecting",       "OnChannelConnected",
                                               "OnChannelConnecting",       "OnChannelConnected",
                                               "OnChannelConnecting",       "OnChannelConnected",
                                               "OnChannelConnecting",       "OnChannelConnected",
                                               "OnEnterConference",         "OnLoginInfo",
                                               "OnParticipantEnter",        "OnParticipantEnter",
                                               "OnParticipantsStateChanged"};
    EXPECT_EQ(m_receiver.Names(), expected);

    const auto events = m_receiver.Events();
    // The four channels, control first.
    for (int i = 0; i < 4; ++i) {
        // Each channel takes two neighbouring events, connecting and then connected, and its
        // number counts from 1. For i = 2 these are events 4 and 5, both with the value 3.
        EXPECT_EQ(events[2 * i].values[0], i + 1);
        EXPECT_EQ(events[2 * i + 1].values[0], i + 1);
        ChannelConnectionPara para{};
        ASSERT_EQ(events[2 * i + 1].bytes.size(), sizeof para);
        std::memcpy(&para, events[2 * i + 1].bytes.data(), sizeof para);
        EXPECT_EQ(ReadArea(para.server), u"127.0.0.1");
        EXPECT_EQ(para.port, 7350);
    }
    EXPECT_EQ(events[8].values, (std::vector<int64_t>{1, 0, 0}));
    const tagLoginHeader login = LoginOf(events[9]);
    EXPECT_EQ(login.ownId, 9);
    EXPECT_NE(login.loginValue, 0u);
    EXPECT_EQ(login.layoutMessageId, 3);
    // Both capture dimensions share one 32-bit value, 640 in the upper half and 480 in the lower,
    // which makes 41943520.
    EXPECT_EQ(login.captureSize, (640u << 16) | 480u);
    EXPECT_EQ(events[10].values[0], 5);
    EXPECT_EQ(events[11].values[0], 6);
    // The leading 3 equals the number of ids after it. The local user, 9, comes first here
    // although no OnParticipantEnter was raised for it.
    EXPECT_EQ(events[12].values, (std::vector<int64_t>{3, 9, 5, 6}));

    // The local user's record: the start record's name, host and presenter
    // because the start record says moderator.
    int32_t own = 0;
    ASSERT_EQ(m_controller->GetOwnId(&own), 0);
    EXPECT_EQ(own, 9);
    UserRecord self{};
    ASSERT_EQ(m_controller->GetUserRecord(own, &self), 0);
    EXPECT_EQ(self.id, 9);
    EXPECT_EQ(ReadArea(self.name), u"C9||Local User");
    EXPECT_EQ(self.role, kRoleHost);
    EXPECT_EQ(self.presenter, 1);
}

TEST_F(EngineTest, NotificationsNeverComeOnTheCallersThread) {
    Enter();
    for (const auto& event : m_receiver.Events())
        EXPECT_NE(event.thread, std::this_thread::get_id()) << event.name;
}

TEST_F(EngineTest, ASecondStartRecordRestartsTheConference) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    // Dropping the events of the first start lets the counts of one below speak for the second
    // start alone. The engine's startCount is not reset by this and reaches 2.
    m_receiver.Clear();
    const auto params = MakeStartParams();
    ASSERT_EQ(m_controller->StartConference(&params), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Count("OnEnterConference"), 1u);
    EXPECT_EQ(m_receiver.Count("OnLoginInfo"), 1u);
    // Participant 5 joined before the first start and is announced again by the second, since a
    // restart repeats the whole sequence.
    EXPECT_EQ(m_receiver.Count("OnParticipantEnter"), 1u);
    EXPECT_EQ(m_engine->Snapshot().startCount, 2);
    // The local user is not listed twice.
    int32_t count = 0;
    // With a null array the call only delivers the count, here the local user and participant 5.
    ASSERT_EQ(m_controller->GetUserList(&count, nullptr), 0);
    EXPECT_EQ(count, 2);
}

TEST_F(EngineTest, StartConferenceBeforeTheControllerStartIsRefused) {
    // The record itself is a valid one, so the first refusal can only come from the controller not
    // having been started. StartController is deliberately not called in this case.
    const auto params = MakeStartParams();
    EXPECT_LT(m_controller->StartConference(&params), 0);
    EXPECT_LT(m_controller->StartConference(nullptr), 0);
}

TEST_F(EngineTest, TheStartRecordAndCandidatesAreJournalled) {
    ASSERT_EQ(StartController(), 0);
    IConnectionSetup* setup = nullptr;
    ASSERT_EQ(m_controller->GetConnectionSetup(&setup), 0);
    ASSERT_NE(setup, nullptr);
    std::vector<ConnectionCandidate> candidates(2);
    std::memset(candidates.data(), 0, sizeof(ConnectionCandidate) * 2);
    // The two candidates differ in kind and port, so the checks below can tell which of them was
    // journalled at which place and which one set the protocol.
    candidates[0].kind = 1;
    candidates[0].port = 443;
    candidates[1].kind = 8;
    candidates[1].port = 80;
    conference_engine::CopyToArea(candidates[1].proxyPassword, u"secret");
    EXPECT_EQ(setup->SetCandidates(candidates.data(), 2), 0);
    EXPECT_LT(setup->SetCandidates(nullptr, 2), 0);
    // The array holds two candidates, so a count of 100000 has to be refused before the engine
    // reads along the pointer.
    EXPECT_LT(setup->SetCandidates(candidates.data(), 100000), 0);
    const auto params = MakeStartParams();
    ASSERT_EQ(m_controller->StartConference(&params), 0);
    ASSERT_TRUE(Idle());

    const auto calls = m_engine->Journal().Calls("SetCandidates");
    // The two refused calls are journalled as well, which makes three. The accepted one came first
    // and is therefore calls[0], with one record for each candidate.
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(calls[0].records.size(), 2u);
    ASSERT_EQ(calls[0].records[1].size(), sizeof(ConnectionCandidate));
    // The engine keeps the password to connect, but its journal does not.
    ConnectionCandidate copy{};
    std::memcpy(&copy, calls[0].records[1].data(), sizeof copy);
    EXPECT_EQ(ReadArea(copy.proxyPassword), u"");
    EXPECT_EQ(copy.kind, 8);
    // The snapshot shows the engine's own state, so the password blanked in the journal copy has
    // to be found here unchanged.
    EXPECT_EQ(ReadArea(m_engine->Snapshot().candidates.at(1).proxyPassword), u"secret");
    const auto start = m_engine->Journal().Calls("StartConference");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].interfaceName, "controller");
    EXPECT_EQ(start[0].slot, 2);
    ASSERT_EQ(start[0].records.size(), 1u);
    EXPECT_EQ(start[0].records[0].size(), sizeof(ConferenceStartParams));
    EXPECT_EQ(start[0].texts[0], u"session-42");
    // The first candidate's transport is the channels' protocol.
    ChannelConnectionPara para{};
    // Candidates are set before StartConference because the channels take their protocol from
    // them. The value 1 is the kind of candidates[0]; the 8 of the second would show that the
    // wrong one was used.
    const auto connected = m_receiver.Named("OnChannelConnected");
    ASSERT_FALSE(connected.empty());
    std::memcpy(&para, connected[0].bytes.data(), sizeof para);
    EXPECT_EQ(para.protocol, 1);
}

TEST_F(EngineTest, TheLiveBufferNotificationIsTheBaseReceiversOwn) {
    Enter();
    m_engine->Raise(0, [](INotificationReceiver& r) { r.OnLiveBufferFull(3); });
    m_engine->Raise(1, [](INotificationReceiver& r) { r.OnLiveBufferFull(4); });
    // Both notifications are delivered on engine threads, so the count is only final once the
    // engine is idle.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.LiveBufferFullCount(), 2u);
}
