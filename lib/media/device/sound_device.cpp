#include "media/device/sound_device.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxRecords = 100;  // what a count of 0 stands for

}  // namespace

void CopyDeviceText(char (&field)[512], const std::string& text) {
    size_t length = std::min(text.size(), sizeof(field) - 1);
    // Never end inside a UTF-8 character: back up over its continuation bytes.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, sizeof(field) - length);
}

CVelSoundDevice::CVelSoundDevice(std::shared_ptr<IAudioBackend> backend)
    : m_pBackend(std::move(backend)) {}

CVelSoundDevice::~CVelSoundDevice() { JoinTimers(); }

int CVelSoundDevice::FrameLimit(int bytesPerFrame) {
    if (bytesPerFrame <= 7) return 1;
    if (bytesPerFrame < 400) return bytesPerFrame / 4;
    return 100;
}

int CVelSoundDevice::BufferBytes(int rate, int samplesPerFrame, int bytesPerFrame) {
    if (samplesPerFrame <= 0) return 0;
    const int latency = GetMinLatencyFrames(rate);
    const int n = (latency + samplesPerFrame - 1) / samplesPerFrame;
    return bytesPerFrame * (n < 1 ? 2 : n + 1);
}

bool CVelSoundDevice::Enumerate(AudioDirection direction, short* count, AudioDeviceInfo* records) {
    if (!count) return false;
    if (*count < 0) {
        *count = 0;
        return false;
    }
    const int limit = *count > 0 ? *count : kMaxRecords;
    bool& present = direction == AudioDirection::kCapture ? m_bCapturePresent : m_bPlaybackPresent;
    std::vector<AudioEndpoint> endpoints;
    if (!m_pBackend || !m_pBackend->Enumerate(direction, &endpoints)) {
        present = false;
        *count = 0;
        return false;
    }
    const int found = std::min(int(endpoints.size()), limit);
    if (direction == AudioDirection::kPlayback) m_defaultPlaybackId.clear();
    for (int i = 0; i < int(endpoints.size()); ++i) {
        const AudioEndpoint& endpoint = endpoints[size_t(i)];
        if (direction == AudioDirection::kPlayback && endpoint.isDefault)
            m_defaultPlaybackId = endpoint.id;
        if (!records || i >= found) continue;
        CopyDeviceText(records[i].id, endpoint.id);
        CopyDeviceText(records[i].description, endpoint.description);
        records[i].isDefault = endpoint.isDefault ? 1 : 0;
    }
    *count = short(found);
    if (found > 0) present = true;
    return true;
}

bool CVelSoundDevice::GetCaptureDevices(short* count, AudioDeviceInfo* records) {
    return Enumerate(AudioDirection::kCapture, count, records);
}

bool CVelSoundDevice::GetPlaybackDevices(short* count, AudioDeviceInfo* records) {
    return Enumerate(AudioDirection::kPlayback, count, records);
}

bool CVelSoundDevice::SetFormat(int rate, int frameMs) {
    if (IsLegacyMode()) {
        rate = 22050;
        m_nSamplesPerFrame = 1024;
    } else {
        // Rates and frame lengths any sound system takes, and frames the limits hold.
        if (rate < 8000 || rate > 48000 || frameMs < 10 || frameMs > 100) return false;
        m_nSamplesPerFrame = frameMs * (rate / 1000);
    }
    m_nRate = rate;
    m_nFrameMs = frameMs;
    m_nBytesPerFrame = m_nSamplesPerFrame * 2;
    m_nCaptureBufferBytes = m_nPlaybackBufferBytes =
        BufferBytes(m_nRate, m_nSamplesPerFrame, m_nBytesPerFrame);
    return true;
}

bool CVelSoundDevice::OpenStreams(const char* captureId, const char* playbackId, int rate,
                                  int frameMs, bool useCapture, bool usePlayback,
                                  const std::string& captureEndpoint,
                                  const std::string& playbackEndpoint) {
    if (!useCapture) m_bCapturePresent = false;
    if (!usePlayback) m_bPlaybackPresent = false;
    if (!captureId && !playbackId) return false;
    if (m_bRunning) Stop();
    JoinTimers();
    if (captureId) {
        m_pCaptureStream.reset();
        m_bCaptureOpen = false;
    }
    if (playbackId) {
        m_pPlaybackStream.reset();
        m_bPlaybackOpen = false;
    }
    if (!SetFormat(rate, frameMs)) return false;
    AudioStreamFormat format;
    format.rate = m_nRate;
    format.bytesPerFrame = m_nBytesPerFrame;
    if (m_bCapturePresent && captureId) {
        format.bufferBytes = m_nCaptureBufferBytes;
        m_pCaptureStream = m_pBackend->Open(AudioDirection::kCapture, captureEndpoint, format);
        if (!m_pCaptureStream) return false;
    }
    if (m_bPlaybackPresent && playbackId) {
        format.bufferBytes = m_nPlaybackBufferBytes;
        m_pPlaybackStream = m_pBackend->Open(AudioDirection::kPlayback, playbackEndpoint, format);
        if (!m_pPlaybackStream) return false;
    }
    return true;
}

