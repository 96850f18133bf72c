// The session's set-up, its encoder, its streams and receivers, the tuning of the
// capture chain and the raw-audio switch.

#include "media/audio/vel_audio_session.h"

#include <algorithm>
#include <new>

#include "platform/core/log.h"

namespace {

// Frame and chunk sizes of Init's values, worked out as the rate divided first;
// 0 when a value is not positive.
int64_t SizeOf(int rate, int ms, int bytesPerSample) {
    if (rate <= 0 || ms <= 0 || bytesPerSample <= 0) return 0;
    return int64_t(rate / 1000) * ms * bytesPerSample;
}

// The gain range of the capture chain: above 15 is 15, anything else not at
// least 0.1 (a NaN included) is 0.1.
float ClampGain(float gain) {
    if (gain > 15.0f) return 15.0f;
    if (!(gain >= 0.1f)) return 0.1f;
    return gain;
}

// A gain ceiling outside (0, 10] (a NaN included) is 10.
float ClampGainDefault(float gainDefault) {
    return gainDefault > 0 && gainDefault <= 10.0f ? gainDefault : 10.0f;
}

}  // namespace

CVelAudioSession::CVelAudioSession()
    : m_codedBuffer(kCodedBufferBytes), m_pEchoSuppressor(std::make_unique<EchoSuppressor>()) {
    m_encodeQueue.Open(kEncodeQueueBytes, true, false);
}

// The device layer is gone already (CVelWinAudioSession's destructor); the volume
// poll ends here, and the members go after it.
CVelAudioSession::~CVelAudioSession() { CloseVolumeControl(); }

bool CVelAudioSession::Init(bool echoSuppression, bool autoGain, bool spareFlag, int codecId,
                            int frameMs, int chunkMs, int rate, int bytesPerSample, int spare1,
                            int spare2, int spare3) {
    const int64_t frameBytes = SizeOf(rate, frameMs, bytesPerSample);
    const int64_t chunkBytes = SizeOf(rate, chunkMs, bytesPerSample);
    if (frameBytes <= 0 || chunkBytes <= 0 || frameBytes > CVelAudioSessionMixer::kMaxMixBytes ||
        chunkBytes > CVelAudioSessionMixer::kMaxMixBytes) {
        return false;
    }
    // The capture chain gathers whole frames into a chunk: 30 ms chunks of 20 ms
    // frames could never be filled exactly.
    if (chunkBytes % frameBytes != 0) return false;
    m_bEchoSuppression = echoSuppression;
    m_bAutoGain = autoGain;
    m_bSpareFlag = spareFlag;
    m_nCodecId = codecId;
    m_nFrameMs = frameMs;
    m_nChunkMs = chunkMs;
    m_nRate = rate;
    m_nBytesPerSample = bytesPerSample;
    m_nSpare1 = spare1;
    m_nSpare2 = spare2;
    m_nSpare3 = spare3;
    m_nSamplesPerFrame = rate / 1000 * frameMs;
    m_nBytesPerFrame = int(frameBytes);
    m_nBytesPerChunk = int(chunkBytes);
    m_bVoiceDetection = true;
    m_nVoiceThreshold = kVoiceThresholdDb;
    m_vad.ResetVoiceDetector(m_nVoiceThreshold);
    m_bNewerSystem = true;
    m_mixer.SetFrameBytes(m_nBytesPerFrame);
    try {
        m_chunkBuffer.assign(size_t(m_nBytesPerChunk), 0);
        m_pSpeexProcessor = std::make_unique<CVelAudioSessionSpeexProcessor>();
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("audio", "no memory for the audio session's buffers");
        return false;
    }
    if (!m_pSpeexProcessor->Init(m_nSamplesPerFrame, rate)) return false;
    AudioCodecPtr encoder(CreateAudioCodec(codecId));
    const bool made = encoder != nullptr;
    ReplaceEncoder(std::move(encoder), codecId);
    return made;
}

void CVelAudioSession::ReplaceEncoder(AudioCodecPtr encoder, int codecId) {
    std::lock_guard<std::mutex> lock(m_lockB);
    m_pEncoder = std::move(encoder);
    m_nCodecId = codecId;
}

// Replaced under lock B as well: a capture tick encoding with the old encoder
// finishes its chunk first.
bool CVelAudioSession::SetCodec(int codecId) {
    std::lock_guard<std::mutex> lock(m_lockB);
    m_pEncoder.reset();
    m_pEncoder.reset(CreateAudioCodec(codecId));
    if (!m_pEncoder) return false;
    m_nCodecId = codecId;
    return true;
}

bool CVelAudioSession::SwitchCodec(int codecId) {
    std::lock_guard<std::mutex> lock(m_lockB);
    if (codecId == m_nCodecId) return true;
    AudioCodecPtr encoder(CreateAudioCodec(codecId));
    if (!encoder) return false;
    m_pEncoder = std::move(encoder);
    m_nCodecId = codecId;
    return true;
}

