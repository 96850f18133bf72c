// The sound of a recording as a listener gets it: the audio play thread and its PortAudio
// output play through ALSA's pulse plugin into a null sink of the test's own PulseAudio
// server, whose monitor parecord records; the recording is measured against ffmpeg's
// decoding of the same file. Also the output's life while PortAudio's callback runs.
// Without a sound server these cases are skipped (the callback itself is driven directly
// in audio_output_test.cpp).

#include <gtest/gtest.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "audio_signal.h"
#include "child_launcher.h"
#include "device_test_support.h"
#include "fake_playback_clock.h"
#include "media_tools.h"
#include "platform/sound/sound_library_messages.h"
#include "playback/audio_play_thread.h"
#include "wx_base_environment.h"

namespace {

v7test::PulseTestServer* g_server = nullptr;

// ALSA's default device goes to the sound server through the pulse plugin; the file lies
// in a home folder of the program's own, read when PortAudio first starts.
class SoundEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string home = v7test::TempPath("home");
        mkdir(home.c_str(), 0700);
        std::ofstream(home + "/.asoundrc")
            << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
        setenv("HOME", home.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);  // PortAudio looks for one too: never start it
        g_server = new v7test::PulseTestServer();
        // PortAudio counts its users: held here, it looks for devices once, not at every
        // output's set-up (the start-stop cycles would spend most of their time there).
        // As the player does: a failure's report is not lost among the sound libraries' notes.
        v7::platform::QuietSoundLibraries();
        m_bPortAudio = Pa_Initialize() == paNoError;
        ASSERT_TRUE(wxInitialize());
        v7test::StartTheFirstWxThread();
    }
    void TearDown() override {
        wxUninitialize();
        if (m_bPortAudio) Pa_Terminate();
        delete g_server;
        g_server = nullptr;
    }

private:
    bool m_bPortAudio = false;
};
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new SoundEnvironment);

// A claim on the sound's continuity. A busy machine may leave the output starved (its
// ring ran dry while sound flowed, the device underflowed, or the sound server ran out
// of the stream's data), which splits the sound into more pieces without losing any:
// the claim then skips the rest of the test, saying so. More pieces than such gaps
// explain are a failure.
#define REQUIRE_PIECES_UNLESS_STARVED(sound, rate, pieces, starvedGaps, what)                   \
    ASSERT_LE((sound).size(), size_t(pieces) + size_t(starvedGaps))                             \
        << what << ": " << Pieces((sound), (rate)) << ", " << (starvedGaps) << " starved gaps"; \
    if ((sound).size() != size_t(pieces)) {                                                     \
        GTEST_SKIP() << what << ": " << (sound).size() << " pieces, the sound starved "         \
                     << (starvedGaps) << " times (the machine was busy)";                       \
    }

#define SKIP_WITHOUT_SERVER()              \
    if (!g_server || !g_server->Running()) \
    GTEST_SKIP() << "no PulseAudio server: " << (g_server ? g_server->Error() : std::string())

// The sound's stretches in a recording: runs above `threshold`, gaps shorter than
// `bridge` samples joined (a sine crosses zero twice a cycle).
struct Stretch {
    size_t from = 0, to = 0;  // [from, to)
    size_t Length() const { return to - from; }
};
std::vector<Stretch> SoundStretches(const std::vector<int16_t>& samples, int threshold,
                                    size_t bridge) {
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) <= threshold) continue;
        if (!stretches.empty() && i - stretches.back().to <= bridge) {
            stretches.back().to = i + 1;
        } else {
            stretches.push_back({i, i + 1});
        }
    }
    return stretches;
}

