/*
 * Turns captured or already encoded sound and pictures into frames for one sink and, when
 * callbacks are set, for live delivery. The Push methods run on the producers' threads, where they
 * check, copy and queue; HandleAudio and HandleVideo do the encoding and delivery on the frame
 * thread. With an audio encoder, the count of captured samples is the clock for the pictures too.
 * SetRecording only arms the source, and the next key picture coded starts the recording. Encoders
 * and conversion belong in place before the threads start, since the handlers use them without a
 * lock.
 */
#include "recorder/vel_media_source.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder.h"
#include "platform/core/tick_clock.h"

namespace {

// Counts the sources in two-video mode that have offered a picture. m_bCounted lets a source add
// itself once and subtract itself once, on destruction.
std::atomic<int> g_nRunningVideoSources{0};

// The most one pushed item may hold: a picture of the largest side at 32 bits a pixel,
// and 2^22 samples of sound (over four minutes at 16 kHz).
constexpr uint64_t kMaxPictureBytes = uint64_t(kMaxPictureSide) * kMaxPictureSide * 4;
constexpr uint32_t kMaxPcmSamples = 1u << 22;
constexpr uint32_t kMaxEncodedAudioBytes = 1u << 20;

// Uses malloc because CVelMediaFrame frees its payload with free. Null means there was no memory,
// and the callers then give up the item.
uint8_t* CopyOf(const uint8_t* data, size_t length) {
    auto* copy = static_cast<uint8_t*>(std::malloc(length));
    if (copy != nullptr) std::memcpy(copy, data, length);
    return copy;
}

}  // namespace

CVelMediaSource::CVelMediaSource(CMsgQueueTime::Clock liveClock)
    : CVelMediaFeeder(std::move(liveClock)) {
    m_pIndexEvent = v7::platform::CNamedPulseEvent::Open(kIndexEventName);
    m_pTwoVideosEvent = v7::platform::CNamedPulseEvent::OpenExisting(kTwoVideosEventName);
    m_pSingleVideoEvent = v7::platform::CNamedPulseEvent::OpenExisting(kSingleVideoEventName);
    m_pPreVideoEvent = v7::platform::CNamedPulseEvent::OpenExisting(kPreVideoEventName);
}

CVelMediaSource::~CVelMediaSource() {
    // The frame thread must end first, while this class's handlers still exist and before the
    // encoders and buffers they use are let go.
    StopThreads();
    ReleaseResources();
    if (m_bCounted.exchange(false)) --g_nRunningVideoSources;
}

// Takes the owning pointer by reference so that the null test and the pulse both happen under
// m_eventMutex, the lock under which ReleaseResources resets the index event.
void CVelMediaSource::SetEvent(std::unique_ptr<v7::platform::CNamedPulseEvent>& event) {
    std::lock_guard<std::mutex> lock(m_eventMutex);
    if (event) event->Pulse();
}

// Positions 1 to 4 give kinds 2, 1, 3 and 4; any other position gives 0.
int CVelMediaSource::WatermarkKind(int position) {
    static constexpr int kKinds[5] = {0, 2, 1, 3, 4};
    return position >= 1 && position <= 4 ? kKinds[position] : 0;
}

void CVelMediaSource::SetRunningVideoCount(int count) { g_nRunningVideoSources = count; }
int CVelMediaSource::RunningVideoCount() { return g_nRunningVideoSources; }

void CVelMediaSource::SetHold(bool hold) {
    m_bHold = hold;
    // With no frame thread to take up the hold, the held state follows the request at once.
    if (!m_frameThread.joinable()) m_bHeld = hold;
}

void CVelMediaSource::DropQueuedVideo() {
    std::vector<CVelMediaFrameMsg*> kept;
    while (CVelMediaFrameMsg* msg = m_frameQueue.PopHead()) {
        // The frame's own type decides, not msgKind, and a message without a frame is kept.
        if (msg->pFrame != nullptr && msg->pFrame->type == kVelFrameVideo) {
            ReleaseFrame(msg->pFrame);
            delete msg;
        } else {
            kept.push_back(msg);
        }
    }
    // What came in meanwhile stays behind the kept messages: order is kept for each producer.
    for (CVelMediaFrameMsg* msg : kept) m_frameQueue.Append(msg);
}

