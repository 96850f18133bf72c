#pragma once
// CVelFAACAudioEncoder: raw AAC-LC frames (no ADTS headers) from 16-bit PCM, over
// FFmpeg's own AAC encoder: mid/side coding at the encoder's choice, no temporal noise
// shaping, the bit rate per channel times the channels, the library's band width.
// 1024 samples per channel in each frame. The encoder looks one frame ahead, so the
// first Encode of a stream gives nothing.

#include <memory>
#include <vector>

#include "recorder/vel_audio_encoder.h"

class CVelFAACAudioEncoder : public CVelAudioEncoder {
public:
    CVelFAACAudioEncoder();
    ~CVelFAACAudioEncoder() override;

    int FrameSamples() const override { return m_nFrameSamples; }
    void GetDecoderConfig(const uint8_t** data, size_t* length) const override;
    int SampleRate() const override { return m_nSampleRate; }
    bool Encode(const int16_t* samples, int samplesPerChannel) override;
    bool TakeOutput(uint8_t** data, size_t* length, int* samples) override;
    bool Open(int sampleRate, int bitRatePerChannel, int channels) override;
    void Close() override;
    // FFmpeg's AAC encoder pads the start of a stream with one frame.
    int PrimingFrames() const override { return 1; }

    // The most bytes one coded frame can take.
    size_t MaxOutputBytes() const { return m_nMaxOutput; }

private:
    struct Codec;
    std::unique_ptr<Codec> m_pCodec;
    int m_nSampleRate = 0;
    int m_nChannels = 0;
    int m_nFrameSamples = 0;
    size_t m_nMaxOutput = 0;
    uint8_t* m_pOutput = nullptr;  // from malloc
    size_t m_nOutputLength = 0;
    std::vector<uint8_t> m_decoderConfig;
};
