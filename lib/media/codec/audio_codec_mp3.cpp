// MP3 (id 21): LAME encodes at an average 32 kbit/s, mono, 16000 Hz out (LAME
// resamples a caller rate of its own), and LAME's decoder reads MP3 back.

#include <lame/lame.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

#include "media/codec/audio_codec_family.h"
#include "media/codec/audio_frames.h"

namespace v7::media {

namespace {

// How LAME chooses its bit rate.
enum RateMode { kConstantRate = 0, kAverageRate = 1, kVariableRate = 2 };

// One MP3 frame has at most 1,152 samples per channel; the decoder hands out one
// frame per call.
constexpr int kDecodeSamples = 11520;

// Coded bytes the decoder may take in without a frame coming out before it is
// made again: MP3 frames are at most a few kilobytes, and input without any frame
// in it would otherwise pile up inside it.
constexpr long kMaxBytesWithoutFrame = 256 * 1024;

// The "more, please" answers a fresh decoder may give in one call before its
// first frame (a tag frame, then the first header).
constexpr int kStartWaits = 3;

void Quiet(const char* /*format*/, va_list /*arguments*/) {}

class CAudioCodec_MP3 final : public CAudioCodec {
public:
    explicit CAudioCodec_MP3(int codecId) : CAudioCodec(codecId, 16000, 32000) {}
    ~CAudioCodec_MP3() override {
        Close();
        ReleaseEncoder();
        ReleaseDecoder();
    }

    bool Open() override;
    void Close() override;
    int Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) override;
    int Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) override;

private:
    bool MakeDecoder();
    void ReleaseEncoder();
    int64_t WorstCaseBytes(int64_t samples) const;
    void ReleaseDecoder();

    int m_nRateMode = kAverageRate;
    int m_nInputRate = 16000;  // the caller's rate, taken by the first Encode; LAME resamples it
    lame_t m_pEncoder = nullptr;
    hip_t m_pDecoder = nullptr;
    long m_nBytesWithoutFrame = 0;
    bool m_bDecodedAny = false;             // whether this decoder has given samples yet
    std::unique_ptr<int16_t[]> m_pFrame;    // one input frame, its channels interleaved
    std::unique_ptr<int16_t[]> m_pLeftOut;  // decoded samples, made with the decoder
    std::unique_ptr<int16_t[]> m_pRightOut;
};

bool CAudioCodec_MP3::Open() {
    if (m_bOpen) return true;
    ReleaseEncoder();
    m_pEncoder = lame_init();
    if (!m_pEncoder) return false;
    const int kbps = std::clamp(m_nBitRate / 1000, 8, 320);
    if (m_nRateMode == kConstantRate) {
        lame_set_VBR(m_pEncoder, vbr_off);
        lame_set_brate(m_pEncoder, kbps);
    } else if (m_nRateMode == kAverageRate) {
        lame_set_VBR(m_pEncoder, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(m_pEncoder, kbps);
    } else {
        lame_set_VBR(m_pEncoder, vbr_default);
    }
    lame_set_in_samplerate(m_pEncoder, m_nInputRate);
    lame_set_out_samplerate(m_pEncoder, m_nCodecRate);
    lame_set_num_channels(m_pEncoder, m_nChannels);
    lame_set_mode(m_pEncoder, m_nChannels == 1 ? MONO : STEREO);
    // A stream of packets, not a file: no tag frame in front of the audio that
    // nobody would come back to fill in.
    lame_set_bWriteVbrTag(m_pEncoder, 0);
    lame_set_write_id3tag_automatic(m_pEncoder, 0);
    lame_set_errorf(m_pEncoder, Quiet);
    lame_set_debugf(m_pEncoder, Quiet);
    lame_set_msgf(m_pEncoder, Quiet);
    if (lame_init_params(m_pEncoder) < 0) {
        ReleaseEncoder();
        return false;
    }
    m_nFrameSize = lame_get_framesize(m_pEncoder);
    if (m_nFrameSize > 0)
        m_pFrame.reset(new (std::nothrow) int16_t[static_cast<size_t>(m_nFrameSize * m_nChannels)]);
    if (!m_pFrame || !AllocateStaging()) {
        Close();
        return false;
    }
    m_bOpen = true;
    return true;
}

// The encoder and the decoder stay until the codec goes; a new Open makes a new
// encoder.
void CAudioCodec_MP3::Close() {
    m_pFrame.reset();
    FreeStaging();
    m_bOpen = false;
}

void CAudioCodec_MP3::ReleaseEncoder() {
    if (m_pEncoder) lame_close(m_pEncoder);
    m_pEncoder = nullptr;
}

void CAudioCodec_MP3::ReleaseDecoder() {
    if (m_pDecoder) hip_decode_exit(m_pDecoder);
    m_pDecoder = nullptr;
}

// LAME's own bound on what `samples` samples per channel may code into at most:
// 1.25 bytes a sample and room for the bits it holds back.
int64_t CAudioCodec_MP3::WorstCaseBytes(int64_t samples) const {
    // Below its output rate LAME makes more samples than it is given.
    const int64_t upsampling =
        m_nInputRate > 0 ? std::max<int64_t>(1, (m_nCodecRate + m_nInputRate - 1) / m_nInputRate)
                         : 1;
    return (samples * upsampling * 5 + 3) / 4 + 7200;
}

// LAME takes a frame's samples into its own buffer before it finds out that the
// coded bytes do not fit, and then keeps them: the next frames would run past
// that buffer. So the room for every whole frame of the call is asked for before
// LAME sees any of them, and a call refused for want of it takes nothing: the
// staged bytes stay and the caller may hand the same input again.
int CAudioCodec_MP3::Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) {
    if (!pcm || pcmBytes <= 0 || !out || outCapacity < 0) return kAudioCodecFailed;
    if (!m_bOpen) {
        m_nInputRate = m_nCallerRate;
        if (!Open()) return kAudioCodecFailed;
    }
    const int frameBytes = m_nFrameSize * m_nChannels * 2;
    const long long frames = WholeFrames(m_encodeStaging, pcmBytes, frameBytes);
    if (frames > 0 && outCapacity < WorstCaseBytes(frames * m_nFrameSize)) return kAudioCodecFailed;
    int written = 0;
    bool broken = false;
    const int result =
        CodeWholeFrames(m_encodeStaging, pcm, pcmBytes, frameBytes, [&](const uint8_t* frame) {
            // Room 0 would mean "unlimited" to LAME.
            const int room = outCapacity - written;
            if (room <= 0) {
                broken = true;
                return static_cast<int>(kAudioCodecFailed);
            }
            std::memcpy(m_pFrame.get(), frame, static_cast<size_t>(frameBytes));
            int n = 0;
            if (m_nChannels == 1) {
                // The second channel is not read with one input channel.
                n = lame_encode_buffer(m_pEncoder, m_pFrame.get(), m_pFrame.get(), m_nFrameSize,
                                       out + written, room);
            } else {
                n = lame_encode_buffer_interleaved(m_pEncoder, m_pFrame.get(), m_nFrameSize,
                                                   out + written, room);
            }
            if (n < 0 || n > room) {
                broken = true;
                return static_cast<int>(kAudioCodecFailed);
            }
            written += n;
            return n;
        });
    if (broken) {
        // A LAME that refused within its own bound holds samples it will not let
        // go of: the next call starts a new one rather than feed this one more.
        Close();
        ReleaseEncoder();
    }
    return result;
}