void CVelMediaSource::SetParameterSets(const uint8_t* sps, size_t spsLength, const uint8_t* pps,
                                       size_t ppsLength) {
    // A null pointer makes an empty range whatever the length says, so it clears the stored set.
    m_sps.assign(sps, sps ? sps + spsLength : sps);
    m_pps.assign(pps, pps ? pps + ppsLength : pps);
}

void CVelMediaSource::SetAudioConfig(const uint8_t* data, size_t length) {
    m_audioConfig.assign(data, data ? data + length : data);
}

// Lends a pointer into m_audioConfig, which the next SetAudioConfig may invalidate. An empty
// configuration gives null and length 0.
void CVelMediaSource::GetAudioConfig(const uint8_t** data, size_t* length) const {
    if (data) *data = m_audioConfig.empty() ? nullptr : m_audioConfig.data();
    if (length) *length = m_audioConfig.size();
}

// Switching on leaves m_bRecording to HandleVideo, which sets it at a key picture. Switching off
// clears both flags at once, but sound still inside the encoder keeps its marks in m_frameCounted,
// which FinishRecording uses to push it out.
void CVelMediaSource::SetRecording(bool on) {
    if (on) {
        m_nRecordedSamples = 0;
        m_nDeliveredSamples = 0;
        m_bRecordArmed = true;
    } else {
        m_bRecordArmed = false;
        m_bRecording = false;
    }
}

// The encoders are forgotten, not deleted: they stay with whoever set them.
void CVelMediaSource::ReleaseResources() {
    m_pcmFrame.clear();
    m_pAudioEncoder = nullptr;
    m_videoOutput.clear();
    m_videoOutput.shrink_to_fit();
    m_pVideoEncoder = nullptr;
    m_pWatermark.reset();
    m_convertor.Close();
    m_bConvert = false;
    m_converted.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(m_generalLock);
        m_snapshot.clear();
        m_bSnapshotWaiting = false;
    }
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_pIndexEvent.reset();
}

void CVelMediaSource::SetSink(CVelMediaSink* sink) {
    // DeliverFrame holds this lock for a whole delivery, so a change of sink from another thread
    // waits until the old sink has finished with its frame.
    std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
    m_pSink = sink;
}

// The encoder is stored last, once the frame buffer and the marks fit it. A refused encoder leaves
// the source with none.
bool CVelMediaSource::SetAudioEncoder(CVelAudioEncoder* encoder) {
    m_pAudioEncoder = nullptr;
    m_pcmFrame.clear();
    if (encoder == nullptr || encoder->FrameSamples() <= 0 || encoder->SampleRate() <= 0)
        return false;
    m_nSampleRate = encoder->SampleRate();
    m_nAudioFrameSamples = encoder->FrameSamples();
    m_pcmFrame.assign(size_t(m_nAudioFrameSamples), 0);
    // The padding the encoder codes first is not written: the file's sound starts with
    // the first frame captured while recording.
    m_frameCounted.assign(size_t(std::clamp(encoder->PrimingFrames(), 0, 8)), false);
    m_pAudioEncoder = encoder;
    return true;
}

bool CVelMediaSource::SetVideoEncoder(CVideoEncoder* encoder) {
    m_pVideoEncoder = nullptr;
    m_videoOutput.clear();
    if (encoder == nullptr) return false;
    m_nBitRate = encoder->GetBitrate();
    SetFrameRate(encoder->GetFrameRate());
    // An interval of 2 at 15 pictures a second gives a key rate of 30 pictures.
    m_nKeyRate = encoder->GetKeyInterval() * m_nFrameRate;
    const int width = encoder->GetWidth();
    const int height = encoder->GetHeight();
    const int format = encoder->GetInputFormat();
    if (!encoder->IsOpen() || width <= 0 || height <= 0 || format <= 0) return false;
    // Room for a coded picture that is larger than its raw form.
    const int64_t bytes = std::max<int64_t>(GetPictureSize(format, width, height), 65536) * 2;
    // A raw size of 460800 bytes gives a buffer of 921600, and one below 65536 gives 131072. While
    // this buffer is empty, HandleVideo encodes nothing.
    m_videoOutput.assign(size_t(bytes), 0);
    m_pVideoEncoder = encoder;
    return true;
}

