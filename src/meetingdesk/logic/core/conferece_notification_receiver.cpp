#include "logic/core/conferece_notification_receiver.h"

#include <wx/debug.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "logic/core/engine_text.h"
#include "logic/client_utils.h"
#include "popups/log_engine.h"

// The test-audio type first: the two are numbered in this order.
wxDEFINE_EVENT(wxEVT_TEST_AUDIO_RESULT_NOTIFY, wxTestAudioResultNotify);
wxDEFINE_EVENT(wxEVT_CONF_MSG_NOTIFICATION, wxConfMsgNotification);

wxIMPLEMENT_DYNAMIC_CLASS(wxConfMsgNotification, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxTestAudioResultNotify, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxTestAudioVolumeNotify, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxStatusMessageNotify, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxTimedHideWindowNotify, wxNotifyEvent);

wxConfMsgNotification::wxConfMsgNotification(IMessageArgs* record, wxEventType type, int id)
    : wxNotifyEvent(type, id), m_pArgs(record) {}

namespace {

const char kSource[] = "conferece_notification_receiver";

// Names and file texts come in the engine's 1024-byte text blocks: one
// without a terminator is read to the block's end and no further.
constexpr size_t kTextBlockUnits = 512;

void ReportAssertion(const char* function, const char* condition) {
    wxOnAssert(kSource, __LINE__, function, condition, static_cast<const char*>(nullptr));
}

// A count or size from the engine that no real notification carries: the
// notification is dropped, and the log says why.
void LogRefused(const char* callback, long long count) {
    HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s: count %lld beyond any real list, dropped",
               callback, count);
}

// A heap copy of `count` entries, zero-filled first; null for no entries.
template <typename Entry>
std::shared_ptr<const Entry> CopyEntries(const Entry* entries, size_t count) {
    if (entries == nullptr || count == 0) return nullptr;
    std::shared_ptr<Entry> copy(new Entry[count](), std::default_delete<Entry[]>());
    std::memcpy(copy.get(), entries, count * sizeof(Entry));
    return copy;
}

}  // namespace

namespace {
std::atomic<int> g_nLiveReceivers{0};
}  // namespace

int NotificationReceiverImp::LiveCount() { return g_nLiveReceivers.load(); }

NotificationReceiverImp::NotificationReceiverImp(wxEvtHandler* sink) : m_pSink(sink) {
    ++g_nLiveReceivers;
}

NotificationReceiverImp::~NotificationReceiverImp() {
    --g_nLiveReceivers;
    // A callback on an engine thread either finished its post before this or
    // finds no sink.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSink = nullptr;
}

void NotificationReceiverImp::Post(std::unique_ptr<IMessageArgs> record) {
    // Declared before the lock, so that without a sink the record is freed
    // after the lock is let go.
    wxConfMsgNotification event(record.release(), wxEVT_CONF_MSG_NOTIFICATION, 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pSink != nullptr) wxPostEvent(m_pSink, event);
}

// ---- Connection, session, participants --------------------------------------

void NotificationReceiverImp::OnChannelConnected(uint16_t channelType,
                                                 const ChannelConnectionPara* para) {
    Post(std::make_unique<ChannelConnectionMsgArg>(
        ConnectionParaAdvisor(ConnectionParaAdvisor::kConnected, para, channelType)));
}

void NotificationReceiverImp::OnChannelConnectFailed(uint16_t channelType,
                                                     const ChannelConnectionPara* para) {
    Post(std::make_unique<ChannelConnectionMsgArg>(
        ConnectionParaAdvisor(ConnectionParaAdvisor::kFailed, para, channelType)));
}

void NotificationReceiverImp::OnChannelDisconnected(uint16_t value, int32_t /*reason*/) {
    Post(std::make_unique<AbsMessageArgs>(kMsgDisconnected, value));
}

