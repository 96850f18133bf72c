// The video decoders on streams ffmpeg makes from its testsrc2 pattern, against
// ffmpeg's own decoding of the same streams into every output format: one PSNR
// table, and the format switched between packets. Then H.264 without an
// output, its parameter sets, size changes, orientation and recovery from
// broken units; MJPEG pictures of another size; XviD layers larger than the
// opened size.

#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <map>
#include <random>
#include <tuple>
#include <string>

#include "media/picture/picture_format.h"
#include "media/video_codec/nvidia_decode.h"
#include "media/video_codec/video_decoder_h264.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "video_streams.h"

using namespace v7test;

namespace {

struct StreamCase {
    const char* name;
    int codec;  // decoder id
    int width;
    int height;
    std::vector<std::string> options;
    const char* format;
    double minPsnr;  // for outputs other than I420
    double minI420Psnr;
};

const std::vector<StreamCase>& StreamCases() {
    static const std::vector<StreamCase> cases = {
        {"h264-baseline-320x240",
         2,
         320,
         240,
         {"-c:v", "libx264", "-profile:v", "baseline", "-pix_fmt", "yuv420p"},
         "h264",
         30,
         99},
        {"h264-main-640x480",
         2,
         640,
         480,
         {"-c:v", "libx264", "-profile:v", "main", "-pix_fmt", "yuv420p"},
         "h264",
         30,
         99},
        {"xvid-320x240", 3, 320, 240, {"-c:v", "libxvid", "-b:v", "1000k"}, "m4v", 30, 40},
        {"mpeg4-640x480", 3, 640, 480, {"-c:v", "mpeg4", "-q:v", "3"}, "m4v", 30, 40},
        {"mjpeg-420-320x240",
         5,
         320,
         240,
         {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "3"},
         "mjpeg",
         30,
         40},
        {"mjpeg-422-640x480",
         5,
         640,
         480,
         {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p", "-q:v", "3"},
         "mjpeg",
         30,
         40},
    };
    return cases;
}

constexpr int kFrames = 12;

std::string StreamPath(const StreamCase& stream) {
    const std::string path = TempPath(std::string(stream.name) + "." + stream.format);
    static std::map<std::string, bool> made;
    if (!made[path]) {
        made[path] = MakeTestStream(path, stream.width, stream.height, kFrames, stream.options,
                                    stream.format);
    }
    return path;
}

std::vector<Bytes> DecodeStream(int codec, const std::vector<Bytes>& packets, int width, int height,
                                int format) {
    DecoderPtr decoder(CreateVideoDecoder(codec));
    if (!decoder || !decoder->Open(width, height, format)) return {};
    const int pictureBytes = int(GetPictureSize(format, width, height));
    std::vector<Bytes> pictures;
    GuardedOutput output(pictureBytes);
    for (const Bytes& packet : packets) {
        const int result = decoder->Decode(packet.data(), int(packet.size()), output.data());
        EXPECT_TRUE(output.GuardIntact()) << "format " << format << " wrote past its picture";
        if (result > 0) pictures.emplace_back(output.data(), output.data() + pictureBytes);
    }
    return pictures;
}

}  // namespace

TEST(VideoCodecFactory, OnlyTheKnownIdsMakeCoders) {
    for (int id : {2, 3, 5}) {
        DecoderPtr decoder(CreateVideoDecoder(id));
        EXPECT_NE(decoder, nullptr) << id;
    }
    for (int id : {0, 1, 4, 6, -1}) EXPECT_EQ(CreateVideoDecoder(id), nullptr) << id;
    for (int id : {2, 3}) {
        EncoderPtr encoder(CreateVideoEncoder(id));
        EXPECT_NE(encoder, nullptr) << id;
    }
    for (int id : {0, 1, 4, 5}) EXPECT_EQ(CreateVideoEncoder(id), nullptr) << id;
    DestroyVideoDecoder(nullptr);
    DestroyVideoEncoder(nullptr);
}

// Rows: the streams; columns: the output formats; each cell the average PSNR of
// our pictures against ffmpeg's decoding of the same stream into that format.
TEST(VideoDecoders, EveryStreamIntoEveryFormatMatchesFfmpeg) {
    std::vector<int> formats;
    for (int f = 1; f <= 11; ++f) formats.push_back(f);
    std::string table =
        "stream                      1     2     3     4     5     6     7     8     9    10    11\n";
    for (const StreamCase& stream : StreamCases()) {
        const std::string path = StreamPath(stream);
        const std::vector<Bytes> packets = StreamPackets(path);
        ASSERT_GE(packets.size(), size_t(kFrames)) << stream.name;
        const std::vector<Bytes> references =
            FfmpegDecodeTo(path, formats, stream.width, stream.height);
        char line[64];
        std::snprintf(line, sizeof line, "%-24s", stream.name);
        table += line;
        for (int format : formats) {
            const size_t bytes = size_t(GetPictureSize(format, stream.width, stream.height));
            const std::vector<Bytes> reference =
                SplitPictures(references[size_t(format - 1)], bytes);
            ASSERT_EQ(reference.size(), size_t(kFrames)) << stream.name << " format " << format;
            const std::vector<Bytes> ours =
                DecodeStream(stream.codec, packets, stream.width, stream.height, format);
            // B-frames hold pictures back; the rest come one a packet.
            EXPECT_GE(ours.size(), size_t(kFrames - 3)) << stream.name << " format " << format;
            const double psnr = AveragePsnr(reference, ours, format);
            std::snprintf(line, sizeof line, " %5.1f", psnr);
            table += line;
            const double needed = format == kPictureI420 || format == kPictureYV12
                                      ? stream.minI420Psnr
                                      : stream.minPsnr;
            EXPECT_GE(psnr, needed) << stream.name << " format " << format;
        }
        table += "\n";
    }
    std::printf("%s", table.c_str());
}

// The output format switched between packets, with no key frame after the
// first: I420, then RGB32, then YV12. Each picture matches ffmpeg's decoding
// into the format in force when it came, and fills no more than that
// format's picture.
TEST(VideoDecoders, OutputFormatSwitchedMidStreamKeepsTheStream) {
    const std::vector<int> order = {kPictureI420, kPictureRGB32, kPictureYV12};
    for (const StreamCase& stream : StreamCases()) {
        SCOPED_TRACE(stream.name);
        const std::string path = StreamPath(stream);
        const std::vector<Bytes> packets = StreamPackets(path);
        ASSERT_GE(packets.size(), size_t(kFrames));
        const std::vector<Bytes> references =
            FfmpegDecodeTo(path, order, stream.width, stream.height);
        ASSERT_EQ(references.size(), order.size());
        DecoderPtr decoder(CreateVideoDecoder(stream.codec));
        ASSERT_TRUE(decoder && decoder->Open(stream.width, stream.height, kPictureI420));
        size_t picture = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            const size_t which = i * order.size() / packets.size();
            const int format = order[which];
            ASSERT_TRUE(decoder->SetOutputFormat(format));
            EXPECT_EQ(decoder->GetOutputFormat(), format);
            const size_t bytes = size_t(GetPictureSize(format, stream.width, stream.height));
            GuardedOutput output{int(bytes)};
            if (decoder->Decode(packets[i].data(), int(packets[i].size()), output.data()) <= 0)
                continue;
            EXPECT_TRUE(output.GuardIntact()) << "packet " << i;
            const std::vector<Bytes> reference = SplitPictures(references[which], bytes);
            ASSERT_LT(picture, reference.size());
            const Bytes ours(output.data(), output.data() + bytes);
            const double psnr = AveragePsnr({reference[picture]}, {ours}, format);
            const double needed = format == kPictureRGB32 ? stream.minPsnr : stream.minI420Psnr;
            EXPECT_GE(psnr, needed) << "picture " << picture << " in format " << format;
            ++picture;
        }
        EXPECT_GE(picture, size_t(kFrames - 3));
    }
}

