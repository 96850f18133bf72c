/*
 * Implements the parts shared by the audio codecs (caller rate, decoder set-up bytes, staging
 * buffers) and the factory that maps a codec id to its implementation.
 */
#include "media/codec/audio_codec.h"

#include <algorithm>
#include <cstring>

#include "media/codec/audio_codec_family.h"

CAudioCodec::CAudioCodec(int codecId, int codecRate, int bitRate)
    : m_nBitRate(bitRate), m_nCodecRate(codecRate), m_nCodecId(codecId) {}

CAudioCodec::~CAudioCodec() = default;

bool CAudioCodec::SetCallerRate(int rate) {
    if (m_bOpen || rate <= 0) return false;
    m_nCallerRate = rate;
    return true;
}

void CAudioCodec::SetCodecConfig(const uint8_t* data, int length) {
    // Null data or a negative length becomes an empty set-up rather than an error. The source must
    // not lie inside m_config, which is zeroed before the copy.
    const int kept = data ? std::clamp(length, 0, AudioCodecConfig::kCapacity) : 0;
    std::memset(m_config.bytes, 0, sizeof(m_config.bytes));
    if (kept > 0) std::memcpy(m_config.bytes, data, static_cast<size_t>(kept));
    m_config.length = kept;
}

bool CAudioCodec::AllocateStaging() {
    // The decode buffer is tried only if the encode buffer succeeded, so a false result can leave
    // the first one allocated until FreeStaging.
    return m_encodeStaging.Allocate() && m_decodeStaging.Allocate();
}

void CAudioCodec::FreeStaging() {
    m_encodeStaging.Free();
    m_decodeStaging.Free();
}

CAudioCodec* CreateAudioCodec(int codecId) {
    using namespace v7::media;
    switch (codecId) {
        case kAudioCodecG711A:
        case kAudioCodecG711U:
            return NewG711Codec(codecId);
        case kAudioCodecILBC20:
        case kAudioCodecILBC30:
            return NewIlbcCodec(codecId);
        case kAudioCodecMP3:
            return NewMp3Codec(codecId);
        case kAudioCodecAACEncoder:
            return NewAacEncoder(codecId);
        case kAudioCodecAACDecoder:
            return NewAacDecoder(codecId);
        default:
            // Relies on the Speex ids being contiguous, 11 to 20; an unrelated id placed between
            // them would be sent to the Speex codec.
            if (codecId >= kAudioCodecSpeexNB8k && codecId <= kAudioCodecSpeexWB24kVbr)
                return NewSpeexCodec(codecId);
            return nullptr;
    }
}

// Deletion goes through this friend function because the destructor is protected.
void DestroyAudioCodec(CAudioCodec* codec) {
    delete codec;  // each codec's destructor closes it first
}
