/*
 * Declares the abstract interfaces through which a client runs a conference.
 * CreateConferenceController yields the controller, whose Start takes a notification receiver and
 * gives back the media, command and recorder interfaces along with a fourth one; the connection
 * setup and the screen-share objects are fetched from the controller by calls of their own. A
 * command's return value says whether it was accepted, and news of its effect comes later through
 * the receiver. The slot numbers beside the declarations are also the numbers the simulated engine
 * journals, so the two have to change together. ReleaseConferenceController ends the controller's
 * life.
 */
#pragma once
// The conference engine's programming interface: the controller and the
// interfaces its start hands out. Operations are declared in slot order with
// their numbers beside them; a gap in the numbers is a slot this client never
// calls. Results are signed 32-bit, 0 or more meaning success, except where a
// caller relies on a bool. Lists are read in two calls: with a null array the
// engine writes the entry count; with an array it fills at most the given
// count and writes the number filled. What a caller passes is read during the
// call only.

#include <cstdint>
#include <vector>

#include "conference_engine/engine_records.h"
#include "conference_engine/notification_receiver.h"

// Takes the transports to try; controller operation 8 hands it out.
class IConnectionSetup {
public:
    // Public and virtual, unlike the protected destructors of the engine-owned interfaces below,
    // so an implementation can be destroyed through this interface. IScreenShareObject follows the
    // same pattern.
    virtual ~IConnectionSetup() = default;
    virtual int32_t GetCandidateCount() = 0;                                                  // 0
    // candidates points to count consecutive records. The array need not outlive the call, so an
    // implementation has to copy whatever it still wants when a connection is made later.
    virtual int32_t SetCandidates(const ConnectionCandidate* candidates, int32_t count) = 0;  // 1
};

// The local screen-share sender (index 0) or the viewer (index 1) of
// controller slot 10.
class IScreenShareObject {
public:
    virtual ~IScreenShareObject() = default;
    // Success is a bool in this call. The test for "0 or more" that suits the 32-bit results would
    // take a failure for success, because false converts to 0.
    virtual bool StartCapture(int32_t unused) = 0;                  // 0
    virtual bool StopCapture() = 0;                                 // 1
    virtual bool GetParams(ScreenShareStruct* out) = 0;             // 2
    virtual bool ApplyParams(const ScreenShareStruct* params) = 0;  // 3
    // window is an untyped handle, so the compiler accepts any pointer here; the same goes for
    // BindRender, SetPreviewWindow, OpenSecondVideoRender and AppShareViewer. description is read
    // before the call returns and may be a local variable of the caller.
    virtual bool StartViewer(void* window, const ScreenShareStruct* description,
                             int32_t flag) = 0;  // 4
    // The sender encodes on the graphics card at this size, or in software.
    virtual bool SetHardwareEncodeSize(int32_t width, int32_t height) = 0;  // 5
    virtual bool UseSoftwareEncode() = 0;                                   // 6
    // The sender takes the share's description before the share starts.
    virtual bool Configure(const ScreenShareStruct* description, int32_t flag,
                           int32_t hwEncodeCaps) = 0;  // 7
    // The area comes back as a corner and a size, not as two corners: with x = 100 and width = 300
    // the right edge lies at 400.
    virtual int32_t GetCaptureArea(int32_t* x, int32_t* y, int32_t* width,
                                   int32_t* height) = 0;                                       // 8
    virtual int32_t GetViewArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;  // 9
    // The size the sender captures and encodes at.
    virtual bool GetCaptureSize(float* width, float* height) = 0;  // 10
    // Whether the sender encodes on the graphics card.
    virtual bool IsGpuEncoding() = 0;  // 11
};

