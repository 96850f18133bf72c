#pragma once
// The engine that runs on this machine in place of the conference service: one
// object behind the controller and every interface its start hands out. It
// keeps a room of participants, answers each command after the call returns
// with the notifications a real room sends, on its own threads, and lets tests
// and scenario files play the other participants and the server.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "conference_engine/conference_controller.h"
#include "conference_engine/engine_faults.h"
#include "conference_engine/engine_journal.h"
#include "conference_engine/engine_threads.h"

namespace conference_engine {

class CameraCoder;
class ScenarioPlayer;
class ToneOutput;
class VideoFeeds;

// What a participant of the room was sent: chats, custom messages, files and
// remote input addressed to simulated participants.
struct DeliveredMessage {
    std::string kind;  // "chat", "custom", "file", "mouse", "keys", "screen" (the local screen
                       // shown to all)
    uint16_t from = 0;
    uint16_t to = 0;  // 0: everybody
    std::u16string text;
    std::vector<uint8_t> data;
    int32_t value = 0;
};

// The audio tuning the client gave the engine (SetAudioTuning), which the
// engine reports back when the client leaves.
struct AudioTuning {
    float agcFactor = 1.0f;
    float agcDefault = 1.0f;
    int32_t audioDelay = 0;
    float aecRatio = 0.0f;
};

// Everything the room knows, as a copy for tests.
struct RoomState {
    std::vector<UserRecord> users;  // in joining order, the local user first
    uint16_t ownId = 0;
    std::u16string ownName;
    bool started = false;  // the controller's start was given a receiver
    bool entered = false;
    int startCount = 0;  // accepted starts and restarts
    int mode = 0;
    int layout = 0;
    bool attention = false;
    bool sessionAudio = true;
    bool sessionVideo = true;
    bool nameTagsOn = false;
    int recorderState = 0;           // 0 idle, 1 recording, 2 paused
    std::u16string recordingOutput;  // where the running recording is saved
    std::u16string recordingFolder;  // its working folder, used up when it is saved
    int micVolume = 50;
    int speakerVolume = 50;
    bool speakerMuted = false;
    bool localAudio = false;
    bool localVideo = false;
    bool secondVideoOn = false;
    std::map<std::pair<int, int>, void*> renderBindings;  // (user, channel) -> window
    std::set<std::pair<int, int>> shownRenders;           // (channel, user)
    std::map<int, std::string> nameTags;                  // user -> tag text
    std::set<uint16_t> camerasOn;                         // participants whose camera is on
    std::vector<ConnectionCandidate> candidates;
    std::vector<DeviceInfoRecord> cameras;
    std::vector<DeviceInfoRecord> microphones;
    std::vector<DeviceInfoRecord> speakers;
    std::map<int, DeviceInfoRecord> channelDevices;  // channel -> device
    std::vector<DeliveredMessage> delivered;
};

class SimulatedEngine final : public IConferenceController,
                              public IConferenceCommand,
                              public IConferenceMedia,
                              public IConferenceRecorder,
                              public IConferenceExtra,
                              public IConnectionSetup {
public:
    using Callback = std::function<void(INotificationReceiver&)>;
    static constexpr uint32_t kSessionLane = 0;

    SimulatedEngine();
    ~SimulatedEngine() override;

    // ---- IConferenceController --------------------------------------------
    int32_t Start(INotificationReceiver* receiver, IConferenceMedia** media,
                  IConferenceCommand** command, IConferenceExtra** fourth,
                  IConferenceRecorder** recorder, int32_t unused) override;
    int32_t SetRenderType(int32_t type) override;
    int32_t StartConference(const ConferenceStartParams* params) override;
    int32_t Leave() override;
    int32_t SetIgnoreAspectRatio(int32_t on) override;
    int32_t EnableHardwareEncode(int32_t channel, int32_t width, int32_t height) override;
    int32_t DisableHardwareEncode(int32_t channel) override;
    int32_t EnableHardwareDecode(int32_t channel, int32_t width, int32_t height) override;
    int32_t GetConnectionSetup(IConnectionSetup** out) override;
    int32_t DisableHardwareDecode(int32_t channel) override;
    int32_t GetScreenShareObject(IScreenShareObject** out, int32_t index) override;
    int32_t SetEncryptAV(int32_t on) override;
    bool GetAttentionState() override;
    bool OpenVideoPanel(int32_t userId, int32_t channel, int32_t isLocal, int32_t flag) override;
    bool CloseVideoPanel(int32_t userId, int32_t channel) override;
    int32_t ReleaseVideoPanel(int32_t userId, int32_t channel) override;
    bool GetSharedPictureRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    bool GetSharedViewRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    int32_t GetUserRecord(int32_t userId, UserRecord* out) override;
    int32_t GetUserList(int32_t* count, UserRecord* records) override;
    int32_t GetOwnId(int32_t* id) override;
    int32_t ResumeCapture() override;
    int32_t OpenSecondVideoRender(int32_t hwEncodeCaps, void* window) override;
    int32_t GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e, int32_t* f,
                           int32_t* g) override;
    bool IsSecondVideoGpuEncoding() override;
    int32_t StartScreenCapture(int32_t fps, int32_t kbps, int32_t keyInterval, int32_t zero,
                               int32_t top, int32_t left, int32_t width, int32_t height,
                               int32_t targetWidth, int32_t targetHeight, int32_t windowMode,
                               int32_t areaWidth, int32_t areaHeight, int32_t zero2,
                               int32_t hwWidth, int32_t hwHeight) override;
    int32_t StopAppShareCapture() override;
    int32_t AppShareViewer(void* window, int32_t width, int32_t height, int32_t close,
                           int32_t decodeWidth, int32_t decodeHeight) override;
    int32_t SetAppShareCaptureArea(int32_t fullWidth, int32_t top, int32_t left, int32_t width,
                                   int32_t height, int32_t targetWidth, int32_t targetHeight,
                                   int32_t fit, int32_t rectWidth, int32_t rectHeight) override;
    int32_t ChangeAppShareEncodeParams(int32_t codec, int32_t fps, int32_t kbps,
                                       int32_t keyInterval, int32_t width, int32_t height,
                                       int32_t zero, int32_t hwWidth, int32_t hwHeight) override;
    void StartControllerShare() override;
    void StopControllerShare() override;
    int32_t ShareAreaOp56(int32_t* a, int32_t* b, int32_t* c, int32_t* d) override;
    int32_t ShareAreaOp57(int32_t* a, int32_t* b, int32_t* c, int32_t* d) override;
    int32_t SecondVideoRenderBegin() override;
    int32_t SecondVideoRenderEnd() override;
    int32_t SetRecorderAudio(int32_t on) override;
    int32_t SetChannelControl(int32_t value) override;
    int32_t SetMonitoredUser(int32_t userId, int32_t on) override;

