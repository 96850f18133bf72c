// The playback threads' shared pieces under several threads: the packet queue between a
// producer and a consumer, the thread map's start, pause, resume and stop of all threads
// (also of threads that unregister from inside their stop request, or never ran), the
// synchroniser's decisions on an injected clock, the sample extraction thread, and the
// pool of decoded pictures whose buffers the windows give back from their own thread.

#include <gtest/gtest.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_playback_clock.h"
#include "mp4_fixtures.h"
#include "playback/abs_av_thread.h"
#include "playback/av_packet_queue.h"
#include "playback/av_sample_extract_thread.h"
#include "playback/av_synch.h"
#include "playback/av_thread_map.h"
#include "playback/mp4_file_context.h"
#include "playback/mp4_file_iterator.h"
#include "playback/picture_pool.h"
#include "wait_until.h"

namespace {

// Waits (really) for what the threads do: 30 s at the most.
constexpr int kWaitMs = 30000;

AVSamplePacket DataPacket(uint32_t id) {
    AVSamplePacket packet;
    packet.m_nSize = 16;
    packet.m_pBuffer = static_cast<uint8_t*>(std::malloc(16));
    std::memset(packet.m_pBuffer, int(id & 0xFF), 16);
    packet.m_bHasData = true;
    packet.m_nSampleId = id;
    return packet;
}

bool IsEmptyPacket(const AVSamplePacket& p) {
    return p.m_nSize == 0 && p.m_pBuffer == nullptr && p.m_nDuration == 0 && p.m_nStartTime == 0 &&
           p.m_nSampleId == 0 && !p.m_bSync && !p.m_bHasData && !p.m_bEndOfStream &&
           p.m_nTimeScale == 0;
}

TEST(AVPacketQueue, EmptyQueueGivesEmptyPackets) {
    AVPacketQueue queue;
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(IsEmptyPacket(queue.PopFront()));
    EXPECT_TRUE(IsEmptyPacket(queue.Back()));
    queue.PushBack(DataPacket(1));
    queue.PushBack(DataPacket(2));
    EXPECT_EQ(queue.Back().m_nSampleId, 2u);
    EXPECT_EQ(queue.Size(), 2u);
    AVSamplePacket first = queue.PopFront();
    EXPECT_EQ(first.m_nSampleId, 1u);
    first.FreeData();
    EXPECT_TRUE(IsEmptyPacket(first));
    // The destructor clears what is left.
}

TEST(AVPacketQueue, ClearFreesTheBuffersOfDataPacketsOnly) {
    // A gap or end packet that points at bytes it does not own: freeing them would be
    // caught by AddressSanitizer, keeping a data packet's buffer by LeakSanitizer.
    uint8_t notOwned[4] = {};
    AVPacketQueue queue;
    for (uint32_t id = 1; id <= 5; ++id) {
        queue.PushBack(DataPacket(id));
        AVSamplePacket gap;
        gap.m_pBuffer = notOwned;
        gap.m_nDuration = 40;
        queue.PushBack(gap);
    }
    AVSamplePacket end;
    end.m_bEndOfStream = true;
    end.m_pBuffer = notOwned;
    queue.PushBack(end);
    ASSERT_EQ(queue.Size(), 11u);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(IsEmptyPacket(queue.PopFront()));
}

TEST(AVPacketQueue, OneProducerOneConsumerKeepTheOrder) {
    constexpr uint32_t kPackets = 20000;
    AVPacketQueue queue;
    std::thread producer([&] {
        for (uint32_t id = 1; id <= kPackets; ++id) queue.PushBack(DataPacket(id));
    });
    uint32_t expected = 1;
    bool inOrder = true;
    while (expected <= kPackets) {
        AVSamplePacket packet = queue.PopFront();
        if (!packet.m_bHasData) {
            std::this_thread::yield();
            continue;
        }
        inOrder =
            inOrder && packet.m_nSampleId == expected && packet.m_pBuffer[0] == (expected & 0xFF);
        packet.FreeData();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.Size(), 0u);
}

// A thread of the map that follows the loop protocol. Its waits are real (on its stop
// signal), so that only the map's polls move an injected clock.
class LoopThread : public AbsAVThread {
public:
    struct Options {
        bool bAcknowledgesPause = true;
        bool bUnregistersInRequestStop = false;
    };

