#pragma once
// The PulseAudio back end: sources and sinks by their names (the id texts) and
// descriptions, the server's defaults flagged; streams of 16-bit mono PCM whose
// buffer attributes come from the device buffer: a capture stream delivers a
// frame at a time and holds at most the buffer, a playback stream's target
// length is the buffer. Streams are read and written without blocking under the
// connection's lock.

#include <memory>

#include "media/device/audio_backend.h"
#include "media/device/pulse_connection.h"

class CPulseAudioBackend final : public IAudioBackend {
public:
    explicit CPulseAudioBackend(std::shared_ptr<CPulseConnection> connection);

    bool Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) override;
    std::unique_ptr<IAudioStream> Open(AudioDirection direction, const std::string& id,
                                       const AudioStreamFormat& format) override;
    const char* Name() const override { return "pulse"; }

private:
    std::shared_ptr<CPulseConnection> m_pConnection;
};

// The back end over a server that answers, or null.
std::shared_ptr<IAudioBackend> MakePulseAudioBackend();
