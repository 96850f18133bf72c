/*
 * Walks a track by sample ids that start at 1, with m_nCurrentId as the id last dealt with.
 * GetNextSample advances the id, lets the subclass's ReadPacket prepare the sample, and queues
 * either that packet or a gap, then the end packet after the last id. Seek only sets the id and
 * the queue limit and fills the queue through the same GetNextSample. A sample's malloc'd bytes
 * pass from the read to the packet, and the video side swaps them for a converted buffer on the
 * way.
 */
#include "playback/mp4_file_iterator.h"

#include <cstdlib>

#include "playback/h264_sample.h"
#include "playback/video_encoder_kind.h"

namespace {

// The gap of a video track whose frame rate reads as 0: one frame at 25 per second.
constexpr uint32_t kDefaultFrameIntervalMs = 40;

}  // namespace

MP4SampleIterator::MP4SampleIterator(MP4FileContext* context, AVPacketQueue* queue,
                                     uint32_t sampleCount, PlaybackClock* clock)
    : m_pContext(context),
      m_pQueue(queue),
      m_nSampleCount(sampleCount),
      m_pClock(clock != nullptr ? clock : &SystemPlaybackClock()) {}

// The division drops the fraction: 1001 ticks at 30000 per second give 33 ms.
uint64_t MP4SampleIterator::ToMilliseconds(uint64_t ticks, uint32_t timeScale) {
    return timeScale == 0 ? 0 : ticks * 1000 / timeScale;
}

// Only the duration becomes milliseconds; start time and offset stay in ticks beside their time
// scale. The buffer pointer is handed over, not copied, so the caller must not free it afterwards.
AVSamplePacket MP4SampleIterator::SamplePacket(const MP4SampleRead& sample, uint32_t sampleId) {
    AVSamplePacket packet;
    packet.m_pBuffer = sample.pBytes;
    packet.m_nSize = sample.nSize;
    packet.m_bHasData = true;
    packet.m_nDuration = ToMilliseconds(sample.nDuration, TimeScale());
    packet.m_nStartTime = sample.nStartTime;
    packet.m_nRenderingOffset = sample.nRenderingOffset + m_nTrackStart;
    packet.m_nTimeScale = TimeScale();
    packet.m_nSampleId = sampleId;
    packet.m_bSync = sample.bSync;
    return packet;
}

void MP4SampleIterator::QueueSample(const AVSamplePacket& packet) {
    m_pQueue->PushBack(packet);
    // The packet is queued before the sleep, so a consumer can take it meanwhile. After a seek for
    // 10 packets with nobody consuming, the eleventh sleeps once, and then the limit is 100 again.
    if (m_pQueue->Size() > m_nQueueLimit) {
        m_nQueueLimit = kIteratorQueueLimit;
        m_pClock->SleepMs(static_cast<double>(packet.m_nDuration), m_pStop);
    }
}

void MP4SampleIterator::QueueEndIfLast() {
    if (m_nCurrentId != m_nSampleCount) return;
    AVSamplePacket end;
    end.m_bEndOfStream = true;
    // Seek continues from the id of the queue's last packet; with the last sample's id here it
    // finds nothing more to read.
    end.m_nSampleId = m_nSampleCount;
    end.m_nTimeScale = TimeScale();
    m_pQueue->PushBack(end);
}

bool MP4SampleIterator::GetNextSample() {
    if (!HasMore()) return false;
    // The id advances even if the read fails, so a bad sample is passed over and not tried again.
    const uint32_t previous = m_nCurrentId++;
    // After Seek(1, n) the id is back at 0 while sample 1 already waits in the queue; it is
    // counted as read and not queued twice. TakeFirstSampleQueued stands last because it clears
    // its flag.
    if (previous == 0 && m_pQueue->Size() == 1 && TakeFirstSampleQueued()) return true;
    AVSamplePacket packet;
    const bool read = ReadPacket(m_nCurrentId, &packet);
    if (read) {
        QueueSample(packet);
    } else {
        m_pQueue->PushBack(GapPacket(m_nCurrentId));
    }
    QueueEndIfLast();
    return read;
}

// With an empty queue, Seek(50, 10) sets the id to 49 and reads 50 to 59. A partly filled queue is
// only topped up behind its last packet and `sampleId` is not used: 40 to 45 queued and a count of
// 10 read 46 to 49. To move elsewhere the queue must be emptied first. Id 0 is refused, as 0 - 1
// would wrap.
bool MP4SampleIterator::Seek(uint32_t sampleId, uint32_t count) {
    if (sampleId == 0) return false;
    m_nQueueLimit = count;
    const size_t queued = m_pQueue->Size();
    uint32_t reads = 0;
    if (queued == 0 || (FirstSampleQueued() && m_nCurrentId == 1 && queued == 1)) {
        m_nCurrentId = sampleId - 1;
        reads = count;
    } else if (queued < count) {
        m_nCurrentId = m_pQueue->Back().m_nSampleId;
        reads = count - static_cast<uint32_t>(queued);
    }
    for (uint32_t i = 0; i < reads; ++i) {
        if (!GetNextSample()) break;
    }
    return true;
}

