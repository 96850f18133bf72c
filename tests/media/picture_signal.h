#pragma once
// Pictures for the conversion and renderer tests: the test picture made by
// ffmpeg, ffmpeg's own conversions of raw pictures as the reference, rows turned
// over for the bottom-up formats, and the PSNR between two pictures.

#include <string>
#include <vector>

#include "audio_signal.h"

namespace v7test {

// ffmpeg's pixel format name of an engine picture format (1-11).
std::string FfmpegPixelFormat(int format);

// ffmpeg's colourful test picture (testsrc2) in RGB24 (R, G, B), top-down; made once per size.
const Bytes& TestPictureRgb(int width, int height);
// SMPTE colour bars in RGB24, top-down; made once per size.
const Bytes& ColourBarsRgb(int width, int height);

struct RawPicture {
    int format = 0;  // engine format, or 0 with `pixelFormat` naming ffmpeg's
    std::string pixelFormat;
    int width = 0;
    int height = 0;
};

// ffmpeg's conversion of one raw picture (top-down, as ffmpeg stores every
// format) into each of `outputs`, with bilinear scaling; one run of ffmpeg.
// Empty pictures for a failed run.
std::vector<Bytes> FfmpegConvert(const Bytes& picture, const RawPicture& input,
                                 const std::vector<RawPicture>& outputs);

// The rows of a packed picture of `rows` rows in reverse order (bottom-up <->
// top-down).
Bytes FlipRows(const Bytes& picture, int rows);
// The picture in ffmpeg's orientation: rows turned over for formats 6-8.
Bytes ToEngineOrientation(const Bytes& topDown, int format, int height);

// PSNR in dB of `test` against `reference`, byte for byte (99 for equal
// pictures, 0 for pictures of different lengths). Format 8 compares its three
// 5-bit channels, each as 8 bits.
double PicturePsnr(const Bytes& reference, const Bytes& test, int format = 0);

}  // namespace v7test