    // ---- IConnectionSetup ---------------------------------------------------
    int32_t GetCandidateCount() override;
    int32_t SetCandidates(const ConnectionCandidate* candidates, int32_t count) override;

    // ---- IConferenceCommand -------------------------------------------------
    int32_t EndConferenceForAll() override;
    int32_t SetHost(int32_t userId) override;
    int32_t SetCoHost(int32_t userId) override;
    int32_t SetPresenter(int32_t userId) override;
    int32_t SetSpeaking(int32_t userId, int32_t on) override;
    int32_t SetParticipant(int32_t userId) override;
    int32_t SetBoss(int32_t userId, int32_t on) override;
    int32_t EnableRecordingFor(int32_t userId, int32_t on) override;
    int32_t RequestPresenter(int32_t on) override;
    int32_t InviteToPresent(int32_t userId, int32_t on) override;
    int32_t AcceptPresenterInvitation() override;
    int32_t RaiseHand(int32_t up) override;
    int32_t InviteToSpeak(int32_t userId, int32_t on) override;
    int32_t AcceptSpeakInvitation() override;
    int32_t SendCustomMessage(const CustomMessageOut* message) override;
    int32_t KickOut(int32_t userId) override;
    int32_t SetLayoutVideo(const LayoutVideoParams* params) override;
    int32_t EndLocalAppShare() override;
    int32_t SetConfMode(int32_t mode) override;
    int32_t StartScreenShare(const ScreenShareStruct* description) override;
    int32_t StopScreenShare() override;
    int32_t SetScreenControl(int32_t userId, int32_t on) override;
    int32_t SetShareFollow(int32_t on) override;
    int32_t RequestScreenControl(int32_t userId) override;
    int32_t StartSecondVideo(const SecondVideoStartParams* params) override;
    int32_t SetScreenShareVideoSize(const uint32_t* size, int32_t kbps, int32_t fps) override;
    int32_t SetSecondVideoPlaying(int32_t on) override;
    int32_t StopSecondVideo() override;
    int32_t SetSecondVideoMute(int32_t on) override;
    int32_t SetSecondVideoRepeat(int32_t on) override;
    int32_t StartSecondVideoFile() override;
    int32_t SeekSecondVideo(float position) override;
    int32_t SetSecondVideoVolume(float volume, int32_t own) override;
    int32_t SendChat(int32_t userId, const char16_t* text, int32_t length) override;
    int32_t ReportDeviceState(int32_t audioStarted, int32_t videoStarted, int32_t unused) override;
    int32_t SetLocalAudio(int32_t on, int32_t unused) override;
    int32_t SetLocalVideo(int32_t channel, int32_t on, int32_t unused) override;
    int32_t SetRemoteAudio(int32_t userId, int32_t on) override;
    int32_t SetRemoteVideo(int32_t userId, int32_t channel, int32_t on) override;
    int32_t OpenVideoChannel(int32_t userId, int32_t channel, int32_t on) override;
    int32_t EnableSessionAudio(int32_t on) override;
    int32_t EnableSessionVideo(int32_t on) override;
    int32_t RefreshPoll(int32_t pollId) override;
    int32_t OfferFile(int32_t userId, const char16_t* fileName, int32_t value, const char16_t* url,
                      int32_t receiverCount, const uint16_t* receivers) override;
    int32_t AnswerFileOffer(int32_t userId, int32_t fileId, int32_t accept) override;
    int32_t CancelFileTransfer(int32_t userId, int32_t fileId) override;
    int32_t SetAttention(int32_t on) override;
    int32_t SetShareOwnerMode(int32_t mode) override;
    int32_t LockUserVideo(int32_t userId, int32_t locked) override;
    int32_t SendRemoteMouse(int32_t userId, const tag_MouseMsg* records, int32_t count) override;
    int32_t SendRemoteKeys(int32_t userId, const tag_KeyboardMsg* records, int32_t count) override;
    int32_t SetMarkerState(int32_t value) override;
    int32_t SetCaptureSize(int32_t packedSize) override;
    int32_t OpenAppShare() override;
    int32_t CloseAppShare() override;
    int32_t AskToCloseShare(int32_t userId, int32_t kind) override;
    int32_t SetUserName(int32_t userId, const char* utf8, int32_t length) override;
    int32_t ShowNameTags(int32_t on, int32_t a, int32_t b, int32_t c) override;
    int32_t SetSecondVideoHost(int32_t userId, int32_t on) override;
    int32_t SetViewOrder(const ParticipantViewOrder* order) override;
    int32_t CloseSecondVideoFor(int32_t userId, int32_t unused) override;

