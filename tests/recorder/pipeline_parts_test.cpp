// The media feeder and source on their own: the frame thread's start, stop and what it
// leaves, pause accounting, the live thread cutting off a stalled consumer (on an
// injected clock), the thinning of a video backlog, near-silence coded as faint noise,
// PCM chunks of any length, the gate that waits for the first key frame, ready-encoded
// media passed straight on, and the named events of the capture program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pipeline_fakes.h"
#include "platform/process/named_pulse_event.h"
#include "platform/core/tick_clock.h"
#include "recorder/vel_media_source.h"

namespace {

using v7::platform::CNamedPulseEvent;
using v7::platform::ManualTickClock;
using v7test::FakeAudioEncoder;
using v7test::FakeSink;
using v7test::FakeVideoEncoder;

template <typename Ready>
bool WaitUntil(Ready ready, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

CVelMediaFrame* Picture(uint8_t first, int64_t time = 0) {
    const size_t bytes = 320 * 240 * 3 / 2;
    auto* data = static_cast<uint8_t*>(std::malloc(bytes));
    std::memset(data, 128, bytes);
    data[0] = first;
    return new CVelMediaFrame(kVelFrameVideo, data, uint32_t(bytes), time, 66667, 0, true, false,
                              0);
}

CVelMediaFrame* Pcm(const std::vector<int16_t>& samples, int64_t time = 0) {
    auto* data = static_cast<uint8_t*>(std::malloc(samples.size() * 2));
    std::memcpy(data, samples.data(), samples.size() * 2);
    return new CVelMediaFrame(kVelFrameAudio, data, uint32_t(samples.size() * 2), time,
                              uint32_t(samples.size()), 0, true, false, 0);
}

// A feeder that counts what its handlers got and lets the test push live items.
class CountingFeeder : public CVelMediaFeeder {
public:
    explicit CountingFeeder(CMsgQueueTime::Clock clock = {}) : CVelMediaFeeder(std::move(clock)) {}
    ~CountingFeeder() override { StopThreads(); }
    void HandleAudio(CVelMediaFrame*) override { ++audio; }
    void HandleVideo(CVelMediaFrame*, int) override { ++video; }
    void HandleOther(CVelMediaFrame*) override { ++other; }
    void Live(uint8_t tag, int kind, bool key) { PushLive(&tag, 1, kind, key, tag); }
    void SetHold(bool hold) { m_bHold = hold; }
    bool Held() const { return m_bHeld; }
    std::atomic<int> audio{0}, video{0}, other{0};
};

TEST(MediaFeeder, StartsOnceAndNamesWhatWasLeftWhenItStops) {
    CountingFeeder feeder;
    ASSERT_TRUE(feeder.StartThreads());
    EXPECT_FALSE(feeder.StartThreads());
    EXPECT_TRUE(feeder.IsRunning());
    feeder.Enqueue(Picture(1), CVelMediaFrameMsg::kVideo);
    ASSERT_TRUE(WaitUntil([&] { return feeder.video == 1; }));

    // Held, the frame thread takes nothing: the stop hands on the rest and counts it.
    feeder.SetHold(true);
    ASSERT_TRUE(WaitUntil([&] { return feeder.Held(); }));
    for (int i = 0; i < 3; ++i) feeder.Enqueue(Picture(2), CVelMediaFrameMsg::kVideo);
    for (int i = 0; i < 2; ++i)
        feeder.Enqueue(Pcm(std::vector<int16_t>(10)), CVelMediaFrameMsg::kAudio);
    testing::internal::CaptureStdout();
    feeder.StopThreads();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              out.find("Feeder: Left Video = 3 Left Audio = 2 Left Unknown = 0\n"))
        << out;
    EXPECT_EQ(4, feeder.video);
    EXPECT_EQ(2, feeder.audio);

    // Queued while stopped, handled after the next start.
    feeder.Enqueue(Picture(3), CVelMediaFrameMsg::kVideo);
    EXPECT_EQ(4, feeder.video);
    ASSERT_TRUE(feeder.StartThreads());
    EXPECT_TRUE(WaitUntil([&] { return feeder.video == 5; }));
}

TEST(MediaFeeder, APauseOfTwoSecondsAddsTwoMillionMicroseconds) {
    ManualTickClock clock(100000);
    CountingFeeder feeder;
    feeder.SetPaused(true);
    clock.Advance(2000);
    feeder.SetPaused(false);
    EXPECT_EQ(2000000, feeder.PausedTotal());
    feeder.SetPaused(true);
    clock.Advance(500);
    feeder.SetPaused(false);
    EXPECT_EQ(2500000, feeder.PausedTotal());
}

struct LiveLog {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::string> items;  // "v12k", "a3"
    bool stall = false;
    bool stalled = false;