// Formats outside what a decoder writes, and a decoder not open, are refused
// and leave the format as it was.
TEST(VideoDecoders, OutputFormatsADecoderCannotWriteAreRefused) {
    const struct {
        int codec;
        std::vector<int> refused;
    } cases[] = {{2, {0, 13, -1}}, {3, {0, 13}}, {5, {0, kPictureMJPG, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        DecoderPtr decoder(CreateVideoDecoder(c.codec));
        ASSERT_NE(decoder, nullptr);
        EXPECT_FALSE(decoder->SetOutputFormat(kPictureI420));
        ASSERT_TRUE(decoder->Open(320, 240, kPictureRGB24));
        for (int format : c.refused) {
            EXPECT_FALSE(decoder->SetOutputFormat(format)) << format;
            EXPECT_EQ(decoder->GetOutputFormat(), kPictureRGB24);
        }
        EXPECT_TRUE(decoder->SetOutputFormat(kPictureRGB24));
        decoder->Close();
        EXPECT_FALSE(decoder->SetOutputFormat(kPictureI420));
    }
}

// Without an output H.264 decodes and writes nothing: each call's result is
// that of a decoder writing its pictures, and once an output is given the
// pictures are that decoder's, byte for byte (the stream went on meanwhile).
TEST(H264Decoder, ANullOutputDecodesWithoutWriting) {
    for (const StreamCase& stream : {StreamCases()[0], StreamCases()[1]}) {
        SCOPED_TRACE(stream.name);
        const std::vector<Bytes> packets = StreamPackets(StreamPath(stream));
        ASSERT_GE(packets.size(), size_t(kFrames));
        DecoderPtr writing(CreateVideoDecoder(2));
        DecoderPtr blind(CreateVideoDecoder(2));
        ASSERT_TRUE(writing->Open(stream.width, stream.height, kPictureRGB32));
        ASSERT_TRUE(blind->Open(stream.width, stream.height, kPictureRGB32));
        const int bytes = int(GetPictureSize(kPictureRGB32, stream.width, stream.height));
        GuardedOutput reference(bytes);
        GuardedOutput output(bytes);
        int pictures = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            const bool given = i >= packets.size() / 2;
            const int expected =
                writing->Decode(packets[i].data(), int(packets[i].size()), reference.data());
            const int result = blind->Decode(packets[i].data(), int(packets[i].size()),
                                             given ? output.data() : nullptr);
            EXPECT_EQ(result, expected) << "packet " << i;
            if (given && expected > 0) {
                ++pictures;
                EXPECT_TRUE(std::equal(output.data(), output.data() + bytes, reference.data()))
                    << "packet " << i;
            }
        }
        EXPECT_GE(pictures, kFrames / 2 - 3);
        EXPECT_TRUE(output.GuardIntact());
    }
}

TEST(H264Decoder, PicturesToI420AreFfmpegsByteForByte) {
    const StreamCase& stream = StreamCases()[1];
    const std::string path = StreamPath(stream);
    const std::vector<Bytes> packets = StreamPackets(path);
    const size_t bytes = size_t(GetPictureSize(kPictureI420, stream.width, stream.height));
    const std::vector<Bytes> reference =
        SplitPictures(FfmpegDecodeTo(path, {kPictureI420}, stream.width, stream.height)[0], bytes);
    const std::vector<Bytes> ours =
        DecodeStream(2, packets, stream.width, stream.height, kPictureI420);
    ASSERT_FALSE(ours.empty());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_TRUE(ours[i] == reference[i]) << "picture " << i;
}

TEST(H264Decoder, ParameterSetsAloneGiveNothingAndServeTheNextPacket) {
    const StreamCase& stream = StreamCases()[0];
    const std::vector<Bytes> packets = StreamPackets(StreamPath(stream));
    ASSERT_FALSE(packets.empty());
    // The first packet split into its parameter sets and the rest.
    const std::vector<NalUnit> units = SplitAnnexB(packets[0]);
    Bytes parameterSets;
    Bytes rest;
    for (const NalUnit& unit : units) {
        Bytes& into = (unit.Type() == 7 || unit.Type() == 8) ? parameterSets : rest;
        static const uint8_t kCode[4] = {0, 0, 0, 1};
        into.insert(into.end(), kCode, kCode + 4);
        into.insert(into.end(), unit.bytes.begin(), unit.bytes.end());
    }
    ASSERT_FALSE(parameterSets.empty());
    DecoderPtr decoder(CreateVideoDecoder(2));
    ASSERT_TRUE(decoder->Open(stream.width, stream.height, kPictureI420));
    Bytes output(size_t(GetPictureSize(kPictureI420, stream.width, stream.height)));
    EXPECT_EQ(decoder->Decode(parameterSets.data(), int(parameterSets.size()), output.data()), 0);
    // The picture comes with the next packet, and the count covers both.
    EXPECT_EQ(decoder->Decode(rest.data(), int(rest.size()), output.data()),
              int(parameterSets.size() + rest.size()));
    const Bytes reference = SplitPictures(
        FfmpegDecodeTo(StreamPath(stream), {kPictureI420}, stream.width, stream.height)[0],
        output.size())[0];
    EXPECT_TRUE(output == reference);
}

TEST(H264Decoder, AStreamOfAnotherSizeGivesNothingOnEveryCall) {
    for (const auto& [streamIndex, width, height] :
         std::vector<std::tuple<int, int, int>>{{0, 640, 480}, {1, 320, 240}}) {
        const std::vector<Bytes> packets =
            StreamPackets(StreamPath(StreamCases()[size_t(streamIndex)]));
        DecoderPtr decoder(CreateVideoDecoder(2));
        ASSERT_TRUE(decoder->Open(width, height, kPictureI420));
        GuardedOutput output(int(GetPictureSize(kPictureI420, width, height)));
        for (const Bytes& packet : packets)
            EXPECT_EQ(decoder->Decode(packet.data(), int(packet.size()), output.data()), 0);
        EXPECT_TRUE(output.GuardIntact());
    }
}

TEST(H264Decoder, Output6StoresTheFirstPictureRowLast) {
    const StreamCase& stream = StreamCases()[0];
    const std::string path = StreamPath(stream);
    const std::vector<Bytes> ours =
        DecodeStream(2, StreamPackets(path), stream.width, stream.height, kPictureRGB24);
    ASSERT_FALSE(ours.empty());
    // ffmpeg's BGR24 as it comes, top-down.
    const std::string topDown = TempPath("topdown.bgr");
    ASSERT_TRUE(
        RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", path, "-frames:v", "1",
                 "-sws_flags", "bilinear", "-f", "rawvideo", "-pix_fmt", "bgr24", topDown}));
    const Bytes reference = ReadBytes(topDown);
    const size_t row = size_t(stream.width) * 3;
    ASSERT_EQ(reference.size(), ours[0].size());
    const Bytes firstRow(reference.begin(), reference.begin() + long(row));
    const Bytes storedLast(ours[0].end() - long(row), ours[0].end());
    const Bytes storedFirst(ours[0].begin(), ours[0].begin() + long(row));
    EXPECT_GE(PicturePsnr(firstRow, storedLast), 30.0);
    EXPECT_LT(PicturePsnr(firstRow, storedFirst), 20.0);
}