// Orders that change the room or a participant's state. The on and up arguments are plain flags,
// and the simulated engine takes any non-zero value as on. User ids travel in 32 bits but have to
// fit in 16: where that engine checks an id it accepts 1 to 65535, and SendChat also accepts 0.
class IConferenceCommand {
public:
    virtual int32_t EndConferenceForAll() = 0;                                   // 0
    virtual int32_t SetHost(int32_t userId) = 0;                                 // 1
    virtual int32_t SetCoHost(int32_t userId) = 0;                               // 2
    virtual int32_t SetPresenter(int32_t userId) = 0;                            // 3
    virtual int32_t SetSpeaking(int32_t userId, int32_t on) = 0;                 // 4
    virtual int32_t SetParticipant(int32_t userId) = 0;                          // 5
    virtual int32_t SetBoss(int32_t userId, int32_t on) = 0;                     // 6
    virtual int32_t EnableRecordingFor(int32_t userId, int32_t on) = 0;          // 8
    // There is no user id because the request is made for the local user.
    // AcceptPresenterInvitation, RaiseHand and AcceptSpeakInvitation work the same way, whereas
    // the two invitations name the participant they address.
    virtual int32_t RequestPresenter(int32_t on) = 0;                            // 9
    virtual int32_t InviteToPresent(int32_t userId, int32_t on) = 0;             // 10
    virtual int32_t AcceptPresenterInvitation() = 0;                             // 11
    virtual int32_t RaiseHand(int32_t up) = 0;                                   // 12
    virtual int32_t InviteToSpeak(int32_t userId, int32_t on) = 0;               // 13
    virtual int32_t AcceptSpeakInvitation() = 0;                                 // 14
    // message points on to two further arrays, the receivers and the payload. All three have to
    // stay valid until the call returns; the simulated engine copies both arrays before it
    // delivers anything.
    virtual int32_t SendCustomMessage(const CustomMessageOut* message) = 0;      // 15
    virtual int32_t KickOut(int32_t userId) = 0;                                 // 17
    virtual int32_t SetLayoutVideo(const LayoutVideoParams* params) = 0;         // 19
    virtual int32_t EndLocalAppShare() = 0;                                      // 21
    virtual int32_t SetConfMode(int32_t mode) = 0;                               // 22
    virtual int32_t StartScreenShare(const ScreenShareStruct* description) = 0;  // 23
    virtual int32_t StopScreenShare() = 0;                                       // 24
    virtual int32_t SetScreenControl(int32_t userId, int32_t on) = 0;            // 25
    virtual int32_t SetShareFollow(int32_t on) = 0;                              // 26
    virtual int32_t RequestScreenControl(int32_t userId) = 0;                    // 27
    virtual int32_t StartSecondVideo(const SecondVideoStartParams* params) = 0;  // 28
    // size points to a single 32-bit value, while SetCaptureSize takes its value directly. The
    // simulated engine refuses a null pointer.
    virtual int32_t SetScreenShareVideoSize(const uint32_t* size, int32_t kbps,
                                            int32_t fps) = 0;  // 30
    virtual int32_t SetSecondVideoPlaying(int32_t on) = 0;     // 31
    virtual int32_t StopSecondVideo() = 0;                     // 32
    virtual int32_t SetSecondVideoMute(int32_t on) = 0;        // 33
    virtual int32_t SetSecondVideoRepeat(int32_t on) = 0;      // 34
    virtual int32_t StartSecondVideoFile() = 0;                // 35
    virtual int32_t SeekSecondVideo(float position) = 0;       // 36
    // volume 0.0 to 1.0; own: the local user's second video.
    virtual int32_t SetSecondVideoVolume(float volume, int32_t own) = 0;                 // 37
    // length counts UTF-16 units, not bytes, and the text needs no terminator. A character outside
    // the basic plane takes two units, so a text of 10 such characters has length 20. The
    // simulated engine accepts 1 to 4096 units.
    virtual int32_t SendChat(int32_t userId, const char16_t* text, int32_t length) = 0;  // 38
    virtual int32_t ReportDeviceState(int32_t audioStarted, int32_t videoStarted,
                                      int32_t unused) = 0;                              // 42
    virtual int32_t SetLocalAudio(int32_t on, int32_t unused) = 0;                      // 44
    virtual int32_t SetLocalVideo(int32_t channel, int32_t on, int32_t unused) = 0;     // 46
    virtual int32_t SetRemoteAudio(int32_t userId, int32_t on) = 0;                     // 47
    // In the simulated engine this sets the same per-channel flag as OpenVideoChannel. The two
    // differ in what the receiver hears: OnRemoteVideo here, OnOpenVideoChannel or
    // OnCloseVideoChannel there.
    virtual int32_t SetRemoteVideo(int32_t userId, int32_t channel, int32_t on) = 0;    // 48
    virtual int32_t OpenVideoChannel(int32_t userId, int32_t channel, int32_t on) = 0;  // 50
    virtual int32_t EnableSessionAudio(int32_t on) = 0;                                 // 53
    virtual int32_t EnableSessionVideo(int32_t on) = 0;                                 // 54
    virtual int32_t RefreshPoll(int32_t pollId) = 0;                                    // 58
    // fileName and url come without a length, so they have to end in a zero unit; the simulated
    // engine lets url be null. Its successful result is the id of the new transfer, which the
    // progress notifications carry and CancelFileTransfer takes, so a caller should keep the
    // number and not reduce it to success or failure.
    virtual int32_t OfferFile(int32_t userId, const char16_t* fileName, int32_t value,
                              const char16_t* url, int32_t receiverCount,
                              const uint16_t* receivers) = 0;                             // 59
    virtual int32_t AnswerFileOffer(int32_t userId, int32_t fileId, int32_t accept) = 0;  // 60
    virtual int32_t CancelFileTransfer(int32_t userId, int32_t fileId) = 0;               // 61
    virtual int32_t SetAttention(int32_t on) = 0;                                         // 64
    virtual int32_t SetShareOwnerMode(int32_t mode) = 0;                                  // 65
    virtual int32_t LockUserVideo(int32_t userId, int32_t locked) = 0;                    // 66
    // count is a number of records, not of bytes: three records are passed as 3 whatever their
    // size. SendRemoteKeys counts the same way.
    virtual int32_t SendRemoteMouse(int32_t userId, const tag_MouseMsg* records,
                                    int32_t count) = 0;  // 67
    virtual int32_t SendRemoteKeys(int32_t userId, const tag_KeyboardMsg* records,
                                   int32_t count) = 0;                                  // 68
    virtual int32_t SetMarkerState(int32_t value) = 0;                                  // 69
    // Both dimensions share one number, width x 65536 + height: 1280 x 720 is passed as 83886080 +
    // 720 = 83886800.
    virtual int32_t SetCaptureSize(int32_t packedSize) = 0;                             // 70
    virtual int32_t OpenAppShare() = 0;                                                 // 71
    virtual int32_t CloseAppShare() = 0;                                                // 72
    virtual int32_t AskToCloseShare(int32_t userId, int32_t kind) = 0;                  // 73
    // length is in bytes of UTF-8, so the name needs no terminator. A length of 0 asks for the
    // participant's original name back.
    virtual int32_t SetUserName(int32_t userId, const char* utf8, int32_t length) = 0;  // 74
    virtual int32_t ShowNameTags(int32_t on, int32_t a, int32_t b, int32_t c) = 0;      // 75
    virtual int32_t SetSecondVideoHost(int32_t userId, int32_t on) = 0;                 // 77
    virtual int32_t SetViewOrder(const ParticipantViewOrder* order) = 0;                // 79
    virtual int32_t CloseSecondVideoFor(int32_t userId, int32_t unused) = 0;            // 80

protected:
    // Protected and not virtual, so deleting a command pointer does not compile and a client
    // cannot end the object's life by mistake. The media, recorder, fourth and controller
    // interfaces are closed in the same way.
    ~IConferenceCommand() = default;  // owned by the engine
};

