// Refusals, exit reasons and the fault switches.

#include <cstring>

#include "engine_fixture.h"

using conference_engine::CellFault;
using conference_engine::CountFault;
using conference_engine::TextFault;

// The parameter is the refusal code. Deriving from EngineTest as well gives every code its own new
// controller.
class RefusalTest : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusalTest, ARefusedEntryEndsTheStartSequence) {
    const int code = GetParam();
    // The refusal has to be in place before Enter(), because the next StartConference() uses it
    // up.
    ASSERT_TRUE(m_engine->RefuseNextStart(code));
    // Somebody is already in the room, so the exact list of names below also proves that no
    // OnParticipantEnter follows a refused entry.
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    EXPECT_EQ(m_receiver.Names(),
              (std::vector<std::string>{"OnChannelConnecting", "OnChannelConnected",
                                        "OnEnterConference"}));
    // The values are the success flag, the code and a third number. Code 7, for example, must
    // arrive as {0, 7, 0}.
    EXPECT_EQ(m_receiver.Named("OnEnterConference").at(0).values,
              (std::vector<int64_t>{0, code, 0}));
    EXPECT_FALSE(m_engine->Snapshot().entered);
    // The refusal is for one start; the next one enters.
    m_receiver.Clear();
    const auto params = MakeStartParams();
    // Only StartConference() is repeated. The controller's own Start() from Enter() still holds
    // after a refusal, with the same receiver.
    ASSERT_EQ(m_controller->StartConference(&params), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Named("OnEnterConference").at(0).values, (std::vector<int64_t>{1, 0, 0}));
}

// Range() leaves out its end, so this runs the codes 2 to 21, twenty tests in all.
INSTANTIATE_TEST_SUITE_P(EveryCode, RefusalTest, ::testing::Range(2, 22));

// 1 and 22 are the direct neighbours of the accepted range, so a bound that is off by one shows
// here.
TEST_F(EngineTest, RefusalCodesOutsideTwoToTwentyOneAreNotTaken) {
    for (int code : {-1, 0, 1, 22, 1000}) EXPECT_FALSE(m_engine->RefuseNextStart(code)) << code;
}

class ExitReasonTest : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(ExitReasonTest, TheServerEndsTheSessionWithItsReason) {
    Enter();
    // Drops what the start sequence recorded. Without this the comparison with a single
    // OnExitConference would fail.
    m_receiver.Clear();
    ASSERT_TRUE(m_engine->Exit(GetParam()));
    ASSERT_TRUE(Idle());
    ASSERT_EQ(m_receiver.Names(), (std::vector<std::string>{"OnExitConference"}));
    EXPECT_EQ(m_receiver.Named("OnExitConference").at(0).values,
              (std::vector<int64_t>{GetParam()}));
    EXPECT_FALSE(m_engine->Snapshot().entered);
}

// The end is left out here too: the reasons run from 1 to 12.
INSTANTIATE_TEST_SUITE_P(EveryReason, ExitReasonTest, ::testing::Range(1, 13));

TEST_F(EngineTest, ExitReasonsOutsideOneToTwelveAreNotSent) {
    Enter();
    m_receiver.Clear();
    EXPECT_FALSE(m_engine->Exit(0));
    EXPECT_FALSE(m_engine->Exit(13));
    // Waiting comes before the check for silence, since an event still under way would otherwise
    // be missed and the test would pass wrongly.
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Size(), 0u);
}

// A plain TEST without the fixture, because EngineTest creates a controller in SetUp() and asserts
// that it exists.
TEST(EngineCreationTest, CreationCanBeMadeToFail) {
    auto& faults = conference_engine::GlobalCreationFaults();
    faults.failCreate = true;
    EXPECT_EQ(CreateConferenceController(), nullptr);
    // The switch is global to the process, not part of one engine. Left on, it would make SetUp()
    // fail in each later test of the same run.
    faults.failCreate = false;
    IConferenceController* controller = CreateConferenceController();
    EXPECT_NE(controller, nullptr);
    ReleaseConferenceController(controller);
    ReleaseConferenceController(nullptr);
}

TEST_F(EngineTest, AFailingStartHandsOutNothing) {
    m_engine->Faults().failStart = true;
    // A marker that is not null and is never dereferenced. It shows that a failing Start() writes
    // null to the pointer and does not merely leave it alone.
    m_media = reinterpret_cast<IConferenceMedia*>(0x1);
    EXPECT_LT(StartController(), 0);
    EXPECT_EQ(m_media, nullptr);
    EXPECT_EQ(m_command, nullptr);
    EXPECT_EQ(m_recorder, nullptr);
    EXPECT_LT(m_controller->Start(nullptr, &m_media, &m_command, &m_fourth, &m_recorder, 0), 0);
    m_engine->Faults().failStart = false;
    EXPECT_EQ(StartController(), 0);
}

