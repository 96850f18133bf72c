#include "media/video_codec/video_decoder_mjpg.h"

#include <exception>

#include "media/picture/picture_format.h"

CMJPGDecoder::~CMJPGDecoder() { Close(); }

bool CMJPGDecoder::Open(int width, int height, int outputFormat) {
    Close();
    if (!UsableSize(width, height) || outputFormat < 1 || outputFormat > kPictureYUV444P) return false;
    try {
        if (!m_convertor.Open(width, height, kPictureMJPG, width, height, outputFormat, false)) return false;
    } catch (const std::exception&) {
        m_convertor.Close();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nOutputFormat = outputFormat;
    m_bOpen = true;
    return true;
}

void CMJPGDecoder::Close() {
    CloseConvertor();
    m_bOpen = false;
}

int CMJPGDecoder::Decode(const uint8_t* data, int length, uint8_t* output) {
    if (!m_bOpen || !data || length <= 0 || !output) return -1;
    try {
        if (!m_convertor.Convert(data, length, output)) return -1;
    } catch (const std::exception&) {
        return -1;
    }
    return int(GetPictureSize(m_nOutputFormat, m_nWidth, m_nHeight));
}
