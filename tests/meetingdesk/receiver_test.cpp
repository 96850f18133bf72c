// The receiver's rules beyond the record table: posting order, the detach
// after a refused entry, the callbacks that post nothing, the slow stop of a
// screen share, malformed input from the engine, and its end while engine
// threads still post.

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <ostream>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "conference_engine/conference_controller.h"
#include "conference_engine/engine_threads.h"
#include "conference_engine/simulated_engine.h"
#include "logic_test_env.h"
#include "popups/log_engine.h"

using conference_engine::CountFault;
using conference_engine::TextFault;
using logic_test::As;
using Records = std::vector<std::shared_ptr<IMessageArgs>>;

namespace {

// Keeps the order of the queue, so comparing the result with a literal list checks kind, number
// and order of the records in one step.
std::vector<int> Ids(const Records& records) {
    std::vector<int> ids;
    for (const auto& record : records) ids.push_back(record->GetId());
    return ids;
}

// Runs the receiver behind a real controller whose engine is simulated. A test raises callbacks on
// an engine thread, waits until the engine is idle and then reads what the sink has queued. Tests
// that need no engine use a receiver of their own instead.
class ReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The result is dropped on purpose: tests that expect an assertion compare the whole list,
        // so assertions noted earlier must not be in it.
        logic_test::TakeAssertions();
        m_controller = CreateConferenceController();
        ASSERT_NE(m_controller, nullptr);
        m_engine = conference_engine::SimulationOf(m_controller);
        m_receiver = std::make_unique<NotificationReceiverImp>(&m_sink);
        IConferenceMedia* media = nullptr;
        IConferenceCommand* command = nullptr;
        IConferenceExtra* extra = nullptr;
        IConferenceRecorder* recorder = nullptr;
        // The four interfaces are handed out because Start asks for them; the tests need only the
        // registration of the receiver. It is passed as a raw pointer, so the fixture keeps it
        // alive until the controller has been released.
        ASSERT_EQ(m_controller->Start(m_receiver.get(), &media, &command, &extra, &recorder, 0), 0);
        ASSERT_TRUE(m_engine->WaitIdle());
        // Whatever the start itself posted is thrown away, so that each test begins with an empty
        // queue and can compare complete id lists.
        m_sink.Drain();
    }
    void TearDown() override {
        // The order matters: the controller still knows the receiver by raw pointer, so it goes
        // first. The receiver in turn points to the sink and goes before the last drain.
        ReleaseConferenceController(m_controller);
        m_receiver.reset();
        m_sink.Drain();
    }

    // Runs the callback on the given engine thread, waits for it to end and returns only what
    // arrived since the last drain. A failed wait is noted with EXPECT because an ASSERT macro
    // cannot return from a function that has a result. Several callbacks in one call run on one
    // thread, so their records come back in calling order.
    Records Deliver(std::function<void(INotificationReceiver&)> notify, uint32_t lane = 1) {
        m_engine->Raise(lane, std::move(notify));
        EXPECT_TRUE(m_engine->WaitIdle());
        return m_sink.Drain();
    }

    IConferenceController* m_controller = nullptr;
    conference_engine::SimulatedEngine* m_engine = nullptr;
    // Declared before the receiver, which holds its address; members are destroyed in reverse
    // order, so the sink outlives it even if TearDown did not run to its end.
    logic_test::TestSink m_sink;
    std::unique_ptr<NotificationReceiverImp> m_receiver;
};

