// The audio session over the fake device layer: Init's sizes, Start's device
// format, the tuning, the encoder's switching, the test sound and loopback, the
// mixer's frames, the raw-audio switch and the volume slots with their poll.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "audio_session_fixture.h"
#include "audio_signal.h"
#include "fake_volume_control.h"
#include "media/audio/voice_detector.h"
#include "media/codec/g711.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::FakeDeviceMaker;
using v7test::MakeSession;
using v7test::MixerChanges;
using v7test::Samples;
using v7test::SessionPtr;
using v7test::Win;

constexpr int kDeviceFrameBytes = 640;

// Starts a session's fake device with two device records.
void StartSession(const SessionPtr& session) {
    const AudioDeviceInfo capture = v7test::DeviceRecord("mic-1", "Microphone");
    const AudioDeviceInfo playback = v7test::DeviceRecord("spk-1", "Speakers");
    ASSERT_TRUE(session->Start(&capture, &playback, true, true));
}

TEST(AudioSession, InitWorksOutTheFrameSizesAndMakesItsParts) {
    const struct {
        const char* what;
        v7test::SessionSetup setup;
        bool device;
        bool initialised;
        int samples;
        int frameBytes;
        int chunkBytes;
    } rows[] = {
        {"the device tester's values", {17, 16000, 20, 40}, true, true, 320, 640, 1280},
        {"8000 Hz", {17, 8000, 20, 40}, true, true, 160, 320, 640},
        {"an unknown codec", {3, 16000, 20, 40}, true, false, 0, 0, 0},
        {"no device layer", {17, 16000, 20, 40}, false, false, 0, 0, 0},
        {"a rate below 1000 Hz: no samples", {17, 500, 20, 40}, true, false, 0, 0, 0},
        {"no frame length", {17, 16000, 0, 40}, true, false, 0, 0, 0},
        {"a frame above the mixer's 131,072 bytes", {17, 16000, 5000, 40}, true, false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeDeviceMaker maker;
        maker.SetGives(row.device);
        bool initialised = false;
        SessionPtr session = MakeSession(row.setup, &initialised);
        ASSERT_TRUE(session);
        EXPECT_EQ(initialised, row.initialised);
        if (!row.initialised) continue;
        CVelWinAudioSession& win = Win(session);
        EXPECT_EQ(win.SamplesPerFrame(), row.samples);
        EXPECT_EQ(win.BytesPerFrame(), row.frameBytes);
        EXPECT_EQ(win.BytesPerChunk(), row.chunkBytes);
        EXPECT_EQ(win.Mixer().FrameBytes(), row.frameBytes);
        EXPECT_TRUE(win.IsVoiceDetection());
        EXPECT_EQ(win.VoiceThreshold(), 12);
        EXPECT_EQ(CVADObject::State().thresholdDb, 12.0f);
        EXPECT_EQ(win.EncoderCodecId(), kAudioCodecSpeexWB16k);
        EXPECT_EQ(session->GetCodec(), kAudioCodecSpeexWB16k);
        EXPECT_TRUE(session->IsEchoSuppression());
        EXPECT_TRUE(session->IsGainControl());
        EXPECT_TRUE(session->GetSpareFlag());
        EXPECT_EQ(session->GetReservedValue(), 0);
        // The device layer is told the echo switch, no gain control, and the session.
        const auto log = maker.LastLog();
        EXPECT_EQ(log->echoCancelCalls, 1);
        EXPECT_TRUE(log->echoCancel);
        EXPECT_EQ(log->autoGainCalls, 1);
        EXPECT_FALSE(log->autoGain);
    }
}

TEST(AudioSession, StartOpensTheDeviceAtSixteenKilohertzWhateverInitWasGiven) {
    for (const int rate : {16000, 8000}) {
        for (const bool legacy : {false, true}) {
            SCOPED_TRACE(std::to_string(rate) + (legacy ? " Hz, legacy mode" : " Hz"));
            FakeDeviceMaker maker;
            SessionPtr session = MakeSession({17, rate, 20, 40});
            session->SetLegacyDeviceMode(legacy);
            StartSession(session);
            EXPECT_TRUE(session->IsStarted());
            const auto opens = maker.LastLog()->Opens();
            ASSERT_EQ(opens.size(), 1u);
            EXPECT_EQ(opens[0].rate, 16000);
            EXPECT_EQ(opens[0].frameMs, 20);
            EXPECT_EQ(opens[0].captureId, "mic-1");
            EXPECT_EQ(opens[0].playbackId, "spk-1");
            EXPECT_TRUE(opens[0].useCapture && opens[0].usePlayback);
            EXPECT_EQ(opens[0].legacyMode, legacy);
            EXPECT_EQ(maker.LastLog()->starts, 1);
            EXPECT_TRUE(session->Stop());
            EXPECT_FALSE(session->IsStarted());
            EXPECT_EQ(maker.LastLog()->stops, 1);
        }
    }
}

TEST(AudioSession, DeviceCallsGiveFalseWhenTheDeviceFailsOrIsMissing) {
    FakeDeviceMaker maker;
    {
        bool initialised = true;
        SessionPtr noDevice =
            MakeSession({3, 16000, 20, 40}, &initialised);  // Init failed before the device
        ASSERT_FALSE(initialised);
        const AudioDeviceInfo record = v7test::DeviceRecord("x", "x");
        short count = 0;
        EXPECT_FALSE(noDevice->Start(&record, &record, true, true));
        EXPECT_FALSE(noDevice->Stop());
        EXPECT_FALSE(noDevice->StopCapture());
        EXPECT_FALSE(noDevice->StopPlayback());
        EXPECT_FALSE(noDevice->GetCaptureDevices(&count, nullptr));
        EXPECT_FALSE(noDevice->IsStarted());
    }
    SessionPtr session = MakeSession();
    v7test::FakeWinAudio& device = *maker.Last();
    const AudioDeviceInfo record = v7test::DeviceRecord("dev", "Device");
    device.openResult = false;
    EXPECT_FALSE(session->Start(&record, nullptr, true, false));
    EXPECT_FALSE(session->IsStarted());
    EXPECT_EQ(maker.LastLog()->starts, 0);
    device.openResult = true;
    device.throwOnStart = true;
    EXPECT_FALSE(session->Start(&record, nullptr, true, false));  // a throw below is a false here
    EXPECT_FALSE(session->IsStarted());
    device.throwOnStart = false;
    EXPECT_TRUE(session->Start(nullptr, &record, false, true));
    const auto opens = maker.LastLog()->Opens();
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_FALSE(opens[2].captureGiven);  // no record: no id
    EXPECT_EQ(opens[2].playbackId, "dev");
    EXPECT_TRUE(session->StopCapture());
    EXPECT_TRUE(session->StopPlayback());
    EXPECT_EQ(maker.LastLog()->stopCaptures, 1);
    EXPECT_EQ(maker.LastLog()->stopPlaybacks, 1);

    // An id text that fills its field without an end reaches the device cut at 512.
    AudioDeviceInfo unended{};
    std::memset(unended.id, 'a', sizeof(unended.id));
    std::memset(unended.description, 'b', sizeof(unended.description));
    EXPECT_TRUE(session->Start(&unended, nullptr, true, false));
    EXPECT_EQ(maker.LastLog()->Opens().back().captureId, std::string(512, 'a'));
}

TEST(AudioSession, DeviceListsComeFromTheDeviceLayer) {
    FakeDeviceMaker maker([](v7test::FakeWinAudio& device) {
        device.captureDevices = {v7test::DeviceRecord("m1", "Mic one", true),
                                 v7test::DeviceRecord("m2", "Mic two")};
        device.playbackDevices = {v7test::DeviceRecord("s1", "Speakers", true)};
    });
    SessionPtr session = MakeSession();
    short count = 0;
    ASSERT_TRUE(session->GetCaptureDevices(&count, nullptr));
    ASSERT_EQ(count, 2);
    std::vector<AudioDeviceInfo> records(static_cast<size_t>(count));
    ASSERT_TRUE(session->GetCaptureDevices(&count, records.data()));
    EXPECT_STREQ(records[1].id, "m2");
    EXPECT_STREQ(records[1].description, "Mic two");
    EXPECT_EQ(records[0].isDefault, 1);
    ASSERT_TRUE(session->GetPlaybackDevices(&count, nullptr));
    EXPECT_EQ(count, 1);
}

TEST(AudioSession, TuningClampsTheGainsAndReadsTheCeilingBackATenthHigher) {
    const struct {
        float gain, gainDefault;
        int delay;
        float ratio;
        float storedGain, storedDefault, readGain, readDefault;
        int readDelay;
        float readRatio;
    } rows[] = {
        {20, 0, 0, 1.0f, 15, 10, 15, 10, 0, 1.0f},  // 11 reads back as 10
        {0.05f, 4, 0, 1.0f, 0.1f, 4, 0.1f, 4.4f, 0, 1.0f},
        {2.5f, 10, 200, 0.5f, 2.5f, 10, 2.5f, 10, 200, 0.5f},
        {1, 9.5f, -3, 0.7f, 1, 9.5f, 1, 10, 0,
         0.7f},  // 10.45 reads back as 10; a delay below 1 is not used
        {1, 12, 0, 0.0f, 1, 10, 1, 10, 0, 0.0f},  // above 10: 10
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.gain) + ", " + std::to_string(row.gainDefault));
        FakeDeviceMaker maker;
        SessionPtr session = MakeSession();
        session->SetAudioTuning(row.gain, row.gainDefault, row.delay, row.ratio);
        EXPECT_FLOAT_EQ(Win(session).Gain(), row.storedGain);
        EXPECT_FLOAT_EQ(Win(session).GainDefault(), row.storedDefault);
        float gain = -1, gainDefault = -1, ratio = -1;
        int delay = -1;
        session->GetAudioTuning(&gain, &gainDefault, &delay, &ratio);
        EXPECT_FLOAT_EQ(gain, row.readGain);
        EXPECT_FLOAT_EQ(gainDefault, row.readDefault);
        EXPECT_EQ(delay, row.readDelay);
        EXPECT_FLOAT_EQ(ratio, row.readRatio);
    }
}

