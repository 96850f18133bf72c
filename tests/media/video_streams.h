#pragma once
// Video streams for the codec tests, made by ffmpeg from its testsrc2 pattern:
// raw pictures, coded streams cut into the packets ffprobe sees, ffmpeg's own
// decoding of a stream into engine picture formats, and driving our decoders
// and encoders over whole streams.

#include <string>
#include <vector>

#include "audio_signal.h"
#include "media/video_codec/video_decoder.h"
#include "media/video_codec/video_encoder.h"

namespace v7test {

// `frames` testsrc2 pictures of width × height at `rate`, as I420, one after another.
Bytes RawTestVideo(int width, int height, int rate, int frames);

// ffmpeg codes `frames` testsrc2 pictures with `codecOptions` (for example
// {"-c:v", "libx264", "-profile:v", "baseline"}) into the raw stream `path` of
// `format` ("h264", "m4v", "mjpeg"); false when it fails.
bool MakeTestStream(const std::string& path, int width, int height, int frames,
                    const std::vector<std::string>& codecOptions, const std::string& format);

// The stream's packets as ffprobe cuts them.
std::vector<Bytes> StreamPackets(const std::string& path);

// ffmpeg's decoding of the stream into each engine format of `formats` (1-11,
// laid out and turned as the engine keeps them: YV12 with V first, 6-8
// bottom-up), every picture one after another; one ffmpeg run. `scaleTo` (when
// non-zero) scales bilinearly first.
std::vector<Bytes> FfmpegDecodeTo(const std::string& path, const std::vector<int>& formats,
                                  int width, int height, int scaleWidth = 0, int scaleHeight = 0);

// The pictures of one picture-after-another buffer.
std::vector<Bytes> SplitPictures(const Bytes& pictures, size_t pictureBytes);

struct DecoderDeleter {
    void operator()(CVideoDecoder* decoder) const { DestroyVideoDecoder(decoder); }
};
using DecoderPtr = std::unique_ptr<CVideoDecoder, DecoderDeleter>;
struct EncoderDeleter {
    void operator()(CVideoEncoder* encoder) const { DestroyVideoEncoder(encoder); }
};
using EncoderPtr = std::unique_ptr<CVideoEncoder, EncoderDeleter>;

// Every packet through the decoder; the pictures it wrote (a call with a
// positive result gives one).
std::vector<Bytes> DecodeAll(CVideoDecoder& decoder, const std::vector<Bytes>& packets,
                             size_t pictureBytes);

// The average PSNR of our pictures against the reference's first ones, picture
// by picture (0 when there are none).
double AveragePsnr(const std::vector<Bytes>& reference, const std::vector<Bytes>& ours, int format);

// The NAL units of an Annex B stream, each with the length of the start code
// before it (3 or 4).
struct NalUnit {
    int startCode = 0;
    Bytes bytes;  // without the start code
    int Type() const { return bytes.empty() ? -1 : (bytes[0] & 0x1F); }
};
std::vector<NalUnit> SplitAnnexB(const Bytes& stream);

}  // namespace v7test