    void Add(const std::string& item) {
        std::unique_lock<std::mutex> lock(mutex);
        items.push_back(item);
        if (stall) {
            stalled = true;
            wake.notify_all();
            wake.wait(lock, [this] { return !stall; });
        }
    }
};

void OnVideo(const uint8_t* data, uint32_t, int key, uint32_t, uint32_t, void* user) {
    static_cast<LiveLog*>(user)->Add("v" + std::to_string(data[0]) + (key ? "k" : ""));
}
void OnAudio(const uint8_t* data, uint32_t, uint32_t, uint32_t, void* user) {
    static_cast<LiveLog*>(user)->Add("a" + std::to_string(data[0]));
}

// The consumer stalls in its first call while the queue ages past 15 s: on its return the
// queue is emptied at once and only a video key frame starts the delivery again.
TEST(MediaFeeder, AConsumerStalledPastFifteenSecondsIsCutOffUntilAKeyFrame) {
    std::atomic<int64_t> now{0};
    CountingFeeder feeder([&] { return now.load(); });
    LiveLog log;
    feeder.SetVideoCallback(OnVideo, &log);
    feeder.SetAudioCallback(OnAudio, &log);
    feeder.SetAudioCallback(OnAudio, nullptr);  // a null user value keeps the one given
    ASSERT_TRUE(feeder.StartThreads());
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.stall = true;
    }
    feeder.Live(1, 1, true);
    {
        std::unique_lock<std::mutex> lock(log.mutex);
        ASSERT_TRUE(log.wake.wait_for(lock, std::chrono::seconds(10), [&] { return log.stalled; }));
    }
    feeder.Live(2, 0, false);
    feeder.Live(3, 1, false);
    feeder.Live(4, 1, true);
    now = 15001;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.stall = false;
    }
    log.wake.notify_all();
    ASSERT_TRUE(WaitUntil([&] { return feeder.QueuedLive() == 0; }));
    // Behind the cut: sound and a picture that is not a key frame are dropped.
    feeder.Live(5, 0, false);
    feeder.Live(6, 1, false);
    feeder.Live(7, 1, true);
    feeder.Live(8, 0, false);
    feeder.Live(9, 1, false);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(log.mutex);
        return log.items.size() >= 4;
    }));
    feeder.StopThreads();
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ((std::vector<std::string>{"v1k", "v7k", "a8", "v9"}), log.items);
}

TEST(MediaFeeder, TheWatermarkPathIsKeptToItsBuffer) {
    CountingFeeder feeder;
    const std::string longPath = "/" + std::string(2000, 'w') + ".png";
    feeder.SetWatermarkFile(longPath.c_str(), 3);
    EXPECT_EQ(longPath.substr(0, CVelMediaFeeder::kWatermarkPathBytes - 1), feeder.WatermarkPath());
    feeder.SetWatermarkFile("/logo.png", 1);
    EXPECT_EQ("/logo.png", feeder.WatermarkPath());
    feeder.SetWatermarkFile(nullptr, 1);
    EXPECT_EQ("", feeder.WatermarkPath());
}

// One picture of every 2 × level + 1 goes on, the level being the queued pictures ÷ the
// frame rate ÷ 2.
TEST(MediaSource, AVideoBacklogIsThinnedOut) {
    struct Case {
        int queued;
        std::string pattern;  // p passes, d dropped
    } cases[] = {
        {45, "pddpddpddpdd"},
        {60, "pddddpddddpd"},
        {29, "pppppppppppp"},
        {0, "pppppppppppp"},
    };
    for (const Case& c : cases) {
        CVelMediaSource source;
        FakeVideoEncoder video;  // a picture that goes on is coded
        ASSERT_TRUE(source.SetVideoEncoder(&video));
        std::string pattern;
        for (size_t i = 0; i < c.pattern.size(); ++i) {
            const int before = video.encoded;
            CVelMediaFrame* frame = Picture(uint8_t(i));
            source.HandleVideo(frame, c.queued);
            ReleaseFrame(frame);
            pattern += video.encoded > before ? 'p' : 'd';
        }
        EXPECT_EQ(c.pattern, pattern) << c.queued << " queued";
    }
}

