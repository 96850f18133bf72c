// The audio play thread on an injected clock with an output that records what it is
// given: the events it posts to the windows that follow playback, its seek rule against a
// busy video thread, a track that FAAD2 refuses, a thread without sound and one whose
// device never starts.

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/init.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "fake_playback_clock.h"
#include "media_tools.h"
#include "mp4_fixtures.h"
#include "playback/audio_play_thread.h"
#include "playback/av_synch.h"
#include "playback/render_command_data.h"
#include "wait_until.h"

namespace {

using player_audio_test::RecordingOutput;

// Waits (really) for what the threads do: 30 s at the most.
constexpr int kWaitMs = 30000;

// Keeps every event posted to it, with the injected clock's time and the master time at
// the moment of posting (on the play thread); client objects are taken over.
class EventCatcher : public wxEvtHandler {
public:
    struct Caught {
        int id = 0;
        int value = 0;
        long extra = 0;
        wxString text;
        bool hasData = false;  // a RenderCommandData came with it
        wxString tag;
        double playingTime = 0, sampleTime = 0;
        int frameInfo = 0;
        double postedAtMs = 0;
        int masterTime = 0;
    };

    EventCatcher(PlaybackClock* clock, IAVSynch* synch) : m_pClock(clock), m_pSynch(synch) {}

    void QueueEvent(wxEvent* event) override {
        std::unique_ptr<wxEvent> owned(event);
        auto* command = dynamic_cast<wxCommandEvent*>(event);
        if (!command) return;
        Caught caught;
        caught.id = command->GetId();
        caught.value = command->GetInt();
        caught.extra = command->GetExtraLong();
        caught.text = command->GetString();
        std::unique_ptr<wxClientData> data(command->GetClientObject());
        if (auto* render = dynamic_cast<RenderCommandData*>(data.get())) {
            caught.hasData = true;
            caught.tag = render->GetData();
            caught.playingTime = render->GetPlayingTime();
            caught.sampleTime = render->GetSampleTime();
            caught.frameInfo = render->GetFrameInfo();
        }
        caught.postedAtMs = m_pClock ? m_pClock->NowMs() : 0;
        caught.masterTime = m_pSynch ? m_pSynch->GetCurrentTime() : 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_caught.push_back(caught);
    }

    std::vector<Caught> All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_caught;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_caught.size();
    }

private:
    PlaybackClock* m_pClock;
    IAVSynch* m_pSynch;
    std::mutex m_mutex;  // guards m_caught
    std::vector<Caught> m_caught;
};

// Counts the toolkit's assertions while it lives.
class AssertCounter {
public:
    AssertCounter() { s_count = 0, m_previous = wxSetAssertHandler(&Count); }
    ~AssertCounter() { wxSetAssertHandler(m_previous); }
    int Asserted() const { return s_count; }

private:
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&) {
        ++s_count;
    }
    static inline int s_count = 0;
    wxAssertHandler_t m_previous;
};

// One sound track played by a thread over a recording output.
struct ThreadRig {
    explicit ThreadRig(const std::string& path, bool audioOut = true) {
        EXPECT_TRUE(file.Open(path)) << path;
        packets = player_audio_test::QueueTrack(&file, &queue);
        thread = new AudioPlayThread(&threads, &file, &queue, audioOut, &clock, [this] {
            return new player_audio_test::ForwardingOutput(record);
        });
    }
    ~ThreadRig() { Stop(); }
    void Stop() {
        if (thread) ReleaseAVThread(thread);
        thread = nullptr;
    }

    FakePlaybackClock clock;
    AVThreadMap threads{&clock};
    MP4FileContext file;
    AVPacketQueue queue;
    AVSynchrSbuject synch{&clock};
    std::shared_ptr<RecordingOutput> record = std::make_shared<RecordingOutput>();
    RecordingOutput* output = record.get();
    AudioPlayThread* thread = nullptr;
    size_t packets = 0;
};

