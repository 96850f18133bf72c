#pragma once
// The notifications the conference engine sends its client. The engine calls
// them on its own threads; every pointer or reference argument is valid only
// during the call, so a receiver copies what it keeps.
// Operations are declared in slot order with their numbers beside them; the
// destructor holds slot 101.

#include <atomic>
#include <string>

#include "conference_engine/engine_records.h"

class INotificationReceiver {
public:
    virtual void OnChannelConnected(uint16_t channelType,
                                    const ChannelConnectionPara* para) = 0;  // 1
    virtual void OnChannelConnectFailed(uint16_t channelType,
                                        const ChannelConnectionPara* para) = 0;  // 2
    virtual void OnChannelDisconnected(uint16_t value, int32_t reason) = 0;      // 3
    virtual void OnChannelConnecting(uint16_t channelType,
                                     const ChannelConnectionPara* para) = 0;               // 4
    virtual void OnEnterConference(bool success, int32_t resultCode, int32_t extra) = 0;   // 5
    virtual void OnExitConference(int32_t reason) = 0;                                     // 6
    virtual void OnParticipantEnter(uint16_t userId) = 0;                                  // 7
    virtual void OnParticipantExit(uint16_t userId) = 0;                                   // 8
    virtual void OnParticipantsStateChanged(uint16_t count, const uint16_t* userIds) = 0;  // 9
    virtual void OnUnhandled1(int32_t a, int32_t b, int32_t c) = 0;                        // 10
    virtual void OnOpenVideoChannel(uint16_t userId, uint16_t channel) = 0;                // 11
    virtual void OnCloseVideoChannel(uint16_t userId, uint16_t channel) = 0;               // 12
    virtual void OnAttention(bool on) = 0;                                                 // 13
    virtual void OnLayoutChanged(int32_t layout) = 0;                                      // 14
    virtual void OnLayoutNotified(int32_t layout) = 0;                                     // 15
    virtual void OnConfModeChanged(int32_t mode) = 0;                                      // 16
    virtual void OnModeratorChanged(uint16_t userId, bool isHost) = 0;                     // 17
    virtual void OnBecomeParticipant(int32_t unused) = 0;                                  // 18
    virtual void OnPresenterChanged(uint16_t userId, bool gained) = 0;                     // 19
    virtual void OnSpeakerChanged(uint16_t userId, bool speaking) = 0;                     // 20
    virtual void OnBossChanged(uint16_t userId, bool isBoss) = 0;                          // 21
    virtual void OnMonitoredParticipant(uint16_t userId, bool on, int32_t value) = 0;      // 22
    virtual void OnEnableRecording(uint16_t userId, bool enabled) = 0;                     // 23
    virtual void OnUnhandled2(int32_t a, int32_t b) = 0;                                   // 24
    virtual void OnInviteToPresenter(int32_t unused) = 0;                                  // 25
    virtual void OnInviteSpeaker(int32_t unused) = 0;                                      // 26
    virtual void OnLocalAudio(uint16_t userId, bool on) = 0;                               // 27
    virtual void OnLocalVideo(uint16_t userId, uint16_t channel, bool on) = 0;             // 28
    virtual void OnRemoteAudio(uint16_t userId, uint16_t channel, bool on) = 0;            // 29
    virtual void OnRemoteVideo(uint16_t userId, uint16_t channel, bool on) = 0;            // 30
    virtual void OnEnableSessionAudio(bool enabled) = 0;                                   // 31
    virtual void OnEnableSessionVideo(bool enabled) = 0;                                   // 32
    virtual void OnAudioMeter(uint16_t userId, int32_t level) = 0;                         // 33
    virtual void OnVideoBps(uint16_t userId, uint16_t channel, double rate,
                            double other) = 0;                        // 34
    virtual void OnTestAudioResult(int32_t result, float value) = 0;  // 35
    virtual void OnChat(uint16_t sender, uint16_t kind, const char16_t* text,
                        uint16_t length) = 0;             // 36
    virtual void OnUnhandled3(int32_t a, int32_t b) = 0;  // 37
    virtual void OnUnhandled4(int32_t a, int32_t b) = 0;  // 38
    virtual void OnActiveSpeaker(uint16_t userId) = 0;    // 39
    virtual void OnStartScreenSharing(const ScreenShareStruct& share, int32_t userId,
                                      bool fullScreen) = 0;              // 40
    virtual void OnScreenCaptureStarted(int32_t value) = 0;              // 41
    virtual void OnStopScreenSharing() = 0;                              // 42
    virtual void OnCustomMessage(const CustomMessageData* message) = 0;  // 43
    virtual void OnUnhandled5(int32_t a) = 0;                            // 44
    virtual void OnFileTransmission(uint16_t userId, int32_t fileId, const char16_t* fileName,
                                    int32_t size,
                                    const char16_t* url) = 0;                                 // 45
    virtual void OnFileTransProgress(uint16_t userId, int32_t fileId, int32_t progress) = 0;  // 46
    virtual void OnCancelFileTrans(uint16_t userId, int32_t fileId) = 0;                      // 47
    virtual void OnPolling(uint16_t userId, uint16_t pollId) = 0;                             // 48
    virtual void OnRequestUserToStartScreenSharing(uint16_t userId) = 0;                      // 49
    virtual void OnReloadToc(const TocReloadInfo* toc) = 0;                                   // 50
    virtual void OnAppShareStatus(int16_t status, int32_t userId) = 0;                        // 51
    virtual void OnAppShareGoToToc(int16_t a, int16_t b, int16_t c, int16_t d) = 0;           // 52
    virtual void OnAppShareVideoData(const AppShareVideoFrame* frame) = 0;                    // 53
    virtual void OnAppShareDeleteToc(int16_t a, int16_t b) = 0;                               // 54
    virtual void OnParticipantCheck(int16_t userId, const char16_t* name,
                                    uint16_t checkIn) = 0;                        // 55
    virtual void OnVolumeChanged(int32_t microphone, int32_t speaker) = 0;        // 56
    virtual void OnMuteChanged(int32_t microphone, int32_t speaker) = 0;          // 57
    virtual void OnEnableStartSecondEye(const tagSecondEeyHeader* header) = 0;    // 58
    virtual void OnOpenSecondEyeViewSide(const SecondEyeViewSideInfo* info) = 0;  // 59
    virtual void OnStopSecondEyeViewSide(int32_t userId) = 0;                     // 60
    virtual void OnRenderSecondEyeVideo(const tagSecondEyeVideoData* frame) = 0;  // 61
    virtual void OnSecondEyePlayingProgress(int32_t seconds) = 0;                 // 62
    virtual void OnSecondEyeAudioMeter(float level) = 0;                          // 63
    virtual void OnUnhandled6(int32_t a, int32_t b) = 0;                          // 64
    virtual void OnUnhandled7(int32_t a, int32_t b) = 0;                          // 65
    virtual void OnUnhandled8(int32_t a, int32_t b) = 0;                          // 66
    virtual void OnSecondEyeSpeakerVolume(int32_t volume, bool own) = 0;          // 67
    virtual void OnActivateVideo(int32_t userId, int32_t channel) = 0;            // 68
    virtual void OnRotationLayout(const RotationLayoutInfo* info) = 0;            // 69
    virtual void OnPresenterTabItemChanged(int32_t item) = 0;                     // 70
    virtual void OnRotationVideo(int32_t kind, int32_t count,
                                 const tagRotationVideoPosition* entries) = 0;  // 71
    virtual void OnLockUser(int32_t userId, bool locked) = 0;                   // 72
    virtual void OnLoginInfo(const tagLoginHeader* header) = 0;                 // 73
    virtual void OnScreenShareVideoData(_ScreenShareVideoData data) = 0;        // 74
    virtual void OnScreenShareMouse(uint16_t userId, const tag_MouseMsg* records,
                                    int32_t count) = 0;  // 75
    virtual void OnScreenShareKeyboard(uint16_t userId, const tag_KeyboardMsg* records,
                                       int32_t count) = 0;  // 76
    virtual void OnUnhandled9(int32_t a, int32_t b) = 0;    // 77
    virtual void OnHardwareGraphicsAcce(int32_t a, int32_t b, bool ok, int32_t d,
                                        int32_t e) = 0;                               // 78
    virtual void OnSessionRoomVideoSizeChanged(int32_t a, int32_t b) = 0;             // 79
    virtual void OnRecorderSavingStatus(int32_t status) = 0;                          // 80
    virtual void OnLocalVideoSizeChanged(int32_t channel, _Video_Size_Tag size) = 0;  // 81
    virtual void OnHandUpStatusChanged(int32_t userId, bool up) = 0;                  // 82
    virtual void OnScreenHolderChanged(int32_t userId, bool holds) = 0;               // 83
    virtual void OnResetVideoParent(int32_t a, int32_t b) = 0;                        // 84
    virtual void OnBigConfViewChanged(int32_t mainView, int32_t secondView) = 0;      // 85
    virtual void OnEnableStartingAppShare(bool allowed) = 0;                          // 86
    virtual void OnOpenAppShareViewer(int32_t userId) = 0;                            // 87
    virtual void OnCloseAppShareViewer(int32_t userId) = 0;                           // 88
    virtual void OnShowAppShareViewer(int32_t value) = 0;                             // 89
    virtual void OnLiveBufferFull(unsigned long value) = 0;                           // 90
    virtual void OnCloseSpecifiedShare(uint16_t userId, uint16_t kind) = 0;           // 91
    virtual void OnSetBanner(uint16_t value, const char* utf8, int32_t length) = 0;   // 92
    virtual void OnEnableBanner(const tag_BannerInfo* banner) = 0;                    // 93
    virtual void OnRestoreOriginalUserName(uint16_t userId) = 0;                      // 94
    virtual void OnMainStreamBreaked() = 0;                                           // 95
    virtual void OnFullAppShareView(bool full) = 0;                                   // 96
    virtual void OnRestoreShareEncodingSize(uint16_t value) = 0;                      // 97
    virtual void OnUnhandled10(int32_t a) = 0;                                        // 98
    virtual void OnMulticastConnInfo(const tag_MulticastConnInfo& info) = 0;          // 99
    virtual void OnRestartConference(const std::string& a, const std::string& b,
                                     const std::string& c,
                                     int32_t value) = 0;                                    // 100
    virtual ~INotificationReceiver() = default;                                             // 101
    virtual void OnUnhandled11(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;  // 102
};

// The base of every client receiver: it answers the live-buffer notification
// itself, so that a client that does not care about it need not.
class AbsNotificationReceiver : public INotificationReceiver {
public:
    void OnLiveBufferFull(unsigned long value) override;  // 90

    // How many live-buffer notifications this receiver was given.
    unsigned long LiveBufferFullCount() const;

private:
    std::atomic<unsigned long> m_ulLiveBufferFull{0};
};
