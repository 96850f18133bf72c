/*
 * Decodes MPEG-4 video through the Xvid library, one handle per open decoder. Each call copies its
 * input into a padded buffer and makes one pass over it, or two when a layer header comes first.
 * That header sets the picture size for later passes, within the size given at opening. A layer
 * that does not fit puts the decoder in a refused state, which lasts until a fitting layer arrives
 * or the decoder is closed.
 */
#include "media/video_codec/video_decoder_xvid.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "media/picture/picture_format.h"
#include "platform/core/log.h"

namespace {

// The library reads whole words: a little past the end of the stream is zeroed.
constexpr size_t kInputPadding = 64;

}  // namespace

CXVIDDecoder::~CXVIDDecoder() { Close(); }

bool CXVIDDecoder::Open(int width, int height, int outputFormat) {
    Close();
    if (!UsableSize(width, height) || outputFormat < 1 || outputFormat > kPictureMJPG) return false;
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) return false;
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    create.width = 0;  // taken from the stream
    create.height = 0;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0 || !create.handle) return false;
    // Stored only once creation succeeded, so the early returns above leave nothing for Close to
    // destroy.
    m_handle = create.handle;
    m_nOpenWidth = m_nWidth = width;
    m_nOpenHeight = m_nHeight = height;
    m_nOutputFormat = outputFormat;
    m_bOpen = true;
    return true;
}

void CXVIDDecoder::Close() {
    if (m_handle) xvid_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
    m_handle = nullptr;
    CloseConvertor();
    m_input.clear();
    m_input.shrink_to_fit();
    m_refused.clear();
    m_refused.shrink_to_fit();
    m_bRefused = false;
    m_bOpen = false;
}

// One library call. It returns the input bytes consumed, or a negative value on failure or while a
// layer is refused, and tells the caller whether it met a layer header or a picture.
int CXVIDDecoder::DecodeOnce(const uint8_t* data, int length, uint8_t* output, bool& newLayer,
                             bool& picture) {
    const bool direct = m_nOutputFormat == kPictureI420 || m_nOutputFormat == kPictureYV12;
    uint8_t* target = output;
    int stride = m_nWidth;
    if (m_bRefused) {
        // The library decodes at the refused layer's size: into a picture of
        // that size of our own, never into the caller's.
        const size_t bytes = (size_t(m_nRefusedWidth) + 16) * (size_t(m_nRefusedHeight) + 16) * 2;
        if (m_refused.size() != bytes) m_refused.assign(bytes, 0);
        target = m_refused.data();
        stride = m_nRefusedWidth + 1;
    } else if (!direct) {
        const size_t bytes = size_t(m_nWidth) * m_nHeight * 3 / 2;
        if (m_conversion.size() != bytes) m_conversion.assign(bytes, 0);
        target = m_conversion.data();
    }
    xvid_dec_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.general = 0;
    frame.bitstream = const_cast<uint8_t*>(data);
    frame.length = length;
    // Outputs other than YV12 ask for I420, because the conversion below expects U before V.
    frame.output.csp = m_nOutputFormat == kPictureYV12 ? XVID_CSP_YV12 : XVID_CSP_I420;
    frame.output.plane[0] = target;
    frame.output.stride[0] = stride;
    xvid_dec_stats_t stats{};
    stats.version = XVID_VERSION;
    const int result = xvid_decore(m_handle, XVID_DEC_DECODE, &frame, &stats);
    // Xvid's VOL type is negative and its "nothing" type is 0, so a layer header never counts as a
    // picture.
    newLayer = result >= 0 && stats.type == XVID_TYPE_VOL;
    picture = result >= 0 && stats.type > 0;
    if (newLayer) {
        const int width = stats.data.vol.width;
        const int height = stats.data.vol.height;
        // Compared with the opened size, not the current one: opened at 640x480, a stream may drop
        // to 320x240 and return to 640x480, but 800x480 is refused.
        if (width > m_nOpenWidth || height > m_nOpenHeight || !UsableSize(width, height)) {
            m_bRefused = true;
            m_nRefusedWidth = std::clamp(width, 1, kMaxPictureSide);
            m_nRefusedHeight = std::clamp(height, 1, kMaxPictureSide);
            return -1;
        }
        m_bRefused = false;
        m_refused.clear();
        if (width != m_nWidth || height != m_nHeight) {
            CloseConvertor();
            m_nWidth = width;
            m_nHeight = height;
        }
    }
    if (m_bRefused) return -1;
    if (picture && !direct) {
        const uint8_t* y = m_conversion.data();
        const size_t luma = size_t(m_nWidth) * m_nHeight;
        // At 64x48 luma is 3072 bytes, so U starts at 3072 and V at 3840, within 4608 bytes.
        const uint8_t* planes[3] = {y, y + luma, y + luma + luma / 4};
        const int strides[3] = {m_nWidth, m_nWidth / 2, m_nWidth / 2};
        if (!WriteI420(planes, strides, output)) return -1;
    }
    return result;
}

int CXVIDDecoder::Decode(const uint8_t* data, int length, uint8_t* output) {
    if (!m_bOpen || !data || length <= 0 || !output) return -1;
    try {
        m_input.resize(size_t(length) + kInputPadding);
        std::memcpy(m_input.data(), data, size_t(length));
        // Needed on every call: after a 1000-byte input, a 200-byte one would otherwise be
        // followed by old stream bytes.
        std::memset(m_input.data() + length, 0, kInputPadding);
        bool newLayer = false;
        bool picture = false;
        int result = DecodeOnce(m_input.data(), length, output, newLayer, picture);
        // With 5000 bytes and a 30-byte header, the second pass gets 4970 bytes from offset 30,
        // and the sum of both passes is returned. The zeroed padding still follows the data, as
        // only the start moves.
        if (result > 0 && newLayer && result < length) {
            // The layer header came first: the picture after it decodes now.
            const int rest =
                DecodeOnce(m_input.data() + result, length - result, output, newLayer, picture);
            if (rest < 0) return rest;
            result += rest;
        }
        return result;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CXVIDDecoder::Decode failed: %s", e.what());
        return -1;
    }
}
