/*
 * Wraps the picture convertor as a decoder: opening sets up one conversion from JPEG to the output
 * format at the same width and height, and each decode just runs it. The open flag goes up only
 * once the convertor is ready, and the other calls check it first. Exceptions are logged and
 * become false or -1, so none from the convertor's opening or converting reaches the caller.
 */
#include "media/video_codec/video_decoder_mjpg.h"

#include <exception>

#include "media/picture/picture_format.h"
#include "platform/core/log.h"

CMJPGDecoder::~CMJPGDecoder() { Close(); }

// The old state is closed before the arguments are checked, so even a refused call leaves the
// decoder closed.
bool CMJPGDecoder::Open(int width, int height, int outputFormat) {
    Close();
    if (!UsableSize(width, height) || outputFormat < 1 || outputFormat > kPictureYUV444P)
        return false;
    try {
        if (!m_convertor.Open(width, height, kPictureMJPG, width, height, outputFormat, false))
            return false;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CMJPGDecoder::Open failed: %s", e.what());
        m_convertor.Close();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nOutputFormat = outputFormat;
    m_bOpen = true;
    return true;
}

bool CMJPGDecoder::SetOutputFormat(int format) {
    if (!m_bOpen || format < 1 || format > kPictureYUV444P) return false;
    if (format == m_nOutputFormat) return true;
    // Every picture stands alone: the convertor decodes into the new format from the next one on.
    try {
        if (m_convertor.Open(m_nWidth, m_nHeight, kPictureMJPG, m_nWidth, m_nHeight, format,
                             false)) {
            m_nOutputFormat = format;
            return true;
        }
        // Puts the former format back. If that works, false means the decoder is still open and
        // usable as before; if it fails or throws, the decoder ends up closed.
        if (m_convertor.Open(m_nWidth, m_nHeight, kPictureMJPG, m_nWidth, m_nHeight,
                             m_nOutputFormat, false))
            return false;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CMJPGDecoder::SetOutputFormat failed: %s", e.what());
    }
    Close();
    return false;
}

void CMJPGDecoder::Close() {
    CloseConvertor();
    m_bOpen = false;
}

int CMJPGDecoder::Decode(const uint8_t* data, int length, uint8_t* output) {
    if (!m_bOpen || !data || length <= 0 || !output) return -1;
    try {
        if (!m_convertor.Convert(data, length, output)) return -1;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CMJPGDecoder::Decode failed: %s", e.what());
        return -1;
    }
    // Counts output bytes, not input consumed as CXVIDDecoder does.
    return int(GetPictureSize(m_nOutputFormat, m_nWidth, m_nHeight));
}
