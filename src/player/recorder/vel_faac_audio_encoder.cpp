/*
 * Turns interleaved 16-bit PCM into AAC frames through an FFmpeg encoder context. Open prepares
 * the context with one frame and one packet that every Encode reuses; Encode converts the samples,
 * sends them and copies the coded bytes into a malloc buffer. TakeOutput passes that buffer to the
 * caller and has to come before the next Encode, which discards whatever was not taken. Close puts
 * the object back to its unopened state.
 */
#include "recorder/vel_faac_audio_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <cstdlib>
#include <cstring>

#include "media/codec/ffmpeg_codec.h"

using v7::media::CodecContextPtr;
using v7::media::FramePtr;
using v7::media::PacketPtr;

// Defined here to keep FFmpeg's types out of the header, which is why the constructor and
// destructor are also defined in this file, where the type is complete.
struct CVelFAACAudioEncoder::Codec {
    CodecContextPtr context;
    FramePtr frame;
    PacketPtr packet;
    int64_t nextPts = 0;
};

CVelFAACAudioEncoder::CVelFAACAudioEncoder() = default;

CVelFAACAudioEncoder::~CVelFAACAudioEncoder() { Close(); }

bool CVelFAACAudioEncoder::Open(int sampleRate, int bitRatePerChannel, int channels) {
    // Closing first means that a failed Open leaves the object closed, not on its former settings.
    Close();
    if (sampleRate <= 0 || bitRatePerChannel <= 0 || channels < 1 || channels > 8) return false;
    auto codec = std::make_unique<Codec>();
    codec->context = v7::media::OpenCodecContext(
        avcodec_find_encoder_by_name("aac"),
        [&](AVCodecContext& context) {
            context.sample_rate = sampleRate;
            av_channel_layout_default(&context.ch_layout, channels);
            context.sample_fmt = AV_SAMPLE_FMT_FLTP;
            // FFmpeg takes the rate of the whole stream: 64000 per channel with 2 channels gives
            // 128000.
            context.bit_rate = static_cast<int64_t>(bitRatePerChannel) * channels;
            context.profile = FF_PROFILE_AAC_LOW;
            // One tick is one sample, so the time stamps sent by Encode simply count samples: 0,
            // 1024, 2048.
            context.time_base = AVRational{1, sampleRate};
        },
        {{"aac_tns", "0"}});
    codec->frame.reset(av_frame_alloc());
    codec->packet.reset(av_packet_alloc());
    if (!codec->context || !codec->frame || !codec->packet || codec->context->frame_size <= 0)
        return false;
    AVFrame* frame = codec->frame.get();
    // Sample count, format and channel layout must be set before av_frame_get_buffer, which sizes
    // the buffers from them.
    frame->nb_samples = codec->context->frame_size;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = sampleRate;
    if (av_channel_layout_copy(&frame->ch_layout, &codec->context->ch_layout) < 0 ||
        av_frame_get_buffer(frame, 0) < 0)
        return false;
    const AVCodecContext& context = *codec->context;
    if (context.extradata != nullptr && context.extradata_size > 0)
        m_decoderConfig.assign(context.extradata, context.extradata + context.extradata_size);
    // Nothing can be refused from here on, so the members describe an encoder that did open.
    m_nSampleRate = sampleRate;
    m_nChannels = channels;
    m_nFrameSamples = context.frame_size;
    // An AAC frame holds at most 6144 bits per channel.
    m_nMaxOutput = static_cast<size_t>(768 * channels);
    m_pCodec = std::move(codec);
    return true;
}

void CVelFAACAudioEncoder::Close() {
    m_pCodec.reset();
    std::free(m_pOutput);
    m_pOutput = nullptr;
    m_nOutputLength = 0;
    m_decoderConfig.clear();
    m_nSampleRate = 0;
    m_nChannels = 0;
    m_nFrameSamples = 0;
    m_nMaxOutput = 0;
}

void CVelFAACAudioEncoder::GetDecoderConfig(const uint8_t** data, size_t* length) const {
    *data = m_decoderConfig.empty() ? nullptr : m_decoderConfig.data();
    *length = m_decoderConfig.size();
}

bool CVelFAACAudioEncoder::Encode(const int16_t* samples, int samplesPerChannel) {
    // Only whole frames are taken; a shorter last piece has to be filled up by the caller.
    if (!m_pCodec || samples == nullptr || samplesPerChannel != m_nFrameSamples) return false;
    std::free(m_pOutput);
    // Zeroed before anything can fail, so that TakeOutput reports no frame after a failed call.
    m_nOutputLength = 0;
    // 6144 bits are 768 bytes, so stereo gets 1536 bytes.
    m_pOutput = static_cast<uint8_t*>(std::malloc(m_nMaxOutput));
    if (m_pOutput == nullptr) return false;
    AVFrame* frame = m_pCodec->frame.get();
    // The encoder may still hold a reference to the samples sent last time; this gives the frame
    // buffers of its own before they are overwritten.
    if (av_frame_make_writable(frame) < 0) return false;
    v7::media::S16ToPlanarFloat(reinterpret_cast<const uint8_t*>(samples), m_nFrameSamples,
                                m_nChannels, frame);
    frame->pts = m_pCodec->nextPts;
    m_pCodec->nextPts += m_nFrameSamples;
    if (avcodec_send_frame(m_pCodec->context.get(), frame) < 0) return false;
    AVPacket* packet = m_pCodec->packet.get();
    bool produced = false;
    // Reads until the encoder has nothing more to give, because packets left inside could make it
    // refuse the next frame.
    for (;;) {
        const int received = avcodec_receive_packet(m_pCodec->context.get(), packet);
        if (received < 0) break;  // EAGAIN: the encoder wants more frames first
        // One frame in gives at most one frame out; a second one would only come after
        // a stall, and it is kept whole rather than cut.
        if (!produced && packet->size > 0 && static_cast<size_t>(packet->size) <= m_nMaxOutput) {
            std::memcpy(m_pOutput, packet->data, static_cast<size_t>(packet->size));
            m_nOutputLength = static_cast<size_t>(packet->size);
            produced = true;
        }
        av_packet_unref(packet);
    }
    return produced;
}

bool CVelFAACAudioEncoder::TakeOutput(uint8_t** data, size_t* length, int* samples) {
    // The length decides, not the pointer: Encode allocates before it knows whether a packet will
    // come, so an unused buffer can be waiting here.
    if (m_nOutputLength == 0) {
        std::free(m_pOutput);
        m_pOutput = nullptr;
        *data = nullptr;
        *length = 0;
        *samples = 0;
        return true;
    }
    *data = m_pOutput;
    *length = m_nOutputLength;
    *samples = m_nFrameSamples;
    // The buffer now belongs to the caller; forgetting it keeps Encode and Close from freeing it a
    // second time.
    m_pOutput = nullptr;
    m_nOutputLength = 0;
    return true;
}