TEST(MediaSource, NearSilenceIsCodedAsFaintNoiseAndEveryWholeFrameOfAChunkIsCoded) {
    CVelMediaSource source;
    FakeAudioEncoder encoder;
    ASSERT_TRUE(source.SetAudioEncoder(&encoder));
    // Silence, and a chunk of 4096 + 1000 samples of a loud signal: five frames coded, the
    // rest waits for more.
    CVelMediaFrame* silent = Pcm(std::vector<int16_t>(1024, 0));
    source.HandleAudio(silent);
    ReleaseFrame(silent);
    ASSERT_EQ(1024u, encoder.samplesIn.size());
    int low = 99;
    int high = -99;
    for (int16_t s : encoder.samplesIn) {
        low = std::min<int>(low, s);
        high = std::max<int>(high, s);
    }
    EXPECT_GE(low, 1);
    EXPECT_LE(high, 5);
    EXPECT_LT(low, high);  // noise, not a constant

    std::vector<int16_t> loud(4096 + 1000);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = int16_t((i % 200) * 100 - 10000);
    CVelMediaFrame* chunk = Pcm(loud);
    source.HandleAudio(chunk);
    ReleaseFrame(chunk);
    EXPECT_EQ(5u, encoder.frames);
    ASSERT_EQ(1024u * 5, encoder.samplesIn.size());
    EXPECT_TRUE(std::equal(loud.begin(), loud.begin() + 4096, encoder.samplesIn.begin() + 1024));
    CVelMediaFrame* rest = Pcm(std::vector<int16_t>(48, 7000));
    source.HandleAudio(rest);
    ReleaseFrame(rest);
    EXPECT_EQ(6u, encoder.frames);
    EXPECT_EQ(6 * 1024, source.EncodedSamples());
    EXPECT_EQ(1024 + 4096 + 1000 + 48, source.AllSamples());
}

// With the recording armed, nothing reaches the sink before the first key frame: the key
// frame begins the recording, and sound coming in after it is written.
TEST(MediaSource, ArmedRecordingWritesNoSoundBeforeTheFirstKeyFrame) {
    ManualTickClock clock(50000);
    CVelMediaSource source;
    FakeSink sink;
    FakeAudioEncoder audio;
    FakeVideoEncoder video;
    video.resetsGiveKeys = false;
    source.SetSink(&sink);
    ASSERT_TRUE(source.SetAudioEncoder(&audio));
    ASSERT_TRUE(source.SetVideoEncoder(&video));
    source.SetRecording(true);
    auto feed = [&](int pictures) {
        for (int i = 0; i < pictures; ++i) {
            clock.Advance(64);
            CVelMediaFrame* pcm =
                Pcm(std::vector<int16_t>(1024, 3000), int64_t(clock.Now()) * 1000);
            source.HandleAudio(pcm);
            ReleaseFrame(pcm);
            CVelMediaFrame* picture = Picture(uint8_t(i), int64_t(clock.Now()) * 1000);
            source.HandleVideo(picture, 0);
            ReleaseFrame(picture);
        }
    };
    feed(5);
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_FALSE(source.IsRecording());
    video.resetsGiveKeys = true;  // the next picture asked for a key frame gets one
    feed(3);
    EXPECT_TRUE(source.IsRecording());
    const auto frames = sink.Take();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(kVelFrameVideo, frames.front().type);
    EXPECT_TRUE(frames.front().key);
    int sound = 0;
    for (const auto& f : frames) sound += f.type == kVelFrameAudio;
    EXPECT_EQ(2, sound);  // the sound of the two pictures after the key frame
    EXPECT_EQ(2 * 1024, source.DeliveredSamples());
}

// Encoded sound and pictures go to the sink as they came, with their own times, without
// a recording being armed or begun.
TEST(MediaSource, ReadyEncodedMediaPassesStraightThrough) {
    CVelMediaSource source;
    FakeSink sink;
    source.SetSink(&sink);
    ASSERT_TRUE(source.StartThreads());
    const std::vector<uint8_t> aac = {0x21, 0x10, 0x05, 0x00};
    const std::vector<uint8_t> h264 = {0, 0, 0, 2, 0x65, 0x88};
    source.PushAudio(aac.data(), uint32_t(aac.size()), false);
    source.PushVideo(h264.data(), uint32_t(h264.size()), false, true, 6000, 0);
    source.PushVideo(h264.data(), uint32_t(h264.size()), false, false, 5000, 0);
    std::vector<v7test::SunkFrame> frames;
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& f : sink.Take()) frames.push_back(std::move(f));
        return frames.size() == 3;
    }));
    source.StopThreads();
    EXPECT_EQ(kVelFrameAudio, frames[0].type);
    EXPECT_EQ(aac, frames[0].bytes);
    EXPECT_EQ(1024u, frames[0].duration);
    EXPECT_FALSE(frames[0].realTime);
    EXPECT_EQ(h264, frames[1].bytes);
    EXPECT_EQ(6000, frames[1].time);
    EXPECT_TRUE(frames[1].key);
    EXPECT_FALSE(frames[1].realTime);
    EXPECT_EQ(5000, frames[2].time);
    EXPECT_FALSE(frames[2].key);
    EXPECT_FALSE(source.IsRecording());
}