class SinkRecorder : public EncodedAudioSink {
public:
    void OnEncodedAudio(const uint8_t* data, int length) override {
        packets.emplace_back(data, data + length);
        sidebandOfPacket.push_back(sideband);
    }
    void SetSideband(bool on) override {
        sideband = on;
        ++sidebandCalls;
    }
    std::vector<Bytes> packets;
    std::vector<bool> sidebandOfPacket;
    bool sideband = false;
    int sidebandCalls = 0;
};

// Three 40 ms chunks of a tone through the session's encoder: the packets.
std::vector<Bytes> EncodeThroughSession(CVelWinAudioSession& session, SinkRecorder& sink) {
    const Bytes pcm = v7test::ToBytes(v7test::Tone(440, -12, 0.12, 16000));
    sink.packets.clear();
    for (size_t at = 0; at + 1280 <= pcm.size(); at += 1280)
        session.EncodeChunk(pcm.data() + at, 1280);
    return sink.packets;
}

TEST(AudioSession, CodecSwitchesKeepOrReplaceTheEncoder) {
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    CVelWinAudioSession& win = Win(session);
    SinkRecorder sink;
    session->SetEncodedDataSink(&sink);
    AudioCodecPtr speex(CreateAudioCodec(kAudioCodecSpeexWB16k));
    const std::vector<Bytes> speexPackets =
        v7test::EncodePackets(*speex, v7test::ToBytes(v7test::Tone(440, -12, 0.12, 16000)), 1280);
    ASSERT_EQ(speexPackets.size(), 3u);

    EXPECT_TRUE(session->SwitchCodec(kAudioCodecSpeexWB16k));  // the current id
    EXPECT_FALSE(session->SwitchCodec(3));                     // unknown: the old one goes on
    EXPECT_EQ(session->GetCodec(), kAudioCodecSpeexWB16k);
    EXPECT_EQ(EncodeThroughSession(win, sink), speexPackets);

    EXPECT_TRUE(session->SwitchCodec(kAudioCodecMP3));
    EXPECT_EQ(session->GetCodec(), kAudioCodecMP3);
    EXPECT_EQ(win.EncoderCodecId(), kAudioCodecMP3);

    EXPECT_TRUE(session->SetCodec(kAudioCodecG711U));
    EXPECT_EQ(session->GetCodec(), kAudioCodecG711U);
    EXPECT_EQ(EncodeThroughSession(win, sink).size(), 3u);
    EXPECT_EQ(sink.packets[0].size(), 640u);  // a byte per sample

    EXPECT_FALSE(session->SetCodec(3));  // unknown: no encoder is left
    EXPECT_EQ(win.EncoderCodecId(), 0);
    EXPECT_EQ(session->GetCodec(), kAudioCodecG711U);
    EXPECT_TRUE(EncodeThroughSession(win, sink).empty());
    EXPECT_EQ(win.EncodeChunk(speexPackets[0].data(), 10), -1);
}

