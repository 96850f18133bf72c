// The capture chain's arithmetic on levels: the gain on samples, the level peak
// list (against a plain Python reference of the same rules), the ten largest
// levels both detectors keep, and the conference gain's detector on a stepped
// clock.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "media/audio/level_detectors.h"
#include "media/audio/level_peak_list.h"
#include "media/audio/sample_gain.h"
#include "media_tools.h"
#include "platform/core/tick_clock.h"
#include "test_paths.h"

namespace {

TEST(ApplyGain, TruncatesTowardZeroAndSaturates) {
    const struct {
        int16_t sample;
        float gain;
        int16_t result;
    } rows[] = {
        {1000, 1.5f, 1500},   {-3, 0.5f, -1},         {3, 0.5f, 1},
        {30000, 2.0f, 32767}, {-30000, 2.0f, -32768}, {-32768, 1.0f, -32768},
        {32767, 1.0f, 32767}, {999, 0.1f, 99},        {-999, 0.1f, -99},
        {12345, 0.0f, 0},     {-16384, 2.0f, -32768}, {16384, 2.0f, 32767},
    };
    for (const auto& row : rows) {
        int16_t samples[2] = {row.sample, 777};
        ApplyGain(2, samples, row.gain);  // one sample: the second is left alone
        EXPECT_EQ(samples[0], row.result) << row.sample << " x " << row.gain;
        EXPECT_EQ(samples[1], 777);
    }
    int16_t odd[3] = {100, 200, 300};
    ApplyGain(5, odd, 2.0f);  // 5 bytes: two whole samples
    EXPECT_EQ(odd[0], 200);
    EXPECT_EQ(odd[1], 400);
    EXPECT_EQ(odd[2], 300);
}

// The reference's nodes for these levels and times.
std::vector<LevelPeak> ReferenceNodes(const std::vector<std::pair<int, int>>& series,
                                      int threshold) {
    std::vector<std::string> argv = {"python3",
                                     v7test::SourceDir() + "/tests/media/level_peaks_reference.py",
                                     std::to_string(threshold)};
    for (const auto& [level, time] : series)
        argv.push_back(std::to_string(level) + ":" + std::to_string(time));
    std::string out;
    std::vector<LevelPeak> nodes;
    if (!v7test::RunTool(argv, &out)) return nodes;
    std::istringstream lines(out);
    int peak = 0;
    int valley = 0;
    LevelPeak node;
    std::string ratio;
    while (lines >> peak >> valley >> node.level >> node.time >> node.rise >> ratio) {
        node.peak = peak != 0;
        node.valley = valley != 0;
        node.ratio = ratio == "inf" ? INFINITY : std::stof(ratio);
        nodes.push_back(node);
    }
    return nodes;
}

TEST(LevelPeakList, PeaksValleysRatiosAndRisesMatchTheReference) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> series;
        int threshold;
        size_t peaks;
    } rows[] = {
        {"the short series", {{0, 0}, {5, 20}, {3, 40}, {8, 60}, {8, 80}, {2, 100}}, 0, 2},
        {"a threshold leaves the small rise unmeasured",
         {{100, 0},
          {1500, 20},
          {900, 40},
          {1000, 60},
          {600, 80},
          {4000, 100},
          {4200, 120},
          {300, 140},
          {350, 160}},
         1200,
         3},
        {"a plateau and a fall to silence",
         {{400, 0}, {400, 20}, {2000, 40}, {0, 60}, {0, 80}, {900, 100}},
         0,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LevelPeakList list;
        for (const auto& [level, time] : row.series) list.Add(level, time);
        list.MarkPeaks();
        list.MarkValleys();
        list.MeasurePeaks(row.threshold);
        const std::vector<LevelPeak> ours = list.Nodes();
        const std::vector<LevelPeak> reference = ReferenceNodes(row.series, row.threshold);
        ASSERT_EQ(ours.size(), reference.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE("node " + std::to_string(i));
            EXPECT_EQ(ours[i].peak, reference[i].peak);
            EXPECT_EQ(ours[i].valley, reference[i].valley);
            EXPECT_EQ(ours[i].level, reference[i].level);
            EXPECT_EQ(ours[i].rise, reference[i].rise);
            if (std::isinf(reference[i].ratio)) {
                EXPECT_TRUE(std::isinf(ours[i].ratio));
            } else {
                EXPECT_NEAR(ours[i].ratio, reference[i].ratio, 1e-5);
            }
        }
        EXPECT_EQ(list.CollectPeaks(0, 0).size(), row.peaks);
    }
}