// Held, the source keeps what comes in; dropping the queued video leaves the sound in
// its order; a requested snapshot is the next raw picture, handed out once.
TEST(MediaSource, HeldFramesQueuedVideoDroppedAndASnapshotTaken) {
    struct Observer : IVelSnapshotObserver {
        void OnSnapshot() override { ++count; }
        std::atomic<int> count{0};
    } observer;
    CVelMediaSource source;
    FakeSink sink;
    FakeAudioEncoder audio;
    FakeVideoEncoder video;
    source.SetSink(&sink);
    source.SetSnapshotObserver(&observer);
    ASSERT_TRUE(source.SetAudioEncoder(&audio));
    ASSERT_TRUE(source.SetVideoEncoder(&video));
    ASSERT_TRUE(source.SetConversion(true, 320, 240, 1, 320, 240, 1));
    ASSERT_TRUE(source.StartThreads());
    source.SetHold(true);
    ASSERT_TRUE(WaitUntil([&] { return source.IsHeld(); }));
    std::vector<uint8_t> picture(320 * 240 * 3 / 2, 90);
    std::vector<int16_t> pcm(1024, 500);
    source.RequestSnapshot(1);
    for (int i = 0; i < 3; ++i) {
        picture[0] = uint8_t(i);
        source.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        source.PushAudio(reinterpret_cast<const uint8_t*>(pcm.data()), uint32_t(pcm.size()), true);
    }
    EXPECT_EQ(3, source.QueuedVideo());
    EXPECT_EQ(1, observer.count);
    uint8_t* copy = nullptr;
    uint32_t length = 0;
    int format = 0, width = 0, height = 0;
    ASSERT_TRUE(source.GetSnapshotEx(&copy, &length, &format, &width, &height));
    EXPECT_EQ(picture.size(), length);
    EXPECT_EQ(0, copy[0]);  // the first picture after the request
    EXPECT_EQ(1, format);
    EXPECT_EQ(320, width);
    EXPECT_EQ(240, height);
    std::free(copy);
    EXPECT_FALSE(source.GetSnapshot(&copy, &length, &format));

    source.DropQueuedVideo();
    EXPECT_EQ(0, source.QueuedVideo());
    testing::internal::CaptureStdout();
    source.StopThreads();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Left Video = 0 Left Audio = 3 Left Unknown = 0")) << out;
    EXPECT_EQ(3u * 1024, audio.samplesIn.size());
    EXPECT_EQ(0, video.encoded);
}

