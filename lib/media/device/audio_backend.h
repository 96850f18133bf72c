#pragma once
// The sound system under the device layer: what a device needs of it, whatever
// stands behind (PulseAudio, ALSA, or files for tests and machines without sound).
//
// A back end lists the endpoints of each direction and opens streams of 16-bit
// mono PCM on them. Streams never block: a capture stream says how many bytes it
// holds and gives them, a playback stream says how many bytes wait to be played
// and takes more. The device layer's ticks call them from their timer threads;
// one stream is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class AudioDirection { kCapture, kPlayback };

struct AudioEndpoint {
    std::string id;           // the back end's name of the endpoint
    std::string description;  // what the user is shown
    bool isDefault = false;   // the system's default of its direction
};

struct AudioStreamFormat {
    int rate = 16000;
    int bytesPerFrame = 640;  // one tick's frame
    int bufferBytes = 4480;   // the device buffer: the minimum latency plus one frame
};

class IAudioStream {
public:
    virtual ~IAudioStream() = default;
    // Capture: the bytes captured and not yet read. Playback: the bytes written
    // and not yet played, negative for a stream that fell behind its clock and
    // takes the missing bytes at once (the file device). False when the stream failed.
    virtual bool BytesReady(int* bytes) = 0;
    // Capture only: the next `bytes` captured into `data`; false when fewer are there or
    // the stream failed.
    virtual bool Read(uint8_t* data, int bytes) = 0;
    // Capture only: drops the oldest `bytes` captured.
    virtual void Skip(int bytes) = 0;
    // Playback only: queues `bytes` for playing; false when the stream failed.
    virtual bool Write(const uint8_t* data, int bytes) = 0;
    // Playback only: drops what waits to be played.
    virtual void Discard() = 0;
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // The endpoints of a direction, in the system's order; false when the system
    // cannot be asked.
    virtual bool Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) = 0;
    // A running stream on the endpoint `id` (empty: the default), or null.
    virtual std::unique_ptr<IAudioStream> Open(AudioDirection direction, const std::string& id,
                                               const AudioStreamFormat& format) = 0;
    virtual const char* Name() const = 0;
};

// The back end that new devices use: the one installed with SetAudioBackend, or
// else the system's, chosen once: files when V7_AUDIO_BACKEND is "file" (see
// audio_backend_file.h), PulseAudio when a sound server answers, ALSA otherwise.
std::shared_ptr<IAudioBackend> CurrentAudioBackend();
// Installs the back end of new devices; null goes back to the system's.
void SetAudioBackend(std::shared_ptr<IAudioBackend> backend);