// Two engine threads post 500 records each. How the two streams mix is left open; within one
// thread no record may overtake another. The lane number travels as the meter's value and the
// running number as its level, so the streams can be told apart afterwards.
TEST_F(ReceiverTest, RecordsArriveInPostingOrderPerEngineThread) {
    constexpr int kPerLane = 500;
    for (uint32_t lane = 0; lane < 2; ++lane)
        m_engine->Raise(lane, [lane](INotificationReceiver& r) {
            for (int i = 0; i < kPerLane; ++i) r.OnAudioMeter(static_cast<uint16_t>(lane), i);
        });
    ASSERT_TRUE(m_engine->WaitIdle());
    std::map<int, std::vector<int>> levels;
    for (const auto& record : m_sink.Drain()) {
        const auto& meter = As<AudioMeterMsgArg>(record);
        levels[meter.GetValue()].push_back(meter.GetLevel());
    }
    // Exactly two keys: a missing lane or a garbled value would show here before the levels are
    // compared one by one.
    ASSERT_EQ(levels.size(), 2u);
    for (const auto& [lane, seen] : levels) {
        ASSERT_EQ(seen.size(), static_cast<size_t>(kPerLane)) << "lane " << lane;
        for (int i = 0; i < kPerLane; ++i) ASSERT_EQ(seen[i], i) << "lane " << lane;
    }
}

// The refusal posts its own record, id 3, and then detaches the sink. The five callbacks after it
// run on the same thread, so they surely come later, and none of them may leave a trace. They
// cover plain records, the custom message and the test audio event, which does not travel as a
// record.
TEST_F(ReceiverTest, ARefusedEntryPostsItsOwnRecordThenNothingMore) {
    const Records records = Deliver([](INotificationReceiver& r) {
        r.OnEnterConference(false, 7, 2);
        r.OnParticipantEnter(5);
        r.OnAudioMeter(5, 30);
        r.OnMuteChanged(1, 1);
        r.OnTestAudioResult(1, 0.5f);
        static const CustomMessageData custom{0, 1001, 5, 2, "01"};
        r.OnCustomMessage(&custom);
    });
    ASSERT_EQ(Ids(records), (std::vector<int>{3}));
    const auto& entry = As<EnterConferenceMsgArg>(records[0]);
    EXPECT_FALSE(entry.IsSuccess());
    EXPECT_EQ(entry.GetErrorCode(), 7);
    EXPECT_EQ(entry.GetExtraValue(), 2);
    // An empty record queue would not prove this one: the test audio result is counted apart from
    // the records that Drain returns.
    EXPECT_EQ(m_sink.TestAudioEvents(), 0);
}

// The record list stays empty while the sink's own counter rises to 1. The value 0.75 has an exact
// binary form, so comparing floats for equality is sound here.
TEST_F(ReceiverTest, TheTestAudioResultTravelsAsItsOwnEvent) {
    EXPECT_TRUE(Deliver([](INotificationReceiver& r) { r.OnTestAudioResult(3, 0.75f); }).empty());
    EXPECT_EQ(m_sink.TestAudioEvents(), 1);
    EXPECT_EQ(m_sink.LastTestAudioResult(), 3);
    EXPECT_EQ(m_sink.LastTestAudioValue(), 0.75f);
}

TEST_F(ReceiverTest, TheCustomMessageCarriesTheSinkItWasPostedTo) {
    static const CustomMessageData custom{0, 1000, 5, 2, "01"};
    const Records records = Deliver([](INotificationReceiver& r) { r.OnCustomMessage(&custom); });
    ASSERT_EQ(Ids(records), (std::vector<int>{96}));
    EXPECT_EQ(As<CustomMsgArgs>(records[0]).GetEventSink(), &m_sink);
}

// Event types get rising numbers as they are registered. A difference of exactly 1 shows that the
// test audio type came first and that no other type was registered between the two.
TEST_F(ReceiverTest, TheEventTypesAreRegisteredInOrderBeforeTheEntryPoint) {
    EXPECT_NE(wxEVT_CONF_MSG_NOTIFICATION, wxEVT_NULL);
    EXPECT_EQ(static_cast<int>(wxEVT_CONF_MSG_NOTIFICATION),
              static_cast<int>(wxEVT_TEST_AUDIO_RESULT_NOTIFY) + 1);
}

