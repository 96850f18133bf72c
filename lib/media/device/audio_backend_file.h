#pragma once
// The file device: a sound back end without sound hardware, for CI and tests.
// Each endpoint is a file. A capture stream reads a raw file (16-bit mono PCM at
// the stream's rate) or a WAV file of that format, and gives its bytes as the
// clock passes: what would have been captured since the stream opened, then
// silence after the file's end. A playback stream writes every byte it is given
// to its file and counts them as played as the clock passes; a stream behind its
// clock asks for the missing bytes at once, so the file holds one frame per
// frame of time.
//
// The clock is the steady clock unless a test gives its own (CManualAudioClock).
// V7_AUDIO_BACKEND=file picks this back end for the programs, with the files
// V7_AUDIO_FILE_CAPTURE and V7_AUDIO_FILE_PLAYBACK.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/device/audio_backend.h"

struct FileAudioEndpoint {
    std::string id;
    std::string description;
    std::string path;  // capture: read; playback: made anew on each open
    bool isDefault = false;
};

// Microseconds of a clock that only moves when told to.
class CManualAudioClock {
public:
    int64_t NowUs() const { return m_nNowUs; }
    void AdvanceMs(int64_t ms) { m_nNowUs += ms * 1000; }

private:
    std::atomic<int64_t> m_nNowUs{0};
};

class CFileAudioBackend final : public IAudioBackend {
public:
    using Clock = std::function<int64_t()>;  // microseconds
    // The largest capture file read, in bytes (about 35 minutes at 16,000 Hz).
    static constexpr size_t kMaxCaptureFileBytes = 64u << 20;

    CFileAudioBackend(std::vector<FileAudioEndpoint> capture,
                      std::vector<FileAudioEndpoint> playback, Clock clock = {});

    bool Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) override;
    std::unique_ptr<IAudioStream> Open(AudioDirection direction, const std::string& id,
                                       const AudioStreamFormat& format) override;
    const char* Name() const override { return "file"; }

private:
    const FileAudioEndpoint* Find(AudioDirection direction, const std::string& id) const;

    std::vector<FileAudioEndpoint> m_capture;
    std::vector<FileAudioEndpoint> m_playback;
    Clock m_clock;
};

// The file back end of V7_AUDIO_FILE_CAPTURE and V7_AUDIO_FILE_PLAYBACK (each
// endpoint only when its variable is set).
std::shared_ptr<IAudioBackend> MakeFileAudioBackendFromEnvironment();

// The samples of a capture file: a WAV file's data when it is 16-bit mono PCM at
// `rate`, or a raw file as it is; false (with `error`) otherwise.
bool ReadCaptureFile(const std::string& path, int rate, std::vector<uint8_t>* samples,
                     std::string* error);