int CVelAudioSession::EncoderCodecId() {
    std::lock_guard<std::mutex> lock(m_lockB);
    return m_pEncoder ? m_pEncoder->CodecId() : 0;
}

int CVelAudioSession::EncodeChunk(const uint8_t* chunk, int bytes) {
    std::lock_guard<std::mutex> lock(m_lockB);
    if (!m_pEncoder) return -1;
    const int n = m_pEncoder->Encode(chunk, bytes, m_codedBuffer.data(), kCodedBufferBytes);
    if (n < 0) return -1;
    if (n > 0 && m_pSink) m_pSink->OnEncodedAudio(m_codedBuffer.data(), n);
    return n;
}

void CVelAudioSession::SetEncodedDataSink(EncodedAudioSink* sink) {
    std::lock_guard<std::mutex> lock(m_lockB);
    m_pSink = sink;
}

void CVelAudioSession::SendToEncodedDataSink(const uint8_t* data, int length, int kind) {
    std::lock_guard<std::mutex> lock(m_lockB);
    if (!m_pSink) return;
    constexpr uint16_t kSideband = 48;  // compared as a 16-bit value
    const bool sideband = uint16_t(kind) == kSideband;
    if (sideband) m_pSink->SetSideband(true);
    m_pSink->OnEncodedAudio(data, length);
    if (sideband) m_pSink->SetSideband(false);
}

bool CVelAudioSession::AddStream(uint16_t streamId, int codecId, const uint8_t* config,
                                 int configLength) {
    return m_mixer.AddStream(codecId, streamId, config, configLength);
}

bool CVelAudioSession::RemoveStream(uint16_t streamId) { return m_mixer.RemoveStream(streamId); }

bool CVelAudioSession::RemoveAllStreams() {
    m_mixer.RemoveAllStreams();
    return true;
}

void CVelAudioSession::ReceiveStreamData(uint16_t streamId, const uint8_t* data, int length) {
    m_mixer.ReceiveStreamData(streamId, data, length);
}

bool CVelAudioSession::SetStreamCodec(uint16_t streamId, int codecId) {
    return m_mixer.SetStreamCodec(streamId, codecId);
}

void CVelAudioSession::SetVolumeEvent(IVelAudioSessionVolumeEvent* event) {
    m_pVolumeEvent = event;
    m_mixer.SetVolumeEvent(event);
}

void CVelAudioSession::SetOutputTestEvent(IVelAudioSessionOutputTestEvent* event) {
    std::lock_guard<std::mutex> lock(m_lockA);
    m_pOutputTestEvent = event;
}

void CVelAudioSession::SetAudioTuning(float gain, float gainDefault, int audioDelay,
                                      float aecRatio) {
    if (m_pEchoSuppressor) m_pEchoSuppressor->Set(audioDelay, aecRatio);
    m_fGain = ClampGain(gain);
    m_fGainDefault = ClampGainDefault(gainDefault);
}

// The ceiling is read back 10 % above what is stored: the device tester saves
// these four values and hands them back at its next start, so every save and
// reload raises the ceiling by a tenth, up to 10.
void CVelAudioSession::GetAudioTuning(float* gain, float* gainDefault, int* audioDelay,
                                      float* aecRatio) {
    if (audioDelay) *audioDelay = m_pEchoSuppressor ? m_pEchoSuppressor->Delay() : 0;
    if (aecRatio) *aecRatio = m_pEchoSuppressor ? m_pEchoSuppressor->Ratio() : 0.0f;
    if (gain) *gain = ClampGain(m_fGain);
    if (gainDefault) *gainDefault = ClampGainDefault(m_fGainDefault * 1.1f);
}

bool CVelAudioSession::EnableRawAudio(bool on, RawAudioListener* listener) {
    std::lock_guard<std::mutex> lock(m_lockD);
    if (on == m_bRawAudioEnabled) return false;
    m_bRawAudioEnabled = on;
    if (!on) {
        m_pRawListener = nullptr;
        return true;
    }
    if (!listener) return false;  // switched on, with nobody to deliver to
    m_pRawListener = listener;
    return true;
}

bool CVelAudioSession::StartRawAudio() {
    std::lock_guard<std::mutex> lock(m_lockD);
    if (!m_bRawAudioEnabled || m_bRawAudioRunning) return false;
    m_bRawAudioRunning = true;
    return true;
}

bool CVelAudioSession::StopRawAudio() {
    std::lock_guard<std::mutex> lock(m_lockD);
    if (!m_bRawAudioEnabled || !m_bRawAudioRunning) return false;
    m_bRawAudioRunning = false;
    return true;
}
