// Simulated participants: joining, speaking, leaving, and what the room then
// holds; the server's orders.

#include <cstring>

#include "engine_fixture.h"

using conference_engine::ReadArea;

namespace {

// Lists the callbacks about one user, in order of arrival, by comparing the first recorded value
// with the id. OnParticipantsStateChanged is left out because its first value is a count: a change
// of 7 users would pass for user 7. Callbacks without values are skipped before values[0] is read.
std::vector<std::string> NamesFor(const RecordingReceiver& receiver, int64_t user) {
    std::vector<std::string> names;
    for (const auto& event : receiver.Events())
        if (!event.values.empty() && event.values[0] == user &&
            event.name != "OnParticipantsStateChanged")
            names.push_back(event.name);
    return names;
}

}  // namespace

TEST_F(EngineTest, AParticipantJoinsSpeaksAndLeavesInOrder) {
    Enter();
    m_receiver.Clear();
    ASSERT_TRUE(m_engine->Join(7, "Chen"));
    // The two levels differ in effect: both move the meter, but OnActiveSpeaker follows only after
    // the 80.
    ASSERT_TRUE(m_engine->Speak(7, 30));
    ASSERT_TRUE(m_engine->Speak(7, 80));
    ASSERT_TRUE(m_engine->Hand(7, true));
    ASSERT_TRUE(m_engine->Chat(7, u"Hi all"));
    ASSERT_TRUE(m_engine->Leave(7));
    ASSERT_TRUE(Idle());

    // The exact order matters: entry comes first and exit last, and OnSpeakerChanged appears once
    // although the user speaks twice.
    EXPECT_EQ(NamesFor(m_receiver, 7),
              (std::vector<std::string>{"OnParticipantEnter", "OnSpeakerChanged", "OnAudioMeter",
                                        "OnAudioMeter", "OnActiveSpeaker", "OnHandUpStatusChanged",
                                        "OnChat", "OnParticipantExit"}));
    // The first sound gives the floor once; the meter reads the level as a
    // share of its full scale of 4681.
    EXPECT_EQ(m_receiver.Named("OnSpeakerChanged").at(0).values, (std::vector<int64_t>{7, 1}));
    const auto meters = m_receiver.Named("OnAudioMeter");
    // Integer division drops the remainder: 30 * 4681 / 100 is 1404 and 80 * 4681 / 100 is 3744.
    EXPECT_EQ(meters[0].values, (std::vector<int64_t>{7, 30 * 4681 / 100}));
    EXPECT_EQ(meters[1].values, (std::vector<int64_t>{7, 80 * 4681 / 100}));
    EXPECT_EQ(m_receiver.Named("OnChat").at(0).text, u"Hi all");
    // After leaving, the user is gone from the room's state as well, and User() returns an empty
    // optional.
    EXPECT_FALSE(m_engine->User(7).has_value());
}

TEST_F(EngineTest, AJoinerIsInTheListWithItsRecord) {
    Enter();
    ASSERT_TRUE(m_engine->Join(7, "Chen Wei", kRoleCoHost));
    ASSERT_TRUE(Idle());
    UserRecord record{};
    ASSERT_EQ(m_controller->GetUserRecord(7, &record), 0);
    // The engine builds the name from the letter C, the id, two bars and the plain name given to
    // Join(). Names in callbacks have the same form.
    EXPECT_EQ(ReadArea(record.name), u"C7||Chen Wei");
    EXPECT_EQ(record.role, kRoleCoHost);
    EXPECT_EQ(record.videoPresent[0], 1);
    EXPECT_EQ(record.remoteVideoOn[0], 1);
    // Joining twice, an id of 0 and leaving an unknown one are refused.
    EXPECT_FALSE(m_engine->Join(7, "again"));
    EXPECT_FALSE(m_engine->Join(0, "nobody"));
    EXPECT_FALSE(m_engine->Leave(99));
    EXPECT_FALSE(m_engine->Leave(1));  // the local user leaves by the controller
    // Levels are percentages, so 101 is refused even for a user who is present.
    EXPECT_FALSE(m_engine->Speak(7, 101));
    EXPECT_LT(m_controller->GetUserRecord(99, &record), 0);
}

