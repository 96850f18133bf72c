#pragma once
// MP4 files made by ffmpeg for the tests of the MP4 reader and the player's iterators
// (testsrc2 pictures in x264, a sine in AAC), and ffprobe's view of them.

#include <cstdint>
#include <string>
#include <vector>

namespace v7test {

struct Mp4Fixture {
    const char* pszName;
    int nFps;               // the GOP is one second of frames
    const char* pszPreset;  // x264's
    bool bBFrames;          // false: -bf 0
    int nSampleRate;        // AAC
    int nChannels;
    bool bFastStart;  // the moov box in front of mdat
    int nSeconds = 2;
    bool bNegativeOffsets = false;  // ctts version 1, whose offsets go below 0
};

// Two seconds at 15 fps with 16 kHz mono; at 25 fps with 44.1 kHz stereo, moov in front;
// at 25 fps with B-frames (x264's medium preset), moov in front.
const std::vector<Mp4Fixture>& StandardMp4Fixtures();

// Two seconds at 25 fps of x264's defaults (B-frames) written with negative composition
// offsets (ctts version 1) in place of an edit list.
const Mp4Fixture& NegativeOffsetsMp4Fixture();

// Eight seconds at 15 fps with 16 kHz mono: more than 100 samples in each track.
const Mp4Fixture& LongMp4Fixture();

// The fixture's file, made once per test program; empty when ffmpeg failed (the failure
// is reported).
std::string MakeMp4(const Mp4Fixture& fixture);

struct ProbedPacket {
    int nStream = 0;
    int64_t nPts = 0;
    int64_t nDts = 0;
    int64_t nDuration = 0;
    uint32_t nSize = 0;
    bool bKey = false;
};
// ffprobe's packets of the file in file order, with edit lists ignored.
std::vector<ProbedPacket> ProbePackets(const std::string& path);

struct ProbedStream {
    std::string strType;  // "video", "audio"
    uint32_t nTimeScale = 0;
    int64_t nDuration = 0;  // ticks
    uint32_t nFrames = 0;
};
// ffprobe's streams of the file, with edit lists ignored.
std::vector<ProbedStream> ProbeStreams(const std::string& path);

// The offset of the type (fourcc) of the first box of type `type` in a file's bytes; 0
// when there is none. For patching fixtures into malformed files.
size_t FindBox(const std::vector<uint8_t>& bytes, const char* type);
void PutBigEndian32(std::vector<uint8_t>* bytes, size_t at, uint32_t value);

// Splits an H.264 start-code stream into its NAL units (without their start codes).
std::vector<std::vector<uint8_t>> SplitAnnexB(const std::vector<uint8_t>& stream);

// The picture digests of ffmpeg's -f framemd5 of the file's video (read with
// `inputOptions`), in order.
std::vector<std::string> FrameDigests(const std::string& path,
                                      const std::vector<std::string>& inputOptions = {});

}  // namespace v7test