TEST(AudioSession, SidebandPacketsAreMarkedAroundThem) {
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    const uint8_t data[3] = {1, 2, 3};
    session->SendToEncodedDataSink(data, 3, 48);  // no sink: nothing happens
    SinkRecorder sink;
    session->SetEncodedDataSink(&sink);
    session->SendToEncodedDataSink(data, 3, 48);
    session->SendToEncodedDataSink(data, 2, 0x10030);  // 48 in its low 16 bits
    session->SendToEncodedDataSink(data, 1, 47);
    ASSERT_EQ(sink.packets.size(), 3u);
    EXPECT_EQ(sink.sidebandOfPacket, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(sink.sidebandCalls, 4);
    EXPECT_FALSE(sink.sideband);
}

// A raw sound file of `frames` frames of 640 bytes and `extra` bytes more, each
// frame a constant of its own.
std::string TestSoundFile(const std::string& name, int frames, int extra) {
    Samples samples;
    for (int f = 0; f < frames; ++f) samples.insert(samples.end(), 320, int16_t(1000 * (f + 1)));
    samples.insert(samples.end(), size_t(extra / 2), int16_t(-7));
    const std::string path = v7test::TempPath(name);
    EXPECT_TRUE(v7test::WriteBytes(path, v7test::ToBytes(samples)));
    return path;
}

class TestSoundSession : public ::testing::Test {
protected:
    void SetUp() override {
        session = MakeSession(setup);
        StartSession(session);
        session->SetOutputTestEvent(&ends);
        session->SetVolumeEvent(&levels);
        session->SetTestMode(true);
    }
    Samples Tick(int* result) { return v7test::ToSamples(maker.Last()->Tick(result)); }

    FakeDeviceMaker maker;
    v7test::SessionSetup setup;
    SessionPtr session;
    v7test::TestSoundEnds ends;
    v7test::LevelEvents levels;
};

TEST_F(TestSoundSession, AFilePlaysItsWholeFramesOnceAndEnds) {
    const struct {
        int frames;
        int extra;
    } rows[] = {{1, 360}, {3, 0}, {2, 638}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.frames) + " frames and " + std::to_string(row.extra) +
                     " bytes");
        const int endsBefore = ends.count;
        ASSERT_TRUE(
            session->PlayTestSound(TestSoundFile("sound.raw", row.frames, row.extra).c_str()));
        EXPECT_FALSE(
            session->PlayTestSound(TestSoundFile("other.raw", 2, 0).c_str()));  // one plays already
        int result = 0;
        for (int f = 0; f < row.frames; ++f) {
            EXPECT_EQ(Tick(&result), Samples(320, int16_t(1000 * (f + 1)))) << "frame " << f;
            EXPECT_EQ(result, kDeviceFrameBytes);
        }
        EXPECT_EQ(ends.count, endsBefore);
        EXPECT_EQ(Tick(&result), Samples(320, 0));  // the end: silence, and 0
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ends.count, endsBefore + 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Tick(&result), Samples(320, 0));
            EXPECT_EQ(result, kDeviceFrameBytes);
        }
        EXPECT_EQ(ends.count, endsBefore + 1);  // once
        EXPECT_FALSE(Win(session).IsTestSoundActive());
    }
    EXPECT_EQ(ends.notEnded, 0);
    // Each played frame's level went to the volume event, as played (not captured).
    const auto played = levels.Levels();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[0].level, 1000);
    EXPECT_FALSE(played[0].captureSide);
    EXPECT_EQ(played[0].streamId, 0);
}

