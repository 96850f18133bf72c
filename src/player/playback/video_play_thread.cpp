/*
 * Decodes a queue of video packets on a thread of its own and posts the pictures to windows as
 * command events. Entry pops each packet, DecodeStep turns it into the display buffer, and
 * PresentFrame reports the time to the synch, paces the picture and posts it. While paused, the
 * loop serves pending seeks through DecodeAndRender instead. m_mutex guards the decoder and the
 * stop and start flags, m_sinkMutex the windows; where both are needed, m_mutex is taken first.
 * The picture lock covers each change of the display buffer during play.
 */
#include "playback/video_play_thread.h"

#include <wx/log.h>

#include <cmath>
#include <exception>
#include <cstdlib>
#include <cstring>

#include "media/picture/picture_format.h"
#include "platform/core/log.h"
#include "playback/audio_play_thread.h"
#include "playback/first_frame_flags.h"
#include "playback/picture_lock.h"
#include "platform/core/log.h"

namespace {

// Given to both GetPictureSize and the decoder's Open, so that the buffers are sized for the
// format the decoder is asked to write.
constexpr int kBgr24 = 6;

bool IsPaneId(int id) { return id == kLeftPaneEventId || id == kRightPaneEventId; }

}  // namespace

VideoPlayThread::VideoPlayThread(AVThreadMap* threads, MP4FileContext* file, AVPacketQueue* queue,
                                 int, PlaybackClock* clock)
    : AbsAVThread(clock), m_pThreads(threads), m_pFile(file), m_pQueue(queue) {
    m_pDecoder = CreateVideoDecoder(2);
    // A second view of the same decoder, null when it is of another class, so each use tests it
    // first. ExitWork clears both pointers together.
    m_pH264 = dynamic_cast<CH264Decoder*>(m_pDecoder);
    if (m_pFile) {
        // Ticks, not seconds: PostEndEvent divides the duration by the time scale, so 900000 at
        // 90000 becomes 10 seconds.
        m_fVideoDuration = static_cast<double>(m_pFile->GetVideoDuration());
        m_fVideoTimeScale = static_cast<double>(m_pFile->GetVideoTimeScale());
    }
}

VideoPlayThread::~VideoPlayThread() {
    ExitWork();
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sinks.clear();
}

bool VideoPlayThread::SetPictureSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    // A side of zero or less gives zero picture bytes; Decode then refuses to run, and this method
    // returns false.
    const int size = width > 0 && height > 0 ? int(GetPictureSize(kBgr24, width, height)) : 0;
    m_nPictureBytes = size_t(size > 0 ? size : 0);
    // The buffer aside is made only when the windows hold every buffer of the pool at once.
    m_decodeBuffer.clear();
    m_decodeBuffer.shrink_to_fit();
    // The display buffer, one picture on its way to the windows and one being decoded.
    m_pPool = PicturePool::Create(m_nPictureBytes, 3);
    m_pDisplay = m_pPool->Take();
    m_pDecoded.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pDecoder || size <= 0) return false;
    // Software decoding: the card's path is never asked for here.
    m_pDecoder->SetHardware(false, 320, 240);
    return m_pDecoder->Open(width, height, kBgr24);
}

void VideoPlayThread::AddSink(wxEvtHandler* window, int eventId) {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    // The end of the stream is told to one window: the pane registered last.
    if (IsPaneId(eventId)) {
        m_pEndEventWindow = window;
        m_nEndEventId = eventId;
    }
    m_sinks.emplace(eventId, window);
}

void VideoPlayThread::RemoveSink(wxEvtHandler* window, int eventId) {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    auto found = m_sinks.find(eventId);
    // The window must match too, so a window cannot remove another one's entry under the same id.
    if (found != m_sinks.end() && found->second == window) m_sinks.erase(found);
    if (window == m_pEndEventWindow && eventId == m_nEndEventId) {
        m_pEndEventWindow = nullptr;
        m_nEndEventId = 0;
    }
}

// Returns a copy, so that events are posted without holding m_sinkMutex.
std::map<int, wxEvtHandler*> VideoPlayThread::Sinks() {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    return m_sinks;
}

