// The echo suppressor's tuning and per-frame decision, and the echo delay
// estimator's cycle and matching, on levels made by hand and a stepped clock.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "media/audio/echo_delay_estimator.h"
#include "media/audio/echo_suppressor.h"
#include "platform/core/tick_clock.h"

namespace {

TEST(EchoSuppressor, SetLearnsTheDelayAndTheMultiplier) {
    // One suppressor through the rows, in order.
    const struct {
        int delay;
        float ratio;
        int delayUsed;
        float multiplier;
    } rows[] = {
        {0, 1.0f, 0, 2.0f},      // a fresh suppressor: the delay stays 0
        {200, 0.5f, 200, 2.0f},  // the mean counts positive delays only
        {100, 0.7f, 150, 2.1f},
        {-5, 0.7f, 150, 2.1f},  // a negative delay leaves it
        {250, 0.05f, 183, 0.4f},
        {300, 0.0f, 212, 0.0f},  // ratio 0: the gate is off, whatever the delay
    };
    EchoSuppressor suppressor;
    EXPECT_EQ(suppressor.Multiplier(), 0.0f);  // no gating before the first Set
    for (const auto& row : rows) {
        suppressor.Set(row.delay, row.ratio);
        EXPECT_EQ(suppressor.Delay(), row.delayUsed) << row.delay << ", " << row.ratio;
        EXPECT_FLOAT_EQ(suppressor.Multiplier(), row.multiplier) << row.delay << ", " << row.ratio;
        EXPECT_EQ(suppressor.Ratio(), row.ratio);
    }
}

TEST(EchoSuppressor, TheMultiplierBandsMeetAtTheirEdges) {
    // Each edge and the largest ratio below it.
    const struct {
        float ratio;
        float factor;       // at the edge
        float factorBelow;  // just below it
    } rows[] = {
        {5.0f / 3.0f, 1.5f, 2.0f}, {1.0f, 2.0f, 3.0f}, {0.6f, 3.0f, 4.0f}, {0.4f, 4.0f, 5.0f},
        {0.3f, 5.0f, 6.0f},        {0.2f, 6.0f, 7.0f}, {0.1f, 7.0f, 8.0f},
    };
    for (const auto& row : rows) {
        EchoSuppressor suppressor;
        suppressor.Set(0, row.ratio);
        EXPECT_FLOAT_EQ(suppressor.Multiplier(), row.factor * row.ratio) << row.ratio;
        // Below 5/3 itself 3r stays below 5 only a little further down.
        const float below = row.ratio == 5.0f / 3.0f ? 1.6666f : std::nextafter(row.ratio, 0.0f);
        suppressor.Set(0, below);
        EXPECT_FLOAT_EQ(suppressor.Multiplier(), row.factorBelow * below) << below;
    }
}

TEST(EchoSuppressor, DelaysAreForgottenAfterTwoHundred) {
    EchoSuppressor suppressor;
    for (int i = 0; i < 200; ++i) suppressor.Set(100, 1.0f);
    suppressor.Set(400, 1.0f);  // the 201st: the mean takes it, then the list is emptied
    EXPECT_EQ(suppressor.Delay(), 101);
    suppressor.Set(300, 1.0f);  // a fresh list
    EXPECT_EQ(suppressor.Delay(), 300);
}

// A suppressor with multiplier 2.0 and delay 0, a playback level of 1,000 at every
// capture time (each capture at the time of the last playback frame).
class EchoGate : public ::testing::Test {
protected:
    void SetUp() override {
        suppressor.Set(0, 1.0f);
        for (int i = 0; i < 30; ++i) Play(1000);
    }
    void Play(int level) {
        now += 20;
        suppressor.AddPlayback(level, now);
    }
    // A captured frame at the time of the last played one.
    bool Capture(int level) { return suppressor.IsEcho(level, now); }
    EchoSuppressor suppressor;
    uint32_t now = 100000;
};

TEST_F(EchoGate, AFrameUpToFourTimesThePlaybackIsEcho) {
    EXPECT_TRUE(Capture(3999));  // below 2b = 4,000
    EXPECT_TRUE(Capture(4000));  // at 2b
    EXPECT_FALSE(suppressor.IsDoubleTalk());
}

TEST_F(EchoGate, TwoLouderFramesInARowStartDoubleTalk) {
    EXPECT_FALSE(Capture(4001));
    EXPECT_FALSE(suppressor.IsDoubleTalk());
    EXPECT_FALSE(Capture(4001));
    EXPECT_TRUE(suppressor.IsDoubleTalk());
    EXPECT_FALSE(Capture(1000));  // nothing is gated in double talk
}

TEST_F(EchoGate, DoubleTalkEndsAtTheTwentySixthFrameAfterTheLastLoudPair) {
    // The pair that starts double talk, and a pair renewed inside it after 10 frames.
    for (const bool renewed : {false, true}) {
        SCOPED_TRACE(renewed ? "a renewed pair" : "the first pair");
        suppressor.LeaveDoubleTalk();
        Capture(4001);
        Capture(4001);
        ASSERT_TRUE(suppressor.IsDoubleTalk());
        if (renewed) {
            for (int frame = 0; frame < 10; ++frame) Capture(1000);
            Capture(4001);
            Capture(4001);
        }
        for (int frame = 1; frame <= 25; ++frame) {
            EXPECT_FALSE(Capture(1000)) << frame;
            EXPECT_TRUE(suppressor.IsDoubleTalk()) << frame;
        }
        EXPECT_FALSE(Capture(1000));  // the 26th ends it, and passes itself
        EXPECT_FALSE(suppressor.IsDoubleTalk());
        EXPECT_TRUE(Capture(1000));
    }
}

TEST_F(EchoGate, ASilentFrameEndsDoubleTalk) {
    Capture(4001);
    Capture(4001);
    ASSERT_TRUE(suppressor.IsDoubleTalk());
    suppressor.LeaveDoubleTalk();
    EXPECT_FALSE(suppressor.IsDoubleTalk());
    EXPECT_TRUE(Capture(1000));
}

TEST_F(EchoGate, WhileGatingQuietFramesStayGated) {
    EXPECT_TRUE(Capture(3000));
    // 2b for a playback of 100 is 400: a frame of 800 stays gated while suppressing...
    for (int i = 0; i < 30; ++i) Play(100);
    EXPECT_TRUE(Capture(800));
    // ... one above 800 ends the suppression and is judged by the playback.
    EXPECT_FALSE(Capture(801));
}

TEST_F(EchoGate, OnlyPlaybackOneDelayEarlierCounts) {
    // Silence played for the last 100 ms: no candidates at delay 0, nothing gated.
    for (int i = 0; i < 5; ++i) Play(0);
    EXPECT_FALSE(Capture(100));
    // A delay of 100 ms looks back at the loud frames within 30 ms of it.
    suppressor.Set(100, 1.0f);  // the mean of the positive delays: 100
    EXPECT_TRUE(Capture(100));
    // The history spans 30 frames (600 ms): an echo 700 ms late finds none.
    EchoSuppressor late;
    late.Set(700, 1.0f);
    for (int i = 0; i < 40; ++i) {
        late.AddPlayback(1000, now + uint32_t(20 * i));
        EXPECT_FALSE(late.IsEcho(100, now + uint32_t(20 * i))) << i;
    }
}

TEST_F(EchoGate, TheGateIsOffWithoutAMultiplier) {
    suppressor.Set(0, 0.0f);
    EXPECT_FALSE(Capture(10));
    EXPECT_FALSE(Capture(3000));
}

// The estimator's frames, 20 ms apart on the stepped clock.
class Estimator : public ::testing::Test {
protected:
    // One frame of both sides: `played` (0 silent) and, when `captured` >= 0, a
    // captured voice frame; the capture result, or -1 without one.
    int Frame(int played, int captured) {
        const uint32_t now = clock.Now();
        estimator.OnPlayback(played, now);
        int result = -1;
        if (captured >= 0) result = estimator.OnCapture(captured, now, &delay, &ratio);
        clock.Advance(20);
        return result;
    }
    v7::platform::ManualTickClock clock{2000000};
    EchoDelayEstimator estimator;
    int delay = -1;
    float ratio = -1;
};

TEST_F(Estimator, NothingPlayedGivesFive) {
    for (int i = 0; i < 400; ++i) ASSERT_EQ(Frame(0, 3000), EchoDelayEstimator::kNoPlayback) << i;
}

TEST_F(Estimator, AFarEndWithASilentMicrophoneGivesThreeAtTheCyclesEnd) {
    // Speech-like playback: bursts of 2,000 with pauses; the microphone's voice
    // frames are of level 0.
    std::vector<int> results;
    for (int i = 0; i < 260; ++i) results.push_back(Frame(i % 10 < 6 ? 2000 : 100, 0));
    // The capture window opened with the first frame and closes after 4 s.
    for (int i = 0; i <= 200; ++i)
        EXPECT_EQ(results[size_t(i)], EchoDelayEstimator::kCollecting) << i;
    EXPECT_EQ(results[201], EchoDelayEstimator::kTooFewPeaks);
    EXPECT_EQ(delay, -1);  // nothing written
}

TEST_F(Estimator, MatchPairsPeaksOneDelayApartWithSimilarRises) {
    // Played peaks every 500 ms with rises of 40 ms; captured peaks `apart` later.
    const auto peaks = [](int first, int count, int level, int rise) {
        std::vector<LevelPeak> list;
        for (int i = 0; i < count; ++i) {
            LevelPeak peak;
            peak.peak = true;
            peak.level = level;
            peak.time = first + 500 * i;
            peak.rise = rise;
            peak.ratio = 3.0f;
            list.push_back(peak);
        }
        return list;
    };
    const struct {
        int apart;
        int capturedRise;
        int result;
    } rows[] = {
        {160, 40, EchoDelayEstimator::kEstimated},  {200, 40, EchoDelayEstimator::kEstimated},
        {320, 40, EchoDelayEstimator::kEstimated},  {150, 40, EchoDelayEstimator::kNothingYet},
        {159, 40, EchoDelayEstimator::kNothingYet}, {321, 40, EchoDelayEstimator::kNothingYet},
        {330, 40, EchoDelayEstimator::kNothingYet}, {200, 241, EchoDelayEstimator::kNothingYet},
        {200, 240, EchoDelayEstimator::kEstimated},
    };
    const std::vector<LevelPeak> played = peaks(1000, 8, 4000, 40);
    for (const auto& row : rows) {
        int found = 0;
        float level = 0;
        int last = 0;
        const int result = EchoDelayEstimator::Match(
            played, peaks(1000 + row.apart, 8, 1000, row.capturedRise), &found, &level, &last);
        EXPECT_EQ(result, row.result) << row.apart << " ms, rise " << row.capturedRise;
        if (result != EchoDelayEstimator::kEstimated) continue;
        EXPECT_EQ(found, row.apart);
        EXPECT_FLOAT_EQ(level, 0.25f);
    }
    // Peaks at uneven times, as syllables come, with the echo 300 ms late: the
    // echo of the peak before often lies in the window first, and the delay most
    // pairs agree on wins over it.
    {
        std::vector<LevelPeak> uneven;
        std::vector<LevelPeak> echoes;
        for (int time : {1000, 1140, 1400, 1520, 1800, 2010, 2200, 2450, 2590, 2900}) {
            LevelPeak peak;
            peak.peak = true;
            peak.level = 4000;
            peak.time = time;
            peak.rise = 40;
            peak.ratio = 3.0f;
            uneven.push_back(peak);
            peak.level = 2000;
            peak.time = time + 300;
            echoes.push_back(peak);
        }
        int found = 0;
        float level = 0;
        int last = 0;
        EXPECT_EQ(EchoDelayEstimator::Match(uneven, echoes, &found, &level, &last),
                  EchoDelayEstimator::kEstimated);
        EXPECT_EQ(found, 300);
        EXPECT_FLOAT_EQ(level, 0.5f);
    }
    // Too few captured peaks, none at all, or captured peaks that hardly rose.
    int found = 0;
    float level = 0;
    int last = 0;
    EXPECT_EQ(EchoDelayEstimator::Match(played, peaks(1200, 3, 1000, 40), &found, &level, &last),
              EchoDelayEstimator::kTooFewPeaks);
    EXPECT_EQ(EchoDelayEstimator::Match(played, {}, &found, &level, &last),
              EchoDelayEstimator::kTooFewPeaks);
    std::vector<LevelPeak> flat = peaks(1200, 8, 1000, 40);
    for (LevelPeak& peak : flat) peak.ratio = 0.5f;
    EXPECT_EQ(EchoDelayEstimator::Match(played, flat, &found, &level, &last),
              EchoDelayEstimator::kTooFewPeaks);
    // Played peaks that did not rise above their valley: no pair, and no division by none.
    std::vector<LevelPeak> unrisen = played;
    for (LevelPeak& peak : unrisen) peak.ratio = 1.0f;
    EXPECT_EQ(EchoDelayEstimator::Match(unrisen, peaks(1200, 8, 1000, 40), &found, &level, &last),
              EchoDelayEstimator::kNothingYet);
}

}  // namespace