void NotificationReceiverImp::OnChannelConnecting(uint16_t channelType,
                                                  const ChannelConnectionPara* para) {
    Post(std::make_unique<ChannelConnectionMsgArg>(
        ConnectionParaAdvisor(ConnectionParaAdvisor::kConnecting, para, channelType)));
}

void NotificationReceiverImp::OnEnterConference(bool success, int32_t resultCode, int32_t extra) {
    wxConfMsgNotification event(new EnterConferenceMsgArg(success, resultCode, extra),
                                wxEVT_CONF_MSG_NOTIFICATION, 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pSink != nullptr) wxPostEvent(m_pSink, event);
    // After a refused entry nothing more reaches the frame until the
    // mediator replaces this receiver.
    if (!success) m_pSink = nullptr;
}

void NotificationReceiverImp::OnExitConference(int32_t reason) {
    Post(std::make_unique<AbsMessageArgs>(kMsgExitConference, reason));
}

void NotificationReceiverImp::OnParticipantEnter(uint16_t userId) {
    Post(std::make_unique<AbsMessageArgs>(kMsgParticipantEnter, userId));
}

void NotificationReceiverImp::OnParticipantExit(uint16_t userId) {
    Post(std::make_unique<AbsMessageArgs>(kMsgParticipantExit, userId));
}

void NotificationReceiverImp::OnParticipantsStateChanged(uint16_t count, const uint16_t* userIds) {
    auto record = std::make_unique<ParticipantStateChangedMsgArg>();
    record->AddUserIds(count, userIds);
    Post(std::move(record));
}

void NotificationReceiverImp::OnModeratorChanged(uint16_t userId, bool isHost) {
    Post(std::make_unique<ParticipantRoleChangedMsgArg>(kMsgModeratorChanged, userId, isHost));
}

void NotificationReceiverImp::OnBecomeParticipant(int32_t /*unused*/) {
    Post(std::make_unique<AbsMessageArgs>(kMsgBecomeParticipant, 0));
}

void NotificationReceiverImp::OnPresenterChanged(uint16_t userId, bool gained) {
    Post(std::make_unique<ParticipantRoleChangedMsgArg>(kMsgPresenterChanged, userId, gained));
}

void NotificationReceiverImp::OnSpeakerChanged(uint16_t userId, bool speaking) {
    Post(std::make_unique<ParticipantRoleChangedMsgArg>(kMsgSpeakerChanged, userId, speaking));
}

void NotificationReceiverImp::OnChat(uint16_t sender, uint16_t kind, const char16_t* text,
                                     uint16_t length) {
    Post(std::make_unique<ChatMsg>(sender, kind, EngineText(text, length)));
}

void NotificationReceiverImp::OnAttention(bool on) { PostTuple(kMsgAttention, BoolArgs(on)); }

void NotificationReceiverImp::OnLayoutChanged(int32_t layout) {
    Post(std::make_unique<AbsMessageArgs>(kMsgLayoutChanged, layout));
}

void NotificationReceiverImp::OnLayoutNotified(int32_t layout) {
    Post(std::make_unique<AbsMessageArgs>(kMsgLayoutChanged, layout));
}

void NotificationReceiverImp::OnInviteSpeaker(int32_t /*unused*/) {
    Post(std::make_unique<AbsMessageArgs>(kMsgInviteSpeaker, 0));
}

void NotificationReceiverImp::OnActiveSpeaker(uint16_t userId) {
    Post(std::make_unique<AbsMessageArgs>(kMsgActiveSpeaker, userId));
}

void NotificationReceiverImp::OnConfModeChanged(int32_t mode) {
    Post(std::make_unique<AbsMessageArgs>(kMsgConfModeChanged, mode));
}

void NotificationReceiverImp::OnMonitoredParticipant(uint16_t userId, bool on, int32_t value) {
    Post(std::make_unique<MonitoredParticipantChanged>(userId, on, value));
}

