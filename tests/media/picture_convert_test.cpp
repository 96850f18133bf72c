// Picture sizes and conversions: every pair of formats 1-11 against ffmpeg's
// conversion of the same picture, at the same size and scaled; the orientation
// and plane order of the named cases; JPEG pictures decoded and converted, with
// short, truncated and resized pictures mid-stream.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "media/picture/format_convertor.h"
#include "media/picture/picture_format.h"
#include "media_tools.h"
#include "picture_signal.h"

using namespace v7test;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// ffmpeg keeps 4:2:0 as Y, U, V; YV12 keeps Y, V, U.
Bytes SwapQuarterPlanes(const Bytes& picture, int width, int height) {
    Bytes swapped = picture;
    const size_t luma = size_t(width) * height;
    const size_t quarter = luma / 4;
    if (picture.size() != luma + 2 * quarter) return picture;
    std::memcpy(swapped.data() + luma, picture.data() + luma + quarter, quarter);
    std::memcpy(swapped.data() + luma + quarter, picture.data() + luma, quarter);
    return swapped;
}

// An ffmpeg picture (top-down, U before V) as the engine keeps format `format`.
Bytes AsEngine(const Bytes& ffmpegBytes, int format, int width, int height) {
    Bytes bytes =
        format == kPictureYV12 ? SwapQuarterPlanes(ffmpegBytes, width, height) : ffmpegBytes;
    return ToEngineOrientation(bytes, format, height);
}

Bytes Convert(const Bytes& source, int srcFormat, int srcWidth, int srcHeight, int dstFormat,
              int dstWidth, int dstHeight) {
    CFormatConvertor convertor;
    if (!convertor.Open(srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, false))
        return {};
    Bytes out(size_t(GetPictureSize(dstFormat, dstWidth, dstHeight)));
    if (!convertor.Convert(source.data(), int(source.size()), out.data())) return {};
    return out;
}

}  // namespace

TEST(PictureSize, BitsAPixelTimesTheAreaOrA320By240Picture) {
    struct Row {
        int format, width, height;
        int64_t bytes;
    };
    const Row rows[] = {
        {7, 0, 0, 307200},
        {1, 640, 480, 460800},
        {2, 640, 480, 460800},
        {3, 640, 480, 614400},
        {8, 2, 2, 8},
        {10, 4, 2, 16},
        {12, 640, 480, 1228800},
        {6, 640, 480, 921600},
        {9, 1, 1, 3},
        {11, 2, 2, 12},
        {99, 10, 10, 300},
        {1, -5, 480, 115200},
        {7, 8192, 8192, 268435456},
        {7, 46341, 46341, int64_t(46341) * 46341 * 4},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetPictureSize(row.format, row.width, row.height), row.bytes)
            << row.format << " " << row.width << "x" << row.height;
    }
}

// One table: rows are source formats, columns destination formats, each cell the
// PSNR of our conversion against ffmpeg's at 640 × 480 and scaled to 320 × 240.
TEST(FormatConvertor, EveryPairOfFormatsMatchesFfmpeg) {
    const Bytes& rgb = TestPictureRgb(kWidth, kHeight);
    ASSERT_FALSE(rgb.empty()) << "ffmpeg made no test picture";
    std::vector<RawPicture> everyFormat;
    for (int f = 1; f <= 11; ++f) everyFormat.push_back({f, "", kWidth, kHeight});
    const std::vector<Bytes> sources =
        FfmpegConvert(rgb, {0, "rgb24", kWidth, kHeight}, everyFormat);

    std::string table =
        "src\\dst   1    2    3    4    5    6    7    8    9   10   11  (640x480 | 320x240)\n";
    for (int src = 1; src <= 11; ++src) {
        ASSERT_FALSE(sources[size_t(src - 1)].empty());
        std::vector<RawPicture> outputs;
        for (int dst = 1; dst <= 11; ++dst) {
            outputs.push_back({dst, "", kWidth, kHeight});
            outputs.push_back({dst, "", kWidth / 2, kHeight / 2});
        }
        const std::vector<Bytes> references =
            FfmpegConvert(sources[size_t(src - 1)], {src, "", kWidth, kHeight}, outputs);
        const Bytes source = AsEngine(sources[size_t(src - 1)], src, kWidth, kHeight);
        std::string same = std::to_string(src) + (src < 10 ? "   " : "  ");
        std::string scaled = "      ";
        for (int dst = 1; dst <= 11; ++dst) {
            for (int s = 0; s < 2; ++s) {
                const int w = s ? kWidth / 2 : kWidth;
                const int h = s ? kHeight / 2 : kHeight;
                const Bytes& reference = references[size_t((dst - 1) * 2 + s)];
                ASSERT_FALSE(reference.empty()) << src << "->" << dst;
                const double psnr =
                    PicturePsnr(AsEngine(reference, dst, w, h),
                                Convert(source, src, kWidth, kHeight, dst, w, h), dst);
                char cell[16];
                std::snprintf(cell, sizeof cell, "%5.0f", psnr);
                (s ? scaled : same) += cell;
                EXPECT_GE(psnr, s ? 30.0 : 45.0) << src << " -> " << dst << " at " << w << "x" << h;
            }
        }
        table += same + "\n" + scaled + "\n";
    }
    std::printf("%s", table.c_str());
}