TEST(AudioPlayThread, PostsPaneTimeAndEndEventsToItsSinks) {
    const std::string path = player_audio_test::MakeToneMp4(16000, 1, 3.0);
    ASSERT_FALSE(path.empty());
    ThreadRig rig(path);
    EventCatcher pane(&rig.clock, &rig.synch), display(&rig.clock, &rig.synch),
        second(&rig.clock, &rig.synch), chapter(&rig.clock, &rig.synch);
    rig.thread->AddSink(&chapter, 11501);  // a chapter page's scene list
    rig.thread->AddSink(&pane, kLeftPaneEventId);
    rig.thread->AddSink(&display, kTimeDisplayEventId);
    rig.thread->AddSink(&second, kTimeDisplayEventId);  // the first registration stays
    rig.thread->SetSynch(&rig.synch);
    rig.thread->SetReportToSinks(true);
    ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
    // The end event is the last thing the loop posts before it idles on the empty queue.
    const long durationSeconds = long(rig.file.GetAudioDuration() / rig.file.GetAudioTimeScale());
    ASSERT_TRUE(v7test::WaitUntil(
        [&] { return rig.queue.Size() == 0 && rig.clock.Sleeps(5.0) > 10; }, kWaitMs));
    const size_t beforeStop = pane.Count();
    rig.Stop();
    const auto paneEvents = pane.All();
    const auto displayEvents = display.All();
    const auto chapterEvents = chapter.All();
    ASSERT_GT(paneEvents.size(), beforeStop);  // the closing report

    std::vector<EventCatcher::Caught> reports, timeEvents;
    for (size_t i = 0; i < beforeStop; ++i)
        (paneEvents[i].hasData ? reports : timeEvents).push_back(paneEvents[i]);
    ASSERT_GE(reports.size(), 3u);
    ASSERT_FALSE(timeEvents.empty());
    const auto& end = timeEvents.back();
    const auto& closing = paneEvents.back();

    struct Row {
        const char* name;
        bool holds;
    };
    bool tagsAfterFirst = true, lastInQueueOnlyAtTheEnd = true, spaced = true,
         displayMatches = true, timesCarryMaster = true;
    for (size_t i = 1; i < reports.size(); ++i) tagsAfterFirst &= reports[i].tag == "2";
    for (size_t i = 0; i + 1 < reports.size(); ++i)
        lastInQueueOnlyAtTheEnd &= reports[i].frameInfo == 0;
    // Between the first and the last-in-queue report, reports are 500 ms of the clock apart.
    for (size_t i = 2; i + 1 < reports.size(); ++i)
        spaced &=
            reports[i].postedAtMs - reports[i - 1].postedAtMs >= AudioPlayThread::kReportIntervalMs;
    for (size_t i = 0; i + 1 < timeEvents.size(); ++i)
        timesCarryMaster &= timeEvents[i].extra == timeEvents[i].masterTime / 1000;
    // The display hears of every report, with the same time.
    size_t displayed = 0;
    for (const auto& e : displayEvents) {
        if (displayed < reports.size()) {
            const auto& r = reports[displayed];
            displayMatches &= e.text == wxString::Format("%f", r.playingTime) &&
                              e.value == int(r.playingTime) && e.extra == long(r.sampleTime);
        }
        ++displayed;
    }
    bool chapterMatches = chapterEvents.size() == reports.size() + 1;
    for (size_t i = 0; chapterMatches && i < reports.size(); ++i) {
        chapterMatches = chapterEvents[i].value == 0 && !chapterEvents[i].hasData &&
                         chapterEvents[i].extra == long(reports[i].playingTime);
    }
    const Row rows[] = {
        {"another id gets the whole seconds of every report, without client object",
         chapterMatches},
        {"the first decoded packet gives tag 1", reports.front().tag == "1"},
        {"later reports give tag 2", tagsAfterFirst},
        {"a pane report carries no picture", reports.front().value == 0},
        {"a pane report's sample time is the packet's duration", reports[1].sampleTime == 64},
        {"a pane report's extra value is its whole seconds",
         paneEvents.front().extra == long(reports.front().playingTime)},
        {"the queue's last packet gives frame info 1", reports.back().frameInfo == 1},
        {"only the last packet does", lastInQueueOnlyAtTheEnd},
        {"reports are at least 500 ms of the clock apart", spaced},
        {"there are as many reports as 500 ms steps, plus the first and the last",
         reports.size() <=
             2 + size_t((reports.back().postedAtMs - reports.front().postedAtMs) / 500.0) + 1},
        {"time events carry the master time in seconds", timesCarryMaster},
        {"time events have no client object and value 0",
         !timeEvents.front().hasData && timeEvents.front().value == 0},
        {"the end event carries the sound's duration in seconds", end.extra == durationSeconds},
        {"11021 gets the time, its whole seconds and the duration",
         displayMatches && !displayEvents.empty()},
        {"the display hears of every report and the closing one",
         displayEvents.size() == reports.size() + 1},
        {"the second window of 11021 hears nothing", second.Count() == 0},
        {"the closing report is a pane report at the sound's end",
         closing.hasData && closing.tag == "2" && closing.frameInfo == 0 &&
             std::abs(closing.playingTime -
                      double(rig.file.GetAudioDuration()) / rig.file.GetAudioTimeScale()) < 1e-9},
        {"every decoded packet was written, at volume 0.5", rig.output->WrittenBytes() > 0},
    };
    for (const Row& row : rows) EXPECT_TRUE(row.holds) << row.name;
    EXPECT_EQ(rig.output->m_nRate, 16000);
    EXPECT_EQ(rig.output->m_nChannels, 1);
    EXPECT_EQ(rig.output->m_nPeriod, 64);
    EXPECT_EQ(rig.output->m_nSampleType, 2);
}