TEST(LevelPeakList, TheShortSeriesByHand) {
    // Levels 0, 5, 3, 8, 8, 2 every 20 ms: the rises are 1.0, -0.4, 0.625, 0, -0.75;
    // 5 and the first 8 are peaks, 3 the valley between them.
    LevelPeakList list;
    const int levels[] = {0, 5, 3, 8, 8, 2};
    for (int i = 0; i < 6; ++i) list.Add(levels[i], i * 20);
    EXPECT_EQ(list.CountNonZero(), 5);
    list.MarkPeaks();
    list.MarkValleys();
    list.MeasurePeaks(0);
    const std::vector<LevelPeak> peaks = list.CollectPeaks(0, 0);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].level, 5);
    EXPECT_TRUE(std::isinf(peaks[0].ratio));  // from the first node, of level 0
    EXPECT_EQ(peaks[0].rise, 20);
    EXPECT_EQ(peaks[1].level, 8);
    EXPECT_FLOAT_EQ(peaks[1].ratio, 8.0f / 3.0f);
    EXPECT_EQ(peaks[1].rise, 20);
    EXPECT_TRUE(list.Nodes()[2].valley);
    EXPECT_EQ(list.CollectPeaks(5, 0).size(), 1u);   // level above 5
    EXPECT_EQ(list.CollectPeaks(0, 40).size(), 1u);  // from 40 ms on
    EXPECT_TRUE(list.CollectPeaks(8, 0).empty());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TopTenLevels, KeepsTheTenLargestAscending) {
    TopTenLevels top;
    for (int level : {50, 10, 90, 30, 70, 20, 100, 40, 80, 60}) top.Insert(level);
    ASSERT_TRUE(top.full);
    EXPECT_EQ(std::vector<int>(top.levels, top.levels + 10),
              (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(top.Mean(), 55u);
    const struct {
        int level;
        std::vector<int> after;
    } rows[] = {
        {5, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},     // not above the smallest
        {10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},    // equal to the smallest
        {60, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},    // equal to the one after its place
        {55, {20, 30, 40, 50, 55, 60, 70, 80, 90, 100}},    // the smallest drops out
        {500, {30, 40, 50, 55, 60, 70, 80, 90, 100, 500}},  // above the largest
        {35, {35, 40, 50, 55, 60, 70, 80, 90, 100, 500}},
    };
    for (const auto& row : rows) {
        top.Insert(row.level);
        EXPECT_EQ(std::vector<int>(top.levels, top.levels + 10), row.after) << row.level;
    }
}

// The conference gain's detector, one voice frame per 20 ms.
class GainDetector : public ::testing::Test {
protected:
    int Update(int level, int* event = nullptr) {
        int loud = 0;
        const int result = detector.Update(level, &loud);
        if (event) *event = loud;
        clock.Advance(20);
        return result;
    }
    v7::platform::ManualTickClock clock{5000000};
    GainLevelDetector detector;
};

TEST_F(GainDetector, TwoLevelsAboveTenThousandInARowAreTooLoud) {
    EXPECT_EQ(Update(12000), kLevelKeep);
    EXPECT_EQ(Update(2000), kLevelKeep);  // the run is broken
    EXPECT_EQ(Update(12000), kLevelKeep);
    EXPECT_EQ(Update(10001), kLevelTooLoud);
    EXPECT_EQ(Update(10000), kLevelKeep);  // 10,000 is not above it
    EXPECT_EQ(Update(10000), kLevelKeep);
}

TEST_F(GainDetector, SeventyFiveQuietFramesWithinFiveSecondsAreTooQuiet) {
    for (int frame = 1; frame <= 74; ++frame) EXPECT_EQ(Update(800), kLevelKeep) << frame;
    EXPECT_EQ(Update(800), kLevelTooQuiet);
    // 300 and 1,500 themselves do not count, and a level above 3,000 starts again.
    for (int frame = 1; frame <= 100; ++frame)
        EXPECT_EQ(Update(frame % 2 ? 300 : 1500), kLevelKeep) << frame;
    for (int frame = 1; frame <= 60; ++frame) Update(800);
    Update(3500);
    for (int frame = 1; frame <= 74; ++frame) EXPECT_EQ(Update(800), kLevelKeep) << frame;
    EXPECT_EQ(Update(800), kLevelTooQuiet);
}

TEST_F(GainDetector, QuietFramesSpreadOverMoreThanFiveSecondsAreNot) {
    // 40 quiet frames, then frames of 2,000 until the window has passed, then 40 more.
    for (int frame = 0; frame < 40; ++frame) Update(800);
    for (int frame = 0; frame < 230; ++frame) EXPECT_EQ(Update(2000), kLevelKeep);
    for (int frame = 0; frame < 40; ++frame) EXPECT_EQ(Update(800), kLevelKeep);
}

TEST_F(GainDetector, LoudForLongAfterTwoHundredAndFiftyLoudFramesWithinThirtySeconds) {
    int event = 0;
    for (int frame = 1; frame < 250; ++frame) {
        Update(frame % 3 ? 2000 : 200, &event);  // a third of them quiet enough not to count
        ASSERT_EQ(event, 0) << frame;
    }
    int loud = 0;
    int frames = 0;
    while (event == 0 && frames < 1000) {
        Update(2000, &event);
        ++frames;
        ++loud;
    }
    EXPECT_EQ(event, GainLevelDetector::kLoudForLong);
    // 249 frames went before, two thirds of them loud (166): 84 more make 250.
    EXPECT_EQ(loud, 84);
}

TEST_F(GainDetector, TenLoudLevelsAveragingAboveFiveThousandAreLoudOnAverage) {
    for (int frame = 1; frame < 10; ++frame) EXPECT_EQ(Update(6000), kLevelKeep) << frame;
    EXPECT_EQ(Update(6000), kLevelLoudOnAverage);
    for (int frame = 1; frame < 10; ++frame) EXPECT_EQ(Update(5000), kLevelKeep) << frame;
    EXPECT_EQ(Update(5000), kLevelKeep);  // a mean of 5,000 is not above it
}

// The microphone test's detector, one frame per 20 ms.
class MicDetector : public ::testing::Test {
protected:
    void SetUp() override {
        detector.SetEnabled(true);
        detector.Reset();
    }
    int Adjust(int level) {
        const int result = detector.AdjustGain(level);
        clock.Advance(20);
        return result;
    }
    int Evaluate(int level) {
        const int result = detector.Evaluate(level);
        clock.Advance(20);
        return result;
    }
    v7::platform::ManualTickClock clock{7000000};
    MicTestDetector detector;
};

TEST_F(MicDetector, JudgesTheTestsGain) {
    EXPECT_EQ(Adjust(12000), kLevelKeep);
    EXPECT_EQ(Adjust(12000), kLevelTooLoud);
    // More than 75 frames of 300 to 1,500 (both included) within 3 s.
    for (int frame = 1; frame <= 75; ++frame)
        EXPECT_EQ(Adjust(frame % 2 ? 300 : 1500), kLevelKeep) << frame;
    EXPECT_EQ(Adjust(800), kLevelTooQuiet);
    for (int frame = 1; frame < 10; ++frame) EXPECT_EQ(Adjust(7000), kLevelKeep) << frame;
    EXPECT_EQ(Adjust(7000), kLevelLoudOnAverage);
    MicTestDetector disabled;
    EXPECT_EQ(disabled.AdjustGain(20000), kLevelKeep);
    EXPECT_EQ(disabled.AdjustGain(20000), kLevelKeep);
    EXPECT_EQ(disabled.Evaluate(20000), MicTestDetector::kUndecided);
}

TEST_F(MicDetector, HearsAVoiceInPeaksAboveSixteenHundred) {
    // Syllables: five frames rising to 4,000, five falling, five of pause.
    const auto syllable = [](int frame) {
        const int at = frame % 15;
        return at < 5 ? 800 * (at + 1) : at < 10 ? 800 * (10 - at) : 0;
    };
    for (int frame = 0; frame < 250; ++frame)
        EXPECT_EQ(Evaluate(syllable(frame)), MicTestDetector::kUndecided) << frame;
    EXPECT_TRUE(detector.VoiceFound());
    EXPECT_EQ(Evaluate(0), MicTestDetector::kVoiceHeard);  // the first frame at 5 s
    EXPECT_FALSE(detector.VoiceFound());                   // and the test starts again
    // Peaks of 1,600 and below are no voice: no verdict until 10 s.
    for (int frame = 0; frame < 500; ++frame) {
        ASSERT_EQ(Evaluate(syllable(frame) * 2 / 5), MicTestDetector::kUndecided) << frame;
    }
    EXPECT_EQ(Evaluate(0), MicTestDetector::kNoVoice);
}

}  // namespace
