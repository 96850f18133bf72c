/*
 * Builds small MP4 files with ffmpeg and reads them back through ffprobe and ffmpeg, so that tests
 * have an independent view to compare with. A fixture's settings go into MakeMp4, which gives a
 * path; the probing functions and FrameDigests take such a path, run a tool and turn its text into
 * records. The remaining helpers search, patch or split bytes already in memory. A tool that fails
 * shows up as an empty path or list, so callers check for that before they go on.
 */
#include "mp4_fixtures.h"

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "media_tools.h"

namespace v7test {

// Tests pick entries by position as well as by loop: [0] must stay the 15 fps mono file and [1]
// one with moov in front of mdat. Add new fixtures at the end.
const std::vector<Mp4Fixture>& StandardMp4Fixtures() {
    static const std::vector<Mp4Fixture> fixtures = {
        {"gop15_mono16k", 15, "ultrafast", false, 16000, 1, false},
        {"gop25_stereo44k_faststart", 25, "superfast", false, 44100, 2, true},
        {"bframes_mono16k_faststart", 25, "medium", true, 16000, 1, true},
    };
    return fixtures;
}

// The 2 only repeats the default of nSeconds, to reach bNegativeOffsets behind it.
const Mp4Fixture& NegativeOffsetsMp4Fixture() {
    static const Mp4Fixture fixture = {
        "bframes_negative_offsets", 25, "faster", true, 16000, 1, false, 2, true};
    return fixture;
}

// 8 s at 15 fps give 120 pictures, and 128000 audio samples at 1024 a frame give about 125 AAC
// frames.
const Mp4Fixture& LongMp4Fixture() {
    static const Mp4Fixture fixture = {
        "gop15_mono16k_8s", 15, "ultrafast", false, 16000, 1, false, 8};
    return fixture;
}

std::string MakeMp4(const Mp4Fixture& fixture) {
    // Held while ffmpeg runs, so a second thread that asks for the same fixture waits for the
    // finished file.
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard<std::mutex> lock(mutex);
    // The name alone is the key, and the file name too: two fixtures that share a name would share
    // the first one's file.
    auto found = made.find(fixture.pszName);
    if (found != made.end()) return found->second;
    const std::string path = TempPath(std::string(fixture.pszName) + ".mp4");
    const std::string fps = std::to_string(fixture.nFps);
    const std::string rate = std::to_string(fixture.nSampleRate);
    // Both lavfi sources are endless; -t, placed after the inputs, ends the output. With -g equal
    // to the frame rate, a 15 fps file has key pictures at samples 1 and 16.
    std::vector<std::string> command = {"ffmpeg",   "-v",
                                        "error",    "-y",
                                        "-f",       "lavfi",
                                        "-i",       "testsrc2=size=320x240:rate=" + fps,
                                        "-f",       "lavfi",
                                        "-i",       "sine=frequency=440:sample_rate=" + rate,
                                        "-t",       std::to_string(fixture.nSeconds),
                                        "-c:v",     "libx264",
                                        "-preset",  fixture.pszPreset,
                                        "-g",       fps,
                                        "-pix_fmt", "yuv420p",
                                        "-c:a",     "aac",
                                        "-ar",      rate,
                                        "-ac",      std::to_string(fixture.nChannels)};
    // The preset does not settle this: superfast would still use B-frames.
    if (!fixture.bBFrames) command.insert(command.end(), {"-bf", "0"});
    std::string flags;
    if (fixture.bFastStart) flags += "+faststart";
    if (fixture.bNegativeOffsets) flags += "+negative_cts_offsets";
    if (!flags.empty()) command.insert(command.end(), {"-movflags", flags});
    command.push_back(path);
    const std::string result = RunTool(command) ? path : std::string();
    // A failure is kept as an empty path, so later calls return it at once and do not run ffmpeg
    // again.
    made[fixture.pszName] = result;
    return result;
}

namespace {

// An empty cell between commas is kept, but one after a last comma is not: "a,,b" gives three
// fields and "a,b," two. Callers check the count before they index.
std::vector<std::vector<std::string>> CsvLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        lines.push_back(fields);
    }
    return lines;
}

}  // namespace

