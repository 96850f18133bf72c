/*
 * Gives tests a record of engine callbacks that can still be examined after the calls have
 * returned and their pointer arguments are gone. A callback's arguments are reduced to one
 * ReceivedEvent, Add is the way into the list, and the const methods hand results back by value,
 * so a test thread never holds a reference into a list that another thread may be growing. The
 * list is shared under one mutex, with a condition variable for waiting, while the text limit is
 * atomic and stands outside that lock. MessageIdOf needs only an event, not the receiver it came
 * from.
 */
#pragma once
// A receiver for tests: it copies every notification into an event list, with
// the thread it came on, and can wait for a number of events.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conference_engine/notification_receiver.h"

// One shape serves callbacks of very different signatures, so a field that has no matching
// argument keeps its empty or false default. For example, OnLocalVideo(5, 2, true) has only
// scalars: values is 5, 2, 1, while text and bytes stay empty.
struct ReceivedEvent {
    std::string name;             // the callback, e.g. "OnParticipantEnter"
    // 64 signed bits hold each integer type the callbacks use without change: a uint16_t of 65535
    // stays 65535 and an int32_t of -1 stays -1, so tests can compare with plain numbers.
    std::vector<int64_t> values;  // its scalar arguments in order
    std::u16string text;          // a text argument, copied
    std::vector<uint8_t> bytes;   // a record or array argument, copied
    // Tells a null pointer from an empty text or an array of no entries, which would leave the
    // same empty fields. There is one flag per event, so for a callback with two pointers, such as
    // OnFileTransmission, it does not say which one was null.
    bool nullPointer = false;     // a pointer argument was null
    std::thread::id thread;
};

