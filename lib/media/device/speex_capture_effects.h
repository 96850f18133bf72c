#pragma once
// The plain device's capture effects over libspeexdsp: the echo canceller (a
// 128 ms filter) and the preprocessor with denoising, which also suppresses the
// echo the canceller leaves.

#include <cstdint>

struct SpeexEchoState_;
struct SpeexPreprocessState_;

class CSpeexCaptureEffects {
public:
    CSpeexCaptureEffects() = default;
    ~CSpeexCaptureEffects();
    CSpeexCaptureEffects(const CSpeexCaptureEffects&) = delete;
    CSpeexCaptureEffects& operator=(const CSpeexCaptureEffects&) = delete;

    // False when the library cannot make its states.
    bool Init(int samplesPerFrame, int rate, bool echoCancel, bool noiseSuppression);
    // One frame in place; `played` the frame of the far end that lines up with it.
    void Process(int16_t* captured, const int16_t* played, int16_t* scratch);
    bool IsEchoCancel() const { return m_pEcho != nullptr; }

private:
    SpeexEchoState_* m_pEcho = nullptr;
    SpeexPreprocessState_* m_pPreprocess = nullptr;
    int m_nSamples = 0;
};