TEST_F(EngineTest, AnyOperationCanBeMadeToFail) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    m_receiver.Clear();
    auto& faults = m_engine->Faults();
    // Operations are picked by name and the failures add up, so one loop prepares all the calls
    // below. It runs after Enter(), which itself needs a working StartConference().
    for (const char* name :
         {"SetPresenter", "GetUserList", "GetOwnId", "GetVideoDevices", "SetMicVolume",
          "StartRecording", "GetScreenShareObject", "Leave", "StartConference"})
        faults.FailOperation(name);
    EXPECT_LT(m_command->SetPresenter(5), 0);
    int32_t count = 0;
    EXPECT_LT(m_controller->GetUserList(&count, nullptr), 0);
    int32_t own = 0;
    EXPECT_LT(m_controller->GetOwnId(&own), 0);
    // This call reports through a bool, so its failure is false, where its neighbours return a
    // negative number.
    EXPECT_FALSE(m_media->GetVideoDevices(nullptr, &count));
    EXPECT_LT(m_media->SetMicVolume(10), 0);
    RecorderStartParams params{};
    params.SaveDestFolder = u"/tmp/x.mp4";
    EXPECT_LT(m_recorder->StartRecording(&params), 0);
    // Again a marker other than null: the failing call must overwrite it with null.
    IScreenShareObject* share = reinterpret_cast<IScreenShareObject*>(0x1);
    EXPECT_LT(m_controller->GetScreenShareObject(&share, 0), 0);
    EXPECT_EQ(share, nullptr);
    EXPECT_LT(m_controller->Leave(), 0);
    const auto start = MakeStartParams();
    EXPECT_LT(m_controller->StartConference(&start), 0);
    ASSERT_TRUE(Idle());
    // A failed operation must be silent as well: none of the calls above may have led to a
    // callback.
    EXPECT_EQ(m_receiver.Size(), 0u);
    // Switched back, the same calls work.
    faults.Reset();
    EXPECT_EQ(m_command->SetPresenter(5), 0);
    EXPECT_EQ(m_controller->GetOwnId(&own), 0);
}

// Callers ask for the count first and for the records second. The switch lets somebody join
// between these two calls, so the count is out of date by the time the buffer is filled.
TEST_F(EngineTest, TheListCanGrowBetweenItsTwoCalls) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    m_engine->Faults().listGrowsBetweenCalls = true;
    int32_t count = 0;
    ASSERT_EQ(m_controller->GetUserList(&count, nullptr), 0);
    ASSERT_EQ(count, 2);
    // One more than the caller has room for: the room is what is written.
    std::vector<UserRecord> users(3);
    // The buffer has one record more than count admits, and a fill pattern makes a write into it
    // visible.
    std::memset(users.data(), 0xCD, sizeof(UserRecord) * 3);
    // count goes in as 2, the room the caller offers, although three users are present by now. Two
    // records are written and users[2] keeps 0xCDCD.
    ASSERT_EQ(m_controller->GetUserList(&count, users.data()), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(users[2].id, 0xCDCD);
    // Switched off so that the next count is of a settled room: the local user, Ada and the
    // newcomer, 3 in all.
    m_engine->Faults().listGrowsBetweenCalls = false;
    ASSERT_EQ(m_controller->GetUserList(&count, nullptr), 0);
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(Idle());
    // The recording was not cleared after Enter(), so Ada's own entry is in it too. back() picks
    // the latest, that of the newcomer with id 100.
    EXPECT_EQ(m_receiver.Named("OnParticipantEnter").back().values, (std::vector<int64_t>{100}));
}

TEST_F(EngineTest, TextsCanBeNullOrUnterminated) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    m_receiver.Clear();
    // Set only after Enter() and Clear(), so that the start sequence runs with ordinary texts and
    // at(0) finds the faulty callback.
    m_engine->Faults().textFault = TextFault::kNull;
    ASSERT_TRUE(m_engine->Chat(5, u"hello"));
    ASSERT_TRUE(m_engine->CheckIn(5, true));
    ASSERT_TRUE(m_engine->SendFile(5, u"a.txt", 1));
    m_engine->Banner("text", true);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(m_receiver.Named("OnChat").at(0).nullPointer);
    EXPECT_EQ(m_receiver.Named("OnChat").at(0).values[2], 5);  // the length still claims five
    EXPECT_TRUE(m_receiver.Named("OnParticipantCheck").at(0).nullPointer);
    EXPECT_TRUE(m_receiver.Named("OnFileTransmission").at(0).nullPointer);
    EXPECT_TRUE(m_receiver.Named("OnSetBanner").at(0).nullPointer);

    m_receiver.Clear();
    m_engine->Faults().textFault = TextFault::kUnterminated;
    // This receiver reads exactly the characters there are; one that looked for
    // the terminator would run off the end, as the death test shows.
    m_receiver.SetTextLimit(7);
    ASSERT_TRUE(m_engine->CheckIn(5, true));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Named("OnParticipantCheck").at(0).text, u"C5||Ada");
    UserRecord record{};
    ASSERT_EQ(m_controller->GetUserRecord(5, &record), 0);
    // The fault reaches records as well as callbacks: the whole name area is filled and holds no
    // zero character.
    EXPECT_TRUE(std::all_of(std::begin(record.name), std::end(record.name),
                            [](char16_t c) { return c != 0; }));
}

