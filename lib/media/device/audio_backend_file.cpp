/*
 * Stands in for sound hardware by turning elapsed clock time into a byte position in a file. The
 * backend holds one endpoint list per direction, fixed at construction; Open looks an endpoint up
 * and hands a new stream its samples or its opened file, with a copy of the clock. Each stream
 * notes the time once when made, then compares the bytes moved so far with the bytes the time
 * since then is worth. Nothing here waits or starts a thread: a stream's state changes only when
 * it is called.
 */
#include "media/device/audio_backend_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/device/wav_file.h"
#include "platform/core/log.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const {
        if (file) std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The bytes of whole samples that `rate` gives from `start` to `now`.
int64_t BytesSince(int64_t startUs, int64_t nowUs, int rate) {
    if (nowUs <= startUs) return 0;
    // Dividing before doubling keeps the result even, so a sample is never split: 20 ms at 16,000
    // Hz is 20,000 * 16,000 / 1,000,000 = 320 samples, 640 bytes. Callers pass the stream's start
    // each time, so the rounding does not add up over calls.
    return (nowUs - startUs) * rate / 1000000 * 2;
}

class FileCaptureStream final : public IAudioStream {
public:
    FileCaptureStream(std::vector<uint8_t> samples, int rate, CFileAudioBackend::Clock clock)
        : m_samples(std::move(samples)),
          m_nRate(rate),
          m_clock(std::move(clock)),
          m_nStartUs(m_clock()) {}

    // Bytes due by the clock, less those already read or skipped. A Skip beyond what is due makes
    // the difference negative; that is reported as 0 until the clock catches up.
    bool BytesReady(int* bytes) override {
        const int64_t ready = BytesSince(m_nStartUs, m_clock(), m_nRate) - m_nConsumed;
        *bytes = int(std::clamp<int64_t>(ready, 0, 1 << 30));
        return true;
    }

    // All or nothing: with fewer than `bytes` due it returns false and consumes nothing, so the
    // same frame can be asked for again later.
    bool Read(uint8_t* data, int bytes) override {
        int ready = 0;
        if (!BytesReady(&ready) || ready < bytes) return false;
        for (int i = 0; i < bytes; ++i) {
            // The position may lie past the samples, where zeros are given. With 1,000 bytes of
            // samples, a 640-byte read at position 640 takes 360 from the file and adds 280 zeros.
            const int64_t at = m_nConsumed + i;
            data[i] = at < int64_t(m_samples.size()) ? m_samples[size_t(at)] : 0;
        }
        m_nConsumed += bytes;
        return true;
    }

    void Skip(int bytes) override { m_nConsumed += std::max(bytes, 0); }
    bool Write(const uint8_t*, int) override { return false; }
    void Discard() override {}

private:
    std::vector<uint8_t> m_samples;
    int m_nRate;
    // Declared before m_nStartUs because members are initialised in this order and the start time
    // is read by calling this clock.
    CFileAudioBackend::Clock m_clock;
    int64_t m_nStartUs;
    // Bytes read or skipped since the start; it goes on growing past the end of m_samples.
    int64_t m_nConsumed = 0;
};

class FilePlaybackStream final : public IAudioStream {
public:
    FilePlaybackStream(FilePtr file, int rate, CFileAudioBackend::Clock clock)
        : m_file(std::move(file)),
          m_nRate(rate),
          m_clock(std::move(clock)),
          m_nStartUs(m_clock()) {}

    // Bytes written but not yet played by the clock; negative when the writer is behind. At 16,000
    // Hz, 60 ms after opening with 640 bytes written, it is 640 - 1,920 = -1,280. The clamp keeps
    // the value within an int.
    bool BytesReady(int* bytes) override {
        const int64_t queued = m_nWritten - BytesSince(m_nStartUs, m_clock(), m_nRate);
        *bytes = int(std::clamp<int64_t>(queued, -(1 << 30), 1 << 30));
        return true;
    }

    bool Read(uint8_t*, int) override { return false; }
    void Skip(int) override {}

    bool Write(const uint8_t* data, int bytes) override {
        if (bytes <= 0) return true;
        // Flushing each write lets another reader of the file see the frame at once and brings a
        // disk error out here. On failure m_nWritten stays as it was, so the frame does not count
        // as queued.
        if (std::fwrite(data, 1, size_t(bytes), m_file.get()) != size_t(bytes) ||
            std::fflush(m_file.get()) != 0) {
            return false;
        }
        m_nWritten += bytes;
        return true;
    }

    // The file keeps what it was given; only the count starts again from now.
    void Discard() override { m_nWritten = BytesSince(m_nStartUs, m_clock(), m_nRate); }

private:
    FilePtr m_file;
    int m_nRate;
    CFileAudioBackend::Clock m_clock;
    int64_t m_nStartUs;
    int64_t m_nWritten = 0;
};

}  // namespace