void NotificationReceiverImp::OnBossChanged(uint16_t userId, bool isBoss) {
    Post(std::make_unique<BossChangedMsg>(userId, isBoss));
}

void NotificationReceiverImp::OnInviteToPresenter(int32_t /*unused*/) {
    Post(std::make_unique<AbsMessageArgs>(kMsgInviteToPresenter, 0));
}

void NotificationReceiverImp::OnParticipantCheck(int16_t userId, const char16_t* name,
                                                 uint16_t checkIn) {
    Post(std::make_unique<AbsMessageArgs>(
        checkIn == 1 ? kMsgParticipantCheckIn : kMsgParticipantCheckOut, userId,
        SplitAfterDoubleBar(EngineTerminatedText(name, kTextBlockUnits))));
}

void NotificationReceiverImp::OnLockUser(int32_t userId, bool locked) {
    PostTuple(kMsgLockUser, IntBoolArgs(userId, locked));
}

void NotificationReceiverImp::OnLoginInfo(const tagLoginHeader* header) {
    if (header == nullptr) return;
    PostTuple(kMsgLoginInfo, LoginInfoArgs(*header));
}

void NotificationReceiverImp::OnHandUpStatusChanged(int32_t userId, bool up) {
    PostTuple(kMsgHandUpStatusChanged, IntBoolArgs(userId, up));
}

void NotificationReceiverImp::OnEnableRecording(uint16_t userId, bool enabled) {
    PostTuple(kMsgEnableRecording, U16BoolArgs(userId, enabled));
}

void NotificationReceiverImp::OnSetBanner(uint16_t value, const char* utf8, int32_t length) {
    if (length > kMaxNotificationBannerBytes) {
        LogRefused("OnSetBanner", length);
        return;
    }
    const wxString text = utf8 != nullptr && length > 0
                              ? EngineUtf8Text(std::string_view(utf8, static_cast<size_t>(length)))
                              : wxString();
    PostTuple(kMsgSetBanner, U16TextArgs(value, text));
}

void NotificationReceiverImp::OnEnableBanner(const tag_BannerInfo* banner) {
    if (banner == nullptr) return;
    PostTuple(kMsgEnableBanner, BannerInfoArgs(*banner));
}

void NotificationReceiverImp::OnRestoreOriginalUserName(uint16_t userId) {
    PostTuple(kMsgRestoreOriginalUserName, U16Args(userId));
}

void NotificationReceiverImp::OnMainStreamBreaked() {
    PostTuple(kMsgMainStreamBreaked, IntArgs(0));
}

void NotificationReceiverImp::OnMulticastConnInfo(const tag_MulticastConnInfo& info) {
    PostTuple(kMsgMulticastConnInfo, MulticastArgs(info));
}

void NotificationReceiverImp::OnRestartConference(const std::string& a, const std::string& b,
                                                  const std::string& c, int32_t value) {
    // All three are UTF-8 here, the first two included.
    PostTuple(kMsgRestartConference,
              RestartArgs(EngineUtf8Text(a), EngineUtf8Text(b), EngineUtf8Text(c), value));
}

void NotificationReceiverImp::OnCustomMessage(const CustomMessageData* message) {
    if (message == nullptr || message->kind < 1000) return;
    std::unique_ptr<wxConfMsgNotification> event;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pSink == nullptr) return;
    // The record carries the sink it was posted to.
    event = std::make_unique<wxConfMsgNotification>(
        new CustomMsgArgs(m_pSink, message->unused, message->kind, message->sender, message->data,
                          message->length),
        wxEVT_CONF_MSG_NOTIFICATION, 0);
    wxPostEvent(m_pSink, *event);
}

// ---- Audio and video ----------------------------------------------------------

void NotificationReceiverImp::OnOpenVideoChannel(uint16_t userId, uint16_t channel) {
    Post(std::make_unique<VideoChannelOperationMsgArg>(kMsgOpenVideoChannel, userId, channel));
}

