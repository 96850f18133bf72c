#pragma once
// The audio codec family: 16-bit PCM (native byte order) into coded frames and
// back, for the audio session's capture and for each remote stream of its mixer.
//
// A codec is made by its numeric id with CreateAudioCodec and freed with
// DestroyAudioCodec (never by delete); callers hold it as a CAudioCodec. Every
// codec stages partial input between calls (at most 32,000 bytes in each
// direction), so a caller may hand over any number of bytes per call; only whole
// frames are coded. Encode and Decode open a closed codec themselves.
//
// Results are bytes written or one of the negative codes below; no exception
// leaves a codec, and no call writes past the capacity it is given. One codec is
// used by one thread at a time.

#include <cstdint>
#include <memory>

#include "media/codec/audio_staging.h"

// The codec ids: the whole vocabulary of CreateAudioCodec. Ids 3 to 8 and every
// id not listed give no codec.
enum AudioCodecId : int {
    kAudioCodecG711A = 1,           // A-law, at the caller's rate
    kAudioCodecG711U = 2,           // µ-law, at the caller's rate
    kAudioCodecILBC20 = 9,          // 8000 Hz, 160-sample frames of 38 bytes (decoding only)
    kAudioCodecILBC30 = 10,         // 8000 Hz, 240-sample frames of 50 bytes (decoding only)
    kAudioCodecSpeexNB8k = 11,      // Speex narrowband (8000 Hz), 8000 bit/s
    kAudioCodecSpeexNB12k = 12,     // narrowband, 12000 bit/s
    kAudioCodecSpeexNB16k = 13,     // narrowband, 16000 bit/s
    kAudioCodecSpeexNB16kVbr = 14,  // narrowband, variable, at most 16000 bit/s
    kAudioCodecSpeexWB8k = 15,      // Speex wideband (16000 Hz), 8000 bit/s
    kAudioCodecSpeexWB12k = 16,     // wideband, 12000 bit/s
    kAudioCodecSpeexWB16k = 17,     // wideband, 16000 bit/s: the session's own codec
    kAudioCodecSpeexWB20k = 18,     // wideband, 20000 bit/s
    kAudioCodecSpeexWB24k = 19,     // wideband, 24000 bit/s
    kAudioCodecSpeexWB24kVbr = 20,  // wideband, variable, at most 24000 bit/s
    kAudioCodecMP3 = 21,            // MP3 at 16000 Hz, average 32 kbit/s, mono
    kAudioCodecAACEncoder = 22,     // AAC-LC at the caller's rate, each frame behind an ADTS header
    kAudioCodecAACDecoder = 23,     // AAC decoder of raw access units, set up by CodecConfig
};

// Negative results of Encode and Decode.
enum AudioCodecResult : int {
    // Bad arguments, output room too small, a library failure, or an operation the
    // codec does not do (decoding by the AAC encoder, encoding by the AAC decoder
    // and by the iLBC codecs).
    kAudioCodecFailed = -1,
    // The staged bytes and the new ones together would exceed 32,000 bytes; the
    // staged bytes stay as they were.
    kAudioCodecStagingFull = -2,
    // iLBC Decode: no room for every frame of the input (nothing is decoded);
    // MP3 Decode: no input.
    kAudioCodecNoRoom = -3,
    // MP3 Decode: its decoder could not be made or the codec opened.
    kAudioCodecNoDecoder = -4,
};

// Decoder set-up bytes that the owner hands a codec before its first Decode: the
// AudioSpecificConfig of an AAC stream (at most 1,024 bytes are kept).
struct AudioCodecConfig {
    static constexpr int kCapacity = 1024;
    uint8_t bytes[kCapacity] = {};
    int length = 0;
};

class CAudioCodec {
public:
    // The most bytes a codec stages in each direction.
    static constexpr int kStagingBytes = v7::media::StagingBuffer::kCapacity;

    CAudioCodec(const CAudioCodec&) = delete;
    CAudioCodec& operator=(const CAudioCodec&) = delete;

