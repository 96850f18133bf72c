#pragma once
// Copying an MP4 file's tracks into a new file without decoding them, over FFmpeg's
// demuxer and muxer: with the index moved in front of the media data ("fast start"),
// or with RTP hint tracks beside the media tracks (AAC as MP4A-LATM). The samples keep
// their order, bytes and times; the tags, the tracks' names and time scales and the
// given movie time scale and iods levels go with them. Video, sound and text tracks are
// copied; hint tracks are not.
//
// Paths are file paths, never URLs. The output is written whole or removed.

#include <string>

#include "media/mp4/mp4_file_writer.h"

namespace v7::media {

enum class Mp4RemuxKind { kFastStart, kRtpHint };

[[nodiscard]] bool RemuxMp4(const std::string& input, const std::string& output, Mp4RemuxKind kind,
                            const Mp4WriterOptions& options, std::string* error = nullptr);

}  // namespace v7::media
