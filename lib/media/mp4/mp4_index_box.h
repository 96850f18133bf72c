#pragma once
// A movie index (the moov box) written by our own small box writer from a sample table:
// what a recorder puts into its crash-recovery copies while the movie is still being
// written. Every sample is a chunk of its own, addressed by a 64-bit offset (co64) into
// the movie's file, so that the index joined with that file's media data is a movie.

#include <cstdint>
#include <string>
#include <vector>

namespace v7::media {

struct Mp4IndexSample {
    int64_t nPosition = 0;  // in the movie's file
    uint32_t nSize = 0;
    uint32_t nDuration = 0;  // track ticks
    bool bSync = false;
    int32_t nCompositionOffset = 0;  // ticks from decoding to presentation (ctts), at least 0
};

struct Mp4IndexTrack {
    bool bVideo = false;  // else sound
    uint32_t nTimeScale = 0;
    // Video: the picture size and the avcC record.
    uint16_t nWidth = 0;
    uint16_t nHeight = 0;
    std::vector<uint8_t> avcConfig;
    // Sound (AAC): the rate, the channels and the AudioSpecificConfig; the name goes
    // into the track's udta/name box when not empty.
    uint32_t nSampleRate = 0;
    int nChannels = 1;
    std::vector<uint8_t> audioConfig;
    std::string strName;
    // Where the first sample is presented, in track ticks: negative skips that many ticks
    // of the media (an AAC encoder's priming samples), positive delays the track; any
    // value but 0 is written as the track's edit list.
    int64_t nStartTime = 0;
    std::vector<Mp4IndexSample> samples;
};

struct Mp4Index {
    uint32_t nMovieTimeScale = 1000;
    uint64_t nCreationTime = 0;      // seconds since 1904-01-01
    uint64_t nModificationTime = 0;  // seconds since 1904-01-01
    // The iods box's profile levels; no iods box when both are negative.
    int nVideoProfile = -1;
    int nAudioProfile = -1;
    std::vector<Mp4IndexTrack> tracks;
};

// The whole moov box.
std::vector<uint8_t> BuildMoovBox(const Mp4Index& index);

// Seconds since 1904-01-01 (the MP4 epoch) of a Unix time.
uint64_t Mp4TimeFromUnix(int64_t unixSeconds);

}  // namespace v7::media
