// The video encoders: x264's settings read back from the opened encoder and from
// ffprobe on what it wrote, the bitrate over ten seconds before and after
// SetBitrate, the storage layout byte for byte, converted input coded as its
// I420 conversion, and round trips through our decoders measured in PSNR; the
// XviD encoder's threads counted under a narrowed processor affinity.

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder_x264.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "video_streams.h"

using namespace v7test;

namespace {

// The entries of sizes and types belong to pictures that gave output. A picture the encoder
// returned 0 or an error for adds nothing, so index i is the picture number only when the count
// equals the number of frames put in.
struct Encoded {
    Bytes stream;
    std::vector<int> sizes;
    std::vector<int> types;
};

// Every picture of `raw` through the encoder, `rounds` times over.
Encoded EncodeAll(CVideoEncoder& encoder, const Bytes& raw, int width, int height, int frames) {
    Encoded out;
    // One I420 picture is a full luma plane and two quarter-size chroma planes, so 320 x 240 gives
    // 115200 bytes. The division below drops a partial picture at the end of raw.
    const size_t picture = size_t(width) * height * 3 / 2;
    const size_t count = raw.size() / picture;
    Bytes output(picture * 2);
    for (int i = 0; i < frames && count > 0; ++i) {
        // Wraps around when more frames are asked for than raw holds: with 10 pictures and 40
        // frames, frame 10 starts again at picture 0.
        const uint8_t* in = raw.data() + (size_t(i) % count) * picture;
        int type = -1;
        const int bytes = encoder.Encode(in, int(picture), output.data(), int(output.size()), type);
        // A negative result is reported but does not stop the loop; the callers notice the loss
        // through the size of the vectors or the stream.
        EXPECT_GE(bytes, 0) << "frame " << i;
        if (bytes > 0) {
            out.stream.insert(out.stream.end(), output.begin(), output.begin() + bytes);
            out.sizes.push_back(bytes);
            out.types.push_back(type);
        }
    }
    return out;
}

// ffprobe's frames of a raw H.264 stream: whether each is a key frame.
std::vector<bool> ProbeKeyFrames(const std::string& path) {
    // A failed ffprobe run gives an empty vector, which the caller's check of the frame count
    // turns into a test failure.
    std::string out;
    if (!RunTool(
            {"ffprobe", "-v", "error", "-show_entries", "frame=key_frame", "-of", "csv=p=0", path},
            &out))
        return {};
    std::vector<bool> keys;
    std::istringstream lines(out);
    std::string line;
    // The csv output has one line per frame beginning with 1 for a key frame and 0 for any other;
    // blank lines would shift the frame numbers and are left out.
    while (std::getline(lines, line))
        if (!line.empty()) keys.push_back(line[0] == '1');
    return keys;
}

// Opens codec 2 for I420 input and returns null when Open refuses, so each caller checks the
// pointer before using it. The callback runs between creation and Open, for options that must be
// set by the time the encoder opens; the default one is empty and is not called.
EncoderPtr OpenX264(int width, int height, int bitrate, int rate, int interval,
                    const std::function<void(CVideoEncoder&)>& before = {}) {
    EncoderPtr encoder(CreateVideoEncoder(2));
    if (before) before(*encoder);
    if (!encoder->Open(width, height, bitrate, kPictureI420, rate, interval, 2, true, 0, 0))
        return nullptr;
    return encoder;
}

}  // namespace

TEST(X264Encoder, KeyIntervalAndMinimumFromRateAndInterval) {
    EncoderPtr encoder = OpenX264(320, 240, 500, 15, 4);
    ASSERT_NE(encoder, nullptr);
    x264_param_t param;
    ASSERT_TRUE(static_cast<CX264Encoder&>(*encoder).EncoderParameters(param));
    // The longest distance between key frames is rate times interval, 15 * 4 = 60 frames, and the
    // shortest is one second of frames, 15.
    EXPECT_EQ(param.i_keyint_max, 60);
    EXPECT_EQ(param.i_keyint_min, 15);
    EXPECT_EQ(param.rc.i_bitrate, 500);
    const Bytes raw = RawTestVideo(320, 240, 15, 150);
    const Encoded coded = EncodeAll(*encoder, raw, 320, 240, 150);
    const std::string path = TempPath("keyint.h264");
    ASSERT_TRUE(WriteBytes(path, coded.stream));
    const std::vector<bool> keys = ProbeKeyFrames(path);
    ASSERT_EQ(keys.size(), 150u);
    std::vector<size_t> keyAt;
    // Turns the flags into frame numbers, so a failure shows where the key frames fell. With a
    // distance of 60, the 150 frames have them at 0, 60 and 120.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]) keyAt.push_back(i);
    EXPECT_EQ(keyAt, (std::vector<size_t>{0, 60, 120}));
    // Ties the encoder's own type numbers to what ffprobe saw: 0 for a key frame, 1 for the
    // predicted frame after it.
    EXPECT_EQ(coded.types[0], 0);
    EXPECT_EQ(coded.types[1], 1);
}