    // ---- IConferenceMedia ---------------------------------------------------
    int32_t SetCaptureColorSpace(int32_t channel, int32_t code) override;
    int32_t ProbeHardwareEncoder(int32_t* handle, int32_t unused) override;
    int32_t GetHardwareEncoderCaps(int32_t handle) override;
    int32_t ApplyHardwareEncoderCaps(int32_t caps) override;
    int32_t ReleaseHardwareEncoder(int32_t handle) override;
    bool GetCaptureDevices(DeviceInfoRecord* records, int32_t* count) override;
    bool GetPlaybackDevices(DeviceInfoRecord* records, int32_t* count) override;
    bool GetVideoDevices(DeviceInfoRecord* records, int32_t* count) override;
    bool GetCaptureSizes(const DeviceInfoRecord* device, std::vector<uint32_t>* sizes) override;
    int32_t SetHDMode(int32_t on) override;
    int32_t SetUserVideoState(int32_t userId, int32_t a, int32_t b, int32_t c) override;
    bool BindRender(int32_t userId, int32_t channel, void* window) override;
    bool IsMicrophoneAvailable() override;
    int32_t SetOutputSize(int32_t width, int32_t height) override;
    int32_t SetFixedCapture(int32_t on, int32_t width, int32_t height) override;
    int32_t SetEncoderParams(int32_t channel, int32_t size, int32_t a, int32_t kbps, int32_t fps,
                             int32_t b, int32_t c) override;
    int32_t SetMicVolume(int32_t volume) override;
    int32_t GetMicVolume() override;
    int32_t SetSpeakerVolume(int32_t volume) override;
    int32_t GetSpeakerVolume() override;
    int32_t SetSpeakerMute(int32_t mute) override;
    bool SetDevice(int32_t channel, const DeviceInfoRecord* device) override;
    int32_t GetSpeakerState() override;
    int32_t GetMicState() override;
    int32_t EnableLocalAudio(int32_t on) override;
    bool SetPreviewWindow(int32_t channel, void* window) override;
    int32_t SetHardwareEncodeSize(int32_t width, int32_t height) override;
    int32_t SetAudioLevel(int32_t channel, int32_t value) override;
    int32_t UseSoftwareEncode() override;
    bool OpenChannel(int32_t channel, int32_t unused) override;
    int32_t SetChannelVideoParams(int32_t channel, int32_t size, int32_t kbps,
                                  int32_t fps) override;
    int32_t Shutdown() override;
    uint32_t GetSendVideoSize(int32_t channel) override;
    int32_t GetSendVideoBps(int32_t channel) override;
    bool PrepareAudioTest(int32_t unused) override;
    float GetAgcFactor() override;
    bool GetAudioTuning(float* agcFactor, float* agcDefault, int32_t* audioDelay,
                        float* aecRatio) override;
    int32_t SetAudioTuning(float agcFactor, float agcDefault, int32_t audioDelay,
                           float aecRatio) override;
    bool SetCaptureDevice(const DeviceInfoRecord* device) override;
    bool SetPlaybackDevice(const DeviceInfoRecord* device) override;
    int32_t SetAudioOptions(int32_t a, int32_t b, int32_t edition, int32_t c, int32_t d) override;
    bool IsAudioReady() override;
    bool GetAudioState() override;
    bool DisableLocalAudio() override;
    int32_t ShowAudioDeviceSettings(const DeviceInfoRecord* device) override;
    bool ActivateGpuEncoding(int32_t userId, int32_t channel) override;
    bool GetChannelDevice(int32_t channel, DeviceInfoRecord* device) override;
    bool CloseVideoChannel(int32_t channel) override;
    int32_t ShowVideoDeviceSettings(int32_t channel, const DeviceInfoRecord* device,
                                    void* parent) override;
    int32_t ShowRender(int32_t channel, int32_t userId) override;
    bool HideRender(int32_t channel, int32_t userId) override;
    int32_t SetCameraBitRate(int32_t kbps, float qualityFactor) override;
    int32_t HideUserVideo(int32_t userId, int32_t channel, int32_t hide, int32_t unused) override;
    int32_t SetIntelligentControl(int32_t on) override;
    int32_t PushVideoSize(int32_t width, int32_t height) override;
    int32_t ClearNameTag(int32_t userId, int32_t channel) override;
    int32_t SetNameTag(int32_t userId, int32_t channel, const char* name, int32_t large,
                       int32_t red, int32_t green, int32_t blue, int32_t backRed, int32_t backGreen,
                       int32_t backBlue, int32_t tagValue) override;

