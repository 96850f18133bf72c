// The capture chain: what happens to each captured frame, in test mode (the
// microphone test) and in a conference (gain control, the echo gate, encoding in
// chunks). Every frame is denoised and amplified; then in test mode the
// microphone test runs (and the loopback keeps a copy), otherwise voice
// detection, the conference gain, the echo analysers and gate, and the encoding
// for the encoded-data sink; the level event and the raw-audio listener hear of it.

#include <algorithm>
#include <cstring>

#include "media/audio/sample_gain.h"
#include "media/audio/session_clock.h"
#include "media/audio/vel_audio_session.h"

namespace {

constexpr float kMinGain = 0.1f;
constexpr float kMaxGain = 15.0f;
constexpr float kTestGain = 10.0f;  // the gain a microphone test starts and times out with
constexpr uint32_t kMicTestTimeoutMs = 10000;

// A gain lowered by a tenth, not below the smallest.
float Lowered(float gain) { return std::max(gain * 0.9f, kMinGain); }

}  // namespace

void ApplyGain(int bytes, int16_t* samples, float gain) {
    if (!samples) return;
    for (int i = 0; i < bytes / 2; ++i) {
        const float product = float(samples[i]) * gain;
        // A NaN product falls to the last branch: the smallest sample.
        if (product >= 32767.0f) {
            samples[i] = 32767;
        } else if (product > -32768.0f) {
            samples[i] = int16_t(product);  // toward zero
        } else {
            samples[i] = -32768;
        }
    }
}

void ProcessCaptureFrame(int bytes, CVelAudioSession* session, uint8_t* frame) {
    // Frames of the legacy format are dropped before anything looks at them.
    if (!session || session->m_bLegacyDeviceMode) return;
    if (!frame || bytes <= 0) return;
    auto* samples = reinterpret_cast<int16_t*>(frame);
    if (session->m_pSpeexProcessor) session->m_pSpeexProcessor->Process(bytes, samples);
    if (session->m_bTestMode) {
        session->ProcessTestFrame(bytes, samples);
    } else {
        session->ProcessConferenceFrame(bytes, samples);
    }
}

void CVelAudioSession::ProcessTestFrame(int bytes, int16_t* samples) {
    KeepLoopbackFrame(reinterpret_cast<const uint8_t*>(samples), bytes);
    if (!m_bMicTestDone) {
        const uint32_t now = v7::media::SessionTickCount();
        if (m_nMicTestStart == 0) {
            m_nMicTestStart = now;
        } else if (now - m_nMicTestStart > kMicTestTimeoutMs) {
            EndMicTest(false);
        }
    }
    bool voice = false;
    if (!AmplifyAndDetect(bytes, samples, &voice)) return;
    const int count = bytes / 2;
    IVelAudioSessionVolumeEvent* event = m_pVolumeEvent;
    int verdict = MicTestDetector::kUndecided;
    int level = 0;
    if (!voice) {
        if (event) event->OnLevel(0, 0, true);
        std::lock_guard<std::mutex> lock(m_lockC);
        verdict = m_micTest.Evaluate(0);
    } else {
        // Once the test is over a voice frame neither adapts the gain nor reports a level.
        if (m_bMicTestDone || !m_bAutoGain) return;
        level = AverageMagnitude(samples, count);
        int adjust = kLevelKeep;
        {
            std::lock_guard<std::mutex> lock(m_lockC);
            adjust = m_micTest.AdjustGain(level);
            verdict = m_micTest.Evaluate(level);
        }
        if (adjust == kLevelTooLoud || adjust == kLevelLoudOnAverage) {
            m_fGain = Lowered(m_fGain);
        } else if (adjust == kLevelTooQuiet && m_fGain * 1.1f < kTestGain) {
            m_fGain = m_fGain * 1.1f;
        }
    }
    // The detector starts its window again after a verdict; only the first one of
    // a test counts.
    if (verdict == MicTestDetector::kVoiceHeard || verdict == MicTestDetector::kNoVoice) {
        EndMicTest(verdict == MicTestDetector::kVoiceHeard);
    }
    if (voice && event) event->OnLevel(0, level, true);
}

void CVelAudioSession::EndMicTest(bool voiceHeard) {
    if (m_bMicTestDone.exchange(true)) return;
    if (voiceHeard) {
        m_fGainDefault = std::min(m_fGain * 1.36f, kTestGain);
    } else {
        m_fGain = kTestGain;
        m_fGainDefault = kTestGain;
    }
    m_nMicTestStart = 0;
    IVelAudioSessionTestEvent* event = m_pTestEvent;
    if (event) event->OnTestResult(voiceHeard);
}

bool CVelAudioSession::AmplifyAndDetect(int bytes, int16_t* samples, bool* voice) {
    const float gain = m_fGain;
    if (m_bAutoGain && gain != 0) ApplyGain(bytes, samples, gain);
    if (!m_bVoiceDetection) return false;
    *voice = m_vad.DetectVoice(bytes / 2, samples, &m_fSpeechLevel);
    return true;
}