// `samples` is set only on success and `error` only on failure. An empty file is a valid raw file
// with no samples, which a capture stream then plays as pure silence.
bool ReadCaptureFile(const std::string& path, int rate, std::vector<uint8_t>* samples,
                     std::string* error) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    struct stat info {};
    // The check is made on the opened handle, so it describes the very file that is read. Only a
    // regular file has a size to rely on below; a directory or a pipe is refused.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "cannot read " + path;
        return false;
    }
    // Checked before the buffer is allocated, so the file's size cannot ask for more memory than
    // the limit.
    if (size_t(info.st_size) > CFileAudioBackend::kMaxCaptureFileBytes) {
        *error = path + " is larger than a capture file may be";
        return false;
    }
    std::vector<uint8_t> bytes(size_t(info.st_size));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        *error = "cannot read " + path;
        return false;
    }
    WavFormat wav;
    // A file that starts with RIFF must pass as WAV and is never taken as raw, or its header would
    // be heard as noise. There is no resampling, so another rate is refused.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        if (!ParseWavHeader(bytes.data(), bytes.size(), &wav)) {
            *error = path + " is not a WAV file that can be read";
            return false;
        }
        if (wav.formatTag != 1 || wav.channels != 1 || wav.bitsPerSample != 16 ||
            wav.rate != rate) {
            *error = path + " is not 16-bit mono PCM at " + std::to_string(rate) + " Hz";
            return false;
        }
        // Only the data chunk is copied, leaving out the header and any chunks after it. Both ends
        // must lie inside `bytes`, so this depends on the offsets ParseWavHeader reports.
        samples->assign(bytes.begin() + long(wav.dataOffset),
                        bytes.begin() + long(wav.dataOffset + wav.dataBytes));
        return true;
    }
    *samples = std::move(bytes);
    return true;
}

CFileAudioBackend::CFileAudioBackend(std::vector<FileAudioEndpoint> capture,
                                     std::vector<FileAudioEndpoint> playback, Clock clock)
    : m_capture(std::move(capture)), m_playback(std::move(playback)), m_clock(std::move(clock)) {
    // An empty function would throw when a stream first calls it, so the steady clock takes its
    // place; wall clock changes do not move that one.
    if (!m_clock) {
        m_clock = [] {
            return int64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
        };
    }
}

bool CFileAudioBackend::Enumerate(AudioDirection direction, std::vector<AudioEndpoint>* endpoints) {
    if (!endpoints) return false;
    endpoints->clear();
    for (const FileAudioEndpoint& e :
         direction == AudioDirection::kCapture ? m_capture : m_playback) {
        endpoints->push_back({e.id, e.description, e.isDefault});
    }
    return true;
}

// An empty id picks the first endpoint flagged default, or the first in the list when none is
// flagged. Any other id must match exactly and has no fallback. The pointer leads into this
// object's own list and must not outlive it.
const FileAudioEndpoint* CFileAudioBackend::Find(AudioDirection direction,
                                                 const std::string& id) const {
    const std::vector<FileAudioEndpoint>& list =
        direction == AudioDirection::kCapture ? m_capture : m_playback;
    for (const FileAudioEndpoint& e : list) {
        if (id.empty() ? e.isDefault : e.id == id) return &e;
    }
    return id.empty() && !list.empty() ? &list.front() : nullptr;
}

std::unique_ptr<IAudioStream> CFileAudioBackend::Open(AudioDirection direction,
                                                      const std::string& id,
                                                      const AudioStreamFormat& format) {
    const FileAudioEndpoint* endpoint = Find(direction, id);
    if (!endpoint || format.rate <= 0) return nullptr;
    if (direction == AudioDirection::kCapture) {
        std::vector<uint8_t> samples;
        std::string error;
        // The whole file is loaded here, so later changes to it do not reach the open stream and
        // its reads do no disk work.
        if (!ReadCaptureFile(endpoint->path, format.rate, &samples, &error)) {
            V7_LOG_ERROR("audio device", "%s", error.c_str());
            return nullptr;
        }
        return std::make_unique<FileCaptureStream>(std::move(samples), format.rate, m_clock);
    }
    FilePtr file(std::fopen(endpoint->path.c_str(), "wb"));
    if (!file) {
        V7_LOG_ERROR("audio device", "cannot write %s", endpoint->path.c_str());
        return nullptr;
    }
    return std::make_unique<FilePlaybackStream>(std::move(file), format.rate, m_clock);
}

std::shared_ptr<IAudioBackend> MakeFileAudioBackendFromEnvironment() {
    std::vector<FileAudioEndpoint> capture;
    std::vector<FileAudioEndpoint> playback;
    if (const char* path = std::getenv("V7_AUDIO_FILE_CAPTURE")) {
        capture.push_back({"file-capture", std::string("Capture file ") + path, path, true});
    }
    if (const char* path = std::getenv("V7_AUDIO_FILE_PLAYBACK")) {
        playback.push_back({"file-playback", std::string("Playback file ") + path, path, true});
    }
    return std::make_shared<CFileAudioBackend>(std::move(capture), std::move(playback));
}
