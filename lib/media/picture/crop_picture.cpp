/*
 * Cuts rectangles out of raw pictures and blackens picture buffers. Crop checks its arguments, has
 * DescribePicture lay out both the source and the cut, then copies row by row, plane by plane,
 * into a buffer the object keeps between calls, and from there to the caller. That buffer is
 * shared state, so one object cannot serve two threads at once. FillBlackPicture stands apart and
 * works from the byte size alone.
 */
#include "media/picture/crop_picture.h"

#include <cstring>

#include "media/picture/picture_format.h"
#include "media/picture/picture_layout.h"

using v7::media::DescribePicture;
using v7::media::PictureLayout;

bool CVelCropPicture::Crop(uint8_t* dst, int dstSize, const uint8_t* src, int srcSize, int srcWidth,
                           int srcHeight, int format, int top, int left, int cropWidth,
                           int cropHeight) {
    if (!dst || !src || dstSize <= 0 || srcSize <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    if (top < 0 || left < 0 || cropWidth < 0 || cropHeight < 0) return false;
    // Summed in 64 bits, so a large offset plus a large crop size cannot wrap round and pass.
    if (int64_t(left) + cropWidth > srcWidth || int64_t(top) + cropHeight > srcHeight) return false;
    if (format < kPictureI420 || format > kPictureYUV444P) return false;
    PictureLayout source;
    if (!DescribePicture(format, srcWidth, srcHeight, source) || srcSize < source.size)
        return false;

    const bool offset = top > 0 || left > 0;
    const bool sized = cropWidth > 0 || cropHeight > 0;
    if (!offset && !sized) return true;
    // A single non-zero crop side counts as sized, so 100 × 0 stays a height of 0, which
    // DescribePicture refuses.
    const int width = sized ? cropWidth : srcWidth - left;
    const int height = sized ? cropHeight : srcHeight - top;
    PictureLayout cut;
    if (!DescribePicture(format, width, height, cut) || dstSize < cut.size) return false;
    const bool packed422 =
        format == kPictureYUY2 || format == kPictureYVYU || format == kPictureUYVY;
    if (packed422 && left % 2 != 0) return false;  // would start inside a pixel pair

    // The cut is made in the kept buffer and then handed over whole, so a
    // destination that overlaps the source still gets a clean picture.
    if (width != m_nTargetWidth || height != m_nTargetHeight ||
        m_target.size() != size_t(cut.size)) {
        // The byte size is compared as well as the sides, because another format can need a
        // different size at the same width and height; the final copy relies on m_target being
        // exactly cut.size bytes.
        m_target.assign(size_t(cut.size), 0);
        m_nTargetWidth = width;
        m_nTargetHeight = height;
    }
    for (int p = 0; p < source.planes; ++p) {
        // A plane's share of the offsets, in its own rows and bytes.
        const int rowShift = source.rows[p] == srcHeight ? 0 : 1;
        const int64_t bytesPerPixel = source.planes == 1 ? source.stride[0] / srcWidth : 1;
        const int colShift = source.planes == 3 && source.stride[p] != srcWidth ? 1 : 0;
        // In I420 at 640 × 480 with left 100 and top 50, plane 1 starts at row 25, byte 50: 307200
        // + 25 × 320 + 50 = 315250. Odd offsets round down to the chroma sample that covers them.
        const int64_t firstRow = top >> rowShift;
        const int64_t firstByte = (int64_t(left) >> colShift) * bytesPerPixel;
        const uint8_t* from = src + source.offset[p] + firstRow * source.stride[p] + firstByte;
        uint8_t* to = m_target.data() + cut.offset[p];
        for (int row = 0; row < cut.rows[p]; ++row)
            std::memcpy(to + int64_t(row) * cut.stride[p], from + int64_t(row) * source.stride[p],
                        size_t(cut.stride[p]));
    }
    std::memcpy(dst, m_target.data(), m_target.size());
    return true;
}

void FillBlackPicture(uint8_t* buffer, int size, int format, int width, int height) {
    if (!buffer || format == kPictureMJPG) return;
    // With a side of 0 or less GetPictureSize answers for 320 × 240, so an I420 buffer of 115200
    // bytes is still filled.
    if (size != GetPictureSize(format, width, height)) return;
    const size_t bytes = size_t(size);
    switch (format) {
        case kPictureI420:
        case kPictureYV12:
            // Luma is the first two thirds: 8 of the 12 bytes at 4 × 2. U and V get the same
            // value, so their order does not matter.
            std::memset(buffer, 0, bytes * 2 / 3);
            std::memset(buffer + bytes * 2 / 3, 127, bytes - bytes * 2 / 3);
            break;
        case kPictureYUY2:
        case kPictureYVYU:
            std::memset(buffer, 0, bytes);
            // Chroma sits in the odd bytes here, and in the even ones for UYVY.
            for (size_t i = 1; i < bytes; i += 2) buffer[i] = 127;
            break;
        case kPictureUYVY:
            std::memset(buffer, 0, bytes);
            for (size_t i = 0; i < bytes; i += 2) buffer[i] = 127;
            break;
        case kPictureYUV422P:
            std::memset(buffer, 0, bytes / 2);
            std::memset(buffer + bytes / 2, 127, bytes - bytes / 2);
            break;
        case kPictureYUV444P:
            std::memset(buffer, 0, bytes / 3);
            std::memset(buffer + bytes / 3, 127, bytes - bytes / 3);
            break;
        case kPictureRGB24:
        case kPictureRGB32:
        case kPictureRGB16:
        case kPictureRGB:
            std::memset(buffer, 0, bytes);
            break;
        default:
            break;
    }
}
