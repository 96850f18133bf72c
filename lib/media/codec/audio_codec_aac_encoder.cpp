// The AAC encoder (id 22): FFmpeg's own AAC-LC encoder at the caller's rate and
// the codec's bit rate, 1,024-sample frames, each coded frame written behind an
// ADTS header of ours.

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cstring>
#include <new>

#include "media/codec/adts_header.h"
#include "media/codec/audio_codec_family.h"
#include "media/codec/audio_frames.h"
#include "media/codec/ffmpeg_codec.h"

namespace v7::media {

namespace {

class CAudioCodec_AACEncoder final : public CAudioCodec {
public:
    explicit CAudioCodec_AACEncoder(int codecId) : CAudioCodec(codecId, 16000, 16000) {}
    ~CAudioCodec_AACEncoder() override { Close(); }

    bool Open() override;
    void Close() override;
    int Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) override;
    int Decode(const uint8_t*, int, uint8_t*, int) override { return kAudioCodecFailed; }

private:
    int EncodeFrame(const uint8_t* pcm, uint8_t* out, int room);

    CodecContextPtr m_pEncoder;
    FramePtr m_pFrame;
    PacketPtr m_pPacket;
    int64_t m_nNextPts = 0;
};

bool CAudioCodec_AACEncoder::Open() {
    if (m_bOpen) return true;
    m_nCodecRate = m_nCallerRate;
    if (m_nChannels < 1 || m_nChannels > 7 || AdtsRateIndex(m_nCodecRate) < 0) return false;
    // Mid/side stays the encoder's choice, the bandwidth too; no temporal noise shaping.
    m_pEncoder = OpenCodecContext(avcodec_find_encoder_by_name("aac"),
                                  [this](AVCodecContext& context) {
                                      context.sample_rate = m_nCodecRate;
                                      av_channel_layout_default(&context.ch_layout, m_nChannels);
                                      context.sample_fmt = AV_SAMPLE_FMT_FLTP;
                                      context.bit_rate = m_nBitRate;
                                      context.profile = FF_PROFILE_AAC_LOW;
                                      context.time_base = AVRational{1, m_nCodecRate};
                                  },
                                  {{"aac_tns", "0"}});
    m_pFrame.reset(av_frame_alloc());
    m_pPacket.reset(av_packet_alloc());
    if (!m_pEncoder || !m_pFrame || !m_pPacket || m_pEncoder->frame_size <= 0 ||
        !AllocateStaging()) {
        Close();
        return false;
    }
    m_nInputSamples = m_pEncoder->frame_size;
    m_nFrameSize = m_nInputSamples;
    m_pFrame->nb_samples = m_nInputSamples;
    m_pFrame->format = AV_SAMPLE_FMT_FLTP;
    m_pFrame->sample_rate = m_nCodecRate;
    if (av_channel_layout_copy(&m_pFrame->ch_layout, &m_pEncoder->ch_layout) < 0 ||
        av_frame_get_buffer(m_pFrame.get(), 0) < 0) {
        Close();
        return false;
    }
    m_nNextPts = 0;
    m_bOpen = true;
    return true;
}

void CAudioCodec_AACEncoder::Close() {
    m_pEncoder.reset();
    m_pFrame.reset();
    m_pPacket.reset();
    FreeStaging();
    m_bOpen = false;
}

// The encoder holds its first frames back (it looks ahead): a frame that gives no
// coded frame yet is normal, and the frames after it are coded all the same.
int CAudioCodec_AACEncoder::Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out,
                                   int outCapacity) {
    if (!pcm || pcmBytes <= 0 || !out || outCapacity < 0 || !Open()) return kAudioCodecFailed;
    int written = 0;
    return CodeWholeFrames(m_encodeStaging, pcm, pcmBytes, m_nInputSamples * m_nChannels * 2,
                           [&](const uint8_t* frame) {
                               const int n =
                                   EncodeFrame(frame, out + written, outCapacity - written);
                               if (n > 0) written += n;
                               return n;
                           });
}

// One frame of PCM in; the coded frames it lets out, each behind its header: the
// bytes written, or -1 when one would not fit in `room` or the encoder fails.
int CAudioCodec_AACEncoder::EncodeFrame(const uint8_t* pcm, uint8_t* out, int room) {
    if (av_frame_make_writable(m_pFrame.get()) < 0) return kAudioCodecFailed;
    S16ToPlanarFloat(pcm, m_nInputSamples, m_nChannels, m_pFrame.get());
    m_pFrame->pts = m_nNextPts;
    m_nNextPts += m_nInputSamples;
    if (avcodec_send_frame(m_pEncoder.get(), m_pFrame.get()) < 0) return kAudioCodecFailed;
    int written = 0;
    for (;;) {
        const int received = avcodec_receive_packet(m_pEncoder.get(), m_pPacket.get());
        if (received == AVERROR(EAGAIN)) break;
        if (received < 0) return kAudioCodecFailed;
        const int size = m_pPacket->size;
        const bool fits = size <= room - written - kAdtsHeaderBytes &&
                          WriteAdtsHeader(out + written, m_nCodecRate, m_nChannels, size);
        if (fits) {
            std::memcpy(out + written + kAdtsHeaderBytes, m_pPacket->data,
                        static_cast<size_t>(size));
            written += kAdtsHeaderBytes + size;
        }
        av_packet_unref(m_pPacket.get());
        if (!fits) return kAudioCodecFailed;
    }
    return written;
}

}  // namespace

CAudioCodec* NewAacEncoder(int codecId) {
    return codecId == kAudioCodecAACEncoder ? new (std::nothrow) CAudioCodec_AACEncoder(codecId)
                                            : nullptr;
}

}  // namespace v7::media
