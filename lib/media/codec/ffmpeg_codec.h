#pragma once
// Owners of FFmpeg's codec objects for the coders of the media engine: each
// object lives in a std::unique_ptr with its own free function, and contexts are
// opened and freed under CodecOpenLock.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace v7::media {

// Frees (and so closes) a codec context under CodecOpenLock.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const;
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// A context for `codec` that `configure` fills in, opened under CodecOpenLock
// with the codec's private `options` ("name", "value" pairs); null when the codec
// is missing or does not open.
CodecContextPtr OpenCodecContext(
    const AVCodec* codec, const std::function<void(AVCodecContext&)>& configure,
    std::initializer_list<std::pair<const char*, const char*>> options = {});

// Interleaved 16-bit PCM (`samples` per channel) into the planes of a planar float
// frame of `channels` channels, scaled to [-1, 1).
void S16ToPlanarFloat(const uint8_t* pcm, int samples, int channels, AVFrame* frame);

}  // namespace v7::media
