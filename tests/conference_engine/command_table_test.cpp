// Each command and the notifications it causes, after the call has returned.

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "engine_fixture.h"

using conference_engine::ReadArea;

namespace {

// A notification as the client's message id it becomes and the callback's values.
struct Expected {
    int id;
    std::vector<int64_t> values;
};

struct CommandCase {
    const char* label;
    std::function<int32_t(IConferenceController&, IConferenceCommand&, IConferenceMedia&,
                          IConferenceRecorder&)>
        call;
    std::vector<Expected> notifications;
};

ScreenShareStruct Description() {
    ScreenShareStruct share{};
    share.fps = 10;
    share.kbps = 300;
    share.captureWidth = 1280;
    share.captureHeight = 720;
    return share;
}

CustomMessageOut ToSelf(const uint16_t* receivers, const char* payload) {
    CustomMessageOut message{};
    message.kind = 1003;
    message.sender = 1;
    message.receiverCount = 1;
    message.receivers = receivers;
    message.payloadLength = 2;
    message.payload = payload;
    return message;
}

// The local user 1 is host and presenter; 5 Ada and 6 Bruno are in the room.
const std::vector<CommandCase>& Cases() {
    static const uint16_t self[] = {1};
    static const char payload[] = "01";
    static const std::vector<CommandCase> cases = {
      {"host to Ada", [](auto&, auto& c, auto&, auto&) { return c.SetHost(5); },
       {{12, {1, 0}}, {12, {5, 1}}, {8, {2, 1, 5}}}},
      {"co-host", [](auto&, auto& c, auto&, auto&) { return c.SetCoHost(6); },
       {{8, {1, 6}}}},
      {"presenter to Ada", [](auto&, auto& c, auto&, auto&) { return c.SetPresenter(5); },
       {{14, {1, 0}}, {14, {5, 1}}, {8, {2, 1, 5}}}},
      {"floor to Ada", [](auto&, auto& c, auto&, auto&) { return c.SetSpeaking(5, 1); },
       {{15, {5, 1}}, {8, {1, 5}}}},
      {"floor taken", [](auto&, auto& c, auto&, auto&) { return c.SetSpeaking(5, 0); },
       {{15, {5, 0}}, {8, {1, 5}}}},
      {"self a participant", [](auto&, auto& c, auto&, auto&) { return c.SetParticipant(1); },
       {{13, {0}}, {8, {1, 1}}}},
      {"boss", [](auto&, auto& c, auto&, auto&) { return c.SetBoss(6, 1); },
       {{28, {6, 1}}, {8, {1, 6}}}},
      {"recording for Ada", [](auto&, auto& c, auto&, auto&) { return c.EnableRecordingFor(5, 1); },
       {{87, {5, 1}}}},
      {"invite Ada to present", [](auto&, auto& c, auto&, auto&) { return c.InviteToPresent(5, 1); },
       {{14, {1, 0}}, {14, {5, 1}}, {8, {2, 1, 5}}}},
      {"hand up", [](auto&, auto& c, auto&, auto&) { return c.RaiseHand(1); },
       {{78, {1, 1}}, {8, {1, 1}}}},
      {"invite Bruno to speak", [](auto&, auto& c, auto&, auto&) { return c.InviteToSpeak(6, 1); },
       {{15, {6, 1}}, {8, {1, 6}}}},
      {"accept the floor", [](auto&, auto& c, auto&, auto&) { return c.AcceptSpeakInvitation(); },
       {{15, {1, 1}}, {8, {1, 1}}}},
      {"kick Bruno out", [](auto&, auto& c, auto&, auto&) { return c.KickOut(6); }, {{7, {6}}}},
      {"kick self out", [](auto&, auto& c, auto&, auto&) { return c.KickOut(1); }, {{5, {3}}}},
      {"end for all", [](auto&, auto& c, auto&, auto&) { return c.EndConferenceForAll(); },
       {{5, {4}}}},
      {"layout", [](auto&, auto& c, auto&, auto&) {
         LayoutVideoParams p{7, 4, 10, 0, (320u << 16) | 240u, 256, 15, 0};
         return c.SetLayoutVideo(&p);
       }, {{20, {7}}}},
      {"mode", [](auto&, auto& c, auto&, auto&) { return c.SetConfMode(3); }, {{26, {3}}}},
      {"attention", [](auto&, auto& c, auto&, auto&) { return c.SetAttention(1); }, {{19, {1}}}},
      {"session audio off", [](auto&, auto& c, auto&, auto&) { return c.EnableSessionAudio(0); },
       {{56, {0}}}},
      {"session video off", [](auto&, auto& c, auto&, auto&) { return c.EnableSessionVideo(0); },
       {{55, {0}}}},
      {"local audio", [](auto&, auto& c, auto&, auto&) { return c.SetLocalAudio(1, 1); }, {{33, {1, 1}}}},
      {"local video", [](auto&, auto& c, auto&, auto&) { return c.SetLocalVideo(0, 1, 1); },
       {{32, {1, 0, 1}}}},
      {"remote audio off", [](auto&, auto& c, auto&, auto&) { return c.SetRemoteAudio(5, 0); },
       {{31, {5, 0, 0}}}},
      {"remote video off", [](auto&, auto& c, auto&, auto&) { return c.SetRemoteVideo(5, 0, 0); },
       {{30, {5, 0, 0}}}},
      {"open a video channel", [](auto&, auto& c, auto&, auto&) { return c.OpenVideoChannel(5, 1, 1); },
       {{10, {5, 1}}}},
      {"close a video channel", [](auto&, auto& c, auto&, auto&) { return c.OpenVideoChannel(5, 0, 0); },
       {{11, {5, 0}}}},
      {"lock video", [](auto&, auto& c, auto&, auto&) { return c.LockUserVideo(5, 1); }, {{68, {5, 1}}}},
      {"screen share", [](auto&, auto& c, auto&, auto&) {
         const ScreenShareStruct share = Description();
         return c.StartScreenShare(&share);
       }, {{34, {1, 1}}, {79, {1, 1}}, {8, {1, 1}}}},
      {"screen share ends", [](auto&, auto& c, auto&, auto&) { return c.StopScreenShare(); },
       {{79, {1, 0}}, {8, {1, 1}}}},
      {"control to Ada", [](auto&, auto& c, auto&, auto&) { return c.SetScreenControl(5, 1); },
       {{79, {5, 1}}, {8, {1, 5}}}},
      {"ask for control", [](auto&, auto& c, auto&, auto&) { return c.RequestScreenControl(5); },
       {{79, {1, 1}}}},
      {"open an application share", [](auto&, auto& c, auto&, auto&) { return c.OpenAppShare(); },
       {{44, {1, 1}}, {44, {4, 1}}}},
      {"close it", [](auto&, auto& c, auto&, auto&) { return c.CloseAppShare(); }, {{84, {1}}}},
      {"ask Ada to close her share", [](auto&, auto& c, auto&, auto&) { return c.AskToCloseShare(5, 4); },
       {{86, {5, 4}}}},
      {"capture size", [](auto&, auto& c, auto&, auto&) { return c.SetCaptureSize((640 << 16) | 480); },
       {{77, {0, 640, 480}}}},
      {"poll", [](auto&, auto& c, auto&, auto&) { return c.RefreshPoll(3); }, {{39, {1, 3}}}},
      {"file accepted", [](auto&, auto& c, auto&, auto&) { return c.AnswerFileOffer(5, 9, 1); },
       {{41, {5, 9, 100}}}},
      {"file refused", [](auto&, auto& c, auto&, auto&) { return c.AnswerFileOffer(5, 9, 0); },
       {{42, {5, 9}}}},
      {"file cancelled", [](auto&, auto& c, auto&, auto&) { return c.CancelFileTransfer(5, 9); },
       {{42, {5, 9}}}},
      {"second video volume", [](auto&, auto& c, auto&, auto&) { return c.SetSecondVideoVolume(0.4f, 1); },
       {}},
      {"second video stops", [](auto&, auto& c, auto&, auto&) { return c.StopSecondVideo(); },
       {{59, {1}}}},
      {"second video closed for Ada", [](auto&, auto& c, auto&, auto&) { return c.CloseSecondVideoFor(5, 0); },
       {{59, {5}}}},
      {"second video starts", [](auto&, auto& c, auto&, auto&) {
         auto params = std::make_unique<SecondVideoStartParams>();
         std::memset(params.get(), 0, sizeof(SecondVideoStartParams));
         params->kind = 1;
         params->width = 640;
         params->height = 480;
         return c.StartSecondVideo(params.get());
       }, {{57, {}}}},
      {"rename Ada", [](auto&, auto& c, auto&, auto&) { return c.SetUserName(5, "Ada L.", 6); },
       {{8, {1, 5}}}},
      {"restore Ada's name", [](auto&, auto& c, auto&, auto&) { return c.SetUserName(5, nullptr, 0); },
       {{90, {5}}}},
      {"custom message to self", [](auto&, auto& c, auto&, auto&) {
         const CustomMessageOut message = ToSelf(self, payload);
         return c.SendCustomMessage(&message);
       }, {{96, {1003, 1, 2}}}},
      {"monitor Ada", [](auto& ctl, auto&, auto&, auto&) { return ctl.SetMonitoredUser(5, 1); },
       {{27, {5, 1, 0}}}},
      {"microphone volume", [](auto&, auto&, auto& m, auto&) { return m.SetMicVolume(30); },
       {{51, {30, -1}}}},
      {"speaker volume", [](auto&, auto&, auto& m, auto&) { return m.SetSpeakerVolume(70); },
       {{52, {-1, 70}}}},
      {"speaker mute", [](auto&, auto&, auto& m, auto&) { return m.SetSpeakerMute(1); }, {{54, {-1, 1}}}},
      {"recording saved", [](auto&, auto&, auto&, auto& rec) {
         RecorderStartParams params{};
         params.SaveDestFolder = u"/tmp/out.mp4";
         if (rec.StartRecording(&params) < 0) return -1;
         return rec.StopRecording();
       }, {{76, {0}}, {76, {2}}}},
  };
    return cases;
}

}  // namespace