TEST_F(TestSoundSession, AFileShorterThanAFramePlaysSilenceWithoutEnding) {
    ASSERT_TRUE(session->PlayTestSound(TestSoundFile("short.raw", 0, 600).c_str()));
    int result = 0;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Tick(&result), Samples(320, 0));
        EXPECT_EQ(result, kDeviceFrameBytes);
    }
    EXPECT_EQ(ends.count, 0);
    EXPECT_TRUE(Win(session).IsTestSoundActive());
    EXPECT_TRUE(session->StopTestSound());
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(session->StopTestSound());
    EXPECT_EQ(ends.count, 1);
}

TEST_F(TestSoundSession, LeavingTestModeEndsTheSound) {
    ASSERT_TRUE(session->PlayTestSound(TestSoundFile("long.raw", 10, 0).c_str()));
    int result = 0;
    Tick(&result);
    session->SetTestMode(true);  // the same mode: nothing happens
    EXPECT_TRUE(Win(session).IsTestSoundActive());
    session->SetTestMode(false);
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(Win(session).IsTestSoundActive());
    EXPECT_FALSE(session->StopTestSound());
    // A file that cannot be read plays nothing.
    EXPECT_FALSE(session->PlayTestSound(v7test::TempPath("missing.raw").c_str()));
    EXPECT_FALSE(Win(session).IsTestSoundActive());
}