void CVelSoundDevice::FinishOpen(bool captureId, bool playbackId) {
    m_bCaptureOpen = m_bCapturePresent && captureId && m_pCaptureStream;
    m_bPlaybackOpen = m_bPlaybackPresent && playbackId && m_pPlaybackStream;
    if (m_bCaptureOpen) m_captureFrame.assign(size_t(m_nBytesPerFrame), 0);
    if (m_bPlaybackOpen) m_playbackFrame.assign(size_t(m_nBytesPerFrame), 0);
}

bool CVelSoundDevice::StartTimer(CTickTimer& timer, bool capture) {
    if (timer.IsTicking()) return true;
    return timer.Start(std::chrono::milliseconds(m_nFrameMs), [this, &timer, capture] {
        const bool ok = capture ? OnCaptureTick() : OnPlaybackTick();
        if (!ok && !m_bRunning) timer.RequestStop();
    });
}

bool CVelSoundDevice::Start() {
    if (!m_bCaptureOpen && !m_bPlaybackOpen) {
        m_bRunning = true;
        return true;
    }
    m_bRunning = true;  // before the timers, whose ticks look at it
    if (m_bPlaybackOpen && !m_playbackTimer.IsTicking()) {
        if (!StartTimer(m_playbackTimer, false)) {
            m_bPlaybackOpen = false;
            if (!m_bCaptureOpen) m_bRunning = false;
            return false;
        }
    }
    if (m_bCaptureOpen && !m_captureTimer.IsTicking()) {
        if (!StartTimer(m_captureTimer, true)) {
            m_playbackTimer.Stop();
            m_bCaptureOpen = false;
            if (!m_bPlaybackOpen) m_bRunning = false;
            return false;
        }
    }
    return true;
}

void CVelSoundDevice::JoinTimers() {
    m_captureTimer.Stop();
    m_playbackTimer.Stop();
}

bool CVelSoundDevice::Stop() {
    const bool wasRunning = m_bRunning.exchange(false);
    JoinTimers();  // also when a failed tick stopped the device already
    if (wasRunning) m_bCaptureOpen = m_bPlaybackOpen = false;
    return true;
}

bool CVelSoundDevice::StopDirection(std::atomic<bool>& open, const std::atomic<bool>& other,
                                    CTickTimer& timer) {
    if (!m_bRunning || !open) return true;
    open = false;
    if (!other) m_bRunning = false;
    timer.Stop();
    return true;
}

bool CVelSoundDevice::StopCapture() {
    return StopDirection(m_bCaptureOpen, m_bPlaybackOpen, m_captureTimer);
}

bool CVelSoundDevice::StopPlayback() {
    return StopDirection(m_bPlaybackOpen, m_bCaptureOpen, m_playbackTimer);
}

bool CVelSoundDevice::Close() {
    Stop();
    m_pCaptureStream.reset();
    m_pPlaybackStream.reset();
    m_bCaptureOpen = m_bPlaybackOpen = false;
    return true;
}

bool CVelSoundDevice::Reopen(const char* captureId, const char* playbackId) {
    return Close() && Open(captureId, playbackId, m_nRate, m_nFrameMs, true, true) && Start();
}

bool CVelSoundDevice::OnCaptureTick() {
    if (!m_pCaptureStream || !m_bRunning || !m_bCaptureOpen) return false;
    const int frameBytes = m_nBytesPerFrame;
    int bytes = 0;
    if (!m_pCaptureStream->BytesReady(&bytes)) return false;
    int ready = std::max(bytes, 0) / frameBytes;
    if (ready > FrameLimit(frameBytes)) {
        m_pCaptureStream->Skip((ready - 1) *
                               frameBytes);  // only the newest whole frame is worth reading
        ready = 1;
    }
    for (int i = 0; i < ready; ++i) {
        if (!m_pCaptureStream->Read(m_captureFrame.data(), frameBytes)) return false;
        OnCapturedFrame(m_captureFrame.data());
    }
    return true;
}

bool CVelSoundDevice::OnPlaybackTick() {
    if (!m_pPlaybackStream || !m_bPlaybackOpen) return false;
    if (m_bPlaybackTickNeedsRunning && !m_bRunning) return false;
    const int frameBytes = m_nBytesPerFrame;
    const int limit = FrameLimit(frameBytes);
    int bytes = 0;
    if (!m_pPlaybackStream->BytesReady(&bytes)) {
        m_bRunning = false;
        return false;
    }
    int queued = bytes >= 0 ? bytes / frameBytes : -((-bytes + frameBytes - 1) / frameBytes);
    if (queued > limit) {
        m_pPlaybackStream->Discard();  // far behind: start again from what plays now
        queued = 0;
    }
    // A stream behind its clock catches up, but never by more than the limit in one tick.
    for (int written = 0; queued < kFramesAhead && written < limit; ++queued, ++written) {
        PlaybackFrameFromSession(m_playbackFrame.data(), frameBytes);
        OnPlayedFrame(m_playbackFrame.data());
        if (!m_pPlaybackStream->Write(m_playbackFrame.data(), frameBytes)) {
            m_bRunning = false;  // the device stops; the timer thread ends after this tick
            return false;
        }
    }
    return true;
}

bool CVelSoundDevice::SetEchoCancel(bool on) {
    m_nEchoCancel = on ? 1 : 0;
    return true;
}

bool CVelSoundDevice::SetAutoGain(bool on) {
    m_nAutoGain = on ? 1 : 0;
    return true;
}