class CommandTableTest : public EngineTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CommandTableTest, CommandCausesItsNotifications) {
    const CommandCase& c = Cases()[GetParam()];
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    ASSERT_TRUE(m_engine->Join(6, "Bruno"));
    Enter();
    m_receiver.Clear();

    EXPECT_GE(c.call(*m_controller, *m_command, *m_media, *m_recorder), 0) << c.label;
    ASSERT_TRUE(Idle());

    const auto events = m_receiver.Events();
    ASSERT_EQ(events.size(), c.notifications.size()) << c.label;
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(MessageIdOf(events[i]), c.notifications[i].id)
            << c.label << ": " << events[i].name;
        if (!c.notifications[i].values.empty()) {
            EXPECT_EQ(events[i].values, c.notifications[i].values) << c.label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandTableTest,
                         ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = Cases()[info.param].label;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(EngineTest, CommandsAnswerOnlyAfterTheCallHasReturned) {
    Enter();
    m_receiver.Clear();
    // Hold both engine threads until the call is back.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    for (uint32_t lane = 0; lane < 2; ++lane)
        m_engine->Raise(lane, [&](INotificationReceiver&) {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return go; });
        });
    EXPECT_EQ(m_command->SetAttention(1), 0);
    EXPECT_EQ(m_command->SetSpeaking(1, 1), 0);
    EXPECT_EQ(m_receiver.Size(), 0u);
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Count("OnAttention"), 1u);
    EXPECT_EQ(m_receiver.Count("OnSpeakerChanged"), 1u);
}

