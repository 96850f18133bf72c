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
    const std::string decodedPath = path + ".s16";
    ASSERT_TRUE(v7test::WriteBytes(path, stream));
    auto probe = v7test::Probe(path, "stream=codec_name,profile,sample_rate,channels:format=format_name");
    EXPECT_EQ(probe["format.format_name"], "aac");
    EXPECT_EQ(probe["stream.codec_name"], "aac");
    EXPECT_EQ(probe["stream.profile"], "LC");
    EXPECT_EQ(probe["stream.sample_rate"], "16000");
    EXPECT_EQ(probe["stream.channels"], "1");
    ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", path, "-f", "s16le", "-ac",
                                 "1", decodedPath}));
    const Samples decoded = v7test::ToSamples(v7test::ReadBytes(decodedPath));
    ASSERT_GT(decoded.size(), 24000u);
    const double frequency = v7test::PeakFrequency(decoded, 4000, decoded.size() - 6000, 16000);
    const double level = v7test::LevelDbfs(decoded, 4000, decoded.size() - 6000) - v7test::LevelDbfs(tone, 0, tone.size());
    std::printf("AAC by ffmpeg from our stream: %zu samples, %.2f Hz, %+.2f dB\n", decoded.size(), frequency, level);
    EXPECT_NEAR(frequency, 1000, 2);
    EXPECT_NEAR(level, 0, 1.5);
}

TEST(AAC, DecodesTheAccessUnitsOfFfmpegsFileAsFfmpegDoes) {
    const std::string raw = v7test::TempPath("aac-speech.s16");
    const std::string adts = v7test::TempPath("ffmpeg.aac");
    const std::string theirsPath = v7test::TempPath("ffmpeg-aac.s16");
    ASSERT_TRUE(v7test::WriteBytes(raw, v7test::ToBytes(v7test::Speech16k())));
    ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "s16le", "-ar", "16000",
                                 "-ac", "1", "-i", raw, "-c:a", "aac", "-f", "adts", adts}));
    ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", adts, "-f", "s16le", "-ac",
                                 "1", theirsPath}));
    const Samples theirs = v7test::ToSamples(v7test::ReadBytes(theirsPath));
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
    std::printf("AAC: %zu units, %zu samples decoded (ffmpeg %zu), %d behind, SNR %.1f dB against ffmpeg's decoding\n",
                units.size(), ours.size(), theirs.size(), alignment.lag, alignment.snrDb);
    EXPECT_GE(alignment.snrDb, 30.0);
}

TEST(AAC, DecoderWithoutConfigNeverOpensAndEncoderDoesNotDecode) {
    AudioCodecPtr decoder(CreateAudioCodec(kAudioCodecAACDecoder));
    const Bytes unit(200, 0x21);
    Bytes out(8192);
    EXPECT_FALSE(decoder->Open());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(decoder->Decode(unit.data(), int(unit.size()), out.data(), int(out.size())), kAudioCodecFailed);
    }
    EXPECT_EQ(decoder->Encode(unit.data(), int(unit.size()), out.data(), int(out.size())), kAudioCodecFailed);
    const uint8_t garbage[] = {0xFF, 0xFF};
    decoder->SetCodecConfig(garbage, sizeof garbage);
    EXPECT_FALSE(decoder->Open());
    AudioCodecPtr encoder(CreateAudioCodec(kAudioCodecAACEncoder));
    EXPECT_EQ(encoder->Decode(unit.data(), int(unit.size()), out.data(), int(out.size())), kAudioCodecFailed);
}

}  // namespace