TEST(X264Encoder, RateControlOfEachMode) {
    // One mode of the encoder and the rate control it must lead to. All rows ask for 500 kbit/s,
    // so a bitrate other than 500 is the mode's own doing: storage lowers it to 440 (88 percent)
    // and sets the peak at 650 (130 percent), while the constrained mode keeps 500 under the same
    // peak and adds a buffer.
    struct Row {
        const char* name;
        int width, height;
        bool storage, mainProfile, constrained;
        int rcMethod, bitrate, vbvMax, vbvBuffer, annexB;
    };
    const Row rows[] = {
        {"live", 320, 240, false, false, false, X264_RC_ABR, 500, 0, 0, 1},
        {"storage", 320, 240, true, false, false, X264_RC_ABR, 440, 650, 0, 0},
        {"storage main", 320, 240, true, true, false, X264_RC_ABR, 500, 0, 0, 0},
        {"constrained", 640, 480, false, false, true, X264_RC_ABR, 500, 650, 54000, 1},
    };
    for (const Row& row : rows) {
        // The options are set in the callback, so they are in place before Open builds the
        // parameters.
        EncoderPtr encoder = OpenX264(row.width, row.height, 500, 15, 4, [&](CVideoEncoder& e) {
            e.SetStorageOptions(row.storage, row.mainProfile);
            e.SetConstrainedRate(row.constrained);
        });
        ASSERT_NE(encoder, nullptr) << row.name;
        const x264_param_t& given = static_cast<CX264Encoder&>(*encoder).GivenParameters();
        EXPECT_EQ(given.rc.i_rc_method, row.rcMethod) << row.name;
        EXPECT_EQ(given.rc.i_bitrate, row.bitrate) << row.name;
        EXPECT_EQ(given.rc.i_vbv_max_bitrate, row.vbvMax) << row.name;
        EXPECT_EQ(given.rc.i_vbv_buffer_size, row.vbvBuffer) << row.name;
        EXPECT_EQ(given.b_annexb, row.annexB) << row.name;
        // x264 writes a level as ten times its number, so 32 is level 3.2. The other rows leave
        // the level unchecked.
        if (row.mainProfile) {
            EXPECT_EQ(given.i_level_idc, 32) << row.name;
        }
        x264_param_t opened;
        ASSERT_TRUE(static_cast<CX264Encoder&>(*encoder).EncoderParameters(opened));
        // For this mode the values are also read from the opened encoder, to see that the buffer
        // size and the lowest quantizer are still in force there.
        if (row.constrained) {
            EXPECT_EQ(opened.rc.i_vbv_buffer_size, 54000);
            EXPECT_EQ(opened.rc.i_qp_min, 15);
        }
    }
}

