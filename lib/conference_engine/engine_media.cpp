// The media and recorder interfaces: devices and their lists, volumes, render
// bindings and name tags (kept for tests to read), video parameters, and the
// recorder with its saving status and repairs.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "conference_engine/engine_texts.h"
#include "conference_engine/engine_video_feeds.h"
#include "conference_engine/recording_repair.h"
#include "conference_engine/simulated_engine.h"
#include "media/render/render_environment.h"
#include "platform/core/log.h"

namespace conference_engine {

namespace {

// A successful probe hands out this handle, and it is the one value GetHardwareEncoderCaps answers
// with caps.
constexpr int32_t kProbeHandle = 0x4711;
constexpr int32_t kEncoderCaps = 3;

// The two-call list rule over one device list; never writes more than asked.
bool ListDevices(const std::vector<DeviceInfoRecord>& devices, DeviceInfoRecord* records,
                 int32_t* count) {
    // The count is room going in and entries coming out, so it is needed in both calls; a negative
    // one fails before anything is written, even when only the size is asked for.
    if (count == nullptr || *count < 0) return false;
    if (records == nullptr) {
        *count = static_cast<int32_t>(devices.size());
        return true;
    }
    // A room smaller than the list is no failure: with 5 devices and room for 2, two are copied,
    // the count becomes 2 and the call still succeeds. With 2 devices and room for 5 the count
    // drops to 2.
    const size_t filled = std::min(static_cast<size_t>(*count), devices.size());
    std::copy(devices.begin(), devices.begin() + static_cast<std::ptrdiff_t>(filled), records);
    *count = static_cast<int32_t>(filled);
    return true;
}

// The stand-in's saved recording: a few bytes at the output path, written
// owner-only and never over something that is already there.
void WriteRecordingStandIn(const std::u16string& output) {
    // A recording with an empty destination is accepted by StartRecording and simply leaves no
    // file.
    if (output.empty()) return;
    const std::string path = ToUtf8(output);
    // O_EXCL makes the open itself decide whether the name is free, so nothing can slip in between
    // a check and the creation; a symbolic link at the path counts as taken. O_CLOEXEC keeps the
    // descriptor out of programs this process starts.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    static const char kContent[] = "stand-in recording\n";
    const ssize_t written = ::write(fd, kContent, sizeof(kContent) - 1);
    (void)written;  // a short stand-in file is a recording all the same
    ::close(fd);
}

}  // namespace

// Journals a media call with its scalars and gives -1 if a fault is set for that name, else 0. The
// values land in a braced list, so the float settings are cast before they are passed. Methods
// that need their own checks, texts or record bytes call Note directly.
#define V7_MEDIA(slot, name, ...) Note("media", slot, name, {__VA_ARGS__}, Failing(name) ? -1 : 0)

int32_t SimulatedEngine::SetCaptureColorSpace(int32_t channel, int32_t code) {
    return V7_MEDIA(0, "SetCaptureColorSpace", channel, code);
}

int32_t SimulatedEngine::ProbeHardwareEncoder(int32_t* handle, int32_t unused) {
    const int32_t result = V7_MEDIA(1, "ProbeHardwareEncoder", unused);
    if (handle != nullptr) *handle = result >= 0 ? kProbeHandle : 0;
    return result;
}

int32_t SimulatedEngine::GetHardwareEncoderCaps(int32_t handle) {
    const int32_t result = V7_MEDIA(2, "GetHardwareEncoderCaps", handle);
    // The caller gets 0 caps, not -1, both on failure and for a foreign handle; the journal holds
    // -1 for the first and 0 for the second.
    return result >= 0 && handle == kProbeHandle ? kEncoderCaps : 0;
}

int32_t SimulatedEngine::ApplyHardwareEncoderCaps(int32_t caps) {
    return V7_MEDIA(3, "ApplyHardwareEncoderCaps", caps);
}
int32_t SimulatedEngine::ReleaseHardwareEncoder(int32_t handle) {
    return V7_MEDIA(4, "ReleaseHardwareEncoder", handle);
}

bool SimulatedEngine::GetCaptureDevices(DeviceInfoRecord* records, int32_t* count) {
    // The lock stays held through Failing, ListDevices and Note, here and in other methods, so
    // none of them may take m_room: it is a std::mutex, and locking it twice on one thread is
    // undefined.
    std::lock_guard<std::mutex> lock(m_room);
    const bool ok =
        !Failing("GetCaptureDevices") && ListDevices(m_state.microphones, records, count);
    // Journaled after the list was handled, so the second value is the count the caller gets back,
    // or -1 for a null pointer; the first is 1 for a fill call and 0 for a count call.
    Note("media", 5, "GetCaptureDevices", {records != nullptr, count ? *count : -1}, ok ? 0 : -1);
    return ok;
}

bool SimulatedEngine::GetPlaybackDevices(DeviceInfoRecord* records, int32_t* count) {
    std::lock_guard<std::mutex> lock(m_room);
    const bool ok = !Failing("GetPlaybackDevices") && ListDevices(m_state.speakers, records, count);
    Note("media", 6, "GetPlaybackDevices", {records != nullptr, count ? *count : -1}, ok ? 0 : -1);
    return ok;
}

bool SimulatedEngine::GetVideoDevices(DeviceInfoRecord* records, int32_t* count) {
    std::lock_guard<std::mutex> lock(m_room);
    const bool ok = !Failing("GetVideoDevices") && ListDevices(m_state.cameras, records, count);
    Note("media", 7, "GetVideoDevices", {records != nullptr, count ? *count : -1}, ok ? 0 : -1);
    return ok;
}

bool SimulatedEngine::GetCaptureSizes(const DeviceInfoRecord* device,
                                      std::vector<uint32_t>* sizes) {
    if (device == nullptr || sizes == nullptr || Failing("GetCaptureSizes"))
        return Note("media", 8, "GetCaptureSizes", {}, -1) >= 0;
    // Capture packing: width in the low half, height in the high half.
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The search ends at the terminator or after 512 units, so an id that fills the array
        // without one is still read within bounds.
        const std::u16string id(device->id, std::find(device->id, device->id + 512, u'\0'));
        const auto own = m_cameraSizes.find(id);
        // A camera listed in m_cameraSizes gets just its own sizes, none if that entry is empty;
        // the four defaults apply to the rest.
        if (own != m_cameraSizes.end()) {
            sizes->insert(sizes->end(), own->second.begin(), own->second.end());
        } else {
            // Width and height must each fit 16 bits: 1280 by 720 becomes 1280 | (720 << 16),
            // which is 0x02D00500.
            for (auto [w, h] : {std::pair{320u, 240u}, {640u, 480u}, {800u, 600u}, {1280u, 720u}})
                sizes->push_back(w | (h << 16));
        }
    }
    // The sizes are appended, so this number also counts what the caller's vector held before.
    return Note("media", 8, "GetCaptureSizes", {static_cast<int64_t>(sizes->size())}, 0,
                {RecordBytes(device)}) >= 0;
}

