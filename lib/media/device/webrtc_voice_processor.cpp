/*
 * Configures webrtc's audio processing once in Init and then cleans captured frames in place, two
 * 10 ms blocks at a time. For each block the played audio goes in first as the echo reference,
 * followed by the captured audio. Process does nothing but return false until an Init has created
 * the processing object.
 */
#include "media/device/webrtc_voice_processor.h"

#include <webrtc/common.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <cstring>

// Both are defined here because the header only forward-declares webrtc::AudioProcessing, and
// unique_ptr needs the complete type to delete it.
CWebrtcVoiceProcessor::CWebrtcVoiceProcessor() = default;
CWebrtcVoiceProcessor::~CWebrtcVoiceProcessor() = default;

bool CWebrtcVoiceProcessor::Init(int rate, bool echoCancel, bool noiseSuppression,
                                 bool gainControl) {
    if (rate != 8000 && rate != 16000 && rate != 32000 && rate != 48000) return false;
    webrtc::Config config;
    // The two ticks run apart, so the delay between played and captured frames
    // moves a little: the canceller finds it itself.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    m_pApm.reset(webrtc::AudioProcessing::Create(config));
    if (!m_pApm) return false;
    if (m_pApm->Initialize(rate, rate, rate, webrtc::AudioProcessing::kMono,
                           webrtc::AudioProcessing::kMono,
                           webrtc::AudioProcessing::kMono) != webrtc::AudioProcessing::kNoError) {
        return false;
    }
    m_nRate = rate;
    // At 16,000 Hz a block is 160 samples, so Process reads and writes 320 samples per frame.
    m_nBlockSamples = rate / 100;
    m_bEchoCancel = echoCancel;
    // The settings form a chain: after the first failure the remaining calls are skipped and Init
    // returns false.
    bool ok = m_pApm->high_pass_filter()->Enable(true) == 0;
    ok = ok && m_pApm->echo_cancellation()->Enable(echoCancel) == 0;
    if (echoCancel) {
        ok = ok && m_pApm->echo_cancellation()->set_suppression_level(
                       webrtc::EchoCancellation::kHighSuppression) == 0;
    }
    ok = ok && m_pApm->noise_suppression()->Enable(noiseSuppression) == 0;
    ok = ok && m_pApm->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate) == 0;
    if (gainControl)
        ok = ok && m_pApm->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital) == 0;
    ok = ok && m_pApm->gain_control()->Enable(gainControl) == 0;
    return ok;
}

bool CWebrtcVoiceProcessor::Process(int16_t* captured, const int16_t* played) {
    if (!m_pApm || !captured) return false;
    webrtc::AudioFrame frame;
    bool ok = true;
    for (int half = 0; half < 2; ++half) {
        const int offset = half * m_nBlockSamples;
        if (m_bEchoCancel) {
            // A null data pointer fills the block with zeros, so without a played frame the
            // canceller gets silence as its reference.
            frame.UpdateFrame(0, 0, nullptr, size_t(m_nBlockSamples), m_nRate,
                              webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown,
                              1);
            if (played)
                std::memcpy(frame.data_, played + offset,
                            size_t(m_nBlockSamples) * sizeof(int16_t));
            ok = m_pApm->ProcessReverseStream(&frame) == 0 && ok;
            // With echo cancellation on, the library requires a delay value before each
            // ProcessStream call and fails without one. Zero is enough here, since the
            // delay-agnostic mode estimates the real delay.
            m_pApm->set_stream_delay_ms(0);
        }
        frame.UpdateFrame(0, 0, captured + offset, size_t(m_nBlockSamples), m_nRate,
                          webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
        // When a block fails, its captured samples stay as they were and the other block is still
        // processed; the return value reports the failure.
        if (m_pApm->ProcessStream(&frame) == 0) {
            std::memcpy(captured + offset, frame.data_, size_t(m_nBlockSamples) * sizeof(int16_t));
        } else {
            ok = false;
        }
    }
    return ok;
}
