// The recorder's parts on their own: the time-stamped queue on an injected clock, the
// media frames and their queues, the configuration's refusals, and the AAC encoder
// measured on a tone that ffmpeg decodes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_signal.h"
#include "media/mp4/mp4_file_writer.h"
#include "media_tools.h"
#include "recorder/msg_queue_time.h"
#include "recorder/vel_faac_audio_encoder.h"
#include "recorder/vel_media_frame.h"
#include "recorder/vel_recorder_config.h"

namespace {

// A clock that moves only when a test changes its value, so ages come out exact.
struct FakeClock {
    int64_t now = 1000;
    CMsgQueueTime::Clock Get() {
        // The function captures this object's address, so a change of the value is seen at once.
        // The clock must outlive the queue and stay where it is, which is why tests declare it
        // first.
        return [this] { return now; };
    }
};

std::vector<uint8_t> Message(size_t size, uint8_t fill = 0x11) {
    return std::vector<uint8_t>(size, fill);
}

TEST(MsgQueueTime, RefusesEmptyMessagesAndAnswersForAnEmptyQueue) {
    FakeClock clock;
    CMsgQueueTime queue(clock.Get());
    const uint8_t byte = 1;
    // Push returns the number of bytes accepted, so 0 means refused. A negative length, tried
    // below through PushData, is refused in the same way.
    EXPECT_EQ(0, queue.Push(&byte, 0, 0, 0, 0, 0));
    EXPECT_EQ("length < 0 \r\n", queue.LastError());
    EXPECT_EQ(0, queue.PushData(&byte, -5));

    // An empty queue has age 0 and is never too old, so a queue that has been drained does not
    // block the next message.
    EXPECT_EQ(0, queue.OldestAge());
    EXPECT_FALSE(queue.IsTooOld());
    EXPECT_EQ(nullptr, queue.PopItem());
    int capacity = 100;
    uint8_t buffer[100];
    int tag = -1;
    // On an empty queue the capacity becomes 0, whereas a buffer that is too short gets the needed
    // size back. That is how a caller tells the two refusals apart; the tag keeps its value in
    // both.
    EXPECT_FALSE(queue.PopInto(&capacity, buffer, &tag));
    EXPECT_EQ(0, capacity);
    EXPECT_EQ(-1, tag);
}

TEST(MsgQueueTime, SizeLimitCountsWhatIsQueuedBeforeTheNewMessage) {
    FakeClock clock;
    CMsgQueueTime queue(clock.Get());
    // A limit of 1 is raised to the smallest one allowed, 16384, which two messages of 8192 bytes
    // fill exactly.
    queue.SetSizeLimit(1);
    ASSERT_EQ(16384, queue.SizeLimit());
    const std::vector<uint8_t> half = Message(8192);
    EXPECT_EQ(8192, queue.PushData(half.data(), 8192));
    EXPECT_EQ(8192, queue.PushData(half.data(), 8192));
    ASSERT_EQ(16384, queue.QueuedBytes());
    // At the limit: accepted, which takes the queue past it; then refused.
    EXPECT_EQ(8192, queue.PushData(half.data(), 8192));
    // 24576 bytes are queued now, above the limit of 16384. The size of the new message plays no
    // part: the queue can exceed its limit by one message.
    EXPECT_EQ(0, queue.PushData(half.data(), 8192));
    EXPECT_EQ(3u, queue.Count());
    // Popping brings the count back under the limit.
    ASSERT_NE(nullptr, queue.PopItem());
    // 24576 less the popped 8192 is exactly the limit, and a queue at its limit still accepts.
    EXPECT_EQ(16384, queue.QueuedBytes());
    EXPECT_EQ(8192, queue.PushData(half.data(), 8192));
}

TEST(MsgQueueTime, PopIntoKeepsTheHeadWhenTheBufferIsShortAndReadsTheTag) {
    FakeClock clock;
    CMsgQueueTime queue(clock.Get());
    std::vector<uint8_t> message = Message(32, 0);
    // Byte 4 decides whether PopInto reads a tag at all: 2 is a kind that carries one, and the 7
    // in the second message is not.
    message[4] = 2;
    // 0xFC shifted right by two is 63, six bits all set, so a wrong shift or a narrower mask would
    // give another number.
    const uint32_t word = 0x000000FC;
    std::memcpy(&message[20], &word, 4);  // little-endian: bits 2..7 are 63
    ASSERT_EQ(32, queue.Push(message.data(), 32, 1, 1, 5, 0));
    std::vector<uint8_t> other = Message(24, 0);
    other[4] = 7;  // not a tagged kind: the tag stays
    ASSERT_EQ(24, queue.PushData(other.data(), 24));

    std::vector<uint8_t> buffer(64, 0xEE);
    // One byte less than the message needs, the closest case that must still be refused.
    int capacity = 31;
    int tag = -1;
    EXPECT_FALSE(queue.PopInto(&capacity, buffer.data(), &tag));
    // The needed size comes back in the capacity and the message stays at the head, so the caller
    // can get a larger buffer and call again.
    EXPECT_EQ(32, capacity);
    EXPECT_EQ(2u, queue.Count());
    // The marker byte is still there: nothing is copied when the buffer is too short.
    EXPECT_EQ(0xEE, buffer[0]);

    capacity = 64;
    EXPECT_TRUE(queue.PopInto(&capacity, buffer.data(), &tag));
    EXPECT_EQ(32, capacity);
    EXPECT_EQ(63, tag);
    EXPECT_EQ(0, std::memcmp(buffer.data(), message.data(), 32));

    // A new marker, since the tag still holds 63 from the first message and an untouched value
    // could not be told from a repeated one.
    tag = 9;
    capacity = 64;
    EXPECT_TRUE(queue.PopInto(&capacity, buffer.data(), &tag));
    EXPECT_EQ(24, capacity);
    EXPECT_EQ(9, tag);
    // The byte count must fall by the size of each message popped, 32 and 24, or the size limit
    // would slowly close the queue.
    EXPECT_EQ(0, queue.QueuedBytes());
}

TEST(MsgQueueTime, LimitsAreClamped) {
    struct Case {
        uint32_t age;
        uint32_t expectedAge;
    };
    // Ages are held between 100 and 600000 ms. Values on both bounds, outside both and in between
    // are tried, each on a new queue.
    for (const Case& c : {Case{50, 100}, Case{100, 100}, Case{600000, 600000}, Case{700000, 600000},
                          Case{15000, 15000}}) {
        CMsgQueueTime queue;
        queue.SetAgeLimit(c.age);
        EXPECT_EQ(c.expectedAge, queue.AgeLimit()) << c.age;
    }
    struct SizeCase {
        int32_t size;
        int32_t expected;
    };
    // Sizes are held between 16384 and 0x40000000. The parameter is signed, so a negative value
    // has to end at the lower bound and not turn into a huge unsigned one.
    for (const SizeCase& c : {SizeCase{1, 16384}, SizeCase{-5, 16384},
                              SizeCase{0x3200000, 0x3200000}, SizeCase{0x7FFFFFFF, 0x40000000}}) {
        CMsgQueueTime queue;
        queue.SetSizeLimit(c.size);
        EXPECT_EQ(c.expected, queue.SizeLimit()) << c.size;
    }
}

TEST(MsgQueueTime, AnIdleQueueTurnsTooOldAfterFifteenSecondsOfItsClock) {
    FakeClock clock;
    CMsgQueueTime queue(clock.Get());
    const std::vector<uint8_t> message = Message(10);
    // The last two arguments are the low and high halves of a 64-bit time. A low half with all
    // bits set would spoil the high half if it were widened as a signed number.
    ASSERT_EQ(10, queue.Push(message.data(), 10, 1, 0, 0xFFFFFFFFu, 2));
    // Moves the clock from 1000 to 16000, so the message is exactly as old as the default limit
    // allows.
    clock.now += 15000;
    EXPECT_EQ(15000, queue.OldestAge());
    EXPECT_FALSE(queue.IsTooOld());
    EXPECT_EQ(10, queue.PushData(message.data(), 10));  // not older than the limit yet
    // One millisecond more makes the oldest message 15001 ms old, past the limit. The second
    // message is only 1 ms old, which shows that the head of the queue decides.
    clock.now += 1;
    EXPECT_TRUE(queue.IsTooOld());
    EXPECT_EQ(0, queue.PushData(message.data(), 10));
    std::unique_ptr<CMsgQueueTime::Entry> entry = queue.PopItem();
    ASSERT_NE(nullptr, entry);
    // The halves join to 2 * 4294967296 + 4294967295, or 12884901887.
    EXPECT_EQ((uint64_t(2) << 32) | 0xFFFFFFFFu, entry->time);
    EXPECT_EQ(1, entry->kind);
    // The second message is still queued here. Clear must drop it along with its bytes and its
    // age, so that the queue accepts messages again.
    queue.Clear();
    EXPECT_EQ(0, queue.QueuedBytes());
    EXPECT_FALSE(queue.IsTooOld());
}

TEST(MsgQueueTime, TheDefaultClockIsSteadyTimeNotProcessorTime) {
    // A producer that sleeps uses no processor time: the age must grow all the same.
    CMsgQueueTime queue;
    // The smallest limit allowed, which keeps the wait on the real clock short.
    queue.SetAgeLimit(100);
    const std::vector<uint8_t> message = Message(4);
    ASSERT_EQ(4, queue.PushData(message.data(), 4));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop normally ends soon after 100 ms; the long deadline is there for a busy machine and
    // for a clock that does not advance.
    while (!queue.IsTooOld() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(queue.IsTooOld());
}

TEST(MediaFrame, ReferencesAndDurations) {
    // The payload comes from malloc because the frame gives it back itself when it is destroyed.
    // Its duration is 66667 microseconds, one picture at 15 a second.
    CVelMediaFrame* frame = new CVelMediaFrame(
        kVelFrameVideo, static_cast<uint8_t*>(std::malloc(8)), 8, 0, 66667, 0, true, true, 0);
    // 66667 * 90000 / 1000000 is 6000.03, which rounds down to 6000; the 16000 scale below shows
    // the same rule rounding up.
    EXPECT_EQ(6000u, frame->RescaleDuration(90000));
    EXPECT_EQ(66667u, frame->RescaleDuration(1000000));
    EXPECT_EQ(1067u, frame->RescaleDuration(16000));  // 1066.67 rounds up
    // A new frame already holds one reference, so this makes two. Release returns true when it
    // gives up the last one, but it does not destroy the frame; that is left to the caller.
    frame->AddRef();
    EXPECT_FALSE(frame->Release());
    EXPECT_TRUE(frame->Release());
    delete frame;  // frees the payload (the sanitizer sees a leak otherwise)
}

TEST(MediaFrame, QueuesCountVideoAndDeliveriesPassTheReferenceOn) {
    CVelMediaFrameMsgQueue queue;
    EXPECT_EQ(nullptr, queue.PopHead());
    // Kind 2 is the one counted as video. The frames themselves are all built as audio, so the
    // count must go by the message's kind and not by the frame's type.
    const int kinds[] = {2, 1, 2, 0, 2};
    for (int kind : kinds) {
        queue.Append(new CVelMediaFrameMsg(
            new CVelMediaFrame(kVelFrameAudio, static_cast<uint8_t*>(std::malloc(1)), 1, 0, 0, 0,
                               true, false, 0),
            kind));
    }
    EXPECT_EQ(3, queue.CountVideo());
    CVelMediaFrameMsg* head = queue.PopHead();
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(2, head->msgKind);
    // A popped message is unlinked, so a caller cannot reach the rest of the queue through it.
    EXPECT_EQ(nullptr, head->next);
    // The caller now owns both the message and the reference it carries, and gives them up one
    // after the other.
    ReleaseFrame(head->pFrame);
    delete head;
    // The count drops from 3 to 2 because the message popped first was one of kind 2.
    EXPECT_EQ(2, queue.CountVideo());
    // The rest go with the queue.

    struct CountingSink : CVelMediaSink {
        int signals = 0;
        void Signal() override { ++signals; }
        // Gives the test access to the queue that Deliver fills in the base class.
        CVelMediaFrameMsg* Pop() { return m_queue.PopHead(); }
    } sink;
    // A null frame is ignored: it is not queued and nobody is woken for it.
    sink.Deliver(nullptr);
    EXPECT_EQ(0, sink.signals);
    CVelMediaFrame* frame = new CVelMediaFrame(
        kVelFrameVideo, static_cast<uint8_t*>(std::malloc(4)), 4, 7, 0, 0, true, true, 0);
    sink.Deliver(frame);
    EXPECT_EQ(1, sink.signals);
    CVelMediaFrameMsg* msg = sink.Pop();
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(frame, msg->pFrame);
    EXPECT_EQ(0, msg->msgKind);
    // Still one reference: Deliver hands the caller's own reference to the queue and adds none, so
    // the caller must not release the frame after delivering it.
    EXPECT_EQ(1, frame->Refs());
    ReleaseFrame(msg->pFrame);
    delete msg;
}

// The 26 arguments of a valid configuration.
VelRecorderSettings Valid() {
    VelRecorderSettings s;
    // Switches on the checks of the video values; without it, rows such as a zero width would be
    // accepted.
    s.checkVideo = true;
    s.outputPath = "/tmp/out.mp4";
    s.artist = "artist";
    s.copyright = "copyright";
    return s;
}

TEST(RecorderConfig, RefusalsLeaveEverySetting) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(VelRecorderSettings&);
    };
    // Each row spoils an otherwise valid configuration in a single respect, so a refusal proves
    // that this one check exists.
    const Case cases[] = {
        {"both off", [](VelRecorderSettings& s) { s.audio = s.video = false; }},
        {"rate 0", [](VelRecorderSettings& s) { s.sampleRate = 0; }},
        {"audio bit rate 0", [](VelRecorderSettings& s) { s.audioBitRate = 0; }},
        {"frame rate 0", [](VelRecorderSettings& s) { s.frameRate = 0; }},
        {"video bit rate 0", [](VelRecorderSettings& s) { s.videoBitRate = 0; }},
        {"encoder format 0", [](VelRecorderSettings& s) { s.encoderFormat = 0; }},
        {"key interval 0", [](VelRecorderSettings& s) { s.keyInterval = 0; }},
        {"width 0", [](VelRecorderSettings& s) { s.width = 0; }},
        {"height 0", [](VelRecorderSettings& s) { s.height = 0; }},
        {"capture format 0", [](VelRecorderSettings& s) { s.captureFormat = 0; }},
        {"capture width 0", [](VelRecorderSettings& s) { s.captureWidth = 0; }},
        {"capture height 0", [](VelRecorderSettings& s) { s.captureHeight = 0; }},
    };
    for (const Case& c : cases) {
        CVelRecorderConfig config;
        VelRecorderSettings first = Valid();
        // 640 differs from the 800 that a fresh configuration answers, so a refusal that reset the
        // settings would be noticed too.
        first.width = 640;
        ASSERT_TRUE(config.Configure(first));
        VelRecorderSettings bad = Valid();
        // These values are valid in themselves and differ from the first ones. A Configure that
        // stored settings while still checking them would leave some behind after the refusal.
        bad.outputPath = "/tmp/other.mp4";
        bad.artist = "other";
        bad.watermark = true;
        c.spoil(bad);
        EXPECT_FALSE(config.Configure(bad)) << c.name;
        EXPECT_EQ(640, config.GetValue(kCfgWidth)) << c.name;
        EXPECT_EQ(16000, config.GetValue(kCfgSampleRate)) << c.name;
        EXPECT_STREQ("/tmp/out.mp4", config.GetText(kCfgOutputPath)) << c.name;
        EXPECT_STREQ("artist", config.GetText(kCfgArtist)) << c.name;
        EXPECT_FALSE(config.GetFlag(kCfgWatermark)) << c.name;
        EXPECT_TRUE(config.GetFlag(kCfgAudio)) << c.name;
    }
    // Without the third flag, zero video values pass.
    CVelRecorderConfig config;
    VelRecorderSettings loose = Valid();
    loose.checkVideo = false;
    // The same zero width is refused in the table above; here the check is off. The recorder's own
    // start test relies on this to bring a zero width as far as Start.
    loose.width = 0;
    EXPECT_TRUE(config.Configure(loose));
}