int32_t SimulatedEngine::SetHDMode(int32_t on) { return V7_MEDIA(9, "SetHDMode", on); }
int32_t SimulatedEngine::SetUserVideoState(int32_t userId, int32_t a, int32_t b, int32_t c) {
    return V7_MEDIA(10, "SetUserVideoState", userId, a, b, c);
}

bool SimulatedEngine::BindRender(int32_t userId, int32_t channel, void* window) {
    // A null window detaches the rendering; the journal's third value says
    // whether a window is bound (1) or detached (0). Detaching what is not
    // bound fails.
    if (window == nullptr) {
        // Only a missing binding makes detaching fail; Failing is not asked here, so a fault set
        // for BindRender affects binding alone. ShowCamera gets its null window in either case.
        bool detached = false;
        {
            std::lock_guard<std::mutex> lock(m_room);
            detached = m_state.renderBindings.erase({userId, channel}) > 0;
        }
        // Drawing stops before the client may let the window go.
        ShowCamera(userId, channel, nullptr);
        return Note("media", 11, "BindRender", {userId, channel, 0}, detached ? 0 : -1) >= 0;
    }
    // The call is judged before anything changes, so a failing one leaves an earlier binding of
    // this user and channel in place, while a successful one replaces it.
    const bool ok = V7_MEDIA(11, "BindRender", userId, channel, 1) >= 0;
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(m_room);
            m_state.renderBindings[{userId, channel}] = window;
        }
        ShowCamera(userId, channel, window);
    }
    return ok;
}

