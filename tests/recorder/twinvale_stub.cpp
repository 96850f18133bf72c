// A stand-in for the outside encoder library, built as "twinvale_videocodec.so" for the
// editor's tests: its frames come from x264 set up as the recorder's encoder in storage
// mode (length-prefixed units), its parameter sets are x264's unless a test scripts them.
// Extra exports let a test script the sets and count the encoders opened and the frames
// coded.
#include <cstdint>
#include <cstring>
extern "C" {
#include <x264.h>
}
#include <mutex>
#include <vector>

#include "recorder/outside_video_encoder.h"

namespace {

// Guards the globals below, which the encoders and the exported functions share. The members of an
// encoder are not covered by it.
std::mutex g_mutex;
std::vector<uint8_t> g_sps;
std::vector<uint8_t> g_pps;
bool g_scripted = false;
int g_encoded = 0;
int g_option = 0;
int g_opened = 0;

// One x264 encoder behind the library's interface. Open creates it, Encode codes a picture into
// m_frame and TakeFrame lends that frame out; GetHeaders supplies the parameter sets, which the
// frames leave out.
class StubEncoder final : public ITwinvaleVideoEncoder {
public:
    // The handle and the picture are released separately, because Open can fail after x264 has
    // opened but before the picture is allocated.
    ~StubEncoder() {
        if (m_handle) x264_encoder_close(m_handle);
        if (m_allocated) x264_picture_clean(&m_picture);
    }
    void Reserved1() override {}
    bool Open(int width, int height, int bitRate, int, int frameRate, int keyInterval, int, int,
              int, int) override {
        x264_param_t param;
        // "zerolatency" turns off lookahead and B-frames, so a picture's frame comes back from the
        // same call that submits it.
        if (x264_param_default_preset(&param, "faster", "zerolatency") < 0) return false;
        param.i_threads = X264_THREADS_AUTO;
        param.i_fps_num = uint32_t(frameRate);
        param.i_fps_den = 1;
        // The interval is multiplied by the frame rate because x264 counts frames: 15 fps with an
        // interval of 4 allows at most 60 frames between key frames.
        param.i_keyint_max = frameRate * keyInterval;
        param.i_keyint_min = frameRate;
        param.i_width = width;
        param.i_height = height;
        param.i_csp = X264_CSP_I420;
        param.rc.i_rc_method = X264_RC_ABR;
        param.rc.f_rate_tolerance = 0.6f;
        // x264 takes kilobits per second; a bitRate of 1000 sets a target of 880.
        param.rc.i_bitrate = int(bitRate * 0.88);
        param.rc.i_vbv_max_bitrate = int(bitRate * 1.3);
        param.rc.f_rf_constant_max = 100.0f;
        param.analyse.b_transform_8x8 = 0;
        param.b_cabac = 0;
        // Without Annex B each unit starts with a 4-byte length instead of a start code;
        // GetHeaders relies on that when it skips 4 bytes. Without repeated headers the key frames
        // do not carry the parameter sets.
        param.b_annexb = 0;
        param.b_repeat_headers = 0;
        m_handle = x264_encoder_open(&param);
        if (!m_handle) return false;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            ++g_opened;
        }
        if (x264_picture_alloc(&m_picture, X264_CSP_I420, width, height) < 0) return false;
        m_allocated = true;
        m_width = width;
        m_height = height;
        return true;
    }
    void Reserved3() override {}
    int Encode(const uint8_t* picture, int pictureSize, uint8_t*, int*, int* notKey) override {
        // An I420 picture takes one and a half bytes per pixel: 320x240 needs 115200, which is
        // 76800 of luma followed by two chroma planes of 19200 each.
        if (!m_handle || pictureSize < m_width * m_height * 3 / 2) return 0;
        const int luma = m_width * m_height;
        std::memcpy(m_picture.img.plane[0], picture, size_t(luma));
        std::memcpy(m_picture.img.plane[1], picture + luma, size_t(luma / 4));
        std::memcpy(m_picture.img.plane[2], picture + luma + luma / 4, size_t(luma / 4));
        // Time stamps count pictures, one tick each, as x264 expects them to rise from picture to
        // picture.
        m_picture.i_pts = m_pts++;
        x264_nal_t* nals = nullptr;
        int count = 0;
        x264_picture_t out;
        const int size = x264_encoder_encode(m_handle, &nals, &count, &m_picture, &out);
        if (size <= 0) return 0;
        m_frame.clear();
        for (int i = 0; i < count; ++i) {
            // Parameter sets reach the caller through GetHeaders only; the other units, such as
            // slices, stay in the frame.
            if (nals[i].i_type == NAL_SPS || nals[i].i_type == NAL_PPS) continue;
            // The payloads belong to x264 and last only until its next call, so they are copied.
            m_frame.insert(m_frame.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
        }
        m_key = out.b_keyframe != 0;
        // The flag is inverted for the caller: 0 marks a key frame.
        if (notKey) *notKey = m_key ? 0 : 1;
        std::lock_guard<std::mutex> lock(g_mutex);
        ++g_encoded;
        return 1;
    }
    bool GetHeaders(uint8_t* sps, int* spsLength, uint8_t* pps, int* ppsLength) override {
        std::vector<uint8_t> s;
        std::vector<uint8_t> p;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            // The scripted sets are copied under the lock, which is released before x264 is
            // called.
            if (g_scripted) {
                s = g_sps;
                p = g_pps;
            }
        }
        // An empty scripted SPS also leads here, and then both sets come from x264.
        if (s.empty() && m_handle) {
            x264_nal_t* nals = nullptr;
            int count = 0;
            if (x264_encoder_headers(m_handle, &nals, &count) < 0) return false;
            for (int i = 0; i < count; ++i) {
                // Each unit behind its 4-byte length and its 1-byte header kept.
                std::vector<uint8_t>& to = nals[i].i_type == NAL_SPS ? s : p;
                if (nals[i].i_type != NAL_SPS && nals[i].i_type != NAL_PPS) continue;
                to.assign(nals[i].p_payload + 4, nals[i].p_payload + nals[i].i_payload);
            }
        }
        // The lengths work both ways: they bring in the room in each buffer and take out the bytes
        // written. If either set does not fit, neither buffer is touched.
        if (int(s.size()) > *spsLength || int(p.size()) > *ppsLength) return false;
        std::memcpy(sps, s.data(), s.size());
        std::memcpy(pps, p.data(), p.size());
        *spsLength = int(s.size());
        *ppsLength = int(p.size());
        return true;
    }
    void SetOption(int option) override {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The value is only kept for TwinvaleStubOption to report; it does not change the coding.
        g_option = option;
    }
    bool TakeFrame(const uint8_t** data, int* length, bool* key) override {
        // The caller borrows m_frame's memory, which holds until the next Encode or the encoder's
        // release.
        if (m_frame.empty()) return false;
        *data = m_frame.data();
        *length = int(m_frame.size());
        *key = m_key;
        return true;
    }

private:
    x264_t* m_handle = nullptr;
    x264_picture_t m_picture{};
    bool m_allocated = false;
    int m_width = 0;
    int m_height = 0;
    int64_t m_pts = 0;
    std::vector<uint8_t> m_frame;
    bool m_key = false;
};

}  // namespace