// Half of the room joins before the conference starts and half after it, so both ways of
// announcing a participant are covered at a larger size.
TEST_F(EngineTest, ARoomOfSixty) {
    for (uint16_t id = 2; id <= 30; ++id)
        ASSERT_TRUE(m_engine->Join(id, "Early " + std::to_string(id)));
    Enter();
    for (uint16_t id = 31; id <= 60; ++id)
        ASSERT_TRUE(m_engine->Join(id, "Late " + std::to_string(id)));
    // For ids 2 to 60 the remainder is the id itself, so each user speaks at a level of its own,
    // within 0 to 100.
    for (uint16_t id = 2; id <= 60; ++id) ASSERT_TRUE(m_engine->Speak(id, id % 100));
    ASSERT_TRUE(Idle());

    int32_t count = 0;
    ASSERT_EQ(m_controller->GetUserList(&count, nullptr), 0);
    ASSERT_EQ(count, 60);
    std::vector<UserRecord> users(static_cast<size_t>(count));
    ASSERT_EQ(m_controller->GetUserList(&count, users.data()), 0);
    ASSERT_EQ(count, 60);
    // The list is ordered by id and starts with the local user, whose id is 1. Index 0 therefore
    // holds 1 and index 59 holds 60.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(users[static_cast<size_t>(i)].id, i + 1);
    // 29 early and 30 late joiners make 59; the local user gets no OnParticipantEnter. The
    // recording is not cleared after Enter(), because the early ones are announced during the
    // start.
    EXPECT_EQ(m_receiver.Count("OnParticipantEnter"), 59u);
    EXPECT_EQ(m_receiver.Count("OnAudioMeter"), 59u);
    // Each late joiner enters before it speaks.
    for (uint16_t id = 31; id <= 60; ++id)
        EXPECT_EQ(NamesFor(m_receiver, id).front(), "OnParticipantEnter") << id;
}

// Five users are present, the local one and four others, but the caller claims room for three. The
// buffer really has five records, so a write too far would show in the pattern and not damage
// other memory.
TEST_F(EngineTest, TheListIsNeverWrittenPastTheCallersRoom) {
    for (uint16_t id = 2; id <= 5; ++id) ASSERT_TRUE(m_engine->Join(id, "P"));
    Enter();
    std::vector<UserRecord> users(5);
    std::memset(users.data(), 0xAB, sizeof(UserRecord) * users.size());
    // The count works both ways: it goes in as the number of records the caller has room for and
    // comes out as the number written.
    int32_t room = 3;
    ASSERT_EQ(m_controller->GetUserList(&room, users.data()), 0);
    EXPECT_EQ(room, 3);
    EXPECT_EQ(users[3].id, 0xABAB);
    int32_t negative = -2;
    EXPECT_LT(m_controller->GetUserList(&negative, users.data()), 0);
    EXPECT_LT(m_controller->GetUserList(nullptr, nullptr), 0);
}

TEST_F(EngineTest, RolesNamesAndCheckInsFromTheRoom) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    m_receiver.Clear();
    // The local user entered as moderator, the default of MakeStartParams(). Giving the host role
    // to Ada takes it from that user, so one order leads to two callbacks.
    ASSERT_TRUE(m_engine->GiveRole(5, kRoleHost));
    ASSERT_TRUE(m_engine->MakeBoss(5, true));
    ASSERT_TRUE(m_engine->Rename(5, "Ada Lindqvist"));
    ASSERT_TRUE(m_engine->CheckIn(5, true));
    ASSERT_TRUE(m_engine->CheckIn(5, false));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Named("OnModeratorChanged").size(),
              2u);  // the local host loses, Ada gains
    EXPECT_EQ(m_receiver.Named("OnBossChanged").at(0).values, (std::vector<int64_t>{5, 1}));
    const auto checks = m_receiver.Named("OnParticipantCheck");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].values, (std::vector<int64_t>{5, 1}));
    // Checking out is reported as 2, not as 0.
    EXPECT_EQ(checks[1].values, (std::vector<int64_t>{5, 2}));
    // The text is built from the current name, so the earlier Rename() already shows in it.
    EXPECT_EQ(checks[0].text, u"C5||Ada Lindqvist");
    EXPECT_EQ(m_engine->User(1)->role, kRoleParticipant);
    EXPECT_FALSE(m_engine->Rename(5, ""));
}