TEST_F(EngineTest, CountsCanBeZeroNegativeOrHuge) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    // Expected counts for one fault. listCount belongs to the rotation list, inputCount to both
    // the mouse and the keyboard records, which have a different huge value.
    struct Case {
        CountFault fault;
        int64_t listCount;
        int64_t inputCount;
    };
    for (const Case& c : {Case{CountFault::kZero, 0, 0}, Case{CountFault::kNegative, -1, -1},
                          Case{CountFault::kHuge, conference_engine::kHugeListCount,
                               conference_engine::kHugeInputCount}}) {
        m_receiver.Clear();
        m_engine->Faults().countFault = c.fault;
        // Each event carries one real entry, so a count other than 1 comes from the switch.
        m_engine->OrderRotationList(0, {{5, 0, 1}});
        ASSERT_TRUE(m_engine->RemoteMouse(5, {{512, 1, 1, 0, 0}}));
        ASSERT_TRUE(m_engine->RemoteKeys(5, {{256, 0, 65, 1, 0}}));
        ASSERT_TRUE(m_engine->Hand(5, true));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(m_receiver.Named("OnRotationVideo").at(0).values[1], c.listCount);
        EXPECT_EQ(m_receiver.Named("OnScreenShareMouse").at(0).values[1], c.inputCount);
        EXPECT_EQ(m_receiver.Named("OnScreenShareKeyboard").at(0).values[1], c.inputCount);
        // Kept by value: Named() returns a temporary vector, and a reference to its element would
        // dangle after this line.
        const auto changed = m_receiver.Named("OnParticipantsStateChanged").at(0);
        // This count is a uint16_t. It cannot be negative, so that case keeps the real count of 1,
        // and the huge one is the type's maximum, 65535.
        EXPECT_EQ(changed.values[0], c.fault == CountFault::kHuge   ? 65535
                                     : c.fault == CountFault::kZero ? 0
                                                                    : 1);
        if (c.fault == CountFault::kZero) {
            EXPECT_TRUE(changed.nullPointer);
        }
    }
}

TEST_F(EngineTest, RotationCellsCanBeZeroOrBeyondTheLayout) {
    Enter();
    // Each pair names the fault and the cell it must put into both entries, in place of the 1 and
    // 2 ordered below.
    for (auto [fault, cell] : {std::pair{CellFault::kZero, 0}, std::pair{CellFault::kBeyond, 99}}) {
        m_receiver.Clear();
        m_engine->Faults().cellFault = fault;
        m_engine->OrderRotationList(0, {{1, 0, 1}, {5, 0, 2}});
        ASSERT_TRUE(Idle());
        const auto bytes = m_receiver.Named("OnRotationVideo").at(0).bytes;
        ASSERT_EQ(bytes.size(), 12u);
        for (size_t i = 0; i < 2; ++i) {
            tagRotationVideoPosition entry{};
            // Entries are 6 bytes each, at offsets 0 and 6. They are copied out because a byte
            // buffer promises no alignment for the struct.
            std::memcpy(&entry, bytes.data() + 6 * i, 6);
            EXPECT_EQ(entry.cell, cell);
        }
    }
}

TEST_F(EngineTest, CustomMessagesCanComeWithKindsBelowOneThousand) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    m_receiver.Clear();
    m_engine->Faults().customKindBelow1000 = true;
    ASSERT_TRUE(m_engine->Custom(5, 2, {}));
    ASSERT_TRUE(Idle());
    // Kind, sender and length. An ordinary message adds 1000 to its number, so 2 would come as
    // 1002; the switch sends 999. The length is 2 even for this empty payload.
    EXPECT_EQ(m_receiver.Named("OnCustomMessage").at(0).values, (std::vector<int64_t>{999, 5, 2}));
}

TEST_F(EngineTest, EveryCallbackCanBeProduced) {
    Enter();
    m_receiver.Clear();
    // Callbacks no room event builds still reach the receiver on an engine thread.
    m_engine->Raise(3, [](INotificationReceiver& r) {
        const TocReloadInfo toc{1, 2, 3};
        r.OnReloadToc(&toc);
        const uint8_t picture[4] = {1, 2, 3, 4};
        const AppShareVideoFrame frame{0, 0, 2, 2, 0, {}, 4, picture};
        r.OnAppShareVideoData(&frame);
        r.OnVideoBps(5, 0, 262144.0, 0.0);
        r.OnUnhandled11(1, 2, 3, 4, 5);
    });
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Names(), (std::vector<std::string>{"OnReloadToc", "OnAppShareVideoData",
                                                            "OnVideoBps", "OnUnhandled11"}));
    // Add() noted the thread each callback ran on. None may be the test's own thread, which called
    // Raise().
    for (const auto& event : m_receiver.Events())
        EXPECT_NE(event.thread, std::this_thread::get_id());
}
