// The capture chain over the fake device layer with the clock stepped 20 ms per
// frame: Init's chunk rule, the conference path (voice detection, gain table,
// encoding in chunks, raw audio, legacy mode, the estimator's misses) and the
// microphone test (speech, silence, noise, one verdict per test, loopback).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "audio_session_fixture.h"
#include "audio_signal.h"
#include "echo_harness.h"
#include "media/audio/voice_detector.h"
#include "media/codec/audio_codec.h"
#include "media_tools.h"
#include "platform/core/tick_clock.h"

namespace {

using v7test::Bytes;
using v7test::FakeDeviceMaker;
using v7test::Samples;
using v7test::SessionPtr;

constexpr int kFrameSamples = 320;

class PacketSink : public EncodedAudioSink {
public:
    void OnEncodedAudio(const uint8_t* data, int length) override {
        packets.emplace_back(data, data + length);
    }
    void SetSideband(bool) override {}
    std::vector<Bytes> packets;
};

class TestResults : public IVelAudioSessionTestEvent {
public:
    void OnTestResult(bool ok) override { results.push_back(ok); }
    std::vector<bool> results;
};

// A started session made as the device tester makes it, its receivers, and a
// clock that moves 20 ms per captured frame.
class CaptureChain : public ::testing::Test {
protected:
    void SetUp() override {
        session = v7test::MakeSession();
        ASSERT_TRUE(session);
        const AudioDeviceInfo capture = v7test::DeviceRecord("mic", "Microphone");
        const AudioDeviceInfo playback = v7test::DeviceRecord("spk", "Speakers");
        ASSERT_TRUE(session->Start(&capture, &playback, true, true));
        session->SetEncodedDataSink(&sink);
        session->SetVolumeEvent(&levels);
        session->SetTestEvent(&results);
    }
    void TearDown() override { CVADObject().SetEnabled(true); }

    CVelWinAudioSession& Win() { return v7test::Win(session); }
    // One captured frame through the device; the clock moves on.
    Samples Capture(const Samples& frame) {
        Samples processed = maker.Last()->Capture(frame);
        clock.Advance(20);
        return processed;
    }
    Samples Capture(const int16_t* frame) { return Capture(Samples(frame, frame + kFrameSamples)); }
    // The captured side's levels reported so far.
    std::vector<int> CaptureLevels() const {
        std::vector<int> out;
        for (const auto& level : levels.Levels()) {
            if (level.captureSide && level.streamId == 0) out.push_back(level.level);
        }
        return out;
    }
    // A frame of a 1 kHz tone whose mean magnitude is about `level` (clipped at
    // full scale).
    static Samples ToneFrame(int level, int frame = 0) {
        const double peak = level * M_PI / 2;
        Samples samples(kFrameSamples);
        for (int i = 0; i < kFrameSamples; ++i) {
            const double t = double(frame * kFrameSamples + i) / 16000;
            samples[size_t(i)] = int16_t(
                std::clamp(std::lround(peak * std::sin(2 * M_PI * 1000 * t)), -32768L, 32767L));
        }
        return samples;
    }
    // Frame `frame` of a tone in bursts as speech comes in syllables: 300 ms of
    // silence, then 300 ms of the tone, and again (the noise suppressor takes a
    // tone that never stops for noise, and one there from the start too).
    static Samples BurstFrame(int level, int frame) {
        return frame % 30 >= 15 ? ToneFrame(level, frame) : Samples(kFrameSamples, 0);
    }