void NotificationReceiverImp::OnCloseVideoChannel(uint16_t userId, uint16_t channel) {
    Post(std::make_unique<VideoChannelOperationMsgArg>(kMsgCloseVideoChannel, userId, channel));
}

void NotificationReceiverImp::OnAudioMeter(uint16_t userId, int32_t level) {
    Post(std::make_unique<AudioMeterMsgArg>(userId, level));
}

void NotificationReceiverImp::OnVideoBps(uint16_t userId, uint16_t channel, double rate,
                                         double /*other*/) {
    Post(std::make_unique<VideoBpsMsgArg>(userId, channel, rate));
}

void NotificationReceiverImp::OnRemoteVideo(uint16_t userId, uint16_t channel, bool on) {
    Post(std::make_unique<RemoteVideoMsg>(userId, channel, on));
}

void NotificationReceiverImp::OnRemoteAudio(uint16_t userId, uint16_t channel, bool on) {
    Post(std::make_unique<RemoteAudioMsg>(userId, channel, on));
}

void NotificationReceiverImp::OnLocalVideo(uint16_t userId, uint16_t channel, bool on) {
    Post(std::make_unique<LocalVideoMsg>(userId, channel, on));
}

void NotificationReceiverImp::OnLocalAudio(uint16_t userId, bool on) {
    Post(std::make_unique<LocalAudioMsg>(userId, on));
}

void NotificationReceiverImp::OnVolumeChanged(int32_t microphone, int32_t speaker) {
    if (microphone >= 0) Post(std::make_unique<AbsMessageArgs>(kMsgMicVolumeChanged, microphone));
    if (speaker >= 0) Post(std::make_unique<AbsMessageArgs>(kMsgSpeakerVolumeChanged, speaker));
}

void NotificationReceiverImp::OnMuteChanged(int32_t microphone, int32_t speaker) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pSink == nullptr) return;
    }
    if (microphone >= 0) Post(std::make_unique<AbsMessageArgs>(kMsgMicMuteChanged, microphone));
    if (speaker >= 0) Post(std::make_unique<AbsMessageArgs>(kMsgSpeakerMuteChanged, speaker));
}

void NotificationReceiverImp::OnEnableSessionVideo(bool enabled) {
    PostTuple(kMsgEnableSessionVideo, BoolArgs(enabled));
}

void NotificationReceiverImp::OnEnableSessionAudio(bool enabled) {
    PostTuple(kMsgEnableSessionAudio, BoolArgs(enabled));
}

void NotificationReceiverImp::OnTestAudioResult(int32_t result, float value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pSink == nullptr) return;
    wxTestAudioResultNotify event(result, value, wxEVT_TEST_AUDIO_RESULT_NOTIFY, 0);
    wxPostEvent(m_pSink, event);
}

void NotificationReceiverImp::OnActivateVideo(int32_t userId, int32_t channel) {
    PostTuple(kMsgActivateVideo, IntIntArgs(userId, channel));
}

void NotificationReceiverImp::OnHardwareGraphicsAcce(int32_t a, int32_t b, bool ok, int32_t d,
                                                     int32_t e) {
    // The last two change places.
    PostTuple(kMsgHardwareGraphicsAcce, HardwareAcceArgs(a, b, ok, e, d));
}

void NotificationReceiverImp::OnSessionRoomVideoSizeChanged(int32_t a, int32_t b) {
    PostTuple(kMsgSessionRoomVideoSizeChanged, IntIntArgs(a, b));
}

void NotificationReceiverImp::OnRecorderSavingStatus(int32_t status) {
    PostTuple(kMsgRecorderSavingStatus, IntArgs(status));
}

void NotificationReceiverImp::OnLocalVideoSizeChanged(int32_t channel, _Video_Size_Tag size) {
    PostTuple(kMsgLocalVideoSizeChanged, LocalVideoSizeArgs(channel, size));
}

