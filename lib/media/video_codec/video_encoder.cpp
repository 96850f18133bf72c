/*
 * Holds what the codec encoders share: checking and keeping the settings of an Open, bringing
 * input pictures to 4:2:0, stamping a banner, and neutral answers for operations a codec does not
 * override. The order counts: TakeSettings fixes size and format, PrepareConvertor sizes the
 * convertor and its buffer from them, and InputPicture then serves each picture. CloseConvertor
 * gives back what PrepareConvertor set up.
 */
#include "media/video_codec/video_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder_x264.h"
#include "media/video_codec/video_encoder_xvid.h"

CVideoEncoder::~CVideoEncoder() = default;

void CVideoEncoder::SetHardware(bool, int, int) {}
void CVideoEncoder::SetConstrainedRate(bool constrained) { m_bConstrainedRate = constrained; }
bool CVideoEncoder::Reset(int, int, int) { return false; }
bool CVideoEncoder::GetHeaders(uint8_t*, int&, uint8_t*, int&) { return true; }
void CVideoEncoder::SetStorageOptions(bool storage, bool mainProfile) {
    m_bStorage = storage;
    m_bMainProfile = mainProfile;
}
int CVideoEncoder::TakeStorageSample(std::vector<uint8_t>&, bool&) { return 1; }
void CVideoEncoder::SetFixedAnalysis(bool fixed) { m_bFixedAnalysis = fixed; }
void CVideoEncoder::SetTargetParameterSets(const std::vector<uint8_t>&,
                                           const std::vector<uint8_t>&) {}
void CVideoEncoder::SetTargetBFrames(int, int) {}
int CVideoEncoder::Drain(uint8_t*, int, int& frameType) {
    frameType = 3;
    return 0;
}
int64_t CVideoEncoder::LastPictureNumber() const { return -1; }
void CVideoEncoder::ResetSame() {}
bool CVideoEncoder::SetBitrate(int) { return false; }

// The old banner goes first, so a refused picture leaves no banner at all. The pixels are copied,
// so the caller need not keep its picture.
void CVideoEncoder::SetBanner(const uint8_t* picture, int width, int height) {
    m_banner.clear();
    m_nBannerWidth = m_nBannerHeight = 0;
    if (picture == nullptr || width < 2 || height < 2 || width > kMaxPictureSide ||
        height > kMaxPictureSide)
        return;
    m_banner.assign(picture, picture + GetPictureSize(kPictureI420, width, height));
    m_nBannerWidth = width;
    m_nBannerHeight = height;
}

// Copies the part both pictures have in common, while source offsets keep using the banner's full
// width. A 400x100 banner on a 320x240 picture copies 320 bytes in each of 100 luma rows; its U
// starts at byte 40000, its V at 50000, and each chroma plane gets 160 bytes in 50 rows.
void CVideoEncoder::StampBanner(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                                int vStride) const {
    if (m_banner.empty()) return;
    const int bw = m_nBannerWidth;
    const int bh = m_nBannerHeight;
    const int columns = std::min(bw, m_nWidth);
    const int rows = std::min(bh, m_nHeight);
    const uint8_t* by = m_banner.data();
    const uint8_t* bu = by + size_t(bw) * bh;
    const uint8_t* bv = bu + size_t(bw / 2) * (bh / 2);
    for (int row = 0; row < rows; ++row)
        std::memcpy(y + int64_t(yStride) * row, by + size_t(bw) * row, size_t(columns));
    for (int row = 0; row < rows / 2; ++row) {
        std::memcpy(u + int64_t(uStride) * row, bu + size_t(bw / 2) * row, size_t(columns / 2));
        std::memcpy(v + int64_t(vStride) * row, bv + size_t(bw / 2) * row, size_t(columns / 2));
    }
}

bool CVideoEncoder::TakeSettings(int width, int height, int bitrateKbps, int inputFormat,
                                 int frameRate, int keyIntervalSeconds) {
    // Chroma has half the luma's width and height, so an odd side would break plane sizes such as
    // width * height / 4.
    if (width < 2 || height < 2 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width % 2 || height % 2 || bitrateKbps < 1 || bitrateKbps > kMaxBitrate ||
        inputFormat < 1 || inputFormat > kPictureMJPG || frameRate < 1 ||
        frameRate > kMaxFrameRate || keyIntervalSeconds < 1 || keyIntervalSeconds > kMaxKeyInterval)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitrate = bitrateKbps;
    m_nInputFormat = inputFormat;
    m_nFrameRate = frameRate;
    m_nKeyInterval = keyIntervalSeconds;
    return true;
}

const uint8_t* CVideoEncoder::InputPicture(const uint8_t* input, int inputLength, bool swapChroma) {
    if (m_nInputFormat == kPictureI420 || m_nInputFormat == kPictureYV12) {
        // The sign is tested first because a negative length cast to size_t would pass as a huge
        // one. A 640x480 picture needs 460800 bytes.
        if (inputLength < 0 || size_t(inputLength) < size_t(m_nWidth) * m_nHeight * 3 / 2)
            return nullptr;
        return input;
    }
    if (!ConvertInput(input, inputLength, swapChroma)) return nullptr;
    // The next conversion overwrites this buffer, so the pointer serves for the current picture.
    return m_conversion.data();
}

bool CVideoEncoder::PrepareConvertor() {
    // Stays false for I420 and YV12, which need no conversion; ConvertInput then refuses to run.
    m_bConvertorReady = false;
    if (m_nInputFormat == kPictureI420 || m_nInputFormat == kPictureYV12) return true;
    if (!m_convertor.Open(m_nWidth, m_nHeight, m_nInputFormat, m_nWidth, m_nHeight, kPictureI420,
                          false))
        return false;
    m_conversion.assign(size_t(GetPictureSize(kPictureI420, m_nWidth, m_nHeight)), 0);
    m_bConvertorReady = true;
    return true;
}

void CVideoEncoder::CloseConvertor() {
    m_convertor.Close();
    m_bConvertorReady = false;
    m_conversion.clear();
    m_conversion.shrink_to_fit();
}

bool CVideoEncoder::ConvertInput(const uint8_t* input, int inputLength, bool swapChroma) {
    if (!m_bConvertorReady || !input || inputLength <= 0) return false;
    return m_convertor.Convert(input, inputLength, m_conversion.data(), swapChroma);
}

// Null can also mean that memory ran out, not just an unknown id.
CVideoEncoder* CreateVideoEncoder(int codecId) {
    switch (codecId) {
        case 2:
            return new (std::nothrow) CX264Encoder();
        case 3:
            return new (std::nothrow) CXVIDEncoder();
        default:
            return nullptr;
    }
}

void DestroyVideoEncoder(CVideoEncoder* encoder) { delete encoder; }