TEST_F(ReceiverTest, ScreenCaptureStartedOnlyReportsAnAssertion) {
    EXPECT_TRUE(Deliver([](INotificationReceiver& r) { r.OnScreenCaptureStarted(1); }).empty());
    // The noted text is the failed condition itself, here the constant 0. Comparing the whole list
    // also shows that the callback raised no second assertion.
    EXPECT_EQ(logic_test::TakeAssertions(), (std::vector<std::string>{"0"}));
}

// The wait happens inside the callback, on the calling thread, so timing the call measures it.
// Only the lower bound is checked, as a busy machine may add any amount of time. The steady clock
// cannot be set back during the measurement.
TEST(ReceiverWithoutEngineTest, StoppingAScreenShareWaitsHalfASecond) {
    logic_test::TestSink sink;
    NotificationReceiverImp receiver(&sink);
    const auto start = std::chrono::steady_clock::now();
    receiver.OnStopScreenSharing();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(Ids(sink.Drain()), (std::vector<int>{36}));
}

// Without a sink nothing is posted and every copy goes with its record: the
// leak checker at exit and the address checker see to "exactly once".
TEST(ReceiverWithoutEngineTest, WithoutASinkEveryCopyIsFreed) {
    // No expectation stands in this test: it passes when the calls return and the checkers stay
    // silent. The lengths given match the real arrays, so each callback that copies has true bytes
    // to copy.
    NotificationReceiverImp receiver(nullptr);
    const uint8_t bytes[64] = {1, 2, 3};
    const tag_MouseMsg mouse[3] = {};
    const tag_KeyboardMsg keys[3] = {};
    const tagRotationVideoPosition cells[3] = {};
    const tagSecondEeyHeader header{};
    const tagSecondEyeVideoData frame{bytes, sizeof(bytes)};
    const AppShareVideoFrame appFrame{0, 0, 8, 8, 0, {0, 0}, sizeof(bytes), bytes};
    const CustomMessageData custom{0, 1003, 4, sizeof(bytes), reinterpret_cast<const char*>(bytes)};
    const char16_t chat[] = u"hi";
    for (int round = 0; round < 3; ++round) {
        receiver.OnScreenShareVideoData(_ScreenShareVideoData{1, 2, sizeof(bytes), bytes});
        receiver.OnAppShareVideoData(&appFrame);
        receiver.OnEnableStartSecondEye(&header);
        receiver.OnRenderSecondEyeVideo(&frame);
        receiver.OnRotationVideo(1, 3, cells);
        receiver.OnScreenShareMouse(1, mouse, 3);
        receiver.OnScreenShareKeyboard(1, keys, 3);
        receiver.OnCustomMessage(&custom);
        receiver.OnChat(1, 0, chat, 2);
        receiver.OnSetBanner(1, "banner", 6);
        receiver.OnParticipantsStateChanged(1, reinterpret_cast<const uint16_t*>(bytes));
        receiver.OnMuteChanged(1, 1);
        receiver.OnTestAudioResult(1, 1.0f);
    }
}

TEST(ReceiverWithoutEngineTest, DroppingAnAppSharePictureRecordFreesItsCopiesOnce) {
    const uint8_t bytes[16] = {9};
    const AppShareVideoFrame frame{0, 0, 4, 4, 0, {0, 0}, sizeof(bytes), bytes};
    auto record = std::make_shared<AppShareVideoDataMsg>(frame);
    // The second pointer has the base type, yet the block made by make_shared still destroys the
    // object as the type it was created with. After the reset below it is the only owner, so the
    // picture read next must still be alive through it.
    std::shared_ptr<IMessageArgs> second = record;
    record.reset();
    ASSERT_NE(As<AppShareVideoDataMsg>(second).GetFrame()->picture, nullptr);
    EXPECT_EQ(As<AppShareVideoDataMsg>(second).GetFrame()->picture[0], 9);
    second.reset();  // the address checker reports a second free, the leak checker a missing one
}

