/*
 * Builds an optional echo canceller and a preprocessor in Init, then passes each captured frame
 * through them in that order. Process expects frames of the sample count given to Init. The
 * destructor releases whichever states exist, so an Init that failed halfway needs no cleanup of
 * its own.
 */
#include "media/device/speex_capture_effects.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <cstring>

namespace {

constexpr int kEchoTailMs = 128;

}  // namespace

CSpeexCaptureEffects::~CSpeexCaptureEffects() {
    if (m_pPreprocess) speex_preprocess_state_destroy(m_pPreprocess);
    if (m_pEcho) speex_echo_state_destroy(m_pEcho);
}

bool CSpeexCaptureEffects::Init(int samplesPerFrame, int rate, bool echoCancel,
                                bool noiseSuppression) {
    if (samplesPerFrame <= 0 || rate <= 0) return false;
    m_nSamples = samplesPerFrame;
    if (echoCancel) {
        // The filter length is given in samples: at 16,000 Hz it is 16000 * 128 / 1000 = 2048.
        m_pEcho = speex_echo_state_init(samplesPerFrame, rate * kEchoTailMs / 1000);
        if (!m_pEcho) return false;
        int sampleRate = rate;
        speex_echo_ctl(m_pEcho, SPEEX_ECHO_SET_SAMPLING_RATE, &sampleRate);
    }
    m_pPreprocess = speex_preprocess_state_init(samplesPerFrame, rate);
    if (!m_pPreprocess) return false;
    int denoise = noiseSuppression ? 1 : 0;
    speex_preprocess_ctl(m_pPreprocess, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
    if (m_pEcho) speex_preprocess_ctl(m_pPreprocess, SPEEX_PREPROCESS_SET_ECHO_STATE, m_pEcho);
    return true;
}

void CSpeexCaptureEffects::Process(int16_t* captured, const int16_t* played, int16_t* scratch) {
    if (m_pEcho) {
        speex_echo_cancellation(m_pEcho, captured, played, scratch);
        // The canceller writes its result to scratch, while the preprocessor below works in place
        // on the captured frame.
        std::memcpy(captured, scratch, size_t(m_nSamples) * sizeof(int16_t));
    }
    if (m_pPreprocess) speex_preprocess_run(m_pPreprocess, captured);
}