    LoopThread(AVThreadMap* threads, PlaybackClock* clock, Options options,
               std::vector<int>* log = nullptr, int key = 0)
        : AbsAVThread(clock), m_pThreads(threads), m_options(options), m_pLog(log), m_nKey(key) {}

    void Pause() override {
        Log();
        AbsAVThread::Pause();
    }

    void Resume() override {
        Log();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPaused = false;
        SetWaiting(false);
    }

    void RequestStop() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
            SetWaiting(false);
        }
        RaiseStopSignal();
        if (m_options.bUnregistersInRequestStop) m_pThreads->RemoveThread(this);
    }

    std::atomic<int> m_nPasses{0};
    std::atomic<bool> m_bEntered{false};

protected:
    ExitCode Entry() override {
        m_bEntered = true;
        while (!TestDestroy() && !Stopped()) {
            if (IsPaused()) {
                if (m_options.bAcknowledgesPause && !IsWaiting()) SetWaiting(true);
                GetStopSignal().WaitFor(1);
                continue;
            }
            ++m_nPasses;
            GetStopSignal().WaitFor(1);
        }
        return 0;
    }

    void OnExit() override {
        m_bFinished = true;
        m_pThreads->RemoveThread(this);
    }

private:
    bool Stopped() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bStop;
    }

    void Log() {
        if (m_pLog == nullptr) return;
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_pLog->push_back(m_nKey);
    }

    AVThreadMap* m_pThreads;
    const Options m_options;
    std::vector<int>* m_pLog;
    const int m_nKey;
    std::mutex m_mutex;  // guards m_bStop
    bool m_bStop = false;
    static std::mutex m_logMutex;
};
std::mutex LoopThread::m_logMutex;

constexpr int kAllKeys[] = {1, 2, 4, 8, 15, 32, 64, 128};

// A buffer is out to one holder at a time; the last holder's release, on whatever
// thread, brings it back for the next picture, and a buffer still held when the pool
// ends stays valid until its holder lets go.
TEST(PicturePool, BuffersGoToOneHolderAtATimeAndComeBack) {
    auto pool = PicturePool::Create(640 * 480 * 3, 3);
    std::vector<std::shared_ptr<PictureBuffer>> out;
    for (int i = 0; i < 3; ++i) out.push_back(pool->Take());
    for (const auto& buffer : out) {
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->size(), size_t(640 * 480 * 3));
    }
    EXPECT_NE(out[0]->data(), out[1]->data());
    EXPECT_NE(out[1]->data(), out[2]->data());
    EXPECT_EQ(pool->Take(), nullptr) << "all three are out";

    // An event on the GUI thread holds the second one; its release comes from there.
    const uint8_t* second = out[1]->data();
    std::shared_ptr<const PictureBuffer> event = out[1];
    out[1].reset();
    EXPECT_EQ(pool->Take(), nullptr) << "the event still holds it";
    std::thread([held = std::move(event)]() mutable { held.reset(); }).join();
    auto again = pool->Take();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->data(), second);

    // Four takers at once beside the one kept above: never more than the two others out.
    std::atomic<int> outNow{0}, most{0};
    std::vector<std::thread> takers;
    out.clear();
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                if (auto buffer = pool->Take()) {
                    most = std::max(most.load(), ++outNow);
                    (*buffer)[0] = uint8_t(i);
                    --outNow;
                }
            }
        });
    }
    for (std::thread& taker : takers) taker.join();
    EXPECT_LE(most.load(), 2);

    std::shared_ptr<PictureBuffer> kept = std::move(again);
    pool.reset();
    (*kept)[100] = 7;  // still its holder's after the pool ended
    EXPECT_EQ((*kept)[100], 7);
}