TEST_F(EngineTest, SharingSecondVideoFilesAndPollsFromParticipants) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    m_receiver.Clear();
    ASSERT_TRUE(m_engine->Share(5, true));
    ASSERT_TRUE(m_engine->Share(5, false));
    ASSERT_TRUE(m_engine->SecondVideo(5, true));
    ASSERT_TRUE(m_engine->SecondVideo(5, false));
    ASSERT_TRUE(m_engine->SendFile(5, u"notes.txt", 300));
    ASSERT_TRUE(m_engine->Vote(5, 2));
    ASSERT_TRUE(m_engine->AskControl(5));
    // 4 becomes kind 1004, and the 8 payload bytes become 16 characters.
    ASSERT_TRUE(m_engine->Custom(5, 4, {1, 0, 0, 0, 2, 0, 0, 0}));
    ASSERT_TRUE(m_engine->RemoteMouse(5, {{512, 10, 20, 0, 0}}));
    ASSERT_TRUE(m_engine->RemoteKeys(5, {{256, 0, 65, 1, 0}, {257, 0, 65, 1, 0}}));
    ASSERT_TRUE(Idle());

    const auto start = m_receiver.Named("OnStartScreenSharing");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].values, (std::vector<int64_t>{5, 0}));
    EXPECT_EQ(start[0].bytes.size(), sizeof(ScreenShareStruct));
    // The picture bytes are counted, not the struct around them: the receiver copies what the
    // frame's pointer and length describe.
    EXPECT_EQ(m_receiver.Named("OnScreenShareVideoData").at(0).bytes.size(), 64u);
    EXPECT_EQ(m_receiver.Count("OnStopScreenSharing"), 1u);
    EXPECT_EQ(m_receiver.Count("OnOpenSecondEyeViewSide"), 1u);
    EXPECT_EQ(m_receiver.Named("OnRenderSecondEyeVideo").at(0).bytes.size(), 128u);
    EXPECT_EQ(m_receiver.Named("OnStopSecondEyeViewSide").at(0).values, (std::vector<int64_t>{5}));
    EXPECT_EQ(m_receiver.Named("OnFileTransmission").at(0).text, u"notes.txt");
    EXPECT_EQ(m_receiver.Named("OnPolling").at(0).values, (std::vector<int64_t>{5, 2}));
    // The request for control is checked in the room's state, not in a callback.
    EXPECT_EQ(m_engine->User(5)->asksForControl, 1);
    // A custom payload travels two characters a byte, low nibble first.
    const auto custom = m_receiver.Named("OnCustomMessage").at(0);
    EXPECT_EQ(custom.values, (std::vector<int64_t>{1004, 5, 16}));
    // Low nibble first turns the byte 1 into "10", not "01", and a zero byte into "00". The first
    // four bytes thus give "10000000" and the last four "20000000".
    EXPECT_EQ(std::string(custom.bytes.begin(), custom.bytes.end()), "1000000020000000");
    EXPECT_EQ(m_receiver.Named("OnScreenShareMouse").at(0).values, (std::vector<int64_t>{5, 1}));
    EXPECT_EQ(m_receiver.Named("OnScreenShareKeyboard").at(0).bytes.size(),
              2 * sizeof(tag_KeyboardMsg));
}

// Nine orders lead to ten callbacks, because Banner() sends both OnSetBanner and OnEnableBanner.
// They must arrive in the order in which the orders were given.
TEST_F(EngineTest, ServerOrders) {
    Enter();
    m_receiver.Clear();
    m_engine->OrderLayout(9);
    m_engine->OrderMode(4);
    m_engine->OrderRotationLayout(RotationLayoutInfo{5, {}, (320u << 16) | 240u, 128, 15, 0});
    m_engine->OrderRotationList(1, {{1, 0, 1}, {5, 0, 2}});
    m_engine->OrderRestart("a", "b", "c", 4);
    m_engine->LoseMainStream();
    m_engine->Multicast(tag_MulticastConnInfo{1, 2, "239.0.0.1"});
    m_engine->GpuResult(1, 2, true, 4, 5);
    m_engine->Banner("Welcome", true);
    ASSERT_TRUE(Idle());

    EXPECT_EQ(m_receiver.Names(),
              (std::vector<std::string>{
                  "OnLayoutChanged", "OnConfModeChanged", "OnRotationLayout", "OnRotationVideo",
                  "OnRestartConference", "OnMainStreamBreaked", "OnMulticastConnInfo",
                  "OnHardwareGraphicsAcce", "OnSetBanner", "OnEnableBanner"}));
    const auto rotation = m_receiver.Named("OnRotationVideo").at(0);
    // The first number of the order and then the count of entries, which is 2 here.
    EXPECT_EQ(rotation.values, (std::vector<int64_t>{1, 2}));
    ASSERT_EQ(rotation.bytes.size(), 12u);
    tagRotationVideoPosition second{};
    // Skips the first 6-byte entry to read the second one, for user 5 in cell 2.
    std::memcpy(&second, rotation.bytes.data() + 6, 6);
    EXPECT_EQ(second.userId, 5);
    EXPECT_EQ(second.cell, 2);
    const auto banner = m_receiver.Named("OnSetBanner").at(0).bytes;
    EXPECT_EQ(std::string(banner.begin(), banner.end()), "Welcome");
    // Layout and mode orders change the room's own state too, besides telling the receiver.
    EXPECT_EQ(m_engine->Snapshot().layout, 9);
    EXPECT_EQ(m_engine->Snapshot().mode, 4);
}
