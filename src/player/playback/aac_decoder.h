#pragma once
// The audio play thread's AAC decoder: the media engine's FAAD2 codec (id 23) set up
// from the sound track's AudioSpecificConfig and fed one raw access unit at a time. The
// rate and channels are the configuration's own (a mono stream plays as one channel),
// the PCM interleaved 16-bit.

#include <cstdint>
#include <memory>

#include "media/codec/audio_codec.h"

class AACDecoder {
public:
    AACDecoder();
    ~AACDecoder();
    AACDecoder(const AACDecoder&) = delete;
    AACDecoder& operator=(const AACDecoder&) = delete;

    // Opens the decoder over `config`; false (and no decoder) when FAAD2 refuses it.
    bool Init(const uint8_t* config, int size);
    void Close();
    bool IsOpen() const { return m_pCodec != nullptr; }

    // One access unit: the PCM bytes (all channels) at `*pcm`, which stays the decoder's
    // until the next Decode; -1 without a decoder, for a unit that does not decode or
    // gives no samples.
    int Decode(const uint8_t* data, int size, uint8_t** pcm);

    // The milliseconds of sound in one frame of this stream; 20 while the decoder knows
    // no rate or channels.
    int FramePeriod() const;
    // A frame of `frameLength` samples per channel at `sampleRate`, in whole milliseconds;
    // 20 for a rate of 0 or less.
    static int FramePeriod(int frameLength, int sampleRate);

    int GetSampleRate() const { return m_nSampleRate; }
    int GetChannels() const { return m_nChannels; }
    // Samples per channel in a frame: 1024, 960 by the configuration's frame-length
    // flag, doubled when the configuration signals SBR.
    int GetFrameLength() const { return m_nFrameLength; }

    static constexpr int kDefaultFrameLength = 1024;
    static constexpr int kUnknownPeriodMs = 20;

private:
    AudioCodecPtr m_pCodec;
    std::unique_ptr<uint8_t[]> m_pPcm;
    int m_nSampleRate = 0;
    int m_nChannels = 0;
    int m_nFrameLength = kDefaultFrameLength;
};
