/*
 * Codes pictures as H.264 on an NVIDIA card or through x264. Open tries the card when it is
 * switched on and otherwise has Configure fill m_param, from which OpenLibrary makes the x264
 * handle and its input picture. Encode sends each picture down the path that Open chose; the x264
 * path fills m_picture and ends in EncodePicture, which Drain shares for frames held back. A card
 * that times out is given up, and the same picture is coded by x264. Reset and SetBitrate may
 * replace the handle in mid-stream but keep the allocated picture and the convertor.
 */
#include "media/video_codec/video_encoder_x264.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "media/picture/picture_format.h"
#include "media/video_codec/nvidia_encode.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"

namespace {

// x264 prints its notes ("using cpu capabilities") on standard error: they go
// to the trace instead, as FFmpeg's messages do.
void TraceX264Message(void* /*context*/, int level, const char* format, va_list arguments) {
    // x264's levels grow with detail, so this drops debug notes and lets errors, warnings and
    // information through.
    if (level > X264_LOG_INFO) return;
    char text[1024];
    (void)std::vsnprintf(text, sizeof text, format, arguments);  // a longer note is cut
    V7_LOG_INFO("x264", "%s", text);
}

// x264 answers 0 when it knows the name and can read the value; an unknown name or a bad value
// gives false.
bool SetOption(x264_param_t& param, const char* name, const std::string& value) {
    return x264_param_parse(&param, name, value.c_str()) == 0;
}

// True when the picture's three planes follow each other without gaps, as one
// packed 4:2:0 picture of this size.
bool PacksPicture(const x264_image_t& image, int width, int height) {
    // At 640x480 the strides must be 640, 320 and 320, with the second plane at byte 307200 and
    // the third at 384000. Padding in any row makes this false, and EncodeSoftware then copies row
    // by row.
    const size_t luma = size_t(width) * height;
    return image.i_plane == 3 && image.i_stride[0] == width && image.i_stride[1] == width / 2 &&
           image.i_stride[2] == width / 2 && image.plane[1] == image.plane[0] + luma &&
           image.plane[2] == image.plane[1] + luma / 4;
}

// The source rows are packed at `width` bytes; the destination rows lie `stride` bytes apart, and
// their padding is left as it was.
void CopyPlane(const uint8_t* src, int width, int rows, uint8_t* dst, int stride) {
    for (int row = 0; row < rows; ++row)
        std::memcpy(dst + int64_t(row) * stride, src + int64_t(row) * width, size_t(width));
}

}  // namespace

CX264Encoder::CX264Encoder() { m_nKeyInterval = 250; }

// Close does not touch the card's encoder, so it is released here.
CX264Encoder::~CX264Encoder() {
    Close();
    if (m_hardware) m_hardware->Release();
}

// These values take effect at the next Open. Close clears the switch but keeps the two minimum
// sizes, so after a Close the card has to be switched on again.
void CX264Encoder::SetHardware(bool enable, int minWidth, int minHeight) {
    m_bHardware = enable;
    m_nMinHardwareWidth = minWidth;
    m_nMinHardwareHeight = minHeight;
}

