#include "media/audio/speex_processor.h"

#include <speex/speex_preprocess.h>

CVelAudioSessionSpeexProcessor::~CVelAudioSessionSpeexProcessor() { Free(); }

void CVelAudioSessionSpeexProcessor::Free() {
    if (m_pState) speex_preprocess_state_destroy(m_pState);
    m_pState = nullptr;
    m_nSamplesPerFrame = 0;
    m_nRate = 0;
}

bool CVelAudioSessionSpeexProcessor::Init(int samplesPerFrame, int rate) {
    Free();
    if (samplesPerFrame <= 0 || rate <= 0) return false;
    m_pState = speex_preprocess_state_init(samplesPerFrame, rate);
    if (!m_pState) return false;
    spx_int32_t on = 1;
    speex_preprocess_ctl(m_pState, SPEEX_PREPROCESS_SET_DENOISE, &on);
    m_nSamplesPerFrame = samplesPerFrame;
    m_nRate = rate;
    return true;
}

// The preprocessor reads and writes exactly one frame of its size per run, so a
// shorter tail would be read past its end.
void CVelAudioSessionSpeexProcessor::Process(int bytes, int16_t* samples) {
    if (!m_pState || !samples || bytes <= 0) return;
    const int frames = bytes / BytesPerFrame();
    for (int i = 0; i < frames; ++i)
        speex_preprocess_run(m_pState, samples + i * m_nSamplesPerFrame);
}
