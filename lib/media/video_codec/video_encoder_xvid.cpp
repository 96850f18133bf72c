/*
 * Encodes pictures one at a time into MPEG-4 frames through a single XviD handle. Open takes the
 * settings, readies the base class's convertor, then creates the handle and a working buffer;
 * Encode converts a picture, has the library write into that buffer and copies the result to the
 * caller. Close gives all of this back, and Open begins with it, so an encoder can be opened again
 * with other settings. m_bOpen is set as Open's last step, which keeps Encode away from a
 * half-built encoder.
 */
#include "media/video_codec/video_encoder_xvid.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "media/picture/picture_format.h"
#include "platform/process/allowed_processors.h"
#include "platform/core/log.h"

namespace {

constexpr int kProfile = 0xF5;
constexpr int kFrameFlags =
    0x18E;  // half-pel, four vectors, trellis, HQ AC prediction, RD mode decision
constexpr int kMotionFlags =
    0x3454;  // square search, half-pel refinements, extended 16x16, chroma ME
constexpr int kClosedGop = 2;

// The library splits each picture's motion search between its threads by rows of
// macroblocks; a thread gets at least two rows, and one processor needs no thread
// at all (0 runs the search on the calling thread).
int EncoderThreads(int height) {
    // Height 1080 gives (1080 + 15) / 16 = 68 rows, so at most 34 threads, or 8 where 8 processors
    // are allowed. Height 48 gives 3 rows and one thread, which is returned as 0.
    const int rows = (height + 15) / 16;
    const int threads = std::min(v7::platform::AllowedProcessorCount(), std::max(1, rows / 2));
    return threads >= 2 ? std::min(threads, 64) : 0;
}

}  // namespace

CXVIDEncoder::~CXVIDEncoder() { Close(); }

bool CXVIDEncoder::Open(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
                        int keyIntervalSeconds, int, bool, int, int maxBFrames) {
    try {
        Close();
        if (!TakeSettings(width, height, bitrateKbps, inputFormat, frameRate, keyIntervalSeconds))
            return false;
        if (!PrepareConvertor()) return false;

        // The global init has to come before the encoder is created. Every record carries
        // XVID_VERSION because the library rejects one whose version it does not accept.
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) return false;
        // The library's own count is the machine's processors, whatever this
        // process was given: on a shared machine that many threads only queue.
        xvid_gbl_info_t info{};
        info.version = XVID_VERSION;
        if (xvid_global(nullptr, XVID_GBL_INFO, &info, nullptr) < 0) return false;

        xvid_plugin_single_t single{};
        single.version = XVID_VERSION;
        single.bitrate = bitrateKbps * 1000;
        single.reaction_delay_factor = 16;
        single.averaging_period = 100;
        single.buffer = 100;
        // The create record holds only the addresses of plugin and single, so both must stay alive
        // until XVID_ENC_CREATE returns.
        xvid_enc_plugin_t plugin{};
        plugin.func = xvid_plugin_single;
        plugin.param = &single;

        xvid_enc_create_t create{};
        create.version = XVID_VERSION;
        create.profile = kProfile;
        create.width = width;
        create.height = height;
        create.num_zones = 0;
        create.zones = nullptr;
        create.num_plugins = 1;
        create.plugins = &plugin;
        create.num_threads = EncoderThreads(height);
        create.max_bframes = std::clamp(maxBFrames, 0, 4);
        create.global = kClosedGop;
        // A frame lasts fincr / fbase seconds, 1/25 at 25 frames per second. With a key interval
        // of 4 seconds, key frames are then at most 25 * 4 = 100 frames apart.
        create.fincr = 1;
        create.fbase = frameRate;
        create.max_key_interval = frameRate * keyIntervalSeconds;
        create.frame_drop_ratio = 0;
        create.bquant_ratio = 150;
        create.bquant_offset = 100;
        for (int i = 0; i < 3; ++i) {
            create.min_quant[i] = 2;
            create.max_quant[i] = 31;
        }
        if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || !create.handle) {
            Close();
            return false;
        }
        m_handle = create.handle;
        // A 640x480 picture gets 640 * 480 * 4 + 65536 = 1294336 bytes. The cast makes the whole
        // product size_t, so it is not computed in int.
        m_bitstream.assign(size_t(width) * height * 4 + 65536, 0);
        m_bOpen = true;
        return true;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CXVIDEncoder::Open failed: %s", e.what());
        Close();
        return false;
    }
}

// May be called twice or on an encoder that never opened: a null handle skips the destroy call,
// and the handle is nulled so it is destroyed once.
void CXVIDEncoder::Close() {
    if (m_handle) xvid_encore(m_handle, XVID_ENC_DESTROY, nullptr, nullptr);
    m_handle = nullptr;
    CloseConvertor();
    m_bitstream.clear();
    m_bitstream.shrink_to_fit();
    m_bOpen = false;
}

int CXVIDEncoder::Encode(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
                         int& frameType) {
    frameType = 3;
    if (!m_bOpen || !input || inputLength <= 0 || !output || outputCapacity < 0) return -1;
    try {
        const bool yv12 = m_nInputFormat == kPictureYV12 || m_nInputFormat == kPictureMJPG;
        // A JPEG picture with its chroma swapped, as the YV12 it is declared as.
        const uint8_t* picture = InputPicture(input, inputLength, m_nInputFormat == kPictureMJPG);
        if (!picture) return -1;
        xvid_enc_frame_t frame{};
        frame.version = XVID_VERSION;
        frame.par = XVID_PAR_11_VGA;
        frame.vop_flags = kFrameFlags;
        frame.motion = kMotionFlags;
        frame.type = XVID_TYPE_AUTO;
        frame.quant = 0;
        frame.input.csp = yv12 ? XVID_CSP_YV12 : XVID_CSP_I420;
        // For these packed planar layouts XviD finds the chroma planes behind the luma by itself,
        // so the first plane and its stride are enough.
        frame.input.plane[0] = const_cast<uint8_t*>(picture);
        frame.input.stride[0] = m_nWidth;
        frame.bitstream = m_bitstream.data();
        frame.length = int(m_bitstream.size());
        xvid_enc_stats_t stats{};
        stats.version = XVID_VERSION;
        const int bytes = xvid_encore(m_handle, XVID_ENC_ENCODE, &frame, &stats);
        if (bytes < 0) return -1;
        switch (stats.type) {
            case XVID_TYPE_IVOP:
                frameType = 0;
                break;
            case XVID_TYPE_PVOP:
                frameType = 1;
                break;
            case XVID_TYPE_BVOP:
                frameType = 2;
                break;
            // The library can hold a picture back when B-frames are on; the call then yields 0
            // bytes and a type outside the three above, reported as 3.
            default:
                frameType = 3;
                break;
        }
        // The size is known only after encoding: a 5000-byte frame for a 4096-byte output returns
        // -3 with nothing copied, though frameType is already set.
        if (bytes > outputCapacity) return -3;
        std::memcpy(output, m_bitstream.data(), size_t(bytes));
        m_bLastKey = frameType == 0;
        return bytes;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CXVIDEncoder::Encode failed: %s", e.what());
        return -1;
    }
}