// Ten seconds at 500 kbit/s, then SetBitrate(300) and ten seconds more: each
// stretch within a fifth of its rate, as ffprobe's packet sizes add up.
TEST(X264Encoder, SetBitrateHoldsForTheNextTenSeconds) {
    EncoderPtr encoder = OpenX264(320, 240, 500, 15, 4);
    ASSERT_NE(encoder, nullptr);
    // 150 pictures at 15 per second are the ten seconds that the rate calculations below divide
    // by.
    const Bytes raw = RawTestVideo(320, 240, 15, 150);
    const Encoded first = EncodeAll(*encoder, raw, 320, 240, 150);
    ASSERT_TRUE(encoder->SetBitrate(300));
    EXPECT_EQ(encoder->GetBitrate(), 300);
    // The same encoder goes on without being reopened, so this stretch shows the new rate taking
    // effect in a running encoder. Only the bytes coded after the change are written to the file.
    const Encoded second = EncodeAll(*encoder, raw, 320, 240, 150);
    const std::string path = TempPath("bitrate.h264");
    ASSERT_TRUE(WriteBytes(path, second.stream));
    std::string out;
    ASSERT_TRUE(RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "packet=size", "-of", "csv=p=0", path}, &out));
    std::istringstream lines(out);
    std::string line;
    int64_t bytes = 0;
    int packets = 0;
    while (std::getline(lines, line))
        if (!line.empty()) {
            bytes += std::stoll(line);
            ++packets;
        }
    EXPECT_EQ(packets, 150);
    // Bytes to kbit/s over ten seconds: 625000 bytes * 8 / 10 / 1000 = 500. The first stretch is
    // taken from the encoder's own output, the second from ffprobe's packet sizes.
    const double before = double(first.stream.size()) * 8 / 10 / 1000;
    const double after = double(bytes) * 8 / 10 / 1000;
    std::printf("kbit/s before %.0f, after SetBitrate(300) %.0f\n", before, after);
    // A fifth either way allows 400 to 600 here and 240 to 360 after the change.
    EXPECT_NEAR(before, 500, 100);
    EXPECT_NEAR(after, 300, 60);
}

TEST(X264Encoder, AnOutputOneByteTooSmallGivesMinus3) {
    const Bytes raw = RawTestVideo(320, 240, 15, 3);
    const size_t picture = 320 * 240 * 3 / 2;
    // Two encoders with the same settings are needed because the length must be known before the
    // tight buffer is made. Coding the picture a second time in one encoder would make it a later
    // frame with another length, so the test relies on both coding their first picture to the same
    // size.
    EncoderPtr sizing =
        OpenX264(320, 240, 500, 15, 4, [](CVideoEncoder& e) { e.SetFixedAnalysis(true); });
    EncoderPtr tight =
        OpenX264(320, 240, 500, 15, 4, [](CVideoEncoder& e) { e.SetFixedAnalysis(true); });
    ASSERT_NE(sizing, nullptr);
    ASSERT_NE(tight, nullptr);
    Bytes output(picture * 2);
    int type = 0;
    const int bytes =
        sizing->Encode(raw.data(), int(picture), output.data(), int(output.size()), type);
    ASSERT_GT(bytes, 0);
    // One byte less than the picture is known to take. The guard shows whether the refused call
    // wrote past the capacity it was given.
    GuardedOutput small(bytes - 1);
    EXPECT_EQ(tight->Encode(raw.data(), int(picture), small.data(), small.capacity(), type), -3);
    EXPECT_TRUE(small.GuardIntact());
    // 100 bytes of input cannot be a 320 x 240 picture of 115200 bytes; that has its own result,
    // -1, apart from the -3 for a small output.
    EXPECT_EQ(sizing->Encode(raw.data(), 100, output.data(), int(output.size()), type), -1);
}