TEST(AVThreadMap, AddFindAndStopOnAnEmptyMap) {
    FakePlaybackClock clock;
    AVThreadMap map(&clock);
    map.StopAll();  // nothing registered: returns at once
    map.RequestStopAll();
    EXPECT_EQ(clock.Sleeps(), 0);
    LoopThread first(&map, nullptr, {});
    LoopThread second(&map, nullptr, {});
    EXPECT_FALSE(map.AddThread(2, nullptr));
    EXPECT_TRUE(map.AddThread(2, &first));
    EXPECT_FALSE(map.AddThread(2, &second));
    EXPECT_EQ(map.FindThread(2), &first);
    EXPECT_EQ(map.FindThread(8), nullptr);
    EXPECT_TRUE(map.AddThread(8, &second));
    map.RemoveThread(&first);
    EXPECT_EQ(map.FindThread(2), nullptr);
    EXPECT_EQ(map.Size(), 1u);
    map.RemoveThread(&first);  // not registered: nothing
    map.StopAll();             // never started: dropped, not waited for
    EXPECT_TRUE(map.IsEmpty());
}

TEST(AVThreadMap, PausesAndResumesPlayThreadsFirst) {
    AVThreadMap map;
    std::vector<int> log;
    std::vector<LoopThread*> threads;
    for (int key : kAllKeys) {
        threads.push_back(new LoopThread(&map, nullptr, {}, &log, key));
        ASSERT_TRUE(map.AddThread(key, threads.back()));
    }
    map.RunAll();
    for (LoopThread* thread : threads)
        ASSERT_TRUE(v7test::WaitUntil([&] { return thread->m_bEntered.load(); }, kWaitMs));
    map.PauseAll(true);
    for (LoopThread* thread : threads) {
        EXPECT_TRUE(thread->IsPaused());
        EXPECT_TRUE(thread->IsWaiting());
    }
    const std::vector<int> order = {8, 128, 2, 32, 1, 4, 15, 64};
    EXPECT_EQ(log, order);
    log.clear();
    map.ResumeAll();
    EXPECT_EQ(log, order);
    for (LoopThread* thread : threads) {
        EXPECT_FALSE(thread->IsPaused());
        EXPECT_FALSE(thread->IsWaiting());
    }
    // They run on: every thread makes passes again.
    for (LoopThread* thread : threads) {
        const int passes = thread->m_nPasses;
        EXPECT_TRUE(v7test::WaitUntil([&] { return thread->m_nPasses > passes; }, kWaitMs));
    }
    map.StopAll();
    EXPECT_TRUE(map.IsEmpty());
    for (LoopThread* thread : threads) {
        EXPECT_TRUE(thread->IsFinished());
        ReleaseAVThread(thread);
    }
}

TEST(AVThreadMap, PauseAllGivesUpOnAThreadAfterOneSecondOfItsPause) {
    FakePlaybackClock clock;
    AVThreadMap map(&clock);
    // Key 1 acknowledges, key 2 never does; both paused at one moment of the clock.
    auto* acknowledging = new LoopThread(&map, &clock, {});
    auto* silent = new LoopThread(&map, &clock, {false, false});
    ASSERT_TRUE(map.AddThread(1, acknowledging));
    ASSERT_TRUE(map.AddThread(2, silent));
    map.RunAll();
    map.PauseAll(false);
    EXPECT_EQ(clock.Sleeps(), 0);
    map.ResumeAll();
    map.PauseAll(true);
    // The map polled once a millisecond until the silent thread's pause reached 1000 ms.
    EXPECT_EQ(clock.Sleeps(1), 1000);
    EXPECT_GE(silent->GetPausedDuration(), 1000.0);
    EXPECT_FALSE(silent->IsWaiting());
    EXPECT_TRUE(v7test::WaitUntil([&] { return acknowledging->IsWaiting(); }, kWaitMs));
    map.StopAll();
    ReleaseAVThread(acknowledging);
    ReleaseAVThread(silent);
}