// The session's frames are 320 bytes at 8000 Hz, and the device's are 2,048 in
// legacy mode: the test frame fills the start of the device frame and the rest is
// silence, never bytes read past the test frame.
TEST(AudioSession, ATestFrameSmallerThanTheDevicesFillsItsStart) {
    const struct {
        const char* what;
        int rate;
        bool legacy;
        size_t sessionSamples;
        size_t deviceSamples;
    } rows[] = {
        {"8000 Hz", 8000, false, 160, 320},
        {"legacy mode", 16000, true, 320, 1024},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeDeviceMaker maker;
        SessionPtr session = MakeSession({17, row.rate, 20, 40});
        session->SetLegacyDeviceMode(row.legacy);
        StartSession(session);
        session->SetTestMode(true);
        const std::string path = v7test::TempPath("small-frame.raw");
        ASSERT_TRUE(v7test::WriteBytes(path, v7test::ToBytes(Samples(row.sessionSamples, 1234))));
        ASSERT_TRUE(session->PlayTestSound(path.c_str()));
        int result = 0;
        Samples expected(row.deviceSamples, 0);
        std::fill(expected.begin(), expected.begin() + long(row.sessionSamples), int16_t(1234));
        EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick(&result)), expected);
        EXPECT_EQ(result, int(row.deviceSamples * 2));
    }
}

TEST_F(TestSoundSession, LoopbackPlaysTheCapturedFramesInOrder) {
    const Samples first(320, 100);
    const Samples second(320, -200);
    CVelWinAudioSession& win = Win(session);
    win.KeepLoopbackFrame(v7test::ToBytes(first).data(),
                          640);  // before the loopback plays: not kept
    ASSERT_TRUE(session->PlayTestSound(nullptr));
    EXPECT_FALSE(session->PlayTestSound(nullptr));
    win.KeepLoopbackFrame(v7test::ToBytes(first).data(), 640);
    win.KeepLoopbackFrame(v7test::ToBytes(second).data(), 640);
    int result = 0;
    EXPECT_EQ(Tick(&result), first);
    EXPECT_EQ(Tick(&result), second);
    EXPECT_EQ(Tick(&result), Samples(320, 0));
    EXPECT_EQ(result, kDeviceFrameBytes);
    const auto played = levels.Levels();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].level, 200);
    session->SetTestMode(false);
    EXPECT_EQ(ends.count, 0);  // the loopback ends without the event
    EXPECT_FALSE(Win(session).IsTestSoundActive());
}

// Captured frames that nothing plays: the loopback keeps the latest 10 s and
// plays them in order, then silence.
TEST_F(TestSoundSession, LoopbackKeepsTheLatestTenSecondsWhenNothingPlays) {
    ASSERT_TRUE(session->PlayTestSound(nullptr));
    const size_t kept = CVelAudioSession::kMaxLoopbackFrames;
    ASSERT_EQ(kept, 500u);
    for (int i = 0; i < 3000; ++i)
        Win(session).KeepLoopbackFrame(v7test::ToBytes(Samples(320, int16_t(i))).data(), 640);
    int result = 0;
    const Samples firstPlayed = Tick(&result);
    EXPECT_EQ(firstPlayed, Samples(320, int16_t(3000 - kept)));
    size_t played = 1;
    for (Samples frame = Tick(&result); frame != Samples(320, 0) && played < 4000;
         frame = Tick(&result))
        ++played;
    EXPECT_EQ(played, kept);
}

// A G.711 stream of constant frames for the mixer.
Bytes ConstantPacket(int16_t value, int frames = 1) {
    return Bytes(size_t(320 * frames), v7::media::LinearToAlaw(value));
}