// ---- Malformed input ----------------------------------------------------------

TEST_F(ReceiverTest, UnterminatedTextBlocksAreReadToTheirEnd) {
    // A static of this type starts as zeros; the loop below then fills all 512 units of each text,
    // leaving no terminator in any of them. A reader that looked only for a zero would run on past
    // the block, and the result would be longer than the 512 characters expected.
    static ChannelConnectionPara para;
    for (auto* block : {para.server, para.text2, para.text3, para.text4, para.text5})
        std::fill(block, block + 512, u'X');
    const Records records =
        Deliver([](INotificationReceiver& r) { r.OnChannelConnected(2, &para); });
    ASSERT_EQ(Ids(records), (std::vector<int>{1}));
    const auto& advisor = As<ChannelConnectionMsgArg>(records[0]).GetAdvisor();
    EXPECT_EQ(advisor.GetServerText(), wxString(512, 'X'));
    EXPECT_EQ(advisor.GetThirdText(), wxString(512, 'X'));
}

// Names and file texts are blocks of 512 units; one without a terminator
// (exactly a block, so that reading past it is caught) is read to its end.
TEST_F(ReceiverTest, NamesAndFileTextsAreReadForAtMostOneBlock) {
    // Built once by a lambda called on the spot. The name reads "C||" followed by 509 times N: the
    // receiver cuts off the three leading units, so 512 - 3 = 509 characters are left in the
    // record's text.
    static std::vector<char16_t> name = [] {
        std::vector<char16_t> text(512, u'N');
        text[0] = u'C';
        text[1] = text[2] = u'|';
        return text;
    }();
    static std::vector<char16_t> file(512, u'F');
    const Records records = Deliver([](INotificationReceiver& r) {
        r.OnParticipantCheck(5, name.data(), 1);
        r.OnFileTransmission(5, 1, file.data(), 10, file.data());
    });
    // Both callbacks ran in one Deliver call, so the check-in record, 49, comes before the file
    // record, 40.
    ASSERT_EQ(Ids(records), (std::vector<int>{49, 40}));
    EXPECT_EQ(As<AbsMessageArgs>(records[0]).GetText(), wxString(509, 'N'));
    EXPECT_EQ(As<FileTransmissionMsg>(records[1]).GetFileText(), wxString(512, 'F'));
    EXPECT_EQ(As<FileTransmissionMsg>(records[1]).GetSecondFileText(), wxString(512, 'F'));
}

TEST_F(ReceiverTest, AnUnterminatedChatIsReadForItsLength) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    ASSERT_TRUE(m_engine->WaitIdle());
    m_sink.Drain();
    // Set only after the join has been delivered and drained, so the fault reaches the chat alone.
    // The chat's five units then come without a terminator, and only the length passed with them
    // tells the receiver where to stop.
    m_engine->Faults().textFault = TextFault::kUnterminated;
    ASSERT_TRUE(m_engine->Chat(5, u"hello"));
    ASSERT_TRUE(m_engine->WaitIdle());
    const Records records = m_sink.Drain();
    ASSERT_EQ(Ids(records), (std::vector<int>{18}));
    EXPECT_EQ(As<ChatMsg>(records[0]).GetText(), wxString("hello"));
}

