#pragma once
// The tools the codec tests measure against (ffmpeg, ffprobe, sox, espeak-ng),
// the test inputs they make, and helpers for driving a codec over a whole signal.

#include <map>
#include <string>
#include <vector>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"

namespace v7test {

// Runs a tool found in PATH (argv[0] its name) with standard input closed, at
// most 120 s; its standard output, or nothing when it did not end with 0.
bool RunTool(const std::vector<std::string>& argv, std::string* out = nullptr);

// A folder for this test program's files, removed when the program ends.
const std::string& MediaTempDir();
std::string TempPath(const std::string& name);

bool WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// About five seconds of speech by espeak-ng, at 16000 Hz mono through sox; made once.
const Samples& Speech16k();
// A sine sweep from 50 Hz to 7.9 kHz, 3 s at 16000 Hz, up to 0.95 of full scale, by sox.
const Samples& Sweep16k();

// ffmpeg codes 16000 Hz mono PCM into the file `path` with `outputOptions` (the
// coder, the format); false when it fails.
bool FfmpegEncode(const Samples& pcm, const std::vector<std::string>& outputOptions,
                  const std::string& path);
// ffmpeg's decoding of the file `path` (read with `inputOptions`, for raw
// formats) into mono PCM at the file's rate; empty when it fails.
Samples FfmpegDecode(const std::string& path, const std::vector<std::string>& inputOptions = {});

// ffprobe's entries (for example "stream=codec_name,sample_rate") of a file, as
// "section.key" -> value ("stream.codec_name" -> "mp3").
std::map<std::string, std::string> Probe(const std::string& path, const std::string& entries,
                                         const std::vector<std::string>& extra = {});

// A caller's output buffer with a guard region behind its capacity.
class GuardedOutput {
public:
    explicit GuardedOutput(int capacity);
    uint8_t* data() { return m_bytes.data(); }
    int capacity() const { return m_nCapacity; }
    // True while nothing was written past the capacity.
    bool GuardIntact() const;

private:
    static constexpr int kGuard = 4096;
    static constexpr uint8_t kPattern = 0xA5;
    int m_nCapacity;
    Bytes m_bytes;
};

// `bytes` in pieces of `size` (the last one shorter).
std::vector<Bytes> Pieces(const Bytes& bytes, size_t size);

// The packets of an encoder fed `pcm` in calls of `chunkBytes`: one per call that
// gave bytes. Any negative result fails the calling test.
std::vector<Bytes> EncodePackets(CAudioCodec& codec, const Bytes& pcm, int chunkBytes);

// Every packet through `codec.Decode`, the PCM put together; a negative result
// fails the calling test.
Bytes DecodePackets(CAudioCodec& codec, const std::vector<Bytes>& packets);

// The frames of an ADTS stream: each frame's raw access unit without its header;
// `config` gets the two-byte AudioSpecificConfig of the first header.
std::vector<Bytes> AdtsAccessUnits(const Bytes& stream, Bytes* config);

}  // namespace v7test
