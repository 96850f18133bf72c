// Sound and pictures in step, measured: a generated clip (testsrc2 at 15 fps with its time
// burnt in, a 1 kHz beep at every whole second, 16 kHz AAC) plays through the engine with
// its real PortAudio output into a null sink of the test's own PulseAudio server. For
// every second T the offset is taken between the moment the picture of T is posted and the
// moment, as PortAudio reports it, at which the beep of T reaches the converter; the
// median, 95th percentile, maximum (of the offsets' sizes) and the drift over the clip are
// printed and bounded.
// Three chapters play at once, each with its own output: one medium (the sound thread 128
// the master), two media (the secondary's picture against the primary's sound), and one
// medium whose pictures are coded out of their order (x264's defaults, B-frames).
// V7_AV_SYNC_SECONDS sets the clip's length (600 by default).

#include <gtest/gtest.h>
#include <portaudio.h>
#include <sys/stat.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device_test_support.h"
#include "media_tools.h"
#include "platform/sound/sound_library_messages.h"
#include "playback/vel_audio_play.h"
#include "playback/video_render_engine.h"
#include "video_fixtures.h"

namespace {

using player_video_test::PaneEventRecorder;
using player_video_test::SteadyNowMs;

v7test::PulseTestServer* g_server = nullptr;

// As in audio_sound_test.cpp: ALSA's default device goes to the test's sound server.
class SoundEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string home = v7test::TempPath("home");
        mkdir(home.c_str(), 0700);
        std::ofstream(home + "/.asoundrc")
            << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
        setenv("HOME", home.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        g_server = new v7test::PulseTestServer();
        // As the player does: a failure's report is not lost among the sound libraries' notes.
        v7::platform::QuietSoundLibraries();
        m_bPortAudio = Pa_Initialize() == paNoError;
        ASSERT_TRUE(wxInitialize());
        class First : public wxThread {
        public:
            First() : wxThread(wxTHREAD_JOINABLE) {}
            ExitCode Entry() override { return 0; }
        } first;
        ASSERT_EQ(first.Run(), wxTHREAD_NO_ERROR);
        first.Wait();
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

// The onsets of the beeps in what an output hands to PortAudio, as steady-clock times of
// their first sample at the converter.
class BeepClock {
public:
    void Observe(const int16_t* samples, unsigned long frames, int channels, int rate,
                 double dacDelay) {
        const double bufferAt = SteadyNowMs() + dacDelay * 1000.0;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (unsigned long i = 0; i < frames; ++i) {
            const int value = std::abs(int(samples[i * size_t(channels)]));
            if (value > kThreshold) {
                if (m_nQuiet >= rate / 4) m_onsets.push_back(bufferAt + double(i) * 1000.0 / rate);
                m_nQuiet = 0;
            } else {
                ++m_nQuiet;
            }
        }
    }
    std::vector<double> Onsets() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onsets;
    }

private:
    static constexpr int kThreshold = 300;
    std::mutex m_mutex;  // guards everything below
    long m_nQuiet = 1 << 30;
    std::vector<double> m_onsets;
};

struct Figures {
    double median = 0, p95 = 0, maximum = 0, slopePerMinute = 0;
    size_t count = 0;
};

// Offsets (ms) of the pictures of whole seconds against the beeps of the same seconds.
Figures Measure(const std::vector<PaneEventRecorder::Posted>& posted,
                const std::vector<double>& onsets, double seconds) {
    std::map<int, double> pictures;  // whole second -> the post of its picture
    for (const auto& picture : posted) {
        if (!picture.hasData || picture.value <= 0) continue;
        const double t = picture.playingTime;
        if (std::abs(t - std::round(t)) < 1e-6 && !pictures.count(int(std::lround(t))))
            pictures[int(std::lround(t))] = picture.postedAtMs;
    }
    std::vector<std::pair<double, double>> offsets;  // (T, offset)
    // The picture of 0 is the start picture: it is posted at once, while the sound device
    // is still starting; it is printed, not counted.
    if (!onsets.empty() && pictures.count(0))
        std::printf("[ figures  ] start picture posted %.1f ms before the first beep\n",
                    onsets[0] - pictures[0]);
    for (size_t t = 1; t < onsets.size() && double(t) < seconds; ++t) {
        auto found = pictures.find(int(t));
        if (found != pictures.end()) offsets.emplace_back(double(t), found->second - onsets[t]);
    }
    if (std::getenv("V7_AV_SYNC_VERBOSE")) {
        for (const auto& [t, offset] : offsets)
            std::printf("  T %3.0f  picture - beep %+8.1f ms\n", t, offset);
    }
    Figures figures;
    figures.count = offsets.size();
    if (offsets.empty()) return figures;
    std::vector<double> sizes;
    for (const auto& [t, offset] : offsets) sizes.push_back(std::abs(offset));
    std::sort(sizes.begin(), sizes.end());
    figures.median = sizes[sizes.size() / 2];
    figures.p95 =
        sizes[std::min(sizes.size() - 1, size_t(std::ceil(0.95 * double(sizes.size()))) - 1)];
    figures.maximum = sizes.back();
    // The median of the slopes between every two seconds (Theil and Sen): a drift is a trend
    // of every second, and one picture that a busy machine held back a second and a half
    // would tilt a least-squares line over two minutes by more than a frame period.
    std::vector<double> slopes;
    for (size_t i = 0; i < offsets.size(); ++i)
        for (size_t j = i + 1; j < offsets.size(); ++j)
            slopes.push_back((offsets[j].second - offsets[i].second) /
                             (offsets[j].first - offsets[i].first));
    if (!slopes.empty()) {
        std::nth_element(slopes.begin(), slopes.begin() + std::ptrdiff_t(slopes.size() / 2),
                         slopes.end());
        figures.slopePerMinute = slopes[slopes.size() / 2] * 60.0;
    }
    return figures;
}

struct Chapter {
    Chapter(const char* chapterName, bool two, int pane, int playKey, std::string medium)
        : name(chapterName),
          twoMedia(two),
          paneEvent(pane),
          key(playKey),
          clip(std::move(medium)) {}
    const char* name;
    bool twoMedia;
    int paneEvent, key;
    std::string clip;
    std::unique_ptr<VideoRenderEngine> engine;
    PaneEventRecorder window;
    BeepClock beeps;
};

TEST(AvSync, PicturesOfWholeSecondsAgainstTheirBeeps) {
    if (!g_server || !g_server->Running())
        GTEST_SKIP() << "no PulseAudio server: " << (g_server ? g_server->Error() : std::string());
    const char* secondsText = std::getenv("V7_AV_SYNC_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 600.0;
    const std::string clip = player_video_test::MakeClip({seconds, true, true});
    ASSERT_FALSE(clip.empty());
    // x264's defaults code pictures out of the order they are shown (B-frames); the sound of
    // every clip starts with the AAC encoder's priming frame, which the edit list skips.
    player_video_test::ClipShape reordered{seconds, true, true};
    reordered.coding = player_video_test::Coding::kDefaults;
    const std::string bFrames = player_video_test::MakeClip(reordered);
    ASSERT_FALSE(bFrames.empty());
    Chapter chapters[3] = {{"one medium", false, kRightPaneEventId, kSecondaryVideoPlayKey, clip},
                           {"two media", true, kRightPaneEventId, kSecondaryVideoPlayKey, clip},
                           {"one medium of x264's defaults", false, kRightPaneEventId,
                            kSecondaryVideoPlayKey, bFrames}};
    for (Chapter& chapter : chapters) {
        const std::string& clip = chapter.clip;
        BeepClock* beeps = &chapter.beeps;
        chapter.engine =
            std::make_unique<VideoRenderEngine>(nullptr, [beeps]() -> IVelAudioPlayInterface* {
                auto* play = new CVelAudioPlay();
                play->SetRenderObserver([beeps](const int16_t* samples, unsigned long frames,
                                                int channels, int rate, double delay) {
                    beeps->Observe(samples, frames, channels, rate, delay);
                });
                return play;
            });
        VideoRenderEngine& engine = *chapter.engine;
        if (chapter.twoMedia) {
            ASSERT_TRUE(engine.OpenPrimary(clip));
        }
        ASSERT_TRUE(engine.OpenSecondary(clip));
        engine.SetOpened(true);
        ASSERT_TRUE(engine.BuildThreads());
        engine.AddEventSink(&chapter.window, chapter.paneEvent, chapter.key);
        engine.SetVolume(0.5);
    }
    for (Chapter& chapter : chapters) chapter.engine->Play();
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 60);
    for (Chapter& chapter : chapters) {
        while (chapter.beeps.Onsets().size() < size_t(seconds) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (Chapter& chapter : chapters) chapter.engine->Stop();
    for (Chapter& chapter : chapters) {
        SCOPED_TRACE(chapter.name);
        const Figures figures = Measure(chapter.window.All(), chapter.beeps.Onsets(), seconds);
        std::printf(
            "[ figures  ] %s, %.0f s: %zu seconds measured, offset median %.1f ms, 95th percentile %.1f ms, "
            "maximum %.1f ms, drift %.3f ms a minute\n",
            chapter.name, seconds, figures.count, figures.median, figures.p95, figures.maximum,
            figures.slopePerMinute);
        EXPECT_GE(double(figures.count), seconds - 3) << "a beep and a picture for every second";
        // The ten-minute clip is the measurement: the 95th percentile within the pacing band
        // (28 ms) and one frame period, and a slope under 1 ms a minute, which stands out of
        // the offsets' jitter (tens of ms) only over many minutes. A shorter clip, as ctest
        // plays on a machine that runs other tests beside it, is held to two frame periods and
        // to drifting less than one frame period over its whole length.
        const double frame = 1000.0 / 15;
        const double minutes = seconds / 60.0;
        if (minutes >= 10.0) {
            EXPECT_LE(figures.p95, 28.0 + frame);
            EXPECT_LT(std::abs(figures.slopePerMinute), 1.0);
        } else {
            EXPECT_LE(figures.p95, 28.0 + 2 * frame);
            EXPECT_LT(std::abs(figures.slopePerMinute) * minutes, frame);
        }
    }
}

}  // namespace