TEST_F(EngineTest, CommandsOnUnknownParticipantsFailAndSayNothing) {
    Enter();
    m_receiver.Clear();
    EXPECT_LT(m_command->SetHost(77), 0);
    EXPECT_LT(m_command->SetPresenter(0), 0);
    EXPECT_LT(m_command->SetSpeaking(70000, 1), 0);
    EXPECT_LT(m_command->KickOut(-3), 0);
    EXPECT_LT(m_command->SetConfMode(2), 0);
    EXPECT_LT(m_command->SendChat(5, nullptr, 3), 0);
    EXPECT_LT(m_command->SendChat(5, u"x", 100000), 0);
    EXPECT_LT(m_command->SetLayoutVideo(nullptr), 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Size(), 0u);
    EXPECT_EQ(m_engine->Journal().Calls("SetHost").at(0).result, -1);
}

TEST_F(EngineTest, CommandsBeforeTheStartFail) {
    // The command interface exists only after the start; the engine still
    // refuses a command that reaches it too early.
    auto* command = static_cast<IConferenceCommand*>(m_engine);
    EXPECT_LT(command->SetAttention(1), 0);
    EXPECT_LT(command->RaiseHand(1), 0);
}

TEST_F(EngineTest, MessagesToOtherParticipantsReachThem) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    EXPECT_EQ(m_command->SendChat(5, u"Hello Ada", 9), 0);
    const uint16_t ada[] = {5};
    const char bytes[] = "1234";
    CustomMessageOut custom{};
    custom.kind = 1000;
    custom.sender = 1;
    custom.receiverCount = 1;
    custom.receivers = ada;
    custom.payloadLength = 4;
    custom.payload = bytes;
    EXPECT_EQ(m_command->SendCustomMessage(&custom), 0);
    EXPECT_GT(m_command->OfferFile(1, u"slides.pdf", 2048, u"", 1, ada), 0);
    const tag_MouseMsg mouse[2] = {{512, 100, 200, 0, 0}, {513, 100, 200, 0, 1}};
    EXPECT_EQ(m_command->SendRemoteMouse(5, mouse, 2), 0);
    EXPECT_LT(m_command->SendRemoteMouse(5, mouse, 0), 0);
    ASSERT_TRUE(Idle());

    const auto delivered = m_engine->Snapshot().delivered;
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[0].kind, "chat");
    EXPECT_EQ(delivered[0].to, 5);
    EXPECT_EQ(delivered[0].text, u"Hello Ada");
    EXPECT_EQ(delivered[1].kind, "custom");
    EXPECT_EQ(delivered[1].data, (std::vector<uint8_t>{'1', '2', '3', '4'}));
    EXPECT_EQ(delivered[2].kind, "file");
    EXPECT_EQ(delivered[2].text, u"slides.pdf");
    EXPECT_EQ(delivered[3].kind, "mouse");
    EXPECT_EQ(delivered[3].data.size(), 2 * sizeof(tag_MouseMsg));
    // The receiver's progress comes back to the sender.
    EXPECT_EQ(m_receiver.Count("OnFileTransProgress"), 1u);
    // Journal copies of what was passed.
    const auto chat = m_engine->Journal().Calls("SendChat");
    ASSERT_EQ(chat.size(), 1u);
    EXPECT_EQ(chat[0].slot, 38);
    EXPECT_EQ(chat[0].texts.at(0), u"Hello Ada");
}

