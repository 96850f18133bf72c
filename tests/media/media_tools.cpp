/*
 * Runs the outside media programs for the codec tests and carries signals between samples, files
 * and codec packets. Every outside program goes through RunTool, which reports a failure to the
 * running test itself, so the callers just return something empty or false. Their files lie in one
 * temporary folder, and names derived from the caller's path keep raw input and output beside the
 * coded file. The packet helpers chain together: Pieces or EncodePackets makes the list that
 * DecodePackets feeds to a codec in order, and AdtsAccessUnits splits an encoded AAC stream into
 * what a raw AAC decoder takes.
 */
#include "media_tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "child_process.h"
#include "platform/process/child_program.h"

namespace v7test {

// `argv` needs at least the program's name. `out` is written only on success and keeps its old
// content otherwise.
bool RunTool(const std::vector<std::string>& argv, std::string* out) {
    std::vector<std::string> command = argv;
    command[0] = FindProgram(argv[0]);
    if (command[0].empty()) {
        ADD_FAILURE() << argv[0] << " is not installed (scripts/setup installs it)";
        return false;
    }
    const auto result =
        v7::platform::RunProgramForOutput(command, std::chrono::seconds(120), 64 << 20);
    if (!result || result->nExitCode != 0) {
        std::string line;
        for (const std::string& word : argv) line += word + " ";
        ADD_FAILURE() << "failed: " << line;
        return false;
    }
    if (out) *out = result->strOut;
    return true;
}

const std::string& MediaTempDir() {
    static const TempDir dir;  // removed with its files when the program ends
    return dir.Path();
}

std::string TempPath(const std::string& name) { return MediaTempDir() + "/" + name; }

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

Bytes ReadBytes(const std::string& path) {
    // In one read: the picture tests read hundreds of megabytes in all.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    // The file was opened at its end, so the position is its size. An empty file gives the same
    // empty result as one that cannot be read.
    const std::streamoff size = file.tellg();
    if (size <= 0) return {};
    Bytes bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

namespace {

Samples MakeSpeech() {
    const std::string wav = TempPath("speech.wav");
    const std::string raw = TempPath("speech.raw");
    const char* text =
        "The quick brown fox jumps over the lazy dog. Seven slim swans swam south, "
        "and a shy chef shared fresh fish.";
    if (!RunTool({"espeak-ng", "-v", "en", "-s", "165", "-w", wav, text})) return {};
    // sox brings the speech to 16000 Hz mono and writes it without a header, so the file's bytes
    // are samples from the first one on.
    if (!RunTool({"sox", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t",
                  "raw", raw}))
        return {};
    return ToSamples(ReadBytes(raw));
}

Samples MakeSweep() {
    const std::string raw = TempPath("sweep.raw");
    // With -n sox reads no input and synthesizes the signal. The sweep stops at 7900 Hz, below the
    // 8000 Hz that a 16000 Hz rate can carry.
    if (!RunTool({"sox", "-n", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", "-t",
                  "raw", raw, "synth", "3", "sine", "50-7900", "vol", "0.95"})) {
        return {};
    }
    return ToSamples(ReadBytes(raw));
}

}  // namespace

const Samples& Speech16k() {
    // Made at the first call and kept. An empty result after a failed tool is kept too, so later
    // callers get it without another run.
    static const Samples speech = MakeSpeech();
    return speech;
}

const Samples& Sweep16k() {
    static const Samples sweep = MakeSweep();
    return sweep;
}

bool FfmpegEncode(const Samples& pcm, const std::vector<std::string>& outputOptions,
                  const std::string& path) {
    const std::string raw = path + ".in.s16";
    if (!WriteBytes(raw, ToBytes(pcm))) return false;
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                                     "-f",     "s16le",    "-ar",       "16000", "-ac",
                                     "1",      "-i",       raw};
    // ffmpeg applies options to the next file named, so these must stand after the raw input and
    // before `path`.
    argv.insert(argv.end(), outputOptions.begin(), outputOptions.end());
    argv.push_back(path);
    return RunTool(argv);
}

Samples FfmpegDecode(const std::string& path, const std::vector<std::string>& inputOptions) {
    const std::string out = path + ".out.s16";
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    // Options for reading must come before -i, or ffmpeg would apply them to the output.
    argv.insert(argv.end(), inputOptions.begin(), inputOptions.end());
    argv.insert(argv.end(), {"-i", path, "-f", "s16le", "-ac", "1", out});
    if (!RunTool(argv)) return {};
    return ToSamples(ReadBytes(out));
}

std::map<std::string, std::string> Probe(const std::string& path, const std::string& entries,
                                         const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), {"-show_entries", entries, "-of", "flat", path});
    std::string out;
    std::map<std::string, std::string> values;
    if (!RunTool(argv, &out)) return values;
    // Lines such as: streams.stream.0.codec_name="mp3" or format.format_name="mp3"
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Split at the first '=', so a value that contains one stays whole.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The prefix is 17 characters long: streams.stream.0.codec_name becomes stream.codec_name.
        // Keys of further streams keep their full names and so cannot overwrite those of the
        // first.
        if (key.rfind("streams.stream.0.", 0) == 0) key = "stream." + key.substr(17);
        values[key] = value;
    }
    return values;
}