// The mutex and the atomic member make a receiver neither copyable nor movable, so hand it around
// by reference or pointer.
class RecordingReceiver : public AbsNotificationReceiver {
public:
    std::vector<ReceivedEvent> Events() const;
    std::vector<ReceivedEvent> Named(const std::string& name) const;
    std::vector<std::string> Names() const;
    size_t Count(const std::string& name) const;
    // Each query is a separate look at the list, and a notification may arrive between two of
    // them. A test that needs a size and contents that agree should take one Events() copy and
    // work on that.
    size_t Size() const;
    // A callback already running on another thread can still add its event after this returns, so
    // let the engine settle first if the list must stay empty.
    void Clear();
    // The count has no name filter, so unrelated notifications count too. Check the result, since
    // false is the only sign of a timeout, and do not call this on the thread that delivers the
    // notifications: they could not arrive while it waits.
    bool WaitForCount(size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Zero-terminated texts are read up to their terminator or this many
    // characters; a test of texts without terminator sets it to their length.
    void SetTextLimit(size_t limit) { m_textLimit = limit; }

// V7_DECLARE(OnAttention(bool on)) becomes "void OnAttention(bool on) override;". The override
// matters: if a signature in the base class changes, compilation stops here instead of leaving a
// new, unrelated method that the engine never calls.
#define V7_DECLARE(...) void __VA_ARGS__ override;
    V7_DECLARE(OnChannelConnected(uint16_t channelType, const ChannelConnectionPara* para))
    V7_DECLARE(OnChannelConnectFailed(uint16_t channelType, const ChannelConnectionPara* para))
    V7_DECLARE(OnChannelDisconnected(uint16_t value, int32_t reason))
    V7_DECLARE(OnChannelConnecting(uint16_t channelType, const ChannelConnectionPara* para))
    V7_DECLARE(OnEnterConference(bool success, int32_t resultCode, int32_t extra))
    V7_DECLARE(OnExitConference(int32_t reason))
    V7_DECLARE(OnParticipantEnter(uint16_t userId))
    V7_DECLARE(OnParticipantExit(uint16_t userId))
    V7_DECLARE(OnParticipantsStateChanged(uint16_t count, const uint16_t* userIds))
    V7_DECLARE(OnUnhandled1(int32_t a, int32_t b, int32_t c))
    V7_DECLARE(OnOpenVideoChannel(uint16_t userId, uint16_t channel))
    V7_DECLARE(OnCloseVideoChannel(uint16_t userId, uint16_t channel))
    V7_DECLARE(OnAttention(bool on))
    V7_DECLARE(OnLayoutChanged(int32_t layout))
    V7_DECLARE(OnLayoutNotified(int32_t layout))
    V7_DECLARE(OnConfModeChanged(int32_t mode))
    V7_DECLARE(OnModeratorChanged(uint16_t userId, bool isHost))
    V7_DECLARE(OnBecomeParticipant(int32_t unused))
    V7_DECLARE(OnPresenterChanged(uint16_t userId, bool gained))
    V7_DECLARE(OnSpeakerChanged(uint16_t userId, bool speaking))
    V7_DECLARE(OnBossChanged(uint16_t userId, bool isBoss))
    V7_DECLARE(OnMonitoredParticipant(uint16_t userId, bool on, int32_t value))
    V7_DECLARE(OnEnableRecording(uint16_t userId, bool enabled))
    V7_DECLARE(OnUnhandled2(int32_t a, int32_t b))
    V7_DECLARE(OnInviteToPresenter(int32_t unused))
    V7_DECLARE(OnInviteSpeaker(int32_t unused))
    V7_DECLARE(OnLocalAudio(uint16_t userId, bool on))
    V7_DECLARE(OnLocalVideo(uint16_t userId, uint16_t channel, bool on))
    V7_DECLARE(OnRemoteAudio(uint16_t userId, uint16_t channel, bool on))
    V7_DECLARE(OnRemoteVideo(uint16_t userId, uint16_t channel, bool on))
    V7_DECLARE(OnEnableSessionAudio(bool enabled))
    V7_DECLARE(OnEnableSessionVideo(bool enabled))
    V7_DECLARE(OnAudioMeter(uint16_t userId, int32_t level))
    V7_DECLARE(OnVideoBps(uint16_t userId, uint16_t channel, double rate, double other))
    V7_DECLARE(OnTestAudioResult(int32_t result, float value))
    V7_DECLARE(OnChat(uint16_t sender, uint16_t kind, const char16_t* text, uint16_t length))
    V7_DECLARE(OnUnhandled3(int32_t a, int32_t b))
    V7_DECLARE(OnUnhandled4(int32_t a, int32_t b))
    V7_DECLARE(OnActiveSpeaker(uint16_t userId))
    V7_DECLARE(OnStartScreenSharing(const ScreenShareStruct& share, int32_t userId,
                                    bool fullScreen))
    V7_DECLARE(OnScreenCaptureStarted(int32_t value))
    V7_DECLARE(OnStopScreenSharing())
    V7_DECLARE(OnCustomMessage(const CustomMessageData* message))
    V7_DECLARE(OnUnhandled5(int32_t a))
    V7_DECLARE(OnFileTransmission(uint16_t userId, int32_t fileId, const char16_t* fileName,
                                  int32_t size, const char16_t* url))
    V7_DECLARE(OnFileTransProgress(uint16_t userId, int32_t fileId, int32_t progress))
    V7_DECLARE(OnCancelFileTrans(uint16_t userId, int32_t fileId))
    V7_DECLARE(OnPolling(uint16_t userId, uint16_t pollId))
    V7_DECLARE(OnRequestUserToStartScreenSharing(uint16_t userId))
    V7_DECLARE(OnReloadToc(const TocReloadInfo* toc))
    V7_DECLARE(OnAppShareStatus(int16_t status, int32_t userId))
    V7_DECLARE(OnAppShareGoToToc(int16_t a, int16_t b, int16_t c, int16_t d))
    V7_DECLARE(OnAppShareVideoData(const AppShareVideoFrame* frame))
    V7_DECLARE(OnAppShareDeleteToc(int16_t a, int16_t b))
    V7_DECLARE(OnParticipantCheck(int16_t userId, const char16_t* name, uint16_t checkIn))
    V7_DECLARE(OnVolumeChanged(int32_t microphone, int32_t speaker))
    V7_DECLARE(OnMuteChanged(int32_t microphone, int32_t speaker))
    V7_DECLARE(OnEnableStartSecondEye(const tagSecondEeyHeader* header))
    V7_DECLARE(OnOpenSecondEyeViewSide(const SecondEyeViewSideInfo* info))
    V7_DECLARE(OnStopSecondEyeViewSide(int32_t userId))
    V7_DECLARE(OnRenderSecondEyeVideo(const tagSecondEyeVideoData* frame))
    V7_DECLARE(OnSecondEyePlayingProgress(int32_t seconds))
    V7_DECLARE(OnSecondEyeAudioMeter(float level))
    V7_DECLARE(OnUnhandled6(int32_t a, int32_t b))
    V7_DECLARE(OnUnhandled7(int32_t a, int32_t b))
    V7_DECLARE(OnUnhandled8(int32_t a, int32_t b))
    V7_DECLARE(OnSecondEyeSpeakerVolume(int32_t volume, bool own))
    V7_DECLARE(OnActivateVideo(int32_t userId, int32_t channel))
    V7_DECLARE(OnRotationLayout(const RotationLayoutInfo* info))
    V7_DECLARE(OnPresenterTabItemChanged(int32_t item))
    V7_DECLARE(OnRotationVideo(int32_t kind, int32_t count,
                               const tagRotationVideoPosition* entries))
    V7_DECLARE(OnLockUser(int32_t userId, bool locked))
    V7_DECLARE(OnLoginInfo(const tagLoginHeader* header))
    V7_DECLARE(OnScreenShareVideoData(_ScreenShareVideoData data))
    V7_DECLARE(OnScreenShareMouse(uint16_t userId, const tag_MouseMsg* records, int32_t count))
    V7_DECLARE(OnScreenShareKeyboard(uint16_t userId, const tag_KeyboardMsg* records,
                                     int32_t count))
    V7_DECLARE(OnUnhandled9(int32_t a, int32_t b))
    V7_DECLARE(OnHardwareGraphicsAcce(int32_t a, int32_t b, bool ok, int32_t d, int32_t e))
    V7_DECLARE(OnSessionRoomVideoSizeChanged(int32_t a, int32_t b))
    V7_DECLARE(OnRecorderSavingStatus(int32_t status))
    V7_DECLARE(OnLocalVideoSizeChanged(int32_t channel, _Video_Size_Tag size))
    V7_DECLARE(OnHandUpStatusChanged(int32_t userId, bool up))
    V7_DECLARE(OnScreenHolderChanged(int32_t userId, bool holds))
    V7_DECLARE(OnResetVideoParent(int32_t a, int32_t b))
    V7_DECLARE(OnBigConfViewChanged(int32_t mainView, int32_t secondView))
    V7_DECLARE(OnEnableStartingAppShare(bool allowed))
    V7_DECLARE(OnOpenAppShareViewer(int32_t userId))
    V7_DECLARE(OnCloseAppShareViewer(int32_t userId))
    V7_DECLARE(OnShowAppShareViewer(int32_t value))
    V7_DECLARE(OnCloseSpecifiedShare(uint16_t userId, uint16_t kind))
    V7_DECLARE(OnSetBanner(uint16_t value, const char* utf8, int32_t length))
    V7_DECLARE(OnEnableBanner(const tag_BannerInfo* banner))
    V7_DECLARE(OnRestoreOriginalUserName(uint16_t userId))
    V7_DECLARE(OnMainStreamBreaked())
    V7_DECLARE(OnFullAppShareView(bool full))
    V7_DECLARE(OnRestoreShareEncodingSize(uint16_t value))
    V7_DECLARE(OnUnhandled10(int32_t a))
    V7_DECLARE(OnMulticastConnInfo(const tag_MulticastConnInfo& info))
    V7_DECLARE(OnRestartConference(const std::string& a, const std::string& b, const std::string& c,
                                   int32_t value))
    V7_DECLARE(OnUnhandled11(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e))
#undef V7_DECLARE

protected:
    // m_events is private, so a derived receiver that records events of its own has to come
    // through here. The event is taken by value, so a caller can move in its copied text and
    // bytes.
    void Add(ReceivedEvent event);

private:
    // Mutable because the const queries must lock it as well.
    mutable std::mutex m_mutex;
    // Goes with m_mutex: the list must change under that mutex, or a waiter could miss the wake-up
    // between checking the count and going to sleep.
    mutable std::condition_variable m_added;
    std::vector<ReceivedEvent> m_events;  // guarded by m_mutex
    // Atomic because SetTextLimit stores it without taking m_mutex while a callback may be reading
    // it on another thread. With the default, a terminated text of 5000 characters is kept as its
    // first 4096.
    std::atomic<size_t> m_textLimit{4096};
};

// The client's message id (1 to 96) that a notification becomes; 0 for a
// callback that builds no message.
int MessageIdOf(const ReceivedEvent& event);
