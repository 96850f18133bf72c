#pragma once
// Where the planes of a picture of each format lie in its buffer, as the
// convertor, the crop and the renderers read and write them. Internal to the
// picture folder and the engine's own picture users.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

namespace v7::media {

struct PictureLayout {
    int format = 0;
    int width = 0;
    int height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // what the scaler calls it
    int planes = 0;                               // 1 or 3
    // In the scaler's order (Y, U, V), whatever order the buffer keeps them in.
    int stride[3] = {};
    int rows[3] = {};
    int64_t offset[3] = {};
    int64_t size = 0;  // bytes of the whole picture
};

// The layout of a `format` (1-11) picture of width × height; false for another
// format, a side outside 1..kMaxPictureSide, and a width (or for 4:2:0 a height)
// that its chroma subsampling cannot halve.
bool DescribePicture(int format, int width, int height, PictureLayout& layout);

// The scaler's pixel format of an engine format (1-11), AV_PIX_FMT_NONE for another.
AVPixelFormat ScalerPixelFormat(int format);

}  // namespace v7::media