// The orientation and plane order of three conversions, on pictures whose rows
// and planes can be told apart.
TEST(FormatConvertor, KeepsEachFormatsOrientationAndPlaneOrder) {
    const int w = 64, h = 48;
    const size_t luma = size_t(w) * h;
    // I420 with luma rising from the top row down, U 90 and V 200.
    Bytes i420(luma * 3 / 2);
    for (int r = 0; r < h; ++r) std::memset(i420.data() + size_t(r) * w, 16 + r * 4, size_t(w));
    std::memset(i420.data() + luma, 90, luma / 4);
    std::memset(i420.data() + luma + luma / 4, 200, luma / 4);

    // I420 -> RGB24 is bottom-up: the first stored row is the picture's last (bright) row.
    const Bytes rgb24 = Convert(i420, kPictureI420, w, h, kPictureRGB24, w, h);
    ASSERT_EQ(rgb24.size(), size_t(w) * h * 3);
    const int firstStoredGreen = rgb24[1];
    const int lastStoredGreen = rgb24[rgb24.size() - 3 * w + 1];
    EXPECT_GT(firstStoredGreen, lastStoredGreen + 100);

    // RGB24 -> RGB32 at the same size turns nothing over.
    const Bytes rgb32 = Convert(rgb24, kPictureRGB24, w, h, kPictureRGB32, w, h);
    ASSERT_EQ(rgb32.size(), size_t(w) * h * 4);
    for (int r : {0, h - 1}) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rgb32[size_t(r) * w * 4 + size_t(c)], rgb24[size_t(r) * w * 3 + size_t(c)])
                << r;
    }

    // I420 -> YV12 puts the source's U plane third.
    const Bytes yv12 = Convert(i420, kPictureI420, w, h, kPictureYV12, w, h);
    ASSERT_EQ(yv12.size(), i420.size());
    EXPECT_EQ(std::memcmp(yv12.data(), i420.data(), luma), 0);
    EXPECT_EQ(yv12[luma], 200);
    EXPECT_EQ(yv12[luma + luma / 4], 90);
    EXPECT_EQ(yv12.back(), 90);
}

TEST(FormatConvertor, RefusesBadSizesShortSourcesAndConvertsNothingWhenNotOpen) {
    CFormatConvertor convertor;
    EXPECT_FALSE(convertor.Open(8193, 8192, kPictureRGB32, 640, 480, kPictureRGB32, false));
    EXPECT_FALSE(convertor.Open(640, 480, kPictureRGB32, 8192, 8193, kPictureRGB32, false));
    EXPECT_FALSE(convertor.Open(0, 480, kPictureI420, 640, 480, kPictureRGB32, false));
    EXPECT_FALSE(convertor.Open(641, 480, kPictureI420, 640, 480, kPictureRGB32, false));
    EXPECT_FALSE(convertor.Open(640, 481, kPictureYV12, 640, 480, kPictureRGB32, false));
    EXPECT_FALSE(convertor.Open(640, 480, kPictureRGB32, 640, 480, kPictureMJPG, false));
    EXPECT_FALSE(convertor.Open(640, 480, 13, 640, 480, kPictureRGB32, false));
    EXPECT_FALSE(convertor.IsReady());

    Bytes source(size_t(GetPictureSize(kPictureI420, 64, 48)), 100);
    GuardedOutput out(int(GetPictureSize(kPictureRGB32, 64, 48)));
    EXPECT_FALSE(convertor.Convert(source.data(), int(source.size()), out.data()));
    ASSERT_TRUE(convertor.Open(64, 48, kPictureI420, 64, 48, kPictureRGB32, false));
    std::memset(out.data(), 0x5A, size_t(out.capacity()));
    EXPECT_FALSE(convertor.Convert(source.data(), int(source.size()) - 1, out.data()));
    EXPECT_EQ(out.data()[0], 0x5A);
    EXPECT_TRUE(convertor.Convert(source.data(), int(source.size()), out.data()));
    EXPECT_TRUE(out.GuardIntact());
    convertor.Close();
    EXPECT_FALSE(convertor.Convert(source.data(), int(source.size()), out.data()));
}

