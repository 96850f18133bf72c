#pragma once
// Resampling between 8000 and 16000 Hz, the one pair of rates the codecs convert:
// doubling by linear interpolation, halving by the mean of each pair.

#include <cstdint>
#include <memory>

namespace v7::media {

// The mean of two samples, rounded toward zero; never overflows.
int16_t MeanOf(int16_t a, int16_t b);

// 8000 to 16000 Hz: `count` (>= 1) samples become 2·count. out[2i] = in[i] and
// out[2i+1] = the mean of in[i] and in[i+1]; the last sample continues the line of
// the two before it, saturated to 16 bits (a single sample is repeated).
void UpsampleTwice(const int16_t* in, int count, int16_t* out);

// 16000 to 8000 Hz: `count` samples become count/2, each the mean of a pair (an
// odd last sample is left out).
void DownsampleHalf(const int16_t* in, int count, int16_t* out);

// One codec frame between the caller's PCM bytes and the codec's samples. With
// rates other than 8000 and 16000 (or equal ones) it only copies.
class FrameResampler {
public:
    // Prepares for frames of `codecSamples` samples at `codecRate`; false when
    // memory is short or a frame cannot be halved (an odd count at twice the
    // caller's rate).
    bool Prepare(int callerRate, int codecRate, int codecSamples);
    void Free();
    // The size of one frame as the caller hands it in and takes it out.
    int CallerFrameBytes() const { return m_nCallerSamples * 2; }
    // One frame of the caller's PCM as codec samples, in a buffer of this object
    // that the next call reuses.
    int16_t* ToCodec(const uint8_t* callerPcm);
    // One frame of codec samples as the caller's PCM; returns CallerFrameBytes().
    int ToCaller(const int16_t* codecSamples, uint8_t* callerPcm);

private:
    enum class Change { None, CodecIsTwice, CodecIsHalf };

    Change m_change = Change::None;
    int m_nCodecSamples = 0;
    int m_nCallerSamples = 0;
    std::unique_ptr<int16_t[]> m_pCodec;
    std::unique_ptr<int16_t[]> m_pCaller;
};

}  // namespace v7::media