// A key frame in storage mode: start codes in place of the lengths (4 bytes for
// the parameter sets and the first slice, 3 for the later ones), and the
// storage sample holding the slices behind their 4-byte lengths. The second key
// frame, after x264's one-time version message.
TEST(X264Encoder, StorageModeLayoutAndSample) {
    // Five pictures a second and an interval of one second put the key frames at 0, 5 and 10, so
    // twelve pictures are enough to reach the second one.
    EncoderPtr encoder =
        OpenX264(640, 480, 1000, 5, 1, [](CVideoEncoder& e) { e.SetStorageOptions(true, false); });
    ASSERT_NE(encoder, nullptr);
    const Bytes raw = RawTestVideo(640, 480, 5, 12);
    const size_t picture = 640 * 480 * 3 / 2;
    Bytes output(picture * 2);
    Bytes frame;
    std::vector<uint8_t> sample;
    bool key = false;
    for (int i = 0; i < 12 && frame.empty(); ++i) {
        int type = -1;
        const int bytes = encoder->Encode(raw.data() + size_t(i) * picture, int(picture),
                                          output.data(), int(output.size()), type);
        ASSERT_GE(bytes, 0);
        // Frame 0 is passed over, and the loop ends once a later key frame has filled frame. If
        // none came, key would still be false and the check after the loop would fail.
        if (i > 0 && type == 0) {
            frame.assign(output.begin(), output.begin() + bytes);
            EXPECT_EQ(encoder->TakeStorageSample(sample, key), 1);
            // The second call must leave sample and key as the first one set them, since both are
            // checked further down.
            EXPECT_EQ(encoder->TakeStorageSample(sample, key), 0) << "handed over once";
        }
    }
    ASSERT_TRUE(key);
    const std::vector<NalUnit> units = SplitAnnexB(frame);
    // In H.264 the unit types are 7 for the sequence parameter set, 8 for the picture parameter
    // set and 5 for a slice of a key frame. Two slices are the least that shows both lengths of
    // start code.
    ASSERT_GE(units.size(), 4u) << "parameter sets and at least two slices";
    EXPECT_EQ(units[0].Type(), 7);
    EXPECT_EQ(units[0].startCode, 4);
    EXPECT_EQ(units[1].Type(), 8);
    EXPECT_EQ(units[1].startCode, 4);
    EXPECT_EQ(units[2].Type(), 5);
    EXPECT_EQ(units[2].startCode, 4);
    // Builds the sample from the stream itself: the parameter sets, units 0 and 1, are left out,
    // and each slice follows its length.
    Bytes expected;
    for (size_t i = 2; i < units.size(); ++i) {
        EXPECT_EQ(units[i].Type(), 5) << i;
        if (i > 2) {
            EXPECT_EQ(units[i].startCode, 3) << i;
        }
        const uint32_t length = uint32_t(units[i].bytes.size());
        // The length is written with its highest byte first and does not count the prefix: a slice
        // of 300 bytes gets 00 00 01 2C.
        const uint8_t prefix[4] = {uint8_t(length >> 24), uint8_t(length >> 16),
                                   uint8_t(length >> 8), uint8_t(length)};
        expected.insert(expected.end(), prefix, prefix + 4);
        expected.insert(expected.end(), units[i].bytes.begin(), units[i].bytes.end());
    }
    EXPECT_TRUE(sample == expected);

    uint8_t sps[256];
    uint8_t pps[256];
    // The lengths go in as the room in each buffer and come back as the bytes written, which the
    // comparisons below use.
    int spsLength = sizeof sps;
    int ppsLength = sizeof pps;
    ASSERT_TRUE(encoder->GetHeaders(sps, spsLength, pps, ppsLength));
    EXPECT_TRUE(Bytes(sps, sps + spsLength) == units[0].bytes);
    EXPECT_TRUE(Bytes(pps, pps + ppsLength) == units[1].bytes);
    // Two bytes cannot hold the sequence parameter set. ppsLength still holds the real length from
    // the call before, which is enough for the picture parameter set, so the refusal comes from
    // the first buffer alone.
    int tooSmall = 2;
    EXPECT_FALSE(encoder->GetHeaders(sps, tooSmall, pps, ppsLength));
}

TEST(VideoRoundTrip, EncodedAndDecodedAt640x480) {
    struct Row {
        int codec;
        double minPsnr;
    };
    const Bytes raw = RawTestVideo(640, 480, 25, 50);
    const size_t picture = 640 * 480 * 3 / 2;
    const std::vector<Bytes> originals = SplitPictures(raw, picture);
    // Each codec has its own lowest average quality in dB: 35 for codec 2 and 32 for codec 3, at
    // the same size and bitrate.
    for (const Row& row : {Row{2, 35.0}, Row{3, 32.0}}) {
        EncoderPtr encoder(CreateVideoEncoder(row.codec));
        ASSERT_TRUE(encoder->Open(640, 480, 1000, kPictureI420, 25, 2, 2, true, 0, 0));
        DecoderPtr decoder(CreateVideoDecoder(row.codec));
        ASSERT_TRUE(decoder->Open(640, 480, kPictureI420));
        Bytes coded(picture * 2);
        Bytes decoded(picture);
        double sum = 0;
        int pictures = 0;
        for (const Bytes& original : originals) {
            int type = -1;
            const int bytes = encoder->Encode(original.data(), int(picture), coded.data(),
                                              int(coded.size()), type);
            ASSERT_GT(bytes, 0);
            // Each decoded picture is compared with the original just coded, so encoder and
            // decoder must both answer without delay. A picture that came out one call late would
            // be measured against the wrong original and pull the average down.
            if (decoder->Decode(coded.data(), bytes, decoded.data()) > 0) {
                sum += PicturePsnr(original, decoded);
                ++pictures;
            }
        }
        EXPECT_EQ(pictures, int(originals.size())) << row.codec;
        // Taking at least 1 avoids dividing by zero when nothing was decoded; the average is then
        // 0 and the check fails as it should.
        EXPECT_GE(sum / std::max(pictures, 1), row.minPsnr) << row.codec;
        std::printf("codec %d: %.1f dB over %d pictures\n", row.codec, sum / std::max(pictures, 1),
                    pictures);
        if (row.codec == 3) {
            // The library takes no capacity: a frame that does not fit is refused.
            GuardedOutput small(10);
            int type = -1;
            EXPECT_EQ(encoder->Encode(originals[0].data(), int(picture), small.data(),
                                      small.capacity(), type),
                      -3);
            EXPECT_TRUE(small.GuardIntact());
            // What this codec answers to calls that the x264 encoder serves: it refuses a reset
            // and a new bitrate, but reports success for the headers even with a length of 0 for
            // both buffers.
            EXPECT_FALSE(encoder->Reset(500, 25, 2));
            int length = 0;
            EXPECT_TRUE(encoder->GetHeaders(coded.data(), length, coded.data(), length));
            EXPECT_FALSE(encoder->SetBitrate(300));
        }
    }
}

