// AAC: our encoder's ADTS stream as ffprobe and ffmpeg read it, our decoder on
// the access units of ffmpeg's own ADTS file beside ffmpeg's decoding, and a
// decoder without its configuration.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::Samples;

TEST(AAC, OurStreamIsAdtsAacLcThatFfmpegDecodesToTheTone) {
    const Samples tone = v7test::Tone(1000, -10, 2.0, 16000);
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecAACEncoder));
    Bytes stream;
    for (const Bytes& packet : v7test::EncodePackets(*codec, v7test::ToBytes(tone), 640)) {
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    EXPECT_EQ(codec->FrameSize(), 1024);
    const std::string path = v7test::TempPath("ours.aac");
    ASSERT_TRUE(v7test::WriteBytes(path, stream));
    auto probe =
        v7test::Probe(path, "stream=codec_name,profile,sample_rate,channels:format=format_name");
    EXPECT_EQ(probe["format.format_name"], "aac");
    EXPECT_EQ(probe["stream.codec_name"], "aac");
    EXPECT_EQ(probe["stream.profile"], "LC");
    EXPECT_EQ(probe["stream.sample_rate"], "16000");
    EXPECT_EQ(probe["stream.channels"], "1");
    const Samples decoded = v7test::FfmpegDecode(path);
    ASSERT_GT(decoded.size(), 24000u);
    const double frequency = v7test::PeakFrequency(decoded, 4000, decoded.size() - 6000, 16000);
    const double level = v7test::LevelDbfs(decoded, 4000, decoded.size() - 6000) -
                         v7test::LevelDbfs(tone, 0, tone.size());
    std::printf("AAC by ffmpeg from our stream: %zu samples, %.2f Hz, %+.2f dB\n", decoded.size(),
                frequency, level);
    EXPECT_NEAR(frequency, 1000, 2);
    EXPECT_NEAR(level, 0, 1.5);
}

// The encoder looks ahead, so the first frames of a stream give nothing yet: the
// frames after them in the same call are coded all the same. Half a second in one
// call is the stream that 20 ms calls make.
TEST(AAC, EncoderCodesEveryFrameOfACallThoughTheFirstGiveNothingYet) {
    const Bytes pcm = v7test::ToBytes(v7test::Tone(1000, -10, 0.5, 16000));
    AudioCodecPtr whole(CreateAudioCodec(kAudioCodecAACEncoder));
    AudioCodecPtr pieces(CreateAudioCodec(kAudioCodecAACEncoder));
    const std::vector<Bytes> inOneCall = v7test::EncodePackets(*whole, pcm, int(pcm.size()));
    ASSERT_EQ(inOneCall.size(), 1u);
    Bytes stream;
    for (const Bytes& packet : v7test::EncodePackets(*pieces, pcm, 640)) {
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    EXPECT_EQ(inOneCall[0], stream);
    EXPECT_EQ(v7test::AdtsAccessUnits(stream, nullptr).size(),
              6u);  // of 7 frames in: one is held back
    EXPECT_EQ(whole->EncodeHeld(), int(pcm.size()) % 2048);
}

TEST(AAC, DecodesTheAccessUnitsOfFfmpegsFileAsFfmpegDoes) {
    const std::string adts = v7test::TempPath("ffmpeg.aac");
    // Without perceptual noise substitution: its bands decode to noise of each decoder's own.
    ASSERT_TRUE(v7test::FfmpegEncode(v7test::Speech16k(),
                                     {"-c:a", "aac", "-aac_pns", "0", "-f", "adts"}, adts));
    const Samples theirs = v7test::FfmpegDecode(adts);
    Bytes config;
    const std::vector<Bytes> units = v7test::AdtsAccessUnits(v7test::ReadBytes(adts), &config);
    ASSERT_GT(units.size(), 10u);
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecAACDecoder));
    codec->SetCodecConfig(config.data(), int(config.size()));
    ASSERT_TRUE(codec->Open());
    EXPECT_EQ(codec->CallerRate(), 16000);
    EXPECT_EQ(codec->Channels(), 1);
    EXPECT_EQ(codec->FrameSize(), 1024);
    const Samples ours = v7test::ToSamples(v7test::DecodePackets(*codec, units));
    const v7test::Alignment alignment = v7test::Align(theirs, ours, 3000);
    std::printf(
        "AAC: %zu units, %zu samples decoded (ffmpeg %zu), %d behind, SNR %.1f dB against ffmpeg's decoding\n",
        units.size(), ours.size(), theirs.size(), alignment.lag, alignment.snrDb);
    // Two decoders of the same spectra differ by rounding only (about 105 dB here).
    EXPECT_GE(alignment.snrDb, 60.0);
}

TEST(AAC, DecoderWithoutConfigNeverOpensAndEncoderDoesNotDecode) {
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecAACDecoder));
    const Bytes unit(200, 0x21);
    Bytes out(8192);
    EXPECT_FALSE(decoder->Open());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decoder->Decode(unit.data(), int(unit.size()), out.data(), int(out.size())),
                  kAudioCodecFailed);
    }
    EXPECT_EQ(decoder->Encode(unit.data(), int(unit.size()), out.data(), int(out.size())),
              kAudioCodecFailed);
    const uint8_t garbage[] = {0xFF, 0xFF};
    decoder->SetCodecConfig(garbage, sizeof garbage);
    EXPECT_FALSE(decoder->Open());
    AudioCodecPtr encoder(CreateAudioCodec(kAudioCodecAACEncoder));
    EXPECT_EQ(encoder->Decode(unit.data(), int(unit.size()), out.data(), int(out.size())),
              kAudioCodecFailed);
}

}  // namespace