    v7::platform::ManualTickClock clock{3000000};
    FakeDeviceMaker maker;
    SessionPtr session;
    PacketSink sink;
    v7test::LevelEvents levels;
    TestResults results;
};

TEST(CaptureChainInit, AChunkMustBeAWholeNumberOfFrames) {
    const struct {
        int frameMs;
        int chunkMs;
        bool initialised;
    } rows[] = {{20, 40, true},  {20, 60, true},  {10, 40, true}, {20, 20, true},
                {20, 30, false}, {20, 10, false}, {30, 40, false}};
    for (const auto& row : rows) {
        FakeDeviceMaker maker;
        bool initialised = false;
        v7test::SessionSetup setup;
        setup.frameMs = row.frameMs;
        setup.chunkMs = row.chunkMs;
        SessionPtr session = v7test::MakeSession(setup, &initialised);
        EXPECT_EQ(initialised, row.initialised)
            << row.frameMs << " ms frames, " << row.chunkMs << " ms chunks";
    }
}

// The device's frames are 20 ms whatever Init was given: chunks that are not a
// whole number of them are gathered as far as whole frames go, and a frame larger
// than a chunk is dropped with the queue, never written past the chunk or left
// to block it.
TEST(CaptureChainChunks, DeviceFramesThatDoNotFillChunksExactly) {
    const struct {
        int frameMs;
        int chunkMs;
        int packetsOf20Frames;
        int queuedAtMost;
    } rows[] = {
        {10, 30, 20, 640},  // 960-byte chunks: each takes one 640-byte frame, the next waits
        {10, 10, 0, 0},     // 320-byte chunks: a 640-byte frame never fits
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.chunkMs) + " ms chunks");
        v7::platform::ManualTickClock clock(4000000);
        FakeDeviceMaker maker;
        v7test::SessionSetup setup;
        setup.frameMs = row.frameMs;
        setup.chunkMs = row.chunkMs;
        bool initialised = false;
        SessionPtr session = v7test::MakeSession(setup, &initialised);
        ASSERT_TRUE(initialised);
        const AudioDeviceInfo device = v7test::DeviceRecord("mic", "Microphone");
        ASSERT_TRUE(session->Start(&device, &device, true, true));
        session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
        PacketSink sink;
        session->SetEncodedDataSink(&sink);
        const Samples tone = v7test::Tone(700, -12, 0.02, 16000);
        for (int frame = 0; frame < 21; ++frame) {
            maker.Last()->Capture(tone);
            clock.Advance(20);
            EXPECT_LE(v7test::Win(session).EncodeQueueBytes(), row.queuedAtMost) << frame;
        }
        EXPECT_EQ(int(sink.packets.size()), row.packetsOf20Frames);
    }
}

// The echo analysers hear muted playback as silence: nothing played, nothing to
// gate.
TEST(CaptureChainEcho, MutedPlaybackReachesTheGateAsSilence) {
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "playing");
        v7test::EchoHarness harness;
        ASSERT_TRUE(harness.Ready());
        harness.Session().SetAudioTuning(1.0f, 10.0f, 0, 1.0f);  // multiplier 2, delay 0
        harness.Session().SetPlaybackMuted(muted);
        v7test::EchoPath path;
        path.attenuationDb = -1;  // the microphone hears only the near end
        harness.SetPath(path);
        // A near end as loud as the far end, in bursts.
        const Samples far = v7test::Tone(500, -10, 0.02, 16000);
        const Samples near = v7test::Tone(900, -10, 0.02, 16000);
        int sent = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const bool on = frame % 20 >= 5;
            const v7test::HarnessFrame result =
                harness.Step(far.data(), on ? near.data() : nullptr);
            if (frame >= 40 && on && result.sentLevel > 0) ++sent;
        }
        EXPECT_EQ(sent, muted ? 15 : 0);
    }
}

TEST_F(CaptureChain, AChunkOfTwoVoiceFramesIsEncodedForTheSink) {
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
    v7test::RawFrames raw;
    ASSERT_TRUE(session->EnableRawAudio(true, &raw));
    ASSERT_TRUE(session->StartRawAudio());
    for (int frame = 0; frame < 50; ++frame) {
        Capture(ToneFrame(6000, frame));
        EXPECT_EQ(sink.packets.size(), size_t(frame + 1) / 2) << frame;
    }
    // Each packet is what a Speex wideband encoder makes of the two frames as the
    // chain left them (the raw-audio listener's copies).
    const auto frames = raw.Frames();
    ASSERT_EQ(frames.size(), 50u);
    AudioCodecPtr reference(CreateAudioCodec(kAudioCodecSpeexWB16k));
    ASSERT_TRUE(reference);
    for (size_t p = 0; p < sink.packets.size(); ++p) {
        Bytes chunk = frames[2 * p].bytes;
        EXPECT_EQ(frames[2 * p].direction, 0);
        chunk.insert(chunk.end(), frames[2 * p + 1].bytes.begin(), frames[2 * p + 1].bytes.end());
        ASSERT_EQ(chunk.size(), 1280u);
        Bytes coded(4096);
        const int n = reference->Encode(chunk.data(), 1280, coded.data(), int(coded.size()));
        ASSERT_GT(n, 0);
        coded.resize(size_t(n));
        EXPECT_EQ(sink.packets[p], coded) << "packet " << p;
    }
    // Every frame's level was reported; the noise suppressor's one frame of
    // latency leaves the first next to silent.
    const std::vector<int> reported = CaptureLevels();
    ASSERT_EQ(reported.size(), 50u);
    EXPECT_EQ(std::count(reported.begin() + 1, reported.end(), 0), 0);
}