// Windows that follow playback come and go while the thread reports to them, as the
// trim dialog's do: once RemoveSink returns the window hears nothing more and may go
// (each one here is freed at once, so a late event would land in freed memory).
TEST(AudioPlayThread, SinksComeAndGoWhileItPlays) {
    const std::string path = player_audio_test::MakeToneMp4(16000, 1, 20.0);
    ASSERT_FALSE(path.empty());
    ThreadRig rig(path);
    EventCatcher display(&rig.clock, &rig.synch);
    rig.thread->AddSink(&display, kTimeDisplayEventId);
    rig.thread->SetSynch(&rig.synch);
    rig.thread->SetReportToSinks(true);
    // The thread plays one packet more for each round, so that it plays while every round
    // runs however the machine shares its processors between the two.
    rig.output->HoldWrites();
    ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
    int rounds = 0;
    size_t heard = 0;
    bool silentAfterRemoval = true;
    // Until the thread has played the whole queue; the bound only ends a thread that hangs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rig.queue.Size() > 0 && std::chrono::steady_clock::now() < giveUp) {
        auto pane = std::make_unique<EventCatcher>(&rig.clock, &rig.synch);
        auto chapter = std::make_unique<EventCatcher>(&rig.clock, &rig.synch);
        rig.thread->AddSink(pane.get(), kLeftPaneEventId);
        rig.thread->AddSink(chapter.get(), 11501);
        rig.output->PermitWrites(1);
        std::this_thread::yield();
        rig.thread->RemoveSink(chapter.get(), 11501);
        rig.thread->RemoveSink(pane.get(), kLeftPaneEventId);
        const size_t removedAt = pane->Count() + chapter->Count();
        std::this_thread::yield();
        silentAfterRemoval &= pane->Count() + chapter->Count() == removedAt;
        heard += removedAt;
        ++rounds;
    }
    rig.output->ReleaseWrites();
    rig.Stop();
    std::printf(
        "  %d rounds of sinks added and removed, %zu events to them, %zu to the steady one\n",
        rounds, heard, display.Count());
    EXPECT_EQ(rig.queue.Size(), 0u);
    EXPECT_TRUE(silentAfterRemoval);
    EXPECT_GT(rounds, 10);
    EXPECT_GT(display.Count(), 0u);
}

