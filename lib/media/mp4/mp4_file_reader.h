#pragma once
// Read access to the tracks and samples of an MP4 file, over FFmpeg's MP4 demuxer.
//
// The demuxer is opened with its edit lists ignored, so that its index is the file's
// own sample table: sample n (1-based) is index entry n - 1, with the entry's size,
// decoding time, sync flag and file position. A sample's bytes are read at that position
// through the file's I/O context, never by demuxing packets. Nothing of a track is decoded.
//
// The file is opened by our own I/O callbacks: a path is a path, never a URL. Not safe
// for use from several threads at once; callers lock (the player's MP4FileContext does).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/mp4/avc_config.h"

namespace v7::media {

enum class Mp4TrackKind { kOther, kVideo, kSound };

struct Mp4TrackInfo {
    Mp4TrackKind kind = Mp4TrackKind::kOther;
    const char* pszType = "";  // "vide", "soun" or ""
    uint32_t nTimeScale = 0;   // ticks per second
    int64_t nDuration = 0;     // ticks
    uint32_t nSampleCount = 0;
    int nWidth = 0;
    int nHeight = 0;
    // The sample description's four-character name ("avc1", "mp4a", "mp4v"), and the
    // MPEG-4 object type of its coding (0x40 for AAC, 0x6B for MP3; 0 when unknown).
    std::string strCodec;
    int nObjectType = 0;
    // Where sample 1 is presented, in ticks, by the track's edit list: negative when the
    // list skips the media's first ticks (an AAC encoder's priming samples), positive for
    // a delay; 0 without one. A sample is presented at its time plus this.
    int64_t nStartTime = 0;
    // The track's samples carry composition offsets (pictures presented out of their
    // decoding order: B-frames).
    bool bCompositionOffsets = false;
};

struct Mp4SampleInfo {
    uint32_t nSize = 0;
    int64_t nTime = 0;  // decoding time, ticks; sample 1 decodes at 0
    // Ticks from the decoding time to the presentation time, before the track's edit list
    // (the sample's ctts entry; 0 without one).
    int32_t nCompositionOffset = 0;
    int64_t nDuration = 0;  // ticks: up to the next sample, the last one up to the track's end
    bool bSync = false;
    int64_t nPosition = 0;  // in the file
};

// A sample whose size claims more than this is refused before anything is allocated.
constexpr uint32_t kMaxMp4SampleBytes = 64u << 20;

class Mp4FileReader {
public:
    Mp4FileReader();
    ~Mp4FileReader();
    Mp4FileReader(const Mp4FileReader&) = delete;
    Mp4FileReader& operator=(const Mp4FileReader&) = delete;

    // Closes any open file first. False with the reason in `error` when the file cannot
    // be opened or is not an MP4 file.
    [[nodiscard]] bool Open(const std::string& path, std::string* error = nullptr);
    void Close();
    bool IsOpen() const;

    int TrackCount() const;
    // The track of index 0 .. TrackCount() - 1; null outside.
    const Mp4TrackInfo* Track(int track) const;
    // Samples times time scale over duration; 0 when the duration is not positive.
    double FrameRate(int track) const;

    [[nodiscard]] bool GetSampleInfo(int track, uint32_t sampleId, Mp4SampleInfo* info) const;
    // The sample's bytes, allocated with malloc (the caller frees them with free). False
    // with the reason when the id is out of range, the size is 0 or above kMaxMp4SampleBytes,
    // or the bytes are not all in the file (a file cut short).
    [[nodiscard]] bool ReadSample(int track, uint32_t sampleId, uint8_t** bytes,
                                  Mp4SampleInfo* info, std::string* error = nullptr);

    // The decoder configuration of the track's sample description (for AAC its
    // AudioSpecificConfig); empty when it has none.
    std::vector<uint8_t> DecoderConfig(int track) const;
    // The H.264 configuration of a video track; false when the track has none or it is
    // malformed (`malformed` tells which).
    [[nodiscard]] bool GetAvcConfig(int track, AvcConfig* config, bool* malformed = nullptr) const;

    // The sample whose span holds `ticks` (before the first: sample 1; at or past the
    // last sample's start: the last sample); with `wantSync` the first sync sample from
    // there on, or the last sync sample before it when none follows. 0 without samples.
    uint32_t SampleIdFromTime(int track, int64_t ticks, bool wantSync) const;
    // The sample presented at `ticks` of the media (decoding time plus composition offset,
    // before the edit list): the one presented last at or before it, the first presented
    // before them all. The same as SampleIdFromTime without composition offsets.
    uint32_t SampleIdFromPresentationTime(int track, int64_t ticks) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace v7::media
