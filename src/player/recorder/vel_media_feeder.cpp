/*
 * Runs two worker threads. The frame thread takes reference-counted frames from Enqueue and gives
 * them to the audio, video or other handler by type. The live thread takes byte messages from
 * PushLive out of a queue with an age limit and passes them to the registered callbacks, throwing
 * the backlog away once it is stale. Both wait on an event, watch m_bRunning and empty their queue
 * before they end. Pauses are recorded apart from the threads, so that a moment can later be
 * tested against them.
 */
#include "recorder/vel_media_feeder.h"

#include <cstdio>
#include <cstring>

#include "platform/core/tick_clock.h"

namespace {
// The longest an idle loop waits before it looks at m_bRunning again without a signal.
constexpr int kWaitMs = 500;
}

CVelMediaFeeder::CVelMediaFeeder(CMsgQueueTime::Clock liveClock)
    : m_liveQueue(std::move(liveClock)) {
    // These replace the queue's own defaults of 15000 ms and 1 GiB.
    m_liveQueue.SetAgeLimit(kLiveAgeLimitMs);
    m_liveQueue.SetSizeLimit(kLiveSizeLimit);
    m_pOcrEvent = v7::platform::CNamedPulseEvent::Open(kOcrEventName);
}

CVelMediaFeeder::~CVelMediaFeeder() {
    // The subclass stops the threads before its handlers go; this only covers a feeder
    // whose threads never ran.
    m_bRunning = false;
    // Destroying a std::thread that is still joinable ends the program.
    if (m_frameThread.joinable()) m_frameThread.join();
    if (m_liveThread.joinable()) m_liveThread.join();
}

// The tick count is in milliseconds, so the result moves in steps of 1000: tick 1234 gives
// 1234000.
int64_t CVelMediaFeeder::NowMicros() { return int64_t(v7::platform::GetTickCount()) * 1000; }

// The queued message gets a reference of its own and the caller's is released, so the caller gives
// its reference up here and needs another one to go on using the frame.
void CVelMediaFeeder::Enqueue(CVelMediaFrame* frame, int msgKind) {
    if (frame == nullptr) return;
    frame->AddRef();
    m_frameQueue.Append(new CVelMediaFrameMsg(frame, msgKind));
    ReleaseFrame(frame);
    Signal();
}

void CVelMediaFeeder::Signal() { m_frameEvent.Set(); }

bool CVelMediaFeeder::StartThreads() {
    if (m_bRunning || m_frameThread.joinable()) return false;
    // Assigning a new thread to a std::thread that is still joinable would end the program.
    if (m_liveThread.joinable()) m_liveThread.join();
    m_frameEvent.Reset();
    m_liveEvent.Reset();
    // Set before the threads start, because their loops end as soon as they see it false.
    m_bRunning = true;
    m_bHold = false;
    m_bHeld = false;
    try {
        m_frameThread = std::thread([this] { RunFrameLoop(); });
    } catch (const std::exception&) {
        m_bRunning = false;
        m_bHeld = true;
        return false;
    }
    try {
        m_liveThread = std::thread([this] { RunLiveLoop(); });
    } catch (const std::exception&) {
        // The frame thread already runs, so it is told to stop, woken and joined; it still handles
        // what is queued on its way out.
        m_bRunning = false;
        Signal();
        m_frameThread.join();
        return false;
    }
    // Frames queued while stopped go on now.
    Signal();
    return true;
}

// The frame thread is joined before the live thread is woken and joined. Both work off what is
// left, so the call lasts as long as the handlers and callbacks need. It must not be called from
// either of these threads, which would then wait for itself.
void CVelMediaFeeder::StopThreads() {
    if (!m_bRunning || !m_frameThread.joinable()) return;
    m_bRunning = false;
    m_bHold = false;
    m_bHeld = true;
    Signal();
    m_frameThread.join();
    m_liveEvent.Set();
    if (m_liveThread.joinable()) m_liveThread.join();
}

// Takes over the message and its frame reference. A frame of an unknown type reaches no handler,
// but it is released and counted in m_nHandled like the others.
void CVelMediaFeeder::HandleMessage(CVelMediaFrameMsg* msg, int* video, int* audio, int* other) {
    CVelMediaFrame* frame = msg->pFrame;
    if (frame != nullptr) {
        switch (frame->type) {
            case kVelFrameAudio:
                HandleAudio(frame);
                ++*audio;
                break;
            case kVelFrameVideo:
                // Counted after this frame has left the queue, so it is not part of the number.
                HandleVideo(frame, m_frameQueue.CountVideo());
                ++*video;
                break;
            case kVelFrameOther1:
            case kVelFrameOther2:
                HandleOther(frame);
                ++*other;
                break;
            default:
                break;
        }
        ReleaseFrame(frame);
    }
    delete msg;
    ++m_nHandled;
}

void CVelMediaFeeder::RunFrameLoop() {
    int video = 0;
    int audio = 0;
    int other = 0;
    while (m_bRunning) {
        // During a hold, frames stay queued and m_bHeld reports that the loop is parked. The inner
        // loop tests m_bHold between messages, so a message already begun is finished first.
        if (m_bHold) {
            m_bHeld = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        m_bHeld = false;
        // A time-out also looks at the queue: a frame queued before the start waits no longer.
        m_frameEvent.Wait(kWaitMs);
        while (!m_bHold) {
            CVelMediaFrameMsg* msg = m_frameQueue.PopHead();
            if (msg == nullptr) break;
            HandleMessage(msg, &video, &audio, &other);
        }
    }
    // Reset so that the printed line counts just the frames left over at the stop.
    video = audio = other = 0;
    while (CVelMediaFrameMsg* msg = m_frameQueue.PopHead())
        HandleMessage(msg, &video, &audio, &other);
    std::printf("Feeder: Left Video = %d Left Audio = %d Left Unknown = %d\n", video, audio, other);
    std::fflush(stdout);
}

// A message the queue refuses is dropped without notice. The event is set even then, so the live
// thread wakes and can clear a stale queue, after which pushes are accepted again.
void CVelMediaFeeder::PushLive(const uint8_t* data, uint32_t length, int kind, bool key,
                               uint64_t time) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_liveLock);
        m_liveQueue.Push(data, int(length), kind, key ? 1 : 0, uint32_t(time),
                         uint32_t(time >> 32));
    }
    m_liveEvent.Set();
}