    // ---- IConferenceRecorder ------------------------------------------------
    int32_t StartRecording(const RecorderStartParams* params) override;
    int32_t PauseRecording(int32_t pause) override;
    int32_t StopRecording() override;
    int32_t QueryState() override;
    bool RepairRecording(const RecorderRepairParams* params) override;

    // ---- IConferenceExtra ---------------------------------------------------
    int32_t GetVersion() override;

    // ---- The other participants and the server, for tests and scenarios ----
    // Each returns false for an unknown participant or a value out of range.
    bool Join(uint16_t id, const std::string& shownName, uint16_t role = kRoleParticipant);
    bool Leave(uint16_t id);
    // A level in percent: the meter, the floor on the first sound, and the
    // participant's tone on the sound device.
    bool Speak(uint16_t id, int32_t level);
    // The participant's camera: its video channel opens (or closes) as a real
    // room announces it, and the engine draws its pictures into the window the
    // client binds to it.
    bool Camera(uint16_t id, bool on);
    // The presenter shows another page of the data area (0 to 7).
    bool PresenterPage(uint16_t id, int32_t page);
    bool Hand(uint16_t id, bool up);
    bool Chat(uint16_t from, const std::u16string& text, uint16_t kind = 0);
    bool Custom(uint16_t from, uint16_t type, const std::vector<uint8_t>& payload);
    // fullScreen: the viewers show the share full screen.
    bool Share(uint16_t id, bool on, bool fullScreen = false);
    bool AskControl(uint16_t id);
    bool RemoteMouse(uint16_t from, const std::vector<tag_MouseMsg>& records);
    bool RemoteKeys(uint16_t from, const std::vector<tag_KeyboardMsg>& records);
    bool SecondVideo(uint16_t id, bool on);
    bool SendFile(uint16_t from, const std::u16string& fileName, int32_t size);
    bool Vote(uint16_t id, uint16_t pollId);
    bool GiveRole(uint16_t id, uint16_t role);
    bool MakePresenter(uint16_t id);
    bool MakeBoss(uint16_t id, bool on);
    bool Rename(uint16_t id, const std::string& shownName);
    bool CheckIn(uint16_t id, bool in);
    void Banner(const std::string& utf8Text, bool on);
    void OrderLayout(int32_t layout);
    void OrderRotationLayout(const RotationLayoutInfo& info);
    void OrderRotationList(int32_t kind, const std::vector<tagRotationVideoPosition>& entries);
    void OrderRestart(const std::string& a, const std::string& b, const std::string& c,
                      int32_t value);
    void OrderMode(int32_t mode);
    void LoseMainStream();
    void Multicast(const tag_MulticastConnInfo& info);
    bool Exit(int32_t reason);           // 1 to 12
    bool RefuseNextStart(int32_t code);  // 2 to 21
    void GpuResult(int32_t a, int32_t b, bool ok, int32_t d, int32_t e);
    // Any notification, built by the caller, delivered on the lane's thread.
    void Raise(uint32_t lane, Callback callback);
    // Meter notifications from every engine thread at once.
    void Burst(int perThread);

