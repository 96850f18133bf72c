// MP3: our stream as ffprobe reads it, our decoding of ffmpeg's own MP3 file
// beside ffmpeg's decoding of it, and the decoder's answers to bad input.

#include <gtest/gtest.h>
#include <malloc.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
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
        auto probe = v7test::Probe(
            path, "stream=codec_name,sample_rate,channels,nb_read_frames:format=format_name",
            {"-count_frames"});
        EXPECT_EQ(probe["format.format_name"], "mp3");
        EXPECT_EQ(probe["stream.codec_name"], "mp3");
        EXPECT_EQ(probe["stream.sample_rate"], "16000");
        EXPECT_EQ(probe["stream.channels"], "1");
        const double duration = std::atof(probe["stream.nb_read_frames"].c_str()) * kFrame;
        std::printf("MP3 of %s: %zu bytes, %s frames, %.3f s for %.3f s of input\n", input.what,
                    stream.size(), probe["stream.nb_read_frames"].c_str(), duration, input.seconds);
        EXPECT_LE(duration, input.seconds + 1e-9);
        EXPECT_GE(duration, input.seconds - input.shortBy - 1e-9);
    }
}

// An MP3 stream through libavcodec's parser and its "mp3" decoder, as 16-bit
// mono; `errors` counts what the parser or the decoder refused.
Samples LibavcodecDecode(const Bytes& stream, int* errors) {
    *errors = 0;
    Samples pcm;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MP3);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!codec || !parser || !context || !packet || !frame ||
        avcodec_open2(context, codec, nullptr) < 0) {
        ++*errors;
    } else {
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                for (int i = 0; i < frame->nb_samples; ++i) {
                    double value = 0;
                    if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
                        value = double(reinterpret_cast<const float*>(frame->data[0])[i]) * 32768.0;
                    } else if (frame->format == AV_SAMPLE_FMT_S16P ||
                               frame->format == AV_SAMPLE_FMT_S16) {
                        value = reinterpret_cast<const int16_t*>(frame->data[0])[i];
                    }
                    pcm.push_back(int16_t(std::lround(std::clamp(value, -32768.0, 32767.0))));
                }
                av_frame_unref(frame);
            }
        };
        Bytes padded(stream);
        padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        size_t at = 0;
        for (bool flushed = false; !flushed;) {
            const bool flush = at >= stream.size();
            uint8_t* data = nullptr;
            int size = 0;
            const int used = av_parser_parse2(
                parser, context, &data, &size, flush ? nullptr : padded.data() + at,
                flush ? 0 : int(stream.size() - at), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) {
                ++*errors;
                break;
            }
            at += size_t(used);
            if (size > 0) {
                packet->data = data;
                packet->size = size;
                if (avcodec_send_packet(context, packet) < 0) ++*errors;
                drain();
            }
            flushed = flush && size == 0;
        }
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    av_parser_close(parser);
    return pcm;
}

