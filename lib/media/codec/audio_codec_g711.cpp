// G.711 A-law (id 1) and µ-law (id 2): one byte per sample at the caller's rate,
// with no frames and no state; nothing is staged.

#include <cstring>
#include <new>

#include "media/codec/audio_codec_family.h"
#include "media/codec/g711.h"

namespace v7::media {

namespace {

template <uint8_t (*kEncode)(int16_t), int16_t (*kDecode)(uint8_t)>
class CAudioCodec_G711 final : public CAudioCodec {
public:
    explicit CAudioCodec_G711(int codecId) : CAudioCodec(codecId, 16000, 8 * 16000) {}
    ~CAudioCodec_G711() override { Close(); }

    bool Open() override {
        m_nCodecRate = m_nCallerRate;
        m_nBitRate = 8 * m_nCallerRate;
        m_bOpen = true;
        return true;
    }

    void Close() override { m_bOpen = false; }

    // Each sample becomes one byte; an odd last byte is not a sample and is left out.
    int Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) override {
        if (!pcm || pcmBytes <= 0 || !out || !Open()) return kAudioCodecFailed;
        const int samples = pcmBytes / 2;
        if (outCapacity < samples) return kAudioCodecFailed;
        for (int i = 0; i < samples; ++i) {
            int16_t sample;
            std::memcpy(&sample, pcm + 2 * i, 2);
            out[i] = kEncode(sample);
        }
        return samples;
    }

    int Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) override {
        if (!data || dataBytes <= 0 || !pcm || !Open()) return kAudioCodecFailed;
        if (pcmCapacity / 2 < dataBytes) return kAudioCodecFailed;
        for (int i = 0; i < dataBytes; ++i) {
            const int16_t sample = kDecode(data[i]);
            std::memcpy(pcm + 2 * i, &sample, 2);
        }
        return dataBytes * 2;
    }
};

using CAudioCodec_G711A = CAudioCodec_G711<LinearToAlaw, AlawToLinear>;
using CAudioCodec_G711U = CAudioCodec_G711<LinearToUlaw, UlawToLinear>;

}  // namespace

CAudioCodec* NewG711Codec(int codecId) {
    if (codecId == kAudioCodecG711A) return new (std::nothrow) CAudioCodec_G711A(codecId);
    if (codecId == kAudioCodecG711U) return new (std::nothrow) CAudioCodec_G711U(codecId);
    return nullptr;
}

}  // namespace v7::media
