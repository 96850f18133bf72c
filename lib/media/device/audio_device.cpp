#include "media/device/audio_device.h"

#include <cstring>
#include <utility>

#include "media/audio/vel_audio_session.h"

namespace {

std::mutex& MakerLock() {
    static std::mutex lock;
    return lock;
}

WinAudioDeviceMaker& Maker() {
    static WinAudioDeviceMaker maker;
    return maker;
}

}  // namespace

int IVelWinAudio::PlaybackFrameFromSession(uint8_t* frame, int bytes) {
    std::lock_guard<std::mutex> lock(m_deviceLock);
    if (m_pSession) return FillPlaybackFrame(m_pSession, frame, bytes);
    if (frame && bytes > 0) std::memset(frame, 0, size_t(bytes));
    return 0;
}

void IVelWinAudio::CaptureFrameToSession(uint8_t* frame, int bytes) {
    std::lock_guard<std::mutex> lock(m_deviceLock);
    if (m_pSession) ProcessCaptureFrame(bytes, m_pSession, frame);
}

void AttachSession(IVelWinAudio* device, CVelAudioSession* session) {
    if (!device) return;
    std::lock_guard<std::mutex> lock(device->m_deviceLock);
    device->m_pSession = session;
}

IVelWinAudio* CreateWinAudioDevice() {
    WinAudioDeviceMaker maker;
    {
        std::lock_guard<std::mutex> lock(MakerLock());
        maker = Maker();
    }
    return maker ? maker() : nullptr;
}

void SetWinAudioDeviceMaker(WinAudioDeviceMaker maker) {
    std::lock_guard<std::mutex> lock(MakerLock());
    Maker() = std::move(maker);
}