// Broken and cut units in the middle of a stream with a key frame every 10
// pictures: the held input stays within its bound, and once the next key frame
// comes every picture decodes as ffmpeg decodes the clean stream.
TEST(H264Decoder, BrokenUnitsRecoverAtTheNextKeyFrameWithinTheHeldBound) {
    const std::string path = TempPath("keyint10.h264");
    ASSERT_TRUE(MakeTestStream(path, 320, 240, 30,
                               {"-c:v", "libx264", "-profile:v", "baseline", "-g", "10",
                                "-keyint_min", "10", "-sc_threshold", "0", "-pix_fmt", "yuv420p"},
                               "h264"));
    const std::vector<Bytes> packets = StreamPackets(path);
    ASSERT_EQ(packets.size(), 30u);
    const size_t bytes = size_t(GetPictureSize(kPictureI420, 320, 240));
    const std::vector<Bytes> reference =
        SplitPictures(FfmpegDecodeTo(path, {kPictureI420}, 320, 240)[0], bytes);

    DecoderPtr decoder(CreateVideoDecoder(2));
    ASSERT_TRUE(decoder->Open(320, 240, kPictureI420));
    auto& h264 = static_cast<CH264Decoder&>(*decoder);
    GuardedOutput output{int(bytes)};
    int picturesAfterKey = 0;
    double worstAfterKey = 99;
    uint32_t noise = 12345;
    for (size_t i = 0; i < packets.size(); ++i) {
        Bytes packet = packets[i];
        if (i >= 3 && i < 8) {
            // Noise over the slice data, and every other one cut short.
            for (size_t at = packet.size() / 4; at < packet.size(); at += 7) {
                noise = noise * 1103515245 + 12345;
                packet[at] = uint8_t(noise >> 16);
            }
            if (i % 2) packet.resize(packet.size() / 2);
        }
        const int result = decoder->Decode(packet.data(), int(packet.size()), output.data());
        EXPECT_TRUE(output.GuardIntact());
        EXPECT_LE(h264.HeldBytes(), CH264Decoder::kMaxHeldBytes);
        if (i >= 10 && result > 0) {
            ++picturesAfterKey;
            worstAfterKey =
                std::min(worstAfterKey,
                         PicturePsnr(reference[i], Bytes(output.data(), output.data() + bytes)));
        }
    }
    EXPECT_EQ(picturesAfterKey, 20);
    EXPECT_GE(worstAfterKey, 99.0);

    // More than the bound in one call: refused, nothing held.
    Bytes flood(CH264Decoder::kMaxHeldBytes + 1, 0x5A);
    EXPECT_EQ(decoder->Decode(flood.data(), int(flood.size()), output.data()), -1);
    EXPECT_EQ(h264.HeldBytes(), 0u);
}