TEST_F(ReceiverTest, NullTextsAreEmptyTexts) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    ASSERT_TRUE(m_engine->WaitIdle());
    m_sink.Drain();
    // From here on the engine passes null for its texts. Chat, file, check-in and banner must each
    // still post a record, with an empty text in place of the missing one.
    m_engine->Faults().textFault = TextFault::kNull;
    ASSERT_TRUE(m_engine->Chat(5, u"hello"));
    ASSERT_TRUE(m_engine->SendFile(5, u"plan.pdf", 10));
    ASSERT_TRUE(m_engine->CheckIn(5, true));
    m_engine->Banner("news", true);
    ASSERT_TRUE(m_engine->WaitIdle());
    const Records records = m_sink.Drain();
    // Looking the records up by id keeps the test free of any order between the four. If an id
    // came twice, the later record would replace the earlier one.
    std::map<int, std::shared_ptr<IMessageArgs>> byId;
    for (const auto& record : records) byId[record->GetId()] = record;
    // The counts are asserted before the lookups below, because operator[] on a map inserts a null
    // pointer for an id that did not arrive, and the cast would then work on that.
    ASSERT_EQ(byId.count(18), 1u);
    ASSERT_EQ(byId.count(40), 1u);
    ASSERT_EQ(byId.count(49), 1u);
    ASSERT_EQ(byId.count(88), 1u);
    EXPECT_TRUE(As<ChatMsg>(byId[18]).GetText().empty());
    EXPECT_TRUE(As<FileTransmissionMsg>(byId[40]).GetFileText().empty());
    EXPECT_TRUE(As<FileTransmissionMsg>(byId[40]).GetSecondFileText().empty());
    EXPECT_TRUE(As<AbsMessageArgs>(byId[49]).GetText().empty());
    EXPECT_TRUE(std::get<1>(As<TAbsMesssageArg<U16TextArgs>>(byId[88]).Get()).empty());
}

// Counts the stand-in claims: zero, negative and huge (with a real array of
// that size). Lists of 0 or fewer entries copy nothing; mouse and key lists
// then post nothing, rotation lists an empty record. A huge rotation list of
// 65535 entries is real and kept; 100000 mouse or key records are no real
// list and build nothing.
struct CountCase {
    CountFault fault;
    // Written in rising order, since the test sorts the ids that arrived before it compares them.
    std::vector<int> ids;
    int rotationCount;  // -1: no rotation record expected
};

// Found by the test library when it prints a parameter. The names are picked by the value of the
// enumerator, so a new fault needs its name at the matching place in the array.
void PrintTo(const CountCase& c, std::ostream* os) {
    static const char* const names[] = {"none", "zero", "negative", "huge"};
    *os << names[static_cast<int>(c.fault)];
}

