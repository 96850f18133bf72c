/*
 * Holds what the decoders share: their creation by codec id, the size check and the writing of a
 * decoded I420 picture in the output format. WriteI420 copies the planes itself for the planar
 * 4:2:0 formats and uses m_convertor for the rest. That convertor is opened on first need and kept
 * until CloseConvertor, which SetOutputFormat calls on a change of format.
 */
#include "media/video_codec/video_decoder.h"

#include <cstring>
#include <new>

#include "media/picture/picture_format.h"
#include "media/picture/picture_layout.h"

#include "media/video_codec/video_decoder_h264.h"
#include "media/video_codec/video_decoder_mjpg.h"
#include "media/video_codec/video_decoder_xvid.h"

CVideoDecoder::~CVideoDecoder() = default;

// Does nothing by default, so a decoder without this ability accepts the call.
void CVideoDecoder::SetHardware(bool, int, int) {}

void CVideoDecoder::SetLoopFilterSkip(int) {}

bool CVideoDecoder::SetOutputFormat(int format) {
    if (!m_bOpen || format < 1 || format > kPictureMJPG) return false;
    if (format == m_nOutputFormat) return true;
    // The convertor was prepared for the old format.
    CloseConvertor();
    m_nOutputFormat = format;
    return true;
}

// Null means either an unknown id or no memory, since the allocation does not throw.
CVideoDecoder* CreateVideoDecoder(int codecId) {
    switch (codecId) {
        case 2:
            return new (std::nothrow) CH264Decoder();
        case 3:
            return new (std::nothrow) CXVIDDecoder();
        case 5:
            return new (std::nothrow) CMJPGDecoder();
        default:
            return nullptr;
    }
}

// Sides must be even because the 4:2:0 chroma planes have half the width and height.
bool CVideoDecoder::UsableSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width % 2 == 0 && height % 2 == 0;
}

void CVideoDecoder::CloseConvertor() {
    m_convertor.Close();
    m_bConvertorReady = false;
    m_conversion.clear();
    m_conversion.shrink_to_fit();
}

namespace {

// Drops the stride padding and advances `dst`, so the next plane lands directly behind this one.
void CopyPlane(const uint8_t* src, int srcStride, int width, int rows, uint8_t*& dst) {
    for (int row = 0; row < rows; ++row) {
        std::memcpy(dst, src + int64_t(row) * srcStride, size_t(width));
        dst += width;
    }
}

}  // namespace

bool CVideoDecoder::WriteI420(const uint8_t* const planes[3], const int strides[3],
                              uint8_t* output) {
    const int width = m_nWidth;
    const int height = m_nHeight;
    if (m_nOutputFormat == kPictureI420 || m_nOutputFormat == kPictureMJPG ||
        m_nOutputFormat == kPictureYV12) {
        const bool vFirst = m_nOutputFormat == kPictureYV12;
        uint8_t* at = output;
        // At 640 × 480 the luma takes 307200 bytes and each chroma plane 76800, 460800 in all.
        CopyPlane(planes[0], strides[0], width, height, at);
        CopyPlane(planes[vFirst ? 2 : 1], strides[vFirst ? 2 : 1], width / 2, height / 2, at);
        CopyPlane(planes[vFirst ? 1 : 2], strides[vFirst ? 1 : 2], width / 2, height / 2, at);
        return true;
    }
    if (!m_bConvertorReady) {
        // A failed open leaves the flag false, so the next picture tries again.
        if (!m_convertor.Open(width, height, kPictureI420, width, height, m_nOutputFormat, false))
            return false;
        m_bConvertorReady = true;
    }
    v7::media::PictureLayout layout;
    if (!v7::media::DescribePicture(m_nOutputFormat, width, height, layout)) return false;
    PicturePlanes source;
    PicturePlanes target;
    const bool bottomUp = IsBottomUp(m_nOutputFormat);
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? height : height / 2;
        const uint8_t* start = planes[p];
        int stride = strides[p];
        if (bottomUp) {
            // Starts at the last row and walks upwards: 480 rows with stride 640 begin at byte
            // 306560 with stride -640.
            start += int64_t(rows - 1) * stride;
            stride = -stride;
        }
        source.data[p] = const_cast<uint8_t*>(start);
        source.stride[p] = stride;
    }
    for (int p = 0; p < layout.planes; ++p) {
        target.data[p] = output + layout.offset[p];
        target.stride[p] = layout.stride[p];
    }
    return m_convertor.Convert(nullptr, 0, nullptr, false, &source, &target);
}

void DestroyVideoDecoder(CVideoDecoder* decoder) { delete decoder; }
