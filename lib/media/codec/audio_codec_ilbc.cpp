// iLBC in its 20 ms (id 9: 160 samples in 38 bytes) and 30 ms (id 10: 240
// samples in 50 bytes) modes at 8000 Hz. Decoding runs on FFmpeg's iLBC decoder.
// Encoding is not available: Debian has no iLBC encoder (FFmpeg's only one wraps
// libilbc, which Debian does not carry), so Encode fails and says so once.

#include <new>
#include <string>

#include "media/codec/audio_codec_family.h"
#include "media/codec/audio_frames.h"
#include "media/codec/audio_resample.h"
#include "media/codec/ffmpeg_codec.h"
#include "platform/core/debug_trace.h"

namespace v7::media {

namespace {

class CAudioCodec_iLBC final : public CAudioCodec {
public:
    CAudioCodec_iLBC(int codecId, int modeMs)
        : CAudioCodec(codecId, 8000, modeMs == 20 ? 15200 : 13333), m_nModeMs(modeMs) {
        m_nCallerRate = 8000;
    }
    ~CAudioCodec_iLBC() override { Close(); }

    bool Open() override;
    void Close() override;
    int Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) override;
    int Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) override;

private:
    // Bytes of one coded frame: 38 in the 20 ms mode, 50 in the 30 ms one.
    int CodedFrameBytes() const { return m_nModeMs == 20 ? 38 : 50; }
    int DecodeFrame(const uint8_t* coded, uint8_t* pcm);

    const int m_nModeMs;
    bool m_bEncodeRefusalTraced = false;
    CodecContextPtr m_pDecoder;
    FramePtr m_pFrame;
    PacketPtr m_pPacket;
    FrameResampler m_resampler;
};

bool CAudioCodec_iLBC::Open() {
    if (m_bOpen) return true;
    m_nFrameSize = m_nModeMs == 20 ? 160 : 240;
    m_pDecoder =
        OpenCodecContext(avcodec_find_decoder(AV_CODEC_ID_ILBC), [this](AVCodecContext& context) {
            context.block_align = CodedFrameBytes();  // tells the decoder its mode
            context.sample_rate = m_nCodecRate;
            av_channel_layout_default(&context.ch_layout, 1);
        });
    m_pFrame.reset(av_frame_alloc());
    m_pPacket.reset(av_packet_alloc());
    if (!m_pDecoder || !m_pFrame || !m_pPacket || !AllocateStaging() ||
        !m_resampler.Prepare(m_nCallerRate, m_nCodecRate, m_nFrameSize)) {
        Close();
        return false;
    }
    m_bOpen = true;
    return true;
}

void CAudioCodec_iLBC::Close() {
    m_pDecoder.reset();
    m_pFrame.reset();
    m_pPacket.reset();
    m_resampler.Free();
    FreeStaging();
    m_bOpen = false;
}

int CAudioCodec_iLBC::Encode(const uint8_t* /*pcm*/, int /*pcmBytes*/, uint8_t* /*out*/,
                             int /*outCapacity*/) {
    if (!m_bEncodeRefusalTraced) {
        m_bEncodeRefusalTraced = true;
        v7::platform::DebugTrace(
            "iLBC: encoding is not available in this build (no iLBC encoder on this system); "
            "codec " +
            std::to_string(CodecId()) + " only decodes");
    }
    return kAudioCodecFailed;
}

// Every whole frame of the input is decoded, or none: when the room cannot take
// them all the result is -3 and nothing is taken from the input.
int CAudioCodec_iLBC::Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) {
    if (!data || dataBytes <= 0 || !pcm || pcmCapacity < 0 || !Open()) return kAudioCodecFailed;
    if (WholeFrames(m_decodeStaging, dataBytes, CodedFrameBytes()) *
            m_resampler.CallerFrameBytes() >
        pcmCapacity) {
        return kAudioCodecNoRoom;
    }
    int written = 0;
    return CodeWholeFrames(m_decodeStaging, data, dataBytes, CodedFrameBytes(),
                           [&](const uint8_t* coded) {
                               const int n = DecodeFrame(coded, pcm + written);
                               if (n > 0) written += n;
                               return n;
                           });
}

// One coded frame into one frame of caller PCM: its bytes, or -1.
int CAudioCodec_iLBC::DecodeFrame(const uint8_t* coded, uint8_t* pcm) {
    // FFmpeg copies a packet that does not own its bytes, with the padding its
    // readers need.
    m_pPacket->data = const_cast<uint8_t*>(coded);
    m_pPacket->size = CodedFrameBytes();
    const int sent = avcodec_send_packet(m_pDecoder.get(), m_pPacket.get());
    m_pPacket->data = nullptr;
    m_pPacket->size = 0;
    if (sent < 0) return kAudioCodecFailed;
    int written = 0;
    for (;;) {
        const int received = avcodec_receive_frame(m_pDecoder.get(), m_pFrame.get());
        if (received == AVERROR(EAGAIN)) break;
        if (received < 0) return kAudioCodecFailed;
        const bool whole = m_pFrame->nb_samples == m_nFrameSize &&
                           m_pFrame->format == AV_SAMPLE_FMT_S16 && written == 0;
        if (whole)
            written =
                m_resampler.ToCaller(reinterpret_cast<const int16_t*>(m_pFrame->data[0]), pcm);
        av_frame_unref(m_pFrame.get());
        if (!whole) return kAudioCodecFailed;
    }
    return written > 0 ? written : static_cast<int>(kAudioCodecFailed);
}

}  // namespace

CAudioCodec* NewIlbcCodec(int codecId) {
    if (codecId == kAudioCodecILBC20) return new (std::nothrow) CAudioCodec_iLBC(codecId, 20);
    if (codecId == kAudioCodecILBC30) return new (std::nothrow) CAudioCodec_iLBC(codecId, 30);
    return nullptr;
}

}  // namespace v7::media