VideoIterator::VideoIterator(MP4FileContext* context, AVPacketQueue* queue, PlaybackClock* clock)
    : MP4SampleIterator(context, queue, context->GetVideoSampleCount(), clock),
      m_nTimeScale(context->GetVideoTimeScale()) {
    m_nTrackStart = context->GetVideoStartTime();
    const double rate = context->GetVideoFrameRate();
    // The file's rate may be any number: an interval of more than a minute is taken for none.
    const double interval = rate > 0.0 ? 1000.0 / rate : -1.0;
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. A rate of 25 gives 40 ms, 29.97 gives 33.
    m_nFrameInterval = interval >= 0.0 && interval <= 60000.0 ? static_cast<uint32_t>(interval)
                                                              : kDefaultFrameIntervalMs;
    if (!context->GetH264LengthSize(&m_nLengthSize)) m_nLengthSize = 4;
    H264ParameterSets sets;
    switch (context->GetH264ParameterSets(&sets)) {
        case ParameterSetsResult::kFound: {
            // Four bytes of start code for each set: sets of 20 and 5 bytes need 33. Sequence sets
            // go first because picture sets refer to them.
            size_t room = 0;
            for (const auto& set : sets.sequenceSets) room += 4 + set.size();
            for (const auto& set : sets.pictureSets) room += 4 + set.size();
            m_header.resize(room);
            size_t written = CopyHeader(sets.sequenceSets, m_header.data(), room);
            written += CopyHeader(sets.pictureSets, m_header.data() + written, room - written);
            m_header.resize(written);
            break;
        }
        case ParameterSetsResult::kMalformed:
            m_bHeaderMalformed = true;
            break;
        case ParameterSetsResult::kNone:
            break;
    }
}

bool VideoIterator::ReadPacket(uint32_t sampleId, AVSamplePacket* packet) {
    MP4SampleRead sample;
    if (!m_pContext->ReadVideoSample(sampleId, &sample)) return false;
    // The settings text is looked for in the sample as stored, so this comes before the conversion
    // and the free.
    if (sampleId == 1) SetVideoEncoderKind(DetectEncoderKind(sample.pBytes, sample.nSize));
    // A configuration that claims more than it holds gives no sync sample a decoder could use.
    if (sample.bSync && m_bHeaderMalformed) {
        std::free(sample.pBytes);
        return false;
    }
    static const std::vector<uint8_t> kNoHeader;
    uint32_t size = 0;
    uint8_t* bytes = ConvertToStartCodes(sample.pBytes, sample.nSize, m_nLengthSize,
                                         sample.bSync ? m_header : kNoHeader, &size);
    // Freed before the null test, so a failed conversion does not leak the sample.
    std::free(sample.pBytes);
    if (bytes == nullptr) return false;
    sample.pBytes = bytes;
    sample.nSize = size;
    *packet = SamplePacket(sample, sampleId);
    return true;
}

// The gap lasts one frame interval, already in milliseconds like a sample packet's duration.
AVSamplePacket VideoIterator::GapPacket(uint32_t sampleId) {
    AVSamplePacket gap;
    gap.m_nDuration = m_nFrameInterval;
    gap.m_nTimeScale = m_nTimeScale;
    gap.m_nSampleId = sampleId;
    return gap;
}

bool VideoIterator::TakeFirstSampleQueued() {
    if (!m_bFirstSample) return false;
    m_bFirstSample = false;
    return true;
}

// Pushes directly, without the throttling sleep. The id must be 1 before QueueEndIfLast, or a
// track of one sample would get no end packet; an empty track gets no packet at all.
void VideoIterator::AddFirstVideoSample() {
    if (m_nSampleCount == 0) return;
    AVSamplePacket packet;
    if (ReadPacket(1, &packet)) {
        m_pQueue->PushBack(packet);
    } else {
        m_pQueue->PushBack(GapPacket(1));
    }
    m_bFirstSample = true;
    m_nCurrentId = 1;
    QueueEndIfLast();
}

AudioIterator::AudioIterator(MP4FileContext* context, AVPacketQueue* queue, PlaybackClock* clock)
    : MP4SampleIterator(context, queue, context->GetAudioSampleCount(), clock),
      m_nTimeScale(context->GetAudioTimeScale()) {
    m_nTrackStart = context->GetAudioStartTime();
}

bool AudioIterator::ReadPacket(uint32_t sampleId, AVSamplePacket* packet) {
    MP4SampleRead sample;
    if (!m_pContext->ReadAudioSample(sampleId, &sample)) return false;
    *packet = SamplePacket(sample, sampleId);
    return true;
}

// Unlike the video gap, this one sets neither duration nor time scale.
AVSamplePacket AudioIterator::GapPacket(uint32_t sampleId) {
    AVSamplePacket gap;
    gap.m_nSampleId = sampleId;
    return gap;
}