TEST(RecorderConfig, IdsOfAnotherKindAndForcedVideo) {
    CVelRecorderConfig config;
    // Asking for an id through a getter of another type gives a neutral answer, false, 0 or null,
    // and not another setting's value.
    EXPECT_FALSE(config.GetFlag(12));
    EXPECT_EQ(0, config.GetValue(8));
    EXPECT_EQ(nullptr, config.GetText(5));
    size_t length = 99;
    EXPECT_EQ(nullptr, config.GetData(19, &length));
    // The length is cleared along with the null pointer, so a caller that looks only at the length
    // does not read through it.
    EXPECT_EQ(0u, length);
    EXPECT_EQ(800, config.GetValue(kCfgWidth));
    EXPECT_EQ(1440, config.GetValue(kCfgCaptureWidth));

    VelRecorderSettings s = Valid();
    s.video = false;
    s.checkVideo = false;
    // Forcing overrides the video flag, which is off here, but only in some modes: it takes effect
    // with mode 0 and not with mode 2. Audio stays on, so neither call is refused for having both
    // off.
    s.forceVideo = true;
    s.videoMode = 0;
    ASSERT_TRUE(config.Configure(s));
    EXPECT_TRUE(config.GetFlag(kCfgVideo));
    s.videoMode = 2;
    ASSERT_TRUE(config.Configure(s));
    EXPECT_FALSE(config.GetFlag(kCfgVideo));

    const uint8_t sps[] = {0x67, 0x42, 0xC0, 0x0D};
    const uint8_t pps[] = {0x68, 0xCE};
    config.SetParameterSets(sps, sizeof(sps), pps, sizeof(pps));
    // This compares addresses, not contents: the configuration keeps the caller's pointers. The
    // arrays must therefore live for as long as the parameter sets are used.
    EXPECT_EQ(sps, config.GetData(kCfgSps, &length));
    EXPECT_EQ(4u, length);
    EXPECT_EQ(pps, config.GetData(kCfgPps, &length));
    EXPECT_EQ(2u, length);
}