// The best normalised cross-correlation of `reference` (whole) against `test` at lags
// [lagFrom, lagTo]: test[lag + i] against reference[i].
double BestCorrelation(const std::vector<double>& reference, const std::vector<int16_t>& test,
                       long lagFrom, long lagTo, long* bestLag) {
    double best = -1;
    double refEnergy = 0;
    for (double r : reference) refEnergy += r * r;
    for (long lag = lagFrom; lag <= lagTo; ++lag) {
        if (lag < 0 || size_t(lag) + reference.size() > test.size()) continue;
        double dot = 0, energy = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const double t = test[size_t(lag) + i];
            dot += reference[i] * t;
            energy += t * t;
        }
        const double c = energy > 0 ? dot / std::sqrt(refEnergy * energy) : 0;
        if (c > best) best = c, *bestLag = lag;
    }
    return best;
}

// The stretches as "from+length" in milliseconds, for a failure's message.
std::string Pieces(const std::vector<Stretch>& stretches, int rate) {
    std::string text;
    for (const Stretch& s : stretches) {
        if (!text.empty()) text += ", ";
        text += std::to_string(s.from * 1000 / size_t(rate)) + "+" +
                std::to_string(s.Length() * 1000 / size_t(rate)) + " ms";
    }
    return text;
}

std::vector<int16_t> FirstChannel(const std::vector<int16_t>& interleaved, int channels) {
    std::vector<int16_t> first;
    for (size_t i = 0; i + size_t(channels) <= interleaved.size(); i += size_t(channels))
        first.push_back(interleaved[i]);
    return first;
}

// A sound track with its queue and a play thread over the real output.
struct SoundRig {
    SoundRig(const std::string& path, PlaybackClock* clock = nullptr) {
        EXPECT_TRUE(file.Open(path)) << path;
        packets = player_audio_test::QueueTrack(&file, &queue);
        thread = new AudioPlayThread(&threads, &file, &queue, true, clock,
                                     [this]() -> IVelAudioPlayInterface* {
                                         output = new CVelAudioPlay();
                                         return output;
                                     });
        thread->SetVolume(0.5);
    }
    ~SoundRig() { Stop(); }
    // The gaps a busy machine may have left in the sound since the rig was made: the
    // output's own count and the sound server's underruns (one gap that both saw counts
    // twice, which only widens the bound). Before Stop.
    int StarvedGaps() const {
        return (output ? output->GetStarvedGaps() : 0) + g_server->Underruns() - serverUnderruns;
    }
    void Stop() {
        if (thread) ReleaseAVThread(thread);
        thread = nullptr;
    }

    AVThreadMap threads;
    MP4FileContext file;
    AVPacketQueue queue;
    AudioPlayThread* thread = nullptr;
    CVelAudioPlay* output = nullptr;  // the thread's, while it lives
    size_t packets = 0;
    const int serverUnderruns = g_server->Underruns();  // before the rig played
};