TEST(H264Decoder, LoopFilterSkipLevelsStillDecode) {
    const StreamCase& stream = StreamCases()[0];
    const std::string path = StreamPath(stream);
    const std::vector<Bytes> packets = StreamPackets(path);
    const size_t bytes = size_t(GetPictureSize(kPictureI420, stream.width, stream.height));
    const std::vector<Bytes> reference =
        SplitPictures(FfmpegDecodeTo(path, {kPictureI420}, stream.width, stream.height)[0], bytes);
    for (int level : {0, 1, 2}) {
        DecoderPtr decoder(CreateVideoDecoder(2));
        ASSERT_TRUE(decoder->Open(stream.width, stream.height, kPictureI420));
        decoder->SetLoopFilterSkip(level);
        const std::vector<Bytes> ours = DecodeAll(*decoder, packets, bytes);
        ASSERT_EQ(ours.size(), size_t(kFrames)) << level;
        // Without the loop filter the pictures drift from the filtered ones, a little.
        const double psnr = AveragePsnr(reference, ours, kPictureI420);
        if (level == 0) {
            EXPECT_GE(psnr, 99.0);
        } else {
            EXPECT_GE(psnr, 25.0) << level;
        }
    }
}

// How an H.264 stream reaches the decoder: the samples a file or the network
// gives, one call for the whole stream, or pieces of 1 to 4,096 bytes cut
// anywhere (a seed each); a call without bytes ends each stream.
struct Feeding {
    const char* name;
    // 0: whole access units (StreamPackets); 1: the whole stream at once; 2: the
    // access units with each one's first two bytes (zeros of its start code) at
    // the end of the one before
    uint32_t seed;
};

