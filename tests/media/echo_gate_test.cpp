// The echo analysers end to end through the session, over the echo harness:
// speech played by the playback fill, the microphone hearing it again (delayed,
// attenuated, with noise at -50 dBFS) and maybe a near-end talker, every frame
// through the capture chain on a clock stepped 20 ms per frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "echo_harness.h"
#include "media_tools.h"

namespace {

using v7test::EchoHarness;
using v7test::EchoPath;
using v7test::HarnessFrame;
using v7test::Samples;

constexpr size_t kSecond = 16000;

// About 25 s of the far end's talker, its loudest sample at -6 dBFS.
const Samples& FarSpeech() {
    static const Samples speech = v7test::Normalized(
        v7test::MakeSpeech(
            v7test::MediaTempDir(), "far",
            "Good morning everyone, and thank you for joining the weekly review. Today we look at "
            "the numbers of the last quarter, the plans for the new building, and the schedule of "
            "the training sessions. Please keep your questions for the end of each part, and write "
            "them into the chat if the line is noisy. First, the numbers: sales rose by eleven per "
            "cent, costs fell slightly, and the new office opened on time.",
            "en"),
        -6);
    return speech;
}

// About 20 s of the near end's talker, another voice, louder at the microphone.
const Samples& NearSpeech() {
    static const Samples speech = v7test::Normalized(
        v7test::MakeSpeech(
            v7test::MediaTempDir(), "near",
            "Yes, I can hear you well. I have a question about the building plans: when will the "
            "second floor be ready, and who decides where the meeting rooms go? Also, the training "
            "schedule clashes with the holidays in the north, so perhaps we could move it by a week.",
            "en+f3"),
        -1);
    return speech;
}

// The first frame at which the session's echo gate took an estimate, or -1.
int RunUntilEstimated(EchoHarness& harness, const Samples& far, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        harness.Step(far.data() + size_t(frame) * v7test::kHarnessFrameSamples % (far.size() - 320),
                     nullptr);
        if (harness.Session().EchoGate().Ratio() != 0) return frame;
    }
    return -1;
}

TEST(EchoEstimation, FindsTheDelayAndLevelOfGeneratedEchoes) {
    ASSERT_GT(FarSpeech().size(), 15 * kSecond);
    const int delays[] = {160, 200, 300};
    const double attenuations[] = {6, 12};
    for (const int delay : delays) {
        for (const double attenuation : attenuations) {
            SCOPED_TRACE(std::to_string(delay) + " ms, " + std::to_string(int(attenuation)) +
                         " dB");
            EchoHarness harness;
            ASSERT_TRUE(harness.Ready());
            EchoPath path;
            path.delayMs = delay;
            path.attenuationDb = attenuation;
            harness.SetPath(path);
            const int frame = RunUntilEstimated(harness, FarSpeech(), 1500);
            ASSERT_GE(frame, 0) << "no estimate in 30 s";
            const double levelRatio = std::pow(10.0, -attenuation / 20);
            const int found = harness.Session().EchoGate().Delay();
            const float ratio = harness.Session().EchoGate().Ratio();
            std::printf(
                "  echo %d ms, %2.0f dB down (ratio %.3f): estimate after %.1f s, %d ms, ratio %.3f\n",
                delay, attenuation, levelRatio, frame * 0.02, found, ratio);
            EXPECT_NEAR(found, delay, 20);
            EXPECT_NEAR(ratio, levelRatio, 0.25 * levelRatio);
        }
    }
}

// After the estimator has learnt the 200 ms, 12 dB path: stretches of the far
// end alone, the near end alone, and both at once.
TEST(EchoGateThroughTheSession, GatesTheEchoAndPassesTheNearEnd) {
    EchoHarness harness;
    ASSERT_TRUE(harness.Ready());
    EchoPath path;
    path.delayMs = 200;
    path.attenuationDb = 12;
    harness.SetPath(path);
    const Samples& far = FarSpeech();
    const Samples& near = NearSpeech();
    ASSERT_GT(near.size(), 10 * kSecond);
    ASSERT_GE(RunUntilEstimated(harness, far, 1500), 0);
    std::printf("  learnt: %d ms, ratio %.3f, multiplier %.2f\n",
                harness.Session().EchoGate().Delay(), harness.Session().EchoGate().Ratio(),
                harness.Session().EchoGate().Multiplier());

    // 8 s far end, 8 s near end, 8 s far end again, 8 s both.
    const size_t stretch = 8 * kSecond;
    Samples farSignal(4 * stretch, 0);
    Samples nearSignal(4 * stretch, 0);
    for (size_t i = 0; i < stretch; ++i) {
        farSignal[i] = far[(i + 3 * kSecond) % far.size()];
        nearSignal[stretch + i] = near[i % near.size()];
        farSignal[2 * stretch + i] = far[(i + 11 * kSecond) % far.size()];
        farSignal[3 * stretch + i] = far[(i + 17 * kSecond) % far.size()];
        nearSignal[3 * stretch + i] = near[(i + 8 * kSecond) % near.size()];
    }
    const std::vector<HarnessFrame> frames = harness.Run(farSignal, nearSignal);
    const size_t framesPerStretch = stretch / v7test::kHarnessFrameSamples;

    int echoOnly = 0, echoOnlyGated = 0, nearOnly = 0, nearOnlyGated = 0, both = 0, bothSent = 0;
    double farEnergy = 0, farEnergySent = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const HarnessFrame& frame = frames[f];
        const bool sent = frame.sentLevel > 0;
        const size_t part = f / framesPerStretch;
        // The far end's stretches, but for their first two frames: the noise
        // suppressor's latency carries the near end's last frame into them.
        if ((part == 0 || part == 2) && f % framesPerStretch >= 2) {
            farEnergy += frame.capturedEnergy;
            if (sent) farEnergySent += frame.capturedEnergy;
        }
        if (frame.nearLevel == 0 && frame.echoLevel >= 150) {
            ++echoOnly;
            echoOnlyGated += sent ? 0 : 1;
        } else if (frame.echoLevel < 10 && frame.nearLevel >= 300) {
            ++nearOnly;
            nearOnlyGated += sent ? 0 : 1;
        } else if (frame.echoLevel >= 150 && frame.nearLevel >= 300) {
            ++both;
            bothSent += sent ? 1 : 0;
        }
    }
    const double echoGatedShare = double(echoOnlyGated) / echoOnly;
    const double nearGatedShare = double(nearOnlyGated) / nearOnly;
    const double bothSentShare = double(bothSent) / both;
    const double sentBelowDb = 10 * std::log10(farEnergy / std::max(farEnergySent, 1.0));
    std::printf(
        "  echo alone: %d frames, %.1f %% not sent; near end alone: %d frames, %.1f %% not sent; "
        "both: %d frames, %.1f %% sent; far-end stretches: sent energy %.1f dB below the echo's\n",
        echoOnly, 100 * echoGatedShare, nearOnly, 100 * nearGatedShare, both, 100 * bothSentShare,
        sentBelowDb);
    ASSERT_GT(echoOnly, 200);
    ASSERT_GT(nearOnly, 200);
    ASSERT_GT(both, 100);
    EXPECT_GE(echoGatedShare, 0.90);
    EXPECT_LE(nearGatedShare, 0.05);
    EXPECT_GE(sentBelowDb, 20.0);
    EXPECT_GE(bothSentShare, 0.5);
}

}  // namespace