    // The local user's id at the next start (1 unless set).
    void SetOwnIdForStart(uint16_t id);
    // False makes every repair fail without looking at its folder; true (the
    // default) repairs what the folder holds.
    void SetRepairSucceeds(bool succeeds);
    void SetDevices(DeviceKind kind, bool playback, std::vector<DeviceInfoRecord> devices);
    // The capture sizes (width | height << 16) a camera lists; a camera
    // without its own list lists 320x240, 640x480, 800x600 and 1280x720.
    void SetCameraSizes(const std::u16string& deviceId, std::vector<uint32_t> sizes);
    // What the channel-parameters call answers when it does not fail (0 unless set).
    void SetChannelParamsAnswer(int32_t answer);
    // The losses in percent (audio upload, total download, total upload) that
    // GetNetworkInfo answers as its fifth to seventh figures (14, 15, 16 unless set).
    void SetNetworkLoss(int32_t audioUpload, int32_t download, int32_t upload);

    // ---- State for tests ------------------------------------------------------
    RoomState Snapshot() const;
    std::optional<UserRecord> User(uint16_t id) const;
    EngineFaults& Faults() { return m_faults; }
    EngineJournal& Journal() { return m_journal; }
    EngineThreads& Threads() { return *m_threads; }
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Blocks until the event ("started", "entered") has happened or stop is set.
    bool WaitForEvent(const std::string& event, const std::atomic<bool>& stop,
                      std::chrono::milliseconds timeout);
    // Plays a scenario file now; errors go to the log given. Replaces the one playing.
    void PlayScenario(std::unique_ptr<ScenarioPlayer> player);

private:
    class ShareObject;