TEST_F(EngineTest, RenderBindingsAndNameTagsAreKeptForTests) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    int window = 0;
    EXPECT_TRUE(m_media->BindRender(5, 0, &window));
    EXPECT_FALSE(m_media->BindRender(5, 1, nullptr));
    EXPECT_GE(m_media->ShowRender(0, 5), 0);
    EXPECT_GE(m_media->ShowRender(1, 1), 0);
    EXPECT_TRUE(m_media->HideRender(1, 1));
    EXPECT_GE(m_media->SetNameTag(5, 0, "Ada", 1, 255, 0, 0, 255, 255, 255, 255), 0);
    EXPECT_GE(m_media->SetNameTag(1, 0, "Me", 0, 0, 0, 0, 0, 0, 0, 255), 0);
    EXPECT_GE(m_media->ClearNameTag(1, 0), 0);
    EXPECT_NE(m_command->ShowNameTags(1, 2, 3, 4), 0);

    const auto state = m_engine->Snapshot();
    EXPECT_EQ(state.renderBindings.size(), 1u);
    EXPECT_EQ(state.renderBindings.at({5, 0}), &window);
    EXPECT_EQ(state.shownRenders, (std::set<std::pair<int, int>>{{0, 5}}));
    EXPECT_EQ(state.nameTags, (std::map<int, std::string>{{5, "Ada"}}));
    EXPECT_TRUE(state.nameTagsOn);
    const auto tag = m_engine->Journal().Calls("SetNameTag").at(0);
    EXPECT_EQ(tag.slot, 85);
    EXPECT_EQ(tag.values, (std::vector<int64_t>{5, 0, 1, 255, 0, 0, 255, 255, 255, 255}));
}