std::vector<ProbedPacket> ProbePackets(const std::string& path) {
    std::string out;
    if (!RunTool({"ffprobe", "-v", "error", "-ignore_editlist", "1", "-show_entries",
                  "packet=stream_index,pts,dts,duration,size,flags", "-of", "csv=p=0", path},
                 &out)) {
        return {};
    }
    // stream_index, pts, dts, duration, size, flags: ffprobe's own order of the fields.
    std::vector<ProbedPacket> packets;
    for (const auto& fields : CsvLines(out)) {
        if (fields.size() < 6) continue;
        ProbedPacket packet;
        packet.nStream = std::stoi(fields[0]);
        packet.nPts = std::stoll(fields[1]);
        packet.nDts = std::stoll(fields[2]);
        packet.nDuration = std::stoll(fields[3]);
        packet.nSize = static_cast<uint32_t>(std::stoul(fields[4]));
        packet.bKey = fields[5].find('K') != std::string::npos;
        packets.push_back(packet);
    }
    return packets;
}

std::vector<ProbedStream> ProbeStreams(const std::string& path) {
    std::string out;
    if (!RunTool({"ffprobe", "-v", "error", "-ignore_editlist", "1", "-show_entries",
                  "stream=codec_type,time_base,duration_ts,nb_frames", "-of", "csv=p=0", path},
                 &out)) {
        return {};
    }
    std::vector<ProbedStream> streams;
    for (const auto& fields : CsvLines(out)) {
        if (fields.size() < 4) continue;
        ProbedStream stream;
        stream.strType = fields[0];
        // Takes the denominator as ticks a second, which presumes a numerator of 1: "1/16000"
        // gives 16000. Without a slash the time scale stays 0.
        const size_t slash = fields[1].find('/');
        if (slash != std::string::npos)
            stream.nTimeScale = static_cast<uint32_t>(std::stoul(fields[1].substr(slash + 1)));
        stream.nDuration = std::stoll(fields[2]);
        stream.nFrames = static_cast<uint32_t>(std::stoul(fields[3]));
        streams.push_back(stream);
    }
    return streams;
}

// Compares bytes and does not walk the box tree, so nested boxes are found too. The search starts
// at 4 because a box's size precedes its type, which leaves 0 free to mean "none".
size_t FindBox(const std::vector<uint8_t>& bytes, const char* type) {
    for (size_t i = 4; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, type, 4) == 0) return i;
    }
    return 0;
}

// The four bytes from `at` must already exist, as nothing is checked or grown. 0x05000000 is
// stored as 05 00 00 00.
void PutBigEndian32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// 00 00 00 01 67 64 00 00 01 68 gives the units 67 64 and 68. Bytes before the first start code
// are dropped, and a stream without one gives no units.
std::vector<std::vector<uint8_t>> SplitAnnexB(const std::vector<uint8_t>& stream) {
    std::vector<std::vector<uint8_t>> units;
    size_t start = std::string::npos;
    size_t i = 0;
    while (i + 3 <= stream.size()) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            if (start != std::string::npos) {
                size_t end = i;
                // The search matches the last three bytes of a start code, so a fourth, leading
                // zero still counts to the unit before it. Stripping zeros loses no data, since a
                // NAL unit does not end in a zero byte.
                while (end > start && stream[end - 1] == 0)
                    --end;  // the zero of a 4-byte start code
                units.emplace_back(stream.begin() + long(start), stream.begin() + long(end));
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start != std::string::npos) units.emplace_back(stream.begin() + long(start), stream.end());
    return units;
}

std::vector<std::string> FrameDigests(const std::string& path,
                                      const std::vector<std::string>& inputOptions) {
    std::vector<std::string> command = {"ffmpeg", "-v", "error"};
    command.insert(command.end(), inputOptions.begin(), inputOptions.end());
    // The caller's options come before -i, where ffmpeg applies them to the input; behind it they
    // would apply to the output.
    command.insert(command.end(), {"-i", path, "-map", "0:v:0", "-f", "framemd5", "-"});
    std::string out;
    if (!RunTool(command, &out)) return {};
    std::vector<std::string> digests;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The digest is the last column, padded with spaces after the comma.
        const size_t comma = line.rfind(',');
        if (comma == std::string::npos) continue;
        size_t at = comma + 1;
        while (at < line.size() && line[at] == ' ') ++at;
        digests.push_back(line.substr(at));
    }
    return digests;
}

}  // namespace v7test