namespace {

// A JPEG of the test picture by ffmpeg, with the chroma of `pixelFormat`.
Bytes FfmpegJpeg(int width, int height, const std::string& pixelFormat) {
    const std::string path = TempPath("picture-" + std::to_string(width) + pixelFormat + ".jpg");
    const Bytes& rgb = TestPictureRgb(width, height);
    const std::string raw = path + ".rgb";
    if (rgb.empty() || !WriteBytes(raw, rgb)) return {};
    if (!RunTool({"ffmpeg",
                  "-hide_banner",
                  "-loglevel",
                  "error",
                  "-y",
                  "-f",
                  "rawvideo",
                  "-pix_fmt",
                  "rgb24",
                  "-s",
                  std::to_string(width) + "x" + std::to_string(height),
                  "-i",
                  raw,
                  "-pix_fmt",
                  pixelFormat,
                  "-q:v",
                  "2",
                  "-frames:v",
                  "1",
                  path}))
        return {};
    return ReadBytes(path);
}

// ffmpeg's decoding of a JPEG into I420 at width × height.
Bytes FfmpegJpegToI420(const Bytes& jpeg, int width, int height) {
    static int serial = 0;
    const std::string in = TempPath("decode-" + std::to_string(++serial) + ".jpg");
    const std::string out = in + ".yuv";
    if (!WriteBytes(in, jpeg)) return {};
    if (!RunTool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", in, "-sws_flags",
                  "bilinear", "-pix_fmt", "yuv420p", "-s",
                  std::to_string(width) + "x" + std::to_string(height), "-f", "rawvideo", out}))
        return {};
    return ReadBytes(out);
}

}  // namespace

TEST(FormatConvertor, DecodesFfmpegJpegsInto420) {
    for (const char* chroma : {"yuvj420p", "yuvj422p"}) {
        SCOPED_TRACE(chroma);
        const Bytes jpeg = FfmpegJpeg(kWidth, kHeight, chroma);
        ASSERT_FALSE(jpeg.empty());
        const Bytes reference = FfmpegJpegToI420(jpeg, kWidth, kHeight);
        ASSERT_FALSE(reference.empty());
        const Bytes ours =
            Convert(jpeg, kPictureMJPG, kWidth, kHeight, kPictureI420, kWidth, kHeight);
        EXPECT_GE(PicturePsnr(reference, ours), 40.0);
    }
}

// A stream whose pictures change size and chroma mid-way, with short and
// truncated pictures among them: every picture lands in the same destination
// size, and nothing is read or written past a buffer (AddressSanitizer).
TEST(FormatConvertor, JpegStreamsSurviveSizeChangesAndShortPictures) {
    const Bytes large = FfmpegJpeg(kWidth, kHeight, "yuvj420p");
    const Bytes small = FfmpegJpeg(320, 240, "yuvj422p");
    ASSERT_FALSE(large.empty());
    ASSERT_FALSE(small.empty());
    CFormatConvertor convertor;
    ASSERT_TRUE(
        convertor.Open(kWidth, kHeight, kPictureMJPG, kWidth, kHeight, kPictureRGB32, false));
    EXPECT_FALSE(convertor.IsReady());  // until the first picture
    GuardedOutput out(int(GetPictureSize(kPictureRGB32, kWidth, kHeight)));

    EXPECT_FALSE(convertor.Convert(large.data(), 0, out.data()));
    ASSERT_TRUE(convertor.Convert(large.data(), int(large.size()), out.data()));
    EXPECT_TRUE(convertor.IsReady());
    // Too long for a 640 × 480 picture even at 32 bits a pixel.
    Bytes huge(size_t(GetPictureSize(kPictureMJPG, kWidth, kHeight)) + 1, 0xFF);
    EXPECT_FALSE(convertor.Convert(huge.data(), int(huge.size()), out.data()));
    // Half a JPEG: whatever the decoder makes of it stays inside the buffers.
    (void)convertor.Convert(large.data(), int(large.size() / 2), out.data());
    (void)convertor.Convert(large.data(), 16, out.data());
    EXPECT_TRUE(out.GuardIntact());

    // A smaller picture of other chroma is scaled into the same 640 × 480.
    ASSERT_TRUE(convertor.Convert(small.data(), int(small.size()), out.data()));
    EXPECT_TRUE(out.GuardIntact());
    CFormatConvertor toI420;
    ASSERT_TRUE(toI420.Open(kWidth, kHeight, kPictureMJPG, kWidth, kHeight, kPictureI420, false));
    Bytes i420(size_t(GetPictureSize(kPictureI420, kWidth, kHeight)));
    ASSERT_TRUE(toI420.Convert(large.data(), int(large.size()), i420.data()));
    ASSERT_TRUE(toI420.Convert(small.data(), int(small.size()), i420.data()));
    EXPECT_GE(PicturePsnr(FfmpegJpegToI420(small, kWidth, kHeight), i420), 30.0);
    // And back to the first size.
    ASSERT_TRUE(toI420.Convert(large.data(), int(large.size()), i420.data()));
    EXPECT_GE(PicturePsnr(FfmpegJpegToI420(large, kWidth, kHeight), i420), 40.0);
}