// Rebuilds m_param from nothing out of the kept settings, so it can run again for a Reset. The
// order matters: the preset overwrites many fields and must come before the options, and the later
// blocks override the earlier ones. False means that x264 refused the preset, an option or the
// profile.
bool CX264Encoder::Configure() {
    x264_param_default(&m_param);
    if (x264_param_default_preset(&m_param, m_bStorage ? "faster" : "superfast", "zerolatency") < 0)
        return false;
    m_param.pf_log = &TraceX264Message;
    m_param.p_log_private = nullptr;
    // The key interval comes in seconds and x264 wants frames: 25 frames/s and 2 seconds give a
    // keyint of 50 and a min-keyint of 25.
    const bool named =
        SetOption(m_param, "asm", "true") && SetOption(m_param, "threads", "auto") &&
        SetOption(m_param, "bitrate", std::to_string(m_nBitrate)) &&
        SetOption(m_param, "fps", std::to_string(m_nFrameRate)) &&
        SetOption(m_param, "keyint", std::to_string(m_nFrameRate * m_nKeyInterval)) &&
        SetOption(m_param, "min-keyint", std::to_string(m_nFrameRate));
    if (!named) return false;
    const bool mainProfile = m_bStorage && m_bMainProfile;
    if (mainProfile && !SetOption(m_param, "level", "3.2")) return false;
    m_param.i_width = m_nWidth;
    m_param.i_height = m_nHeight;
    m_param.i_csp = X264_CSP_I420;

    // Storage without main profile aims below the asked bitrate: 1000 kbit/s gives a target of 880
    // and a maximum of 1300. No VBV buffer size is set in this branch.
    if (m_bStorage && !m_bMainProfile) {
        m_param.rc.i_rc_method = X264_RC_ABR;
        m_param.rc.f_rate_tolerance = 0.6f;
        m_param.rc.i_bitrate = int(m_nBitrate * 0.88);
        m_param.rc.i_vbv_max_bitrate = int(m_nBitrate * 1.3);
    } else if (m_bConstrainedRate && !m_bStorage) {
        m_param.rc.f_rate_tolerance = 0.1f;
        // The buffer follows the height alone, not the bitrate: 720 rows give 720 * 720 * 240 /
        // 1024 = 121500 kbit. Its being above 0 lets SetBitrate re-configure the running encoder
        // instead of opening it again.
        m_param.rc.i_vbv_buffer_size = m_nHeight * m_nHeight * 240 / 1024;
        m_param.rc.i_qp_min = 15;
        m_param.rc.i_qp_max = 69;
        m_param.rc.i_qp_constant = 38;
        m_param.rc.i_qp_step = 2;
        m_param.rc.i_vbv_max_bitrate = int(m_nBitrate * 1.3);
    }
    if (!m_bDeblocking) {
        m_param.b_deblocking_filter = 0;
        m_param.b_cabac = 0;
        m_param.analyse.b_weighted_bipred = 0;
    }
    // Main and lower profiles have no 8x8 transform. With Annex B off, x264 puts a 4-byte length
    // before each unit instead of a start code, and EncodePicture relies on that in storage mode.
    if (m_bStorage) {
        m_param.analyse.b_transform_8x8 = 0;
        if (!m_bMainProfile) m_param.b_cabac = 0;
        m_param.b_annexb = 0;
    }
    m_param.rc.f_rf_constant_max = 100.0f;
    // Comes after the storage and deblocking blocks so that it wins over them: CABAC and the 8x8
    // transform come back on, and target and maximum both become the full bitrate, replacing the
    // 0.88 and 1.3 shares.
    if (m_bFixedAnalysis) {
        m_param.rc.f_rate_tolerance = 1.0f;
        m_param.b_cabac = 1;
        m_param.analyse.intra = 0x3;
        m_param.analyse.inter = 0x113;
        m_param.analyse.b_transform_8x8 = 1;
        m_param.i_threads = 1;
        m_param.i_lookahead_threads = 1;
        m_param.i_slice_count = 0;
        m_param.rc.i_bitrate = m_nBitrate;
        m_param.rc.i_vbv_max_bitrate = m_nBitrate;
    }
    if (m_bFixedAnalysis && m_bHasTarget) {
        // The target's sets decide the profile.
        FitToTarget();
        return true;
    }
    // The profile is not a named option: x264 applies it to the finished record.
    if (mainProfile && x264_param_apply_profile(&m_param, "main") < 0) return false;
    return true;
}

// The SPS is parsed first because reading the PPS needs its chroma format. If either fails, an
// earlier target is dropped too; the parsed records are read just while m_bHasTarget is true.
void CX264Encoder::SetTargetParameterSets(const std::vector<uint8_t>& sps,
                                          const std::vector<uint8_t>& pps) {
    m_bHasTarget =
        v7::media::ParseH264Sps(sps.data(), sps.size(), &m_targetSps) &&
        v7::media::ParseH264Pps(pps.data(), pps.size(), &m_targetPps, m_targetSps.nChromaFormat);
}

