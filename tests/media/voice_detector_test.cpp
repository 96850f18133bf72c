// The voice detector's main paths, the mean magnitude, and the speex noise
// suppressor on noise.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "audio_signal.h"
#include "media/audio/speex_processor.h"
#include "media/audio/voice_detector.h"

namespace {

using v7test::Samples;

TEST(AverageMagnitude, IsTheMeanAbsoluteSample) {
    const Samples samples = {3, -5, 10, -32768, 32767};
    const struct {
        const int16_t* data;
        int count;
        int mean;
    } rows[] = {
        {samples.data(), 3, 6},          // 18 / 3
        {samples.data(), 2, 4},          // 8 / 2
        {samples.data() + 3, 2, 32767},  // 65,535 / 2, no overflow
        {samples.data(), 0, 0},         {samples.data(), -4, 0}, {nullptr, 3, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AverageMagnitude(row.data, row.count), row.mean) << row.count;
}

class VoiceDetector : public ::testing::Test {
protected:
    void SetUp() override { vad.ResetVoiceDetector(12); }
    void TearDown() override { vad.ResetVoiceDetector(12); }
    CVADObject vad;
};

TEST_F(VoiceDetector, AToneIsVoiceAndSilenceAfterItEndsAfterTheHangover) {
    const Samples tone = v7test::Tone(1000, -10, 0.4, 16000);
    float level = 0;
    for (size_t at = 0; at < tone.size(); at += 320) {
        EXPECT_TRUE(vad.DetectVoice(320, tone.data() + at, &level)) << at;
    }
    EXPECT_GT(level, -40);
    const Samples zeros(320, 0);
    int voiceFrames = 0;
    for (int frame = 0; frame < 80; ++frame) {
        if (vad.DetectVoice(320, zeros.data(), &level)) {
            EXPECT_EQ(voiceFrames, frame) << "voice only until the first silent frame";
            ++voiceFrames;
        }
    }
    // At least the 8,000 samples of the hangover (25 frames), after the energy has fallen.
    EXPECT_GE(voiceFrames, 25);
    EXPECT_LT(voiceFrames, 80);
    EXPECT_EQ(CVADObject::State().state, 0);
    EXPECT_EQ(CVADObject::State().hangover, 0);
}

TEST_F(VoiceDetector, ResetsClampTheThresholdAndDisablingMakesEverythingVoice) {
    const struct {
        int asked;
        float kept;
    } rows[] = {{5, 10}, {12, 12}, {30, 20}};
    for (const auto& row : rows) {
        vad.ResetVoiceDetector(row.asked);
        EXPECT_EQ(CVADObject::State().thresholdDb, row.kept) << row.asked;
        EXPECT_EQ(CVADObject::State().floorDb, -74.0f);
        EXPECT_EQ(CVADObject::State().state, 2);
    }
    const Samples zeros(320, 0);
    float level = 123;
    EXPECT_FALSE(vad.DetectVoice(0, zeros.data(), &level));
    EXPECT_FALSE(vad.DetectVoice(320, nullptr, &level));
    vad.SetEnabled(false);
    EXPECT_TRUE(vad.DetectVoice(320, zeros.data(), &level));
    EXPECT_EQ(level, 123);  // left as it was
    vad.ResetVoiceDetector(12);
    EXPECT_TRUE(CVADObject::State().enabled);
}

// The floor follows the quietest energy down at once and rises 1 dB per 24,000
// samples (1.5 s) while the noise stays above it.
TEST_F(VoiceDetector, TheFloorRisesOneDecibelPerOneAndAHalfSecondsOfSteadyNoise) {
    const Samples zeros(320, 0);
    float level = 0;
    for (int frame = 0; frame < 100; ++frame) vad.DetectVoice(320, zeros.data(), &level);
    const float silentFloor = CVADObject::State().floorDb;
    std::mt19937 random(3);
    std::normal_distribution<double> gauss(0, 300);
    Samples noise(16000 * 6);
    for (int16_t& s : noise) s = int16_t(gauss(random));
    std::vector<float> floors;  // after each 1.5 s
    for (size_t at = 0; at < noise.size(); at += 320) {
        vad.DetectVoice(320, noise.data() + at, &level);
        if ((at + 320) % 24000 == 0) floors.push_back(CVADObject::State().floorDb);
    }
    ASSERT_EQ(floors.size(), 4u);
    // The first rise comes 24,000 samples after the floor was last set (in the first
    // chunk of noise), then one each 24,000 samples.
    for (size_t i = 1; i < floors.size(); ++i)
        EXPECT_FLOAT_EQ(floors[i] - floors[i - 1], 1.0f) << i;
    EXPECT_LE(floors[0] - silentFloor, 1.0f);
}

// White noise at -40 dBFS alone, 2 s of 20 ms frames: once the suppressor has
// learnt it, what is left is well below it.
TEST(SpeexProcessor, DenoisesWholeFramesInPlace) {
    CVelAudioSessionSpeexProcessor processor;
    EXPECT_FALSE(processor.Init(0, 16000));
    EXPECT_FALSE(processor.Init(320, 0));
    ASSERT_TRUE(processor.Init(320, 16000));
    EXPECT_EQ(processor.BytesPerFrame(), 640);
    std::mt19937 random(5);
    std::normal_distribution<double> gauss(0, 32767 * 0.01 / 1.414);
    Samples noise(16000 * 2 + 100);
    for (int16_t& s : noise) s = int16_t(gauss(random));
    Samples processed = noise;
    for (size_t at = 0; at + 320 <= processed.size(); at += 320)
        processor.Process(640, processed.data() + at);
    // The tail shorter than a frame is left alone.
    const size_t tail = processed.size() / 320 * 320;
    processor.Process(int(processed.size() - tail) * 2, processed.data() + tail);
    EXPECT_TRUE(
        std::equal(processed.begin() + long(tail), processed.end(), noise.begin() + long(tail)));
    const double before = v7test::LevelDbfs(noise, 16000, 16000);
    const double after = v7test::LevelDbfs(processed, 16000, 16000);
    std::printf("  noise %.1f dBFS, after the suppressor %.1f dBFS\n", before, after);
    EXPECT_LT(after, before - 6);
}

// A 1 kHz tone at -20 dBFS in white noise at -40 dBFS, 6 s: in the tone's bursts
// of the last 3 s the noise between its harmonics falls and the tone keeps its
// level. The tone comes in bursts of 300 ms, 300 ms apart, as speech comes in
// syllables: the suppressor learns whatever stays for seconds as noise, and a
// tone that never stops is brought down by its full 15 dB within two seconds.
TEST(SpeexProcessor, LowersTheNoiseAroundATone) {
    CVelAudioSessionSpeexProcessor processor;
    ASSERT_TRUE(processor.Init(320, 16000));
    std::mt19937 random(9);
    std::normal_distribution<double> gauss(0, 32767 * 0.01 / 1.414);
    constexpr size_t kBurst = 4800;  // 300 ms
    Samples input = v7test::Tone(1000, -20, 6, 16000);
    for (size_t i = 0; i < input.size(); ++i) {
        const double tone = (i / kBurst) % 2 == 0 ? input[i] : 0.0;
        input[i] = int16_t(std::lround(tone + gauss(random)));
    }
    Samples output = input;
    for (size_t at = 0; at + 320 <= output.size(); at += 320)
        processor.Process(640, output.data() + at);
    double noiseDrop = 1e9;
    double toneChange = 0;
    int bursts = 0;
    for (size_t burst = 3 * 16000 / kBurst / 2 * 2; (burst + 1) * kBurst <= input.size();
         burst += 2) {
        const size_t from = burst * kBurst + 352;  // 4,096 samples inside the burst
        for (int harmonic = 1; harmonic < 7; ++harmonic) {
            const double lo = harmonic * 1000 + 200;
            const double hi = harmonic * 1000 + 800;
            noiseDrop =
                std::min(noiseDrop, v7test::BandPowerDb(input, from, 4096, 16000, lo, hi) -
                                        v7test::BandPowerDb(output, from, 4096, 16000, lo, hi));
        }
        const double change = v7test::BandPowerDb(output, from, 4096, 16000, 950, 1050) -
                              v7test::BandPowerDb(input, from, 4096, 16000, 950, 1050);
        if (std::abs(change) > std::abs(toneChange)) toneChange = change;
        ++bursts;
    }
    ASSERT_GE(bursts, 4);
    std::printf(
        "  noise between the harmonics at least %.1f dB lower, the tone at most %+.2f dB off\n",
        noiseDrop, toneChange);
    EXPECT_GE(noiseDrop, 6.0);
    EXPECT_LE(std::abs(toneChange), 1.0);
}

}  // namespace