// Runs `rounds` under a watchdog: a hang fails the case (and ends the program, as the
// hung threads cannot be recovered) instead of stalling the suite.
void WithWatchdog(const std::function<void()>& rounds) {
    auto done = std::async(std::launch::async, rounds);
    if (done.wait_for(std::chrono::seconds(90)) != std::future_status::ready) {
        ADD_FAILURE() << "the rounds hung";
        std::fprintf(stderr, "the rounds hung\n");
        std::abort();
    }
    done.get();
}

TEST(AVThreadMap, StopAllWithThreadsThatUnregisterInsideRequestStop) {
    // 1000 rounds, on two engines' maps side by side (a wxThread takes milliseconds to join).
    constexpr int kEngines = 2;
    constexpr int kRounds = 500;
    std::atomic<int> unfinished{0};
    WithWatchdog([&] {
        std::vector<std::thread> engines;
        for (int engine = 0; engine < kEngines; ++engine) {
            engines.emplace_back([&] {
                AVThreadMap map;
                for (int round = 0; round < kRounds; ++round) {
                    // Key 1 unregisters on exit, key 2 (a video play thread) inside RequestStop.
                    auto* extract = new LoopThread(&map, nullptr, {});
                    auto* play = new LoopThread(&map, nullptr, {true, true});
                    map.AddThread(1, extract);
                    map.AddThread(2, play);
                    map.RunAll();
                    if (round % 2 == 0) {
                        map.StopAll();
                    } else {
                        map.RequestStopAll();
                        if (!v7test::WaitUntil([&] { return map.IsEmpty(); }, kWaitMs))
                            ++unfinished;
                    }
                    if (!map.IsEmpty()) ++unfinished;
                    for (LoopThread* thread : {extract, play}) ReleaseAVThread(thread);
                }
            });
        }
        for (std::thread& engine : engines) engine.join();
    });
    EXPECT_EQ(unfinished, 0);
}

TEST(AVThreadMap, ThreadsThatNeverRanAreReleased) {
    AVThreadMap map;
    auto* created = new LoopThread(&map, nullptr, {});
    ASSERT_EQ(created->Create(), wxTHREAD_NO_ERROR);
    auto* bare = new LoopThread(&map, nullptr, {});  // not even created
    auto* running = new LoopThread(&map, nullptr, {});
    map.AddThread(1, created);
    map.AddThread(4, bare);
    map.AddThread(8, running);
    ASSERT_EQ(running->Run(), wxTHREAD_NO_ERROR);
    map.StopAll();  // returns although two of them can never unregister
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(created->m_bEntered);
    // Leaks, or a thread left waiting to be run, would show under the sanitizers.
    ReleaseAVThread(created);
    ReleaseAVThread(bare);
    ReleaseAVThread(running);
    ReleaseAVThread(nullptr);
}