    // Prepares the library state and the staging buffers; true once open. A codec
    // that fails to open stays closed, and the next call tries again.
    virtual bool Open() = 0;
    // Frees the library state and the buffers; staged bytes are dropped.
    virtual void Close() = 0;
    // Codes the whole frames of `pcm` (after the staged bytes) into `out`: the
    // coded bytes written, 0 when everything was staged, or a negative code. A
    // frame that fails ends the call and drops the audio not yet coded.
    virtual int Encode(const uint8_t* pcm, int pcmBytes, uint8_t* out, int outCapacity) = 0;
    // Decodes the whole frames of `data` (after the staged bytes) into `pcm`: the
    // PCM bytes written, 0 when everything was staged or the decoder gives nothing
    // yet, or a negative code. A malformed packet gives a negative code and is
    // dropped with the staged bytes.
    virtual int Decode(const uint8_t* data, int dataBytes, uint8_t* pcm, int pcmCapacity) = 0;

    int CodecId() const { return m_nCodecId; }
    // Samples per codec frame and channel; 0 until Open for codecs that learn it.
    int FrameSize() const { return m_nFrameSize; }
    // The rate of the caller's PCM, in Hz.
    int CallerRate() const { return m_nCallerRate; }
    // The rate the codec itself works at, in Hz.
    int CodecRate() const { return m_nCodecRate; }
    // The target bit rate in bit/s.
    int BitRate() const { return m_nBitRate; }
    int Channels() const { return m_nChannels; }
    // The library's own error number for the last Decode that failed (0: none known).
    int LastError() const { return m_nLastError; }
    // Bytes staged for the next Encode and the next Decode.
    int EncodeHeld() const { return m_encodeStaging.Held(); }
    int DecodeHeld() const { return m_decodeStaging.Held(); }

    // The rate of the PCM the caller hands in and takes out, for the next Open.
    // Between 8000 and 16000 Hz the codec resamples; other pairs pass unchanged.
    // False (and nothing changes) while the codec is open or for a rate <= 0.
    bool SetCallerRate(int rate);
    // Keeps the first min(length, 1024) bytes as the decoder set-up; the rest of
    // the 1,024 bytes is zeroed. Takes effect at the next Open.
    void SetCodecConfig(const uint8_t* data, int length);
    const AudioCodecConfig& CodecConfig() const { return m_config; }

protected:
    CAudioCodec(int codecId, int codecRate, int bitRate);
    // Each subclass's destructor closes it: from here Close would not reach the
    // subclass any more.
    virtual ~CAudioCodec();

    // Allocates both staging buffers (empty); false when memory is short.
    bool AllocateStaging();
    // Frees both, dropping what they held.
    void FreeStaging();

    // The fields of the accessors above, set by the derived codecs.
    int m_nFrameSize = 0;
    int m_nCallerRate = 16000;
    int m_nBitRate = 16000;
    int m_nCodecRate = 16000;
    int m_nChannels = 1;
    int m_nLastError = 0;
    int m_nInputSamples = 0;  // AAC encoder: samples per channel per frame
    v7::media::StagingBuffer m_encodeStaging;
    v7::media::StagingBuffer m_decodeStaging;
    bool m_bOpen = false;

private:
    friend void DestroyAudioCodec(CAudioCodec* codec);

    const int m_nCodecId;
    AudioCodecConfig m_config;
};

// The codec for `codecId`, closed, or null for an unknown id or when memory is short.
CAudioCodec* CreateAudioCodec(int codecId);
// Closes and frees a codec made by CreateAudioCodec; null is ignored.
void DestroyAudioCodec(CAudioCodec* codec);

struct AudioCodecDeleter {
    void operator()(CAudioCodec* codec) const { DestroyAudioCodec(codec); }
};
// A codec owned by its holder, freed with DestroyAudioCodec.
using AudioCodecPtr = std::unique_ptr<CAudioCodec, AudioCodecDeleter>;
