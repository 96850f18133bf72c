// What a speaking participant sounds like on the sound device: a tone of the
// participant's own frequency at the level the step asked, measured in the
// file the file back end plays into.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "conference_engine/engine_tones.h"
#include "engine_fixture.h"
#include "media/device/audio_backend.h"
#include "media/device/audio_backend_file.h"
#include "test_paths.h"

namespace {

using conference_engine::ToneOutput;

// One second of sound is this many entries in the sample vectors, and the durations below are
// turned into sample counts with it.
constexpr int kRate = ToneOutput::kRate;

// Decodes 16-bit little-endian samples. Going through uint8_t keeps a low byte of 0x80 or more
// from spreading its sign into the high byte: the bytes 0x34 0xFF become 0xFF34, which is -204.
// The device may still be writing, so half a sample at the end is dropped by the division, and a
// file that does not exist yet gives an empty vector.
std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// The peak amplitude of the component at `frequency` in the samples (Goertzel).
double AmplitudeAt(const std::vector<int16_t>& samples, double frequency) {
    // The angle the wave advances per sample, in radians.
    const double w = 2 * M_PI * frequency / kRate;
    double s1 = 0, s2 = 0;
    for (int16_t sample : samples) {
        const double s0 = sample + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    // A sine of peak A over N samples gives a magnitude of about A * N / 2, so the factor 2 / N
    // brings back A. Rounding can push a power near zero below it, which the max keeps out of the
    // square root. The samples must not be empty, because their number is the divisor.
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

// The strongest frequency within 10 % of `around`, in 1 Hz steps.
double StrongestNear(const std::vector<int16_t>& samples, double around) {
    double best = around;
    // Starting below any possible amplitude makes the first frequency tried always replace the
    // initial guess. On a tie the lower frequency stays.
    double bestAmplitude = -1;
    for (double f = around * 0.9; f <= around * 1.1; f += 1) {
        const double a = AmplitudeAt(samples, f);
        if (a > bestAmplitude) bestAmplitude = a, best = f;
    }
    return best;
}

// Runs the engine with a file in place of the sound device, so that what was played can be read
// back and measured.
class TonesTest : public EngineTest {
protected:
    void SetUp() override {
        m_path = v7test::ArtifactDir("conference_engine_tones") + "/played.raw";
        std::filesystem::create_directories(std::filesystem::path(m_path).parent_path());
        // Samples are counted from the start of the file, so a recording left by an earlier run
        // would satisfy the waits at once and be measured in place of the new sound.
        std::filesystem::remove(m_path);
        // The back end goes in before the base set-up and is taken out after the base tear-down,
        // so the engine has it for its whole life.
        SetAudioBackend(std::make_shared<CFileAudioBackend>(
            std::vector<FileAudioEndpoint>{},
            std::vector<FileAudioEndpoint>{{"out", "out", m_path, true}}));
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        SetAudioBackend(nullptr);
    }

    // The last second played, once `seconds` have been written after `from`
    // samples; waits for the device's clock, never longer than 60 s.
    std::vector<int16_t> LastSecondAfter(size_t from, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const size_t wanted = from + static_cast<size_t>(seconds * kRate);
        std::vector<int16_t> samples;
        while ((samples = ReadSamples(m_path)).size() < wanted &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // An empty result means the time ran out, and callers check the size before measuring. The
        // file must hold at least one second when the wait ends, so `from` plus the seconds asked
        // for may not come to less than kRate samples.
        if (samples.size() < wanted) return {};
        return std::vector<int16_t>(samples.end() - kRate, samples.end());
    }

    std::string m_path;
};

TEST_F(TonesTest, EachSpeakerSoundsAtItsOwnFrequencyAndLevelUntilSilent) {
    Enter();
    ASSERT_TRUE(m_engine->Join(2, "Ada Lindqvist"));
    ASSERT_TRUE(m_engine->Join(3, "Bruno Keller"));
    ASSERT_TRUE(m_engine->Speak(2, 60));
    ASSERT_TRUE(m_engine->Speak(3, 30));
    // Waiting for 2.5 s and measuring only the last second leaves at least the first 1.5 s of the
    // file out of the measurement.
    const std::vector<int16_t> both = LastSecondAfter(0, 2.5);
    ASSERT_EQ(both.size(), static_cast<size_t>(kRate)) << "the sound device played no 2.5 s";

    struct Expected {
        uint16_t id;
        int level;
    };
    for (const Expected& e : {Expected{2, 60}, Expected{3, 30}}) {
        SCOPED_TRACE(e.id);
        const double frequency = ToneOutput::FrequencyOf(e.id);
        EXPECT_NEAR(StrongestNear(both, frequency), frequency, frequency * 0.02);
        // Level is compared as a ratio in decibels. The 3 dB allowed either way accept amplitudes
        // from about 0.71 to 1.41 times the expected peak.
        const double db =
            20 * std::log10(AmplitudeAt(both, frequency) / ToneOutput::PeakOf(e.level));
        EXPECT_NEAR(db, 0.0, 3.0);
    }
    EXPECT_NE(ToneOutput::FrequencyOf(2), ToneOutput::FrequencyOf(3));

    // Level 0 silences one speaker; the other goes on.
    ASSERT_TRUE(m_engine->Speak(2, 0));
    // The length is taken after the level was set to 0. With 1.5 s more to wait for, the measured
    // second begins at least half a second after that, when the tone has had time to end.
    const size_t played = ReadSamples(m_path).size();
    const std::vector<int16_t> one = LastSecondAfter(played, 1.5);
    ASSERT_EQ(one.size(), static_cast<size_t>(kRate));
    // A hundredth of the former peak is 40 dB down; an exact zero cannot be expected while the
    // other tone is still in the same samples.
    EXPECT_LT(AmplitudeAt(one, ToneOutput::FrequencyOf(2)), ToneOutput::PeakOf(60) / 100);
    EXPECT_NEAR(
        20 * std::log10(AmplitudeAt(one, ToneOutput::FrequencyOf(3)) / ToneOutput::PeakOf(30)), 0.0,
        3.0);
}

}  // namespace
