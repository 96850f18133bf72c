#pragma once
// CVelDirectSound: the plain device. It opens the capture and playback streams of
// the sound back end directly. In full duplex (both directions present and
// named) captured frames go through the capture effects first: speex's
// acoustic echo canceller, fed with the frames played, while echo cancelling is
// on, and speex's preprocessor for noise suppression (and the echo left over).

#include <memory>

#include "media/device/echo_reference.h"
#include "media/device/sound_device.h"

class CSpeexCaptureEffects;

class CVelDirectSound final : public CVelSoundDevice {
public:
    explicit CVelDirectSound(std::shared_ptr<IAudioBackend> backend);
    ~CVelDirectSound() override;

    bool Open(const char* captureId, const char* playbackId, int rate, int frameMs, bool useCapture,
              bool usePlayback) override;
    bool IsEchoCancel() override { return m_nEchoCancel != 0; }
    bool IsAutoGain() override { return m_nAutoGain != 0; }

    // Full duplex with the capture effects in place.
    bool HasCaptureEffects() const { return m_pEffects != nullptr; }

private:
    friend struct CVelDirectSoundTestAccess;

    void OnCapturedFrame(uint8_t* frame) override;
    void OnPlayedFrame(const uint8_t* frame) override;

    std::unique_ptr<CSpeexCaptureEffects> m_pEffects;  // made by Open, used on the capture tick
    CEchoReference m_reference;
    std::vector<uint8_t> m_referenceFrame;  // the capture tick's
    std::vector<uint8_t> m_cleanFrame;      // the capture tick's
    bool m_bEffectsRefused = false;  // the effects cannot be made, as on a system that refuses them
};