TEST(RecorderConfig, TextsAndPathsAreCopiedWithinTheirBounds) {
    // Texts end at their terminator or after 255 bytes; paths after 1023.
    const std::string longText(400, 't');
    const std::string longPath(2000, 'p');
    // Copying has to stop by its own count here; looking for the terminator first would read past
    // the end of the vector.
    std::vector<char> unterminated(256, 'u');  // no terminator within the 256 bytes
    CVelRecorderConfig config;
    VelRecorderSettings s = Valid();
    s.artist = longText.c_str();
    s.copyright = unterminated.data();
    s.text22 = "short";
    s.outputPath = longPath.c_str();
    s.watermarkPath = longPath.c_str();
    ASSERT_TRUE(config.Configure(s));
    // 255 characters and the terminator fill 256 bytes. The text that is too long and the one
    // without a terminator must come out at the same length.
    EXPECT_EQ(255u, std::strlen(config.GetText(kCfgArtist)));
    EXPECT_EQ(255u, std::strlen(config.GetText(kCfgCopyright)));
    EXPECT_STREQ("short", config.GetText(kCfgText22));
    EXPECT_EQ(1023u, std::strlen(config.GetText(kCfgOutputPath)));
    EXPECT_EQ(1023u, std::strlen(config.GetText(kCfgWatermarkPath)));
}