// Every input format converts to the encoder's 4:2:0 picture: a picture in
// each format, coded and decoded, is the same picture.
TEST(VideoRoundTrip, EveryInputFormatEncodes) {
    const Bytes& rgb = TestPictureRgb(320, 240);
    std::vector<RawPicture> formats;
    // Formats 1 to 11 are made from one RGB picture, in order, so format f is found at index f -
    // 1. Index 0, the I420 picture, is also the reference for the comparisons.
    for (int f = 1; f <= 11; ++f) formats.push_back({f, "", 320, 240});
    const std::vector<Bytes> inputs = FfmpegConvert(rgb, {0, "rgb24", 320, 240}, formats);
    const Bytes& i420 = inputs[0];
    for (int codec : {2, 3}) {
        for (int format = 1; format <= 11; ++format) {
            Bytes input = inputs[size_t(format - 1)];
            // YV12 stores the V plane before the U plane, so the two chroma planes trade places:
            // bytes 76800 to 95999 with 96000 to 115199. The luma plane stays where it is.
            if (format == kPictureYV12) {
                const size_t luma = 320 * 240;
                std::swap_ranges(input.begin() + long(luma), input.begin() + long(luma + luma / 4),
                                 input.begin() + long(luma + luma / 4));
            }
            // Only the input is turned to the engine's orientation; the reference is not. A format
            // the encoder took upside down would therefore show as a very low PSNR.
            input = ToEngineOrientation(input, format, 240);
            EncoderPtr encoder(CreateVideoEncoder(codec));
            ASSERT_TRUE(encoder->Open(320, 240, 2000, format, 25, 2, 2, true, 0, 0));
            DecoderPtr decoder(CreateVideoDecoder(codec));
            ASSERT_TRUE(decoder->Open(320, 240, kPictureI420));
            Bytes coded(320 * 240 * 4);
            Bytes decoded(320 * 240 * 3 / 2);
            int type = -1;
            const int bytes = encoder->Encode(input.data(), int(input.size()), coded.data(),
                                              int(coded.size()), type);
            ASSERT_GT(bytes, 0) << codec << " " << format;
            ASSERT_GT(decoder->Decode(coded.data(), bytes, decoded.data()), 0)
                << codec << " " << format;
            // The reference is ffmpeg's conversion, so the 28 dB cover the loss in the encoder's
            // own conversion as well as the loss in coding.
            EXPECT_GE(PicturePsnr(i420, decoded), 28.0) << codec << " format " << format;
        }
    }
}

