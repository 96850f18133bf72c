/*
 * Plain lookups keyed by format id, with GetPictureSize building on BitsPerPixel; unknown ids get
 * a fallback value, not an error.
 */
#include "media/picture/picture_format.h"

int BitsPerPixel(int format) {
    switch (format) {
        case kPictureI420:
        case kPictureYV12:
            return 12;
        case kPictureYUY2:
        case kPictureYVYU:
        case kPictureUYVY:
        case kPictureRGB16:
        case kPictureYUV422P:
            return 16;
        case kPictureRGB32:
        case kPictureMJPG:
            return 32;
        // Reached by ids 6, 9 and 11 as well as unknown ones, so a result of 24 does not prove
        // that the id is valid.
        default:
            return 24;
    }
}

int64_t GetPictureSize(int format, int width, int height) {
    const int64_t bits = BitsPerPixel(format);
    if (width <= 0 || height <= 0) return bits * 9600;
    // Multiplies before dividing: I420 at 1920 × 1080 gives 12 × 2073600 / 8 = 3110400. A
    // remainder of bits is dropped.
    return bits * width * height / 8;
}

const char* PictureFormatName(int format) {
    switch (format) {
        case kPictureI420:
            return "I420";
        case kPictureYV12:
            return "YV12";
        case kPictureYUY2:
            return "YUY2";
        case kPictureYVYU:
            return "YVYU";
        case kPictureUYVY:
            return "UYVY";
        case kPictureRGB24:
            return "RGB24";
        case kPictureRGB32:
            return "RGB32";
        case kPictureRGB16:
            return "RGB16";
        case kPictureMJPG:
            return "MJPG";
        default:
            return "";
    }
}

bool IsBottomUp(int format) {
    return format == kPictureRGB24 || format == kPictureRGB32 || format == kPictureRGB16;
}