bool SimulatedEngine::IsMicrophoneAvailable() {
    std::lock_guard<std::mutex> lock(m_room);
    Note("media", 12, "IsMicrophoneAvailable", {});
    return !m_state.microphones.empty();
}

int32_t SimulatedEngine::SetOutputSize(int32_t width, int32_t height) {
    return V7_MEDIA(13, "SetOutputSize", width, height);
}
int32_t SimulatedEngine::SetFixedCapture(int32_t on, int32_t width, int32_t height) {
    return V7_MEDIA(14, "SetFixedCapture", on, width, height);
}
int32_t SimulatedEngine::SetEncoderParams(int32_t channel, int32_t size, int32_t a, int32_t kbps,
                                          int32_t fps, int32_t b, int32_t c) {
    return V7_MEDIA(15, "SetEncoderParams", channel, size, a, kbps, fps, b, c);
}

int32_t SimulatedEngine::SetMicVolume(int32_t volume) {
    // 0 and 100 are both valid; 101 is journaled with -1, leaves the stored volume alone and
    // notifies nobody.
    if (volume < 0 || volume > 100) return Note("media", 16, "SetMicVolume", {volume}, -1);
    const int32_t result = V7_MEDIA(16, "SetMicVolume", volume);
    if (result >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_room);
            m_state.micVolume = volume;
        }
        // The -1 stands for the speaker volume, which this call does not change. The lock's block
        // has ended by now, so whatever runs from Emit can take m_room, for instance to read the
        // volume back.
        Emit(kSessionLane, [volume](INotificationReceiver& r) { r.OnVolumeChanged(volume, -1); });
    }
    return result;
}

int32_t SimulatedEngine::GetMicVolume() {
    std::lock_guard<std::mutex> lock(m_room);
    return Note("media", 17, "GetMicVolume", {}, m_state.micVolume);
}

int32_t SimulatedEngine::SetSpeakerVolume(int32_t volume) {
    if (volume < 0 || volume > 100) return Note("media", 18, "SetSpeakerVolume", {volume}, -1);
    const int32_t result = V7_MEDIA(18, "SetSpeakerVolume", volume);
    if (result >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_room);
            m_state.speakerVolume = volume;
        }
        Emit(kSessionLane, [volume](INotificationReceiver& r) { r.OnVolumeChanged(-1, volume); });
    }
    return result;
}

int32_t SimulatedEngine::GetSpeakerVolume() {
    std::lock_guard<std::mutex> lock(m_room);
    return Note("media", 19, "GetSpeakerVolume", {}, m_state.speakerVolume);
}

int32_t SimulatedEngine::SetSpeakerMute(int32_t mute) {
    const int32_t result = V7_MEDIA(20, "SetSpeakerMute", mute);
    if (result >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_room);
            // Any nonzero value mutes, and the notification carries a plain 1: a mute of 5 is
            // stored as true and announced as 1, while the journal keeps the 5.
            m_state.speakerMuted = mute != 0;
        }
        const int32_t value = mute ? 1 : 0;
        Emit(kSessionLane, [value](INotificationReceiver& r) { r.OnMuteChanged(-1, value); });
    }
    return result;
}

bool SimulatedEngine::SetDevice(int32_t channel, const DeviceInfoRecord* device) {
    if (device == nullptr || channel < 0 || channel > 3 || Failing("SetDevice"))
        return Note("media", 21, "SetDevice", {channel}, -1) >= 0;
    std::lock_guard<std::mutex> lock(m_room);
    m_state.channelDevices[channel] = *device;
    return Note("media", 21, "SetDevice", {channel}, 0, {RecordBytes(device)}) >= 0;
}