// Sizes and formats are kept even when no conversion is needed: the source values describe
// snapshots, and the destination values are used for the watermark. Equal ends count as success
// with m_bConvert off.
bool CVelMediaSource::SetConversion(bool enabled, int srcWidth, int srcHeight, int srcFormat,
                                    int dstWidth, int dstHeight, int dstFormat) {
    m_nSrcWidth = srcWidth;
    m_nSrcHeight = srcHeight;
    m_nSrcFormat = srcFormat;
    m_nDstWidth = dstWidth;
    m_nDstHeight = dstHeight;
    m_nDstFormat = dstFormat;
    m_convertor.Close();
    m_converted.clear();
    m_bConvert = false;
    if (!enabled || (srcWidth == dstWidth && srcHeight == dstHeight && srcFormat == dstFormat))
        return true;
    if (!m_convertor.Open(srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, false))
        return false;
    m_converted.assign(size_t(GetPictureSize(dstFormat, dstWidth, dstHeight)), 0);
    m_bConvert = true;
    return true;
}

void CVelMediaSource::SetFrameRate(int rate) {
    // The rate stays above zero because VideoTimeAt and HandleVideo divide by it. The period is
    // rounded to the nearest microsecond: at 15 it is (1000000 + 7) / 15 = 66667.
    m_nFrameRate = rate > 0 ? rate : 15;
    m_nFramePeriod = (1000000 + m_nFrameRate / 2) / m_nFrameRate;
}

// Works from the frame count instead of adding up rounded periods, so no error builds up: 900
// frames at 15 a second are exactly 60000000 µs, where 900 periods of 66667 would make 60000300.
int64_t CVelMediaSource::VideoTimeAt(int64_t frames) const {
    return frames * 1000000 / m_nFrameRate + m_nVideoClockStart;
}

// 1024 samples at 16000 Hz are 64000 µs. Without a sample rate the result is 0.
int64_t CVelMediaSource::SamplesToMicros(int64_t samples) const {
    return m_nSampleRate > 0 ? samples * 1000000 / m_nSampleRate : 0;
}

// Uses up the caller's reference with or without a sink, so the caller must not touch the frame
// afterwards.
void CVelMediaSource::DeliverFrame(CVelMediaFrame* frame) {
    std::lock_guard<std::recursive_mutex> lock(m_deliveryMutex);
    CVelMediaSink* sink = m_pSink;
    if (sink != nullptr) {
        sink->Deliver(frame);
    } else {
        ReleaseFrame(frame);
    }
}

// `length` counts 16-bit samples for PCM but bytes for encoded sound: 160 PCM samples are copied
// as 320 bytes.
void CVelMediaSource::PushAudio(const uint8_t* data, uint32_t length, bool pcm) {
    if (data == nullptr || length == 0 || m_pSink == nullptr) return;
    if (pcm && (!HaveAudioEncoder() || length > kMaxPcmSamples)) return;
    if (!pcm && length > kMaxEncodedAudioBytes) return;
    // Sound is dropped while the source is marked busy, a mark PushVideo clears when it accepts a
    // picture, and while the pictures are still being held back at the start.
    if (m_bSourceBusy || (m_bWaitForCapture && m_bWaitingFirstSecond)) return;
    if (!m_bAudioSignalled.exchange(true)) {
        SetEvent(m_pPreVideoEvent);
        SetEvent(m_pSingleVideoEvent);
    }
    const size_t bytes = pcm ? size_t(length) * 2 : length;
    uint8_t* copy = CopyOf(data, bytes);
    if (copy == nullptr) return;
    // A PCM frame carries the moment it came in.
    const int64_t time = pcm ? NowMicros() : 0;
    Enqueue(new CVelMediaFrame(kVelFrameAudio, copy, uint32_t(bytes), time, pcm ? length : 0, 0,
                               pcm, false, 0),
            CVelMediaFrameMsg::kAudio);
}