void NotificationReceiverImp::OnResetVideoParent(int32_t a, int32_t b) {
    PostTuple(kMsgResetVideoParent, IntIntArgs(a, b));
}

void NotificationReceiverImp::OnBigConfViewChanged(int32_t mainView, int32_t secondView) {
    PostTuple(kMsgBigConfViewChanged, IntIntArgs(mainView, secondView));
}

void NotificationReceiverImp::OnRestoreShareEncodingSize(uint16_t value) {
    PostTuple(kMsgRestoreShareEncodingSize, U16Args(value));
}

// ---- Sharing, documents, files ---------------------------------------------

void NotificationReceiverImp::OnStartScreenSharing(const ScreenShareStruct& share, int32_t userId,
                                                   bool fullScreen) {
    PostTuple(kMsgStartScreenSharing, StartScreenShareArgs(share, userId, fullScreen));
}

void NotificationReceiverImp::OnScreenCaptureStarted(int32_t /*value*/) {
    ReportAssertion("NotificationReceiverImp::OnScreenCaptureStarted", "0");
}

void NotificationReceiverImp::OnStopScreenSharing() {
    // The engine's share needs a moment to wind down; the lock is not held.
    for (int i = 0; i < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostTuple(kMsgStopScreenSharing, IntArgs(0));
}

void NotificationReceiverImp::OnScreenShareVideoData(_ScreenShareVideoData data) {
    if (data.length > 0 && static_cast<size_t>(data.length) > kMaxNotificationPictureBytes) {
        LogRefused("OnScreenShareVideoData", data.length);
        return;
    }
    ScreenShareVideoCopy copy;
    copy.value0 = data.value0;
    copy.value4 = data.value4;
    std::vector<TAbsMesssageArg<ScreenShareVideoArgs>::Payload> payloads;
    if (data.picture != nullptr && data.length > 0) {
        uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(data.length)]();
        if (bytes == nullptr) {
            ReportAssertion("NotificationReceiverImp::OnScreenShareVideoData", "0");
            return;
        }
        std::memcpy(bytes, data.picture, static_cast<size_t>(data.length));
        payloads.emplace_back(bytes, std::default_delete<uint8_t[]>());
        copy.length = data.length;
        copy.picture = bytes;
    }
    Post(std::make_unique<TAbsMesssageArg<ScreenShareVideoArgs>>(
        kMsgDrawScreenShareVideo, ScreenShareVideoArgs(copy), std::move(payloads)));
}

void NotificationReceiverImp::OnPolling(uint16_t userId, uint16_t pollId) {
    Post(std::make_unique<PollingMsg>(userId, pollId));
}

void NotificationReceiverImp::OnFileTransmission(uint16_t userId, int32_t fileId,
                                                 const char16_t* fileName, int32_t size,
                                                 const char16_t* url) {
    Post(std::make_unique<FileTransmissionMsg>(userId, fileId, size,
                                               EngineTerminatedText(fileName, kTextBlockUnits),
                                               EngineTerminatedText(url, kTextBlockUnits)));
}

void NotificationReceiverImp::OnFileTransProgress(uint16_t userId, int32_t fileId,
                                                  int32_t progress) {
    Post(std::make_unique<FileTransProgressMsg>(userId, fileId, progress));
}

void NotificationReceiverImp::OnCancelFileTrans(uint16_t userId, int32_t fileId) {
    Post(std::make_unique<CancelFileTransMsg>(userId, fileId));
}

void NotificationReceiverImp::OnAppShareStatus(int16_t status, int32_t userId) {
    Post(std::make_unique<AppShareStatusMsg>(status, userId));
}

void NotificationReceiverImp::OnReloadToc(const TocReloadInfo* toc) {
    if (toc == nullptr) return;
    Post(std::make_unique<ReloadTocMsg>(*toc));
}