TEST_F(CaptureChain, SilenceAfterSpeechIsVoiceForTheHangoverAndThenClearsTheQueue) {
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
    // Tone lengths of both parities: in one of the two runs the queue holds a
    // frame when the first silent frame comes.
    int heldBeforeSilence = 0;
    for (const int toneFrames : {21, 22}) {
        SCOPED_TRACE(toneFrames);
        SessionPtr fresh = v7test::MakeSession();  // Init starts the voice detector afresh
        ASSERT_TRUE(fresh);
        const AudioDeviceInfo capture = v7test::DeviceRecord("mic", "Microphone");
        ASSERT_TRUE(fresh->Start(&capture, &capture, true, true));
        fresh->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
        PacketSink packets;
        fresh->SetEncodedDataSink(&packets);
        for (int frame = 0; frame < toneFrames; ++frame) {
            maker.Last()->Capture(ToneFrame(4000, frame));
            clock.Advance(20);
        }
        // Zeros: voice while the detector's hangover lasts. A frame that held a
        // loud chunk leaves more than 8,000 - 320 samples of hangover.
        const Samples zeros(kFrameSamples, 0);
        int sinceLoud = 0;
        int voiceAfterLoud = -1;
        for (int frame = 0; frame < 200; ++frame) {
            const size_t before = packets.packets.size();
            const int queued = v7test::Win(fresh).EncodeQueueBytes();
            maker.Last()->Capture(zeros);
            clock.Advance(20);
            const bool voice =
                packets.packets.size() > before || v7test::Win(fresh).EncodeQueueBytes() > 0;
            if (CVADObject::State().hangover > 8000 - 320) {
                sinceLoud = 0;
                continue;
            }
            if (voice) {
                ++sinceLoud;
                continue;
            }
            voiceAfterLoud = sinceLoud;
            heldBeforeSilence += queued;
            EXPECT_EQ(v7test::Win(fresh).EncodeQueueBytes(), 0);
            break;
        }
        EXPECT_EQ(voiceAfterLoud, 25);  // 8,000 samples
    }
    EXPECT_EQ(heldBeforeSilence, 640);
}

TEST_F(CaptureChain, WithTheDetectorOffEveryFrameIsVoice) {
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
    CVADObject().SetEnabled(false);
    const Samples zeros(kFrameSamples, 0);
    for (int frame = 0; frame < 10; ++frame) Capture(zeros);
    EXPECT_EQ(sink.packets.size(), 5u);
    EXPECT_EQ(CaptureLevels(), std::vector<int>(10, 0));
}

