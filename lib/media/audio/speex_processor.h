#pragma once
// CVelAudioSessionSpeexProcessor: the noise suppression of each captured frame,
// speex's preprocessor (libspeexdsp) with denoising on and every other setting at
// the library's default.

#include <cstdint>

struct SpeexPreprocessState_;

class CVelAudioSessionSpeexProcessor {
public:
    CVelAudioSessionSpeexProcessor() = default;
    ~CVelAudioSessionSpeexProcessor();
    CVelAudioSessionSpeexProcessor(const CVelAudioSessionSpeexProcessor&) = delete;
    CVelAudioSessionSpeexProcessor& operator=(const CVelAudioSessionSpeexProcessor&) = delete;

    // Makes the preprocessor for frames of `samplesPerFrame` 16-bit mono samples at
    // `rate` Hz (a second call makes it anew); false for sizes of 0 or less and
    // when the library cannot make it.
    bool Init(int samplesPerFrame, int rate);
    // Denoises the whole frames among `bytes` of `samples` in place; a partial
    // frame at the end is left as it is, and nothing happens before Init.
    void Process(int bytes, int16_t* samples);

    int SamplesPerFrame() const { return m_nSamplesPerFrame; }
    int BytesPerFrame() const { return m_nSamplesPerFrame * 2; }
    int Rate() const { return m_nRate; }

private:
    void Free();

    SpeexPreprocessState_* m_pState = nullptr;
    int m_nSamplesPerFrame = 0;
    int m_nRate = 0;
};