// The events of the capture program are set at their moments when it made them; a
// source without them works all the same.
TEST(MediaSource, TheCaptureProgramsEventsAreSetWhenTheyExist) {
    v7test::PrivateRuntimeFolder folder;
    const std::vector<uint8_t> pcm(2048, 1);
    const std::vector<uint8_t> picture(320 * 240 * 3 / 2, 100);
    {
        CVelMediaSource source;  // no events
        FakeSink sink;
        FakeAudioEncoder audio;
        FakeVideoEncoder video;
        source.SetSink(&sink);
        ASSERT_TRUE(source.SetAudioEncoder(&audio));
        ASSERT_TRUE(source.SetVideoEncoder(&video));
        source.PushAudio(pcm.data(), 1024, true);
        source.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(nullptr, CNamedPulseEvent::OpenExisting(CVelMediaSource::kPreVideoEventName));
    }
    auto pre = CNamedPulseEvent::Open(CVelMediaSource::kPreVideoEventName);
    auto single = CNamedPulseEvent::Open(CVelMediaSource::kSingleVideoEventName);
    auto two = CNamedPulseEvent::Open(CVelMediaSource::kTwoVideosEventName);
    ASSERT_TRUE(pre && single && two);
    ManualTickClock clock(1000);
    CVelMediaSource::SetRunningVideoCount(0);
    {
        CVelMediaSource source;
        FakeSink sink;
        FakeAudioEncoder audio;
        FakeVideoEncoder video;
        source.SetSink(&sink);
        ASSERT_TRUE(source.SetAudioEncoder(&audio));
        ASSERT_TRUE(source.SetVideoEncoder(&video));
        // The first sound sets the pre-capture and the single-video event, once.
        source.PushAudio(pcm.data(), 1024, true);
        source.PushAudio(pcm.data(), 1024, true);
        EXPECT_EQ(1u, pre->PulseCount());
        EXPECT_EQ(1u, single->PulseCount());
        // Every picture sets the single-video event.
        for (int i = 0; i < 3; ++i)
            source.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(4u, single->PulseCount());
        EXPECT_EQ(0u, two->PulseCount());
    }
    {
        // Waiting for the capture: the first picture sets the pre-capture event only, and the
        // pictures of the next second are dropped.
        CVelMediaSource source;
        FakeSink sink;
        FakeVideoEncoder video;
        source.SetSink(&sink);
        ASSERT_TRUE(source.SetVideoEncoder(&video));
        source.SetWaitForCapture(true);
        source.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(2u, pre->PulseCount());
        EXPECT_EQ(4u, single->PulseCount());
        clock.Advance(500);
        source.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(0, source.QueuedVideo());
        clock.Advance(600);
        source.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(1, source.QueuedVideo());
        EXPECT_EQ(5u, single->PulseCount());
    }
    {
        // Two videos: nothing goes on until two sources run, then the two-video event is set.
        CVelMediaSource first;
        CVelMediaSource second;
        FakeSink sink;
        FakeVideoEncoder video1;
        FakeVideoEncoder video2;
        for (auto* s : {&first, &second}) {
            s->SetSink(&sink);
            s->SetTwoVideoMode(true);
        }
        ASSERT_TRUE(first.SetVideoEncoder(&video1));
        ASSERT_TRUE(second.SetVideoEncoder(&video2));
        first.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(0, first.QueuedVideo());
        EXPECT_EQ(0u, two->PulseCount());
        second.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        first.PushVideo(picture.data(), uint32_t(picture.size()), true, false, 0, 0);
        EXPECT_EQ(2u, two->PulseCount());
        EXPECT_EQ(1, first.QueuedVideo());
        EXPECT_EQ(2, CVelMediaSource::RunningVideoCount());
    }
    EXPECT_EQ(0, CVelMediaSource::RunningVideoCount());
}

// While recording, one OCR picture (and one pulse of its event) per interval.
TEST(MediaSource, TheOcrPictureIsTakenOncePerInterval) {
    v7test::PrivateRuntimeFolder folder;
    auto ocr = CNamedPulseEvent::Open(CVelMediaFeeder::kOcrEventName);
    ASSERT_NE(nullptr, ocr);
    ManualTickClock clock(10000);
    CVelMediaSource source;
    FakeSink sink;
    FakeVideoEncoder video;
    video.keyAll = true;
    source.SetSink(&sink);
    ASSERT_TRUE(source.SetVideoEncoder(&video));
    source.SetOcrCapture(true, 1000);
    // Not recording yet: no OCR picture.
    for (int i = 0; i < 20; ++i) {
        clock.Advance(100);
        CVelMediaFrame* picture = Picture(uint8_t(i), int64_t(clock.Now()) * 1000);
        source.HandleVideo(picture, 0);
        ReleaseFrame(picture);
    }
    EXPECT_EQ(0u, ocr->PulseCount());
    source.SetRecording(true);
    for (int i = 0; i < 50; ++i) {  // 5 s in steps of 100 ms
        clock.Advance(100);
        CVelMediaFrame* picture = Picture(uint8_t(i), int64_t(clock.Now()) * 1000);
        source.HandleVideo(picture, 0);
        ReleaseFrame(picture);
    }
    EXPECT_TRUE(source.IsRecording());
    EXPECT_EQ(5u, ocr->PulseCount());
    uint8_t* copy = nullptr;
    uint32_t length = 0;
    int64_t time = -1;
    ASSERT_TRUE(source.GetOcrPicture(&copy, &length, &time));
    EXPECT_EQ(320u * 240 * 3 / 2, length);
    // The first recorded picture came at 2.1 s; the OCR pictures at 2.2, 3.2 .. 6.2 s.
    EXPECT_EQ(41, copy[0]);
    EXPECT_EQ(4100, time);
    std::free(copy);
    EXPECT_FALSE(source.GetOcrPicture(&copy, &length, &time));  // taken
    sink.Take();
}

}  // namespace