TEST(AVSynchrSbuject, DecisionsOnAnInjectedClock) {
    FakePlaybackClock clock;
    {
        AVSynchrSbuject lonely(&clock);
        EXPECT_FALSE(lonely.IsBusy());
        lonely.SetTime(40);
        EXPECT_EQ(lonely.GetMasterTime(), 40);
        int lag = -1;
        EXPECT_FALSE(lonely.CheckLag(&lag));
        EXPECT_EQ(lag, -1);
    }

    AVSynchrSbuject subject(&clock);
    auto* video = new AbsSychObserver;
    auto* secondary = new AbsSychObserver;
    EXPECT_TRUE(subject.AddObserver(video, 2));
    EXPECT_TRUE(subject.AddObserver(secondary, 32));
    auto* intruder = new AbsSychObserver;
    EXPECT_FALSE(subject.AddObserver(intruder, 2));  // the first stays; this one is still ours
    delete intruder;

    // Nothing reaches the observers in the first 20 ms after a start, everything after.
    struct Step {
        double fAdvanceMs;
        int nSetMs;
        int nObserved;
    };
    const Step steps[] = {
        {0, 40, 0}, {10, 50, 0}, {9, 60, 0}, {1, 70, 70}, {1, 71, 71}, {500, 600, 600},
    };
    for (const Step& step : steps) {
        clock.Advance(step.fAdvanceMs);
        subject.SetTime(step.nSetMs);
        EXPECT_EQ(video->GetMasterTime(), step.nObserved) << step.nSetMs;
        EXPECT_EQ(secondary->GetMasterTime(), step.nObserved) << step.nSetMs;
    }
    // A seek resets the master to 0: the next start is again 20 ms without notices.
    subject.ResetTimes(0);
    subject.SetTime(2000);
    EXPECT_EQ(video->GetMasterTime(), 600);
    clock.Advance(20);
    subject.SetTime(2020);
    EXPECT_EQ(video->GetMasterTime(), 2020);

    // Delays: 0 while the own time is 0.
    EXPECT_EQ(video->ComputeDelay(), 0);
    video->SetTime(2000);
    EXPECT_EQ(video->ComputeDelay(), 20);
    video->ResetTimes(500);
    EXPECT_EQ(video->GetCurrentTime(), 500);
    EXPECT_EQ(video->GetMasterTime(), 500);
    EXPECT_EQ(video->ComputeDelay(), 0);

    // The lag of the secondary video play thread (key 32) only, from 100 ms on.
    video->SetTime(1);
    struct Lag {
        int nMaster;
        int nOwn;
        bool bReported;
    };
    for (const Lag c : {Lag{1099, 1000, false}, Lag{1100, 1000, true}, Lag{5000, 1000, true},
                        Lag{900, 1000, false}}) {
        clock.Advance(100);
        subject.SetTime(c.nMaster);
        secondary->SetTime(c.nOwn);
        int lag = -1;
        EXPECT_EQ(subject.CheckLag(&lag), c.bReported) << c.nMaster;
        EXPECT_EQ(lag, c.bReported ? c.nMaster - c.nOwn : -1) << c.nMaster;
    }
    EXPECT_FALSE(video->CheckLag(nullptr));

    // Busy when any observer is.
    EXPECT_FALSE(subject.IsBusy());
    secondary->SetBusy(true);
    EXPECT_TRUE(subject.IsBusy());
    EXPECT_FALSE(video->IsBusy());
    secondary->SetBusy(false);
    EXPECT_FALSE(subject.IsBusy());
}

TEST(AVSynchrSbuject, MasterObserversAndSeekWorkerAtOnce) {
    // The master play thread sets its time, the engine's worker resets the observer and
    // marks it busy, the observer's play thread computes its delay, all at once (for
    // ThreadSanitizer); each delay it computes is the master time it holds minus its own.
    AVSynchrSbuject subject;
    auto* video = new AbsSychObserver;
    ASSERT_TRUE(subject.AddObserver(video, 2));
    std::atomic<bool> done{false};
    std::thread master([&] {
        // At least 1000 updates, however late this thread starts.
        for (int n = 0, ms = 1; !done || n < 1000; ++n, ms = ms % 100000 + 1) subject.SetTime(ms);
    });
    std::thread worker([&] {
        do {
            video->ResetTimes(0);
            video->SetBusy(true);
            (void)subject.IsBusy();
            video->SetBusy(false);
        } while (!done);
    });
    int inconsistent = 0;
    for (int i = 0; i < 20000; ++i) {
        video->SetTime(10);
        const int delay = video->ComputeDelay();
        (void)video->GetMasterTime();
        // The worker may reset both times in between; a delay is never beyond the master's range.
        if (delay < -10 || delay > 100000) ++inconsistent;
    }
    done = true;
    master.join();
    worker.join();
    EXPECT_EQ(inconsistent, 0);
    EXPECT_FALSE(subject.IsBusy());
    EXPECT_GT(subject.GetMasterTime(), 0);
}

