#include "media/device/direct_sound.h"

#include <new>

#include "media/device/speex_capture_effects.h"
#include "platform/core/log.h"

CVelDirectSound::CVelDirectSound(std::shared_ptr<IAudioBackend> backend)
    : CVelSoundDevice(std::move(backend)) {}

CVelDirectSound::~CVelDirectSound() { Close(); }

bool CVelDirectSound::Open(const char* captureId, const char* playbackId, int rate, int frameMs,
                           bool useCapture, bool usePlayback) {
    if (captureId) m_pEffects.reset();
    if (!OpenStreams(captureId, playbackId, rate, frameMs, useCapture, usePlayback,
                     captureId ? captureId : "", playbackId ? playbackId : "")) {
        return false;
    }
    m_reference.Clear();
    if (m_pCaptureStream && m_pPlaybackStream && captureId && playbackId) {
        auto effects =
            std::unique_ptr<CSpeexCaptureEffects>(new (std::nothrow) CSpeexCaptureEffects());
        if (m_bEffectsRefused || !effects ||
            !effects->Init(m_nSamplesPerFrame, m_nRate, m_nEchoCancel != 0, m_bNoiseSuppression)) {
            // Full duplex goes on without its effects.
            V7_LOG_INFO("audio device", "no capture effects; full duplex without echo cancelling");
            m_nEchoCancel = 0;
            m_bNoiseSuppression = false;
        } else {
            m_pEffects = std::move(effects);
            m_referenceFrame.assign(size_t(m_nBytesPerFrame), 0);
            m_cleanFrame.assign(size_t(m_nBytesPerFrame), 0);
        }
    }
    m_nAutoGain = 0;  // this device has no gain control
    FinishOpen(captureId != nullptr, playbackId != nullptr);
    return true;
}

void CVelDirectSound::OnCapturedFrame(uint8_t* frame) {
    if (m_pEffects) {
        m_reference.Pop(m_referenceFrame.data(), m_nBytesPerFrame);
        m_pEffects->Process(reinterpret_cast<int16_t*>(frame),
                            reinterpret_cast<const int16_t*>(m_referenceFrame.data()),
                            reinterpret_cast<int16_t*>(m_cleanFrame.data()));
    }
    CaptureFrameToSession(frame, m_nBytesPerFrame);
}

void CVelDirectSound::OnPlayedFrame(const uint8_t* frame) {
    if (m_pEffects && m_pEffects->IsEchoCancel()) m_reference.Push(frame, m_nBytesPerFrame);
}