TEST_F(EngineTest, DeviceListsFollowTheTwoCallRule) {
    Enter();
    int32_t count = 0;
    ASSERT_TRUE(m_media->GetVideoDevices(nullptr, &count));
    ASSERT_EQ(count, 2);
    // Room for one only: one is written, and the count says so.
    std::vector<DeviceInfoRecord> devices(2);
    std::memset(devices.data(), 0xEE, sizeof(DeviceInfoRecord) * 2);
    int32_t room = 1;
    ASSERT_TRUE(m_media->GetVideoDevices(devices.data(), &room));
    EXPECT_EQ(room, 1);
    EXPECT_EQ(ReadArea(devices[0].name), u"Integrated Camera");
    EXPECT_EQ(devices[1].kind, 0xEEEE);
    int32_t negative = -1;
    EXPECT_FALSE(m_media->GetCaptureDevices(nullptr, &negative));
    EXPECT_FALSE(m_media->GetPlaybackDevices(nullptr, nullptr));

    std::vector<uint32_t> sizes;
    EXPECT_TRUE(m_media->GetCaptureSizes(&devices[0], &sizes));
    EXPECT_FALSE(sizes.empty());
    EXPECT_TRUE(m_media->SetDevice(0, &devices[0]));
    DeviceInfoRecord current{};
    EXPECT_TRUE(m_media->GetChannelDevice(0, &current));
    EXPECT_EQ(ReadArea(current.id), u"cam-0");
}

// A folder without a recording repairs to nothing (recording_repair_test.cpp
// repairs real ones); every call is journaled.
TEST_F(EngineTest, RepairsFailWithoutARecordingOrWhenTheTestSays) {
    Enter();
    RecorderRepairParams params{};
    params.mp4Folder = u"/tmp/conf_temp/rec-1";
    params.outputPath = u"/tmp/conf_temp/rec-1.zyph";
    EXPECT_FALSE(m_recorder->RepairRecording(&params));
    m_engine->SetRepairSucceeds(false);
    EXPECT_FALSE(m_recorder->RepairRecording(&params));
    EXPECT_FALSE(m_recorder->RepairRecording(nullptr));
    const auto calls = m_engine->Journal().Calls("RepairRecording");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].texts.at(0), u"/tmp/conf_temp/rec-1");
}

TEST_F(EngineTest, RecorderPausesResumesAndStopsOnlyWhileRecording) {
    Enter();
    EXPECT_LT(m_recorder->PauseRecording(1), 0);
    EXPECT_LT(m_recorder->StopRecording(), 0);
    RecorderStartParams params{};
    params.SaveDestFolder = u"/tmp/a.mp4";
    EXPECT_EQ(m_recorder->StartRecording(&params), 0);
    EXPECT_LT(m_recorder->StartRecording(&params), 0);
    EXPECT_EQ(m_recorder->PauseRecording(1), 0);
    EXPECT_EQ(m_recorder->QueryState(), 2);
    EXPECT_EQ(m_recorder->PauseRecording(0), 0);
    EXPECT_EQ(m_recorder->QueryState(), 1);
    EXPECT_EQ(m_recorder->StopRecording(), 0);
    EXPECT_EQ(m_recorder->QueryState(), 0);
}