void VideoPlayThread::Pause() {
    // DecodeStep tests the paused flag and decodes under this same mutex: once Pause has returned,
    // it starts no new picture.
    std::lock_guard<std::mutex> lock(m_mutex);
    AbsAVThread::Pause();
}

void VideoPlayThread::Resume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPaused = false;
    SetWaiting(false);
}

// Either this method or the thread does the final clean-up, decided by m_bLoopStarted under
// m_mutex. If the loop has not begun, everything is released here; otherwise the flag is left for
// the loop to find, and OnExit releases. A second call finds the loop marked as started and does
// not clean up again.
void VideoPlayThread::RequestStop() {
    bool exitNow = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool pane = false;
        {
            std::lock_guard<std::mutex> sinkLock(m_sinkMutex);
            for (const auto& [id, window] : m_sinks) pane = pane || IsPaneId(id);
        }
        if (pane) {
            RenderVideoWaitForFirstFrame() = true;
            RenderVideoTrimWaitForFirstFrame() = true;
        }
        m_bStopRequest = true;
        exitNow = !m_bLoopStarted;
        if (exitNow) m_bLoopStarted = true;  // the loop, should it still run, ends at once
    }
    // Raised after m_bStopRequest is set, so that a loop that wakes up on it finds the request.
    RaiseStopSignal();
    if (exitNow) {
        ExitWork();
        m_pSynch = nullptr;
        m_bFinished = true;
        // Comes last, as in OnExit: no member is touched after the map has let go of the thread.
        if (m_pThreads) m_pThreads->RemoveThread(this);
    }
}

bool VideoPlayThread::StopRequested() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStopRequest;
}

bool VideoPlayThread::IsLoopStarted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bLoopStarted;
}

// Takes the decoder out under the lock, which waits for a running DecodeStep, and closes it
// outside. The pointer is null afterwards, so further calls, such as the destructor's after
// OnExit, do nothing.
void VideoPlayThread::ExitWork() {
    CVideoDecoder* decoder = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        decoder = m_pDecoder;
        m_pDecoder = nullptr;
        m_pH264 = nullptr;
    }
    if (!decoder) return;
    decoder->Close();
    DestroyVideoDecoder(decoder);
}

void VideoPlayThread::OnExit() {
    ExitWork();
    m_pSynch = nullptr;
    m_bFinished = true;
    if (m_pThreads) m_pThreads->RemoveThread(this);
}

void VideoPlayThread::CountFrame() {
    // Stops at the limit, so a long playback cannot overflow the counter; the posting methods only
    // ask whether it is 1.
    if (m_nFrameCount < kFrameCountLimit) ++m_nFrameCount;
}

// The caller holds m_mutex. A result above 0 means that a picture was written, either to a pool
// buffer or, when the pool has none free, to m_decodeBuffer; ShowDecoded tells the two apart by
// m_pDecoded.
int VideoPlayThread::Decode(const AVSamplePacket& packet) {
    if (!m_pDecoder || m_nPictureBytes == 0) return 0;
    m_pDecoded.reset();  // an earlier buffer that showed nothing goes back first
    if (m_pPool) m_pDecoded = m_pPool->Take();
    if (!m_pDecoded && m_decodeBuffer.size() != m_nPictureBytes)
        m_decodeBuffer.assign(m_nPictureBytes, 0);
    uint8_t* target = m_pDecoded ? m_pDecoded->data() : m_decodeBuffer.data();
    if (m_pH264) m_pH264->SetInputTime(packet.PresentationTime());
    const int result = m_pDecoder->Decode(packet.m_pBuffer, int(packet.m_nSize), target);
    // A decoder that holds pictures back may return the picture of an earlier packet, so the time
    // comes from the decoder; without a picture the packet's own time stands in.
    m_nPictureTicks = result > 0 && m_pH264 ? m_pH264->GetPictureTime() : packet.PresentationTime();
    return result;
}

