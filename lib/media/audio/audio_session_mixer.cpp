/*
 * Turns coded packets into one mixed playback frame in two halves that meet in each stream's
 * queue. ReceiveStreamData decodes a packet into a shared buffer, cuts it into frames and queues
 * them; MixStreams later moves queued bytes into each stream's store, sums one frame per stream
 * and clips the result. The halves also share the AAC backlog flag, which mixing sets and
 * receiving reads to decide whether silent frames are worth queuing. The scratch buffers belong to
 * the mixer and not to a stream, so they are used only with the lock held.
 */
#include "media/audio/audio_session_mixer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "media/audio/audio_session.h"
#include "platform/core/log.h"

struct CVelAudioSessionMixer::Stream {
    int codecId = 0;
    AudioCodecPtr decoder;
    CMsgQueue queue;
    // Decoded bytes taken from the queue and not played yet: after each mix less
    // than one playback frame. Its capacity stays between mixes.
    std::vector<uint8_t> store;
};

CVelAudioSessionMixer::CVelAudioSessionMixer()
    : m_decodeBuffer(kDecodeBytes),
      m_accumulator(kMaxMixBytes / 2),
      m_output(kMaxMixBytes / 2),
      m_readBuffer(kMaxMixBytes) {
    m_vad.ResetVoiceDetector(kVoiceThresholdDb);
}

CVelAudioSessionMixer::~CVelAudioSessionMixer() { RemoveAllStreams(); }

void CVelAudioSessionMixer::SetFrameBytes(int bytes) {
    // The frame size is a fallback step for the cutting loop in ReceiveStreamData, which would not
    // advance with 0.
    if (bytes <= 0) return;
    std::lock_guard<std::mutex> lock(m_lock);
    m_nFrameBytes = bytes;
}

int CVelAudioSessionMixer::FrameBytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nFrameBytes;
}

std::unique_ptr<CVelAudioSessionMixer::Stream> CVelAudioSessionMixer::MakeStream(int codecId) {
    try {
        auto stream = std::make_unique<Stream>();
        stream->codecId = codecId;
        // Room for a playback frame and a decoded AAC frame beside it, so that the
        // playback tick does not grow it for the usual sizes.
        stream->store.reserve(kStoreReserveBytes);
        stream->decoder.reset(CreateAudioCodec(codecId));
        // A null decoder ends the test before the queue is opened; on either failure the
        // unique_ptr frees the half-built stream.
        if (!stream->decoder || !stream->queue.Open(kStreamQueueBytes, false, false))
            return nullptr;
        return stream;
    } catch (const std::bad_alloc&) {
        V7_LOG_ERROR("audio", "no memory for a remote audio stream");
        return nullptr;
    }
}

bool CVelAudioSessionMixer::AddStream(int codecId, uint16_t streamId, const uint8_t* config,
                                      int configLength) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_streams.size() >= size_t(kMaxStreams) || m_streams.count(streamId)) return false;
    std::unique_ptr<Stream> stream = MakeStream(codecId);
    if (!stream) return false;
    if (codecId == kAudioCodecAACDecoder && config && configLength > 0) {
        stream->decoder->SetCodecConfig(config,
                                        std::min(configLength, AudioCodecConfig::kCapacity));
    }
    m_streams.emplace(streamId, std::move(stream));
    return true;
}

bool CVelAudioSessionMixer::RemoveStream(uint16_t streamId) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_streams.erase(streamId) > 0;
}

void CVelAudioSessionMixer::RemoveAllStreams() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_streams.clear();
}

bool CVelAudioSessionMixer::SetStreamCodec(uint16_t streamId, int codecId) {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_streams.find(streamId);
    if (found == m_streams.end()) return false;
    // The old decoder and queue go before the new ones are made, so the map entry is null for a
    // moment. The held lock hides that, and a failure must erase the entry because the other
    // methods dereference it unchecked.
    found->second.reset();
    std::unique_ptr<Stream> stream = MakeStream(codecId);
    if (!stream) {
        m_streams.erase(found);
        return false;
    }
    found->second = std::move(stream);
    return true;
}

int CVelAudioSessionMixer::StreamFrameBytes(const Stream& stream) const {
    const CAudioCodec& decoder = *stream.decoder;
    // Covers decoders without a frame size and keeps the division below from dividing by zero.
    if (decoder.FrameSize() <= 0 || decoder.CodecRate() <= 0) return m_nFrameBytes;
    // The frame as the decoder hands it out: at the caller's rate, channels interleaved.
    const int64_t samples =
        int64_t(decoder.FrameSize()) * decoder.CallerRate() / decoder.CodecRate();
    // A channel count of 0 counts as mono. With 320 samples and both rates 16000, this gives 320 *
    // 1 * 2 = 640 bytes.
    const int64_t bytes = samples * std::max(decoder.Channels(), 1) * 2;
    return bytes > 0 && bytes <= kStreamQueueBytes / 2 ? int(bytes) : m_nFrameBytes;
}