void CVelMediaSource::HandleAudio(CVelMediaFrame* frame) {
    // Encoded sound passes through with time 0 and a fixed duration of 1024 samples. A copy goes
    // on because delivery takes over the frame it is given.
    if (!frame->realTime) {
        if (m_nEncodedAudioFrames++ == 0) m_nRecordStart = NowMicros();
        uint8_t* copy = CopyOf(frame->data, frame->length);
        if (copy == nullptr) return;
        DeliverFrame(new CVelMediaFrame(kVelFrameAudio, copy, frame->length, 0, 1024, 0, false,
                                        false, frame->extra));
        return;
    }
    // The count rises only after the flush is done, since FinishRecording takes the change as its
    // signal.
    if (frame->length == 0 && frame->extra == kFinishMark) {
        FinishAudio();
        ++m_nFinishes;
        return;
    }
    if (!HaveAudioEncoder()) return;
    const int samples = int(frame->length / 2);
    // Counts all captured sound, recorded or not. HandleVideo builds the live time of pictures
    // from it and uses the arrival time and length below to place a picture after this chunk.
    m_nAllSamples += samples;
    m_nLastAudioArrival = frame->time;
    m_nLastAudioLength = SamplesToMicros(samples);
    // Every whole encoder frame the chunk completes is coded now: a chunk of any length
    // loses nothing, and one larger than the ring goes through in pieces. A frame counts
    // as recorded by the moment its middle sample was captured (the chunk's last sample
    // came in with the chunk).
    const int frameBytes = m_nAudioFrameSamples * 2;
    uint32_t offset = 0;
    while (offset < frame->length) {
        const int written = m_pcmRing.Write(
            frame->data + offset, int(std::min<uint32_t>(frame->length - offset, 0x8000)));
        offset += uint32_t(written);
        while (m_pcmRing.GetDataSize() >= frameBytes) {
            // Measured before Read, while the ring still counts this frame. With 1024-sample
            // frames at 16000 Hz, a chunk of 1600 samples into an empty ring gives 1600 - 512 =
            // 1088 samples behind, so the middle lies 68000 µs before the chunk's arrival; 576
            // samples then stay for the next chunk.
            const int64_t behind = (frame->length - offset) / 2 + m_pcmRing.GetDataSize() / 2 -
                                   m_nAudioFrameSamples / 2;
            const int64_t middle = frame->time - SamplesToMicros(behind);
            m_pcmRing.Read(reinterpret_cast<uint8_t*>(m_pcmFrame.data()), frameBytes);
            const bool counted = m_bRecording && !WasPausedAt(middle);
            if (counted) m_nRecordedSamples += m_nAudioFrameSamples;
            m_frameCounted.push_back(counted);
            EncodeAudioFrame();
        }
        // If the ring takes nothing more, the offset stands still and the loop would never end.
        if (written == 0) break;
    }
}

void CVelMediaSource::FinishAudio() {
    // The encoder keeps the last frames until it sees the next: frames of near-silence
    // push them out, and stay behind themselves, not to be written.
    if (!HaveAudioEncoder()) return;
    // A true mark at the front means that recorded sound is still inside the encoder. The limit of
    // four ends the loop even if the encoder gives nothing back.
    for (int i = 0; i < 4 && !m_frameCounted.empty() && m_frameCounted.front(); ++i) {
        std::fill(m_pcmFrame.begin(), m_pcmFrame.end(), 0);
        m_frameCounted.push_back(false);
        EncodeAudioFrame();
    }
}