bool VideoPlayThread::HeldBack() {
    // A stream that never gives a picture is not waited for without end.
    constexpr int kMostHeld = 16;
    // Only a result of exactly 0 counts as held; a negative one does not. After 16 such packets in
    // a row the next is treated as giving no picture, until a picture or DiscardHeldPictures
    // resets the count.
    if (m_nDecoded != 0 || !m_pH264 || !m_pH264->HoldsPicturesBack() || m_nHeldInRow >= kMostHeld)
        return false;
    ++m_nHeldInRow;
    return true;
}

void VideoPlayThread::DiscardHeldPictures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pH264) m_pH264->Discard();
    m_nHeldInRow = 0;
}

// Makes the decoded picture the display buffer by moving a pointer, or by copying when the pool
// was empty. False means the picture lock was not free in time: the display buffer keeps its
// earlier picture and the new one is dropped.
bool VideoPlayThread::ShowDecoded() {
    if (!m_pDecoded) return CopyToDisplay();
    // The hand-over keeps the picture lock's order with the windows' drawing, as
    // the copy does; nobody else holds the buffer, so nothing waits for a copy.
    std::unique_lock<PictureLock> lock(GetPictureLock(), std::defer_lock);
    if (!lock.try_lock_for(kPictureLockWait)) {
        CountDroppedPicture();
        return false;
    }
    m_pDisplay = std::move(m_pDecoded);
    return true;
}

bool VideoPlayThread::CopyToDisplay() {
    std::unique_lock<PictureLock> lock(GetPictureLock(), std::defer_lock);
    if (!lock.try_lock_for(kPictureLockWait)) {
        // A window may still be handing this buffer to its renderer: leave it alone.
        CountDroppedPicture();
        return false;
    }
    // A positive decode result is a count of input bytes: the picture is always whole.
    std::memcpy(m_pDisplay->data(), m_decodeBuffer.data(),
                std::min(m_decodeBuffer.size(), m_pDisplay->size()));
    return true;
}

wxThread::ExitCode VideoPlayThread::Entry() {
    SleepUnlessStopped(kStartDelayMs);
    // The sleep while the queue is empty lasts as long as the latest packet; 15 ms serves before
    // the first packet and after one of duration 0.
    double lastDuration = 15.0;
    AVSamplePacket last;  // the times of the latest sample, for the pictures held back at the end
    while (true) {
        {
            // Marking the start and testing for a stop are one step under the lock; between them,
            // RequestStop could otherwise take the wrong side of the clean-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bLoopStarted = true;
            if (m_bStopRequest) return 0;
        }
        if (TestDestroy()) return 0;
        if (IsPaused()) {
            if (!IsWaiting()) SetWaiting(true);
            // Returns at once unless a seek is pending, so a paused player still shows the picture
            // it is moved to.
            DecodeAndRender(true);
            SleepUnlessStopped(1.0);
            continue;
        }
        if (m_pQueue->Size() == 0) {
            if (!IsPaused()) SleepUnlessStopped(lastDuration == 0.0 ? 15.0 : lastDuration);
            continue;
        }
        // Taken before the decoding, so that the time it costs is deducted from the wait after the
        // picture.
        const double start = Clock().NowMs();
        AVSamplePacket packet = m_pQueue->PopFront();
        const double duration = static_cast<double>(packet.m_nDuration);
        lastDuration = duration;
        if (!packet.m_bHasData) {
            const bool end = packet.m_bEndOfStream;
            packet.FreeData();
            // Must precede the end event, or the windows would hear of the end while pictures were
            // still to come.
            if (end) PresentHeldPictures(last);
            if (!IsPaused()) SleepUnlessStopped(duration);
            PostEndEvent(end);
            continue;
        }
        last = packet;
        // Only the times are kept: FreeData below releases the buffer, and the copy must not go on
        // pointing at it.
        last.m_pBuffer = nullptr;
        last.m_bHasData = false;
        const Step step = DecodeStep(packet, false);
        if (step == Step::kPicture || step == Step::kNone)
            PresentFrame(packet, step == Step::kPicture, start);
        packet.FreeData();
    }
}