// Devices, encoders, rendering and sound of the local machine. bool and 32-bit results are mixed
// here, so the right test has to be looked up for each call: EnableLocalAudio reports success with
// 0 or more, DisableLocalAudio with true.
class IConferenceMedia {
public:
    virtual int32_t SetCaptureColorSpace(int32_t channel, int32_t code) = 0;         // 0
    // Writes the handle that GetHardwareEncoderCaps and ReleaseHardwareEncoder take, so probing
    // comes first and releasing last. ApplyHardwareEncoderCaps takes the capabilities, not the
    // handle; both are int32_t, and the compiler does not notice a mix-up.
    virtual int32_t ProbeHardwareEncoder(int32_t* handle, int32_t unused) = 0;       // 1
    virtual int32_t GetHardwareEncoderCaps(int32_t handle) = 0;                      // 2
    virtual int32_t ApplyHardwareEncoderCaps(int32_t caps) = 0;                      // 3
    virtual int32_t ReleaseHardwareEncoder(int32_t handle) = 0;                      // 4
    // count works in both directions. A first call with null records might write 3; the caller
    // makes room for 3 records and passes 3 in the second call. If a device has gone in between,
    // the second call writes 2, and only those 2 records may be read. The playback and video lists
    // follow the same protocol.
    virtual bool GetCaptureDevices(DeviceInfoRecord* records, int32_t* count) = 0;   // 5
    virtual bool GetPlaybackDevices(DeviceInfoRecord* records, int32_t* count) = 0;  // 6
    virtual bool GetVideoDevices(DeviceInfoRecord* records, int32_t* count) = 0;     // 7
    // Returns its list in a vector and not by the two-call protocol. The engine grows memory that
    // the caller later frees, so both sides have to be built with the same standard library and
    // share one heap.
    virtual bool GetCaptureSizes(const DeviceInfoRecord* device,
                                 std::vector<uint32_t>* sizes) = 0;                          // 8
    virtual int32_t SetHDMode(int32_t on) = 0;                                               // 9
    virtual int32_t SetUserVideoState(int32_t userId, int32_t a, int32_t b, int32_t c) = 0;  // 10
    virtual bool BindRender(int32_t userId, int32_t channel, void* window) = 0;              // 11
    virtual bool IsMicrophoneAvailable() = 0;                                                // 12
    virtual int32_t SetOutputSize(int32_t width, int32_t height) = 0;                        // 13
    virtual int32_t SetFixedCapture(int32_t on, int32_t width, int32_t height) = 0;          // 14
    // Here one more argument stands between size and kbps than in SetChannelVideoParams. An
    // argument list carried over from there would compile as far as the types go but put the bit
    // rate in the place of a.
    virtual int32_t SetEncoderParams(int32_t channel, int32_t size, int32_t a, int32_t kbps,
                                     int32_t fps, int32_t b, int32_t c) = 0;      // 15
    virtual int32_t SetMicVolume(int32_t volume) = 0;                             // 16
    virtual int32_t GetMicVolume() = 0;                                           // 17
    virtual int32_t SetSpeakerVolume(int32_t volume) = 0;                         // 18
    virtual int32_t GetSpeakerVolume() = 0;                                       // 19
    virtual int32_t SetSpeakerMute(int32_t mute) = 0;                             // 20
    virtual bool SetDevice(int32_t channel, const DeviceInfoRecord* device) = 0;  // 21
    virtual int32_t GetSpeakerState() = 0;                                        // 22
    virtual int32_t GetMicState() = 0;                                            // 23
    virtual int32_t EnableLocalAudio(int32_t on) = 0;                             // 24
    virtual bool SetPreviewWindow(int32_t channel, void* window) = 0;             // 25
    // Shares its name and arguments with a method of IScreenShareObject, but not its result: 0
    // means success here and failure there.
    virtual int32_t SetHardwareEncodeSize(int32_t width, int32_t height) = 0;     // 26
    virtual int32_t SetAudioLevel(int32_t channel, int32_t value) = 0;            // 27
    virtual int32_t UseSoftwareEncode() = 0;                                      // 28
    virtual bool OpenChannel(int32_t channel, int32_t unused) = 0;                // 29
    virtual int32_t SetChannelVideoParams(int32_t channel, int32_t size, int32_t kbps,
                                          int32_t fps) = 0;  // 30
    virtual int32_t Shutdown() = 0;                          // 31
    // The result is unsigned, so the rule that negative values mean failure cannot be applied to
    // it.
    virtual uint32_t GetSendVideoSize(int32_t channel) = 0;  // 32
    virtual int32_t GetSendVideoBps(int32_t channel) = 0;    // 33
    virtual bool PrepareAudioTest(int32_t unused) = 0;       // 34
    // The return value is the factor itself, which leaves no room for an error. GetAudioTuning
    // reads the same factor and reports success separately.
    virtual float GetAgcFactor() = 0;                        // 36
    virtual bool GetAudioTuning(float* agcFactor, float* agcDefault, int32_t* audioDelay,
                                float* aecRatio) = 0;  // 37
    // Takes the four values in the order in which GetAudioTuning writes them. They are set
    // together, so changing one means reading all four, altering that one and passing all of them
    // back.
    virtual int32_t SetAudioTuning(float agcFactor, float agcDefault, int32_t audioDelay,
                                   float aecRatio) = 0;                  // 38
    virtual bool SetCaptureDevice(const DeviceInfoRecord* device) = 0;   // 39
    virtual bool SetPlaybackDevice(const DeviceInfoRecord* device) = 0;  // 40
    virtual int32_t SetAudioOptions(int32_t a, int32_t b, int32_t edition, int32_t c,
                                    int32_t d) = 0;                                // 41
    virtual bool IsAudioReady() = 0;                                               // 42
    virtual bool GetAudioState() = 0;                                              // 44
    virtual bool DisableLocalAudio() = 0;                                          // 45
    virtual int32_t ShowAudioDeviceSettings(const DeviceInfoRecord* device) = 0;   // 47
    virtual bool ActivateGpuEncoding(int32_t userId, int32_t channel) = 0;         // 51
    virtual bool GetChannelDevice(int32_t channel, DeviceInfoRecord* device) = 0;  // 53
    virtual bool CloseVideoChannel(int32_t channel) = 0;                           // 57
    virtual int32_t ShowVideoDeviceSettings(int32_t channel, const DeviceInfoRecord* device,
                                            void* parent) = 0;                // 63
    virtual int32_t ShowRender(int32_t channel, int32_t userId) = 0;          // 74
    virtual bool HideRender(int32_t channel, int32_t userId) = 0;             // 75
    virtual int32_t SetCameraBitRate(int32_t kbps, float qualityFactor) = 0;  // 77
    virtual int32_t HideUserVideo(int32_t userId, int32_t channel, int32_t hide,
                                  int32_t unused) = 0;                  // 78
    virtual int32_t SetIntelligentControl(int32_t on) = 0;              // 80
    virtual int32_t PushVideoSize(int32_t width, int32_t height) = 0;   // 83
    virtual int32_t ClearNameTag(int32_t userId, int32_t channel) = 0;  // 84
    // name has no length argument and has to end in a zero. The text colour comes first and the
    // background second, each as red, green and blue; all six are plain integers, so a swapped
    // pair goes unnoticed by the compiler.
    virtual int32_t SetNameTag(int32_t userId, int32_t channel, const char* name, int32_t large,
                               int32_t red, int32_t green, int32_t blue, int32_t backRed,
                               int32_t backGreen, int32_t backBlue, int32_t tagValue) = 0;  // 85

protected:
    ~IConferenceMedia() = default;
};

