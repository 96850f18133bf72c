/*
 * Holds the stateless rules for describing capture devices: sorting sizes by shape, translating
 * between V4L2 pixel formats and engine format ids, and filling fixed text fields. The two format
 * translations mirror each other and must be changed together.
 */
#include "media/capture/video_device_info.h"

#include <linux/videodev2.h>

#include <cmath>

#include "media/picture/picture_format.h"

int ClassifyAspect(int width, int height) {
    if (width <= 0 || height <= 0) return 2;
    // The tolerance only absorbs float rounding: 1280 x 720 gives 0.5625 and counts as 16:9, but
    // 1366 x 768 gives about 0.5622 and falls into class 2.
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    if (std::fabs(ratio - 0.75f) < 0.0001f) return 0;
    if (std::fabs(ratio - 0.5625f) < 0.0001f) return 1;
    return 2;
}

// Width and height must both match exactly, so 720 x 1280 is not standard.
bool IsStandardSize(int width, int height) {
    static const int sizes[][2] = {{160, 120}, {240, 180}, {320, 240},  {480, 360},  {640, 480},
                                   {800, 600}, {960, 720}, {1280, 720}, {1920, 1080}};
    for (const auto& size : sizes)
        if (size[0] == width && size[1] == height) return true;
    return false;
}

int FormatFromFourcc(uint32_t fourcc) {
    switch (fourcc) {
        case V4L2_PIX_FMT_YUV420:
            return kPictureI420;
        case V4L2_PIX_FMT_YVU420:
            return kPictureYV12;
        case V4L2_PIX_FMT_YUYV:
            return kPictureYUY2;
        case V4L2_PIX_FMT_YVYU:
            return kPictureYVYU;
        case V4L2_PIX_FMT_UYVY:
            return kPictureUYVY;
        case V4L2_PIX_FMT_BGR24:
            return kPictureRGB24;
        // Both 32-bit layouts share one engine id, so going back through FourccsOfFormat yields
        // two candidates, with XBGR32 first.
        case V4L2_PIX_FMT_BGR32:
        case V4L2_PIX_FMT_XBGR32:
            return kPictureRGB32;
        case V4L2_PIX_FMT_RGB555:
            return kPictureRGB16;
        case V4L2_PIX_FMT_MJPEG:
        case V4L2_PIX_FMT_JPEG:
            return kPictureMJPG;
        default:
            return 0;
    }
}

std::vector<uint32_t> FourccsOfFormat(int format) {
    switch (format) {
        case kPictureI420:
            return {V4L2_PIX_FMT_YUV420};
        case kPictureYV12:
            return {V4L2_PIX_FMT_YVU420};
        case kPictureYUY2:
            return {V4L2_PIX_FMT_YUYV};
        case kPictureYVYU:
            return {V4L2_PIX_FMT_YVYU};
        case kPictureUYVY:
            return {V4L2_PIX_FMT_UYVY};
        case kPictureRGB24:
            return {V4L2_PIX_FMT_BGR24};
        case kPictureRGB32:
            return {V4L2_PIX_FMT_XBGR32, V4L2_PIX_FMT_BGR32};
        case kPictureRGB16:
            return {V4L2_PIX_FMT_RGB555};
        case kPictureMJPG:
            return {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_JPEG};
        // The crop pseudo-format ends up here too, as no device delivers it natively.
        default:
            return {};
    }
}

const char* CaptureFormatName(int format) {
    if (format == kCaptureFormatCrop) return "CROP";
    return PictureFormatName(format);
}

void CopyDeviceText(char* field, size_t size, const std::string& text) {
    // Without this check size - 1 would wrap round to a huge count.
    if (size == 0) return;
    // Zeroing first supplies the terminator and clears old text: a field of 8 given "abcdefghij"
    // holds "abcdefg" and a zero. The cut is by bytes, so it can split a multi-byte character.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}
