/*
 * Turns a format id and a size into the plane offsets, strides and row counts by which the cropper
 * and the convertor address a picture buffer. DescribePicture is the gate for both: it takes the
 * pixel format from ScalerPixelFormat and refuses whatever has none, JPEG included. For the
 * pictures it accepts, the layout's size equals GetPictureSize.
 */
#include "media/picture/picture_layout.h"

#include "media/picture/picture_format.h"

namespace v7::media {

// YV12 can share I420's pixel format because DescribePicture already points plane 1 at U and plane
// 2 at V. The RGB names differ from FFmpeg's, which follow byte order: kPictureRGB24 holds B, G, R
// and so maps to BGR24.
AVPixelFormat ScalerPixelFormat(int format) {
    switch (format) {
        case kPictureI420:
        case kPictureYV12:
            return AV_PIX_FMT_YUV420P;
        case kPictureYUY2:
        case kPictureYVYU:
            return AV_PIX_FMT_YUYV422;
        case kPictureUYVY:
            return AV_PIX_FMT_UYVY422;
        case kPictureRGB24:
            return AV_PIX_FMT_BGR24;
        case kPictureRGB32:
            return AV_PIX_FMT_BGRA;
        case kPictureRGB16:
            return AV_PIX_FMT_RGB555LE;
        case kPictureRGB:
            return AV_PIX_FMT_RGB24;
        case kPictureYUV422P:
            return AV_PIX_FMT_YUV422P;
        case kPictureYUV444P:
            return AV_PIX_FMT_YUV444P;
        default:
            return AV_PIX_FMT_NONE;
    }
}

bool DescribePicture(int format, int width, int height, PictureLayout& layout) {
    // Reset first, so a refused picture leaves no values from an earlier call.
    layout = PictureLayout{};
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    const AVPixelFormat pixelFormat = ScalerPixelFormat(format);
    if (pixelFormat == AV_PIX_FMT_NONE) return false;
    // The comparison covers ids 1 to 5; ids below 1 have already been turned away.
    const bool halfWidth = format <= kPictureUYVY || format == kPictureYUV422P;
    const bool halfHeight = format == kPictureI420 || format == kPictureYV12;
    // An odd side would give chroma rows or pixel pairs of their own that the
    // packed sizes have no room for.
    if ((halfWidth && width % 2 != 0) || (halfHeight && height % 2 != 0)) return false;

    layout.format = format;
    layout.width = width;
    layout.height = height;
    layout.pixelFormat = pixelFormat;
    const int64_t lumaBytes = int64_t(width) * height;
    switch (format) {
        case kPictureI420:
        case kPictureYV12:
        case kPictureYUV422P:
        case kPictureYUV444P: {
            const int chromaWidth = format == kPictureYUV444P ? width : width / 2;
            const int chromaRows = halfHeight ? height / 2 : height;
            const int64_t chromaBytes = int64_t(chromaWidth) * chromaRows;
            layout.planes = 3;
            layout.stride[0] = width;
            layout.rows[0] = height;
            layout.stride[1] = layout.stride[2] = chromaWidth;
            layout.rows[1] = layout.rows[2] = chromaRows;
            // YV12 keeps V before U.
            const bool vFirst = format == kPictureYV12;
            // YV12 at 4 × 2 has 8 luma bytes and 2 in each chroma plane: V lies at 8, U at 10, and
            // the size is 12.
            layout.offset[1] = vFirst ? lumaBytes + chromaBytes : lumaBytes;
            layout.offset[2] = vFirst ? lumaBytes : lumaBytes + chromaBytes;
            layout.size = lumaBytes + 2 * chromaBytes;
            break;
        }
        default:
            layout.planes = 1;
            // No alignment padding is added: an RGB24 row 5 pixels wide takes 15 bytes.
            layout.stride[0] = width * (BitsPerPixel(format) / 8);
            layout.rows[0] = height;
            layout.size = int64_t(layout.stride[0]) * height;
            break;
    }
    return true;
}

}  // namespace v7::media