// Decodes one packet and classifies the outcome, all under m_mutex. With `draining` the packet is
// empty and asks the decoder for a picture it still holds; kNone then means it has no more.
VideoPlayThread::Step VideoPlayThread::DecodeStep(const AVSamplePacket& packet, bool draining) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bPaused) return Step::kPaused;
    m_nDecoded = Decode(packet);
    if (m_nDecoded > 0) {
        m_nHeldInRow = 0;
        // A picture the edit list puts before the track's start is never shown.
        if (m_nPictureTicks < 0 || (m_bHideStartFrame && m_nPictureTicks == 0))
            return Step::kSkipped;
        return ShowDecoded() ? Step::kPicture : Step::kSkipped;
    }
    // Tested before HeldBack, which would count the empty packet as one more held picture.
    if (draining) return Step::kNone;
    if (m_bHideStartFrame && packet.m_nStartTime == 0) return Step::kSkipped;
    // The packet's picture comes out with a later packet's: nothing is posted or waited for now.
    if (HeldBack()) return Step::kHeld;
    return Step::kNone;
}

// Each round passes an empty packet and shows one held picture with the duration and time scale of
// `times`. A skipped picture does not end the loop, since others may follow it; a pause or an
// empty decoder does.
void VideoPlayThread::PresentHeldPictures(const AVSamplePacket& times) {
    while (!TestDestroy() && !StopRequested()) {
        const double start = Clock().NowMs();
        const Step step = DecodeStep(AVSamplePacket(), true);
        if (step == Step::kSkipped) continue;
        if (step != Step::kPicture) return;
        PresentFrame(times, true, start, true);
    }
}

void VideoPlayThread::PresentFrame(const AVSamplePacket& packet, bool picture, double start,
                                   bool held) {
    const double duration = static_cast<double>(packet.m_nDuration);
    double frameTime = -1.0;
    int ownTime = 0;
    if (packet.m_nTimeScale > 0) {
        frameTime = static_cast<double>(m_nPictureTicks) / packet.m_nTimeScale;
        // Milliseconds plus a quarter of the duration: 45000 ticks at 90000 are 0.5 s, and with a
        // duration of 40 the time reported is 510.
        ownTime = static_cast<int>(frameTime * 1000) + static_cast<int>(packet.m_nDuration / 4);
    }
    double target = -1.0;
    bool pending = false;
    GetSeekTime(&target, &pending);
    if (target != -1.0 && frameTime > 0) {
        // Pictures before the seek target are dropped without event or wait, so the thread catches
        // up quickly. With a target of 2.0, one at 1.96 returns here; the one at 2.0 clears the
        // target and is shown.
        if (target > frameTime) return;
        SetSeekTime(-1.0);
        ClearSeekPending();
    }
    int delay = 0;
    IAVSynch* synch = m_pSynch;
    if (synch) {
        synch->SetBusy(false);
        synch->SetTime(ownTime);
        delay = synch->ComputeDelay();
    }
    const double elapsed = Clock().NowMs() - start;
    CountFrame();
    const int displaySize = int(m_pDisplay->size());
    if (!picture) {
        // Windows are still told of a packet without a picture, with a null pointer, and its full
        // duration is waited out to keep the pace.
        if (!IsPaused()) PostFrame(packet, frameTime, displaySize, nullptr, false, true);
        if (GetPlayOption() == 0 && !IsPaused()) SleepUnlessStopped(duration);
        return;
    }
    // The pictures the decoder gives up at the end come after the queue's last packet.
    const bool lastInQueue = held || m_pQueue->Size() == 1;
    if (Pace(elapsed, duration, delay)) {
        if (!IsPaused())
            PostFrame(packet, frameTime, displaySize, m_pDisplay->data(), lastInQueue, true);
        return;
    }
    if (!IsPaused())
        PostFrame(packet, frameTime, displaySize, m_pDisplay->data(), lastInQueue, true);
    // Sleeps what decoding left of the duration: 28 ms when 12 of 40 are used up.
    if (elapsed < duration && GetPlayOption() == 0 && !IsPaused())
        SleepUnlessStopped(duration - elapsed);
}

