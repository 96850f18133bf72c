#pragma once
// The receiver of the conference engine's notifications. It runs on the
// engine's threads and does one thing: copy each notification into a message
// record and queue the record, inside a wxConfMsgNotification, on the event
// sink (the main frame). Everything that reacts runs later on the GUI thread.

#include <wx/event.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "conference_engine/notification_receiver.h"
#include "logic/core/message_args.h"

class wxConfMsgNotification;
class wxTestAudioResultNotify;

// Both are registered before the entry point runs, the test-audio type
// immediately before the conference-message type.
wxDECLARE_EVENT(wxEVT_TEST_AUDIO_RESULT_NOTIFY, wxTestAudioResultNotify);
wxDECLARE_EVENT(wxEVT_CONF_MSG_NOTIFICATION, wxConfMsgNotification);

// One conference message; every copy of the event shares the record.
class wxConfMsgNotification : public wxNotifyEvent {
public:
    wxConfMsgNotification() = default;
    // Takes ownership of the record.
    wxConfMsgNotification(IMessageArgs* record, wxEventType type, int id);
    wxConfMsgNotification(const wxConfMsgNotification& other) = default;
    wxEvent* Clone() const override { return new wxConfMsgNotification(*this); }
    std::shared_ptr<IMessageArgs> GetArgs() const { return m_pArgs; }

private:
    std::shared_ptr<IMessageArgs> m_pArgs;
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxConfMsgNotification);
};

class wxTestAudioResultNotify : public wxNotifyEvent {
public:
    wxTestAudioResultNotify() = default;
    wxTestAudioResultNotify(int result, float value, wxEventType type, int id)
        : wxNotifyEvent(type, id), m_nResult(result), m_fValue(value) {}
    wxTestAudioResultNotify(const wxTestAudioResultNotify& other) = default;
    wxEvent* Clone() const override { return new wxTestAudioResultNotify(*this); }
    int GetResult() const { return m_nResult; }
    float GetValue() const { return m_fValue; }

private:
    int32_t m_nResult = 0;
    float m_fValue = 0;
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxTestAudioResultNotify);
};

// Further notifications of the same form that the client does not build.
class wxTestAudioVolumeNotify : public wxNotifyEvent {
public:
    wxTestAudioVolumeNotify() = default;
    wxTestAudioVolumeNotify(uint16_t kind, int value, wxEventType type, int id)
        : wxNotifyEvent(type, id), m_wKind(kind), m_nValue(value) {}
    wxTestAudioVolumeNotify(const wxTestAudioVolumeNotify& other) = default;
    wxEvent* Clone() const override { return new wxTestAudioVolumeNotify(*this); }
    uint16_t GetKind() const { return m_wKind; }
    int GetVolume() const { return m_nValue; }

private:
    uint16_t m_wKind = 0;
    int32_t m_nValue = 0;
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxTestAudioVolumeNotify);
};

class wxStatusMessageNotify : public wxNotifyEvent {
public:
    wxStatusMessageNotify() = default;
    wxStatusMessageNotify(const wxString& text, wxEventType type, int id)
        : wxNotifyEvent(type, id), m_strText(text) {}
    wxStatusMessageNotify(const wxStatusMessageNotify& other) = default;
    wxEvent* Clone() const override { return new wxStatusMessageNotify(*this); }
    wxString GetMessageText() const { return m_strText; }

private:
    wxString m_strText;
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxStatusMessageNotify);
};

class wxTimedHideWindowNotify : public wxNotifyEvent {
public:
    wxTimedHideWindowNotify() = default;
    wxTimedHideWindowNotify(int value, wxEventType type, int id)
        : wxNotifyEvent(type, id), m_nValue(value) {}
    wxTimedHideWindowNotify(const wxTimedHideWindowNotify& other) = default;
    wxEvent* Clone() const override { return new wxTimedHideWindowNotify(*this); }
    int GetDelay() const { return m_nValue; }

private:
    int32_t m_nValue = 0;
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(wxTimedHideWindowNotify);
};

// Lists longer than this are no real list: such a notification builds nothing.
constexpr long kMaxNotificationListEntries = 65535;
// Pictures and frames larger than this build nothing either.
constexpr size_t kMaxNotificationPictureBytes = 128u * 1024 * 1024;
// Banner texts longer than this (in bytes) build nothing.
constexpr long kMaxNotificationBannerBytes = 65535;

