#pragma once
// The ALSA back end, for machines where no sound server answers: PCM devices
// from the name hints (their NAME and DESC; "default" is the default), opened
// non-blocking with the device buffer as their latency.

#include "media/device/audio_backend.h"

class CAlsaAudioBackend final : public IAudioBackend {
public:
    bool Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) override;
    std::unique_ptr<IAudioStream> Open(AudioDirection direction, const std::string& id,
                                       const AudioStreamFormat& format) override;
    const char* Name() const override { return "alsa"; }
};
