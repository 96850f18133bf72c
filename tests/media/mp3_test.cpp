// MP3: our stream as ffprobe reads it, our decoding of ffmpeg's own MP3 file
// beside ffmpeg's decoding of it, and the decoder's answers to bad input.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio_signal.h"
#include "media/codec/audio_codec.h"
#include "media_tools.h"

namespace {

using v7test::Bytes;
using v7test::Samples;

Bytes Concatenate(const std::vector<Bytes>& packets) {
    Bytes all;
    for (const Bytes& packet : packets) all.insert(all.end(), packet.begin(), packet.end());
    return all;
}

// A stream is never flushed: LAME keeps one frame of look-ahead, and the codec
// stages what does not fill a frame. Input in whole frames comes out within one
// frame of its duration; 2 s (55 frames and a part) within two.
TEST(MP3, OurStreamIsMpegAudioAt16kHzMonoOfTheInputsDuration) {
    constexpr double kFrame = 576.0 / 16000;  // 36 ms
    const struct {
        const char* what;
        double seconds;
        double shortBy;
    } inputs[] = {{"56 whole frames", 56 * kFrame, kFrame}, {"2 s", 2.0, 2 * kFrame}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        const Samples tone = v7test::Tone(1000, -10, input.seconds, 16000);
        AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
        const Bytes stream = Concatenate(v7test::EncodePackets(*codec, v7test::ToBytes(tone), 640));
        const std::string path = v7test::TempPath("ours.mp3");
        ASSERT_TRUE(v7test::WriteBytes(path, stream));
        auto probe = v7test::Probe(path, "stream=codec_name,sample_rate,channels,nb_read_frames:format=format_name",
                                   {"-count_frames"});
        EXPECT_EQ(probe["format.format_name"], "mp3");
        EXPECT_EQ(probe["stream.codec_name"], "mp3");
        EXPECT_EQ(probe["stream.sample_rate"], "16000");
        EXPECT_EQ(probe["stream.channels"], "1");
        const double duration = std::atof(probe["stream.nb_read_frames"].c_str()) * kFrame;
        std::printf("MP3 of %s: %zu bytes, %s frames, %.3f s for %.3f s of input\n", input.what, stream.size(),
                    probe["stream.nb_read_frames"].c_str(), duration, input.seconds);
        EXPECT_LE(duration, input.seconds + 1e-9);
        EXPECT_GE(duration, input.seconds - input.shortBy - 1e-9);
    }
}

TEST(MP3, DecodesFfmpegsFileAsFfmpegDoes) {
    const std::string mp3 = v7test::TempPath("ffmpeg.mp3");
    ASSERT_TRUE(v7test::FfmpegEncode(v7test::Speech16k(), {"-c:a", "libmp3lame", "-b:a", "32k", "-ar", "16000"}, mp3));
    const Samples theirs = v7test::FfmpegDecode(mp3);
    // Pieces that do not follow the frames: the decoder keeps what it lacks.
    const std::vector<Bytes> pieces = v7test::Pieces(v7test::ReadBytes(mp3), 1000);
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
    const Samples ours = v7test::ToSamples(v7test::DecodePackets(*codec, pieces));
    // ffmpeg leaves out the encoder's delay that the file's header names; we do not.
    const v7test::Alignment alignment = v7test::Align(theirs, ours, 3000);
    std::printf("MP3: %zu samples decoded (ffmpeg %zu), %d behind, SNR %.1f dB against ffmpeg's decoding\n",
                ours.size(), theirs.size(), alignment.lag, alignment.snrDb);
    EXPECT_GE(alignment.snrDb, 30.0);
}

TEST(MP3, DecodeAnswersBadInputWithItsCodes) {
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
    Bytes out(65536);
    const Bytes big(32001, 0);
    EXPECT_EQ(codec->Decode(nullptr, 10, out.data(), int(out.size())), kAudioCodecNoRoom);
    EXPECT_EQ(codec->Decode(big.data(), 0, out.data(), int(out.size())), kAudioCodecNoRoom);
    EXPECT_EQ(codec->Decode(big.data(), int(big.size()), out.data(), int(out.size())), kAudioCodecStagingFull);
    EXPECT_EQ(codec->Decode(big.data(), 32000, out.data(), int(out.size())), 0);  // no frame in zeros
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated and not freed (its allocator
// stands in for the C library's, whose own count stays empty).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Input without a frame in it does not pile up in the decoder (LAME's decoder
// keeps every byte while it looks for a frame): past 256 KiB without one it starts
// afresh. 3 MB of zeros leave less than 1 MB behind, and a real stream decodes
// after them.
TEST(MP3, InputWithoutFramesDoesNotPileUp) {
    const Samples tone = v7test::Tone(1000, -10, 1.0, 16000);
    AudioCodecPtr encoder(CreateAudioCodec(kAudioCodecMP3));
    const Bytes stream = Concatenate(v7test::EncodePackets(*encoder, v7test::ToBytes(tone), 640));
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
    Bytes out(262144);
    const Bytes zeros(30000, 0);
    ASSERT_EQ(codec->Decode(zeros.data(), int(zeros.size()), out.data(), int(out.size())), 0);
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(codec->Decode(zeros.data(), int(zeros.size()), out.data(), int(out.size())), 0);
    }
    const size_t after = HeapBytesInUse();
    EXPECT_LT(after, before + (1u << 20)) << "heap grew by " << (after - before) << " bytes";
    const Samples decoded = v7test::ToSamples(v7test::DecodePackets(*codec, {stream}));
    ASSERT_GT(decoded.size(), 8192u);
    EXPECT_NEAR(v7test::PeakFrequency(decoded, decoded.size() - 8192, 8192, 16000), 1000, 2);
}

}  // namespace