namespace {

// A buffer whose last byte lies just before a page nobody may touch: a write past its end
// ends the program at once, whatever the allocator would have put there.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size) : m_size(size) {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        m_mapped = (size + page - 1) / page * page + page;
        void* base =
            ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        m_base = static_cast<uint8_t*>(base);
        ::mprotect(m_base + m_mapped - page, page, PROT_NONE);
        m_data = m_base + m_mapped - page - size;
    }
    ~GuardedBuffer() {
        if (m_base) ::munmap(m_base, m_mapped);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    uint8_t* data() const { return m_data; }

private:
    [[maybe_unused]] size_t m_size;
    size_t m_mapped = 0;
    uint8_t* m_base = nullptr;
    uint8_t* m_data = nullptr;
};

}  // namespace

// Rows of every length, scaled down or up into a buffer that ends at a page nobody may touch:
// nothing is written past the picture, and its rows are those the scaler writes into rows with room
// to spare (the picture's own planes, each row a multiple of 64 bytes), turned over where the
// formats' orientations differ or the caller asks.
TEST(FormatConvertor, ScaledRowsOfEveryLengthStayInsideThePicture) {
    for (int dstFormat : {kPictureRGB32, kPictureRGB24, kPictureI420, kPictureYUY2}) {
        for (int srcFormat : {kPictureRGB32, kPictureI420}) {
            for (bool flip : {false, true}) {
                for (int width = 2; width <= 70; width += 2) {
                    for (int height : {6, 60}) {
                        SCOPED_TRACE(testing::Message()
                                     << srcFormat << " to " << dstFormat << ", " << width << "x"
                                     << height << (flip ? " turned over" : ""));
                        CFormatConvertor convertor;
                        ASSERT_TRUE(
                            convertor.Open(64, 48, srcFormat, width, height, dstFormat, flip));
                        Bytes source(size_t(GetPictureSize(srcFormat, 64, 48)));
                        for (size_t i = 0; i < source.size(); ++i)
                            source[i] = uint8_t(i * 37 + i / 256);
                        const size_t size = size_t(GetPictureSize(dstFormat, width, height));
                        GuardedBuffer out(size);
                        ASSERT_NE(out.data(), nullptr);
                        ASSERT_TRUE(
                            convertor.Convert(source.data(), int(source.size()), out.data()));

                        v7::media::PictureLayout from, to;
                        ASSERT_TRUE(v7::media::DescribePicture(srcFormat, 64, 48, from));
                        ASSERT_TRUE(v7::media::DescribePicture(dstFormat, width, height, to));
                        PicturePlanes in, roomy;
                        for (int p = 0; p < from.planes; ++p) {
                            in.data[p] = source.data() + from.offset[p];
                            in.stride[p] = from.stride[p];
                        }
                        std::vector<Bytes> rows(size_t(to.planes));
                        for (int p = 0; p < to.planes; ++p) {
                            roomy.stride[p] = (to.stride[p] + 63) / 64 * 64 + 64;
                            rows[size_t(p)].assign(size_t(roomy.stride[p]) * size_t(to.rows[p]), 0);
                            roomy.data[p] = rows[size_t(p)].data();
                        }
                        ASSERT_TRUE(convertor.Convert(nullptr, 0, nullptr, false, &in, &roomy));
                        const bool turned = IsBottomUp(srcFormat) != IsBottomUp(dstFormat) || flip;
                        for (int p = 0; p < to.planes; ++p) {
                            for (int row = 0; row < to.rows[p]; ++row) {
                                const int at = turned ? to.rows[p] - 1 - row : row;
                                const uint8_t* got =
                                    out.data() + to.offset[p] + int64_t(row) * to.stride[p];
                                const uint8_t* want = roomy.data[p] + int64_t(at) * roomy.stride[p];
                                ASSERT_EQ(Bytes(got, got + to.stride[p]),
                                          Bytes(want, want + to.stride[p]))
                                    << "plane " << p << ", row " << row;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The scaler's vector code reads a little past the end of a row: for the last row of a
// picture that is past the end of the caller's buffer, which a play thread's picture ends
// exactly at (640x480 in 24 bits is 225 pages, and large blocks are whole pages). Each
// source here ends at a page nobody may read; the result must equal that of a source
// with room after it.
// 24-bit rows made into 32-bit rows of the same size gain only their fourth byte,
// 255, for row lengths around the sixteen-pixel steps of the vector code, turned
// over when asked; the source ends at an unreadable page.
TEST(FormatConvertor, TwentyFourBitRowsGainAnOpaqueFourthByte) {
    for (const int width : {1, 5, 15, 16, 17, 18, 19, 33, 34, 35, 301, 1024}) {
        for (const bool flip : {false, true}) {
            SCOPED_TRACE(testing::Message() << width << (flip ? " turned over" : ""));
            const int height = 3;
            const size_t size = size_t(GetPictureSize(kPictureRGB24, width, height));
            const size_t stride = size / height;
            ASSERT_GE(stride, size_t(width) * 3);
            GuardedBuffer guarded(size);
            ASSERT_NE(guarded.data(), nullptr);
            for (size_t i = 0; i < size; ++i) guarded.data()[i] = uint8_t(i * 37 + i / 256);
            CFormatConvertor convertor;
            ASSERT_TRUE(
                convertor.Open(width, height, kPictureRGB24, width, height, kPictureRGB32, flip));
            Bytes got(size_t(GetPictureSize(kPictureRGB32, width, height)), 7);
            ASSERT_TRUE(convertor.Convert(guarded.data(), int(size), got.data()));
            int wrong = 0;
            for (int row = 0; row < height; ++row) {
                const uint8_t* in = guarded.data() + size_t(flip ? height - 1 - row : row) * stride;
                const uint8_t* out = got.data() + size_t(row) * width * 4;
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < 3; ++c) wrong += out[4 * x + c] != in[3 * x + c];
                    wrong += out[4 * x + 3] != 255;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(FormatConvertor, ASourceThatEndsAtAnUnreadablePageIsConverted) {
    struct Size {
        int width, height;
    };
    for (int srcFormat = kPictureI420; srcFormat <= kPictureYUV444P; ++srcFormat) {
        for (int dstFormat : {kPictureRGB32, kPictureRGB24, kPictureI420}) {
            for (const Size& from : {Size{640, 480}, Size{1024, 768}, Size{70, 6}}) {
                for (const Size& to : {from, Size{320, 240}}) {
                    SCOPED_TRACE(testing::Message()
                                 << srcFormat << " to " << dstFormat << ", " << from.width << "x"
                                 << from.height << " to " << to.width << "x" << to.height);
                    const size_t size = size_t(GetPictureSize(srcFormat, from.width, from.height));
                    GuardedBuffer guarded(size);
                    ASSERT_NE(guarded.data(), nullptr);
                    Bytes roomy(size + 4096);
                    for (size_t i = 0; i < size; ++i)
                        roomy[i] = guarded.data()[i] = uint8_t(i * 37 + i / 256);
                    const Bytes want = Convert(roomy, srcFormat, from.width, from.height, dstFormat,
                                               to.width, to.height);
                    ASSERT_FALSE(want.empty());
                    CFormatConvertor convertor;
                    ASSERT_TRUE(convertor.Open(from.width, from.height, srcFormat, to.width,
                                               to.height, dstFormat, false));
                    Bytes got(want.size());
                    ASSERT_TRUE(convertor.Convert(guarded.data(), int(size), got.data()));
                    EXPECT_EQ(got, want);
                }
            }
        }
    }
}