std::vector<Bytes> FeedPieces(const Bytes& stream, const std::vector<Bytes>& packets,
                              const Feeding& feeding) {
    if (feeding.seed == 0) return packets;
    if (feeding.seed == 1) return {stream};
    if (feeding.seed == 2) {
        std::vector<Bytes> moved = packets;
        for (size_t i = 1; i < moved.size(); ++i) {
            if (moved[i].size() < 4 || moved[i][0] != 0 || moved[i][1] != 0) continue;
            moved[i - 1].insert(moved[i - 1].end(), moved[i].begin(), moved[i].begin() + 2);
            moved[i].erase(moved[i].begin(), moved[i].begin() + 2);
        }
        return moved;
    }
    std::mt19937 random(feeding.seed);
    std::uniform_int_distribution<size_t> size(1, 4096);
    std::vector<Bytes> pieces;
    for (size_t at = 0; at < stream.size();) {
        const size_t n = std::min(size(random), stream.size() - at);
        pieces.emplace_back(stream.begin() + long(at), stream.begin() + long(at + n));
        at += n;
    }
    return pieces;
}

// Every piece, then calls without bytes until none gives a picture; `beforeEnd`
// counts the pictures that came before the first call without bytes.
std::vector<Bytes> DecodeFed(const std::vector<Bytes>& pieces, int width, int height, int* errors,
                             size_t* beforeEnd = nullptr) {
    DecoderPtr decoder(CreateVideoDecoder(2));
    if (!decoder || !decoder->Open(width, height, kPictureI420)) return {};
    const size_t bytes = size_t(GetPictureSize(kPictureI420, width, height));
    GuardedOutput output{int(bytes)};
    std::vector<Bytes> pictures;
    *errors = 0;
    auto take = [&](int result) {
        EXPECT_TRUE(output.GuardIntact());
        if (result < 0) ++*errors;
        if (result > 0) pictures.emplace_back(output.data(), output.data() + bytes);
        return result > 0;
    };
    for (const Bytes& piece : pieces)
        take(decoder->Decode(piece.data(), int(piece.size()), output.data()));
    if (beforeEnd) *beforeEnd = pictures.size();
    for (int drained = 0; drained < 100000 && take(decoder->Decode(nullptr, 0, output.data()));
         ++drained) {
    }
    return pictures;
}