// The conference gain after `frames` frames of one level (after the gain), from a
// tuning; the frames come in bursts, with silence between them.
TEST_F(CaptureChain, TheConferenceGainFollowsTheSpeakersLevel) {
    const struct {
        const char* what;
        float gain;
        float gainDefault;
        int level;  // of each frame after the gain
        int frames;
        float gainAfter;
        float defaultAfter;
    } rows[] = {
        {"two frames above 10,000", 1.0f, 10.0f, 14000, 2, 0.9f, 10.0f},
        {"one frame above 10,000", 1.0f, 10.0f, 14000, 1, 1.0f, 10.0f},
        {"at 0.1 the loudest frame stays below 3,277", 0.1f, 10.0f, 3276, 40, 0.1f, 10.0f},
        {"a quiet speaker: gain x 1.2", 1.0f, 10.0f, 800, 75, 1.2f, 10.0f},
        {"74 quiet frames are not enough", 1.0f, 10.0f, 800, 74, 1.0f, 10.0f},
        {"a quiet speaker: the ceiling x 1.5", 2.0f, 1.0f, 800, 75, 1.5f, 1.0f},
        {"a quiet speaker: at most 15", 14.0f, 10.0f, 800, 75, 15.0f, 10.0f},
        {"loud for long: the ceiling comes down", 2.0f, 5.0f, 2500, 250, 2.0f, 2.0f},
        {"loud for long, the ceiling below the gain", 5.0f, 3.0f, 2500, 250, 5.0f, 3.0f},
        {"249 loud frames", 2.0f, 5.0f, 2500, 249, 2.0f, 5.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SessionPtr fresh = v7test::MakeSession();
        ASSERT_TRUE(fresh);
        const AudioDeviceInfo device = v7test::DeviceRecord("mic", "Microphone");
        ASSERT_TRUE(fresh->Start(&device, &device, true, true));
        fresh->SetAudioTuning(row.gain, row.gainDefault, 0, 1.0f);
        // SetAudioTuning keeps a ceiling of (0, 10]; the rows' ceilings are in it.
        CVelWinAudioSession& win = v7test::Win(fresh);
        ASSERT_FLOAT_EQ(win.GainDefault(), row.gainDefault);
        // The same tone before the gain as long as the gain stays: the level asked
        // for is after it.
        const int level = int(std::lround(row.level / row.gain));
        // Counted as the chain saw them: the noise suppressor delays the sound by
        // most of a frame.
        for (int frame = 0, tones = 0; tones < row.frames; ++frame) {
            const Samples processed = maker.Last()->Capture(BurstFrame(level, frame));
            clock.Advance(20);
            const int seen = AverageMagnitude(processed.data(), kFrameSamples);
            tones += seen >= row.level / 2 ? 1 : 0;
        }
        EXPECT_NEAR(win.Gain(), row.gainAfter, 1e-5);
        EXPECT_NEAR(win.GainDefault(), row.defaultAfter, 1e-5);
    }
}

TEST_F(CaptureChain, LegacyModeProcessesNothing) {
    session->SetLegacyDeviceMode(true);
    const AudioDeviceInfo device = v7test::DeviceRecord("mic", "Microphone");
    ASSERT_TRUE(session->Start(&device, &device, true, true));
    v7test::RawFrames raw;
    session->EnableRawAudio(true, &raw);
    session->StartRawAudio();
    const Samples tone = v7test::Tone(1000, -6, 0.064, 16000);  // the legacy frame: 1,024 samples
    ASSERT_EQ(tone.size(), 1024u);
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(Capture(tone), tone);  // not even denoised
    }
    EXPECT_TRUE(sink.packets.empty());
    EXPECT_TRUE(levels.Levels().empty());
    EXPECT_TRUE(raw.Frames().empty());
}

TEST_F(CaptureChain, RawAudioGetsTheFramesOrTheSubstituteUnlessHeld) {
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);
    v7test::RawFrames raw;
    ASSERT_TRUE(session->EnableRawAudio(true, &raw));
    ASSERT_TRUE(session->StartRawAudio());
    const Samples first = Capture(ToneFrame(3000, 0));
    session->SetRawAudioHold(true);
    Capture(ToneFrame(3000, 1));
    session->SetRawAudioHold(false);
    session->SetSilenceSubstitute(true);
    Capture(ToneFrame(3000, 2));
    const auto frames = raw.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(v7test::ToSamples(frames[0].bytes), first);
    EXPECT_EQ(frames[0].direction, 0);
    EXPECT_EQ(frames[1].bytes, Bytes(640, 0));  // a new substitute buffer is silence
    // In test mode nothing captured goes to the listener.
    session->SetTestMode(true);
    Capture(ToneFrame(3000, 3));
    EXPECT_EQ(raw.Frames().size(), 2u);
}

// A microphone that hears nothing (every frame of it counted as voice) while the far
// end speaks: each cycle of the echo estimator ends finding too few peaks, a miss.
struct DeafMicrophone {
    // A cycle ends 4 s (200 frames) after its first voice frame, and every frame here
    // is voice.
    static constexpr int kCycleFrames = 4000 / 20;

