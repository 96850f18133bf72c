// Every notification of the engine, delivered on the engine's threads, gives
// the message record its id stands for, with the values in their places.

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "conference_engine/conference_controller.h"
#include "conference_engine/simulated_engine.h"
#include "logic_test_env.h"

using logic_test::As;
using Records = std::vector<std::shared_ptr<IMessageArgs>>;

namespace {

// Payloads the notifications point to; they outlive every delivery.
ChannelConnectionPara MakePara() {
    ChannelConnectionPara para{};
    para.protocol = 2;
    para.port = 7350;
    para.value4 = 44;
    const std::u16string server = u"10.0.0.1";
    server.copy(para.server, server.size());
    const std::u16string third = u"third";
    third.copy(para.text3, third.size());
    return para;
}
const ChannelConnectionPara g_para = MakePara();
const uint16_t g_stateIds[] = {7, 0xFFFF, 3};
const char16_t g_chat[] = u"hello";
const char16_t g_fileName[] = u"plan.pdf";
const char16_t g_fileUrl[] = u"http://127.0.0.1/files/plan.pdf";
const char16_t g_checkName[] = u"C5||Ada";
const ScreenShareStruct g_share{1, 2, 15, 300, 5, 6, 1920, 1080, 1920, 1080};
const TocReloadInfo g_toc{11, 12, 13};
const uint8_t g_picture[] = {1, 2, 3, 4, 5};
const AppShareVideoFrame g_appFrame{1, 2, 640, 480, 9, {0, 0}, sizeof(g_picture), g_picture};
const tagSecondEeyHeader g_secondHeader{1, {0, 0, 0}, 4, 8, 12, 16, 20};
const SecondEyeViewSideInfo g_viewSide{{1, 2, 3, 4, 5, 6}};
const tagSecondEyeVideoData g_secondFrame{g_picture, sizeof(g_picture)};
const RotationLayoutInfo g_rotationLayout{7, {9, 9, 9}, (640u << 16) | 480u, 384, 15, 9};
const tagRotationVideoPosition g_rotation[] = {{5, 0, 1}, {6, 1, 2}};
const tagLoginHeader g_login{1, 2, (640u << 16) | 480u, 0, 9, 1234, 20, -1, 1, {0, 0, 0}};
const tag_MouseMsg g_mouse[] = {{512, 100, 200, 0, 1}, {522, 300, 400, -120, 2}};
const tag_KeyboardMsg g_keys[] = {{256, 0, 65, 1, 1}, {257, 0, 65, 1, 0}};
const tag_BannerInfo g_banner{{255, 255, 255}, {0, 0, 128}, 1, 0, 255};
const char g_bannerText[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e";  // "Grüße", 7 bytes
const CustomMessageData g_custom{3, 1005, 9, 4, "0123"};
const CustomMessageData g_foreignCustom{3, 999, 9, 4, "0123"};

template <typename Tuple>
const Tuple& TupleOf(const std::shared_ptr<IMessageArgs>& record) {
    return As<TAbsMesssageArg<Tuple>>(record).Get();
}

const AbsMessageArgs& Abs(const std::shared_ptr<IMessageArgs>& record) {
    return As<AbsMessageArgs>(record);
}

std::vector<int> Ids(const Records& records) {
    std::vector<int> ids;
    for (const auto& record : records) ids.push_back(record->GetId());
    return ids;
}

struct Case {
    const char* name;
    std::function<void(INotificationReceiver&)> notify;
    std::vector<int> ids;  // the records expected, in order
    std::function<void(const Records&)> check;
};

// Cases show as their names in test lists.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void ExpectAdvisor(const Records& r, int state) {
    const auto& advisor = As<ChannelConnectionMsgArg>(r[0]).GetAdvisor();
    EXPECT_EQ(advisor.GetResult(), state);
    EXPECT_EQ(advisor.GetChannelType(), 3);
    EXPECT_EQ(advisor.GetProtocol(), 2);
    EXPECT_EQ(advisor.GetPort(), 7350);
    EXPECT_EQ(advisor.GetFourthValue(), 44);
    EXPECT_EQ(advisor.GetServerText(), wxString("10.0.0.1"));
    EXPECT_EQ(advisor.GetThirdText(), wxString("third"));
}

template <typename Record>
void ExpectValueSecondFlag(const Records& r, int value, int second, bool flag) {
    const auto& m = As<Record>(r[0]);
    EXPECT_EQ(m.GetValue(), value);
    EXPECT_EQ(m.GetSecondValue(), second);
    EXPECT_EQ(m.GetFlag(), flag);
}

std::vector<Case> Cases() {
    using R = INotificationReceiver;
    return {
        {"ChannelConnected",
         [](R& r) { r.OnChannelConnected(3, &g_para); },
         {1},
         [](const Records& r) { ExpectAdvisor(r, 0); }},
        {"ChannelConnectFailed",
         [](R& r) { r.OnChannelConnectFailed(3, &g_para); },
         {1},
         [](const Records& r) { ExpectAdvisor(r, 1); }},
        {"ChannelConnecting",
         [](R& r) { r.OnChannelConnecting(3, &g_para); },
         {1},
         [](const Records& r) { ExpectAdvisor(r, 2); }},
        {"ChannelDisconnected",
         [](R& r) { r.OnChannelDisconnected(0xFFFF, 7); },
         {4},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 65535); }},
        {"EnterConference",
         [](R& r) { r.OnEnterConference(true, 0, 9); },
         {3},
         [](const Records& r) {
             const auto& m = As<EnterConferenceMsgArg>(r[0]);
             EXPECT_TRUE(m.IsSuccess());
             EXPECT_EQ(m.GetErrorCode(), 0);
             EXPECT_EQ(m.GetExtraValue(), 9);
         }},
        {"ExitConference",
         [](R& r) { r.OnExitConference(5); },
         {5},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 5); }},
        {"ParticipantEnter",
         [](R& r) { r.OnParticipantEnter(0xFFFE); },
         {6},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 65534); }},
        {"ParticipantExit",
         [](R& r) { r.OnParticipantExit(8); },
         {7},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 8); }},
        {"ParticipantsStateChanged",
         [](R& r) { r.OnParticipantsStateChanged(3, g_stateIds); },
         {8},
         [](const Records& r) {
             EXPECT_EQ(As<ParticipantStateChangedMsgArg>(r[0]).GetUserIds(),
                       (std::vector<uint16_t>{7, 0xFFFF, 3}));
         }},
        {"OpenVideoChannel",
         [](R& r) { r.OnOpenVideoChannel(0xFFFF, 1); },
         {10},
         [](const Records& r) {
             EXPECT_EQ(Abs(r[0]).GetValue(), 65535);
             EXPECT_EQ(As<VideoChannelOperationMsgArg>(r[0]).GetChannel(), 1);
         }},
        {"CloseVideoChannel",
         [](R& r) { r.OnCloseVideoChannel(9, 0); },
         {11},
         [](const Records& r) { EXPECT_EQ(As<VideoChannelOperationMsgArg>(r[0]).GetValue(), 9); }},
        {"Attention",
         [](R& r) { r.OnAttention(true); },
         {19},
         [](const Records& r) { EXPECT_EQ(TupleOf<BoolArgs>(r[0]), BoolArgs(true)); }},
        {"LayoutChanged",
         [](R& r) { r.OnLayoutChanged(7); },
         {20},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 7); }},
        {"LayoutNotified",
         [](R& r) { r.OnLayoutNotified(8); },
         {20},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 8); }},
        {"ConfModeChanged",
         [](R& r) { r.OnConfModeChanged(4); },
         {26},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 4); }},
        {"ModeratorChanged",
         [](R& r) { r.OnModeratorChanged(0xFFFF, true); },
         {12},
         [](const Records& r) {
             EXPECT_EQ(Abs(r[0]).GetValue(), 65535);
             EXPECT_TRUE(As<ParticipantRoleChangedMsgArg>(r[0]).GetFlag());
         }},
        {"BecomeParticipant",
         [](R& r) { r.OnBecomeParticipant(77); },
         {13},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 0); }},
        {"PresenterChanged",
         [](R& r) { r.OnPresenterChanged(9, false); },
         {14},
         [](const Records& r) { EXPECT_FALSE(As<ParticipantRoleChangedMsgArg>(r[0]).GetFlag()); }},
        {"SpeakerChanged",
         [](R& r) { r.OnSpeakerChanged(9, true); },
         {15},
         [](const Records& r) { EXPECT_EQ(As<ParticipantRoleChangedMsgArg>(r[0]).GetValue(), 9); }},
        {"BossChanged",
         [](R& r) { r.OnBossChanged(9, true); },
         {28},
         [](const Records& r) {
             EXPECT_EQ(As<BossChangedMsg>(r[0]).GetValue(), 9);
             EXPECT_TRUE(As<BossChangedMsg>(r[0]).GetFlag());
         }},
        {"MonitoredParticipant",
         [](R& r) { r.OnMonitoredParticipant(9, true, -3); },
         {27},
         [](const Records& r) {
             ExpectValueSecondFlag<MonitoredParticipantChanged>(r, 9, -3, true);
         }},
        {"EnableRecording",
         [](R& r) { r.OnEnableRecording(0xFFFF, true); },
         {87},
         [](const Records& r) {
             EXPECT_EQ(TupleOf<U16BoolArgs>(r[0]), U16BoolArgs(0xFFFF, true));
         }},
        {"InviteToPresenter",
         [](R& r) { r.OnInviteToPresenter(5); },
         {29},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 0); }},
        {"InviteSpeaker",
         [](R& r) { r.OnInviteSpeaker(5); },
         {23},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 0); }},
        {"LocalAudio",
         [](R& r) { r.OnLocalAudio(9, true); },
         {33},
         [](const Records& r) {
             EXPECT_EQ(As<LocalAudioMsg>(r[0]).GetValue(), 9);
             EXPECT_TRUE(As<LocalAudioMsg>(r[0]).GetFlag());
         }},
        {"LocalVideo",
         [](R& r) { r.OnLocalVideo(9, 1, true); },
         {32},
         [](const Records& r) { ExpectValueSecondFlag<LocalVideoMsg>(r, 9, 1, true); }},
        {"RemoteAudio",
         [](R& r) { r.OnRemoteAudio(0xFFFF, 0xFFFF, false); },
         {31},
         [](const Records& r) { ExpectValueSecondFlag<RemoteAudioMsg>(r, 65535, 65535, false); }},
        {"RemoteVideo",
         [](R& r) { r.OnRemoteVideo(9, 1, true); },
         {30},
         [](const Records& r) { ExpectValueSecondFlag<RemoteVideoMsg>(r, 9, 1, true); }},
        {"EnableSessionAudio",
         [](R& r) { r.OnEnableSessionAudio(false); },
         {56},
         [](const Records& r) { EXPECT_EQ(TupleOf<BoolArgs>(r[0]), BoolArgs(false)); }},
        {"EnableSessionVideo",
         [](R& r) { r.OnEnableSessionVideo(true); },
         {55},
         [](const Records& r) { EXPECT_EQ(TupleOf<BoolArgs>(r[0]), BoolArgs(true)); }},
        {"AudioMeter",
         [](R& r) { r.OnAudioMeter(0xFFFF, 42); },
         {16},
         [](const Records& r) {
             EXPECT_EQ(As<AudioMeterMsgArg>(r[0]).GetValue(), 65535);
             EXPECT_EQ(As<AudioMeterMsgArg>(r[0]).GetLevel(), 42);
         }},
        {"VideoBps",
         [](R& r) { r.OnVideoBps(9, 1, 262144.0, 5.0); },
         {17},
         [](const Records& r) {
             const auto& m = As<VideoBpsMsgArg>(r[0]);
             EXPECT_EQ(m.GetValue(), 9);
             EXPECT_EQ(m.GetSecondValue(), 1);
             EXPECT_EQ(m.GetRate(), 262144.0);
             EXPECT_EQ(m.GetRateText(), wxString(" [256k]"));
         }},
        {"Chat",
         [](R& r) { r.OnChat(9, 2, g_chat, 5); },
         {18},
         [](const Records& r) {
             const auto& m = As<ChatMsg>(r[0]);
             EXPECT_EQ(m.GetSenderId(), 9);
             EXPECT_EQ(m.GetChatKind(), 2);
             EXPECT_EQ(m.GetText(), wxString("hello"));
         }},
        {"ActiveSpeaker",
         [](R& r) { r.OnActiveSpeaker(9); },
         {25},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 9); }},
        {"StartScreenSharing",
         [](R& r) { r.OnStartScreenSharing(g_share, 9, true); },
         {34},
         [](const Records& r) {
             const auto& t = TupleOf<StartScreenShareArgs>(r[0]);
             EXPECT_EQ(std::memcmp(&std::get<0>(t), &g_share, sizeof(g_share)), 0);
             EXPECT_EQ(std::get<1>(t), 9);
             EXPECT_TRUE(std::get<2>(t));
         }},
        {"StopScreenSharing",
         [](R& r) { r.OnStopScreenSharing(); },
         {36},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(0)); }},
        {"CustomMessage",
         [](R& r) { r.OnCustomMessage(&g_custom); },
         {96},
         [](const Records& r) {
             const auto& m = As<CustomMsgArgs>(r[0]);
             EXPECT_EQ(m.GetFirstWord(), 3);
             EXPECT_EQ(m.GetKind(), 1005);
             EXPECT_EQ(m.GetSender(), 9);
             EXPECT_EQ(m.GetLength(), 4);
             EXPECT_EQ(std::string(m.GetData().begin(), m.GetData().end()), "0123");
             EXPECT_NE(m.GetEventSink(), nullptr);
         }},
        {"CustomMessageOfForeignKind",
         [](R& r) { r.OnCustomMessage(&g_foreignCustom); },
         {},
         nullptr},
        {"FileTransmission",
         [](R& r) { r.OnFileTransmission(9, 4, g_fileName, 100, g_fileUrl); },
         {40},
         [](const Records& r) {
             const auto& m = As<FileTransmissionMsg>(r[0]);
             EXPECT_EQ(m.GetValue(), 9);
             EXPECT_EQ(m.GetSecondValue(), 4);
             EXPECT_EQ(m.GetThirdValue(), 100);
             EXPECT_EQ(m.GetFileText(), wxString("plan.pdf"));
             EXPECT_EQ(m.GetSecondFileText(), wxString("http://127.0.0.1/files/plan.pdf"));
         }},
        {"FileTransProgress",
         [](R& r) { r.OnFileTransProgress(9, 4, 50); },
         {41},
         [](const Records& r) {
             const auto& m = As<FileTransProgressMsg>(r[0]);
             EXPECT_EQ(m.GetValue(), 0);
             EXPECT_EQ(m.GetUserId(), 9);
             EXPECT_EQ(m.GetSecondValue(), 4);
             EXPECT_EQ(m.GetThirdValue(), 50);
         }},
        {"CancelFileTrans",
         [](R& r) { r.OnCancelFileTrans(9, 4); },
         {42},
         [](const Records& r) { EXPECT_EQ(As<CancelFileTransMsg>(r[0]).GetSecondValue(), 4); }},
        {"Polling",
         [](R& r) { r.OnPolling(9, 0xFFFF); },
         {39},
         [](const Records& r) { EXPECT_EQ(As<PollingMsg>(r[0]).GetSecondValue(), 65535); }},
        {"RequestUserToStartScreenSharing",
         [](R& r) { r.OnRequestUserToStartScreenSharing(0xFFFF); },
         {70},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(65535)); }},
        {"ReloadToc",
         [](R& r) { r.OnReloadToc(&g_toc); },
         {45},
         [](const Records& r) {
             const auto& m = As<ReloadTocMsg>(r[0]);
             EXPECT_EQ(m.GetValue(), 0);
             EXPECT_EQ(std::memcmp(&m.GetToc(), &g_toc, sizeof(g_toc)), 0);
         }},
        {"AppShareStatus",
         [](R& r) { r.OnAppShareStatus(-2, 9); },
         {44},
         [](const Records& r) {
             const auto& m = As<AppShareStatusMsg>(r[0]);
             EXPECT_EQ(m.GetValue(), 0);
             EXPECT_EQ(m.GetFirstValue(), -2);
             EXPECT_EQ(m.GetSecondValue(), 9);
         }},
        {"AppShareGoToToc",
         [](R& r) { r.OnAppShareGoToToc(-1, -2, -3, -4); },
         {46},
         [](const Records& r) {
             const auto& m = As<AppShareGoToTocMsg>(r[0]);
             EXPECT_EQ(m.GetFirstValue(), -1);
             EXPECT_EQ(m.GetSecondValue(), -2);
             EXPECT_EQ(m.GetThirdValue(), -3);
             EXPECT_EQ(m.GetValue(), -4);
         }},
        {"AppShareVideoData",
         [](R& r) { r.OnAppShareVideoData(&g_appFrame); },
         {47},
         [](const Records& r) {
             const AppShareVideoFrame* frame = As<AppShareVideoDataMsg>(r[0]).GetFrame();
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->width, 640);
             EXPECT_EQ(frame->height, 480);
             EXPECT_EQ(frame->value8, 9);
             ASSERT_EQ(frame->length, sizeof(g_picture));
             EXPECT_NE(frame->picture, g_picture);
             EXPECT_EQ(std::memcmp(frame->picture, g_picture, sizeof(g_picture)), 0);
         }},
        {"AppShareDeleteToc",
         [](R& r) { r.OnAppShareDeleteToc(-5, -6); },
         {48},
         [](const Records& r) {
             EXPECT_EQ(As<AppShareDeleteTocMsg>(r[0]).GetValue(), -5);
             EXPECT_EQ(As<AppShareDeleteTocMsg>(r[0]).GetSecondValue(), -6);
         }},
        {"ParticipantCheckIn",
         [](R& r) { r.OnParticipantCheck(-2, g_checkName, 1); },
         {49},
         [](const Records& r) {
             EXPECT_EQ(Abs(r[0]).GetValue(), -2);
             EXPECT_EQ(Abs(r[0]).GetText(), wxString("Ada"));
         }},
        {"ParticipantCheckOut",
         [](R& r) { r.OnParticipantCheck(5, g_checkName, 2); },
         {50},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetText(), wxString("Ada")); }},
        {"VolumeChangedBoth",
         [](R& r) { r.OnVolumeChanged(3, 4); },
         {51, 52},
         [](const Records& r) {
             EXPECT_EQ(Abs(r[0]).GetValue(), 3);
             EXPECT_EQ(Abs(r[1]).GetValue(), 4);
         }},
        {"VolumeChangedSpeakerOnly",
         [](R& r) { r.OnVolumeChanged(-1, 5); },
         {52},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 5); }},
        {"VolumeChangedMicrophoneZero",
         [](R& r) { r.OnVolumeChanged(0, -1); },
         {51},
         [](const Records& r) { EXPECT_EQ(Abs(r[0]).GetValue(), 0); }},
        {"MuteChangedBoth",
         [](R& r) { r.OnMuteChanged(0, 1); },
         {53, 54},
         [](const Records& r) {
             EXPECT_EQ(Abs(r[0]).GetValue(), 0);
             EXPECT_EQ(Abs(r[1]).GetValue(), 1);
         }},
        {"MuteChangedNeither", [](R& r) { r.OnMuteChanged(-1, -1); }, {}, nullptr},
        {"EnableStartSecondEye",
         [](R& r) { r.OnEnableStartSecondEye(&g_secondHeader); },
         {57},
         [](const Records& r) {
             const tagSecondEeyHeader* copy = std::get<0>(TupleOf<SecondEyeHeaderArgs>(r[0]));
             ASSERT_NE(copy, nullptr);
             EXPECT_NE(copy, &g_secondHeader);
             EXPECT_EQ(std::memcmp(copy, &g_secondHeader, sizeof(g_secondHeader)), 0);
         }},
        {"OpenSecondEyeViewSide",
         [](R& r) { r.OnOpenSecondEyeViewSide(&g_viewSide); },
         {58},
         [](const Records& r) {
             EXPECT_EQ(TupleOf<SecondEyeViewSideArgs>(r[0]),
                       SecondEyeViewSideArgs(1, 2, 3, 4, 6, 5));
         }},
        {"StopSecondEyeViewSide",
         [](R& r) { r.OnStopSecondEyeViewSide(9); },
         {59},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(9)); }},
        {"RenderSecondEyeVideo",
         [](R& r) { r.OnRenderSecondEyeVideo(&g_secondFrame); },
         {60},
         [](const Records& r) {
             const tagSecondEyeVideoData* copy = std::get<0>(TupleOf<SecondEyeVideoArgs>(r[0]));
             ASSERT_NE(copy, nullptr);
             ASSERT_EQ(copy->length, static_cast<int32_t>(sizeof(g_picture)));
             EXPECT_NE(copy->frame, g_picture);
             EXPECT_EQ(std::memcmp(copy->frame, g_picture, sizeof(g_picture)), 0);
         }},
        {"SecondEyePlayingProgress",
         [](R& r) { r.OnSecondEyePlayingProgress(33); },
         {61},
         [](const Records& r) { EXPECT_EQ(TupleOf<LongArgs>(r[0]), LongArgs(33)); }},
        {"SecondEyeAudioMeter",
         [](R& r) { r.OnSecondEyeAudioMeter(0.25f); },
         {62},
         [](const Records& r) { EXPECT_EQ(TupleOf<FloatArgs>(r[0]), FloatArgs(0.25f)); }},
        {"SecondEyeSpeakerVolume",
         [](R& r) { r.OnSecondEyeSpeakerVolume(70, true); },
         {63},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntBoolArgs>(r[0]), IntBoolArgs(70, true)); }},
        {"ActivateVideo",
         [](R& r) { r.OnActivateVideo(9, 1); },
         {64},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntIntArgs>(r[0]), IntIntArgs(9, 1)); }},
        {"RotationLayout",
         [](R& r) { r.OnRotationLayout(&g_rotationLayout); },
         {66},
         [](const Records& r) {
             EXPECT_EQ(TupleOf<RotationLayoutArgs>(r[0]),
                       RotationLayoutArgs(7, (640 << 16) | 480, 0, 384, 15));
         }},
        {"PresenterTabItemChanged",
         [](R& r) { r.OnPresenterTabItemChanged(3); },
         {65},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(3)); }},
        {"RotationVideo",
         [](R& r) { r.OnRotationVideo(2, 2, g_rotation); },
         {67},
         [](const Records& r) {
             const auto& t = TupleOf<RotationVideoArgs>(r[0]);
             EXPECT_EQ(std::get<0>(t), 2);
             ASSERT_EQ(std::get<1>(t), 2);
             ASSERT_NE(std::get<2>(t), g_rotation);
             EXPECT_EQ(std::memcmp(std::get<2>(t), g_rotation, sizeof(g_rotation)), 0);
         }},
        {"LockUser",
         [](R& r) { r.OnLockUser(9, true); },
         {68},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntBoolArgs>(r[0]), IntBoolArgs(9, true)); }},
        {"LoginInfo",
         [](R& r) { r.OnLoginInfo(&g_login); },
         {69},
         [](const Records& r) {
             EXPECT_EQ(
                 std::memcmp(&std::get<0>(TupleOf<LoginInfoArgs>(r[0])), &g_login, sizeof(g_login)),
                 0);
         }},
        {"ScreenShareVideoData",
         [](R& r) {
             r.OnScreenShareVideoData(
                 _ScreenShareVideoData{1920, 1080, sizeof(g_picture), g_picture});
         },
         {37},
         [](const Records& r) {
             const ScreenShareVideoCopy& copy = std::get<0>(TupleOf<ScreenShareVideoArgs>(r[0]));
             EXPECT_EQ(copy.value0, 1920);
             EXPECT_EQ(copy.value4, 1080);
             ASSERT_EQ(copy.length, static_cast<int32_t>(sizeof(g_picture)));
             EXPECT_NE(copy.picture, g_picture);
             EXPECT_EQ(std::memcmp(copy.picture, g_picture, sizeof(g_picture)), 0);
         }},
        {"ScreenShareMouse",
         [](R& r) { r.OnScreenShareMouse(0xFFFF, g_mouse, 2); },
         {71},
         [](const Records& r) {
             const auto& t = TupleOf<MouseArgs>(r[0]);
             EXPECT_EQ(std::get<0>(t), 65535);
             ASSERT_EQ(std::get<2>(t), 2);
             EXPECT_EQ(std::memcmp(std::get<1>(t), g_mouse, sizeof(g_mouse)), 0);
         }},
        {"ScreenShareKeyboard",
         [](R& r) { r.OnScreenShareKeyboard(9, g_keys, 2); },
         {72},
         [](const Records& r) {
             const auto& t = TupleOf<KeyboardArgs>(r[0]);
             EXPECT_EQ(std::get<0>(t), 9);
             ASSERT_EQ(std::get<2>(t), 2);
             EXPECT_EQ(std::memcmp(std::get<1>(t), g_keys, sizeof(g_keys)), 0);
         }},
        {"HardwareGraphicsAcce",
         [](R& r) { r.OnHardwareGraphicsAcce(1, 2, true, 4, 5); },
         {74},
         [](const Records& r) {
             EXPECT_EQ(TupleOf<HardwareAcceArgs>(r[0]), HardwareAcceArgs(1, 2, true, 5, 4));
         }},
        {"SessionRoomVideoSizeChanged",
         [](R& r) { r.OnSessionRoomVideoSizeChanged(640, 480); },
         {75},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntIntArgs>(r[0]), IntIntArgs(640, 480)); }},
        {"RecorderSavingStatus",
         [](R& r) { r.OnRecorderSavingStatus(3); },
         {76},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(3)); }},
        {"LocalVideoSizeChanged",
         [](R& r) {
             r.OnLocalVideoSizeChanged(1, _Video_Size_Tag{640, 480});
         },
         {77},
         [](const Records& r) {
             const auto& t = TupleOf<LocalVideoSizeArgs>(r[0]);
             EXPECT_EQ(std::get<0>(t), 1);
             EXPECT_EQ(std::get<1>(t).width, 640);
             EXPECT_EQ(std::get<1>(t).height, 480);
         }},
        {"HandUpStatusChanged",
         [](R& r) { r.OnHandUpStatusChanged(9, true); },
         {78},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntBoolArgs>(r[0]), IntBoolArgs(9, true)); }},
        {"ScreenHolderChanged",
         [](R& r) { r.OnScreenHolderChanged(9, false); },
         {79},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntBoolArgs>(r[0]), IntBoolArgs(9, false)); }},
        {"ResetVideoParent",
         [](R& r) { r.OnResetVideoParent(1, 2); },
         {80},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntIntArgs>(r[0]), IntIntArgs(1, 2)); }},
        {"BigConfViewChanged",
         [](R& r) { r.OnBigConfViewChanged(-1, 4); },
         {81},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntIntArgs>(r[0]), IntIntArgs(-1, 4)); }},
        {"EnableStartingAppShare",
         [](R& r) { r.OnEnableStartingAppShare(true); },
         {82},
         [](const Records& r) { EXPECT_EQ(TupleOf<BoolArgs>(r[0]), BoolArgs(true)); }},
        {"OpenAppShareViewer",
         [](R& r) { r.OnOpenAppShareViewer(9); },
         {83},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(9)); }},
        {"CloseAppShareViewer",
         [](R& r) { r.OnCloseAppShareViewer(9); },
         {84},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(9)); }},
        {"ShowAppShareViewer",
         [](R& r) { r.OnShowAppShareViewer(2); },
         {85},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(2)); }},
        {"CloseSpecifiedShare",
         [](R& r) { r.OnCloseSpecifiedShare(0xFFFF, 2); },
         {86},
         [](const Records& r) { EXPECT_EQ(TupleOf<U16U16Args>(r[0]), U16U16Args(0xFFFF, 2)); }},
        {"SetBanner",
         [](R& r) { r.OnSetBanner(7, g_bannerText, 7); },
         {88},
         [](const Records& r) {
             EXPECT_EQ(TupleOf<U16TextArgs>(r[0]), U16TextArgs(7, wxString::FromUTF8("Grüße")));
         }},
        {"EnableBanner",
         [](R& r) { r.OnEnableBanner(&g_banner); },
         {89},
         [](const Records& r) {
             EXPECT_EQ(std::memcmp(&std::get<0>(TupleOf<BannerInfoArgs>(r[0])), &g_banner,
                                   sizeof(g_banner)),
                       0);
         }},
        {"RestoreOriginalUserName",
         [](R& r) { r.OnRestoreOriginalUserName(0xFFFF); },
         {90},
         [](const Records& r) { EXPECT_EQ(TupleOf<U16Args>(r[0]), U16Args(0xFFFF)); }},
        {"MainStreamBreaked",
         [](R& r) { r.OnMainStreamBreaked(); },
         {91},
         [](const Records& r) { EXPECT_EQ(TupleOf<IntArgs>(r[0]), IntArgs(0)); }},
        {"FullAppShareView",
         [](R& r) { r.OnFullAppShareView(true); },
         {92},
         [](const Records& r) { EXPECT_EQ(TupleOf<BoolArgs>(r[0]), BoolArgs(true)); }},
        {"RestoreShareEncodingSize",
         [](R& r) { r.OnRestoreShareEncodingSize(0xFFFF); },
         {93},
         [](const Records& r) { EXPECT_EQ(TupleOf<U16Args>(r[0]), U16Args(0xFFFF)); }},
        {"MulticastConnInfo",
         [](R& r) {
             r.OnMulticastConnInfo(tag_MulticastConnInfo{1, 2, "239.0.0.1"});
         },
         {94},
         [](const Records& r) {
             const auto& info = std::get<0>(TupleOf<MulticastArgs>(r[0]));
             EXPECT_EQ(info.value0, 1);
             EXPECT_EQ(info.value1, 2);
             EXPECT_EQ(info.address, "239.0.0.1");
         }},
        {"RestartConference",
         [](R& r) { r.OnRestartConference("S-1\xFF", "H", "T\xC3\xBC", 5); },
         {95},
         [](const Records& r) {
             const auto& t = TupleOf<RestartArgs>(r[0]);
             EXPECT_EQ(std::get<0>(t), wxString::FromUTF8("S-1\xEF\xBF\xBD"));
             EXPECT_EQ(std::get<1>(t), wxString("H"));
             EXPECT_EQ(std::get<2>(t), wxString::FromUTF8("T\xC3\xBC"));
             EXPECT_EQ(std::get<3>(t), 5);
         }},
        {"Unhandled",
         [](R& r) {
             r.OnUnhandled1(1, 2, 3);
             r.OnUnhandled2(1, 2);
             r.OnUnhandled3(1, 2);
             r.OnUnhandled4(1, 2);
             r.OnUnhandled5(1);
             r.OnUnhandled6(1, 2);
             r.OnUnhandled7(1, 2);
             r.OnUnhandled8(1, 2);
             r.OnUnhandled9(1, 2);
             r.OnUnhandled10(1);
             r.OnUnhandled11(1, 2, 3, 4, 5);
             r.OnLiveBufferFull(1);
         },
         {},
         nullptr},
    };
}

class ReceiverTableTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_controller = CreateConferenceController();
        ASSERT_NE(m_controller, nullptr);
        m_engine = conference_engine::SimulationOf(m_controller);
        m_receiver = std::make_unique<NotificationReceiverImp>(&m_sink);
        IConferenceMedia* media = nullptr;
        IConferenceCommand* command = nullptr;
        IConferenceExtra* extra = nullptr;
        IConferenceRecorder* recorder = nullptr;
        ASSERT_EQ(m_controller->Start(m_receiver.get(), &media, &command, &extra, &recorder, 0), 0);
        ASSERT_TRUE(m_engine->WaitIdle());
        m_sink.Drain();
    }
    void TearDown() override {
        ReleaseConferenceController(m_controller);
        m_receiver.reset();
        m_sink.Drain();
    }

    IConferenceController* m_controller = nullptr;
    conference_engine::SimulatedEngine* m_engine = nullptr;
    logic_test::TestSink m_sink;
    std::unique_ptr<NotificationReceiverImp> m_receiver;
};

TEST_P(ReceiverTableTest, TheNotificationGivesItsRecords) {
    const Case& c = GetParam();
    m_engine->Raise(1, c.notify);
    ASSERT_TRUE(m_engine->WaitIdle());
    const Records records = m_sink.Drain();
    ASSERT_EQ(Ids(records), c.ids);
    if (c.check) c.check(records);
}

INSTANTIATE_TEST_SUITE_P(EveryCallback, ReceiverTableTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
