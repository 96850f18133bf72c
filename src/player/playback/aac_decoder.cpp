/*
 * Turns AAC access units into PCM in one buffer that each successful Decode refills. Init must
 * succeed first: it takes the rate, channels and frame length from the opened codec, and
 * FramePeriod derives a frame's duration from them.
 */
#include "playback/aac_decoder.h"

#include <new>

namespace {

// The largest frame: 2048 samples (SBR) of 8 channels.
constexpr int kPcmCapacity = 2048 * 8 * 2;

}  // namespace

AACDecoder::AACDecoder() = default;
AACDecoder::~AACDecoder() { Close(); }

bool AACDecoder::Init(const uint8_t* config, int size) {
    Close();
    if (!config || size <= 0) return false;
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecAACDecoder));
    if (!codec) return false;
    codec->SetCodecConfig(config, size);
    m_pPcm.reset(new (std::nothrow) uint8_t[kPcmCapacity]);
    if (!m_pPcm || !codec->Open()) {
        m_pPcm.reset();
        return false;
    }
    m_nSampleRate = codec->CallerRate();
    m_nChannels = codec->Channels();
    m_nFrameLength = codec->FrameSize() > 0 ? codec->FrameSize() : kDefaultFrameLength;
    // Stored last, so IsOpen and Decode see a codec only once it is open and its buffer exists;
    // every earlier return leaves the decoder closed.
    m_pCodec = std::move(codec);
    return true;
}

void AACDecoder::Close() {
    m_pCodec.reset();
    m_pPcm.reset();
    m_nSampleRate = 0;
    m_nChannels = 0;
    m_nFrameLength = kDefaultFrameLength;
}

int AACDecoder::Decode(const uint8_t* data, int size, uint8_t** pcm) {
    if (pcm) *pcm = nullptr;
    if (!m_pCodec || !data || size <= 0 || !pcm) return -1;
    const int bytes = m_pCodec->Decode(data, size, m_pPcm.get(), kPcmCapacity);
    // Zero bytes count as failure too, and *pcm stays null.
    if (bytes <= 0) return -1;
    *pcm = m_pPcm.get();
    return bytes;
}

int AACDecoder::FramePeriod() const {
    if (m_nSampleRate <= 0 || m_nChannels <= 0) return kUnknownPeriodMs;
    return FramePeriod(m_nFrameLength, m_nSampleRate);
}

int AACDecoder::FramePeriod(int frameLength, int sampleRate) {
    if (sampleRate <= 0 || frameLength <= 0) return kUnknownPeriodMs;
    // Rounds down: 1024 samples at 44100 Hz give 1024000 / 44100 = 23 ms.
    return static_cast<int>(static_cast<long long>(frameLength) * 1000 / sampleRate);
}
