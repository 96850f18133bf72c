#pragma once
// What the MP4 reader, writer and remuxer over FFmpeg share: its error codes as
// text, and the owner of an opened input.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <memory>
#include <string>

namespace v7::media {

inline std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

struct AvInputClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputClose>;

}  // namespace v7::media