// Values out of range are brought to the nearest bound: a count of 20 becomes 16, a pyramid of -1
// becomes 0.
void CX264Encoder::SetTargetBFrames(int count, int pyramid) {
    m_nTargetBFrames = std::clamp(count, 0, 16);
    m_nTargetPyramid = std::clamp(pyramid, 0, 2);
}

// Runs last in Configure, so what it takes from the target replaces the preset, the options and
// the fixed analysis. Fields it leaves alone, such as the thread count, keep their earlier values.
void CX264Encoder::FitToTarget() {
    const v7::media::H264Sps& sps = m_targetSps;
    const v7::media::H264Pps& pps = m_targetPps;
    // The B-frames decide the picture order count's kind and length and how many
    // frames the decoder keeps; x264 writes none without them.
    m_param.i_bframe = m_nTargetBFrames;
    m_param.i_bframe_pyramid = m_nTargetBFrames > 0 ? m_nTargetPyramid : X264_B_PYRAMID_NONE;
    m_param.i_bframe_adaptive = m_nTargetBFrames > 0 ? X264_B_ADAPT_FAST : X264_B_ADAPT_NONE;
    m_param.b_open_gop = 0;
    m_param.i_sps_id = sps.nId;
    m_param.i_level_idc = sps.nLevel;
    m_param.b_cabac = pps.bCabac;
    m_param.analyse.b_transform_8x8 = pps.bTransform8x8;
    // x264 needs at least one reference frame, so a 0 in the set is raised to 1.
    m_param.i_frame_reference = std::max(1, pps.nRefIdxL0);
    m_param.i_dpb_size = sps.nMaxRefFrames;
    m_param.analyse.i_weighted_pred = pps.bWeightedPred ? X264_WEIGHTP_SIMPLE : X264_WEIGHTP_NONE;
    // Of the standard's weighted bi-prediction modes x264 writes the implicit one, which is 2.
    m_param.analyse.b_weighted_bipred = pps.nWeightedBipred == 2;
    m_param.b_constrained_intra = pps.bConstrainedIntra;
    // Without the psychovisual options x264 keeps the chroma offset it is given.
    m_param.analyse.b_psy = 0;
    m_param.analyse.i_chroma_qp_offset = pps.nChromaQpOffset;
    m_param.b_deblocking_filter = 1;
    // A starting quantiser of 23, say, switches to a constant rate factor of 23 without a VBV, so
    // the bitrate no longer steers the coding. At 26 the rate control set up by Configure stays.
    if (pps.nInitQp != 26) {
        // x264 writes 26 for an average bitrate, its constant rate factor otherwise.
        m_param.rc.i_rc_method = X264_RC_CRF;
        m_param.rc.f_rf_constant = float(pps.nInitQp);
        m_param.rc.i_vbv_max_bitrate = 0;
        m_param.rc.i_vbv_buffer_size = 0;
    }
    // The standard's sample aspect ratios, indexed by the aspect code: code 2 is 12:11 and code 14
    // is 4:3. Code 255 stands for a ratio written out in the set itself.
    static const int kSar[17][2] = {{0, 0},   {1, 1},    {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                    {24, 11}, {20, 11},  {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                    {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1}};
    // Zero means that no ratio is stated; it remains so for code 0 and for the codes from 17 to
    // 254, which the table does not cover.
    m_param.vui.i_sar_width = 0;
    m_param.vui.i_sar_height = 0;
    if (sps.bAspectRatio && sps.nAspectIdc == 255) {
        m_param.vui.i_sar_width = sps.nSarWidth;
        m_param.vui.i_sar_height = sps.nSarHeight;
    } else if (sps.bAspectRatio && sps.nAspectIdc >= 1 && sps.nAspectIdc <= 16) {
        m_param.vui.i_sar_width = kSar[sps.nAspectIdc][0];
        m_param.vui.i_sar_height = kSar[sps.nAspectIdc][1];
    }
    if (sps.bVideoSignal) {
        m_param.vui.i_vidformat = sps.nVideoFormat;
        m_param.vui.b_fullrange = sps.bFullRange;
        if (sps.bColourDescription) {
            m_param.vui.i_colorprim = sps.nColourPrimaries;
            m_param.vui.i_transfer = sps.nTransfer;
            m_param.vui.i_colmatrix = sps.nMatrix;
        }
    }
    if (sps.bChromaLocation) m_param.vui.i_chroma_loc = sps.nChromaLocation;
    // Two ticks a frame, as x264 writes its timing; the rate control goes by it too. A
    // variable rate is not taken: x264 would hold each picture back until the next one
    // tells its duration.
    if (sps.bTiming && sps.bFixedFrameRate && sps.nUnitsInTick > 0 && sps.nTimeScale >= 2 &&
        sps.nTimeScale % 2 == 0) {
        // A time scale of 50 with 1 unit a tick gives 25/1 frames/s and a time base of 1/25; 60000
        // with 1001 gives 30000/1001. One step of m_nPts is then exactly one frame. When the test
        // above fails, the frame rate given to Open stays.
        m_param.b_vfr_input = 0;
        m_param.i_fps_num = sps.nTimeScale / 2;
        m_param.i_fps_den = sps.nUnitsInTick;
        m_param.i_timebase_num = sps.nUnitsInTick;
        m_param.i_timebase_den = sps.nTimeScale / 2;
    }
}

// Makes what is not there yet, so a caller that wants a new handle must close the old one and set
// it to null first. The picture outlives such a change because its size and layout do not depend
// on the rate settings. A failure can leave the handle open, for the caller to deal with.
bool CX264Encoder::OpenLibrary() {
    if (!m_handle) m_handle = x264_encoder_open(&m_param);
    if (!m_handle) return false;
    if (!m_bPictureAllocated) {
        // JPEG input is converted with swapped chroma and therefore needs the V-first layout, like
        // YV12. x264 goes by the layout stated in each picture, so m_param can still say I420.
        const int csp = (m_nInputFormat == kPictureYV12 || m_nInputFormat == kPictureMJPG)
                            ? X264_CSP_YV12
                            : X264_CSP_I420;
        if (x264_picture_alloc(&m_picture, csp, m_nWidth, m_nHeight) < 0) return false;
        m_bPictureAllocated = true;
    }
    return true;
}

// Starts from a closed encoder, so a refused setting also ends the stream that was open before.
// When the card takes the settings, no x264 handle is made; when it declines, the same call goes
// on with x264. The unnamed arguments are not used.
bool CX264Encoder::Open(int width, int height, int bitrateKbps, int inputFormat, int frameRate,
                        int keyIntervalSeconds, int, bool deblocking, int, int) {
    try {
        // Close clears the hardware switch: this open still goes by it.
        const bool hardware = m_bHardware;
        Close();
        m_bHardware = hardware;
        if (!TakeSettings(width, height, bitrateKbps, inputFormat, frameRate, keyIntervalSeconds))
            return false;
        m_bDeblocking = deblocking;
        m_nPts = 0;
        m_nLastPictureNumber = -1;
        if (m_bHardware) {
            // The object is made once and used again by later Opens.
            if (!m_hardware) m_hardware = std::make_unique<v7::media::NvidiaH264Encode>();
            v7::media::NvidiaEncodeSettings settings{
                width, height, bitrateKbps, inputFormat, frameRate, keyIntervalSeconds, deblocking};
            if (m_hardware->Open(settings, m_nMinHardwareWidth, m_nMinHardwareHeight)) {
                if (!PrepareConvertor()) {
                    m_hardware->Release();
                    return false;
                }
                // Room for one 4:2:0 picture, used when a banner has to be stamped into a copy of
                // the input.
                m_hardwareInput.assign(size_t(width) * height * 3 / 2, 0);
                m_bHardwareActive = true;
                m_bOpen = true;
                return true;
            }
            m_hardware->Release();
        }
        // Each step needs the one before it: OpenLibrary reads the m_param that Configure fills.
        // Close then frees whatever had been made before the failing step.
        if (!Configure() || !OpenLibrary() || !PrepareConvertor()) {
            Close();
            return false;
        }
        m_bOpen = true;
        return true;
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CX264Encoder::Open failed: %s", e.what());
        Close();
        return false;
    }
}

// Can be called repeatedly, since the flag and the null handle keep x264's objects from being
// freed twice. A storage sample not yet taken is lost. Storage, rate, analysis and target choices
// stay for the next Open.
void CX264Encoder::Close() {
    if (m_bPictureAllocated) x264_picture_clean(&m_picture);
    m_bPictureAllocated = false;
    if (m_handle) x264_encoder_close(m_handle);
    m_handle = nullptr;
    CloseConvertor();
    m_storage.clear();
    m_hardwareInput.clear();
    m_bHardwareActive = false;
    m_bHardware = false;
    m_bOpen = false;
}

// Gives the values x264 is working with, which can differ from m_param because x264 adjusts what
// it is given. False while the card is coding, as there is no handle then.
bool CX264Encoder::EncoderParameters(x264_param_t& parameters) {
    if (!m_handle) return false;
    x264_encoder_parameters(m_handle, &parameters);
    return true;
}

int CX264Encoder::Encode(const uint8_t* input, int inputLength, uint8_t* output, int outputCapacity,
                         int& frameType) {
    // Set first, so a call that fails early reports "other" rather than an old type.
    frameType = 3;
    if (!m_bOpen || !input || inputLength <= 0 || !output || outputCapacity < 0) return -1;
    try {
        if (m_bHardwareActive)
            return EncodeHardware(input, inputLength, output, outputCapacity, frameType);
        return EncodeSoftware(input, inputLength, output, outputCapacity, frameType);
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CX264Encoder::Encode failed: %s", e.what());
        return -1;
    }
}

int CX264Encoder::EncodeHardware(const uint8_t* input, int inputLength, uint8_t* output,
                                 int outputCapacity, int& frameType) {
    const size_t bytes = size_t(m_nWidth) * m_nHeight * 3 / 2;
    // Converted as I420, which is what the card is told it gets.
    const uint8_t* picture = InputPicture(input, inputLength, false);
    if (!picture) return -1;
    // The input may be the caller's own memory and is const, so the banner goes into a copy.
    if (HasBanner()) {
        m_hardwareInput.assign(picture, picture + bytes);
        uint8_t* y = m_hardwareInput.data();
        // At 640x480 the chroma planes start at bytes 307200 and 384000. YV12 input has V in the
        // first of them, so the two are exchanged for StampBanner, which wants U before V.
        uint8_t* first = y + size_t(m_nWidth) * m_nHeight;
        uint8_t* second = first + size_t(m_nWidth) * m_nHeight / 4;
        const bool yv12 = m_nInputFormat == kPictureYV12;
        StampBanner(y, m_nWidth, yv12 ? second : first, m_nWidth / 2, yv12 ? first : second,
                    m_nWidth / 2);
        picture = m_hardwareInput.data();
    }
    const int coded = m_hardware->Encode(picture, m_nInputFormat == kPictureYV12, output,
                                         outputCapacity, frameType);
    if (coded != v7::media::NvidiaH264Encode::kTimedOut) {
        if (coded > 0) m_bLastKey = frameType == 0;
        return coded;
    }
    // The card never finished the frame: x264 from here on, starting with it.
    m_hardware->Release();
    m_bHardwareActive = false;
    // Cleared before Open, which would otherwise try the card again. That Open also starts the
    // picture numbers from 0.
    m_bHardware = false;
    if (!Open(m_nWidth, m_nHeight, m_nBitrate, m_nInputFormat, m_nFrameRate, m_nKeyInterval, 2,
              true, 0, 0))
        return -1;
    return EncodeSoftware(input, inputLength, output, outputCapacity, frameType);
}

// Fills x264's picture, stamps the banner over it and hands it on. The banner must come after the
// picture, or the copy would cover it.
int CX264Encoder::EncodeSoftware(const uint8_t* input, int inputLength, uint8_t* output,
                                 int outputCapacity, int& frameType) {
    if (!m_handle || !m_bPictureAllocated) return -1;
    const int width = m_nWidth;
    const int height = m_nHeight;
    const size_t luma = size_t(width) * height;
    // A JPEG picture goes into the YV12 picture with its chroma swapped.
    const bool swapChroma = m_nInputFormat == kPictureMJPG;
    x264_image_t& image = m_picture.img;
    const bool converted = m_nInputFormat != kPictureI420 && m_nInputFormat != kPictureYV12;
    if (converted && PacksPicture(image, width, height)) {
        // x264's picture is laid out as one packed 4:2:0 picture: the
        // conversion writes straight into it.
        if (!m_bConvertorReady || !input || inputLength <= 0 ||
            !m_convertor.Convert(input, inputLength, image.plane[0], swapChroma))
            return -1;
    } else {
        const uint8_t* source = InputPicture(input, inputLength, swapChroma);
        if (!source) return -1;
        // Chroma planes are copied in the order they come. That is right for both layouts, because
        // OpenLibrary allocated the picture with the same plane order as the source.
        CopyPlane(source, width, height, image.plane[0], image.i_stride[0]);
        CopyPlane(source + luma, width / 2, height / 2, image.plane[1], image.i_stride[1]);
        CopyPlane(source + luma + luma / 4, width / 2, height / 2, image.plane[2],
                  image.i_stride[2]);
    }
    if (HasBanner()) {
        // The YV12 picture holds V before U.
        const bool yv12 = m_picture.img.i_csp == X264_CSP_YV12;
        StampBanner(image.plane[0], image.i_stride[0], image.plane[yv12 ? 2 : 1],
                    image.i_stride[yv12 ? 2 : 1], image.plane[yv12 ? 1 : 2],
                    image.i_stride[yv12 ? 1 : 2]);
    }
    // x264 chooses the frame type and quantiser itself. The time stamp counts pictures from 0 and
    // comes back with the coded frame, which is how LastPictureNumber can name the picture even
    // when B-frames change the order.
    m_picture.i_type = X264_TYPE_AUTO;
    m_picture.i_qpplus1 = X264_QP_AUTO;
    m_picture.i_pts = m_nPts++;
    return EncodePicture(&m_picture, output, outputCapacity, frameType);
}

// Meant to be called until it gives 0. The null picture tells x264 that no input comes with this
// call, so it codes one it still holds. An error can also come back, as from Encode.
int CX264Encoder::Drain(uint8_t* output, int outputCapacity, int& frameType) {
    frameType = 3;
    if (!m_bOpen || m_bHardwareActive || !m_handle || !output || outputCapacity < 0) return 0;
    try {
        if (x264_encoder_delayed_frames(m_handle) <= 0) return 0;
        return EncodePicture(nullptr, output, outputCapacity, frameType);
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CX264Encoder::Drain failed: %s", e.what());
        return -1;
    }
}

// Codes one picture, or a held one when `picture` is null, and writes its units to `output`. In
// storage mode x264's length-prefixed units go two ways: with start codes to the live stream, and
// as they are, without parameter sets, into m_storage.
int CX264Encoder::EncodePicture(x264_picture_t* picture, uint8_t* output, int outputCapacity,
                                int& frameType) {
    const int width = m_nWidth;
    const int height = m_nHeight;
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int frameSize = x264_encoder_encode(m_handle, &nals, &count, picture, &m_output);
    if (frameSize < 0) return -1;
    const int type = m_output.i_type;
    if (type == X264_TYPE_IDR || type == X264_TYPE_I) {
        frameType = 0;
    } else if (type == X264_TYPE_B || type == X264_TYPE_BREF) {
        frameType = 2;
    } else if (type == X264_TYPE_P) {
        frameType = 1;
    } else {
        frameType = 3;
    }
    // Nothing came out, so the key flag, picture number and storage sample still describe the last
    // coded frame.
    if (frameSize == 0 || count <= 0) return 0;
    m_bLastKey = frameType == 0;
    m_nLastPictureNumber = m_output.i_pts;
    if (m_bStorage) {
        // The sample holds one frame: one that was not taken is replaced here.
        m_storage.clear();
        m_storage.reserve(size_t(width) * height * 4);
        m_bStorageKey = m_bLastKey;
    }

    static constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
    int64_t total = 0;
    bool firstOther = true;
    for (int i = 0; i < count; ++i) {
        const x264_nal_t& nal = nals[i];
        if (nal.i_payload <= 0) continue;
        if (!m_bStorage) {
            total += nal.i_payload;
            // `total` already includes this unit, so the test comes before its bytes are written.
            // With room for 1000 bytes, 900 written and a unit of 200, the result is -3 and the
            // 900 remain in the buffer.
            if (total > outputCapacity) return -3;
            std::memcpy(output + total - nal.i_payload, nal.p_payload, size_t(nal.i_payload));
            continue;
        }
        // The unit must at least hold its 4-byte length, or unitBytes would be negative.
        if (nal.i_payload < 4) return -1;
        const bool parameterSet = nal.i_type == NAL_SPS || nal.i_type == NAL_PPS;
        // Parameter sets and the first other unit get a 4-byte start code, later units a 3-byte
        // one. An SPS of 24 bytes, a PPS of 8 and slices of 1004 and 504, lengths included, give
        // 24 + 8 + 1004 + 503 = 1539 live bytes and a sample of 1508.
        const bool longCode = parameterSet || firstOther;
        if (!parameterSet) firstOther = false;
        const int codeBytes = longCode ? 4 : 3;
        const int unitBytes = nal.i_payload - 4;
        total += codeBytes + unitBytes;
        if (total > outputCapacity) {
            // Without this, TakeStorageSample would hand over half a frame.
            m_storage.clear();
            return -3;
        }
        uint8_t* at = output + total - codeBytes - unitBytes;
        std::memcpy(at, kStartCode + (4 - codeBytes), size_t(codeBytes));
        std::memcpy(at + codeBytes, nal.p_payload + 4, size_t(unitBytes));
        if (!parameterSet)
            m_storage.insert(m_storage.end(), nal.p_payload, nal.p_payload + nal.i_payload);
    }
    return int(total);
}

// Asks x264 for its headers and drops the first 4 bytes of each set, which are a start code or a
// length depending on the mode. Other units are passed over. True needs both sets; on false, one
// buffer and its length may already have been changed.
bool CX264Encoder::GetHeaders(uint8_t* sps, int& spsLength, uint8_t* pps, int& ppsLength) {
    if (!m_bOpen || !sps || !pps) return false;
    if (m_bHardwareActive) return m_hardware->GetHeaders(sps, spsLength, pps, ppsLength);
    if (!m_handle) return false;
    x264_nal_t* nals = nullptr;
    int count = 0;
    if (x264_encoder_headers(m_handle, &nals, &count) < 0) return false;
    bool gotSps = false;
    bool gotPps = false;
    for (int i = 0; i < count; ++i) {
        const x264_nal_t& nal = nals[i];
        if ((nal.i_type != NAL_SPS && nal.i_type != NAL_PPS) || nal.i_payload < 4) continue;
        const int bytes = nal.i_payload - 4;
        int& length = nal.i_type == NAL_SPS ? spsLength : ppsLength;
        if (bytes > length) return false;
        std::memcpy(nal.i_type == NAL_SPS ? sps : pps, nal.p_payload + 4, size_t(bytes));
        length = bytes;
        (nal.i_type == NAL_SPS ? gotSps : gotPps) = true;
    }
    return gotSps && gotPps;
}

int CX264Encoder::TakeStorageSample(std::vector<uint8_t>& sample, bool& keyFrame) {
    if (!m_bStorage || m_storage.empty()) return 0;
    // Swapping moves the sample without copying it. What the caller's vector held before is then
    // cleared, so a second call for the same frame gives 0.
    sample.swap(m_storage);
    m_storage.clear();
    keyFrame = m_bStorageKey;
    return 1;
}

// The size and input format stay, so the picture and convertor are kept. The new values are stored
// before they are tried, and the getters show them even after a failure. Values out of range
// change nothing, while a refusal by the card or x264 ends with the encoder marked as not open.
bool CX264Encoder::Reset(int bitrateKbps, int frameRate, int keyIntervalSeconds) {
    if (!m_bOpen || bitrateKbps < 1 || bitrateKbps > kMaxBitrate || frameRate < 1 ||
        frameRate > kMaxFrameRate || keyIntervalSeconds < 1 || keyIntervalSeconds > kMaxKeyInterval)
        return false;
    try {
        if (m_bHardwareActive) {
            v7::media::NvidiaEncodeSettings settings{m_nWidth,       m_nHeight, bitrateKbps,
                                                     m_nInputFormat, frameRate, keyIntervalSeconds,
                                                     m_bDeblocking};
            m_nBitrate = bitrateKbps;
            m_nFrameRate = frameRate;
            m_nKeyInterval = keyIntervalSeconds;
            if (m_hardware->Reconfigure(settings)) return true;
            V7_LOG_ERROR("video-codec",
                         "the hardware encoder did not take %d kbit/s at %d frames/s: it is closed",
                         bitrateKbps, frameRate);
            m_bOpen = false;
            return false;
        }
        if (m_handle) x264_encoder_close(m_handle);
        // OpenLibrary keeps a handle that is not null, so without this it would go on with the
        // closed one.
        m_handle = nullptr;
        m_nBitrate = bitrateKbps;
        m_nFrameRate = frameRate;
        m_nKeyInterval = keyIntervalSeconds;
        if (Configure() && OpenLibrary()) return true;
        V7_LOG_ERROR("video-codec",
                     "x264 did not reopen at %d kbit/s, %d frames/s: the encoder is closed",
                     bitrateKbps, frameRate);
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-codec", "CX264Encoder::Reset failed: %s", e.what());
    }
    m_bOpen = false;
    return false;
}

void CX264Encoder::ResetSame() {
    (void)Reset(m_nBitrate, m_nFrameRate, m_nKeyInterval);  // Reset logs why it fails
}

// Works on a copy of m_param, so a refused bitrate does not alter the kept settings. False while
// the card is coding, as there is no handle.
bool CX264Encoder::SetBitrate(int bitrateKbps) {
    if (!m_handle || bitrateKbps < 1 || bitrateKbps > kMaxBitrate) return false;
    x264_param_t param = m_param;
    bool done = SetOption(param, "bitrate", std::to_string(bitrateKbps));
    if (done) {
        if (param.rc.i_vbv_buffer_size > 0 && param.rc.i_vbv_max_bitrate > 0) {
            // The maximum is raised when it would fall below the new bitrate: with 1300, a change
            // to 1500 makes it 1950, while 1200 leaves it at 1300.
            if (param.rc.i_vbv_max_bitrate < bitrateKbps)
                param.rc.i_vbv_max_bitrate = int(bitrateKbps * 1.3);
            done = x264_encoder_reconfig(m_handle, &param) == 0;
        } else {
            // Without a VBV x264 keeps the bitrate it was opened with whatever a
            // re-configuration asks: it opens again with the new one.
            x264_encoder_close(m_handle);
            m_handle = nullptr;
            const x264_param_t previous = m_param;
            m_param = param;
            done = OpenLibrary();
            if (!done) {
                // Goes back to the old settings. If they open, the encoder goes on at the old
                // bitrate and the call still gives false; if not, it counts as closed.
                m_param = previous;
                done = false;
                if (!OpenLibrary()) m_bOpen = false;
            }
        }
    }
    if (!done) {
        v7::platform::DebugTrace("x264 bitrate reconfiguration to " + std::to_string(bitrateKbps) +
                                 " kbit/s failed");
        return false;
    }
    v7::platform::DebugTrace("x264 bitrate reconfigured to " + std::to_string(bitrateKbps) +
                             " kbit/s");
    // Kept so that the next change starts from the values now in force, and a later ResetSame
    // holds the new bitrate.
    m_param = param;
    m_nBitrate = bitrateKbps;
    return true;
}