// x264 gets the picture a conversion to I420 makes, whatever the input format:
// frames in each converted format (JPEG pictures too) code to the same stream,
// byte for byte, as their I420 conversions handed over as I420. At 640 x 480
// the conversion's rows are whole blocks of the scaler, at 360 x 240 not.
TEST(X264Encoder, ConvertedInputCodesAsItsI420Conversion) {
    constexpr int kCount = 6;
    for (const auto& [width, height] : {std::pair<int, int>{640, 480}, {360, 240}}) {
        const std::vector<Bytes> originals =
            SplitPictures(RawTestVideo(width, height, 25, kCount), size_t(width) * height * 3 / 2);
        ASSERT_EQ(originals.size(), size_t(kCount));
        // The width is part of the name so that the two sizes do not share a file.
        const std::string jpegs = TempPath("converted-" + std::to_string(width) + ".mjpeg");
        ASSERT_TRUE(MakeTestStream(jpegs, width, height, kCount,
                                   {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "3"},
                                   "mjpeg"));
        const std::vector<Bytes> jpegPictures = StreamPackets(jpegs);
        ASSERT_EQ(jpegPictures.size(), size_t(kCount));
        for (int format :
             {kPictureYUY2, kPictureUYVY, kPictureRGB24, kPictureRGB32, kPictureMJPG}) {
            SCOPED_TRACE(std::to_string(width) + " format " + std::to_string(format));
            // One convertor makes the input in the tested format from the I420 original, the other
            // brings that input back to I420. The reference must be the picture brought back and
            // not the original, because the way through another format can change the samples.
            CFormatConvertor to;
            CFormatConvertor back;
            // JPEG input comes ready made from ffmpeg, so this format needs only the way back.
            if (format != kPictureMJPG) {
                ASSERT_TRUE(to.Open(width, height, kPictureI420, width, height, format, false));
            }
            ASSERT_TRUE(back.Open(width, height, format, width, height, kPictureI420, false));
            std::vector<Bytes> inFormat;
            Bytes asI420;
            for (size_t i = 0; i < originals.size(); ++i) {
                Bytes picture = jpegPictures[i];
                if (format != kPictureMJPG) {
                    // The buffer held the JPEG picture until here; it is given the exact size of a
                    // picture in the tested format before the convertor writes to it.
                    picture.assign(size_t(GetPictureSize(format, width, height)), 0);
                    ASSERT_TRUE(
                        to.Convert(originals[i].data(), int(originals[i].size()), picture.data()));
                }
                Bytes i420(originals[i].size());
                ASSERT_TRUE(back.Convert(picture.data(), int(picture.size()), i420.data()));
                inFormat.push_back(picture);
                // The pictures are joined without gaps, the layout from which EncodeAll cuts its
                // frames.
                asI420.insert(asI420.end(), i420.begin(), i420.end());
            }
            EncoderPtr converting(CreateVideoEncoder(2));
            // Size, bitrate, rate, interval and the remaining values must equal those OpenX264
            // passes for the plain encoder below. Input format is the one difference allowed, or
            // the streams would differ for another reason.
            ASSERT_TRUE(converting->Open(width, height, 1000, format, 25, 2, 2, true, 0, 0));
            EncoderPtr plain = OpenX264(width, height, 1000, 25, 2);
            ASSERT_NE(plain, nullptr);
            Bytes output(size_t(width) * height * 4);
            Bytes stream;
            for (int i = 0; i < kCount; ++i) {
                int type = -1;
                const int coded =
                    converting->Encode(inFormat[size_t(i)].data(), int(inFormat[size_t(i)].size()),
                                       output.data(), int(output.size()), type);
                ASSERT_GT(coded, 0) << "frame " << i;
                stream.insert(stream.end(), output.begin(), output.begin() + coded);
            }
            const Encoded reference = EncodeAll(*plain, asI420, width, height, kCount);
            // Equal bytes are a stricter test than PSNR: a small difference in the converted
            // samples can already change the stream.
            EXPECT_EQ(stream, reference.stream);
        }
    }
}

TEST(X264Encoder, ResetReopensWithTheNewValues) {
    EncoderPtr encoder = OpenX264(320, 240, 500, 15, 4);
    ASSERT_NE(encoder, nullptr);
    const Bytes raw = RawTestVideo(320, 240, 10, 45);
    (void)EncodeAll(*encoder, raw, 320, 240, 5);
    // The new limit is 10 * 2 = 20 frames. Five frames were coded before, so key frames at 0, 20
    // and 40 show that the count starts anew with the reset and does not carry on from the old
    // group.
    ASSERT_TRUE(encoder->Reset(300, 10, 2));
    x264_param_t param;
    ASSERT_TRUE(static_cast<CX264Encoder&>(*encoder).EncoderParameters(param));
    EXPECT_EQ(param.i_keyint_max, 20);
    EXPECT_EQ(param.rc.i_bitrate, 300);
    const Encoded coded = EncodeAll(*encoder, raw, 320, 240, 45);
    // All 45 pictures must have given output, or the positions in types would not be picture
    // numbers.
    ASSERT_EQ(coded.types.size(), 45u);
    std::vector<size_t> keys;
    for (size_t i = 0; i < coded.types.size(); ++i)
        if (coded.types[i] == 0) keys.push_back(i);
    EXPECT_EQ(keys, (std::vector<size_t>{0, 20, 40}));
    encoder->ResetSame();
    EXPECT_TRUE(encoder->IsOpen());
    // A bitrate of 0 is refused.
    EXPECT_FALSE(encoder->Reset(0, 10, 2));
}

