/*
 * Turns an MP4 clip into recorder input, and a recording's files back into values a test can
 * compare. LoadClip copies a file's samples into a Clip; ConfigureFor and then SetUpForClip
 * prepare a recorder for it, and once that recorder has been started, FeedClip merges the samples
 * into one stream of frames. Results come back as ffmpeg's errors, packet digests, raw bytes or
 * text. The thirty-second clip and its samples are function-local statics, built on first use and
 * shared by the tests of one process.
 */
#include "recorder_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "media/mp4/mp4_boxes.h"
#include "media/mp4/mp4_file_reader.h"
#include "media_tools.h"
#include "mp4_fixtures.h"

namespace v7test {

Clip LoadClip(const std::string& path) {
    Clip clip;
    v7::media::Mp4FileReader reader;
    std::string error;
    if (!reader.Open(path, &error)) {
        // ADD_FAILURE marks the test as failed but does not end it, so the caller goes on with an
        // empty Clip. The ASSERT macros cannot be used here, as they return without a value.
        ADD_FAILURE() << error;
        return clip;
    }
    bool haveVideo = false;
    bool haveAudio = false;
    for (int track = 0; track < reader.TrackCount(); ++track) {
        const v7::media::Mp4TrackInfo& info = *reader.Track(track);
        std::vector<ClipSample>* samples = nullptr;
        // The flags let only the first track of each kind through; a second video or sound track
        // leaves `samples` null and is skipped below.
        if (info.kind == v7::media::Mp4TrackKind::kVideo && !haveVideo) {
            haveVideo = true;
            samples = &clip.video;
            clip.nVideoScale = info.nTimeScale;
            v7::media::AvcConfig avc;
            if (reader.GetAvcConfig(track, &avc) && !avc.sequenceSets.empty() &&
                !avc.pictureSets.empty()) {
                clip.sps = avc.sequenceSets.front();
                clip.pps = avc.pictureSets.front();
            }
        } else if (info.kind == v7::media::Mp4TrackKind::kSound && !haveAudio) {
            haveAudio = true;
            samples = &clip.audio;
            clip.nAudioScale = info.nTimeScale;
            clip.audioConfig = reader.DecoderConfig(track);
        }
        if (samples == nullptr) continue;
        // Sample ids start at 1, so the last one equals nSampleCount. A read that fails ends this
        // track only and keeps the samples copied before it.
        for (uint32_t id = 1; id <= info.nSampleCount; ++id) {
            uint8_t* bytes = nullptr;
            v7::media::Mp4SampleInfo sample;
            if (!reader.ReadSample(track, id, &bytes, &sample, &error)) {
                ADD_FAILURE() << error;
                break;
            }
            ClipSample copy;
            copy.bytes.assign(bytes, bytes + sample.nSize);
            // The reader hands over a malloc'ed buffer for each sample, so it is freed as soon as
            // its bytes are copied.
            std::free(bytes);
            copy.nTime = sample.nTime;
            copy.bKey = sample.bSync;
            samples->push_back(std::move(copy));
        }
    }
    return clip;
}

const std::string& ThirtySecondClip() {
    static const Mp4Fixture fixture = {
        "clip30_mono16k", 15, "ultrafast", false, 16000, 1, false, 30};
    static const std::string path = MakeMp4(fixture);
    return path;
}

const Clip& ThirtySecondClipSamples() {
    static const Clip clip = LoadClip(ThirtySecondClip());
    return clip;
}

CVelMediaFrame* NewFrame(uint16_t type, const std::vector<uint8_t>& bytes, int64_t time,
                         uint64_t duration, bool realTime, bool key) {
    // malloc(0) may return null, so an empty frame still gets a one-byte buffer, while the size
    // passed on stays 0. The 64-bit duration goes to the constructor as its low and then its high
    // 32 bits.
    auto* data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return new CVelMediaFrame(type, data, static_cast<uint32_t>(bytes.size()), time,
                              static_cast<uint32_t>(duration),
                              static_cast<uint32_t>(duration >> 32), realTime, key, 0);
}

void SetUpForClip(CVelMP4Recorder& recorder, CVelRecorderConfig& config, const Clip& clip,
                  bool audioConfig) {
    recorder.SetConfig(&config);
    recorder.SetParameterSets(clip.sps.data(), clip.sps.size(), clip.pps.data(), clip.pps.size());
    if (audioConfig) recorder.SetAudioConfig(clip.audioConfig.data(), clip.audioConfig.size());
}

void FeedClip(CVelMP4Recorder& recorder, const Clip& clip, bool withVideo, bool withAudio,
              int64_t offsetUs) {
    // A track that is not wanted starts at its end, so the loop sees it as already used up.
    size_t v = withVideo ? 0 : clip.video.size();
    size_t a = withAudio ? 0 : clip.audio.size();
    auto videoUs = [&](size_t i) {
        // Ticks become microseconds, multiplied first so that the division loses less: audio tick
        // 1024 at scale 16000 gives 1024 * 1000000 / 16000 = 64000.
        return clip.video[i].nTime * 1000000 / clip.nVideoScale + offsetUs;
    };
    auto audioUs = [&](size_t i) {
        return clip.audio[i].nTime * 1000000 / clip.nAudioScale + offsetUs;
    };
    while (v < clip.video.size() || a < clip.audio.size()) {
        // Video goes first when the times are equal. The size checks come before the time
        // comparison, so neither lambda is called with an index past its track's end.
        const bool takeVideo =
            a >= clip.audio.size() || (v < clip.video.size() && videoUs(v) <= audioUs(a));
        if (takeVideo) {
            // Whole microseconds, 66666 for one frame at 15 fps; audio frames carry their duration
            // in samples instead.
            const uint64_t period = 1000000 / 15;
            recorder.Deliver(NewFrame(kVelFrameVideo, clip.video[v].bytes, videoUs(v), period, true,
                                      clip.video[v].bKey));
            ++v;
        } else {
            recorder.Deliver(
                NewFrame(kVelFrameAudio, clip.audio[a].bytes, audioUs(a), 1024, true, true));
            ++a;
        }
    }
}

void ConfigureFor(CVelRecorderConfig& config, const std::string& path, bool video, bool audio,
                  const std::string& artist, const std::string& copyright) {
    VelRecorderSettings settings;
    settings.video = video;
    settings.audio = audio;
    settings.audioMode = 2;
    settings.videoMode = 2;
    settings.outputPath = path.c_str();
    settings.artist = artist.c_str();
    settings.copyright = copyright.c_str();
    settings.width = 320;
    settings.height = 240;
    settings.frameRate = 15;
    settings.sampleRate = 16000;
    settings.writeFrames = true;
    // A failed ASSERT returns from this function only; the calling test runs on unless it checks
    // for a fatal failure itself.
    ASSERT_TRUE(config.Configure(settings));
}

bool JoinWithIndex(const std::string& recording, const std::vector<uint8_t>& moov,
                   const std::string& joined) {
    std::vector<uint8_t> bytes = FileBytes(recording);
    // The result is used as the offset of the box's type, which follows a 4-byte size field; an
    // offset under 4 leaves no room for that field.
    const size_t type = FindBox(bytes, "mdat");
    if (type < 4) return false;
    const size_t start = type - 4;
    // The size now runs to the end of the file, so the index appended next is a sibling of mdat
    // and not part of it. An mdat starting at 32 in a file of 1032 bytes gets the size 1000.
    PutBigEndian32(&bytes, start, static_cast<uint32_t>(bytes.size() - start));
    bytes.insert(bytes.end(), moov.begin(), moov.end());
    return WriteBytes(joined, bytes);
}

std::string DecodeErrors(const std::string& path) {
    std::string out;
    // The shell is needed for 2>&1, which puts ffmpeg's messages into the output that is read. A
    // failed run returns a text too, so a comparison with "" fails in both cases.
    if (!RunTool({"sh", "-c", "ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1"}, &out))
        return "ffmpeg failed";
    return out;
}

std::vector<std::string> PacketDigests(const std::string& path, const std::string& which) {
    std::string out;
    // Input options act only in front of -i. Ignoring the edit list keeps it from changing which
    // packets are listed.
    if (!RunTool({"ffmpeg", "-nostdin", "-v", "error", "-ignore_editlist", "1", "-i", path, "-map",
                  "0:" + which + ":0", "-c", "copy", "-f", "framemd5", "-"},
                 &out))
        return {};
    std::vector<std::string> digests;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // stream, dts, pts, duration, size, hash: the size and the hash are the packet's.
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        // Times are left out, so equal packets match even when two files place them differently in
        // time.
        if (fields.size() >= 6) digests.push_back(fields[4] + fields[5]);
    }
    return digests;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each step packs up to three bytes into 24 bits and writes four characters, with '=' for each
    // byte that is absent. The single byte 0x4D gives the indexes 19 and 16, hence "TQ==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += kAlphabet[chunk >> 18 & 63];
        out += kAlphabet[chunk >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[chunk >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> FileBytes(const std::string& path) { return ReadBytes(path); }

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace v7test