void NotificationReceiverImp::OnAppShareGoToToc(int16_t a, int16_t b, int16_t c, int16_t d) {
    Post(std::make_unique<AppShareGoToTocMsg>(a, b, c, d));
}

void NotificationReceiverImp::OnAppShareVideoData(const AppShareVideoFrame* frame) {
    if (frame == nullptr) return;
    if (frame->length > kMaxNotificationPictureBytes) {
        LogRefused("OnAppShareVideoData", frame->length);
        return;
    }
    Post(std::make_unique<AppShareVideoDataMsg>(*frame));
}

void NotificationReceiverImp::OnAppShareDeleteToc(int16_t a, int16_t b) {
    Post(std::make_unique<AppShareDeleteTocMsg>(a, b));
}

void NotificationReceiverImp::OnRequestUserToStartScreenSharing(uint16_t userId) {
    PostTuple(kMsgRequestUserToStartScreenSharing, IntArgs(userId));
}

void NotificationReceiverImp::OnScreenShareMouse(uint16_t userId, const tag_MouseMsg* records,
                                                 int32_t count) {
    if (count <= 0 || records == nullptr) return;
    if (count > kMaxNotificationListEntries) {
        LogRefused("OnScreenShareMouse", count);
        return;
    }
    auto copy = CopyEntries(records, static_cast<size_t>(count));
    Post(std::make_unique<TAbsMesssageArg<MouseArgs>>(
        kMsgScreenShareMouse, MouseArgs(userId, copy.get(), count),
        std::vector<TAbsMesssageArg<MouseArgs>::Payload>{copy}));
}

void NotificationReceiverImp::OnScreenShareKeyboard(uint16_t userId, const tag_KeyboardMsg* records,
                                                    int32_t count) {
    if (count <= 0 || records == nullptr) return;
    if (count > kMaxNotificationListEntries) {
        LogRefused("OnScreenShareKeyboard", count);
        return;
    }
    auto copy = CopyEntries(records, static_cast<size_t>(count));
    Post(std::make_unique<TAbsMesssageArg<KeyboardArgs>>(
        kMsgScreenShareKeyboard, KeyboardArgs(userId, copy.get(), count),
        std::vector<TAbsMesssageArg<KeyboardArgs>::Payload>{copy}));
}

void NotificationReceiverImp::OnScreenHolderChanged(int32_t userId, bool holds) {
    PostTuple(kMsgScreenHolderChanged, IntBoolArgs(userId, holds));
}

void NotificationReceiverImp::OnEnableStartingAppShare(bool allowed) {
    PostTuple(kMsgEnableStartingAppShare, BoolArgs(allowed));
}

void NotificationReceiverImp::OnOpenAppShareViewer(int32_t userId) {
    PostTuple(kMsgOpenAppShareViewer, IntArgs(userId));
}

void NotificationReceiverImp::OnCloseAppShareViewer(int32_t userId) {
    PostTuple(kMsgCloseAppShareViewer, IntArgs(userId));
}

void NotificationReceiverImp::OnShowAppShareViewer(int32_t value) {
    PostTuple(kMsgShowAppShareViewer, IntArgs(value));
}

void NotificationReceiverImp::OnCloseSpecifiedShare(uint16_t userId, uint16_t kind) {
    PostTuple(kMsgCloseSpecifiedShare, U16U16Args(userId, kind));
}

void NotificationReceiverImp::OnFullAppShareView(bool full) {
    PostTuple(kMsgFullAppShareView, BoolArgs(full));
}

// ---- Second video and layout rotation ---------------------------------------

void NotificationReceiverImp::OnEnableStartSecondEye(const tagSecondEeyHeader* header) {
    if (header == nullptr) return;
    auto copy = std::make_shared<const tagSecondEeyHeader>(*header);
    Post(std::make_unique<TAbsMesssageArg<SecondEyeHeaderArgs>>(
        kMsgEnableStartSecondEye, SecondEyeHeaderArgs(copy.get()),
        std::vector<TAbsMesssageArg<SecondEyeHeaderArgs>::Payload>{copy}));
}