namespace {

// The threads of this process as the system lists them.
int ProcessThreads() {
    // Linux lists one entry per thread in this directory. The calls that take an error code do not
    // throw; on an error the loop ends and the count so far is returned, 0 if the directory could
    // not be opened.
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// Narrows the calling thread to the first `count` processors it may use (what
// `taskset -c 0,1` does to a program) and puts the old mask back at the end.
class NarrowedAffinity {
public:
    explicit NarrowedAffinity(int count) {
        // Cleared first so that the destructor has a defined mask even if reading the old one
        // fails.
        CPU_ZERO(&m_old);
        // Too few processors leave the mask as it was and make Ok() false, which lets the caller
        // skip the test.
        m_ok = sched_getaffinity(0, sizeof(m_old), &m_old) == 0 && CPU_COUNT(&m_old) >= count;
        if (!m_ok) return;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        // Takes processors from the old mask, not simply the lowest numbers, which may be barred
        // to the process: from 2, 3 and 5 with a count of 2 it keeps 2 and 3.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (!CPU_ISSET(cpu, &m_old)) continue;
            CPU_SET(cpu, &narrow);
            ++taken;
        }
        m_ok = sched_setaffinity(0, sizeof(narrow), &narrow) == 0;
    }
    ~NarrowedAffinity() { sched_setaffinity(0, sizeof(m_old), &m_old); }
    // A copy would put the old mask back when it was destroyed, while the first object is still in
    // use.
    NarrowedAffinity(const NarrowedAffinity&) = delete;
    NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;
    bool Ok() const { return m_ok; }

private:
    cpu_set_t m_old;
    bool m_ok = false;
};

}  // namespace

// The library would start one motion-search thread per processor of the machine;
// on the processors the process is given it starts at most that many, and none
// on one. A watcher counts the process's threads while the pictures are encoded.
TEST(XvidEncoder, ThreadsStayWithinTheAllowedProcessors) {
    const Bytes raw = RawTestVideo(640, 480, 25, 10);
    for (const int allowed : {1, 2}) {
        // Declared first in the loop body and so destroyed last, after the encoder. The full mask
        // is back before the next round, which could otherwise not get two processors after the
        // round with one.
        NarrowedAffinity affinity(allowed);
        if (!affinity.Ok()) GTEST_SKIP() << "fewer than " << allowed << " processors to run on";
        std::atomic<bool> done{false};
        std::atomic<int> peak{0};
        // Counted before the watcher starts, so one is added for it; what goes beyond this number
        // while encoding is the encoder's.
        const int before = ProcessThreads() + 1;  // the watcher
        std::thread watcher([&] {
            while (!done) {
                // Only the watcher writes peak, and the test reads it after the join, so a load
                // and a store are enough here.
                peak = std::max(peak.load(), ProcessThreads());
                std::this_thread::yield();
            }
        });
        EncoderPtr encoder(CreateVideoEncoder(3));
        ASSERT_TRUE(encoder->Open(640, 480, 1000, kPictureI420, 25, 2, 2, true, 0, 0));
        // The ten pictures go round four times, which gives the watcher more chances to see
        // threads that live only briefly.
        const Encoded coded = EncodeAll(*encoder, raw, 640, 480, 40);
        done = true;
        watcher.join();
        EXPECT_EQ(coded.sizes.size(), 40u) << allowed;
        // With a single main thread before is 2. Two search threads make the peak 4 and the
        // difference 2, the most allowed on two processors; on one processor the difference must
        // be 0.
        EXPECT_LE(peak - before, allowed == 1 ? 0 : allowed) << "processors allowed: " << allowed;
    }
}