// An iterator that has nothing to read, counting the reads asked of it.
class EmptyIterator : public MP4FileIterator {
public:
    bool HasMore() override { return false; }
    bool GetNextSample() override {
        ++m_nReads;
        return false;
    }
    bool Seek(uint32_t id, uint32_t) override { return id != 0; }
    void AddFirstVideoSample() override {}
    void SetStopSignal(const StopSignal*) override {}
    std::atomic<int> m_nReads{0};
};

TEST(AVSampleExtractThread, TrackWithoutSamplesSleepsInOneSecondStepsUntilStopped) {
    FakePlaybackClock clock;
    AVThreadMap map;
    auto* iterator = new EmptyIterator;
    auto* thread = new AVSampleExtractThread(&map, iterator, &clock);
    ASSERT_TRUE(map.AddThread(4, thread));
    map.RunAll();
    ASSERT_TRUE(v7test::WaitUntil([&] { return clock.Sleeps(1000) >= 3; }, kWaitMs));
    EXPECT_EQ(iterator->m_nReads, 0);
    map.StopAll();
    EXPECT_EQ(clock.Sleeps(), clock.Sleeps(1000));
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_FALSE(thread->Seek(1, 5));  // the iterator went with the thread's end
    ReleaseAVThread(thread);
}

TEST(AVSampleExtractThread, FillsTheQueueSeeksWhilePausedAndStopsWhilePaused) {
    MP4FileContext context;
    ASSERT_TRUE(context.Open(v7test::MakeMp4(v7test::StandardMp4Fixtures()[0])));
    const uint32_t count = context.GetAudioSampleCount();
    FakePlaybackClock clock;
    AVThreadMap map;
    AVPacketQueue queue;
    auto* thread =
        new AVSampleExtractThread(&map, new AudioIterator(&context, &queue, &clock), &clock);
    ASSERT_TRUE(map.AddThread(4, thread));
    map.RunAll();
    // Every sample and the end packet, then the end-of-track polls.
    ASSERT_TRUE(v7test::WaitUntil([&] { return clock.Sleeps(1000) >= 1; }, kWaitMs));
    ASSERT_EQ(queue.Size(), count + 1);
    EXPECT_TRUE(queue.Back().m_bEndOfStream);

    map.PauseAll(true);
    ASSERT_TRUE(thread->IsWaiting());
    queue.Clear();
    EXPECT_TRUE(thread->Seek(5, 3));
    EXPECT_FALSE(thread->Seek(0, 3));
    ASSERT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Back().m_nSampleId, 7u);
    const int pausedPolls = clock.Sleeps(10);
    ASSERT_TRUE(v7test::WaitUntil([&] { return clock.Sleeps(10) > pausedPolls; }, kWaitMs));
    EXPECT_EQ(queue.Size(), 3u);  // nothing read while paused

    // A stop while paused ends the thread at its next pass.
    map.StopThread(4);
    ASSERT_TRUE(v7test::WaitUntil([&] { return map.IsEmpty(); }, kWaitMs));
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_FALSE(thread->Seek(1, 3));
    ReleaseAVThread(thread);
}

// An iterator that always has a sample ready, so that its thread reads without rest:
// a thread that has not seen its pause yet. Samples carry ids from 1000 on, those of a
// seek the ids it asked for.
class EndlessIterator : public MP4FileIterator {
public:
    explicit EndlessIterator(AVPacketQueue* queue) : m_pQueue(queue) {}
    bool HasMore() override { return true; }
    bool GetNextSample() override {
        if (m_pQueue->Size() >= 64) return true;
        Push(++m_nNext);
        return true;
    }
    bool Seek(uint32_t id, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) Push(id + i);
        return id != 0;
    }
    void AddFirstVideoSample() override { Push(1); }
    void SetStopSignal(const StopSignal*) override {}

