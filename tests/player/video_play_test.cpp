// The video play thread and the playback engine on clips ffmpeg makes in the test: the
// pacing rule on an injected clock, the pictures posted beside ffmpeg's decoding of the
// same frames, the start frame hidden, the stop protocol, the picture lock, the threads
// and masters of each kind of chapter, seeks, and many build-play-seek-stop cycles.

#include <dirent.h>
#include <gtest/gtest.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "fake_playback_clock.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "playback/first_frame_flags.h"
#include "playback/mp4_file_iterator.h"
#include "playback/picture_lock.h"
#include "playback/render_command_data.h"
#include "playback/video_play_thread.h"
#include "playback/video_render_engine.h"
#include "video_fixtures.h"

namespace {

using player_video_test::ClipShape;
using player_video_test::FfmpegFrameBottomUp;
using player_video_test::MakeClip;
using player_video_test::PaneEventRecorder;

// See playback_threads_test.cpp: the toolkit's first thread is started here, once.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(wxInitialize());
        // The thread is joinable, so Wait() can collect it and the object may live on the stack. A
        // detached wxThread would delete itself, which a local variable cannot allow.
        class First : public wxThread {
        public:
            First() : wxThread(wxTHREAD_JOINABLE) {}
            ExitCode Entry() override { return 0; }
        } first;
        ASSERT_EQ(first.Run(), wxTHREAD_NO_ERROR);
        first.Wait();
    }
    void TearDown() override { wxUninitialize(); }
};
::testing::Environment* const g_wxEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Polls once a millisecond against the real steady clock, so a test on a fake clock still has a
// true time limit. The condition is tested before the limit, runs on the calling thread while the
// play threads work, and may therefore read only what they share under a lock or as atomics. False
// means the limit passed.
template <typename Condition>
bool WaitUntil(Condition done, int seconds = 60) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Linux lists one directory entry per thread of the process under /proc/self/task. Names starting
// with a dot are "." and "..", so they are left out of the count. The result is 0 when the
// directory cannot be opened.
int TaskCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// Every video packet of the file, then the end of the track, as the extraction thread
// queues them.
size_t QueueVideo(MP4FileContext* file, AVPacketQueue* queue) {
    // The iterator gets a clock of its own, so nothing it does with time shows up in the sleep
    // counts of the rig's clock.
    FakePlaybackClock clock;
    VideoIterator iterator(file, queue, &clock);
    // One is added for each sample fetched, so the result equals the number of coded frames. The
    // tests use it as the number of pictures to expect.
    size_t count = 0;
    while (iterator.HasMore()) {
        (void)iterator.GetNextSample();
        ++count;
    }
    return count;
}

// Frame times are multiples of 1/15 s held in binary, so the product can land just under a whole
// number. Rounding gives frame 29 for 29/15 s even if the product comes out as 28.9999, where
// truncation would give 28.
int FrameIndex(double seconds) { return int(std::lround(seconds * player_video_test::kFrameRate)); }

// The picture against ffmpeg's decoding of its frame.
double PsnrAgainstFfmpeg(const std::string& path, const std::vector<uint8_t>& picture, int index) {
    // The reference is bottom-up because the play thread hands its pictures over in that row
    // order. 320 by 240 is the size these tests expect of each posted picture.
    const std::vector<uint8_t> reference = FfmpegFrameBottomUp(path, index, 320, 240);
    return v7test::PicturePsnr(reference, picture);
}

// One video track played by a thread on a fake clock.
struct VideoRig {
    // The whole track is queued before the thread exists, so no extraction thread is needed and
    // the packet count is known in advance. The thread is only built here: a test adds its sinks
    // first and then calls Create and Run. The checks are EXPECT because the fatal ASSERT macros
    // return from the function, which a constructor does not allow.
    explicit VideoRig(const std::string& path) {
        EXPECT_TRUE(file.Open(path)) << path;
        packets = QueueVideo(&file, &queue);
        thread = new VideoPlayThread(&threads, &file, &queue, 6, &clock);
        EXPECT_TRUE(thread->SetPictureSize(file.GetVideoWidth(), file.GetVideoHeight()));
    }
    ~VideoRig() { Stop(); }
    // May be called more than once. The pointer is cleared after the release, so the destructor
    // does nothing when a test has already stopped the thread. A test that stops early can read
    // its recorders knowing that this thread posts nothing more.
    void Stop() {
        if (thread) ReleaseAVThread(thread);
        thread = nullptr;
    }