// Returns true when the picture is late and the caller must skip its rest sleep. A negative delay
// means that the picture is early, so the wait happens here before it is posted.
bool VideoPlayThread::Pace(double elapsedMs, double durationMs, int delayMs) {
    if (!HasSynch() || IsPaused()) return false;
    const int d = std::abs(delayMs);
    if (d <= m_nTolerance) return false;
    if (delayMs > 0) return true;  // the master is ahead: show at once, no rest sleep
    if (elapsedMs > durationMs) {
        // Decoding already used up part of the lead: a delay of -200 with a tolerance of 30 and 50
        // ms elapsed leaves 120 to wait. A result above kMaxAheadSleepMs is not slept at all,
        // whereas the branch below caps its sleep.
        const double wait = d - m_nTolerance - elapsedMs;
        if (wait > 0 && wait <= kMaxAheadSleepMs && !IsPaused()) SleepUnlessStopped(wait);
    } else if (!IsPaused()) {
        SleepUnlessStopped(std::min(double(d), kMaxAheadSleepMs));
    }
    return false;
}

void VideoPlayThread::PostFrame(const AVSamplePacket& packet, double frameTime, int pictureSize,
                                const uint8_t* picture, bool lastInQueue, bool force) {
    // PostSeekFrame sets this after showing its picture; the next frame is then withheld once from
    // all windows, the time display included.
    if (m_bSkipNextFrame) {
        m_bSkipNextFrame = false;
        return;
    }
    const int count = m_nFrameCount;
    for (const auto& [id, window] : Sinks()) {
        if (GetPlayOption() != 0) break;
        if (!window) continue;
        wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
        if (id == kTimeDisplayEventId) {
            // The time display gets text and whole seconds instead of a picture: 12.48 becomes
            // "12.480000" and 12.
            event.SetString(wxString::Format("%f", frameTime));
            event.SetInt(static_cast<int>(frameTime));
            event.SetExtraLong(static_cast<long>(packet.m_nDuration));
        } else {
            event.SetClientData(const_cast<uint8_t*>(picture));
            event.SetInt(pictureSize);
            event.SetExtraLong(static_cast<long>(frameTime));
            if (IsPaneId(id) && (force || count == 1)) {
                auto* data = new RenderCommandData();
                data->SetData(count == 1 ? "1" : "2");
                data->SetSampleTime(static_cast<double>(packet.m_nDuration));
                data->SetPlayingTime(frameTime);
                data->SetFrameInfo(lastInQueue ? 1 : 0);
                data->SetPicture(m_pDisplay);
                event.SetClientObject(data);
            }
        }
        wxPostEvent(window, event);
    }
}

// Posts the picture a seek ended on, or a null one, to the windows other than the time display.
// They get the seek's target as the time, not the picture's own.
void VideoPlayThread::PostSeekFrame(int pictureSize, const uint8_t* picture, double target) {
    SetPlayOption(0);
    const int count = m_nFrameCount;
    for (const auto& [id, window] : Sinks()) {
        if (id == kTimeDisplayEventId || !window) continue;
        wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
        event.SetClientData(const_cast<uint8_t*>(picture));
        event.SetInt(pictureSize);
        event.SetString("UpdateRightNow");
        event.SetExtraLong(static_cast<long>(target));
        if (IsPaneId(id)) {
            auto* data = new RenderCommandData();
            data->SetData(count == 1 ? "1" : "2");
            data->SetPlayingTime(target);
            data->SetPicture(m_pDisplay);
            event.SetClientObject(data);
        }
        wxPostEvent(window, event);
    }
    m_bSkipNextFrame = true;
}