GuardedOutput::GuardedOutput(int capacity)
    : m_nCapacity(capacity), m_bytes(size_t(capacity + kGuard), kPattern) {}

bool GuardedOutput::GuardIntact() const {
    // With a capacity of 300 the buffer has 4396 bytes, and those from 300 to 4395 must still hold
    // the pattern.
    for (size_t i = size_t(m_nCapacity); i < m_bytes.size(); ++i) {
        if (m_bytes[i] != kPattern) return false;
    }
    return true;
}

std::vector<Bytes> Pieces(const Bytes& bytes, size_t size) {
    std::vector<Bytes> pieces;
    // `size` must not be 0, or `at` would stay in place. 1900 bytes in pieces of 97 give 19 full
    // ones and a last one of 57.
    for (size_t at = 0; at < bytes.size(); at += size) {
        pieces.emplace_back(bytes.begin() + long(at),
                            bytes.begin() + long(std::min(bytes.size(), at + size)));
    }
    return pieces;
}

std::vector<Bytes> EncodePackets(CAudioCodec& codec, const Bytes& pcm, int chunkBytes) {
    std::vector<Bytes> packets;
    Bytes out(262144);
    for (size_t at = 0; at < pcm.size(); at += size_t(chunkBytes)) {
        const int size = int(std::min(pcm.size() - at, size_t(chunkBytes)));
        const int n = codec.Encode(pcm.data() + at, size, out.data(), int(out.size()));
        EXPECT_GE(n, 0) << "codec " << codec.CodecId() << " at byte " << at;
        // EXPECT_GE records the failure but does not leave the function. The packets made so far
        // are returned.
        if (n < 0) break;
        if (n > 0) packets.emplace_back(out.begin(), out.begin() + n);
    }
    return packets;
}

Bytes DecodePackets(CAudioCodec& codec, const std::vector<Bytes>& packets) {
    Bytes pcm;
    Bytes out(262144);
    for (size_t i = 0; i < packets.size(); ++i) {
        // One codec object takes all the packets, so bytes it holds back from one packet are
        // completed by the next.
        const int n =
            codec.Decode(packets[i].data(), int(packets[i].size()), out.data(), int(out.size()));
        EXPECT_GE(n, 0) << "codec " << codec.CodecId() << " packet " << i;
        if (n < 0) break;
        pcm.insert(pcm.end(), out.begin(), out.begin() + n);
    }
    return pcm;
}

std::vector<Bytes> AdtsAccessUnits(const Bytes& stream, Bytes* config) {
    std::vector<Bytes> units;
    size_t at = 0;
    while (at + 7 <= stream.size()) {
        const uint8_t* h = stream.data() + at;
        if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) {
            ADD_FAILURE() << "no ADTS sync word at byte " << at;
            break;
        }
        // A cleared lowest bit means that a two-byte checksum follows the seven header bytes.
        const bool crc = (h[1] & 1) == 0;
        const size_t headerBytes = crc ? 9 : 7;
        // The length has 13 bits spread over three bytes and counts the header too. With the low
        // bits of h[3] 0, h[4] 0x2E and h[5] 0x7F it is 46 * 8 + 3 = 371, which leaves 364 bytes
        // of data after a 7-byte header.
        const size_t frameBytes = size_t((h[3] & 3) << 11 | h[4] << 3 | h[5] >> 5);
        // This also keeps the loop moving: a length of 0 would never advance `at`.
        if (frameBytes < headerBytes || at + frameBytes > stream.size()) {
            ADD_FAILURE() << "bad ADTS frame length at byte " << at;
            break;
        }
        if (config && units.empty()) {
            // ADTS stores the object type less one. For type 2, rate index 8 (16000 Hz) and one
            // channel, the two config bytes become 0x14 and 0x08, the rate index being split
            // across them.
            const int objectType = (h[2] >> 6) + 1;
            const int rateIndex = (h[2] >> 2) & 0xF;
            const int channels = (h[2] & 1) << 2 | h[3] >> 6;
            *config = {uint8_t(objectType << 3 | rateIndex >> 1),
                       uint8_t((rateIndex & 1) << 7 | channels << 3)};
        }
        units.emplace_back(h + headerBytes, h + frameBytes);
        at += frameBytes;
    }
    return units;
}

}  // namespace v7test