// The longest run of samples within [from, to) whose magnitude stays below `below`.
size_t LongestQuietRun(const Samples& samples, size_t from, size_t to, int below) {
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) {
        run = std::abs(int(samples[i])) < below ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// 10,000 calls, each with a random piece of a tone and a random output room:
// a call whose whole frames might not fit is refused whole (and handed again by
// the caller), none writes past its room, and the bytes it gives back make one
// stream that libavcodec decodes to the tone, without a gap or an error.
TEST(MP3, RandomOutputRoomsGiveTheWholeToneWithoutAGap) {
    constexpr int kRate = 16000;
    const Samples tone = v7test::Tone(997, -10, 200.0, kRate);
    const Bytes pcm = v7test::ToBytes(tone);
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
    std::mt19937 random(112);
    std::uniform_int_distribution<int> pieceBytes(1, 1300);
    std::uniform_int_distribution<int> roomBytes(0, 12000);
    Bytes stream;
    size_t at = 0;
    int refused = 0;
    int piece = pieceBytes(random);
    for (int draw = 0; draw < 10000 && at < pcm.size(); ++draw) {
        const int size = int(std::min(pcm.size() - at, size_t(piece)));
        v7test::GuardedOutput out(roomBytes(random));
        const int n = codec->Encode(pcm.data() + at, size, out.data(), out.capacity());
        ASSERT_TRUE(out.GuardIntact())
            << "call " << draw << " wrote past its room of " << out.capacity();
        ASSERT_TRUE(n >= 0 || n == kAudioCodecFailed) << n;
        ASSERT_LE(n, out.capacity());
        if (n < 0) {
            ++refused;  // the same piece again, with another room
            continue;
        }
        stream.insert(stream.end(), out.data(), out.data() + n);
        at += size_t(size);
        piece = pieceBytes(random);
    }
    const size_t fed = at / 2;
    int errors = 0;
    const Samples decoded = LibavcodecDecode(stream, &errors);
    // A sine lines up at every whole period: the best lag up to 2,000 samples by
    // the SNR over one second of the middle.
    int lag = 0;
    double snr = -1e9;
    const size_t middle = std::min(decoded.size(), fed) / 2;
    for (int candidate = 0; candidate <= 2000 && middle > size_t(kRate); ++candidate) {
        const Samples ours(decoded.begin() + long(middle), decoded.begin() + long(middle) + kRate);
        const Samples theirs(tone.begin() + long(middle) - candidate,
                             tone.begin() + long(middle) - candidate + kRate);
        const double value = v7test::SnrDb(theirs, ours);
        if (value > snr) snr = value, lag = candidate;
    }
    // LAME's delay at the front, and its look-ahead and the staged rest never flushed.
    const size_t start = size_t(lag) + 1152;
    const size_t end = std::min(decoded.size(), fed) - 1152;
    const size_t quiet = LongestQuietRun(decoded, start, end, 1000);
    std::printf(
        "MP3: %d of 10000 rooms refused, %zu samples in, %zu decoded, %d behind, SNR %.1f dB, "
        "longest quiet run %zu samples\n",
        refused, fed, decoded.size(), lag, snr, quiet);
    EXPECT_GT(refused, 1000);
    EXPECT_GT(fed, size_t(60 * kRate));
    EXPECT_EQ(errors, 0);
    EXPECT_LE(decoded.size(), fed + 4 * 576);
    EXPECT_GE(decoded.size() + 4 * 576, fed);
    EXPECT_GE(snr, 15.0);
    // Every second of the rest lines up at that lag: nothing went missing or twice.
    double worstSnr = 1e9;
    for (size_t from = start; from + kRate <= end; from += kRate) {
        const Samples ours(decoded.begin() + long(from), decoded.begin() + long(from) + kRate);
        const Samples theirs(tone.begin() + long(from) - lag,
                             tone.begin() + long(from) - lag + kRate);
        worstSnr = std::min(worstSnr, v7test::SnrDb(theirs, ours));
    }
    std::printf("MP3: worst SNR of a second against the tone %.1f dB\n", worstSnr);
    EXPECT_GE(worstSnr, 15.0);
    // A 997 Hz sine at -10 dBFS stays below 1000 for at most two samples at a time.
    EXPECT_LE(quiet, 4u);
    double worstLevel = 0;
    for (size_t from = start; from + 576 <= end; from += 576) {
        worstLevel = std::max(worstLevel, std::abs(v7test::LevelDbfs(decoded, from, 576) + 10.0));
    }
    EXPECT_LE(worstLevel, 2.0) << "a 36 ms block strays from the tone's level";
}

TEST(MP3, DecodesFfmpegsFileAsFfmpegDoes) {
    const std::string mp3 = v7test::TempPath("ffmpeg.mp3");
    ASSERT_TRUE(v7test::FfmpegEncode(v7test::Speech16k(),
                                     {"-c:a", "libmp3lame", "-b:a", "32k", "-ar", "16000"}, mp3));
    const Samples theirs = v7test::FfmpegDecode(mp3);
    // Pieces that do not follow the frames: the decoder keeps what it lacks.
    const std::vector<Bytes> pieces = v7test::Pieces(v7test::ReadBytes(mp3), 1000);
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
    const Samples ours = v7test::ToSamples(v7test::DecodePackets(*codec, pieces));
    // ffmpeg leaves out the encoder's delay that the file's header names; we do not.
    const v7test::Alignment alignment = v7test::Align(theirs, ours, 3000);
    std::printf(
        "MP3: %zu samples decoded (ffmpeg %zu), %d behind, SNR %.1f dB against ffmpeg's decoding\n",
        ours.size(), theirs.size(), alignment.lag, alignment.snrDb);
    EXPECT_GE(alignment.snrDb, 30.0);
}

TEST(MP3, DecodeAnswersBadInputWithItsCodes) {
    AudioCodecPtr codec(CreateAudioCodec(kAudioCodecMP3));
    Bytes out(65536);
    const Bytes big(32001, 0);
    EXPECT_EQ(codec->Decode(nullptr, 10, out.data(), int(out.size())), kAudioCodecNoRoom);
    EXPECT_EQ(codec->Decode(big.data(), 0, out.data(), int(out.size())), kAudioCodecNoRoom);
    EXPECT_EQ(codec->Decode(big.data(), int(big.size()), out.data(), int(out.size())),
              kAudioCodecStagingFull);
    EXPECT_EQ(codec->Decode(big.data(), 32000, out.data(), int(out.size())),
              0);  // no frame in zeros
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
