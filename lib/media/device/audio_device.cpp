/*
 * Routes frames between a sound device and whatever is attached to it, and chooses which device a
 * new session gets. Frames in both directions pass through one lock per device, which attaching
 * also takes, so a detached receiver is no longer in use once the call returns. The maker and the
 * last chosen kind are process-wide.
 */
#include "media/device/audio_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "media/audio/vel_audio_session.h"
#include "media/device/direct_sound.h"
#include "media/device/media_object_sound.h"

namespace {

constexpr int kDefaultLatencyMs = 120;
constexpr int kMinLatencyMs = 10;
constexpr int kMaxLatencyMs = 1000;
constexpr size_t kLatencyTextLimit = 31;  // the longest value read

// Function-local statics are built on first use, so a maker can be installed even while other
// static objects are being set up.
std::mutex& MakerLock() {
    static std::mutex lock;
    return lock;
}

WinAudioDeviceMaker& Maker() {
    static WinAudioDeviceMaker maker;
    return maker;
}

std::atomic<int>& LastKind() {
    static std::atomic<int> kind{-1};
    return kind;
}

}  // namespace

// The lock is held through the call into the sink or session. It is not recursive, so neither may
// attach or detach on this device from inside the call, or the thread would block itself.
int IVelWinAudio::PlaybackFrameFromSession(uint8_t* frame, int bytes) {
    std::lock_guard<std::mutex> lock(m_deviceLock);
    if (m_pSink) return m_pSink->OnPlaybackFrame(frame, bytes);
    if (m_pSession) return FillPlaybackFrame(m_pSession, frame, bytes);
    if (frame && bytes > 0) std::memset(frame, 0, size_t(bytes));
    return 0;
}

void IVelWinAudio::CaptureFrameToSession(uint8_t* frame, int bytes) {
    std::lock_guard<std::mutex> lock(m_deviceLock);
    if (m_pSink) {
        m_pSink->OnCaptureFrame(frame, bytes);
    } else if (m_pSession) {
        ProcessCaptureFrame(bytes, m_pSession, frame);
    }
}

void AttachSession(IVelWinAudio* device, CVelAudioSession* session) {
    if (!device) return;
    std::lock_guard<std::mutex> lock(device->m_deviceLock);
    device->m_pSession = session;
}

void AttachFrameSink(IVelWinAudio* device, IAudioFrameSink* sink) {
    if (!device) return;
    std::lock_guard<std::mutex> lock(device->m_deviceLock);
    device->m_pSink = sink;
}

// An endpoint list that cannot be read counts the same as an empty one.
bool IsVoiceCaptureDspUsable() {
    std::shared_ptr<IAudioBackend> backend = CurrentAudioBackend();
    if (!backend) return false;
    std::vector<AudioEndpoint> capture;
    std::vector<AudioEndpoint> playback;
    return backend->Enumerate(AudioDirection::kPlayback, &playback) && !playback.empty() &&
           backend->Enumerate(AudioDirection::kCapture, &capture) && !capture.empty();
}

IVelWinAudio* CreateWinAudioDevice() {
    WinAudioDeviceMaker maker;
    {
        std::lock_guard<std::mutex> lock(MakerLock());
        // The maker is copied out and called after the lock is released, so it may itself call
        // SetWinAudioDeviceMaker.
        maker = Maker();
    }
    if (maker) return maker();
    std::shared_ptr<IAudioBackend> backend = CurrentAudioBackend();
    if (!backend) return nullptr;
    if (IsVoiceCaptureDspUsable()) {
        LastKind() = 1;
        return new (std::nothrow) CVelDirectMediaObjectSound(backend);
    }
    LastKind() = 0;
    return new (std::nothrow) CVelDirectSound(backend);
}

int LastWinAudioDeviceKind() { return LastKind(); }

void SetWinAudioDeviceMaker(WinAudioDeviceMaker maker) {
    std::lock_guard<std::mutex> lock(MakerLock());
    Maker() = std::move(maker);
}

int GetDefaultLatencyMs() { return kDefaultLatencyMs; }

int LatencyMsFromText(const char* text) {
    if (!text) return kDefaultLatencyMs;
    // Looks at no more than 32 characters, enough to tell that a text is too long.
    const size_t length = strnlen(text, kLatencyTextLimit + 1);
    if (length == 0 || length > kLatencyTextLimit) return kDefaultLatencyMs;
    // Signs, spaces and units are refused, so "-5" and "50ms" both give 120.
    if (!std::all_of(text, text + length, [](char c) { return c >= '0' && c <= '9'; }))
        return kDefaultLatencyMs;
    // At most 31 digits: anything longer than the clamp's digits is above it.
    long long value = 0;
    for (size_t i = 0; i < length; ++i) {
        // Holding the value at 1,001 prevents overflow on long digit runs: "99999" goes 9, 99,
        // 999, 1,001, 1,001 and is clamped to 1,000. "5" is raised to 10.
        value = std::min<long long>(value * 10 + (text[i] - '0'), kMaxLatencyMs + 1);
    }
    return int(std::clamp<long long>(value, kMinLatencyMs, kMaxLatencyMs));
}

int GetMinLatencyFrames(int rate) {
    // The environment is read on each call. At 16,000 Hz the default of 120 ms gives 1,920 frames.
    return int(double(LatencyMsFromText(std::getenv("MIN_LATENCY_MSEC"))) * double(rate) * 0.001);
}
