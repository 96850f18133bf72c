// Resampling between 8000 and 16000 Hz on small vectors, and through a codec.

#include <gtest/gtest.h>

#include <vector>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media/codec/audio_resample.h"
#include "media_tools.h"

namespace {

using v7::media::DownsampleHalf;
using v7::media::MeanOf;
using v7::media::UpsampleTwice;
using Vector = std::vector<int16_t>;

TEST(AudioResample, DoublesByTheMeanOfNeighboursAndContinuesTheLastStep) {
    struct Case {
        Vector in;
        Vector out;
    };
    const Case cases[] = {
        {{0, 100, 200}, {0, 50, 100, 150, 200, 250}},
        {{0, 32767}, {0, 16383, 32767, 32767}},      // 2·32767 − 16383 saturates
        {{0, -32768}, {0, -16384, -32768, -32768}},  // and so does the other end
        {{5}, {5, 5}},                               // one sample is repeated
        {{-3, 4}, {-3, 0, 4, 8}},                    // (−3 + 4) / 2 rounds toward zero
    };
    for (const Case& c : cases) {
        Vector out(c.in.size() * 2, 7777);
        UpsampleTwice(c.in.data(), int(c.in.size()), out.data());
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.in);
    }
}

TEST(AudioResample, HalvesByTheMeanOfEachPair) {
    struct Case {
        Vector in;
        Vector out;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 3}},
        {{-32768, -32767, 32767, 32767}, {-32767, 32767}},  // no overflow of the sum
        {{-1, -2, 9}, {-1}},                                // an odd last sample is left out
    };
    for (const Case& c : cases) {
        Vector out(c.in.size() / 2, 7777);
        DownsampleHalf(c.in.data(), int(c.in.size()), out.data());
        EXPECT_EQ(out, c.out) << ::testing::PrintToString(c.in);
    }
    EXPECT_EQ(MeanOf(-32768, -32767), -32767);
    EXPECT_EQ(MeanOf(-32768, -32768), -32768);
    EXPECT_EQ(MeanOf(32767, 32767), 32767);
}

// Caller PCM at 8000 Hz through the wideband codec (which works at 16000 Hz) in
// both directions, 20 ms frames of 160 caller samples: the tone comes back at its
// frequency and level.
TEST(AudioResample, WidebandSpeexCarriesATone8kHzCallerBothWays) {
    AudioCodecPtr encoder(CreateAudioCodec(kAudioCodecSpeexWB16k));
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecSpeexWB16k));
    ASSERT_TRUE(encoder->SetCallerRate(8000));
    ASSERT_TRUE(decoder->SetCallerRate(8000));
    const v7test::Samples tone = v7test::Tone(1000, -10, 2.0, 8000);
    const std::vector<v7test::Bytes> packets =
        v7test::EncodePackets(*encoder, v7test::ToBytes(tone), 320);
    EXPECT_EQ(packets.size(), 100u);  // one 20 ms frame per call of 160 samples
    const v7test::Samples decoded = v7test::ToSamples(v7test::DecodePackets(*decoder, packets));
    ASSERT_EQ(decoded.size(), tone.size());
    EXPECT_NEAR(v7test::PeakFrequency(decoded, 2000, 12000, 8000), 1000, 2);
    EXPECT_NEAR(v7test::LevelDbfs(decoded, 2000, 12000), -10, 1.5);
}

}  // namespace