// Streams of 100 pictures, each fed whole, as samples and in random pieces: the
// pictures are ffmpeg's decoding of the whole stream, as many and in order. The
// decoder keeps what a call leaves unfinished for the next one, whatever the
// cut: inside a slice, a start code, a parameter set.
TEST(H264Decoder, AnyCutOfTheStreamDecodesToFfmpegsPictures) {
    const struct {
        const char* name;
        int width, height;
        std::vector<std::string> options;
        bool reordered;  // B-frames: the decoder holds pictures back
    } streams[] = {
        // At a quality that makes most pictures longer than most pieces.
        {"baseline 320x240",
         320,
         240,
         {"-c:v", "libx264", "-profile:v", "baseline", "-crf", "8", "-pix_fmt", "yuv420p"},
         false},
        {"4 slices a picture",
         320,
         240,
         {"-c:v", "libx264", "-profile:v", "baseline", "-crf", "8", "-x264-params", "slices=4",
          "-pix_fmt", "yuv420p"},
         false},
        // Pictures shorter than most pieces: several come of one call and wait.
        {"small pictures 176x144",
         176,
         144,
         {"-c:v", "libx264", "-profile:v", "baseline", "-pix_fmt", "yuv420p"},
         false},
        {"high, CABAC, 8x8, B-frames 640x480",
         640,
         480,
         {"-c:v", "libx264", "-profile:v", "high", "-bf", "2", "-pix_fmt", "yuv420p"},
         true},
    };
    const Feeding feedings[] = {
        {"samples", 0},        {"whole stream", 1},       {"start codes cut", 2},
        {"pieces, seed 7", 7}, {"pieces, seed 112", 112}, {"pieces, seed 4096", 4096}};
    constexpr int kPictures = 100;
    for (const auto& stream : streams) {
        const std::string path = TempPath(std::string("cuts-") + std::to_string(stream.width) +
                                          "-" + std::to_string(&stream - streams) + ".h264");
        ASSERT_TRUE(
            MakeTestStream(path, stream.width, stream.height, kPictures, stream.options, "h264"));
        const Bytes bytes = ReadBytes(path);
        const std::vector<Bytes> packets = StreamPackets(path);
        const size_t pictureBytes =
            size_t(GetPictureSize(kPictureI420, stream.width, stream.height));
        const std::vector<Bytes> reference = SplitPictures(
            FfmpegDecodeTo(path, {kPictureI420}, stream.width, stream.height)[0], pictureBytes);
        ASSERT_EQ(reference.size(), size_t(kPictures)) << stream.name;
        for (const Feeding& feeding : feedings) {
            SCOPED_TRACE(std::string(stream.name) + ", " + feeding.name);
            const std::vector<Bytes> pieces = FeedPieces(bytes, packets, feeding);
            int errors = 0;
            size_t beforeEnd = 0;
            const std::vector<Bytes> ours =
                DecodeFed(pieces, stream.width, stream.height, &errors, &beforeEnd);
            // Whole access units, each in its call: its picture comes with it.
            if ((feeding.seed == 0 || feeding.seed == 2) && !stream.reordered) {
                EXPECT_EQ(beforeEnd, ours.size());
            }
            double worst = 99;
            for (size_t i = 0; i < std::min(ours.size(), reference.size()); ++i) {
                worst = std::min(worst, PicturePsnr(reference[i], ours[i]));
            }
            std::printf("%-36s %-17s %5zu calls: %3zu pictures, worst PSNR %.1f dB\n", stream.name,
                        feeding.name, pieces.size(), ours.size(), worst);
            EXPECT_EQ(errors, 0);
            EXPECT_EQ(ours.size(), reference.size());
            EXPECT_GE(worst, 60.0);
        }
    }
}