TEST(AudioSession, PlaybackPlaysTheMixAndDrainsItWhileMuted) {
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    ASSERT_TRUE(session->AddStream(3, kAudioCodecG711A, nullptr, 0));
    const Bytes packet = ConstantPacket(8000, 4);
    session->ReceiveStreamData(3, packet.data(), int(packet.size()));
    StartSession(session);  // Start empties the streams' queues
    CVelWinAudioSession& win = Win(session);
    EXPECT_EQ(win.Mixer().StreamBacklog(3), 0);
    session->ReceiveStreamData(3, packet.data(), int(packet.size()));
    const int16_t carried = v7::media::AlawToLinear(v7::media::LinearToAlaw(8000));
    int result = 0;
    EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick(&result)), Samples(320, carried));
    EXPECT_EQ(result, kDeviceFrameBytes);
    session->SetPlaybackMuted(true);
    EXPECT_TRUE(session->IsPlaybackMuted());
    EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick(&result)), Samples(320, 0));
    EXPECT_EQ(win.Mixer().StreamBacklog(3), 2 * 640);  // the muted frame was taken all the same
    session->SetPlaybackMuted(false);
    EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick(&result)), Samples(320, carried));
    // Test mode plays the test sound, never the mixer, and leaves the queue alone.
    session->SetTestMode(true);
    EXPECT_EQ(v7test::ToSamples(maker.Last()->Tick(&result)), Samples(320, 0));
    EXPECT_EQ(win.Mixer().StreamBacklog(3), 640);
    EXPECT_TRUE(session->RemoveStream(3));
    EXPECT_FALSE(session->RemoveStream(3));
    EXPECT_TRUE(session->RemoveAllStreams());
}

TEST(AudioSession, RawAudioReachesItsListenerOnlyWhileEnabledAndRunning) {
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    StartSession(session);
    v7test::RawFrames listener;
    EXPECT_FALSE(session->StartRawAudio());                  // not enabled
    EXPECT_FALSE(session->EnableRawAudio(true, nullptr));    // on, with nobody to deliver to
    EXPECT_FALSE(session->EnableRawAudio(true, &listener));  // on already: the listener stays unset
    EXPECT_TRUE(session->StartRawAudio());
    maker.Last()->Tick();
    EXPECT_TRUE(listener.Frames().empty());
    EXPECT_TRUE(session->StopRawAudio());
    EXPECT_FALSE(session->StopRawAudio());

    EXPECT_TRUE(session->EnableRawAudio(false, nullptr));
    EXPECT_TRUE(session->EnableRawAudio(true, &listener));
    session->BeginRawAudio();
    session->SetRawAudioHold(true);  // holds captured frames only
    ASSERT_TRUE(session->AddStream(1, kAudioCodecG711A, nullptr, 0));
    const Bytes packet = ConstantPacket(-3000);
    session->ReceiveStreamData(1, packet.data(), int(packet.size()));
    const Bytes played = maker.Last()->Tick();
    maker.Last()->Tick();  // nothing left to mix: silence
    session->EndRawAudio();
    maker.Last()->Tick();
    const auto frames = listener.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, played);
    EXPECT_EQ(frames[0].direction, 1);
    EXPECT_EQ(frames[1].direction, 1);
    const Samples noise = v7test::ToSamples(frames[1].bytes);
    ASSERT_EQ(noise.size(), 320u);
    EXPECT_TRUE(
        std::all_of(noise.begin(), noise.end(), [](int16_t s) { return s >= 1 && s <= 5; }));
    EXPECT_GT(std::set<int16_t>(noise.begin(), noise.end()).size(), 3u);  // noise, not a constant
}