TEST(SoundThroughTheNullSink, TheToneComesOutAtHalfLevelAfterTheStartDelay) {
    SKIP_WITHOUT_SERVER();
    for (auto [rate, channels] : {std::pair{44100, 2}, {16000, 1}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
        const std::string path = player_audio_test::MakeToneMp4(rate, channels, 3.0);
        ASSERT_FALSE(path.empty());
        const std::vector<int16_t> reference =
            FirstChannel(player_audio_test::FfmpegPcm(path), channels);
        ASSERT_FALSE(reference.empty());
        v7test::MonitorRecording monitor(rate, channels);
        ASSERT_TRUE(monitor.Started());
        ASSERT_TRUE(monitor.WaitFrames(rate / 10));  // recording
        SoundRig rig(path);
        ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
        const long atPlay = monitor.Frames();
        ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(v7test::WaitUntil([&] { return rig.queue.Size() == 0; }, 60000));
        ASSERT_TRUE(monitor.WaitFrames(rate));  // the last packets reach the monitor
        ASSERT_NE(rig.output, nullptr);
        const int starved = rig.StarvedGaps();
        rig.Stop();
        const std::vector<int16_t> captured = monitor.Finish();

        const std::vector<Stretch> sound = SoundStretches(captured, 100, size_t(rate / 500));
        REQUIRE_PIECES_UNLESS_STARVED(sound, rate, 1, starved, "the tone plays in one piece");
        const Stretch& tone = sound.front();
        const double silentMs = double(long(tone.from) - atPlay) * 1000.0 / rate;
        EXPECT_GE(silentMs, 500.0) << "nothing is heard before the start delay has passed";
        // Counts: the captured sound against ffmpeg's decoding, within one AAC frame.
        if (starved > 0 && std::abs(double(tone.Length()) - double(reference.size())) > 1024.0)
            GTEST_SKIP() << "captured " << tone.Length() << " samples against ffmpeg's "
                         << reference.size() << ", the sound starved " << starved
                         << " times (the machine was busy)";
        EXPECT_NEAR(double(tone.Length()), double(reference.size()), 1024.0);
        // Frequency and level over the middle second.
        const size_t middle = tone.from + tone.Length() / 2 - size_t(rate / 2);
        const double hz = v7test::PeakFrequency(captured, middle, size_t(rate), rate);
        EXPECT_NEAR(hz, 1000.0, 2.0);
        const double level =
            v7test::LevelDbfs(captured, middle, size_t(rate)) -
            v7test::LevelDbfs(reference, reference.size() / 2 - size_t(rate / 2), size_t(rate));
        EXPECT_NEAR(level, -6.0, 0.5);
        // The waveform: a stretch of ffmpeg's samples at half scale, found in the recording.
        std::vector<double> scaled;
        const size_t refFrom = reference.size() / 3;
        for (size_t i = refFrom; i < refFrom + size_t(rate / 4); ++i)
            scaled.push_back(reference[i] * 0.5);
        long lag = 0;
        const double correlation =
            BestCorrelation(scaled, captured, long(tone.from + refFrom) - rate / 20,
                            long(tone.from + refFrom) + rate / 20, &lag);
        EXPECT_GE(correlation, 0.99);
        std::printf(
            "[ figures  ] %d Hz %d ch: silence after Play %.0f ms, captured %zu vs ffmpeg %zu samples, "
            "%.2f Hz, %.2f dB against ffmpeg, correlation %.5f\n",
            rate, channels, silentMs, tone.Length(), reference.size(), hz, level, correlation);
    }
}

TEST(SoundThroughTheNullSink, APauseDiscardsTheBufferedSound) {
    SKIP_WITHOUT_SERVER();
    const int rate = 44100, channels = 2;
    const std::string path = player_audio_test::MakeToneMp4(rate, channels, 6.0);
    ASSERT_FALSE(path.empty());
    v7test::MonitorRecording monitor(rate, channels);
    ASSERT_TRUE(monitor.Started());
    ASSERT_TRUE(monitor.WaitFrames(rate / 10));
    SoundRig rig(path);
    ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
    // Into the sound, then a pause of 2 s of recording.
    ASSERT_TRUE(v7test::WaitUntil([&] { return rig.queue.Size() + 60 < rig.packets; }, 60000));
    rig.thread->Pause();
    ASSERT_TRUE(v7test::WaitUntil([&] { return rig.thread->IsWaiting(); }));
    const size_t queuedAtPause = rig.queue.Size();  // nothing is taken while paused
    ASSERT_TRUE(monitor.WaitFrames(2 * rate));
    EXPECT_EQ(rig.queue.Size(), queuedAtPause);
    rig.thread->Resume();
    ASSERT_TRUE(v7test::WaitUntil([&] { return rig.queue.Size() == 0; }, 60000));
    ASSERT_TRUE(monitor.WaitFrames(rate));
    ASSERT_NE(rig.output, nullptr);
    const int starved = rig.StarvedGaps();
    rig.Stop();
    const std::vector<int16_t> captured = monitor.Finish();

    const std::vector<Stretch> sound = SoundStretches(captured, 100, size_t(rate / 500));
    REQUIRE_PIECES_UNLESS_STARVED(sound, rate, 2, starved,
                                  "the sound, the pause, the rest of the sound");
    const double gapMs = double(sound[1].from - sound[0].to) * 1000.0 / rate;
    EXPECT_GE(gapMs, 2000.0 - 100.0);
    // After the pause only packets still queued play (less the end packet); sound that the
    // output held when it paused would come on top. One callback's worth is allowed: a
    // write refused just before the pause is retried after it.
    const long fresh = long(queuedAtPause - 1) * 1024;
    const long old = long(sound[1].Length()) - fresh;
    EXPECT_LE(old, 1024) << "old sound after the pause";
    EXPECT_GE(old, -2048) << "the sound after the pause is short";
    std::printf(
        "[ figures  ] pause: gap %.0f ms, after the pause %zu samples for %ld queued (%+ld)\n",
        gapMs, sound[1].Length(), fresh, old);
}

TEST(SoundOutput, ReadsAsFullFromStartUntilACallbackFindsSound) {
    SKIP_WITHOUT_SERVER();
    CVelAudioPlay play;
    ASSERT_TRUE(play.Init(44100, 2, 23, 2, true, 1024));
    ASSERT_TRUE(play.Start());
    EXPECT_TRUE(play.IsActive());
    ASSERT_TRUE(v7test::WaitUntil([&] { return play.GetTotal() >= 5 * 23; }));
    EXPECT_EQ(play.GetBufferedBytes(), 65536);  // callbacks ran on an empty ring
    const std::vector<uint8_t> sound(4096, 0x10);
    play.Write(sound.data(), int(sound.size()));
    ASSERT_TRUE(v7test::WaitUntil([&] { return play.GetBufferedBytes() != 65536; }));
    EXPECT_LE(play.GetBufferedBytes(), 4096);
    // Paused, the callback leaves the ring alone.
    EXPECT_TRUE(play.Pause());
    play.Write(sound.data(), int(sound.size()));
    const int total = play.GetTotal();
    ASSERT_TRUE(v7test::WaitUntil([&] { return play.GetTotal() >= total + 5 * 23; }));
    EXPECT_EQ(play.GetBufferedBytes(), 4096);
    EXPECT_TRUE(play.Resume());
    ASSERT_TRUE(v7test::WaitUntil([&] { return play.GetBufferedBytes() == 0; }));
    EXPECT_FALSE(play.Start()) << "already active";
    EXPECT_TRUE(play.Stop());
    EXPECT_FALSE(play.Stop());
    EXPECT_FALSE(play.IsActive());
}

TEST(SoundOutput, ReleasedWhileItsCallbackRuns) {
    SKIP_WITHOUT_SERVER();
    const std::vector<uint8_t> sound(16384, 0x20);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        IVelAudioPlayInterface* play = CreateAudioPlay();
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(play->Init(44100, 2, 23, 2, true, 1024));
        ASSERT_TRUE(play->Start());
        play->Write(sound.data(), int(sound.size()));
        ASSERT_TRUE(v7test::WaitUntil([&] { return play->GetTotal() >= 3 * 23; }));
        ReleaseAudioPlay(play);
    }
}

TEST(SoundThroughTheNullSink, HundredStartsAndStopsOfAPlayingThread) {
    SKIP_WITHOUT_SERVER();
    const std::string path = player_audio_test::MakeToneMp4(16000, 1, 3.0);
    ASSERT_FALSE(path.empty());
    FakePlaybackClock clock;  // the start delay passes at once
    for (int cycle = 0; cycle < 100; ++cycle) {
        SCOPED_TRACE(cycle);
        SoundRig rig(path, &clock);
        ASSERT_EQ(rig.thread->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(rig.thread->Run(), wxTHREAD_NO_ERROR);
        ASSERT_TRUE(v7test::WaitUntil([&] { return rig.queue.Size() + 3 < rig.packets; }));
        rig.Stop();
    }
}

}  // namespace