// Carries out one pending seek from the front of the queue, decoding without posting until the
// target is reached, then posting one picture. Each way out after the request is taken sets the
// play option back to 0, since PostFrame sends nothing while it is 1.
void VideoPlayThread::DecodeAndRender(bool toTarget) {
    double target = -1.0;
    if (!TakeSeekPending(&target)) return;
    SetPlayOption(1);
    if (m_pQueue->Size() == 0) {
        SetPlayOption(0);
        return;
    }
    AVSamplePacket packet = m_pQueue->PopFront();
    if (!packet.m_bSync) wxLogDebug("DecodeAndRender not keyframe");
    const int displaySize = int(m_pDisplay ? m_pDisplay->size() : 0);
    // Kept from the first packet; the times of all later pictures, drained ones included, are
    // measured with it.
    uint32_t timeScale = packet.m_nTimeScale;
    bool draining = false;  // the stream has ended: the pictures the decoder holds come now
    AVSamplePacket end;
    bool shown = false;  // a picture decoded toward the target is the display buffer
    while (true) {
        if (!packet.m_bHasData && !draining) {
            const bool ended = packet.m_bEndOfStream;
            const bool held = ended && m_pH264 && m_pH264->HoldsPicturesBack();
            if (!held) {
                SetPlayOption(0);
                packet.FreeData();
                PostEndEvent(ended);
                return;
            }
            // The loop ends the stream once it has shown what the decoder still holds.
            draining = true;
            // Pushed back to the front of the queue when the seek is done, so that Entry meets it
            // after the pause and posts the end event then.
            end = packet;
        }
        bool picture = false;
        try {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_nDecoded = Decode(packet);
                if (m_nDecoded > 0) m_nHeldInRow = 0;
            }
            picture = m_nDecoded > 0 && ShowDecoded();
        } catch (const std::exception& error) {
            // The thread goes on with the next packet: one bad picture ends no stream.
            V7_LOG_ERROR("player", "a picture was not decoded or shown: %s", error.what());
        }
        // The picture comes out with a later packet, so the next one is fed at once. With an empty
        // queue there is none, and the seek ends below without a picture.
        if (!draining && HeldBack() && m_pQueue->Size() != 0) {
            packet.FreeData();
            packet = m_pQueue->PopFront();
            continue;
        }
        if (m_nDecoded <= 0 && draining && shown) {
            // Every picture the decoder held is before the target: the last of them stays.
            CountFrame();
            PostSeekFrame(displaySize, m_pDisplay->data(), target);
            SetPlayOption(0);
            m_pQueue->PushFront(end);
            return;
        }
        if (m_nDecoded <= 0) {
            PostSeekFrame(displaySize, nullptr, target);
            SetPlayOption(0);
            packet.FreeData();
            if (draining) m_pQueue->PushFront(end);
            return;
        }
        shown = picture;
        const double frameTime =
            timeScale == 0 ? -1.0 : static_cast<double>(m_nPictureTicks) / timeScale;
        if (toTarget) {
            double now = -1.0;
            bool pending = false;
            GetSeekTime(&now, &pending);
            // For a target of 5.0 and a keyframe at 4.0, at 25 pictures a second, 25 pictures
            // (4.00 to 4.96) are passed over and the one at 5.00 is posted. A new pending seek
            // ends the walk early, as does a queue that runs out; the picture reached is then
            // posted.
            if (now > frameTime && !pending && (draining || m_pQueue->Size() != 0)) {
                if (!draining) {
                    packet.FreeData();
                    packet = m_pQueue->PopFront();
                }
                continue;
            }
        }
        CountFrame();
        PostSeekFrame(displaySize, picture ? m_pDisplay->data() : nullptr, target);
        packet.FreeData();
        if (draining) m_pQueue->PushFront(end);
        SetPlayOption(0);
        return;
    }
}

void VideoPlayThread::PostEndEvent(bool endOfStream) {
    wxEvtHandler* window = nullptr;
    int id = 0;
    {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        window = m_pEndEventWindow;
        id = m_nEndEventId;
    }
    // The zero time scale is ruled out because the duration is divided by it below. The event
    // carries whole seconds: 905000 ticks at 90000 give 10.
    if (!endOfStream || !window || id <= 0 || m_fVideoTimeScale == 0.0) return;
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    event.SetInt(0);
    event.SetExtraLong(static_cast<long>(m_fVideoDuration / m_fVideoTimeScale));
    wxPostEvent(window, event);
}
