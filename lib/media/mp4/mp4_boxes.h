#pragma once
// A walk over the boxes of an MP4 file's bytes: each box with its path of types
// ("moov/trak/mdia/mdhd"), where it lies and its payload. Container boxes are entered;
// a box that claims more bytes than its parent holds ends the walk of that parent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace v7::media {

struct Mp4Box {
    std::string strPath;   // the types from the top, joined by '/'
    uint64_t nOffset = 0;  // of the box's size field
    uint64_t nSize = 0;    // the whole box
    uint64_t nPayload =
        0;  // offset of what follows the header (and a full box's version and flags)
};

// The boxes of `bytes` in file order. Walks at most 16 levels deep and at most
// 1000000 boxes.
std::vector<Mp4Box> WalkMp4Boxes(const uint8_t* bytes, size_t size);

// The first box of that path, or null.
const Mp4Box* FindMp4Box(const std::vector<Mp4Box>& boxes, const std::string& path);

struct Mp4OffsetRun {
    uint32_t nFirstSample = 0;
    int32_t nOffset = 0;
};

// What a file's moov box says of the movie beyond what the demuxer tells: its time
// scale and the tracks' udta/name texts, in track order (empty where a track has none).
struct Mp4MovieFacts {
    uint32_t nTimeScale = 0;
    std::vector<std::string> trackNames;
    // Per track, where its first sample is presented, in the track's ticks, by its edit
    // list: negative when the list skips the media's first ticks (an AAC encoder's
    // priming samples), positive when an empty edit delays it; 0 without an edit list.
    // Only the first media edit counts (after at most one empty edit).
    std::vector<int64_t> trackStarts;
    // Per track, its composition offsets (the ctts box) as runs: each run's first sample
    // (1-based) and the ticks from that sample's decoding time to its presentation time.
    // Version 0 offsets are read as signed, as writers put negative ones there too. Empty
    // without a ctts box: every sample is presented at its decoding time.
    std::vector<std::vector<Mp4OffsetRun>> trackOffsets;
};
// False when the file has no moov box that can be read (one of at most 64 MiB).
bool ReadMovieFacts(const std::string& path, Mp4MovieFacts* facts);
// The same from a moov box in memory.
void ReadMovieFacts(const uint8_t* moov, size_t size, Mp4MovieFacts* facts);

// The movie time scale of a file (its moov/mvhd box); 0 when the file has none.
uint32_t ReadMovieTimeScale(const std::string& path);

}  // namespace v7::media