int32_t SimulatedEngine::GetSpeakerState() {
    std::lock_guard<std::mutex> lock(m_room);
    // The sense is the reverse of SetSpeakerMute: 1 means the speaker sounds, 0 that it is muted.
    return Note("media", 22, "GetSpeakerState", {}, m_state.speakerMuted ? 0 : 1);
}

int32_t SimulatedEngine::GetMicState() {
    std::lock_guard<std::mutex> lock(m_room);
    return Note("media", 23, "GetMicState", {}, m_state.localAudio ? 1 : 0);
}

int32_t SimulatedEngine::EnableLocalAudio(int32_t on) {
    const int32_t result = V7_MEDIA(24, "EnableLocalAudio", on);
    if (result >= 0) {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.localAudio = on != 0;
    }
    return result;
}

bool SimulatedEngine::SetPreviewWindow(int32_t channel, void* window) {
    const bool ok = V7_MEDIA(25, "SetPreviewWindow", channel, window != nullptr) >= 0;
    // A null window is passed on even when the call fails, so that a set fault cannot keep the
    // preview attached to a window the client is giving up.
    if (ok || window == nullptr) ShowPreview(channel, window);
    return ok;
}
int32_t SimulatedEngine::SetHardwareEncodeSize(int32_t width, int32_t height) {
    return V7_MEDIA(26, "SetHardwareEncodeSize", width, height);
}
int32_t SimulatedEngine::SetAudioLevel(int32_t channel, int32_t value) {
    return V7_MEDIA(27, "SetAudioLevel", channel, value);
}
int32_t SimulatedEngine::UseSoftwareEncode() { return V7_MEDIA(28, "UseSoftwareEncode"); }

bool SimulatedEngine::OpenChannel(int32_t channel, int32_t unused) {
    const bool ok = V7_MEDIA(29, "OpenChannel", channel, unused) >= 0;
    // Only channel 0 carries the local video flag, which CloseVideoChannel clears again; other
    // channels are just journaled.
    if (ok && channel == 0) {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.localVideo = true;
    }
    return ok;
}

int32_t SimulatedEngine::SetChannelVideoParams(int32_t channel, int32_t size, int32_t kbps,
                                               int32_t fps) {
    int32_t answer = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        answer = m_channelParamsAnswer;
    }
    // The configured answer reaches the caller unless a fault is set, which puts -1 in its place.
    return Note("media", 30, "SetChannelVideoParams", {channel, size, kbps, fps},
                Failing("SetChannelVideoParams") ? -1 : answer);
}

// The preview is stopped before the result is known, so a fault set for Shutdown does not keep it
// running; a call from a thread other than the GUI's leaves it alone.
int32_t SimulatedEngine::Shutdown() {
    // The devices close: the preview goes dark with them.
    if (v7::media::OnGuiThread()) m_feeds->StopKind(FeedKind::kPreview);
    return V7_MEDIA(31, "Shutdown");
}

uint32_t SimulatedEngine::GetSendVideoSize(int32_t channel) {
    Note("media", 32, "GetSendVideoSize", {channel});
    // The same answer for each channel, in the packing of GetCaptureSizes: 640 by 480 gives
    // 0x01E00280.
    return 640u | (480u << 16);
}

int32_t SimulatedEngine::GetSendVideoBps(int32_t channel) {
    return Note("media", 33, "GetSendVideoBps", {channel}, 384);
}

bool SimulatedEngine::PrepareAudioTest(int32_t unused) {
    return V7_MEDIA(34, "PrepareAudioTest", unused) >= 0;
}

int32_t SimulatedEngine::SetAudioTuning(float agcFactor, float agcDefault, int32_t audioDelay,
                                        float aecRatio) {
    {
        // The tuning is stored before Failing is asked, so a call that answers -1 has replaced it
        // too.
        std::lock_guard<std::mutex> lock(m_room);
        m_audioTuning = AudioTuning{agcFactor, agcDefault, audioDelay, aecRatio};
    }
    // The journal holds whole numbers, so the factors go in as thousandths, cut toward zero: 1.5
    // is recorded as 1500.
    return V7_MEDIA(38, "SetAudioTuning", static_cast<int64_t>(agcFactor * 1000),
                    static_cast<int64_t>(agcDefault * 1000), audioDelay,
                    static_cast<int64_t>(aecRatio * 1000));
}