class NotificationReceiverImp : public AbsNotificationReceiver {
public:
    // The sink (the main frame) stays attached until a failed entry or the
    // destructor; it is not owned.
    explicit NotificationReceiverImp(wxEvtHandler* sink);
    ~NotificationReceiverImp() override;
    NotificationReceiverImp(const NotificationReceiverImp&) = delete;
    NotificationReceiverImp& operator=(const NotificationReceiverImp&) = delete;
    // How many receivers exist now: whoever replaces one can show that the
    // old one went first.
    static int LiveCount();

    void OnChannelConnected(uint16_t channelType, const ChannelConnectionPara* para) override;
    void OnChannelConnectFailed(uint16_t channelType, const ChannelConnectionPara* para) override;
    void OnChannelDisconnected(uint16_t value, int32_t reason) override;
    void OnChannelConnecting(uint16_t channelType, const ChannelConnectionPara* para) override;
    void OnEnterConference(bool success, int32_t resultCode, int32_t extra) override;
    void OnExitConference(int32_t reason) override;
    void OnParticipantEnter(uint16_t userId) override;
    void OnParticipantExit(uint16_t userId) override;
    void OnParticipantsStateChanged(uint16_t count, const uint16_t* userIds) override;
    void OnUnhandled1(int32_t, int32_t, int32_t) override {}
    void OnOpenVideoChannel(uint16_t userId, uint16_t channel) override;
    void OnCloseVideoChannel(uint16_t userId, uint16_t channel) override;
    void OnAttention(bool on) override;
    void OnLayoutChanged(int32_t layout) override;
    void OnLayoutNotified(int32_t layout) override;
    void OnConfModeChanged(int32_t mode) override;
    void OnModeratorChanged(uint16_t userId, bool isHost) override;
    void OnBecomeParticipant(int32_t unused) override;
    void OnPresenterChanged(uint16_t userId, bool gained) override;
    void OnSpeakerChanged(uint16_t userId, bool speaking) override;
    void OnBossChanged(uint16_t userId, bool isBoss) override;
    void OnMonitoredParticipant(uint16_t userId, bool on, int32_t value) override;
    void OnEnableRecording(uint16_t userId, bool enabled) override;
    void OnUnhandled2(int32_t, int32_t) override {}
    void OnInviteToPresenter(int32_t unused) override;
    void OnInviteSpeaker(int32_t unused) override;
    void OnLocalAudio(uint16_t userId, bool on) override;
    void OnLocalVideo(uint16_t userId, uint16_t channel, bool on) override;
    void OnRemoteAudio(uint16_t userId, uint16_t channel, bool on) override;
    void OnRemoteVideo(uint16_t userId, uint16_t channel, bool on) override;
    void OnEnableSessionAudio(bool enabled) override;
    void OnEnableSessionVideo(bool enabled) override;
    void OnAudioMeter(uint16_t userId, int32_t level) override;
    void OnVideoBps(uint16_t userId, uint16_t channel, double rate, double other) override;
    void OnTestAudioResult(int32_t result, float value) override;
    void OnChat(uint16_t sender, uint16_t kind, const char16_t* text, uint16_t length) override;
    void OnUnhandled3(int32_t, int32_t) override {}
    void OnUnhandled4(int32_t, int32_t) override {}
    void OnActiveSpeaker(uint16_t userId) override;
    void OnStartScreenSharing(const ScreenShareStruct& share, int32_t userId,
                              bool fullScreen) override;
    void OnScreenCaptureStarted(int32_t value) override;
    void OnStopScreenSharing() override;
    void OnCustomMessage(const CustomMessageData* message) override;
    void OnUnhandled5(int32_t) override {}
    void OnFileTransmission(uint16_t userId, int32_t fileId, const char16_t* fileName, int32_t size,
                            const char16_t* url) override;
    void OnFileTransProgress(uint16_t userId, int32_t fileId, int32_t progress) override;
    void OnCancelFileTrans(uint16_t userId, int32_t fileId) override;
    void OnPolling(uint16_t userId, uint16_t pollId) override;
    void OnRequestUserToStartScreenSharing(uint16_t userId) override;
    void OnReloadToc(const TocReloadInfo* toc) override;
    void OnAppShareStatus(int16_t status, int32_t userId) override;
    void OnAppShareGoToToc(int16_t a, int16_t b, int16_t c, int16_t d) override;
    void OnAppShareVideoData(const AppShareVideoFrame* frame) override;
    void OnAppShareDeleteToc(int16_t a, int16_t b) override;
    void OnParticipantCheck(int16_t userId, const char16_t* name, uint16_t checkIn) override;
    void OnVolumeChanged(int32_t microphone, int32_t speaker) override;
    void OnMuteChanged(int32_t microphone, int32_t speaker) override;
    void OnEnableStartSecondEye(const tagSecondEeyHeader* header) override;
    void OnOpenSecondEyeViewSide(const SecondEyeViewSideInfo* info) override;
    void OnStopSecondEyeViewSide(int32_t userId) override;
    void OnRenderSecondEyeVideo(const tagSecondEyeVideoData* frame) override;
    void OnSecondEyePlayingProgress(int32_t seconds) override;
    void OnSecondEyeAudioMeter(float level) override;
    void OnUnhandled6(int32_t, int32_t) override {}
    void OnUnhandled7(int32_t, int32_t) override {}
    void OnUnhandled8(int32_t, int32_t) override {}
    void OnSecondEyeSpeakerVolume(int32_t volume, bool own) override;
    void OnActivateVideo(int32_t userId, int32_t channel) override;
    void OnRotationLayout(const RotationLayoutInfo* info) override;
    void OnPresenterTabItemChanged(int32_t item) override;
    void OnRotationVideo(int32_t kind, int32_t count,
                         const tagRotationVideoPosition* entries) override;
    void OnLockUser(int32_t userId, bool locked) override;
    void OnLoginInfo(const tagLoginHeader* header) override;
    void OnScreenShareVideoData(_ScreenShareVideoData data) override;
    void OnScreenShareMouse(uint16_t userId, const tag_MouseMsg* records, int32_t count) override;
    void OnScreenShareKeyboard(uint16_t userId, const tag_KeyboardMsg* records,
                               int32_t count) override;
    void OnUnhandled9(int32_t, int32_t) override {}
    void OnHardwareGraphicsAcce(int32_t a, int32_t b, bool ok, int32_t d, int32_t e) override;
    void OnSessionRoomVideoSizeChanged(int32_t a, int32_t b) override;
    void OnRecorderSavingStatus(int32_t status) override;
    void OnLocalVideoSizeChanged(int32_t channel, _Video_Size_Tag size) override;
    void OnHandUpStatusChanged(int32_t userId, bool up) override;
    void OnScreenHolderChanged(int32_t userId, bool holds) override;
    void OnResetVideoParent(int32_t a, int32_t b) override;
    void OnBigConfViewChanged(int32_t mainView, int32_t secondView) override;
    void OnEnableStartingAppShare(bool allowed) override;
    void OnOpenAppShareViewer(int32_t userId) override;
    void OnCloseAppShareViewer(int32_t userId) override;
    void OnShowAppShareViewer(int32_t value) override;
    void OnCloseSpecifiedShare(uint16_t userId, uint16_t kind) override;
    void OnSetBanner(uint16_t value, const char* utf8, int32_t length) override;
    void OnEnableBanner(const tag_BannerInfo* banner) override;
    void OnRestoreOriginalUserName(uint16_t userId) override;
    void OnMainStreamBreaked() override;
    void OnFullAppShareView(bool full) override;
    void OnRestoreShareEncodingSize(uint16_t value) override;
    void OnUnhandled10(int32_t) override {}
    void OnMulticastConnInfo(const tag_MulticastConnInfo& info) override;
    void OnRestartConference(const std::string& a, const std::string& b, const std::string& c,
                             int32_t value) override;
    void OnUnhandled11(int32_t, int32_t, int32_t, int32_t, int32_t) override {}

private:
    // Wraps the record in an event and queues it on the sink; without a sink
    // the record, and everything it owns, is freed.
    void Post(std::unique_ptr<IMessageArgs> record);
    template <typename Tuple>
    void PostTuple(int id, const Tuple& args) {
        Post(std::make_unique<TAbsMesssageArg<Tuple>>(id, args));
    }

    std::mutex m_mutex;               // guards m_pSink and every post
    wxEvtHandler* m_pSink = nullptr;  // not owned; null once detached
};
