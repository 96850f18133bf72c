#pragma once
// Writing an MP4 file, over FFmpeg's MP4 muxer: an H.264 track and an AAC track whose
// samples come in ready-coded and are written in the order they arrive, each one
// straight into the media data, so that its place in the file is known at once. The
// writer keeps that sample table, from which a recovery index (media/mp4/mp4_index_box.h)
// can be written at any moment; the muxer writes the file's own index at Finish, after
// the media data.
//
// The path is a file's path, never a URL. Not safe for use from several threads at once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/mp4/mp4_index_box.h"

namespace v7::media {

struct Mp4WriterOptions {
    uint32_t nMovieTimeScale = 1000;
    // The iods box's profile levels (0..255); no iods box when both are negative.
    int nVideoProfile = -1;
    int nAudioProfile = -1;
};

class Mp4FileWriter {
public:
    Mp4FileWriter();
    ~Mp4FileWriter();
    Mp4FileWriter(const Mp4FileWriter&) = delete;
    Mp4FileWriter& operator=(const Mp4FileWriter&) = delete;

    // Creates (or empties) the file. False with the reason when it cannot be created.
    [[nodiscard]] bool Create(const std::string& path, const Mp4WriterOptions& options,
                              std::string* error = nullptr);
    bool IsOpen() const;
    // A sample was refused by the muxer or the file could not be written.
    bool IsBroken() const;
    // The file could not be written because its device is full (ENOSPC): a person can free
    // space and try again, which no other failure promises. Kept after Finish and Abandon,
    // until the next Create.
    bool IsDiskFull() const;

    // Before the first sample. The track's index, or -1: an SPS shorter than 4 bytes or
    // an empty PPS, a zero size, or a second video track. The avcC record takes the
    // profile, its compatibility and the level from SPS bytes 1..3 and 4-byte lengths;
    // samples are NAL units behind 4-byte lengths.
    int AddVideoTrack(uint32_t timeScale, uint16_t width, uint16_t height,
                      const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps);
    // An AAC track at the sample rate's time scale; `audioConfig` is its
    // AudioSpecificConfig (may be empty); `name` goes into the track's udta/name box.
    int AddAudioTrack(uint32_t sampleRate, const std::vector<uint8_t>& audioConfig,
                      const std::string& name);

    // Before the track's first sample: where that sample is presented, in track ticks.
    // Negative skips the media's first ticks (an AAC encoder's priming samples: the
    // decoder runs on them, nothing of them is heard), positive delays the track; the
    // file keeps it as the track's edit list. False for an unknown track, one that has
    // samples already, or more than a day either way.
    [[nodiscard]] bool SetTrackStart(int track, int64_t ticks);

    // After the last track: writes the file's header (done by the first sample
    // otherwise). False with the reason when it cannot be written.
    [[nodiscard]] bool WriteHeader(std::string* error = nullptr);

    // One sample of `duration` ticks (0 is written as 1; at most INT32_MAX, the muxer's limit).
    // False for an empty sample or an unknown track (nothing written), or when the muxer refuses
    // the sample or the file cannot be written: the writer is then broken and takes nothing more.
    [[nodiscard]] bool WriteSample(int track, const uint8_t* data, uint32_t size, uint32_t duration,
                                   bool sync, std::string* error = nullptr);
    // The same for a sample presented `compositionOffset` ticks after its decoding time (a
    // picture coded before pictures it is shown after: B-frames), kept in the track's ctts
    // box. Negative offsets are refused (nothing written): a caller shifts them into the
    // track's start instead.
    [[nodiscard]] bool WriteSampleWithOffset(int track, const uint8_t* data, uint32_t size,
                                             uint32_t duration, bool sync,
                                             int32_t compositionOffset,
                                             std::string* error = nullptr);
    // Everything written so far reaches the file. False on a write error.
    [[nodiscard]] bool Flush();

    // The movie's tags ("artist", "copyright"), written with the index at Finish.
    void SetTag(const std::string& key, const std::string& value);

    // Writes the index and closes the file: false with the reason when that fails.
    [[nodiscard]] bool Finish(std::string* error = nullptr);
    // Closes the file without its index (after a failure).
    void Abandon();

    // The movie's duration in movie ticks: the longest track's.
    uint64_t MovieDuration() const;
    uint32_t MovieTimeScale() const;
    uint64_t SampleCount(int track) const;
    // The sample table as it stands.
    const Mp4Index& Index() const;
    // The recovery index of the movie as it stands (BuildMoovBox of the table), with
    // that modification time (seconds since 1904).
    std::vector<uint8_t> RecoveryMoov(uint64_t modificationTime);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

// The AAC AudioSpecificConfig's channel configuration (1..7), or 0 when it does not say.
int AacConfigChannels(const std::vector<uint8_t>& audioConfig);

}  // namespace v7::media