bool SimulatedEngine::SetCaptureDevice(const DeviceInfoRecord* device) {
    if (device == nullptr) return Note("media", 39, "SetCaptureDevice", {}, -1) >= 0;
    // Journaled only: no state changes here, so neither the device lists nor the answer of
    // GetChannelDevice follow this choice. The same goes for SetPlaybackDevice.
    return Note("media", 39, "SetCaptureDevice", {}, Failing("SetCaptureDevice") ? -1 : 0,
                {RecordBytes(device)}) >= 0;
}

bool SimulatedEngine::SetPlaybackDevice(const DeviceInfoRecord* device) {
    if (device == nullptr) return Note("media", 40, "SetPlaybackDevice", {}, -1) >= 0;
    return Note("media", 40, "SetPlaybackDevice", {}, Failing("SetPlaybackDevice") ? -1 : 0,
                {RecordBytes(device)}) >= 0;
}

int32_t SimulatedEngine::SetAudioOptions(int32_t a, int32_t b, int32_t edition, int32_t c,
                                         int32_t d) {
    return V7_MEDIA(41, "SetAudioOptions", a, b, edition, c, d);
}
// True here means just that no fault is set for the name; neither this nor GetAudioState looks at
// the audio flags or devices.
bool SimulatedEngine::IsAudioReady() { return V7_MEDIA(42, "IsAudioReady") >= 0; }
bool SimulatedEngine::GetAudioState() { return V7_MEDIA(44, "GetAudioState") >= 0; }

bool SimulatedEngine::DisableLocalAudio() {
    const bool ok = V7_MEDIA(45, "DisableLocalAudio") >= 0;
    if (ok) {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.localAudio = false;
    }
    return ok;
}

int32_t SimulatedEngine::ShowAudioDeviceSettings(const DeviceInfoRecord* device) {
    if (device == nullptr) return Note("media", 47, "ShowAudioDeviceSettings", {}, -1);
    return Note("media", 47, "ShowAudioDeviceSettings", {}, 0, {RecordBytes(device)});
}

bool SimulatedEngine::ActivateGpuEncoding(int32_t userId, int32_t channel) {
    return V7_MEDIA(51, "ActivateGpuEncoding", userId, channel) >= 0;
}

bool SimulatedEngine::GetChannelDevice(int32_t channel, DeviceInfoRecord* device) {
    if (device == nullptr || Failing("GetChannelDevice"))
        return Note("media", 53, "GetChannelDevice", {channel}, -1) >= 0;
    std::lock_guard<std::mutex> lock(m_room);
    // The device set for the channel wins, then the first camera, whatever the channel: with
    // nothing set, channel 2 or 9 gets the first camera. Without cameras the call fails and the
    // caller's record stays untouched.
    const auto found = m_state.channelDevices.find(channel);
    if (found != m_state.channelDevices.end())
        *device = found->second;
    else if (!m_state.cameras.empty())
        *device = m_state.cameras.front();
    else
        return Note("media", 53, "GetChannelDevice", {channel}, -1) >= 0;
    return Note("media", 53, "GetChannelDevice", {channel}) >= 0;
}

bool SimulatedEngine::CloseVideoChannel(int32_t channel) {
    const bool ok = V7_MEDIA(57, "CloseVideoChannel", channel) >= 0;
    if (ok && channel == 0) {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.localVideo = false;
    }
    return ok;
}

int32_t SimulatedEngine::ShowVideoDeviceSettings(int32_t channel, const DeviceInfoRecord* device,
                                                 void* parent) {
    if (device == nullptr) return Note("media", 63, "ShowVideoDeviceSettings", {channel}, -1);
    return Note("media", 63, "ShowVideoDeviceSettings", {channel, parent != nullptr}, 0,
                {RecordBytes(device)});
}