void NotificationReceiverImp::OnOpenSecondEyeViewSide(const SecondEyeViewSideInfo* info) {
    if (info == nullptr) return;
    // The record's fifth and sixth values change places.
    const int32_t* v = info->value;
    PostTuple(kMsgOpenSecondEyeViewSide, SecondEyeViewSideArgs(v[0], v[1], v[2], v[3], v[5], v[4]));
}

void NotificationReceiverImp::OnStopSecondEyeViewSide(int32_t userId) {
    PostTuple(kMsgStopSecondEyeViewSide, IntArgs(userId));
}

void NotificationReceiverImp::OnRenderSecondEyeVideo(const tagSecondEyeVideoData* frame) {
    if (frame == nullptr) return;
    if (frame->length > 0 && static_cast<size_t>(frame->length) > kMaxNotificationPictureBytes) {
        LogRefused("OnRenderSecondEyeVideo", frame->length);
        return;
    }
    std::vector<TAbsMesssageArg<SecondEyeVideoArgs>::Payload> payloads;
    auto copy = std::make_shared<tagSecondEyeVideoData>();
    copy->frame = nullptr;
    copy->length = frame->length;
    if (frame->length > 0 && frame->frame != nullptr) {
        auto bytes = CopyEntries(frame->frame, static_cast<size_t>(frame->length));
        copy->frame = bytes.get();
        payloads.push_back(bytes);
    } else if (frame->length > 0) {
        copy->length = 0;  // a length without bytes is no frame
    }
    payloads.push_back(copy);
    Post(std::make_unique<TAbsMesssageArg<SecondEyeVideoArgs>>(
        kMsgRenderSecondEyeVideo, SecondEyeVideoArgs(copy.get()), std::move(payloads)));
}

void NotificationReceiverImp::OnSecondEyePlayingProgress(int32_t seconds) {
    PostTuple(kMsgSecondEyePlayingProgress, LongArgs(seconds));
}

void NotificationReceiverImp::OnSecondEyeAudioMeter(float level) {
    PostTuple(kMsgSecondEyeAudioMeter, FloatArgs(level));
}

void NotificationReceiverImp::OnSecondEyeSpeakerVolume(int32_t volume, bool own) {
    PostTuple(kMsgSecondEyeSpeakerVolume, IntBoolArgs(volume, own));
}

void NotificationReceiverImp::OnPresenterTabItemChanged(int32_t item) {
    PostTuple(kMsgPresenterTabItemChanged, IntArgs(item));
}

void NotificationReceiverImp::OnRotationLayout(const RotationLayoutInfo* info) {
    if (info == nullptr) return;
    PostTuple(kMsgRotationLayout,
              RotationLayoutArgs(info->layoutMessageId, static_cast<int>(info->packedSize), 0,
                                 info->kbps, info->fps));
}

void NotificationReceiverImp::OnRotationVideo(int32_t kind, int32_t count,
                                              const tagRotationVideoPosition* entries) {
    if (count > kMaxNotificationListEntries) {
        LogRefused("OnRotationVideo", count);
        return;
    }
    if (count == 0) ReportAssertion("NotificationReceiverImp::OnRotationVideo", "nCount");
    // A negative count, or a count without entries, is an empty list.
    const int kept = count > 0 && entries != nullptr ? count : 0;
    auto copy = CopyEntries(entries, static_cast<size_t>(kept));
    std::vector<TAbsMesssageArg<RotationVideoArgs>::Payload> payloads;
    if (copy) payloads.push_back(copy);
    Post(std::make_unique<TAbsMesssageArg<RotationVideoArgs>>(
        kMsgRotationVideo, RotationVideoArgs(kind, kept, copy.get()), std::move(payloads)));
}