TEST(AacEncoder, SixteenKilohertzMonoFramesAndConfiguration) {
    CVelFAACAudioEncoder encoder;
    const uint8_t* config = nullptr;
    // Starts at 1 so that the check for 0 proves that the call clears the length when the encoder
    // is not open yet.
    size_t length = 1;
    encoder.GetDecoderConfig(&config, &length);
    EXPECT_EQ(nullptr, config);
    EXPECT_EQ(0u, length);
    // A refused Open leaves the object usable, as the next line opens the same encoder.
    EXPECT_FALSE(encoder.Open(0, 16000, 1));
    ASSERT_TRUE(encoder.Open(16000, 16000, 1));
    EXPECT_EQ(1024, encoder.FrameSamples());
    EXPECT_EQ(16000, encoder.SampleRate());
    // The configuration is there as soon as Open succeeds, before any sound is encoded, so a track
    // can be created ahead of its first frame.
    encoder.GetDecoderConfig(&config, &length);
    ASSERT_EQ(5u, length);
    EXPECT_EQ((std::vector<uint8_t>{0x14, 0x08, 0x56, 0xE5, 0x00}),
              std::vector<uint8_t>(config, config + length));

    const v7test::Samples tone = v7test::Tone(1000, -10, 0.5, 16000);
    // One frame is 2048 bytes of PCM; a shorter call is refused.
    EXPECT_FALSE(encoder.Encode(tone.data(), 512));
    // The first frame gives nothing yet, and that is no error.
    EXPECT_FALSE(encoder.Encode(tone.data(), 1024));
    // After a call that gave no packet, TakeOutput still returns true, with a null pointer and
    // length 0. That is how the encoder's start-up delay is told from a failure.
    uint8_t* out = nullptr;
    int samples = -1;
    EXPECT_TRUE(encoder.TakeOutput(&out, &length, &samples));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, length);
    EXPECT_TRUE(encoder.Encode(tone.data() + 1024, 1024));
    ASSERT_TRUE(encoder.TakeOutput(&out, &length, &samples));
    ASSERT_NE(nullptr, out);
    EXPECT_GT(length, 0u);
    // MaxOutputBytes must be a true upper bound for a packet, since callers may size their buffers
    // by it.
    EXPECT_LE(length, encoder.MaxOutputBytes());
    EXPECT_EQ(1024, samples);
    // Raw frames: no ADTS sync word.
    EXPECT_FALSE(length >= 2 && out[0] == 0xFF && (out[1] & 0xF0) == 0xF0);
    // TakeOutput hands the buffer over to the caller, who returns it with free and not with
    // delete.
    std::free(out);
}