// Start hands this interface out after the fourth one. RepairRecording answers with a bool, so a 0
// that means success from StartRecording, PauseRecording or StopRecording means failure there.
class IConferenceRecorder {
public:
    virtual int32_t StartRecording(const RecorderStartParams* params) = 0;  // 0
    virtual int32_t PauseRecording(int32_t pause) = 0;                      // 1
    virtual int32_t StopRecording() = 0;                                    // 2
    virtual int32_t QueryState() = 0;                                       // 4
    virtual bool RepairRecording(const RecorderRepairParams* params) = 0;   // 5

protected:
    ~IConferenceRecorder() = default;
};

// The fourth interface of the start; the client does not read it.
class IConferenceExtra {
public:
    virtual int32_t GetVersion() = 0;  // 0

protected:
    ~IConferenceExtra() = default;
};

// Root object of a session: the other interfaces are reached through it, directly from Start or by
// the two getters for the connection setup and the screen-share objects.
class IConferenceController {
public:
    // receiver is the exception to the rule that arguments are read during the call only:
    // notifications reach it on engine threads after later calls have returned. It therefore has
    // to stay alive as long as notifications can come, and its methods must be ready to run off
    // the GUI thread. Commands guarded by V7_COMMAND are refused until the engine has started.
    virtual int32_t Start(INotificationReceiver* receiver, IConferenceMedia** media,
                          IConferenceCommand** command, IConferenceExtra** fourth,
                          IConferenceRecorder** recorder, int32_t unused) = 0;                 // 0
    virtual int32_t SetRenderType(int32_t type) = 0;                                           // 1
    virtual int32_t StartConference(const ConferenceStartParams* params) = 0;                  // 2
    virtual int32_t Leave() = 0;                                                               // 3
    virtual int32_t SetIgnoreAspectRatio(int32_t on) = 0;                                      // 4
    virtual int32_t EnableHardwareEncode(int32_t channel, int32_t width, int32_t height) = 0;  // 5
    virtual int32_t DisableHardwareEncode(int32_t channel) = 0;                                // 6
    virtual int32_t EnableHardwareDecode(int32_t channel, int32_t width, int32_t height) = 0;  // 7
    virtual int32_t GetConnectionSetup(IConnectionSetup** out) = 0;                            // 8
    virtual int32_t DisableHardwareDecode(int32_t channel) = 0;                                // 9
    virtual int32_t GetScreenShareObject(IScreenShareObject** out, int32_t index) = 0;         // 10
    virtual int32_t SetEncryptAV(int32_t on) = 0;                                              // 11
    virtual bool GetAttentionState() = 0;                                                      // 12
    virtual bool OpenVideoPanel(int32_t userId, int32_t channel, int32_t isLocal,
                                int32_t flag) = 0;                           // 13
    virtual bool CloseVideoPanel(int32_t userId, int32_t channel) = 0;       // 14
    virtual int32_t ReleaseVideoPanel(int32_t userId, int32_t channel) = 0;  // 15
    virtual bool GetSharedPictureRect(int32_t* x, int32_t* y, int32_t* width,
                                      int32_t* height) = 0;  // 16
    virtual bool GetSharedViewRect(int32_t* x, int32_t* y, int32_t* width,
                                   int32_t* height) = 0;                            // 17
    virtual int32_t GetUserRecord(int32_t userId, UserRecord* out) = 0;             // 18
    // count comes before the records here, the other way round from the device lists. Participants
    // may join or leave between the counting call and the filling call, so trust the number
    // written by the second one.
    virtual int32_t GetUserList(int32_t* count, UserRecord* records) = 0;           // 19
    virtual int32_t GetOwnId(int32_t* id) = 0;                                      // 20
    virtual int32_t ResumeCapture() = 0;                                            // 21
    virtual int32_t OpenSecondVideoRender(int32_t hwEncodeCaps, void* window) = 0;  // 36
    virtual int32_t GetNetworkInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e,
                                   int32_t* f,
                                   int32_t* g) = 0;  // 45
    virtual bool IsSecondVideoGpuEncoding() = 0;     // 46
    // All sixteen arguments are int32_t, so their order is the caller's responsibility. top stands
    // before left, while the calls that report an area give x before y: an area at x = 100, y = 50
    // is passed as 50, 100.
    virtual int32_t StartScreenCapture(int32_t fps, int32_t kbps, int32_t keyInterval, int32_t zero,
                                       int32_t top, int32_t left, int32_t width, int32_t height,
                                       int32_t targetWidth, int32_t targetHeight,
                                       int32_t windowMode, int32_t areaWidth, int32_t areaHeight,
                                       int32_t zero2, int32_t hwWidth,
                                       int32_t hwHeight) = 0;  // 48
    virtual int32_t StopAppShareCapture() = 0;                 // 49
    virtual int32_t AppShareViewer(void* window, int32_t width, int32_t height, int32_t close,
                                   int32_t decodeWidth, int32_t decodeHeight) = 0;  // 50
    // The full width leads, and then top comes before left as in StartScreenCapture. Values copied
    // from GetCaptureArea have to change places on the way.
    virtual int32_t SetAppShareCaptureArea(int32_t fullWidth, int32_t top, int32_t left,
                                           int32_t width, int32_t height, int32_t targetWidth,
                                           int32_t targetHeight, int32_t fit, int32_t rectWidth,
                                           int32_t rectHeight) = 0;  // 52
    // codec leads here, ahead of the fps, kbps and key interval with which StartScreenCapture
    // begins, so the two argument lists are shifted by one place against each other.
    virtual int32_t ChangeAppShareEncodeParams(int32_t codec, int32_t fps, int32_t kbps,
                                               int32_t keyInterval, int32_t width, int32_t height,
                                               int32_t zero, int32_t hwWidth,
                                               int32_t hwHeight) = 0;                   // 53
    // Neither this call nor StopControllerShare returns a result, so a caller cannot learn of a
    // failure from the call itself.
    virtual void StartControllerShare() = 0;                                            // 54
    virtual void StopControllerShare() = 0;                                             // 55
    virtual int32_t ShareAreaOp56(int32_t* a, int32_t* b, int32_t* c, int32_t* d) = 0;  // 56
    virtual int32_t ShareAreaOp57(int32_t* a, int32_t* b, int32_t* c, int32_t* d) = 0;  // 57
    virtual int32_t SecondVideoRenderBegin() = 0;                                       // 60
    virtual int32_t SecondVideoRenderEnd() = 0;                                         // 61
    virtual int32_t SetRecorderAudio(int32_t on) = 0;                                   // 62
    virtual int32_t SetChannelControl(int32_t value) = 0;                               // 63
    virtual int32_t SetMonitoredUser(int32_t userId, int32_t on) = 0;                   // 64

protected:
    ~IConferenceController() = default;  // released with ReleaseConferenceController
};

// Null when the engine cannot be created.
IConferenceController* CreateConferenceController();
// The counterpart of CreateConferenceController. Stop using the pointers that Start handed out
// before calling this: they belong to the engine, and their interfaces have no release of their
// own.
void ReleaseConferenceController(IConferenceController* controller);
