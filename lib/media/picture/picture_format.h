#pragma once
// Picture formats of the media engine: one numbering for capture, conversion,
// codecs and renderers, with the byte size of one picture of each.
//
// Rows are packed: a packed format's stride is width × bytes per pixel, a luma
// plane's the width, a 4:2:0 or 4:2:2 chroma plane's half the width. Formats 6, 7
// and 8 store their rows bottom-up (the first stored row is the picture's last);
// every other format stores them top-down.

#include <cstdint>

enum PictureFormatCode : int {
    kPictureI420 = 1,      // planes Y, U, V; U and V a quarter of Y each
    kPictureYV12 = 2,      // planes Y, V, U
    kPictureYUY2 = 3,      // packed Y0 U Y1 V
    kPictureYVYU = 4,      // packed; converted as Y0 U Y1 V
    kPictureUYVY = 5,      // packed U Y0 V Y1
    kPictureRGB24 = 6,     // bytes B, G, R; bottom-up
    kPictureRGB32 = 7,     // bytes B, G, R, A (or one ignored byte); bottom-up
    kPictureRGB16 = 8,     // 5:5:5 RGB in little-endian 16-bit words; bottom-up
    kPictureRGB = 9,       // bytes R, G, B; top-down
    kPictureYUV422P = 10,  // planes Y, U, V, chroma half the width
    kPictureYUV444P = 11,  // planes Y, U, V, all of full size
    kPictureMJPG = 12,     // one JPEG picture; sized as 32 bits a pixel
};

// The largest width and height a picture may have.
constexpr int kMaxPictureSide = 8192;

// Bits a pixel: 12 for 1 and 2; 16 for 3, 4, 5, 8 and 10; 32 for 7 and 12; 24
// for every other id.
int BitsPerPixel(int format);

// Bytes of one picture: bits a pixel × width × height / 8, or bits a pixel ×
// 9600 (a 320 × 240 picture) when the width or the height is 0 or less.
// Computed in 64 bits, so no size overflows.
int64_t GetPictureSize(int format, int width, int height);

// The name the capture side shows ("I420", "YV12", "YUY2", "YVYU", "UYVY",
// "RGB24", "RGB32", "RGB16", "MJPG"); empty for the formats without one.
const char* PictureFormatName(int format);

// True for the formats whose rows are stored bottom-up (6, 7, 8).
bool IsBottomUp(int format);