std::atomic<int> g_ffmpegWarnings{0};

void CountWarnings(void* /*object*/, int level, const char* /*format*/, va_list /*arguments*/) {
    if (level <= AV_LOG_WARNING) ++g_ffmpegWarnings;
}

// A clean stream, sample by sample as the player decodes it, whole and in pieces:
// FFmpeg says nothing at the warning level or above (one decoder with the
// parameter sets it was given, never a part of a unit taken for a whole one).
TEST(H264Decoder, ACleanStreamMakesFfmpegSayNothing) {
    const StreamCase& stream = StreamCases()[0];
    const std::string path = TempPath("quiet.h264");
    std::vector<std::string> options = stream.options;
    options.insert(options.end(), {"-crf", "8"});  // pictures longer than most pieces
    ASSERT_TRUE(MakeTestStream(path, stream.width, stream.height, 50, options, "h264"));
    const Bytes bytes = ReadBytes(path);
    const std::vector<Bytes> packets = StreamPackets(path);
    for (const Feeding& feeding :
         {Feeding{"samples", 0}, Feeding{"whole stream", 1}, Feeding{"pieces", 112}}) {
        SCOPED_TRACE(feeding.name);
        g_ffmpegWarnings = 0;
        av_log_set_callback(CountWarnings);
        int errors = 0;
        const std::vector<Bytes> ours =
            DecodeFed(FeedPieces(bytes, packets, feeding), stream.width, stream.height, &errors);
        av_log_set_callback(av_log_default_callback);
        EXPECT_EQ(ours.size(), 50u);
        EXPECT_EQ(g_ffmpegWarnings.load(), 0);
    }
}