private:
    void Push(uint32_t id) {
        AVSamplePacket packet;
        packet.m_nSampleId = id;
        m_pQueue->PushBack(packet);
    }
    AVPacketQueue* m_pQueue;
    uint32_t m_nNext = 1000;
};

TEST(AVSampleExtractThread, ARepositionStartsAtItsSampleWhileTheThreadStillReads) {
    // No sample of the old position may come between the queue's clear and the seek:
    // the seek would go on from there.
    FakePlaybackClock clock;
    AVThreadMap map;
    AVPacketQueue queue;
    auto* thread = new AVSampleExtractThread(&map, new EndlessIterator(&queue), &clock);
    ASSERT_TRUE(map.AddThread(4, thread));
    map.RunAll();
    ASSERT_TRUE(v7test::WaitUntil([&] { return queue.Size() >= 64; }, kWaitMs));
    struct Case {
        bool first;
        uint32_t expected;
    } cases[] = {{false, 5}, {true, 1}};
    for (const Case& c : cases) {
        int wrongStarts = 0;
        for (int round = 0; round < 500; ++round) {
            ASSERT_TRUE(thread->Reposition(&queue, c.first, 5, 3));
            ASSERT_GE(queue.Size(), 3u);
            if (queue.PopFront().m_nSampleId != c.expected) ++wrongStarts;
        }
        EXPECT_EQ(wrongStarts, 0) << "first video sample: " << c.first;
    }
    map.StopThread(4);
    ASSERT_TRUE(v7test::WaitUntil([&] { return map.IsEmpty(); }, kWaitMs));
    EXPECT_FALSE(
        thread->Reposition(&queue, false, 5, 3));  // the iterator went with the thread's end
    ReleaseAVThread(thread);
}

// A clock whose every sleep would last an hour unless its stop signal is raised.
class HourLongSleeps : public PlaybackClock {
public:
    double NowMs() override { return SystemPlaybackClock().NowMs(); }
    bool SleepMs(double, const StopSignal* stop) override {
        ++m_nSleeping;
        const bool stopped = stop != nullptr && stop->WaitFor(3600.0 * 1000);
        --m_nSleeping;
        return stopped;
    }
    std::atomic<int> m_nSleeping{0};
};

TEST(AVSampleExtractThread, StopEndsEveryWaitOfTheThread) {
    const std::string path = v7test::MakeMp4(v7test::LongMp4Fixture());
    enum class State { kThrottled, kTrackDone, kPaused };
    for (State state : {State::kThrottled, State::kTrackDone, State::kPaused}) {
        SCOPED_TRACE(int(state));
        MP4FileContext context;
        ASSERT_TRUE(context.Open(path));
        HourLongSleeps clock;
        AVThreadMap map;
        AVPacketQueue queue;
        MP4FileIterator* iterator = state == State::kTrackDone
                                        ? static_cast<MP4FileIterator*>(new EmptyIterator)
                                        : new VideoIterator(&context, &queue, &clock);
        auto* thread = new AVSampleExtractThread(&map, iterator, &clock);
        ASSERT_TRUE(map.AddThread(1, thread));
        if (state == State::kPaused) thread->Pause();
        map.RunAll();
        // The thread is inside one of its hour-long waits: throttled behind a full queue,
        // polling a track read to its end, or acknowledging a pause.
        ASSERT_TRUE(v7test::WaitUntil([&] { return clock.m_nSleeping == 1; }, kWaitMs));
        if (state == State::kThrottled) {
            EXPECT_EQ(queue.Size(), kIteratorQueueLimit + 1);
        }
        map.StopAll();
        EXPECT_TRUE(thread->IsFinished());
        ReleaseAVThread(thread);
    }
}

}  // namespace