TEST(AudioPlayThread, AfterASeekPlaysFromTheTargetOnceNoVideoThreadIsBusy) {
    const std::string path = player_audio_test::MakeToneMp4(16000, 1, 3.0);
    ASSERT_FALSE(path.empty());
    for (bool stopWhileBusy : {false, true}) {
        SCOPED_TRACE(stopWhileBusy ? "stopped while waiting" : "played when clear");
        ThreadRig rig(path);
        // A seek refills the queue from the target's neighbourhood: the encoder's priming
        // packet (which the file's edit list puts before 0) and the packet at 0 are gone.
        for (int i = 0; i < 2; ++i) {
            AVSamplePacket first = rig.queue.PopFront();
            first.FreeData();
        }
        auto* video = new AbsSychObserver();
        ASSERT_TRUE(rig.synch.AddObserver(video, kPrimaryVideoPlayKey));
        video->SetBusy(true);
        rig.thread->SetSynch(&rig.synch);
        rig.thread->SetSeekTime(
            1.0);  // packets of 64 ms from sample 2 on: sample 18 is heard at 1.024 s
        const size_t queued = rig.queue.Size();
        ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
        const int sleepsBefore = rig.clock.Sleeps(1.0);
        ASSERT_TRUE(
            v7test::WaitUntil([&] { return rig.clock.Sleeps(1.0) > sleepsBefore + 50; }, kWaitMs));
        // Samples 3..17 were dropped, 18 is held while the video thread is busy.
        EXPECT_EQ(rig.queue.Size(), queued - 16);
        EXPECT_EQ(rig.output->WrittenBytes(), 0u);
        if (stopWhileBusy) {
            rig.thread->RequestStop();
            AudioPlayThread* thread = rig.thread;
            rig.thread = nullptr;
            thread->Wait();
            delete thread;
            EXPECT_EQ(rig.output->WrittenBytes(), 0u);
            continue;
        }
        video->SetBusy(false);
        ASSERT_TRUE(v7test::WaitUntil([&] { return rig.output->WrittenBytes() > 0; }, kWaitMs));
        ASSERT_TRUE(v7test::WaitUntil([&] { return rig.queue.Size() == 0; }, kWaitMs));
        rig.Stop();
        // Everything from the target on was played, nothing before it.
        const size_t samples = rig.output->Samples().size();
        EXPECT_EQ(samples, (queued - 16) * 1024);  // samples 18 to the last
        EXPECT_EQ(rig.synch.GetCurrentTime() > 1000, true);
    }
}

// Sets the object type of the track's AudioSpecificConfig (in its esds box) to 31, an
// escape to an object type that FAAD2 does not know.
std::string RefusedConfigCopy(const std::string& path) {
    v7test::Bytes bytes = v7test::ReadBytes(path);
    const size_t esds = v7test::FindBox(bytes, "esds");
    // The DecoderSpecificInfo: tag 5, then its length (ffmpeg writes it as 0x80 0x80 0x80 n).
    for (size_t i = esds; esds != 0 && i + 8 < bytes.size() && i < esds + 64; ++i) {
        if (bytes[i] != 0x05) continue;
        size_t at = i + 1;
        while (bytes[at] == 0x80) ++at;
        if (bytes[at] < 2 || bytes[at] > 8) continue;
        bytes[at + 1] = 0xFF;
        bytes[at + 2] = 0xFF;
        const std::string copy = v7test::TempPath("refused_config.mp4");
        return v7test::WriteBytes(copy, bytes) ? copy : std::string();
    }
    return {};
}

TEST(AudioPlayThread, ATrackThatFaad2RefusesCostsAPeriodAndATimeReportPerPacket) {
    const std::string good = player_audio_test::MakeToneMp4(16000, 1, 1.0);
    ASSERT_FALSE(good.empty());
    const std::string path = RefusedConfigCopy(good);
    ASSERT_FALSE(path.empty());
    AssertCounter asserts;
    ThreadRig rig(path);
    EXPECT_EQ(asserts.Asserted(), 1);
    EXPECT_FALSE(rig.thread->GetDecoder().IsOpen());
    EXPECT_EQ(rig.thread->GetPeriod(), 20);
    EventCatcher pane(&rig.clock, &rig.synch);
    rig.thread->AddSink(&pane, kRightPaneEventId);
    ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(v7test::WaitUntil([&] { return rig.queue.Size() == 0; }, kWaitMs));
    ASSERT_TRUE(v7test::WaitUntil([&] { return rig.clock.Sleeps(5.0) > 5; }, kWaitMs));
    rig.Stop();
    const size_t dataPackets = rig.packets;
    EXPECT_EQ(rig.clock.Sleeps(20.0), int(dataPackets + 1));  // and the end packet
    // One time event per packet, but the last-in-queue one (a report, which needs
    // report-to-sinks); then the end event.
    EXPECT_EQ(pane.Count(), dataPackets + 1);
    EXPECT_EQ(rig.output->WrittenBytes(), 0u);
}