TEST(AudioSession, VolumeSlotsNeedAnOpenControlAndClampTheirValues) {
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    EXPECT_FALSE(
        session->OpenVolumeControl("Microphone", "Speakers", 0));  // no control on this system
    EXPECT_FALSE(session->HasPlaybackVolume());
    short volume = 77;
    session->GetPlaybackVolume(&volume);
    EXPECT_EQ(volume, 77);  // untouched without a control

    v7test::FakeVolumeControlMaker controls;
    v7test::FakeVolumeLines& lines = controls.Lines();
    ASSERT_TRUE(session->OpenVolumeControl("Microphone", "Speakers", 0));
    EXPECT_TRUE(session->HasPlaybackVolume());
    EXPECT_TRUE(session->HasCaptureVolume());
    EXPECT_EQ(lines.Made().captureName, "Microphone");
    EXPECT_EQ(lines.Made().playbackName, "Speakers");
    EXPECT_TRUE(lines.Made().newerSystem);
    const struct {
        int set;
        short stored;
    } rows[] = {{150, 100}, {-5, 0}, {42, 42}};
    for (const auto& row : rows) {
        session->SetPlaybackVolume(row.set);
        session->SetCaptureVolume(row.set);
        EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kPlaybackLine).volume, row.stored) << row.set;
        EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kWaveLine).volume, row.stored)
            << "the wave line follows";
        EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kCaptureLine).volume, row.stored);
    }
    lines.SetVolume(IVelAudioVolumeControl::kPlaybackLine, 300);  // read back within 0..100
    session->GetPlaybackVolume(&volume);
    EXPECT_EQ(volume, 100);
    session->SetPlaybackMute(1);
    session->SetCaptureMute(1);
    EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kWaveLine).mute, 1);
    char mute = 0;
    session->GetCaptureMute(&mute);
    EXPECT_EQ(mute, 1);

    // Without a capture name the capture line is not used; both lines missing fail.
    ASSERT_TRUE(session->OpenVolumeControl(nullptr, nullptr, 0));
    EXPECT_FALSE(session->HasCaptureVolume());
    EXPECT_EQ(lines.Made().kindAtDestruction, 0);  // the first control went, with its kind
    lines.SetOpens(IVelAudioVolumeControl::kPlaybackLine, false);
    EXPECT_FALSE(session->OpenVolumeControl(nullptr, "Speakers", 0));
    EXPECT_FALSE(session->HasPlaybackVolume());
    lines.SetOpens(IVelAudioVolumeControl::kPlaybackLine, true);
    lines.SetOpens(IVelAudioVolumeControl::kWaveLine, false);
    ASSERT_TRUE(session->OpenVolumeControl("Microphone", "Speakers", 0));
    const int waveSets = lines.Get(IVelAudioVolumeControl::kWaveLine).volumeSets;
    session->SetPlaybackVolume(10);
    EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kWaveLine).volumeSets, waveSets);
}

TEST(AudioSession, TheVolumePollReportsChangesMadeElsewhereOnce) {
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    v7test::FakeVolumeControlMaker controls;
    v7test::FakeVolumeLines& lines = controls.Lines();
    MixerChanges changes;
    session->SetMixerEvent(&changes);
    ASSERT_TRUE(session->OpenVolumeControl("Microphone", "Speakers", 0));
    CVelWinAudioSession& win = Win(session);
    session->SetPlaybackVolume(70);
    session->SetCaptureVolume(30);
    win.PollVolume();
    EXPECT_TRUE(changes.Changes().empty());  // as the session set them

    lines.SetVolume(IVelAudioVolumeControl::kPlaybackLine, 40);
    win.PollVolume();
    win.PollVolume();
    ASSERT_EQ(changes.Changes().size(), 1u);
    EXPECT_EQ(changes.Changes()[0], (MixerChanges::Change{0, 0, -1, 40}));
    EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kWaveLine).volume,
              40);  // set again through the session

    lines.SetVolume(IVelAudioVolumeControl::kCaptureLine, 55);
    lines.SetMute(IVelAudioVolumeControl::kPlaybackLine, 1);
    lines.SetMute(IVelAudioVolumeControl::kCaptureLine, 1);  // not polled
    win.PollVolume();
    const auto all = changes.Changes();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], (MixerChanges::Change{0, 1, 30, 40}));
    EXPECT_EQ(all[2], (MixerChanges::Change{0, 1, 55, -1}));
    EXPECT_EQ(lines.Get(IVelAudioVolumeControl::kCaptureLine).muteReads, 0);

    win.CloseVolumeControl();
    lines.SetVolume(IVelAudioVolumeControl::kPlaybackLine, 10);
    win.PollVolume();
    EXPECT_EQ(changes.Changes().size(), 3u);
    EXPECT_FALSE(session->HasPlaybackVolume());
}

TEST(AudioSession, DestroyingNothingDoesNothing) {
    DestroyWinAudioSession(nullptr);
    FakeDeviceMaker maker;
    SessionPtr session = MakeSession();
    StartSession(session);
    const auto log = maker.LastLog();
    session.reset();
    EXPECT_TRUE(log->destroyed);
    EXPECT_GE(log->stops, 1);
}

}  // namespace