    // Journal one call; the result is what the call answers.
    int32_t Note(const char* iface, int slot, const char* operation, std::vector<int64_t> values,
                 int32_t result = 0, std::vector<std::vector<uint8_t>> records = {},
                 std::vector<std::u16string> texts = {});
    bool Failing(const char* operation) const;
    // Queues a notification; it reaches the receiver that is current when it runs.
    void Emit(uint32_t lane, Callback callback);
    void EmitStateChanged(uint32_t lane, std::vector<uint16_t> ids);
    void EmitStartSequence(const ConferenceStartParams& params, int refusal);
    void SignalEvent(const std::string& event);
    // The drawing side, on the GUI thread where a window is handed over.
    void ShowCamera(int32_t userId, int32_t channel, void* window);
    void ShowPreview(int32_t channel, void* window);
    void ShowShare(void* window);
    void ShowSecondVideo(void* window);
    // On the session lane: the placement of every camera whose channel the
    // client has been told of.
    void EmitCameraRotation();
    // Stops every picture and tone: the conference is over here.
    void StopMedia();
    // A window handed over that cannot be drawn into: traced for whoever
    // watches the program, and kept in the journal.
    void DrawRefused(const char* iface, int slot, std::vector<int64_t> values);

    // Under m_room:
    UserRecord* FindLocked(uint16_t id);
    std::vector<uint16_t> IdsLocked() const;
    uint16_t PresenterLocked() const;
    uint16_t HostLocked() const;
    uint16_t NextFreeIdLocked() const;

    EngineFaults m_faults;
    EngineJournal m_journal;

    mutable std::mutex m_room;
    RoomState m_state;                                              // guarded by m_room
    uint16_t m_ownIdForStart = 1;                                   // guarded by m_room
    int m_refusal = 0;                                              // guarded by m_room
    bool m_repairSucceeds = true;                                   // guarded by m_room
    int m_nextFileId = 1;                                           // guarded by m_room
    std::map<std::u16string, std::vector<uint32_t>> m_cameraSizes;  // guarded by m_room
    int32_t m_channelParamsAnswer = 0;                              // guarded by m_room
    int32_t m_networkLoss[3] = {14, 15, 16};                        // guarded by m_room
    AudioTuning m_audioTuning;                                      // guarded by m_room
    uint16_t m_secondVideoUser = 0;                                 // guarded by m_room
    // Cameras whose channel notification has been delivered; guarded by m_room.
    std::set<uint16_t> m_camerasAnnounced;

    // Deliveries hold it shared, so that the threads deliver side by side; a
    // new start takes it alone.
    std::shared_mutex m_receiverMutex;
    INotificationReceiver* m_receiver = nullptr;  // guarded by m_receiverMutex

    std::mutex m_eventMutex;
    std::condition_variable m_eventChanged;
    std::set<std::string> m_events;  // guarded by m_eventMutex

    std::unique_ptr<CameraCoder> m_coder;  // gone after the feeds that play its loops
    std::unique_ptr<VideoFeeds> m_feeds;   // stopped before the threads
    std::unique_ptr<ToneOutput> m_tones;
    std::unique_ptr<ShareObject> m_sender;
    std::unique_ptr<ShareObject> m_viewer;
    std::unique_ptr<EngineThreads> m_threads;
    std::unique_ptr<ScenarioPlayer> m_scenario;  // stopped before the threads
};

// The engine behind a controller that CreateConferenceController made.
SimulatedEngine* SimulationOf(IConferenceController* controller);

// Lets a test see each engine that CreateConferenceController made and each
// one just before ReleaseConferenceController deletes it (its journal goes
// with it). Either may be empty; an empty watcher ends the watching.
struct LifecycleWatcher {
    std::function<void(SimulatedEngine&)> created;
    std::function<void(SimulatedEngine&)> releasing;
};
void SetLifecycleWatcher(LifecycleWatcher watcher);

}  // namespace conference_engine
