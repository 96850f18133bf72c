#pragma once
// webrtc's audio processing (webrtc-audio-processing 0.3) over 16-bit mono
// frames of two 10 ms blocks: the echo canceller (extended filter, delay
// agnostic) and noise suppression, or noise suppression with adaptive digital
// gain control.

#include <cstdint>
#include <memory>

namespace webrtc {
class AudioProcessing;
}

class CWebrtcVoiceProcessor {
public:
    CWebrtcVoiceProcessor();
    ~CWebrtcVoiceProcessor();
    CWebrtcVoiceProcessor(const CWebrtcVoiceProcessor&) = delete;
    CWebrtcVoiceProcessor& operator=(const CWebrtcVoiceProcessor&) = delete;

    // `rate` 8,000, 16,000, 32,000 or 48,000 Hz; false otherwise or when the
    // library fails.
    bool Init(int rate, bool echoCancel, bool noiseSuppression, bool gainControl);
    // One frame of two blocks in place; `played` the far end's frame (null: none).
    bool Process(int16_t* captured, const int16_t* played);
    int BlockSamples() const { return m_nBlockSamples; }

private:
    std::unique_ptr<webrtc::AudioProcessing> m_pApm;
    int m_nRate = 0;
    int m_nBlockSamples = 0;
    bool m_bEchoCancel = false;
};