int32_t SimulatedEngine::ShowRender(int32_t channel, int32_t userId) {
    const int32_t result = V7_MEDIA(74, "ShowRender", channel, userId);
    if (result >= 0) {
        std::lock_guard<std::mutex> lock(m_room);
        // The pair is channel first, user second, the reverse of the renderBindings key; mixing
        // them up still compiles, since both are plain integers.
        m_state.shownRenders.insert({channel, userId});
    }
    return result;
}

bool SimulatedEngine::HideRender(int32_t channel, int32_t userId) {
    const bool ok = V7_MEDIA(75, "HideRender", channel, userId) >= 0;
    if (ok) {
        std::lock_guard<std::mutex> lock(m_room);
        // Hiding a render that was not shown succeeds, unlike detaching an unbound one in
        // BindRender.
        m_state.shownRenders.erase({channel, userId});
    }
    return ok;
}

int32_t SimulatedEngine::SetCameraBitRate(int32_t kbps, float qualityFactor) {
    return V7_MEDIA(77, "SetCameraBitRate", kbps, static_cast<int64_t>(qualityFactor * 1000));
}

int32_t SimulatedEngine::HideUserVideo(int32_t userId, int32_t channel, int32_t hide,
                                       int32_t unused) {
    return V7_MEDIA(78, "HideUserVideo", userId, channel, hide, unused);
}

int32_t SimulatedEngine::SetIntelligentControl(int32_t on) {
    return V7_MEDIA(80, "SetIntelligentControl", on);
}
int32_t SimulatedEngine::PushVideoSize(int32_t width, int32_t height) {
    return V7_MEDIA(83, "PushVideoSize", width, height);
}

int32_t SimulatedEngine::ClearNameTag(int32_t userId, int32_t channel) {
    const int32_t result = V7_MEDIA(84, "ClearNameTag", userId, channel);
    if (result >= 0) {
        std::lock_guard<std::mutex> lock(m_room);
        // Tags are kept per user, so clearing on one channel removes the tag whichever channel it
        // was set on.
        m_state.nameTags.erase(userId);
    }
    return result;
}

int32_t SimulatedEngine::SetNameTag(int32_t userId, int32_t channel, const char* name,
                                    int32_t large, int32_t red, int32_t green, int32_t blue,
                                    int32_t backRed, int32_t backGreen, int32_t backBlue,
                                    int32_t tagValue) {
    constexpr size_t kMaxTag = 512;
    if (name == nullptr) return Note("media", 85, "SetNameTag", {userId, channel}, -1);
    // strnlen bounds the read, so a name without terminator is cut at 512 bytes. The state keeps
    // these bytes as they came, while the journal gets the text as UTF-16.
    const std::string text(name, strnlen(name, kMaxTag));
    const int32_t result =
        Note("media", 85, "SetNameTag",
             {userId, channel, large, red, green, blue, backRed, backGreen, backBlue, tagValue},
             Failing("SetNameTag") ? -1 : 0, {}, {FromUtf8(text)});
    if (result >= 0) {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.nameTags[userId] = text;
    }
    return result;
}

// ---- Recorder ---------------------------------------------------------------

int32_t SimulatedEngine::StartRecording(const RecorderStartParams* params) {
    if (params == nullptr || params->SaveDestFolder == nullptr || Failing("StartRecording"))
        return Note("recorder", 0, "StartRecording", {}, -1);
    std::u16string output(params->SaveDestFolder,
                          std::char_traits<char16_t>::length(params->SaveDestFolder));
    std::lock_guard<std::mutex> lock(m_room);
    // The state is 0 when idle, 1 when recording and 2 when paused. A paused recording counts as
    // running, so a second start fails in states 1 and 2 and leaves the first one's output and
    // folder alone.
    if (m_state.recorderState != 0)
        return Note("recorder", 0, "StartRecording", {}, -1, {}, {output});
    m_state.recorderState = 1;
    m_state.recordingOutput = output;
    std::u16string folder;
    if (params->MP4Folder != nullptr)
        folder.assign(params->MP4Folder, std::char_traits<char16_t>::length(params->MP4Folder));
    m_state.recordingFolder = folder;
    std::u16string banner;
    if (params->BannerImagePathName != nullptr)
        banner.assign(params->BannerImagePathName,
                      std::char_traits<char16_t>::length(params->BannerImagePathName));
    // The raw bytes of the parameters contain the client's pointers, which may dangle by the time
    // the journal is read, so the three texts are stored beside them.
    return Note("recorder", 0, "StartRecording",
                {params->HasAudio, params->HasVideo, params->VideoWidth, params->VideoHeight}, 0,
                {RecordBytes(params)}, {output, folder, banner});
}

