#pragma once
// CVelAudioEncoder: what the recorder asks of an audio encoder. 16-bit PCM goes in
// one frame at a time; each call may give one coded frame.

#include <cstddef>
#include <cstdint>

class CVelAudioEncoder {
public:
    virtual ~CVelAudioEncoder() = default;
    // Samples per channel of one input frame.
    virtual int FrameSamples() const = 0;
    // The decoder configuration (for AAC the AudioSpecificConfig), owned by the encoder;
    // null with length 0 when not open.
    virtual void GetDecoderConfig(const uint8_t** data, size_t* length) const = 0;
    virtual int SampleRate() const = 0;
    // Codes `samplesPerChannel` interleaved samples of every channel. True when a coded
    // frame came out (TakeOutput hands it over); false while the encoder still gathers
    // the first frames of a stream, or on a failure.
    virtual bool Encode(const int16_t* samples, int samplesPerChannel) = 0;
    // Hands over the last coded frame (from malloc; the caller frees it with free), its
    // length and its samples per channel, and forgets it; null and 0 when none. True.
    virtual bool TakeOutput(uint8_t** data, size_t* length, int* samples) = 0;
    // The bit rate is per channel, in bit/s.
    virtual bool Open(int sampleRate, int bitRatePerChannel, int channels) = 0;
    virtual void Close() = 0;
    // Frames of padding the encoder codes before the first frame it was given (a decoder
    // plays them first unless the file says to skip them).
    virtual int PrimingFrames() const { return 0; }
};