    // Voice detection comes back however the test ends.
    ~DeafMicrophone() { CVADObject().SetEnabled(true); }
    // The gate tuned on (120 ms, ratio 1), the microphone deaf; false when the harness or
    // the far end's speech is missing.
    bool Start() {
        const Samples speech = v7test::Normalized(v7test::Speech16k(), -6);
        if (!harness.Ready() || speech.empty()) return false;
        harness.Session().SetAudioTuning(1.0f, 10.0f, 120, 1.0f);
        Hear(false);
        CVADObject().SetEnabled(false);
        // Speech with a faint hiss under it: no played frame is silent, and the far
        // end stays active.
        far = v7test::Looped(speech, 16000 * 20);
        for (size_t i = 0; i < far.size(); ++i)
            far[i] = int16_t(std::clamp(far[i] + (i % 2 ? 40 : -40), -32768, 32767));
        return true;
    }
    // The microphone hears the far end's echo (200 ms late, 12 dB down) or nothing.
    void Hear(bool echo) {
        v7test::EchoPath path;
        path.attenuationDb = echo ? 12 : -1;  // -1: no echo
        path.noiseDbfs = -300;                // no noise
        harness.SetPath(path);
    }
    const EchoSuppressor& Gate() { return harness.Session().EchoGate(); }
    // Plays frames from the next on until `done` holds after one: that frame's number,
    // or -1 when it did not within `limit` frames.
    template <typename Done>
    int RunUntil(int limit, Done done) {
        const size_t farFrames = far.size() / kFrameSamples;
        for (const int end = frame + limit; frame < end; ++frame) {
            harness.Step(far.data() + size_t(frame) % farFrames * kFrameSamples, nullptr);
            if (done()) return frame++;
        }
        return -1;
    }
    int RunUntilOff(int limit) {
        return RunUntil(limit, [this] { return Gate().Ratio() == 0.0f; });
    }

    v7test::EchoHarness harness;
    Samples far;
    int frame = 0;
};

TEST(CaptureChainEcho, AFarEndTheMicrophoneNeverHearsSwitchesTheGateOffAfterTwoCycles) {
    constexpr int kCycleFrames = DeafMicrophone::kCycleFrames;
    DeafMicrophone mic;
    ASSERT_TRUE(mic.Start());
    ASSERT_GT(mic.Gate().Ratio(), 0.0f);
    const int off = mic.RunUntilOff(4 * kCycleFrames);
    // The first cycle's miss leaves the gate on; the second, in a row, switches it off.
    ASSERT_GE(off, 2 * kCycleFrames);
    EXPECT_LT(off, 3 * kCycleFrames);
    EXPECT_EQ(mic.Gate().Multiplier(), 0.0f);
    EXPECT_EQ(mic.Gate().Ratio(), 0.0f);
    EXPECT_EQ(mic.Gate().Delay(), 120);  // a delay of 0 leaves the learnt one

    // Switching off counted the misses from 0 again: the gate switched on anew (as the
    // device tester's saved tuning does) stays on through the next cycle's miss and goes
    // off at the one after, two cycles on, as it did from the start.
    mic.harness.Session().SetAudioTuning(1.0f, 10.0f, 120, 1.0f);
    ASSERT_GT(mic.Gate().Ratio(), 0.0f);
    const int again = mic.RunUntilOff(4 * kCycleFrames);
    std::printf("the gate went off after %d frames, and again %d frames after it\n", off + 1,
                again - off);
    ASSERT_GE(again, 0);
    EXPECT_EQ(again - off, off + 1);
}

// A cycle that finds the echo between two misses counts the misses from 0 again: the gate
// goes off only two cycles after it, not at the next miss.
TEST(CaptureChainEcho, AnEchoFoundBetweenTwoMissesKeepsTheGateOnForTwoMoreCycles) {
    constexpr int kCycleFrames = DeafMicrophone::kCycleFrames;
    DeafMicrophone mic;
    ASSERT_TRUE(mic.Start());
    // The first cycle's miss (it ends a frame or two after its 200th); then the echo,
    // until a cycle finds it and the gate takes the delay it learnt.
    ASSERT_EQ(mic.RunUntil(kCycleFrames + 5, [] { return false; }), -1);
    EXPECT_GT(mic.Gate().Ratio(), 0.0f);
    mic.Hear(true);
    const int found = mic.RunUntil(8 * kCycleFrames, [&] { return mic.Gate().Delay() != 120; });
    ASSERT_GE(found, 0) << "no echo found";
    EXPECT_GT(mic.Gate().Ratio(), 0.0f);
    mic.Hear(false);
    const int off = mic.RunUntilOff(4 * kCycleFrames);
    std::printf("the echo was found at frame %d, the gate went off %d frames later\n", found,
                off - found);
    ASSERT_GE(off, 0);
    EXPECT_GT(off - found, kCycleFrames * 3 / 2);
    EXPECT_LT(off - found, 3 * kCycleFrames);
}