    // The clock comes before the map that takes its address. The destructor body releases the
    // thread before any member is destroyed, so the clock, map, file and queue all outlive it.
    FakePlaybackClock clock;
    AVThreadMap threads{&clock};
    MP4FileContext file;
    AVPacketQueue queue;
    VideoPlayThread* thread = nullptr;
    size_t packets = 0;
};

TEST(VideoPace, TableOfDelays) {
    const std::string path = MakeClip({2.0, true, false});
    ASSERT_FALSE(path.empty());
    // A positive delay means the picture is behind the master, a negative one ahead, and 28 ms
    // either way still counts as on time. In the rows where decoding took longer than the
    // duration, the sleep is the lead less the elapsed time and the tolerance: 200 - 100 - 28 =
    // 72. The same sum gives 4872 for a lead of 5000, which is over 2000 and not slept, and a
    // negative number for a lead of 100, so there is no sleep either.
    struct Case {
        const char* name;
        bool synch;
        bool paused;
        double elapsed, duration;
        int delay;
        bool late;
        // An empty list means Pace itself takes no sleep. The rows called "paced normally" expect
        // that too, together with a false result.
        std::vector<double> sleeps;  // the sleeps Pace takes, by length
    } cases[] = {
        {"exactly the tolerance behind: paced normally", true, false, 10, 66, 28, false, {}},
        {"exactly the tolerance ahead: paced normally", true, false, 10, 66, -28, false, {}},
        {"29 ms behind: shown at once", true, false, 10, 66, 29, true, {}},
        {"5000 ahead, decode under the duration: one sleep of 2000",
         true,
         false,
         10,
         66,
         -5000,
         false,
         {2000}},
        {"5000 ahead, decode over the duration: the wait over 2000 is not slept",
         true,
         false,
         100,
         66,
         -5000,
         false,
         {}},
        {"200 ahead, decode over the duration: the rest of the lead",
         true,
         false,
         100,
         66,
         -200,
         false,
         {72}},
        {"100 ahead, decode over the duration: no lead left",
         true,
         false,
         100,
         66,
         -100,
         false,
         {}},
        {"40 ahead, decode under the duration: the whole lead",
         true,
         false,
         10,
         66,
         -40,
         false,
         {40}},
        {"no synchroniser", false, false, 10, 66, 500, false, {}},
        {"paused", true, true, 10, 66, -5000, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row starts the fake clock afresh, so the count for one sleep length
        // below cannot include a sleep of an earlier row.
        VideoRig rig(path);
        AbsSychObserver observer;
        // The thread is not running here. Pace is called directly on the test's thread, so the
        // result and the sleeps can be read without waiting.
        if (c.synch) rig.thread->SetSynch(&observer);
        if (c.paused) rig.thread->Pause();
        // Counted as a difference, so a sleep taken while the rig was built or paused would not be
        // charged to Pace.
        const int before = rig.clock.Sleeps();
        EXPECT_EQ(rig.thread->Pace(c.elapsed, c.duration, c.delay), c.late);
        EXPECT_EQ(rig.clock.Sleeps() - before, int(c.sleeps.size()));
        // Together with the total above, finding each listed length once rules out a sleep of any
        // other length.
        for (double ms : c.sleeps) EXPECT_EQ(rig.clock.Sleeps(ms), 1) << ms;
        // The observer is declared after the rig and so is destroyed before it. Without this the
        // thread would still point at the dead observer when the rig's destructor releases it.
        rig.thread->SetSynch(nullptr);
    }
}

// Pictures come in the order they are shown, each at its own time, whatever order the
// file codes them in: a clip without B-frames, x264's defaults (B-frames, B-pyramid) and
// High profile with B-frames placed by x264's slowest decision.
TEST(VideoPlayThread, PostsEveryPictureAsFfmpegDecodesIt) {
    using player_video_test::Coding;
    for (Coding coding : {Coding::kNoBFrames, Coding::kDefaults, Coding::kHighBFrames}) {
        SCOPED_TRACE(player_video_test::CodingName(coding));
        ClipShape shape{2.0, true, false};
        shape.coding = coding;
        const std::string path = MakeClip(shape);
        ASSERT_FALSE(path.empty());
        // With the start frame hidden everything shifts by one: a 2 s clip at 15 frames a second
        // has 30 frames, of which 29 are shown, and the first posted picture is frame 1 at 1/15 s.
        for (bool hide : {false, true}) {
            SCOPED_TRACE(hide ? "start frame hidden" : "start frame shown");
            VideoRig rig(path);
            PaneEventRecorder window(true);
            PaneEventRecorder time;
            // Both sinks are added before the thread runs, otherwise its first pictures could go
            // by unrecorded.
            rig.thread->AddSink(&window, kRightPaneEventId);
            rig.thread->AddSink(&time, kTimeDisplayEventId);
            rig.thread->SetHideStartFrame(hide);
            ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
            ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
            const size_t frames = rig.packets;  // the end of the track comes with the last sample
            const size_t shown = hide ? frames - 1 : frames;
            // The pictures and the end event.
            ASSERT_TRUE(WaitUntil([&] { return window.Count() >= shown + 1; }));
            // The recorders are declared after the rig and would be destroyed first, so the thread
            // has to be gone before the scope ends. It also keeps the recorded lists still while
            // they are compared.
            rig.Stop();
            const auto pictures = window.Pictures();
            ASSERT_EQ(pictures.size(), shown);
            // The first picture is tagged "1" and the last one "2". The hidden start frame does
            // not use up the "1": the first picture that is really posted carries it.
            EXPECT_EQ(pictures.front().tag, "1");
            EXPECT_EQ(pictures.back().tag, "2");
            EXPECT_EQ(pictures.back().frameInfo, 1) << "the last packet of the queue";
            EXPECT_DOUBLE_EQ(pictures.front().playingTime, hide ? 1.0 / 15 : 0.0);
            const auto reference = player_video_test::FfmpegFramesBottomUp(path, 320, 240);
            ASSERT_EQ(reference.size(), frames);
            // Only the worst picture is reported, so a wrong decode gives one failure with its
            // index instead of one for each picture.
            int worst = -1;
            double worstPsnr = 1000.0;
            for (size_t i = 0; i < pictures.size(); ++i) {
                // The event's integer is the picture's size in bytes, three to a pixel: 320 * 240
                // * 3 = 230400.
                EXPECT_EQ(pictures[i].value, 320 * 240 * 3);
                // A frame lasts 1000 / 15 = 66.67 ms. The range 65.9 to 67.1 takes both whole
                // values, 66 and 67.
                EXPECT_NEAR(pictures[i].sampleTime, 66.5, 0.6);
                EXPECT_EQ(FrameIndex(pictures[i].playingTime), int(i + (hide ? 1 : 0)))
                    << "picture " << i;
                // The checks above do not end the test, so a wrong time can still reach this line.
                // Clamping keeps the index inside the reference list, and a negative frame number,
                // which turns into a huge unsigned one, ends at the last frame as well.
                const size_t index =
                    std::min(reference.size() - 1, size_t(FrameIndex(pictures[i].playingTime)));
                const double psnr = v7test::PicturePsnr(reference[index], pictures[i].picture);
                if (psnr < worstPsnr) {
                    worstPsnr = psnr;
                    worst = int(i);
                }
            }
            // Each picture is ffmpeg's picture of its time (a picture out of order or
            // decoded from the wrong references falls far below).
            EXPECT_GE(worstPsnr, 45.0) << "picture " << worst;
            // Without a synchroniser each picture is paced by its duration alone (the clock is
            // this thread's: nothing else moves it, the decode takes no time on it).
            EXPECT_EQ(rig.clock.Sleeps(66.0) + rig.clock.Sleeps(67.0), int(shown));
            // The end event: whole seconds of the track, no client object.
            const auto all = window.All();
            EXPECT_FALSE(all.back().hasData);
            EXPECT_EQ(all.back().extra, 2);
            // The time display: "%f" of the frame time, whole seconds, the duration.
            const auto times = time.All();
            // The count equals the pictures shown, so the time display gets nothing for a hidden
            // start frame and no end event.
            ASSERT_EQ(times.size(), shown);
            EXPECT_EQ(times.back().text, wxString::Format("%f", pictures.back().playingTime));
            // The last frame is at 29 / 15 = 1.93 s. The text carries the fraction while the
            // integer is cut to 1, not rounded to 2.
            EXPECT_EQ(times.back().value, 1);
            EXPECT_NEAR(double(times.back().extra), 66.5, 0.6);
        }
    }
}

TEST(VideoPlayThread, StopRaisesTheFirstFrameFlagsAndUnregistersBeforeItsLoop) {
    const std::string path = MakeClip({2.0, true, false});
    ASSERT_FALSE(path.empty());
    // Either picture pane raises both flags, whichever side it is. A thread that only feeds the
    // time display must leave both down.
    struct Case {
        int sinkId;
        bool raised;
    } cases[] = {{kLeftPaneEventId, true}, {kRightPaneEventId, true}, {kTimeDisplayEventId, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinkId);
        // The flags are shared by the whole process, so each row has to lower them before it can
        // tell who raised them. They are lowered again after the loop, so that later tests do not
        // start with them raised.
        RenderVideoWaitForFirstFrame() = false;
        RenderVideoTrimWaitForFirstFrame() = false;
        VideoRig rig(path);
        PaneEventRecorder window;
        rig.thread->AddSink(&window, c.sinkId);
        // Registered by hand, as the rig only builds the thread. Without an entry in the map the
        // lookup after RequestStop would prove nothing.
        ASSERT_TRUE(rig.threads.AddThread(kSecondaryVideoPlayKey, rig.thread));
        // Created but not run: what RequestStop does has to be visible before the thread has
        // entered its loop.
        ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
        rig.thread->RequestStop();
        EXPECT_EQ(RenderVideoWaitForFirstFrame().load(), c.raised);
        EXPECT_EQ(RenderVideoTrimWaitForFirstFrame().load(), c.raised);
        EXPECT_EQ(rig.threads.FindThread(kSecondaryVideoPlayKey), nullptr)
            << "unregistered at once";
        EXPECT_TRUE(rig.thread->IsFinished());
        rig.Stop();  // run with the stop requested: ends before its first pass
        // Not even the end event is posted by a thread that was stopped before its first pass.
        EXPECT_EQ(window.Count(), 0u);
    }
    RenderVideoWaitForFirstFrame() = false;
    RenderVideoTrimWaitForFirstFrame() = false;
}

TEST(VideoPlayThread, APictureLockHeldTooLongDropsThePicture) {
    const std::string path = MakeClip({2.0, true, false});
    ASSERT_FALSE(path.empty());
    VideoRig rig(path);
    PaneEventRecorder window(true);
    rig.thread->AddSink(&window, kRightPaneEventId);
    // The counter belongs to the process and may already have counted drops of earlier tests, so
    // only the difference counts.
    const int droppedBefore = GetDroppedPictureCount();
    // Taken before the thread starts, so the very first picture finds the lock held. It is
    // declared last and therefore destroyed first: if an ASSERT returns early, the lock is freed
    // before the rig releases the thread, which may be waiting for it.
    std::unique_lock<PictureLock> held(GetPictureLock());
    ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
    // The first picture waits its 2 s and is dropped; the second gets the lock once it goes.
    ASSERT_TRUE(WaitUntil([&] { return GetDroppedPictureCount() > droppedBefore; }));
    // The second picture started its own wait when the first was dropped, at about 2 s. Letting go
    // at about 3 s leaves it a second to spare; holding the lock for another 2 s would drop it too
    // and break the count of one below.
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the lock held for 3 s in all
    EXPECT_EQ(window.Count(), 0u) << "nothing posted while the lock is held";
    held.unlock();
    const size_t frames = rig.packets;
    ASSERT_TRUE(
        WaitUntil([&] { return window.Count() >= frames; }));  // frames - 1 pictures, the end
    rig.Stop();
    EXPECT_EQ(GetDroppedPictureCount() - droppedBefore, 1);
    const auto pictures = window.Pictures();
    ASSERT_EQ(pictures.size(), frames - 1);
    EXPECT_GT(pictures.front().playingTime, 0.0) << "the start picture was the dropped one";
    // No picture is torn or stale: each is its own frame.
    for (size_t i : {size_t(0), size_t(1), pictures.size() / 2, pictures.size() - 1}) {
        const int index = FrameIndex(pictures[i].playingTime);
        EXPECT_GE(PsnrAgainstFfmpeg(path, pictures[i].picture, index), 45.0) << "frame " << index;
    }
}

// An engine over recording outputs on a fake clock: the start delays pass at once.
struct EngineRig {
    EngineRig()
        : engine(&clock, [this] {
              ++outputsMade;
              return new player_audio_test::ForwardingOutput(record);
          }) {}

    FakePlaybackClock clock;
    std::shared_ptr<player_audio_test::RecordingOutput> record =
        std::make_shared<player_audio_test::RecordingOutput>();
    std::atomic<int> outputsMade{0};
    VideoRenderEngine engine;
};

// Asks in ascending order, so the result can be compared directly with a written list. One key is
// 15, not 16, so the keys cannot be combined or tested as bits.
std::vector<int> BuiltKeys(VideoRenderEngine& engine) {
    std::vector<int> keys;
    for (int key : {1, 2, 4, 8, 15, 32, 64, 128}) {
        if (engine.GetBuiltThread(key)) keys.push_back(key);
    }
    return keys;
}

TEST(VideoRenderEngine, ThreadKeysAndMastersOfEachChapter) {
    const std::string both = MakeClip({3.0, true, true});
    const std::string videoOnly = MakeClip({3.0, true, false});
    const std::string soundOnly = MakeClip({3.0, false, true});
    ASSERT_FALSE(both.empty() || videoOnly.empty() || soundOnly.empty());
    // The primary medium has keys 1 and 2 for video and 4 and 8 for sound, the secondary 15 and 32
    // and then 64 and 128. A medium without one of the two tracks lacks that pair. The master is a
    // sound play thread where there is one, 8 before 128. A secondary with only video is led by
    // 32, and a silent primary alone has no master.
    struct Case {
        const char* name;
        std::string primary, secondary;
        std::vector<int> keys;
        int master;  // the key of the master play thread, 0 for none
        int heard;   // the sound thread whose volume is the engine's
        int outputs;
        std::vector<int> observers;
    } cases[] = {
        {"one medium with sound", "", both, {15, 32, 64, 128}, 128, 128, 1, {32}},
        {"two media, sound in the primary",
         both,
         both,
         {1, 2, 4, 8, 15, 32, 64, 128},
         8,
         8,
         1,
         {128, 32, 2}},
        {"video only", "", videoOnly, {15, 32}, 32, 0, 0, {}},
        {"sound only", "", soundOnly, {64, 128}, 128, 128, 1, {}},
        {"no sound, no secondary: no master", videoOnly, "", {1, 2}, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        VideoRenderEngine& engine = rig.engine;
        // An empty path stands for a medium the chapter does not have. It is not opened at all, so
        // the build has to cope with one context closed.
        if (!c.primary.empty()) {
            ASSERT_TRUE(engine.OpenPrimary(c.primary));
        }
        if (!c.secondary.empty()) {
            ASSERT_TRUE(engine.OpenSecondary(c.secondary));
        }
        engine.SetOpened(true);
        ASSERT_TRUE(engine.BuildThreads());
        EXPECT_EQ(BuiltKeys(engine), c.keys);
        EXPECT_EQ(rig.outputsMade.load(), c.outputs) << "one sound is heard";
        AVSynchrSbuject* master = engine.GetMasterSynch();
        if (c.master == 0) {
            EXPECT_EQ(master, nullptr);
            // Without a master no video play thread may hold a synchroniser. The cast skips keys
            // that belong to other kinds of thread.
            for (int key : c.keys) {
                if (auto* video = dynamic_cast<VideoPlayThread*>(engine.GetBuiltThread(key))) {
                    EXPECT_FALSE(video->HasSynch());
                }
            }
        } else {
            ASSERT_NE(master, nullptr);
            AbsAVThread* thread = engine.GetBuiltThread(c.master);
            IAVSynch* synch = nullptr;
            // The master may be a sound or a video play thread and the two have no common getter
            // in use here, so both casts are tried. If neither fits, the pointer stays null and
            // the comparison with the master fails.
            if (auto* audio = dynamic_cast<AudioPlayThread*>(thread)) synch = audio->GetSynch();
            if (auto* video = dynamic_cast<VideoPlayThread*>(thread)) synch = video->GetSynch();
            EXPECT_EQ(synch, master);
            for (int key : c.observers) {
                AbsAVThread* other = engine.GetBuiltThread(key);
                IAVSynch* observer = nullptr;
                if (auto* audio = dynamic_cast<AudioPlayThread*>(other))
                    observer = audio->GetSynch();
                if (auto* video = dynamic_cast<VideoPlayThread*>(other))
                    observer = video->GetSynch();
                // The cast gives null both for a thread without a synchroniser and for one that
                // holds another kind, so this one check covers both.
                EXPECT_NE(dynamic_cast<AbsSychObserver*>(observer), nullptr) << key;
            }
        }
        // With a heard thread the engine's volume is that thread's volume. With no sound the value
        // is not kept: the engine still reports 0.0 after 0.25 was set.
        engine.SetVolume(0.25);
        if (c.heard) {
            EXPECT_DOUBLE_EQ(
                static_cast<AudioPlayThread*>(engine.GetBuiltThread(c.heard))->GetVolume(), 0.25);
            EXPECT_DOUBLE_EQ(engine.GetVolume(), 0.25);
        } else {
            EXPECT_DOUBLE_EQ(engine.GetVolume(), 0.0);
        }
        PaneEventRecorder window;
        // Both sinks are added in every row, so adding one for a medium that is not open must be
        // harmless.
        engine.AddEventSink(&window, kRightPaneEventId, kSecondaryVideoPlayKey);
        engine.AddEventSink(&window, kLeftPaneEventId, kPrimaryVideoPlayKey);
        engine.Play();
        // This condition picks the row with two media: eight threads but only one output.
        if (c.outputs == 1 && c.keys.size() == 8) {
            // The secondary's sound thread has no output: it ends as soon as it starts.
            ASSERT_TRUE(WaitUntil([&] {
                return engine.GetThreadMap().FindThread(kSecondaryAudioPlayKey) == nullptr;
            }));
            EXPECT_TRUE(engine.GetBuiltThread(kSecondaryAudioPlayKey)->IsFinished());
        }
        // Pane events without pixels are in this list too, which lets the row with only sound
        // reach five although it has no video thread.
        ASSERT_TRUE(WaitUntil([&] { return window.Pictures().size() >= 5; }));
        // The window is declared after the rig and is destroyed before it, so the threads must be
        // gone before the row ends.
        engine.Stop();
        EXPECT_TRUE(BuiltKeys(engine).empty()) << "Stop leaves no thread object behind";
        EXPECT_TRUE(engine.GetThreadMap().IsEmpty());
    }
}

TEST(VideoRenderEngine, RemovingTheVideoSinkKeepsTheSoundThreads) {
    const std::string both = MakeClip({3.0, true, true});
    ASSERT_FALSE(both.empty());
    EngineRig rig;
    VideoRenderEngine& engine = rig.engine;
    ASSERT_TRUE(engine.OpenPrimary(both));
    ASSERT_TRUE(engine.OpenSecondary(both));
    // The margin of 70 ms is a little over one frame, 66.7 ms at 15 frames a second.
    EXPECT_NEAR(engine.GetPrimaryLength(), 3000.0, 70.0) << "milliseconds";
    EXPECT_NEAR(engine.GetSecondaryLength(), 3000.0, 70.0);
    ASSERT_TRUE(engine.BuildThreads());
    PaneEventRecorder window;
    engine.AddEventSink(&window, kLeftPaneEventId, kPrimaryVideoPlayKey);
    // Removal names the same window, event id and thread key as the addition. No other sink is
    // added for a video thread, so no pixels may reach the window from either medium.
    engine.RemoveEventSink(&window, kLeftPaneEventId, kPrimaryVideoPlayKey);
    // The sound thread 8 reports to its sinks as a thread without video would: its pane
    // events carry no picture.
    engine.GetBuiltThread(kPrimaryAudioPlayKey)->SetReportToSinks(true);
    engine.Play();
    ASSERT_TRUE(WaitUntil([&] { return window.Pictures().size() >= 3; }));
    engine.Stop();
    for (const auto& posted : window.Pictures()) {
        // A size of 0 marks a pane event without a picture. Any larger value would show that the
        // video thread still had the sink.
        EXPECT_EQ(posted.value, 0) << "only the sound thread posts to the window";
        EXPECT_FALSE(posted.hasPicture);
    }
}

// A sound output that notes whether the video was still busy with a seek at each write.
class BusyCheckingOutput : public player_audio_test::RecordingOutput {
public:
    explicit BusyCheckingOutput(std::function<bool()> busy) : m_busy(std::move(busy)) {}
    // Called by whichever thread plays the sound, while the test reads the counters, hence the
    // atomics. The busy state is sampled before the data is passed on, and a write that the base
    // class refuses for want of room is counted as well.
    bool WriteIfRoom(const uint8_t* data, int length) override {
        if (m_busy()) ++m_nWritesWhileBusy;
        ++m_nWrites;
        return RecordingOutput::WriteIfRoom(data, length);
    }
    std::atomic<int> m_nWrites{0};
    std::atomic<int> m_nWritesWhileBusy{0};

private:
    std::function<bool()> m_busy;
};

TEST(VideoRenderEngine, SeeksPresentTheTargetPicture) {
    const std::string path = MakeClip({10.0, true, true});
    ASSERT_FALSE(path.empty());
    const double target = 7.5;
    // 7.5 * 15 = 112.5, so the target is frame 113 at 7.533 s. Frame 112, at 7.467 s, is still
    // before the requested time.
    const int targetFrame = int(std::ceil(target * 15));  // the first at or after 7.5 s
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        FakePlaybackClock clock;
        // The output needs the master, but the master is known only once the threads are built.
        // The predicate therefore reads this variable, which is null until then and counts as not
        // busy. It is atomic because the sound thread reads it, and it is declared before the
        // engine so that it outlives the engine's threads.
        std::atomic<AVSynchrSbuject*> master{nullptr};
        auto output = std::make_shared<BusyCheckingOutput>([&] {
            // Read once into a local, so the null test and the call use the same pointer even if
            // the variable changes in between.
            AVSynchrSbuject* subject = master;
            return subject && subject->IsBusy();
        });
        VideoRenderEngine engine(&clock,
                                 [&] { return new player_audio_test::ForwardingOutput(output); });
        ASSERT_TRUE(engine.OpenSecondary(path));
        engine.SetOpened(true);
        ASSERT_TRUE(engine.BuildThreads());
        master = engine.GetMasterSynch();
        PaneEventRecorder window(true);
        engine.AddEventSink(&window, kRightPaneEventId, kSecondaryVideoPlayKey);
        engine.Play();
        ASSERT_TRUE(WaitUntil([&] { return window.Pictures().size() >= 3; }));
        if (!playing) {
            engine.Pause(true);
            EXPECT_TRUE(engine.IsPaused());
        }
        // Taken just before the seek is posted, so the search below cannot find an event from
        // before it.
        const size_t before = window.Count();
        ASSERT_TRUE(engine.PostSeek(target));
        // Gives the position of the first event at or after the given one that carries the seek's
        // text, or -1. Events are only appended, so a position found once stays valid in a later
        // copy of the list.
        auto seekPicture = [&](size_t from) {
            const auto all = window.All();
            for (size_t i = from; i < all.size(); ++i) {
                if (all[i].text == "UpdateRightNow") return int(i);
            }
            return -1;
        };
        ASSERT_TRUE(WaitUntil([&] { return seekPicture(before) >= 0; }));
        auto all = window.All();
        const int at = seekPicture(before);
        const auto& seek = all[size_t(at)];
        // Nothing else reached the window between the seek and its picture but stale
        // pictures of the old position.
        for (int i = int(before); i < at; ++i) {
            // Time-only events have size 0 and are passed over. A picture with pixels that comes
            // ahead of the seek's own must belong to the old position.
            if (all[size_t(i)].value > 0) {
                EXPECT_LT(all[size_t(i)].playingTime, target);
            }
        }
        EXPECT_TRUE(seek.hasData);
        // The event reports the requested time, 7.5, and not the 7.533 s of the frame it shows.
        // The whole seconds are 7 either way.
        EXPECT_DOUBLE_EQ(seek.playingTime, target);
        EXPECT_EQ(seek.extra, 7);
        EXPECT_TRUE(seek.tag == "1" || seek.tag == "2") << seek.tag;
        const double psnr = PsnrAgainstFfmpeg(path, seek.picture, targetFrame);
        EXPECT_GE(psnr, 45.0);
        // Neighbouring frames can be much alike, so a good score alone does not prove the right
        // one. Frame 113 has to score higher than frame 112.
        EXPECT_LT(PsnrAgainstFfmpeg(path, seek.picture, targetFrame - 1), psnr)
            << "not the frame before";
        EXPECT_TRUE(engine.IsPaused()) << "a seek leaves the engine paused";
        std::printf("[ figures  ] seek (%s): frame %d at %.2f dB\n", playing ? "playing" : "paused",
                    targetFrame, psnr);

        // Resumed: the next regular picture is not posted, the one after it is; the sound
        // comes back only once the video has left the seek.
        auto videoPictures = [&] {
            std::vector<PaneEventRecorder::Posted> pictures;
            for (const auto& posted : window.Pictures()) {
                if (posted.value > 0) pictures.push_back(posted);
            }
            return pictures;
        };
        const size_t resumedAt = videoPictures().size();
        const int writesBefore = output->m_nWrites;
        engine.Resume();
        ASSERT_TRUE(WaitUntil([&] { return videoPictures().size() >= resumedAt + 3; }));
        const auto pictures = videoPictures();
        // The seek showed frame 113 and frame 114 is passed over, so the first regular picture is
        // frame 115 at 7.667 s.
        EXPECT_NEAR(pictures[resumedAt].playingTime, double(targetFrame + 2) / 15, 0.001);
        EXPECT_NE(pictures[resumedAt].text, "UpdateRightNow");
        // Waits for new writes first. Without them the check for writes during a seek could pass
        // simply because no sound had come back.
        ASSERT_TRUE(WaitUntil([&] { return output->m_nWrites > writesBefore + 5; }));
        EXPECT_EQ(output->m_nWritesWhileBusy.load(), 0);

        // The same time again only pauses.
        const size_t seekPictures = [&] {
            size_t n = 0;
            for (const auto& posted : window.All()) n += posted.text == "UpdateRightNow";
            return n;
        }();
        ASSERT_TRUE(engine.PostSeek(target));
        // An empty command queue only shows that the command was taken. The thread must also have
        // reached its wait before its state can be read.
        ASSERT_TRUE(WaitUntil([&] {
            return engine.PendingCommands() == 0 &&
                   engine.GetBuiltThread(kSecondaryVideoPlayKey)->IsWaiting();
        }));
        EXPECT_TRUE(engine.GetBuiltThread(kSecondaryVideoPlayKey)->IsPaused());
        // Both variables start with the opposite of the expected outcome, so a call that left the
        // flag unwritten would fail the check.
        double pendingTarget = 0;
        bool pending = true;
        engine.GetBuiltThread(kSecondaryVideoPlayKey)->GetSeekTime(&pendingTarget, &pending);
        EXPECT_FALSE(pending) << "nothing to present again";
        size_t now = 0;
        for (const auto& posted : window.All()) now += posted.text == "UpdateRightNow";
        EXPECT_EQ(now, seekPictures);

        // Play from a time and stay paused: paused and still seeking.
        ASSERT_TRUE(engine.PostPlayFrom(3.0, 1, false));
        ASSERT_TRUE(WaitUntil([&] { return engine.IsSeeking() && engine.PendingCommands() == 0; }));
        // Waits until the new target is in place and no longer pending, which means it has been
        // handled. The engine must still report a seek afterwards, and only Stop ends that.
        ASSERT_TRUE(WaitUntil([&] {
            double t = 0;
            bool p = true;
            engine.GetBuiltThread(kSecondaryVideoPlayKey)->GetSeekTime(&t, &p);
            return t == 3.0 && !p;
        }));
        EXPECT_TRUE(engine.IsPaused());
        EXPECT_TRUE(engine.IsSeeking());
        engine.Stop();
        EXPECT_FALSE(engine.IsSeeking());
    }
}

TEST(VideoRenderEngine, ManyBuildPlaySeekStopCycles) {
    const std::string path = MakeClip({3.0, true, true});
    ASSERT_FALSE(path.empty());
    // The variable sets the number of cycles for a shorter or longer run. Without it there are
    // 1000.
    const char* cyclesText = std::getenv("V7_ENGINE_CYCLES");
    const int cycles = cyclesText ? std::atoi(cyclesText) : 1000;
    // Both baselines are taken before the engine exists, so threads and event data left by earlier
    // tests are not blamed on this one.
    const int tasksBefore = TaskCount();
    const int liveBefore = RenderCommandData::LiveCount();
    size_t delivered = 0;
    {
        EngineRig rig;
        VideoRenderEngine& engine = rig.engine;
        // Events stay queued across the rebuilds, as on a busy GUI thread.
        PaneEventRecorder window(false, true);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            SCOPED_TRACE(cycle);
            ASSERT_TRUE(engine.OpenSecondary(path));
            engine.SetOpened(true);
            ASSERT_TRUE(engine.BuildThreads());
            engine.AddEventSink(&window, kRightPaneEventId, kSecondaryVideoPlayKey);
            const size_t before = window.Count();
            engine.Play();
            // At least one event must arrive in each cycle, so a cycle cannot stop an engine that
            // has not begun to play. This also supports the lower bound on delivered events at the
            // end.
            ASSERT_TRUE(WaitUntil([&] { return window.Count() > before; }));
            (void)engine.PostSeek(0.5 + (cycle % 4) * 0.5);
            // Even cycles stop after the seek command has been taken. Odd ones stop at once,
            // perhaps with the command still queued, so both paths through Stop are run many
            // times. The targets go round 0.5, 1.0, 1.5 and 2.0 s, all inside the 3 s clip.
            if (cycle % 2 == 0) {
                ASSERT_TRUE(WaitUntil([&] { return engine.PendingCommands() == 0; }));
            }
            engine.Stop();
            // Every few cycles the GUI catches up; the rest of the events outlive their thread.
            if (cycle % 10 == 9) delivered += window.Deliver();
        }
        // Delivers what the last cycles left queued. The event data must be gone before the live
        // count is compared below.
        delivered += window.Deliver();
    }
    EXPECT_GT(delivered, size_t(cycles));
    EXPECT_EQ(RenderCommandData::LiveCount(), liveBefore) << "every event's data was deleted";
    // The system may list a thread for a moment after it has ended, so the count gets up to 20 s
    // to fall back.
    EXPECT_TRUE(WaitUntil([&] { return TaskCount() <= tasksBefore; }, 20))
        << TaskCount() << " tasks, " << tasksBefore << " before";
}

}  // namespace
