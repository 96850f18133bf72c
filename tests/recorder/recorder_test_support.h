#pragma once
// What the recorder tests share: the samples of an MP4 clip (made by ffmpeg) fed to a
// recorder as its media sources would, recordings' files joined with a recovery index,
// and ffprobe's and ffmpeg's views of the results.

#include <cstdint>
#include <string>
#include <vector>

#include "recorder/vel_mp4_recorder.h"
#include "recorder/vel_recorder_config.h"

namespace v7test {

struct ClipSample {
    std::vector<uint8_t> bytes;
    int64_t nTime = 0;  // track ticks
    bool bKey = false;
};

struct Clip {
    std::vector<uint8_t> sps;
    std::vector<uint8_t> pps;
    std::vector<uint8_t> audioConfig;
    uint32_t nVideoScale = 0;
    uint32_t nAudioScale = 0;
    std::vector<ClipSample> video;
    std::vector<ClipSample> audio;
};

// The samples of `path` (its first video and first sound track) in their tracks' order.
Clip LoadClip(const std::string& path);

// A 30 s clip: H.264 320x240 at 15 fps, AAC at 16 kHz mono; made once.
const std::string& ThirtySecondClip();
const Clip& ThirtySecondClipSamples();

// A frame that owns a copy of `bytes`.
CVelMediaFrame* NewFrame(uint16_t type, const std::vector<uint8_t>& bytes, int64_t time,
                         uint64_t duration, bool realTime, bool key);

// Feeds the clip to the recorder in time order, as captured frames: video with its
// capture time in microseconds (offset by `offsetUs`), audio with 1024 samples a frame.
// `withVideo`/`withAudio` choose the tracks fed.
void FeedClip(CVelMP4Recorder& recorder, const Clip& clip, bool withVideo, bool withAudio,
              int64_t offsetUs = 0);

// The recorder given the configuration and the clip's parameter sets and, with
// `audioConfig`, its audio configuration: ready to start.
void SetUpForClip(CVelMP4Recorder& recorder, CVelRecorderConfig& config, const Clip& clip,
                  bool audioConfig = true);

// A configuration for the clip's settings writing to `path`.
void ConfigureFor(CVelRecorderConfig& config, const std::string& path, bool video, bool audio,
                  const std::string& artist = "", const std::string& copyright = "");

// The recording's own bytes with `moov` behind them and its mdat box reaching up to it:
// written to `joined`. False when the recording has no mdat box.
bool JoinWithIndex(const std::string& recording, const std::vector<uint8_t>& moov,
                   const std::string& joined);

// The standard error of ffmpeg decoding the whole file (empty when all is well).
std::string DecodeErrors(const std::string& path);

// The MD5 of every packet of the file's stream `which` ("a" or "v"), stream-copied.
std::vector<std::string> PacketDigests(const std::string& path, const std::string& which);

std::string Base64(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> FileBytes(const std::string& path);
std::string FileText(const std::string& path);

}  // namespace v7test