// The fixture already derives from Test, so the parameter comes in through the interface class
// alone; a second Test base would make the type ambiguous.
class ReceiverCountTest : public ReceiverTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ReceiverCountTest, CountsFromTheEngineAreHeldToRealLists) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    ASSERT_TRUE(m_engine->WaitIdle());
    m_sink.Drain();
    // The join before it is delivered with true counts. Each list sent below really holds one
    // entry; the fault changes only what the engine claims about it.
    m_engine->Faults().countFault = GetParam().fault;
    ASSERT_TRUE(m_engine->RemoteMouse(5, {tag_MouseMsg{512, 1, 2, 0, 0}}));
    ASSERT_TRUE(m_engine->RemoteKeys(5, {tag_KeyboardMsg{256, 0, 65, 1, 0}}));
    m_engine->OrderRotationList(1, {tagRotationVideoPosition{5, 0, 1}});
    ASSERT_TRUE(m_engine->WaitIdle());
    const Records records = m_sink.Drain();
    std::vector<int> ids = Ids(records);
    // Sorting leaves only the question of which records arrived. Without a fault these are 67, 71
    // and 72; with a fault the rotation record, 67, is left alone.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, GetParam().ids);
    for (const auto& record : records) {
        if (record->GetId() != kMsgRotationVideo) continue;
        const auto& args = As<TAbsMesssageArg<RotationVideoArgs>>(record).Get();
        ASSERT_EQ(std::get<1>(args), GetParam().rotationCount);
        if (std::get<1>(args) == 0) {
            EXPECT_EQ(std::get<2>(args), nullptr);
        } else {
            // Reads the last entry the count promises: index 0 for a count of 1, index 65534 for
            // 65535. A copy shorter than its count would be read out of bounds here and caught by
            // the address checker.
            EXPECT_EQ(std::get<2>(args)[std::get<1>(args) - 1].userId, 5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ReceiverCountTest,
                         ::testing::Values(CountCase{CountFault::kNone, {67, 71, 72}, 1},
                                           CountCase{CountFault::kZero, {67}, 0},
                                           CountCase{CountFault::kNegative, {67}, 0},
                                           CountCase{CountFault::kHuge, {67}, 65535}));

TEST_F(ReceiverTest, ListsBeyondAnyRealListBuildNothingAndAreLogged) {
    static const std::vector<tagRotationVideoPosition> cells(70000);
    static const std::vector<tag_MouseMsg> mouse(70000);
    static const std::vector<uint8_t> banner(70000, 'b');
    // The log engine is shared by the whole process, so only the growth is compared. Each of the
    // three refused lists must add one entry, which gives logged + 3.
    const size_t logged = HxLogEngine::Instance().GetQueuedCount();
    EXPECT_TRUE(Deliver([](INotificationReceiver& r) {
                    r.OnRotationVideo(1, static_cast<int32_t>(cells.size()), cells.data());
                    r.OnScreenShareMouse(1, mouse.data(), static_cast<int32_t>(mouse.size()));
                    r.OnSetBanner(1, reinterpret_cast<const char*>(banner.data()),
                                  static_cast<int32_t>(banner.size()));
                }).empty());
    EXPECT_EQ(HxLogEngine::Instance().GetQueuedCount(), logged + 3);
}

// A count of 0 is odd enough to raise the assertion on nCount but does not stop the record, so
// whoever handles id 67 must cope with an empty list.
TEST_F(ReceiverTest, AnEmptyRotationListIsPostedWithAnAssertion) {
    const Records records =
        Deliver([](INotificationReceiver& r) { r.OnRotationVideo(1, 0, nullptr); });
    ASSERT_EQ(Ids(records), (std::vector<int>{67}));
    EXPECT_EQ(logic_test::TakeAssertions(), (std::vector<std::string>{"nCount"}));
}

// All calls run on one thread, so the expected ids can be matched to them from top to bottom. A
// null text, or null bytes with a length, still posts a record with empty contents. A null
// structure mostly posts nothing; the channel connection, id 1, is an exception.
TEST_F(ReceiverTest, NullRecordsAndPicturesOfNoLengthNeverReadOutOfBounds) {
    static const uint8_t bytes[4] = {1, 2, 3, 4};
    static const tagSecondEyeVideoData emptyFrame{bytes, 0};
    static const tagSecondEyeVideoData negativeFrame{bytes, -3};
    static const tagSecondEyeVideoData nullBytes{nullptr, 4};
    static const AppShareVideoFrame emptyPicture{0, 0, 4, 4, 0, {0, 0}, 0, bytes};
    static const AppShareVideoFrame nullPicture{0, 0, 4, 4, 0, {0, 0}, 4, nullptr};
    // The largest unsigned length, over an array of four bytes: copying even a small part of it
    // would leave the array.
    static const AppShareVideoFrame hugePicture{0, 0, 4, 4, 0, {0, 0}, 0xFFFFFFFFu, bytes};
    static const CustomMessageData nullData{0, 1002, 5, 40, nullptr};
    const Records records = Deliver([](INotificationReceiver& r) {
        r.OnChannelConnected(1, nullptr);
        r.OnParticipantsStateChanged(5, nullptr);
        r.OnChat(1, 0, nullptr, 5);
        r.OnChat(1, 0, u"abc", 0);
        r.OnParticipantCheck(1, nullptr, 1);
        r.OnFileTransmission(1, 2, nullptr, 3, nullptr);
        r.OnSetBanner(1, nullptr, 5);
        r.OnSetBanner(1, "abc", -1);
        r.OnSetBanner(1, "abc", 70000);  // beyond any banner: nothing
        r.OnReloadToc(nullptr);
        r.OnAppShareVideoData(nullptr);
        r.OnAppShareVideoData(&emptyPicture);
        r.OnAppShareVideoData(&nullPicture);
        r.OnAppShareVideoData(&hugePicture);  // nothing
        r.OnEnableStartSecondEye(nullptr);
        r.OnOpenSecondEyeViewSide(nullptr);
        r.OnRenderSecondEyeVideo(nullptr);
        r.OnRenderSecondEyeVideo(&emptyFrame);
        r.OnRenderSecondEyeVideo(&negativeFrame);
        r.OnRenderSecondEyeVideo(&nullBytes);
        r.OnRotationLayout(nullptr);
        r.OnRotationVideo(1, 5, nullptr);
        r.OnRotationVideo(1, -4, nullptr);
        r.OnLoginInfo(nullptr);
        r.OnScreenShareVideoData(_ScreenShareVideoData{1, 2, 0, bytes});
        r.OnScreenShareVideoData(_ScreenShareVideoData{1, 2, -5, bytes});
        r.OnScreenShareVideoData(_ScreenShareVideoData{1, 2, 4, nullptr});
        r.OnScreenShareVideoData(_ScreenShareVideoData{1, 2, 0x7FFFFFFF, bytes});  // nothing
        r.OnScreenShareMouse(1, nullptr, 3);
        r.OnScreenShareKeyboard(1, nullptr, 3);
        r.OnCustomMessage(nullptr);
        r.OnCustomMessage(&nullData);
        r.OnEnableBanner(nullptr);
    });
    // Gaps in the list are calls that post nothing. Two of the three banners give 88, the empty
    // and the null picture give 47 twice, the three second-eye frames give 60, and the two null
    // rotation lists give 67. The huge picture, the null login and the null mouse and key lists
    // have no id here.
    EXPECT_EQ(Ids(records), (std::vector<int>{1, 8, 18, 18, 49, 40, 88, 88, 47, 47, 60, 60, 60, 67,
                                              67, 37, 37, 37, 96}));
    for (const auto& record : records) {
        switch (record->GetId()) {
            case kMsgParticipantsStateChanged:
                EXPECT_TRUE(As<ParticipantStateChangedMsgArg>(record).GetUserIds().empty());
                break;
            case kMsgAppShareVideoData: {
                const AppShareVideoFrame* frame = As<AppShareVideoDataMsg>(record).GetFrame();
                EXPECT_EQ(frame->length, 0u);
                EXPECT_EQ(frame->picture, nullptr);
                break;
            }
            case kMsgRenderSecondEyeVideo: {
                const tagSecondEyeVideoData* frame =
                    std::get<0>(As<TAbsMesssageArg<SecondEyeVideoArgs>>(record).Get());
                EXPECT_EQ(frame->frame, nullptr);
                // A negative length may stay negative in the record, so a handler must test for a
                // length above 0. With null bytes the claimed 4 must not survive. The screen share
                // record below is stricter and holds exactly 0.
                EXPECT_LE(frame->length, 0);
                break;
            }
            case kMsgDrawScreenShareVideo: {
                const auto& copy =
                    std::get<0>(As<TAbsMesssageArg<ScreenShareVideoArgs>>(record).Get());
                EXPECT_EQ(copy.length, 0);
                EXPECT_EQ(copy.picture, nullptr);
                break;
            }
            case kMsgRotationVideo:
                // Both a claimed 5 over a null list and a claimed -4 end as 0, so count and array
                // never contradict each other.
                EXPECT_EQ(std::get<1>(As<TAbsMesssageArg<RotationVideoArgs>>(record).Get()), 0);
                break;
            case kMsgCustomMessage:
                // The message claimed 40 bytes but brought none; the length follows the data, not
                // the claim.
                EXPECT_EQ(As<CustomMsgArgs>(record).GetLength(), 0);
                EXPECT_TRUE(As<CustomMsgArgs>(record).GetData().empty());
                break;
            default:
                break;
        }
    }
}

TEST_F(ReceiverTest, ANullSecondVideoRecordFromTheEngineBuildsNothing) {
    const Records records =
        Deliver([](INotificationReceiver& r) { r.OnRenderSecondEyeVideo(nullptr); });
    EXPECT_TRUE(records.empty());
}

// ---- Threads -----------------------------------------------------------------

// Four engine threads post; one of them meets a refused entry midway. The
// sink's check and the detach share the lock, so the refusal's record is the
// last one queued, whatever the others were doing.
TEST(ReceiverThreadsTest, NothingIsQueuedAfterTheRefusalFromAnyThread) {
    logic_test::TestSink sink;
    NotificationReceiverImp receiver(&sink);
    // Declared last, so the threads are gone before the receiver and the sink they use, even when
    // an assertion leaves the test early.
    conference_engine::EngineThreads threads(4);
    std::atomic<int> started{0};
    for (uint32_t lane = 0; lane < 4; ++lane)
        threads.Post(lane, [&receiver, &started, lane] {
            ++started;
            for (int i = 0; i < 2000; ++i) {
                receiver.OnAudioMeter(static_cast<uint16_t>(lane), i);
                // Lane 2 has posted 1001 levels by then. Its other 999, and whatever the other
                // lanes still have to post, find the sink detached and are dropped.
                if (lane == 2 && i == 1000) receiver.OnEnterConference(false, 4, 0);
            }
        });
    ASSERT_TRUE(threads.WaitIdle(std::chrono::seconds(60)));
    threads.Stop();
    const Records records = sink.Drain();
    // Has to be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()->GetId(), kMsgEnterConference);
    EXPECT_EQ(started.load(), 4);
}

// A receiver destroyed while four engine threads deliver to it (each delivery
// holds the engine's receiver lock shared, as the engine does) never posts
// afterwards.
TEST(ReceiverThreadsTest, ADestroyedReceiverNeverPostsAfterwards) {
    logic_test::TestSink sink;
    std::shared_mutex receiverMutex;
    auto receiver = std::make_unique<NotificationReceiverImp>(&sink);
    // The raw pointer the lanes read under the shared lock. It changes only under the exclusive
    // lock, together with the receiver it points to.
    NotificationReceiverImp* current = receiver.get();
    std::atomic<int> delivered{0};
    conference_engine::EngineThreads threads(4);
    for (uint32_t lane = 0; lane < 4; ++lane)
        threads.Post(lane, [&, lane] {
            // Four lanes with 4000 rounds each could deliver 16000 records, so the 1000 awaited
            // below are reached well before the work runs out.
            for (int i = 0; i < 4000; ++i) {
                std::shared_lock<std::shared_mutex> lock(receiverMutex);
                if (current == nullptr) return;
                current->OnAudioMeter(static_cast<uint16_t>(lane), i);
                // Counted after the post has returned. A count of 1000 therefore means that at
                // least 1000 records are already in the sink.
                ++delivered;
            }
        });
    while (delivered.load() < 1000) std::this_thread::yield();
    {
        // Granted only when no lane holds the shared lock, so no delivery is inside the receiver
        // while it is destroyed. Clearing the pointer under the same lock makes each lane that
        // comes later return at its null check.
        std::unique_lock<std::shared_mutex> lock(receiverMutex);
        receiver.reset();
        current = nullptr;
    }
    // Empties the sink right after the destruction. What the second drain finds at the end can
    // only have been posted later, and must be nothing.
    const size_t before = sink.Drain().size();
    EXPECT_GE(before, 1000u);
    ASSERT_TRUE(threads.WaitIdle(std::chrono::seconds(60)));
    threads.Stop();
    EXPECT_EQ(sink.Drain().size(), 0u);
}

}  // namespace