void CVelAudioSession::ProcessConferenceFrame(int bytes, int16_t* samples) {
    // Nothing is encoded without voice detection (Init always switches it on).
    bool voice = false;
    if (!AmplifyAndDetect(bytes, samples, &voice)) return;
    const int count = bytes / 2;
    IVelAudioSessionVolumeEvent* event = m_pVolumeEvent;
    if (!voice) {
        if (event) event->OnLevel(0, 0, true);
        DeliverCapturedFrame(samples, bytes);
        m_pEchoSuppressor->LeaveDoubleTalk();
        m_encodeQueue.Clear();
        return;
    }
    const int level = AverageMagnitude(samples, count);
    if (m_bAutoGain) AdaptGain(level);
    if (m_bEchoSuppression) LearnEcho(level);
    DeliverCapturedFrame(samples, bytes);
    if (m_bEchoSuppression && m_pEchoSuppressor->IsEcho(level, HeardTime())) {
        m_encodeQueue.Clear();
        if (event) event->OnLevel(0, 0, true);
        return;
    }
    if (event) event->OnLevel(0, level, true);
    QueueForEncoding(samples, bytes);
}

// The noise suppressor hands each frame out one frame late (its overlap of
// frames): the sound now leaving it reached the microphone that much earlier,
// and the echo analysers compare it with what was played at that time.
uint32_t CVelAudioSession::HeardTime() const {
    return v7::media::SessionTime() - uint32_t(m_nFrameMs);
}

void CVelAudioSession::AdaptGain(int level) {
    int event = 0;
    const int verdict = m_gainDetector.Update(level, &event);
    float gain = m_fGain;
    if (verdict == kLevelTooLoud || verdict == kLevelLoudOnAverage) {
        gain = Lowered(gain);
    } else if (verdict == kLevelTooQuiet) {
        gain = std::clamp(std::min(gain * 1.2f, m_fGainDefault * 1.5f), kMinGain, kMaxGain);
    }
    m_fGain = gain;
    // Loud for long at a lower gain: the ceiling comes down to it.
    if (event == GainLevelDetector::kLoudForLong && m_fGainDefault > gain) m_fGainDefault = gain;
}

void CVelAudioSession::LearnEcho(int level) {
    int delay = 0;
    float ratio = 0;
    switch (m_echoEstimator.OnCapture(level, HeardTime(), &delay, &ratio)) {
        case EchoDelayEstimator::kEstimated:
            m_pEchoSuppressor->Set(delay, ratio);
            m_nEstimatorMisses = 0;
            break;
        case EchoDelayEstimator::kTooFewPeaks:
            // Twice in a row the far end spoke and the microphone showed no echo of
            // it: no echo comes back, and the gate goes off until one is found.
            if (++m_nEstimatorMisses >= 2) {
                m_pEchoSuppressor->Set(0, 0.0f);
                m_nEstimatorMisses = 0;
            }
            break;
        case EchoDelayEstimator::kNothingYet:
            m_nEstimatorMisses = 0;
            break;
        default:
            // A cycle still collecting, or nothing played: no cycle ended, and the
            // count of misses in a row goes on.
            break;
    }
}

void CVelAudioSession::QueueForEncoding(const int16_t* samples, int bytes) {
    m_encodeQueue.Push(reinterpret_cast<const uint8_t*>(samples), bytes);
    const int chunk = m_nBytesPerChunk;
    if (m_encodeQueue.GetDataSize() < chunk) return;
    // Whole frames up to a chunk; a frame that does not fit in what is left stops
    // the gathering (it goes into the next chunk).
    int gathered = 0;
    while (gathered < chunk) {
        int length = chunk - gathered;
        if (!m_encodeQueue.Pop(&length, m_chunkBuffer.data() + gathered)) break;
        gathered += length;
    }
    if (gathered == 0) {
        // The oldest frame is larger than a chunk and would block the queue for good.
        m_encodeQueue.Clear();
        return;
    }
    EncodeChunk(m_chunkBuffer.data(), gathered);
}

void CVelAudioSession::DeliverCapturedFrame(const int16_t* samples, int bytes) {
    std::lock_guard<std::mutex> lock(m_lockD);
    if (!m_bRawAudioEnabled || !m_bRawAudioRunning || m_bRawAudioHold || !m_pRawListener) return;
    const uint8_t* frame = reinterpret_cast<const uint8_t*>(samples);
    if (m_bSilenceSubstitute) {
        // Grown with zeros; the playback fill writes its low noise here too.
        if (m_substitute.size() < size_t(bytes)) m_substitute.resize(size_t(bytes), 0);
        frame = m_substitute.data();
    }
    m_pRawListener->OnRawAudio(frame, bytes, v7::media::SessionTickCount(), 0);
}
