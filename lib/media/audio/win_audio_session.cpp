// The session with its device layer, and the factory pair.

#include <cstring>
#include <new>
#include <string>

#include "media/audio/vel_audio_session.h"
#include "platform/core/log.h"

namespace {

// A call into the device layer: its result, or false when it throws.
template <typename Call>
bool Guarded(const char* what, Call call) {
    try {
        return call();
    } catch (const std::exception& e) {
        V7_LOG_ERROR("audio session", "the device layer failed in %s: %s", what, e.what());
    } catch (...) {
        V7_LOG_ERROR("audio session", "the device layer failed in %s", what);
    }
    return false;
}

// A record's id text, ended within its field whatever the caller left there.
std::string IdText(const AudioDeviceInfo* record) {
    return record ? std::string(record->id, strnlen(record->id, sizeof(record->id)))
                  : std::string();
}

}  // namespace

CVelWinAudioSession::~CVelWinAudioSession() { ReleaseDevice(); }

void CVelWinAudioSession::ReleaseDevice() {
    if (!m_pDevice) return;
    Guarded("Stop", [&] { return m_pDevice->Stop(); });
    AttachSession(m_pDevice.get(), nullptr);  // waits for a tick inside the session
    m_pDevice.reset();                        // joins the device's threads
    m_bStarted = false;
}

// The base Init replaces the speex processor, the chunk buffer and the mixer's
// frame size, which the device's ticks use: the device stops and goes first. A
// session that was running starts its new device on the same devices again, so
// capture goes on with the new settings.
bool CVelWinAudioSession::Init(bool echoSuppression, bool autoGain, bool spareFlag, int codecId,
                               int frameMs, int chunkMs, int rate, int bytesPerSample, int spare1,
                               int spare2, int spare3) {
    const bool wasStarted = m_bStarted;
    ReleaseDevice();
    if (!CVelAudioSession::Init(echoSuppression, autoGain, spareFlag, codecId, frameMs, chunkMs,
                                rate, bytesPerSample, spare1, spare2, spare3)) {
        return false;
    }
    IVelWinAudio* device = nullptr;
    Guarded("CreateWinAudioDevice", [&] { return (device = CreateWinAudioDevice()) != nullptr; });
    if (!device) return false;
    m_pDevice.reset(device);
    Guarded("SetEchoCancel", [&] { return m_pDevice->SetEchoCancel(echoSuppression); });
    Guarded("SetAutoGain", [&] { return m_pDevice->SetAutoGain(false); });
    AttachSession(m_pDevice.get(), this);
    if (!wasStarted) return true;
    const StartRecords last = m_lastStart;
    return Start(last.hasCapture ? &last.capture : nullptr,
                 last.hasPlayback ? &last.playback : nullptr, last.useCapture, last.usePlayback);
}

bool CVelWinAudioSession::GetCaptureDevices(short* count, AudioDeviceInfo* records) {
    return m_pDevice && Guarded("GetCaptureDevices",
                                [&] { return m_pDevice->GetCaptureDevices(count, records); });
}

bool CVelWinAudioSession::GetPlaybackDevices(short* count, AudioDeviceInfo* records) {
    return m_pDevice && Guarded("GetPlaybackDevices",
                                [&] { return m_pDevice->GetPlaybackDevices(count, records); });
}

bool CVelWinAudioSession::Start(const AudioDeviceInfo* capture, const AudioDeviceInfo* playback,
                                bool useCapture, bool usePlayback) {
    if (!m_pDevice) return false;
    m_lastStart.hasCapture = capture != nullptr;
    m_lastStart.hasPlayback = playback != nullptr;
    if (capture) m_lastStart.capture = *capture;
    if (playback) m_lastStart.playback = *playback;
    m_lastStart.useCapture = useCapture;
    m_lastStart.usePlayback = usePlayback;
    m_pDevice->SetLegacyMode(IsLegacyDeviceMode());
    const std::string captureId = IdText(capture);
    const std::string playbackId = IdText(playback);
    const bool opened = Guarded("Open", [&] {
        return m_pDevice->Open(capture ? captureId.c_str() : nullptr,
                               playback ? playbackId.c_str() : nullptr, kDeviceRate, kDeviceFrameMs,
                               useCapture, usePlayback);
    });
    if (!opened) {
        m_bStarted = false;
        return false;
    }
    Mixer().ResetQueues();
    m_bStarted = Guarded("Start", [&] { return m_pDevice->Start(); });
    return m_bStarted;
}

bool CVelWinAudioSession::Stop() {
    if (!m_pDevice) return false;
    m_bStarted = false;
    return Guarded("Stop", [&] { return m_pDevice->Stop(); });
}

void CVelWinAudioSession::SetPlaybackMuted(bool muted) { m_bPlaybackMuted = muted; }

void CVelWinAudioSession::OpenVolumePanel(const AudioDeviceInfo* record, bool capture) {
    OpenSystemVolumePanel(record, capture);
}

bool CVelWinAudioSession::StopPlayback() {
    return m_pDevice && Guarded("StopPlayback", [&] { return m_pDevice->StopPlayback(); });
}

bool CVelWinAudioSession::StopCapture() {
    return m_pDevice && Guarded("StopCapture", [&] { return m_pDevice->StopCapture(); });
}

IVelAudioSession* CreateWinAudioSession() {
    try {
        return new CVelWinAudioSession();
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("audio", "no memory for an audio session");
        return nullptr;
    }
}

void DestroyWinAudioSession(IVelAudioSession* session) {
    delete dynamic_cast<CVelWinAudioSession*>(session);
}