void CVelAudioSessionMixer::ReceiveStreamData(uint16_t streamId, const uint8_t* data, int length) {
    if (!data || length <= 0) return;
    int level = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_streams.find(streamId);
        if (found == m_streams.end()) return;
        Stream& stream = *found->second;
        const int n = stream.decoder->Decode(data, length, m_decodeBuffer.data(), kDecodeBytes);
        if (n <= 0) return;
        const auto* samples = reinterpret_cast<const int16_t*>(m_decodeBuffer.data());
        // Measured over the whole packet before trimming, so frames left out of the queue still
        // count in the reported level.
        level = AverageMagnitude(samples, n / 2);
        const int frameBytes = StreamFrameBytes(stream);
        const bool aac = stream.codecId == kAudioCodecAACDecoder;
        // Whole frames, then what is left as a shorter one: nothing decoded is dropped.
        for (int at = 0; at < n; at += frameBytes) {
            // With 1,500 decoded bytes and 640-byte frames the pieces are 640, 640 and 220.
            const int bytes = std::min(frameBytes, n - at);
            // The order of the tests matters: the detector, which carries state, runs only for AAC
            // frames while the backlog is high.
            if (aac && m_bAacQueueHigh &&
                !m_vad.DetectVoice(bytes / 2,
                                   reinterpret_cast<const int16_t*>(m_decodeBuffer.data() + at),
                                   &m_fSpeechLevel)) {
                continue;
            }
            stream.queue.Push(m_decodeBuffer.data() + at, bytes);
        }
    }
    // Called after the lock is released, since the mutex is not recursive and a receiver calling
    // back into the mixer would deadlock.
    if (IVelAudioSessionVolumeEvent* event = m_pVolumeEvent.load())
        event->OnLevel(streamId, level, true);
}

void CVelAudioSessionMixer::ResetQueues() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_streams) {
        entry.second->queue.Clear();
        entry.second->store.clear();
    }
}

void CVelAudioSessionMixer::SetVolumeEvent(IVelAudioSessionVolumeEvent* event) {
    m_pVolumeEvent = event;
}

void CVelAudioSessionMixer::TrackAacBacklog(Stream& stream) {
    if (m_bFirstAacRead) {
        stream.queue.Clear();
        stream.store.clear();
        m_bFirstAacRead = false;
    }
    m_nAacQueueLevel = stream.queue.GetDataSize() + int(stream.store.size());
    // Two thresholds keep the flag from flickering: 20,480 bytes set it, 10,000 leave it as it was
    // and 4,096 clear it.
    if (m_nAacQueueLevel > kAacHighBytes) {
        m_bAacQueueHigh = true;
    } else if (m_nAacQueueLevel <= kAacLowBytes) {
        m_bAacQueueHigh = false;
    }
}

bool CVelAudioSessionMixer::TakeFrame(Stream& stream, int bytes) {
    std::vector<uint8_t>& store = stream.store;
    while (int(store.size()) < bytes) {
        // Pop takes the room available in `length` and leaves the message's size there.
        int length = kMaxMixBytes;
        if (!stream.queue.Pop(&length, m_readBuffer.data())) break;
        store.insert(store.end(), m_readBuffer.data(), m_readBuffer.data() + length);
    }
    // What was popped stays in the store and counts towards the next mix. With 640-byte playback
    // frames, a 2,048-byte message serves three mixes and leaves 128 bytes, to which the fourth
    // adds another message.
    if (int(store.size()) < bytes) return false;
    for (int i = 0; i < bytes / 2; ++i) {
        int16_t sample;
        std::memcpy(&sample, store.data() + 2 * i, 2);
        // 32 bits hold the sum of all 1,024 streams at full scale, 1,024 * 32,768 = 33,554,432, so
        // no check is needed here.
        m_accumulator[size_t(i)] += sample;
    }
    // Moves the remainder to the front without giving up capacity.
    store.erase(store.begin(), store.begin() + bytes);
    return true;
}

int CVelAudioSessionMixer::MixStreams(uint8_t* out, int bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_streams.empty() || !out || bytes < 2 || bytes > kMaxMixBytes) return -1;
    // 641 becomes 640; the check above has already refused anything that would round to 0.
    bytes &= ~1;  // whole samples
    const int samples = bytes / 2;
    std::fill(m_accumulator.begin(), m_accumulator.begin() + samples, 0);
    bool mixed = false;
    for (auto& entry : m_streams) {
        Stream& stream = *entry.second;
        if (stream.codecId == kAudioCodecAACDecoder) TrackAacBacklog(stream);
        if (TakeFrame(stream, bytes)) mixed = true;
    }
    // `out` is left untouched here, so the caller must fill the frame itself.
    if (!mixed) return 0;
    for (int i = 0; i < samples; ++i) {
        // Clipping waits until every stream is added, so opposite samples can cancel: 30,000 +
        // 10,000 - 20,000 gives 20,000, while a final sum of 40,000 becomes 32,767.
        m_output[size_t(i)] = int16_t(std::clamp<int32_t>(m_accumulator[size_t(i)], -32768, 32767));
    }
    std::memcpy(out, m_output.data(), size_t(bytes));
    return bytes;
}

int CVelAudioSessionMixer::StreamBacklog(uint16_t streamId) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_streams.find(streamId);
    if (found == m_streams.end()) return -1;
    return found->second->queue.GetDataSize() + int(found->second->store.size());
}

size_t CVelAudioSessionMixer::StreamCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_streams.size();
}