TEST(AacEncoder, AToneComesBackAtItsFrequencyAndLevel) {
    const v7test::Samples tone = v7test::Tone(1000, -10, 3.0, 16000);
    CVelFAACAudioEncoder encoder;
    ASSERT_TRUE(encoder.Open(16000, 32000, 1));
    const uint8_t* config = nullptr;
    size_t configLength = 0;
    // The track needs this configuration because the frames are raw and do not describe
    // themselves; without it a decoder would know neither rate nor channels.
    encoder.GetDecoderConfig(&config, &configLength);
    // The frames go into an MP4 file for ffmpeg to decode.
    const std::string path = v7test::TempPath("aac_tone.mp4");
    v7::media::Mp4FileWriter writer;
    v7::media::Mp4WriterOptions options;
    // The movie, the track and the sample rate share one scale, so a frame of 1024 samples lasts
    // exactly 1024 ticks.
    options.nMovieTimeScale = 16000;
    ASSERT_TRUE(writer.Create(path, options));
    const int track =
        writer.AddAudioTrack(16000, std::vector<uint8_t>(config, config + configLength), "");
    ASSERT_GE(track, 0);
    int frames = 0;
    // Whole frames only: three seconds are 48000 samples, or 46 frames with 896 samples left over,
    // and those are not encoded.
    for (size_t at = 0; at + 1024 <= tone.size(); at += 1024) {
        // Encode returns false for the first frame, which has no packet yet; the loop goes on and
        // the count below allows for it.
        if (!encoder.Encode(tone.data() + at, 1024)) continue;
        uint8_t* out = nullptr;
        size_t length = 0;
        int samples = 0;
        ASSERT_TRUE(encoder.TakeOutput(&out, &length, &samples));
        ASSERT_TRUE(writer.WriteSample(track, out, static_cast<uint32_t>(length), 1024, true));
        // The packet is released only after WriteSample has returned, and each TakeOutput brings a
        // new buffer.
        std::free(out);
        ++frames;
    }
    // 46 frames go in and 45 packets come out, because the encoder stays one frame behind and is
    // not flushed at the end.
    EXPECT_EQ(static_cast<int>(tone.size() / 1024) - 1, frames);
    ASSERT_TRUE(writer.Finish());
    const v7test::Samples decoded = v7test::FfmpegDecode(path);
    // Also protects the subtraction below: with more than 16000 samples, taking 8192 away cannot
    // wrap below zero.
    ASSERT_GT(decoded.size(), 16000u);
    // 4096 samples are skipped at each end, so the start-up of the codec and the cut end of the
    // tone do not disturb the measurement.
    const size_t from = 4096;
    const size_t count = decoded.size() - 2 * from;
    EXPECT_NEAR(1000.0, v7test::PeakFrequency(decoded, from, count, 16000), 2.0);
    // The same range is measured in both signals. The decoded tone may be shifted by the codec's
    // delay, but the level of a steady tone does not depend on where it is measured.
    EXPECT_NEAR(v7test::LevelDbfs(tone, from, count), v7test::LevelDbfs(decoded, from, count), 1.5);
}

}  // namespace