// While the threads run, the flush goes through the queue, so chunks already waiting are coded
// first and the encoder stays with the frame thread. Must not be called on the frame thread, which
// would wait for itself. False means that the time ran out or the threads stopped before the flush
// was seen.
bool CVelMediaSource::FinishRecording(std::chrono::milliseconds wait) {
    if (!HaveAudioEncoder()) return true;
    if (!m_bRunning) {
        FinishAudio();
        return true;
    }
    // Read before the mark is queued; otherwise a quick frame thread could raise the count first
    // and the wait would miss it.
    const int64_t before = m_nFinishes;
    // Flagged as real-time because HandleAudio would otherwise pass it on as encoded sound.
    Enqueue(new CVelMediaFrame(kVelFrameAudio, nullptr, 0, 0, 0, 0, true, false, kFinishMark),
            CVelMediaFrameMsg::kAudio);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    while (m_nFinishes == before) {
        if (std::chrono::steady_clock::now() >= giveUp || !m_bRunning) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void CVelMediaSource::EncodeAudioFrame() {
    const int count = m_nAudioFrameSamples;
    int64_t sum = 0;
    int peak = 0;
    for (int i = 0; i < count; ++i) {
        const int value = std::abs(int(m_pcmFrame[size_t(i)]));
        sum += value;
        peak = std::max(peak, value);
    }
    // Both limits must hold: a single sample of 6 keeps the frame as it was. The zero frames from
    // FinishAudio take this path too.
    if (sum / count < 4 && peak < 6) {
        // Near-silence goes in as faint noise.
        thread_local std::minstd_rand random{std::random_device{}()};
        std::uniform_int_distribution<int> noise(1, 5);
        for (int i = 0; i < count; ++i) m_pcmFrame[size_t(i)] = int16_t(noise(random));
    }
    if (!m_pAudioEncoder->Encode(m_pcmFrame.data(), count)) return;
    uint8_t* coded = nullptr;
    size_t codedLength = 0;
    int codedSamples = 0;
    m_pAudioEncoder->TakeOutput(&coded, &codedLength, &codedSamples);
    // Nothing came out yet, so the mark stays in m_frameCounted for the coded frame that follows
    // later.
    if (coded == nullptr || codedLength == 0) {
        std::free(coded);
        return;
    }
    if (codedSamples <= 0) codedSamples = count;
    if (m_nAudioStart == 0) m_nAudioStart = NowMicros();
    if (m_nRecordStart == 0) m_nRecordStart = m_nAudioStart;
    // The live clock runs over all coded sound, the file clock only over delivered sound, so a
    // pause leaves no gap in the file. With 1024-sample frames at 16000 Hz, 100 coded and 40
    // delivered, the times are 6.4 s and 2.56 s after the start.
    const int64_t liveTime = m_nRecordStart + SamplesToMicros(m_nEncodedSamples);
    const int64_t fileTime = m_nRecordStart + SamplesToMicros(m_nDeliveredSamples);
    if (HasAudioCallback()) PushLive(coded, uint32_t(codedLength), 0, false, uint64_t(liveTime));
    // The frame takes over `coded`, so releasing an unwritten frame also frees the buffer.
    auto* out = new CVelMediaFrame(kVelFrameAudio, coded, uint32_t(codedLength), fileTime,
                                   uint32_t(codedSamples), 0, true, false, 0);
    m_nEncodedSamples += codedSamples;
    // The encoder gives each frame back later (and its padding first): the frame that
    // comes out is written when its own sound was captured while recording.
    bool written = false;
    // Marks leave in the order frames went in. With two priming frames the queue starts as false,
    // false: the first two outputs are discarded, and the third meets the mark of the first
    // captured frame.
    if (!m_frameCounted.empty()) {
        written = m_frameCounted.front();
        m_frameCounted.pop_front();
    }
    if (!written) {
        ReleaseFrame(out);
        return;
    }
    DeliverFrame(out);
    m_nDeliveredSamples += codedSamples;
}

void CVelMediaSource::PushVideo(const uint8_t* data, uint32_t length, bool encode, bool key,
                                int64_t time, uint8_t extra) {
    if (m_bWaitForCapture) {
        // The first picture only starts the wait and is not used itself. Later ones are dropped
        // until 1000 ms have passed on the tick count.
        if (!m_bPreCaptureSignalled.exchange(true)) {
            SetEvent(m_pPreVideoEvent);
            m_nFirstPictureTick = v7::platform::GetTickCount();
            m_bWaitingFirstSecond = true;
            return;
        }
        if (m_bWaitingFirstSecond && v7::platform::GetTickCount() - m_nFirstPictureTick < 1000)
            return;
    }
    if (m_bTwoVideoMode) {
        // The source counts itself before the test, so pictures start to pass as soon as a second
        // source has offered one.
        if (!m_bCounted.exchange(true)) ++g_nRunningVideoSources;
        if (g_nRunningVideoSources < 2) return;
    }
    // Cleared only after both gates, so with m_bWaitForCapture set the sound is held back as long
    // as the pictures are.
    m_bWaitingFirstSecond = false;
    SetEvent(m_bTwoVideoMode && g_nRunningVideoSources >= 2 ? m_pTwoVideosEvent
                                                            : m_pSingleVideoEvent);
    if (data == nullptr || length == 0 || length > kMaxPictureBytes || m_pSink == nullptr) return;
    if (encode && m_pVideoEncoder == nullptr) return;
    m_bSourceBusy = false;
    uint8_t* copy = CopyOf(data, length);
    if (copy == nullptr) return;
    // An encoded picture keeps the caller's time and skips the clock and snapshot steps, which
    // serve raw pictures.
    if (!encode) {
        Enqueue(new CVelMediaFrame(kVelFrameVideo, copy, length, time, uint32_t(m_nFramePeriod), 0,
                                   false, key, extra),
                CVelMediaFrameMsg::kVideo);
        return;
    }
    // Paused time is taken out, so this clock stands still over a finished pause. HandleVideo adds
    // m_nPausedTotal back before comparing with sound arrivals, which are plain tick times.
    const int64_t now = NowMicros() - m_nPausedTotal;
    {
        std::lock_guard<std::recursive_mutex> lock(m_generalLock);
        if (!m_bVideoClockSet) {
            m_bVideoClockSet = true;
            m_nVideoClockStart = now;
        }
        bool requested = false;
        {
            // Reading and clearing under one lock serves a request once. m_snapshotLock is taken
            // inside m_generalLock here; code that needs both must keep that order to avoid a
            // deadlock.
            std::lock_guard<std::recursive_mutex> snapshotLock(m_snapshotLock);
            requested = m_nSnapshotRequest != 0;
            m_nSnapshotRequest = 0;
        }
        if (requested) {
            m_snapshot.assign(data, data + length);
            m_bSnapshotWaiting = true;
            // The snapshot is the picture as pushed, before conversion, so the source values
            // describe it; the encoder's stand in where none were set.
            m_nSnapshotFormat = m_nSrcFormat ? m_nSrcFormat : m_pVideoEncoder->GetInputFormat();
            m_nSnapshotWidth = m_nSrcWidth ? m_nSrcWidth : m_pVideoEncoder->GetWidth();
            m_nSnapshotHeight = m_nSrcHeight ? m_nSrcHeight : m_pVideoEncoder->GetHeight();
            // Runs on the producer's thread with m_generalLock held. The lock is recursive, so the
            // observer may fetch the snapshot from inside the call, but slow work there holds up
            // other users of the lock.
            if (m_pSnapshotObserver != nullptr) m_pSnapshotObserver->OnSnapshot();
        }
    }
    Enqueue(new CVelMediaFrame(kVelFrameVideo, copy, length, now, uint32_t(m_nFramePeriod), 0, true,
                               key, extra),
            CVelMediaFrameMsg::kVideo);
}

// Takes ready samples past the capture and two-video gates. The frame's time field carries the
// sample's duration here, not a moment.
void CVelMediaSource::PushReadyVideo(const uint8_t* data, uint32_t length, bool key,
                                     int64_t duration, int32_t compositionOffset) {
    if (data == nullptr || length == 0 || length > kMaxPictureBytes || m_pSink == nullptr) return;
    uint8_t* copy = CopyOf(data, length);
    if (copy == nullptr) return;
    auto* frame = new CVelMediaFrame(kVelFrameVideo, copy, length, duration,
                                     uint32_t(m_nFramePeriod), 0, false, key, 0);
    // Set before Enqueue, which gives the frame away.
    frame->compositionOffset = compositionOffset;
    Enqueue(frame, CVelMediaFrameMsg::kVideo);
}

// Hands out a snapshot once; the caller owns the copy and releases it with free. A null `copy` or
// a failed allocation leaves the snapshot waiting for another try.
bool CVelMediaSource::GetSnapshotEx(uint8_t** copy, uint32_t* length, int* format, int* width,
                                    int* height) {
    std::lock_guard<std::recursive_mutex> lock(m_generalLock);
    if (!m_bSnapshotWaiting || m_snapshot.empty() || copy == nullptr) return false;
    *copy = CopyOf(m_snapshot.data(), m_snapshot.size());
    if (*copy == nullptr) return false;
    if (length) *length = uint32_t(m_snapshot.size());
    if (format) *format = m_nSnapshotFormat;
    if (width) *width = m_nSnapshotWidth;
    if (height) *height = m_nSnapshotHeight;
    m_bSnapshotWaiting = false;
    return true;
}

bool CVelMediaSource::GetSnapshot(uint8_t** copy, uint32_t* length, int* format) {
    return GetSnapshotEx(copy, length, format, nullptr, nullptr);
}

bool CVelMediaSource::GetOcrPicture(uint8_t** copy, uint32_t* length, int64_t* time) {
    std::lock_guard<std::recursive_mutex> lock(m_ocrLock);
    // A picture is given out once. m_nOcrUsed is its real length, since the buffer keeps the size
    // of the largest picture so far.
    if (m_bOcrTaken || m_nOcrUsed == 0 || copy == nullptr) return false;
    *copy = CopyOf(m_ocrPicture.data(), m_nOcrUsed);
    if (*copy == nullptr) return false;
    if (length) *length = uint32_t(m_nOcrUsed);
    if (time) *time = m_nOcrTime;
    m_bOcrTaken = true;
    return true;
}

void CVelMediaSource::HandleVideo(CVelMediaFrame* frame, int queuedVideo) {
    if (!frame->realTime) {
        uint8_t* copy = CopyOf(frame->data, frame->length);
        if (copy == nullptr) return;
        auto* ready =
            new CVelMediaFrame(kVelFrameVideo, copy, frame->length, frame->time,
                               uint32_t(m_nFramePeriod), 0, false, frame->key, frame->extra);
        ready->compositionOffset = frame->compositionOffset;
        DeliverFrame(ready);
        return;
    }
    // A backlog thins the pictures out: one of every 2 × level + 1 goes on.
    const int level = queuedVideo / m_nFrameRate / 2;
    m_nNeedDiscardTimes = level;
    // At 15 pictures a second, 30 waiting make level 1: this picture passes, the counter becomes 2
    // and the next two are dropped. With 75 waiting the level is 2 and one in five passes; below
    // 30 nothing is dropped.
    if (level > 0) {
        if (m_nCurrentDiscardTimes > 0) {
            --m_nCurrentDiscardTimes;
            return;
        }
        m_nCurrentDiscardTimes = 2 * level;
    } else {
        m_nCurrentDiscardTimes = 0;
    }

    // Without an audio encoder both times stay the picture's capture time. With one, they are
    // rebuilt from the sample counts, so pictures follow the sound's clock.
    int64_t liveTime = frame->time;
    int64_t fileTime = frame->time;
    if (HaveAudioEncoder()) {
        if (m_nAudioStart == 0) m_nAudioStart = NowMicros();
        const int64_t base = m_nAudioStart;
        if (m_nLastVideoTime == 0) {
            liveTime = fileTime = base;
        } else {
            // The picture's place after the last sound that came in, within that sound's length.
            int64_t since = 0;
            // The limit keeps a picture from running ahead of sound not yet counted. After a 10000
            // µs chunk, a picture 4000 µs later gets 4000, and one 30000 µs later gets 10000.
            if (m_nLastAudioArrival != 0)
                since = std::clamp<int64_t>(frame->time + m_nPausedTotal - m_nLastAudioArrival, 0,
                                            m_nLastAudioLength);
            // The sound waiting in the ring for a whole frame counts while recording.
            const int64_t waiting = m_bRecording && !m_bPaused ? m_pcmRing.GetDataSize() / 2 : 0;
            // Live time counts all the sound, file time only the recorded part, so the two drift
            // apart over pauses.
            liveTime = base + SamplesToMicros(m_nAllSamples) + since;
            fileTime = base + SamplesToMicros(m_nRecordedSamples + waiting) + since;
        }
        // During the first five seconds of sound, a file time that steps back or jumps more than
        // half a second is replaced: after 2000000, a computed 2700000 becomes 2100000.
        if (m_nKeyRate > 5 && SamplesToMicros(m_nAllSamples) < 5000000 && m_nLastVideoTime != 0 &&
            (fileTime < m_nLastVideoTime || fileTime > m_nLastVideoTime + 500000))
            fileTime = m_nLastVideoTime + 100000;
        m_nLastVideoTime = fileTime;
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_ocrLock);
        const uint32_t now = v7::platform::GetTickCount();
        // The unsigned difference stays right when the 32-bit tick count wraps: from 0xFFFFFF00 to
        // 0x100 it is 512 ms. An interval of 0 or less takes each picture that gets here.
        if (m_bOcrEnabled && m_bRecording &&
            now - m_nOcrLast >= uint32_t(std::max(m_nOcrInterval, 0))) {
            m_nOcrTime = (fileTime - m_nRecordStart) / 1000;
            m_nOcrLast = now;
            // The buffer only grows, and a new picture replaces one not yet fetched. It is copied
            // before conversion and watermark, and the event is pulsed once the data and length
            // are in place.
            if (m_ocrPicture.size() < frame->length) m_ocrPicture.resize(frame->length);
            std::memcpy(m_ocrPicture.data(), frame->data, frame->length);
            m_nOcrUsed = frame->length;
            m_bOcrTaken = false;
            if (m_pOcrEvent) m_pOcrEvent->Pulse();
        }
    }

    // Points at whichever buffer will be encoded, the frame's own or the converted one, so that
    // the watermark step works on the right picture.
    uint8_t* picture = frame->data;
    int pictureLength = int(frame->length);
    if (m_bConvert) {
        if (!m_convertor.Convert(frame->data, int(frame->length), m_converted.data())) return;
        picture = m_converted.data();
        pictureLength = int(m_converted.size());
    }
    if (m_videoOutput.empty() || m_pVideoEncoder == nullptr) return;

    if (m_bWatermarkOn) {
        const int width = m_nDstWidth > 0 ? m_nDstWidth : m_pVideoEncoder->GetWidth();
        const int height = m_nDstHeight > 0 ? m_nDstHeight : m_pVideoEncoder->GetHeight();
        const int format = m_nDstFormat > 0 ? m_nDstFormat : m_pVideoEncoder->GetInputFormat();
        // A picture shorter than its format and size call for gets no watermark, as the drawing is
        // told only the dimensions.
        if (width > 0 && height > 0 &&
            int64_t(pictureLength) >= GetPictureSize(format, width, height)) {
            const int kind = WatermarkKind(m_nWatermarkPosition);
            if (!m_pWatermark) m_pWatermark = std::make_unique<CVelWaterMarkFromFile>();
            std::string path;
            {
                // The path is copied out so that the lock is not held during the drawing.
                std::lock_guard<std::recursive_mutex> lock(m_generalLock);
                path = m_szWatermarkPath;
            }
            ApplyWatermark(m_pWatermark.get(), kind, height, picture, width, format, path.c_str());
        }
    }
    // Coded pictures were withheld from the sink earlier, so ResetSame is called before the first
    // one coded after the pause.
    if (m_bDroppedWhileGated && !m_bPaused) {
        m_bDroppedWhileGated = false;
        m_pVideoEncoder->ResetSame();
    }
    if (m_bRecordArmed && !m_bRecording) m_pVideoEncoder->ResetSame();
    int frameType = 3;
    const int coded = m_pVideoEncoder->Encode(picture, pictureLength, m_videoOutput.data(),
                                              int(m_videoOutput.size()), frameType);
    if (coded <= 0) return;
    bool key = frameType == 0;
    std::vector<uint8_t> sample;
    bool sampleKey = key;
    // The encoder may supply a separate sample for the file, with its own key flag. Otherwise the
    // file gets the same bytes as the live callback.
    if (m_pVideoEncoder->TakeStorageSample(sample, sampleKey) == 1 && !sample.empty())
        key = sampleKey;
    if (sample.empty()) sample.assign(m_videoOutput.data(), m_videoOutput.data() + coded);
    // Recording starts at a key picture, as the pictures after it need one to decode from. That
    // picture takes the record start as its file time, the same base that EncodeAudioFrame uses,
    // so sound and pictures begin together.
    if (key && m_bRecordArmed && !m_bRecording) {
        m_nDeliveredSamples = 0;
        m_bRecording = true;
        if (!HaveAudioEncoder() || m_nRecordStart == 0) m_nRecordStart = fileTime;
        fileTime = m_nRecordStart;
        m_nLastVideoTime = fileTime;
    }
    // Comes before the recording test, so live viewers also get pictures while the recording is
    // paused or not started.
    if (HasVideoCallback())
        PushLive(m_videoOutput.data(), uint32_t(coded), 1, key, uint64_t(liveTime));
    uint8_t* copy = CopyOf(sample.data(), sample.size());
    if (copy == nullptr) return;
    auto* out = new CVelMediaFrame(kVelFrameVideo, copy, uint32_t(sample.size()), fileTime,
                                   uint32_t(m_nFramePeriod), 0, true, key, frame->extra);
    // Pictures are still coded while the file takes none; the flag remembers that the sink missed
    // some.
    if (m_bPaused || !m_bRecording) {
        m_bDroppedWhileGated = true;
        ReleaseFrame(out);
        return;
    }
    DeliverFrame(out);
}
