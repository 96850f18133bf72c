#pragma once
// One MP4 file of a chapter (the primary or the secondary medium), shared by the
// extraction threads of its tracks, their iterators and the engine's seek arithmetic:
// the first video and the first sound track with their properties, and their samples.
// Every operation holds the context's lock.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "media/mp4/mp4_file_reader.h"

// What reading a sample gave. A sample's bytes are malloc'd and belong to the caller.
struct MP4SampleRead {
    uint8_t* pBytes = nullptr;
    uint32_t nSize = 0;
    uint64_t nStartTime = 0;       // decoding time, ticks
    uint64_t nDuration = 0;        // ticks
    int64_t nRenderingOffset = 0;  // ticks from decoding to presentation: the composition offset
    bool bSync = false;
};

// The parameter sets of the video track, each without a start code.
struct H264ParameterSets {
    std::vector<std::vector<uint8_t>> sequenceSets;
    std::vector<std::vector<uint8_t>> pictureSets;
};

enum class ParameterSetsResult { kFound, kNone, kMalformed };

class MP4FileContext {
public:
    MP4FileContext() = default;
    ~MP4FileContext();
    MP4FileContext(const MP4FileContext&) = delete;
    MP4FileContext& operator=(const MP4FileContext&) = delete;

    // Closes any open file, then opens `path` (UTF-8) and finds its tracks. False when
    // the file cannot be read as MP4 (the reason in GetLastError).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen();
    std::string GetLastError();

    bool HasVideo();
    bool HasAudio();
    int GetVideoWidth();
    int GetVideoHeight();
    uint32_t GetVideoSampleCount();
    uint32_t GetAudioSampleCount();
    int64_t GetVideoDuration();  // ticks; -1 without a file or track
    int64_t GetAudioDuration();
    uint32_t GetVideoTimeScale();
    uint32_t GetAudioTimeScale();
    double GetVideoFrameRate();
    // Where each track's first sample is presented, by the track's edit list, in its
    // ticks: below 0 when the list skips the media's first ticks, 0 without a list.
    int64_t GetVideoStartTime();
    // The video's pictures are shown out of their decoding order (B-frames).
    bool HasVideoCompositionOffsets();
    int64_t GetAudioStartTime();

    bool ReadVideoSample(uint32_t sampleId, MP4SampleRead* sample);
    bool ReadAudioSample(uint32_t sampleId, MP4SampleRead* sample);
    // The sound track's decoder configuration (AAC's AudioSpecificConfig).
    bool GetAudioConfig(std::vector<uint8_t>* config);
    bool GetH264LengthSize(int* size);
    ParameterSetsResult GetH264ParameterSets(H264ParameterSets* sets);

    // Times here are where samples are presented, edit list and composition offsets
    // applied, in track ticks: the time line a user sees.
    // The video sample presented at `ticks` (clamped to the duration); with `wantSync`
    // the next sync sample in decoding order. 0 without a video track.
    uint32_t GetVideoSampleIdFromTime(int64_t ticks, bool wantSync);
    uint32_t GetAudioSampleIdFromTime(int64_t ticks);
    // Where the sample is presented; 0 for one presented before the track starts.
    uint64_t GetVideoSampleTime(uint32_t sampleId);
    uint64_t GetAudioSampleTime(uint32_t sampleId);
    bool IsVideoSampleSync(uint32_t sampleId);

private:
    void ResetLocked();
    bool ReadSampleLocked(int track, uint32_t sampleId, MP4SampleRead* sample);
    uint64_t SampleTimeLocked(int track, uint32_t sampleId);

    std::mutex m_mutex;  // guards everything below
    v7::media::Mp4FileReader m_reader;
    int m_nVideoTrack = -1;  // reader track index, -1 when absent
    int m_nAudioTrack = -1;
    std::string m_strLastError;
};
