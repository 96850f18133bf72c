#include "media/codec/audio_staging.h"

#include <cstring>
#include <new>

#include "media/codec/audio_codec.h"

namespace v7::media {

bool StagingBuffer::Allocate() {
    if (!m_pBytes) m_pBytes.reset(new (std::nothrow) uint8_t[kCapacity]);
    m_nHeld = 0;
    return m_pBytes != nullptr;
}

void StagingBuffer::Free() {
    m_pBytes.reset();
    m_nHeld = 0;
}

int StagingBuffer::Take(const uint8_t* data, int bytes, const uint8_t** begin, int* total) {
    if (!m_pBytes) return kAudioCodecFailed;
    if (m_nHeld == 0) {
        *begin = data;
        *total = bytes;
        return 0;
    }
    if (bytes > kCapacity - m_nHeld) return kAudioCodecStagingFull;
    std::memcpy(m_pBytes.get() + m_nHeld, data, static_cast<size_t>(bytes));
    *begin = m_pBytes.get();
    *total = m_nHeld + bytes;
    return 0;
}

void StagingBuffer::Keep(const uint8_t* from, int rest) {
    // A rest is shorter than a frame, and frames are far below the capacity; a
    // rest that could not be kept whole is dropped rather than cut.
    if (!m_pBytes || rest <= 0 || rest > kCapacity) {
        m_nHeld = 0;
        return;
    }
    std::memmove(m_pBytes.get(), from, static_cast<size_t>(rest));
    m_nHeld = rest;
}

}  // namespace v7::media