// Pictures of another size are scaled to the opened size: no output format
// writes past GetPictureSize of the opened size, and the picture is ffmpeg's
// scaled one.
TEST(MjpegDecoder, PicturesOfAnotherSizeAreScaledToTheOpenedSize) {
    const StreamCase& stream = StreamCases()[5];  // 640 × 480, 4:2:2
    const std::string path = StreamPath(stream);
    const std::vector<Bytes> packets = StreamPackets(path);
    std::vector<int> formats;
    for (int f = 1; f <= 11; ++f) formats.push_back(f);
    const std::vector<Bytes> references = FfmpegDecodeTo(path, formats, 640, 480, 320, 240);
    for (int format : formats) {
        const size_t bytes = size_t(GetPictureSize(format, 320, 240));
        const std::vector<Bytes> ours = DecodeStream(5, packets, 320, 240, format);
        ASSERT_EQ(ours.size(), size_t(kFrames)) << format;
        const std::vector<Bytes> reference = SplitPictures(references[size_t(format - 1)], bytes);
        EXPECT_GE(AveragePsnr(reference, ours, format), 28.0) << format;
    }
    DecoderPtr decoder(CreateVideoDecoder(5));
    EXPECT_FALSE(decoder->Open(320, 240, kPictureMJPG));
    ASSERT_TRUE(decoder->Open(320, 240, kPictureI420));
    GuardedOutput output(int(GetPictureSize(kPictureI420, 320, 240)));
    const uint8_t junk[] = {0xFF, 0xD8, 0x00, 0x01, 0x02};
    EXPECT_EQ(decoder->Decode(junk, int(sizeof junk), output.data()), -1);
    EXPECT_EQ(decoder->Decode(nullptr, 0, output.data()), -1);
}

TEST(XvidDecoder, ALayerLargerThanTheOpenedSizeIsRefused) {
    const StreamCase& stream = StreamCases()[3];  // 640 × 480
    const std::vector<Bytes> packets = StreamPackets(StreamPath(stream));
    DecoderPtr decoder(CreateVideoDecoder(3));
    ASSERT_TRUE(decoder->Open(320, 240, kPictureI420));
    GuardedOutput output(int(GetPictureSize(kPictureI420, 320, 240)));
    EXPECT_LT(decoder->Decode(packets[0].data(), int(packets[0].size()), output.data()), 0);
    for (size_t i = 1; i < packets.size(); ++i) {
        EXPECT_LE(decoder->Decode(packets[i].data(), int(packets[i].size()), output.data()),
                  int(packets[i].size()));
    }
    EXPECT_TRUE(output.GuardIntact());
}

// Without the driver's libraries (this program's library path has none) the
// hardware switch falls back to FFmpeg and x264, and later decoders do not try.
TEST(NvidiaWithoutDriver, SoftwareCodersAndDecodingNoLongerAllowed) {
    void* present = dlopen("libcuda.so.1", RTLD_NOW);
    if (present) {
        dlclose(present);
        GTEST_SKIP() << "this machine has a CUDA driver";
    }
    NvidiaDecodeAllowed = true;
    const StreamCase& stream = StreamCases()[0];
    const std::vector<Bytes> packets = StreamPackets(StreamPath(stream));
    DecoderPtr decoder(CreateVideoDecoder(2));
    decoder->SetHardware(true, 320, 240);
    ASSERT_TRUE(decoder->Open(stream.width, stream.height, kPictureI420));
    EXPECT_FALSE(static_cast<CH264Decoder&>(*decoder).IsHardwareActive());
    EXPECT_FALSE(NvidiaDecodeAllowed.load());
    const size_t bytes = size_t(GetPictureSize(kPictureI420, stream.width, stream.height));
    EXPECT_EQ(DecodeAll(*decoder, packets, bytes).size(), size_t(kFrames));

    EncoderPtr encoder(CreateVideoEncoder(2));
    encoder->SetHardware(true, 320, 240);
    ASSERT_TRUE(encoder->Open(640, 480, 500, kPictureI420, 15, 4, 2, true, 0, 0));
    EXPECT_FALSE(encoder->IsHardwareActive());
    const Bytes picture = RawTestVideo(640, 480, 15, 1);
    Bytes output(picture.size());
    int type = -1;
    EXPECT_GT(encoder->Encode(picture.data(), int(picture.size()), output.data(),
                              int(output.size()), type),
              0);
}