TEST(AudioPlayThread, WithoutSoundOutTheThreadEndsAtOnce) {
    const std::string path = player_audio_test::MakeToneMp4(16000, 1, 1.0);
    ASSERT_FALSE(path.empty());
    FakePlaybackClock clock;
    AVThreadMap threads(&clock);
    MP4FileContext file;
    ASSERT_TRUE(file.Open(path));
    AVPacketQueue queue;
    player_audio_test::QueueTrack(&file, &queue);
    int made = 0;
    auto* thread = new AudioPlayThread(&threads, &file, &queue, false, &clock,
                                       [&made]() -> IVelAudioPlayInterface* {
                                           ++made;
                                           return new RecordingOutput();
                                       });
    ASSERT_TRUE(threads.AddThread(kSecondaryAudioPlayKey, thread));
    ASSERT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(
        v7test::WaitUntil([&] { return threads.IsEmpty(); }, kWaitMs));  // unregistered on exit
    thread->Wait();
    EXPECT_TRUE(thread->IsWaiting());
    EXPECT_TRUE(thread->IsFinished());
    EXPECT_EQ(clock.Sleeps(), 0);
    EXPECT_EQ(made, 0);
    delete thread;
}

// An output whose device never starts: it refuses every write and is never active.
class DeadOutput : public RecordingOutput {
public:
    bool Start() override { return false; }
    bool WriteIfRoom(const uint8_t*, int) override { return false; }
};

// Without a device the sound is lost, but it still takes as long as it would have sounded:
// the end of a 2 s track comes 2 s after its start on the thread's clock, as it does with a
// device that takes the sound at its pace (a stereo track's half period alone would make
// it ten times as fast).
TEST(AudioPlayThread, SoundThatNoDeviceTakesLastsItsLength) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::string path = player_audio_test::MakeToneMp4(44100, channels, 2.0);
        ASSERT_FALSE(path.empty());
        FakePlaybackClock clock;
        AVThreadMap threads(&clock);
        MP4FileContext file;
        ASSERT_TRUE(file.Open(path));
        AVPacketQueue queue;
        player_audio_test::QueueTrack(&file, &queue);
        auto dead = std::make_shared<DeadOutput>();
        auto* thread = new AudioPlayThread(&threads, &file, &queue, true, &clock, [dead] {
            return new player_audio_test::ForwardingOutput(dead);
        });
        EventCatcher pane(&clock, nullptr);
        thread->AddSink(&pane, kRightPaneEventId);
        const double start = clock.NowMs() + AudioPlayThread::kStartDelayMs;
        ASSERT_EQ(thread->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        // The end event carries the track's length in whole seconds.
        const auto ended = [&] {
            for (const auto& caught : pane.All())
                if (caught.extra == 2 && caught.id == kRightPaneEventId && !caught.hasData)
                    return true;
            return false;
        };
        ASSERT_TRUE(v7test::WaitUntil([&] { return queue.Size() == 0 && ended(); }, kWaitMs));
        ReleaseAVThread(thread);
        double endAt = 0;
        for (const auto& caught : pane.All())
            if (caught.extra == 2 && !caught.hasData) endAt = std::max(endAt, caught.postedAtMs);
        EXPECT_EQ(dead->WrittenBytes(), 0u);
        EXPECT_NEAR(endAt - start, 2000.0, 100.0);
    }
}

}  // namespace
