#pragma once
// CVelAudioSessionMixer: the received streams of an audio session and their mix
// into each playback frame.
//
// Each stream (at most 1,024, by 16-bit id) has its own decoder and a queue of
// its decoded audio, cut into frames of the stream's own size (its decoder's
// frame: 1,152 bytes for MP3, 2,048 for AAC, 640 for wideband Speex at 16000 Hz)
// as messages of a 128 KiB queue. A playback frame of `bytes` takes exactly
// `bytes` from every stream that holds that many, the decoded bytes beyond it
// waiting in the stream's store for the next frame, so a stream whose frames do
// not line up with the device's loses nothing: every decoded byte is played but a
// last partial frame. A stream that holds less than a frame adds nothing yet. The
// sums are clipped to 16 bits.
//
// AAC streams trim their delay: while the backlog of the last AAC stream mixed is
// high (above 20,479 bytes, until it falls to 4,096), decoded frames that the
// voice detector calls silent are not queued; and the first mix that meets an
// AAC stream empties that stream's backlog once.
//
// One lock guards everything: stream operations run on the session user's
// threads (decoding happens under the lock), MixStreams on the playback tick. No
// buffer is allocated per frame once a stream's store has grown to its size.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "media/audio/voice_detector.h"
#include "media/codec/audio_codec.h"
#include "media/queue/msg_queue.h"

class IVelAudioSessionVolumeEvent;

class CVelAudioSessionMixer {
public:
    static constexpr int kMaxStreams = 1024;
    static constexpr int kMaxMixBytes = 131072;  // the most MixStreams mixes in one call
    static constexpr int kDecodeBytes = 262144;  // decoder output of one packet
    static constexpr int kStreamQueueBytes = 0x20000;
    static constexpr int kAacHighBytes = 0x4FFF;  // above: silent AAC frames are trimmed
    static constexpr int kAacLowBytes = 4096;     // at or below: no longer
    static constexpr int kVoiceThresholdDb = 12;
    static constexpr size_t kStoreReserveBytes = 4096;

    // Resets the process-wide voice detector to the mixer's threshold (12 dB).
    CVelAudioSessionMixer();
    ~CVelAudioSessionMixer();
    CVelAudioSessionMixer(const CVelAudioSessionMixer&) = delete;
    CVelAudioSessionMixer& operator=(const CVelAudioSessionMixer&) = delete;

    // The frame size of streams whose decoder has none (G.711): the session's
    // bytes per frame. 640 until set; sizes of 0 or less are ignored.
    void SetFrameBytes(int bytes);
    int FrameBytes() const;

    // A new stream decoding `codecId`; for the AAC decoder (23) the first
    // min(configLength, 1,024) bytes of `config` set it up. False with 1,024
    // streams already, for an id present (the old stream stays), for a codec
    // CreateAudioCodec does not make, and when the queue cannot be made.
    bool AddStream(int codecId, uint16_t streamId, const uint8_t* config, int configLength);
    // False for an unknown id.
    bool RemoveStream(uint16_t streamId);
    void RemoveAllStreams();
    // Decodes one packet of the stream and queues its frames; reports the level
    // of the decoded audio to the volume event. Unknown streams, empty packets and
    // packets that decode to nothing are dropped; a full queue takes no more
    // frames (the rest of the packet is dropped) until mixing drains it.
    void ReceiveStreamData(uint16_t streamId, const uint8_t* data, int length);
    // A new decoder and an empty queue for the stream, with no codec config: an
    // AAC stream changed this way decodes nothing until it is added anew with its
    // config. False for an unknown id, and when the decoder or the queue cannot
    // be made (the stream is then removed).
    bool SetStreamCodec(uint16_t streamId, int codecId);
    // Empties every stream's queue and store (the session's Start does).
    void ResetQueues();
    // The receiver of the decoded streams' levels; not owned.
    void SetVolumeEvent(IVelAudioSessionVolumeEvent* event);

    // Mixes one frame of `bytes` into `out`: the bytes mixed (`bytes` made even, or
    // 0 when no stream held a whole frame), or -1 with no streams, no output, or a
    // size below 2 or above 131,072 bytes.
    int MixStreams(uint8_t* out, int bytes);

    // What a stream holds, for whoever watches the backlog: decoded bytes queued
    // and in its store; -1 for an unknown id.
    int StreamBacklog(uint16_t streamId) const;
    size_t StreamCount() const;

private:
    struct Stream;
    using StreamMap = std::map<uint16_t, std::unique_ptr<Stream>>;

    // A decoder and an open queue for `codecId`, or null.
    static std::unique_ptr<Stream> MakeStream(int codecId);
    // The size of the frames of a stream's decoded audio, in bytes.
    int StreamFrameBytes(const Stream& stream) const;
    // Takes `bytes` from the stream's store, refilled from its queue, into the
    // accumulator; false (nothing taken) when the stream holds less.
    bool TakeFrame(Stream& stream, int bytes);
    void TrackAacBacklog(Stream& stream);

    mutable std::mutex m_lock;  // guards every field below
    int m_nFrameBytes = 640;
    StreamMap m_streams;
    std::vector<uint8_t> m_decodeBuffer;
    std::vector<int32_t> m_accumulator;
    std::vector<int16_t> m_output;
    std::vector<uint8_t> m_readBuffer;
    bool m_bFirstAacRead = true;
    int m_nAacQueueLevel = 0;
    bool m_bAacQueueHigh = false;
    CVADObject m_vad;
    float m_fSpeechLevel = 0;

    std::atomic<IVelAudioSessionVolumeEvent*> m_pVolumeEvent{nullptr};
};