bool CAudioCodec_MP3::MakeDecoder() {
    m_pDecoder = hip_decode_init();
    if (!m_pDecoder) return false;
    hip_set_errorf(m_pDecoder, Quiet);
    hip_set_debugf(m_pDecoder, Quiet);
    hip_set_msgf(m_pDecoder, Quiet);
    m_nBytesWithoutFrame = 0;
    m_bDecodedAny = false;
    return true;
}

// The decoder takes the whole input at once and gives one frame per call until
// it needs more. Nothing is staged here: the decoder keeps its own partial frame.
int CAudioCodec_MP3::Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) {
    if (!data || dataBytes <= 0) return kAudioCodecNoRoom;
    if (dataBytes > kStagingBytes) return kAudioCodecStagingFull;
    if (!pcm || pcmCapacity < 0) return kAudioCodecFailed;
    if (!m_pDecoder && !MakeDecoder()) return kAudioCodecNoDecoder;
    if (!m_bOpen && !Open()) return kAudioCodecNoDecoder;
    if (!m_pLeftOut) {
        m_pLeftOut.reset(new (std::nothrow) int16_t[kDecodeSamples]);
        m_pRightOut.reset(new (std::nothrow) int16_t[kDecodeSamples]);
        if (!m_pLeftOut || !m_pRightOut) {
            m_pLeftOut.reset();
            return kAudioCodecNoDecoder;
        }
    }
    unsigned char* input = const_cast<uint8_t*>(data);
    size_t inputBytes = static_cast<size_t>(dataBytes);
    m_nBytesWithoutFrame += dataBytes;
    int written = 0;
    int waits = 0;
    for (;;) {
        const int samples =
            hip_decode1(m_pDecoder, input, inputBytes, m_pLeftOut.get(), m_pRightOut.get());
        inputBytes = 0;  // later calls only drain what the decoder holds
        if (samples == 0) {
            // Before its first frame the decoder asks for more after a tag frame
            // and after the first header, though it may hold whole frames already.
            if (!m_bDecodedAny && ++waits < kStartWaits) continue;
            break;
        }
        if (samples < 0) {
            written = samples;
            break;
        }
        m_bDecodedAny = true;
        m_nBytesWithoutFrame = 0;
        const int bytes = samples * m_nChannels * 2;
        if (samples > kDecodeSamples || bytes > pcmCapacity - written) return kAudioCodecFailed;
        if (m_nChannels == 1) {
            std::memcpy(pcm + written, m_pLeftOut.get(), static_cast<size_t>(samples) * 2);
        } else {
            for (int i = 0; i < samples; ++i) {
                std::memcpy(pcm + written + 4 * i, &m_pLeftOut[i], 2);
                std::memcpy(pcm + written + 4 * i + 2, &m_pRightOut[i], 2);
            }
        }
        written += bytes;
    }
    if (m_nBytesWithoutFrame > kMaxBytesWithoutFrame) {
        ReleaseDecoder();  // the next Decode starts a fresh one
    }
    return written;  // or the decoder's own negative result
}

}  // namespace

CAudioCodec* NewMp3Codec(int codecId) {
    return codecId == kAudioCodecMP3 ? new (std::nothrow) CAudioCodec_MP3(codecId) : nullptr;
}

}  // namespace v7::media
