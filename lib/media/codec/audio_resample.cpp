#include "media/codec/audio_resample.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace v7::media {

int16_t MeanOf(int16_t a, int16_t b) {
    // The sum fits an int; integer division rounds toward zero.
    return static_cast<int16_t>((static_cast<int>(a) + static_cast<int>(b)) / 2);
}

void UpsampleTwice(const int16_t* in, int count, int16_t* out) {
    if (count <= 0) return;
    for (int i = 0; i + 1 < count; ++i) {
        out[2 * i] = in[i];
        out[2 * i + 1] = MeanOf(in[i], in[i + 1]);
    }
    out[2 * count - 2] = in[count - 1];
    if (count == 1) {
        out[1] = in[0];
        return;
    }
    const int next =
        2 * static_cast<int>(out[2 * count - 2]) - static_cast<int>(out[2 * count - 3]);
    out[2 * count - 1] = static_cast<int16_t>(std::clamp(next, -32768, 32767));
}

void DownsampleHalf(const int16_t* in, int count, int16_t* out) {
    for (int i = 0; i < count / 2; ++i) out[i] = MeanOf(in[2 * i], in[2 * i + 1]);
}

bool FrameResampler::Prepare(int callerRate, int codecRate, int codecSamples) {
    if (callerRate == 8000 && codecRate == 16000) {
        m_change = Change::CodecIsTwice;
        m_nCallerSamples = codecSamples / 2;
    } else if (callerRate == 16000 && codecRate == 8000) {
        m_change = Change::CodecIsHalf;
        m_nCallerSamples = codecSamples * 2;
    } else {
        m_change = Change::None;
        m_nCallerSamples = codecSamples;
    }
    // A doubled frame needs an even number of codec samples.
    if (codecSamples <= 0 || (m_change == Change::CodecIsTwice && codecSamples % 2 != 0))
        return false;
    m_nCodecSamples = codecSamples;
    m_pCodec.reset(new (std::nothrow) int16_t[static_cast<size_t>(codecSamples)]);
    m_pCaller.reset(new (std::nothrow) int16_t[static_cast<size_t>(m_nCallerSamples)]);
    return m_pCodec && m_pCaller;
}

void FrameResampler::Free() {
    m_pCodec.reset();
    m_pCaller.reset();
}

int16_t* FrameResampler::ToCodec(const uint8_t* callerPcm) {
    // The caller's bytes need not be aligned for 16-bit reads: copy them first.
    int16_t* samples = m_change == Change::None ? m_pCodec.get() : m_pCaller.get();
    std::memcpy(samples, callerPcm, static_cast<size_t>(m_nCallerSamples) * 2);
    if (m_change == Change::CodecIsTwice) UpsampleTwice(samples, m_nCallerSamples, m_pCodec.get());
    if (m_change == Change::CodecIsHalf) DownsampleHalf(samples, m_nCallerSamples, m_pCodec.get());
    return m_pCodec.get();
}

int FrameResampler::ToCaller(const int16_t* codecSamples, uint8_t* callerPcm) {
    const int16_t* samples = codecSamples;
    if (m_change == Change::CodecIsTwice) {
        DownsampleHalf(codecSamples, m_nCodecSamples, m_pCaller.get());
        samples = m_pCaller.get();
    } else if (m_change == Change::CodecIsHalf) {
        UpsampleTwice(codecSamples, m_nCodecSamples, m_pCaller.get());
        samples = m_pCaller.get();
    }
    std::memcpy(callerPcm, samples, static_cast<size_t>(m_nCallerSamples) * 2);
    return CallerFrameBytes();
}

}  // namespace v7::media