extern "C" {

// C linkage keeps the name unmangled and default visibility exports it, so the loader can find it
// by that name.
__attribute__((visibility("default"))) ITwinvaleVideoEncoder* CreateTwinvaleVideoEncoder() {
    return new StubEncoder();
}

__attribute__((visibility("default"))) void ReleaseTwinvaleVideoEncoder(
    ITwinvaleVideoEncoder* encoder) {
    // Deleting here returns the memory through the library that allocated it, and through the
    // concrete type, so ~StubEncoder runs. A null pointer does nothing.
    delete static_cast<StubEncoder*>(encoder);
}

// Scripted parameter sets (null: x264's own again).
__attribute__((visibility("default"))) void TwinvaleStubScript(const uint8_t* sps, int spsLength,
                                                               const uint8_t* pps, int ppsLength) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Both sets must be given; with one of them null the other is stored, but GetHeaders does not
    // use it.
    g_scripted = sps != nullptr && pps != nullptr;
    // For a null pointer the range is null to null, which is empty and clears the stored set.
    g_sps.assign(sps, sps ? sps + spsLength : sps);
    g_pps.assign(pps, pps ? pps + ppsLength : pps);
}

__attribute__((visibility("default"))) int TwinvaleStubEncodedFrames() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The total covers all encoders and is not reset, so a test that wants its own count has to
    // take the difference between two readings.
    return g_encoded;
}

__attribute__((visibility("default"))) int TwinvaleStubOption() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_option;
}

// Encoders opened so far.
__attribute__((visibility("default"))) int TwinvaleStubOpened() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_opened;
}

}  // extern "C"
