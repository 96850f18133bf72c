#pragma once
// One compressed sample on its way from an extraction thread to a play thread.
//
// Packets travel by value; copies share m_pBuffer and exactly one holder frees it (with
// free: the buffer comes from malloc, in the MP4 reader or where a video sample is
// rebuilt). Three kinds travel: a sample (m_bHasData, owns the buffer); a gap, where a
// sample could not be read (no data, the duration of one frame for video, 0 for sound);
// the end of the track (m_bEndOfStream, no data, duration 0), right after its last sample.

#include <cstdint>
#include <cstdlib>

struct AVSamplePacket {
    uint32_t m_nSize = 0;          // bytes at m_pBuffer
    uint8_t* m_pBuffer = nullptr;  // malloc'd; owned while m_bHasData
    uint64_t m_nDuration = 0;      // milliseconds
    uint64_t m_nStartTime = 0;     // decoding time, ticks of the track's time scale
    // Ticks from the decoding time to where the sample is presented: its composition offset
    // (pictures shown out of their decoding order) plus the track's start by its edit list
    // (below 0 for an AAC encoder's priming samples, which are decoded but never heard).
    int64_t m_nRenderingOffset = 0;
    uint32_t m_nSampleId = 0;     // 1-based within the track
    bool m_bSync = false;         // a sync (key) sample
    bool m_bHasData = false;      // a sample was read: the packet owns m_pBuffer
    bool m_bEndOfStream = false;  // the end of the track
    uint32_t m_nTimeScale = 0;    // the track's ticks per second

    // Ticks of the track's time line where the sample is presented; below 0 before it starts.
    int64_t PresentationTime() const { return int64_t(m_nStartTime) + m_nRenderingOffset; }

    // Frees the buffer of a sample packet and leaves an empty packet.
    void FreeData() {
        if (m_bHasData) std::free(m_pBuffer);
        *this = AVSamplePacket();
    }
};