// The microphone test, a frame every 20 ms from SetTestMode(true).
class MicTest : public CaptureChain {
protected:
    void SetUp() override {
        CaptureChain::SetUp();
        session->SetTestMode(true);
    }
    // Runs `signal` frame by frame (looped); the frame index of each verdict.
    std::vector<int> RunFrames(const Samples& signal, int frames) {
        std::vector<int> at;
        for (int frame = 0; frame < frames; ++frame) {
            const size_t before = results.results.size();
            const size_t from =
                size_t(frame) * kFrameSamples % (signal.size() / kFrameSamples * kFrameSamples);
            Capture(signal.data() + from);
            if (results.results.size() > before) at.push_back(frame);
        }
        return at;
    }
};

TEST_F(MicTest, SpeechIsHeardAtTheFirstFrameAfterFiveSeconds) {
    const Samples speech = v7test::Speech16k();
    ASSERT_GT(speech.size(), 16000u * 4);
    const std::vector<int> at = RunFrames(speech, 1000);
    // Frame 250 is the first at 5,000 ms after the test's first frame; nothing
    // follows in the 15 s after it.
    ASSERT_EQ(at, std::vector<int>{250});
    ASSERT_EQ(results.results, std::vector<bool>{true});
    EXPECT_NEAR(Win().GainDefault(), std::min(Win().Gain() * 1.36f, 10.0f), 1e-5);
    std::printf("  gain after the test %.3f, its ceiling %.3f\n", Win().Gain(),
                Win().GainDefault());
}

TEST_F(MicTest, SilenceOrFaintNoiseTimeOutAtTenSecondsWithBothGainsAtTen) {
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0,
                                           25);  // a mean magnitude of about 20: 200 after the gain
    Samples noise(16000 * 3);
    for (int16_t& s : noise) s = int16_t(std::lround(gauss(random)));
    const struct {
        const char* what;
        Samples signal;
    } rows[] = {{"silence", Samples(kFrameSamples, 0)}, {"noise below 300 after the gain", noise}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        results.results.clear();
        session->SetTestMode(false);  // a new test for each row
        session->SetTestMode(true);
        const std::vector<int> at = RunFrames(row.signal, 1200);
        // The detector's 10 s limit comes first: 10,000 ms after the first frame.
        ASSERT_EQ(at, std::vector<int>{500});
        EXPECT_EQ(results.results, std::vector<bool>{false});
        EXPECT_EQ(Win().Gain(), 10.0f);
        EXPECT_EQ(Win().GainDefault(), 10.0f);
    }
}

TEST_F(MicTest, EachTestGivesOneVerdictAndANewTestAnother) {
    const Samples zeros(kFrameSamples, 0);
    EXPECT_EQ(RunFrames(zeros, 1600), std::vector<int>{500});
    session->SetTestMode(true);  // the same mode: nothing starts
    EXPECT_TRUE(RunFrames(zeros, 600).empty());
    session->SetTestMode(false);
    session->SetTestMode(true);
    EXPECT_EQ(RunFrames(zeros, 600), std::vector<int>{500});
    EXPECT_EQ(results.results, (std::vector<bool>{false, false}));
}

TEST_F(MicTest, TheLoopbackPlaysTheCapturedFramesBackInOrder) {
    session->SetAudioTuning(1.0f, 10.0f, 0, 1.0f);  // a gain of 1 leaves the frames as denoised
    ASSERT_TRUE(session->PlayTestSound(nullptr));
    std::vector<Samples> captured;
    for (int frame = 0; frame < 5; ++frame)
        captured.push_back(Capture(ToneFrame(1000 + 500 * frame, frame)));
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick()), captured[size_t(frame)]) << frame;
    }
    EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick()), Samples(kFrameSamples, 0));
}

}  // namespace