void CVelMediaFeeder::RunLiveLoop() {
    // True from the moment a backlog is thrown away until an entry with a non-zero key arrives: of
    // keys 0, 0, 1, 0 after a cut, the last two are delivered.
    bool cut = false;
    auto deliver = [this](const CMsgQueueTime::Entry& item) {
        // Held during the callback, so replacing a callback waits for a running one to return, and
        // a callback must not call the setters itself.
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        const auto low = uint32_t(item.time);
        const auto high = uint32_t(item.time >> 32);
        if (item.kind != 0) {
            if (m_videoCallback)
                m_videoCallback(item.data.data(), uint32_t(item.length), item.key, low, high,
                                m_pVideoUser);
        } else if (m_audioCallback) {
            m_audioCallback(item.data.data(), uint32_t(item.length), low, high, m_pAudioUser);
        }
    };
    while (m_bRunning) {
        if (!m_liveEvent.Wait(kWaitMs)) continue;
        while (m_bRunning) {
            std::unique_ptr<CMsgQueueTime::Entry> item;
            {
                // Test, clear and pop share one lock, so no push falls between them; delivery
                // happens outside it, and a slow callback does not block PushLive.
                std::lock_guard<std::recursive_mutex> lock(m_liveLock);
                if (m_liveQueue.IsTooOld()) {
                    m_liveQueue.Clear();
                    cut = true;
                    break;
                }
                item = m_liveQueue.PopItem();
            }
            if (!item) break;
            // After a cut only a video key frame starts the delivery again.
            if (cut && item->key == 0) continue;
            deliver(*item);
            cut = false;
        }
    }
    // Delivers what remains after the stop under the same rules, except that a stale queue ends
    // the delivery for good.
    for (;;) {
        std::unique_ptr<CMsgQueueTime::Entry> item;
        {
            std::lock_guard<std::recursive_mutex> lock(m_liveLock);
            if (m_liveQueue.IsTooOld()) {
                m_liveQueue.Clear();
                break;
            }
            item = m_liveQueue.PopItem();
        }
        if (!item) break;
        if (cut && item->key == 0) continue;
        deliver(*item);
        cut = false;
    }
}

void CVelMediaFeeder::SetPaused(bool paused) {
    const int64_t now = NowMicros();
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        if (paused && !m_bPaused) {
            // An open pause ends at INT64_MAX, so each later moment counts as paused until the
            // resume fills in the real end.
            m_pauses.emplace_back(now, INT64_MAX);
            // Only the newest pauses are kept; a moment inside a forgotten one is reported as not
            // paused.
            if (m_pauses.size() > kPausesKept) m_pauses.pop_front();
        } else if (!paused && m_bPaused && !m_pauses.empty()) {
            m_pauses.back().second = now;
        }
    }
    m_bPaused = paused;
    if (paused) {
        m_nPauseStart = now;
    } else if (m_nPauseStart != 0) {
        // A pause from 2000000 to 5000000 adds 3000000 microseconds.
        m_nPausedTotal += now - m_nPauseStart;
        m_nPauseStart = 0;
    }
}

// Searches from the newest pause back, and the moment must come from the clock of NowMicros. A
// pause includes its start but not its end: for 2000000 to 5000000, the first is paused and the
// second is not. A moment at or past a pause's end cannot lie in an older one, so the search stops
// there.
bool CVelMediaFeeder::WasPausedAt(int64_t micros) const {
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    for (auto it = m_pauses.rbegin(); it != m_pauses.rend(); ++it) {
        if (micros >= it->second) return false;
        if (micros >= it->first) return true;
    }
    return false;
}

void CVelMediaFeeder::RequestSnapshot(int value) {
    std::lock_guard<std::recursive_mutex> lock(m_snapshotLock);
    m_nSnapshotRequest = value;
}

void CVelMediaFeeder::SetVideoCallback(VelVideoCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_videoCallback = callback;
    // A null user leaves the pointer given earlier in place.
    if (user != nullptr) m_pVideoUser = user;
}

void CVelMediaFeeder::SetAudioCallback(VelAudioCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_audioCallback = callback;
    if (user != nullptr) m_pAudioUser = user;
}

void CVelMediaFeeder::SetWatermarkFile(const char* path, int position) {
    m_nWatermarkPosition = position;
    // A longer path is cut to kWatermarkPathBytes - 1 bytes, which leaves room for the zero copied
    // along below; a null path becomes an empty text.
    const std::string kept =
        path ? std::string(path, strnlen(path, kWatermarkPathBytes - 1)) : std::string();
    std::lock_guard<std::recursive_mutex> lock(m_generalLock);
    std::memcpy(m_szWatermarkPath, kept.c_str(), kept.size() + 1);
    m_bWatermarkOn = true;
}

void CVelMediaFeeder::SetOcrCapture(bool enabled, int intervalMs) {
    // The switch, the interval and the starting tick change together under the lock, and each call
    // restarts the tick.
    std::lock_guard<std::recursive_mutex> lock(m_ocrLock);
    m_bOcrEnabled = enabled;
    m_nOcrInterval = intervalMs;
    m_nOcrLast = v7::platform::GetTickCount();
}