int32_t SimulatedEngine::PauseRecording(int32_t pause) {
    std::lock_guard<std::mutex> lock(m_room);
    if (m_state.recorderState == 0 || Failing("PauseRecording"))
        return Note("recorder", 1, "PauseRecording", {pause}, -1);
    // Repeats change nothing: pausing twice stays at 2, resuming a running recording stays at 1.
    m_state.recorderState = pause ? 2 : 1;
    return Note("recorder", 1, "PauseRecording", {pause});
}

int32_t SimulatedEngine::StopRecording() {
    std::u16string output;
    std::u16string folder;
    {
        std::lock_guard<std::mutex> lock(m_room);
        // A failed stop returns before the paths are taken, so the recording stays as it was and
        // can be stopped again.
        if (m_state.recorderState == 0 || Failing("StopRecording"))
            return Note("recorder", 2, "StopRecording", {}, -1);
        m_state.recorderState = 0;
        // Swapping with empty strings hands the paths to this call and clears them in the state in
        // one go, so the file work below can run without the lock.
        output.swap(m_state.recordingOutput);
        folder.swap(m_state.recordingFolder);
    }
    // The saved recording: a small file, so that its end can be seen on disk. Saving
    // turns the working folder into it, so that the next entry finds nothing to repair.
    WriteRecordingStandIn(output);
    UseUpRecordingFolder(ToUtf8(folder), std::string());
    // The file work is done before the call is journaled and announced, so a receiver told of the
    // end already finds the file, if one could be written.
    Note("recorder", 2, "StopRecording", {});
    // Saving begins, then ends.
    Emit(kSessionLane, [](INotificationReceiver& r) { r.OnRecorderSavingStatus(0); });
    Emit(kSessionLane, [](INotificationReceiver& r) { r.OnRecorderSavingStatus(2); });
    return 0;
}

int32_t SimulatedEngine::QueryState() {
    std::lock_guard<std::mutex> lock(m_room);
    return Note("recorder", 4, "QueryState", {}, m_state.recorderState);
}

// As the recorder would: the folder's media data joined with the last whole
// index its recorder left (recording_repair.h), the movie at the output path.
bool SimulatedEngine::RepairRecording(const RecorderRepairParams* params) {
    if (params == nullptr || params->mp4Folder == nullptr)
        return Note("recorder", 5, "RepairRecording", {}, -1) >= 0;
    std::u16string folder(params->mp4Folder, std::char_traits<char16_t>::length(params->mp4Folder));
    std::u16string output;
    if (params->outputPath != nullptr)
        output.assign(params->outputPath, std::char_traits<char16_t>::length(params->outputPath));
    bool allowed = false;
    {
        // The permission is read under the lock and the repair runs after it is released, so long
        // file work does not hold up calls that need m_room.
        std::lock_guard<std::mutex> lock(m_room);
        allowed = m_repairSucceeds && !Failing("RepairRecording");
    }
    RepairOutcome outcome;
    if (allowed) {
        outcome = RepairRecordingFolder(ToUtf8(folder), ToUtf8(output));
        if (!outcome.repaired)
            V7_LOG_ERROR("engine", "The recording in %s was not repaired: %s",
                         ToUtf8(folder).c_str(), outcome.why.c_str());
    }
    return Note("recorder", 5, "RepairRecording", {static_cast<int64_t>(outcome.samples)},
                outcome.repaired ? 0 : -1, {}, {folder, output}) >= 0;
}

}  // namespace conference_engine
