// G.711 A-law and µ-law beside ffmpeg's pcm_alaw and pcm_mulaw on a sweep and on
// speech, the standard's fixed points, and a tone's round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media/codec/g711.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::Samples;

struct Law {
    int id;
    const char* ffmpegFormat;
    int16_t (*decode)(uint8_t);
};
const Law kLaws[] = {{kAudioCodecG711A, "alaw", v7::media::AlawToLinear},
                     {kAudioCodecG711U, "mulaw", v7::media::UlawToLinear}};

Bytes Encode(int id, const Samples& samples) {
    AudioCodecPtr codec(CreateAudioCodec(id));
    const Bytes pcm = v7test::ToBytes(samples);
    Bytes out(samples.size());
    EXPECT_EQ(codec->Encode(pcm.data(), int(pcm.size()), out.data(), int(out.size())),
              int(samples.size()));
    return out;
}

Samples Decode(int id, const Bytes& coded) {
    AudioCodecPtr codec(CreateAudioCodec(id));
    Bytes out(coded.size() * 2);
    EXPECT_EQ(codec->Decode(coded.data(), int(coded.size()), out.data(), int(out.size())),
              int(out.size()));
    return v7test::ToSamples(out);
}

// The interval (of the standard's decision values) that the input fell into, seen
// from the two decoded levels around it: both codes decode to the levels on
// either side of the input.
bool AreNeighbourLevelsAround(int16_t (*decode)(uint8_t), uint8_t ours, uint8_t theirs,
                              int16_t input) {
    const int a = decode(ours);
    const int b = decode(theirs);
    return std::min(a, b) <= input && input <= std::max(a, b);
}

// Our bytes are ffmpeg's, except in the narrow bands where the standard's
// decision value and ffmpeg's midpoint between two levels part (next to each
// segment's end, and the one's complement of negative inputs): there each of the
// two picks one of the two levels around the input. Our decoding of any bytes is
// ffmpeg's, sample for sample.
TEST(G711, BytesAreFfmpegsSaveWhereItRoundsToTheNearerLevelAndDecodingIsTheSame) {
    const struct {
        const char* name;
        const Samples& samples;
    } signals[] = {{"sweep", v7test::Sweep16k()}, {"speech", v7test::Speech16k()}};
    for (const auto& signal : signals) {
        ASSERT_GT(signal.samples.size(), 16000u) << signal.name;
        for (const Law& law : kLaws) {
            SCOPED_TRACE(std::string(signal.name) + " " + law.ffmpegFormat);
            const std::string coded =
                v7test::TempPath(std::string(signal.name) + "." + law.ffmpegFormat);
            ASSERT_TRUE(v7test::FfmpegEncode(signal.samples, {"-f", law.ffmpegFormat}, coded));
            const Bytes theirs = v7test::ReadBytes(coded);
            const Bytes ours = Encode(law.id, signal.samples);
            ASSERT_EQ(ours.size(), theirs.size());
            size_t differ = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                if (ours[i] == theirs[i]) continue;
                ++differ;
                ASSERT_TRUE(
                    AreNeighbourLevelsAround(law.decode, ours[i], theirs[i], signal.samples[i]))
                    << "sample " << i << " = " << signal.samples[i];
            }
            std::printf("G.711 %s of %s: %zu of %zu bytes as ffmpeg's, %zu in a decision band\n",
                        law.ffmpegFormat, signal.name, ours.size() - differ, ours.size(), differ);

            // ffmpeg's decoding of our bytes.
            ASSERT_TRUE(v7test::WriteBytes(coded, ours));
            EXPECT_EQ(
                Decode(law.id, ours),
                v7test::FfmpegDecode(coded, {"-f", law.ffmpegFormat, "-ar", "16000", "-ac", "1"}));
        }
    }
}

// The fixed points of the standard's tables: zero, the smallest steps, the ends.
TEST(G711, ConvertsTheStandardsFixedPoints) {
    struct Case {
        int16_t input;
        uint8_t alaw;
        int16_t alawLevel;
        uint8_t ulaw;
        int16_t ulawLevel;
    };
    const Case cases[] = {
        {0, 0xD5, 8, 0xFF, 0},
        {-1, 0x55, -8, 0x7E, -8},
        {32767, 0xAA, 32256, 0x80, 32124},
        {-32768, 0x2A, -32256, 0x00, -32124},
        {1000, 0xFA, 1008, 0xCE, 988},
        {-1000, 0x7A, -1008, 0x4E, -988},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(v7::media::LinearToAlaw(c.input), c.alaw);
        EXPECT_EQ(v7::media::AlawToLinear(c.alaw), c.alawLevel);
        EXPECT_EQ(v7::media::LinearToUlaw(c.input), c.ulaw);
        EXPECT_EQ(v7::media::UlawToLinear(c.ulaw), c.ulawLevel);
    }
    // Every level encodes to its own code (µ-law's two zeros both decode to 0).
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(v7::media::LinearToAlaw(v7::media::AlawToLinear(uint8_t(code))), code);
        if (code != 0x7F) {
            EXPECT_EQ(v7::media::LinearToUlaw(v7::media::UlawToLinear(uint8_t(code))), code);
        }
    }
}

// A 1 kHz tone at 16000 Hz repeats every 16 samples, so one start phase meets
// only eight magnitudes of the quantiser and its SNR is a matter of luck (33 to
// 44 dB). The tone here runs through sixteen start phases a sixteenth of a sample
// apart, as a tone from a clock of its own would: the SNR of the quantiser.
TEST(G711, ToneAtMinus10DbfsRoundTripsAbove35Db) {
    constexpr double kStep =
        2 * 3.14159265358979323846 * 1000 / 16000;  // one sample of the tone's phase
    Samples tone;
    for (int k = 0; k < 16; ++k) {
        const Samples part = v7test::Tone(1000, -10, 0.125, 16000, kStep * k / 16);
        tone.insert(tone.end(), part.begin(), part.end());
    }
    for (const Law& law : kLaws) {
        const double snr = v7test::SnrDb(tone, Decode(law.id, Encode(law.id, tone)));
        const Samples locked = v7test::Tone(1000, -10, 1.0, 16000);
        std::printf(
            "G.711 %s: 1 kHz at -10 dBFS round trip SNR %.1f dB (%.1f dB at phase 0 alone)\n",
            law.ffmpegFormat, snr, v7test::SnrDb(locked, Decode(law.id, Encode(law.id, locked))));
        EXPECT_GE(snr, 35.0) << law.ffmpegFormat;
    }
}

TEST(G711, RefusesTooLittleRoomAndLeavesAnOddByteOut) {
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecG711U));
    uint8_t pcm[321] = {};
    uint8_t out[640];
    EXPECT_EQ(codec->Encode(pcm, 320, out, 100), kAudioCodecFailed);
    EXPECT_EQ(codec->Encode(pcm, 321, out, 160), 160);
    EXPECT_EQ(codec->Decode(pcm, 320, out, 639), kAudioCodecFailed);
    EXPECT_EQ(codec->Decode(pcm, 320, out, 640), 640);
    EXPECT_EQ(codec->Encode(nullptr, 320, out, 640), kAudioCodecFailed);
    EXPECT_EQ(codec->Decode(pcm, 0, out, 640), kAudioCodecFailed);
}

}  // namespace
