// Cutting rectangles out of pictures, against ffmpeg's crop filter of the same
// picture, the cuts that are refused, and the black picture of each format.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "media/picture/crop_picture.h"
#include "media/picture/picture_format.h"
#include "media_tools.h"
#include "picture_signal.h"

using namespace v7test;

namespace {

// The source picture in `format`, as ffmpeg lays it out (plane order and row
// order as the buffer keeps them: the cut works on stored rows).
Bytes SourceIn(int format, int width, int height) {
    // Format 0 makes FfmpegConvert take the pixel format from the name beside it, so the input is
    // read as rgb24, while the single output is chosen by number. The result list holds one entry
    // per output even when ffmpeg fails, so element 0 exists then too and is an empty buffer.
    return FfmpegConvert(TestPictureRgb(width, height), {0, "rgb24", width, height},
                         {{format, "", width, height}})[0];
}

// ffmpeg's crop of the same buffer.
Bytes FfmpegCrop(const Bytes& source, int format, int width, int height, int left, int top, int cw,
                 int ch) {
    // A new number for each call keeps the file pairs apart, so no call reads the output of an
    // earlier one.
    static int serial = 0;
    const std::string in = TempPath("crop-" + std::to_string(++serial));
    const std::string out = in + ".out";
    if (!WriteBytes(in, source)) return {};
    // The filter wants width, height, left, top in that order; the first row of the test gives
    // crop=100:100:10:0:exact=1. Without exact=1 ffmpeg rounds the rectangle to the chroma grid of
    // subsampled formats, and a different cut would be compared.
    const std::string crop = "crop=" + std::to_string(cw) + ":" + std::to_string(ch) + ":" +
                             std::to_string(left) + ":" + std::to_string(top) + ":exact=1";
    // Raw video has no header, so pixel format and size must stand before -i. Repeating the pixel
    // format for the output keeps ffmpeg from converting after the cut.
    if (!RunTool({"ffmpeg",
                  "-hide_banner",
                  "-loglevel",
                  "error",
                  "-y",
                  "-f",
                  "rawvideo",
                  "-pix_fmt",
                  FfmpegPixelFormat(format),
                  "-s",
                  std::to_string(width) + "x" + std::to_string(height),
                  "-i",
                  in,
                  "-vf",
                  crop,
                  "-pix_fmt",
                  FfmpegPixelFormat(format),
                  "-f",
                  "rawvideo",
                  out}))
        return {};
    return ReadBytes(out);
}

}  // namespace

// Each row cuts the same source with Crop and with ffmpeg and expects equal bytes. A failed ffmpeg
// run returns an empty buffer, which can't equal a cut of one byte or more, so it shows up as a
// failure and not as a pass.
TEST(CropPicture, CutsTheRectangleFfmpegCuts) {
    struct Row {
        int format, width, height, top, left, cropWidth, cropHeight;
        int bytes;  // written
    };
    // Rectangles respect the chroma grid: formats 1, 2, 3 and 5 use even offsets and sizes, format
    // 10 shares chroma only across columns and so may have top 3 and height 99, and formats such
    // as 6, 8 and 11 take odd values. The last row is the bottom right pixel, at 319, 239.
    const Row rows[] = {
        {1, 320, 240, 0, 10, 100, 100, 15000},
        {2, 320, 240, 20, 0, 64, 48, 4608},
        {3, 320, 240, 8, 20, 64, 32, 4096},
        {5, 320, 240, 0, 2, 318, 240, 152640},
        {6, 320, 240, 5, 7, 33, 17, 1683},
        {7, 320, 240, 4, 10, 0, 0, 310 * 236 * 4},  // no crop size: the rest of the picture
        {8, 320, 240, 1, 1, 10, 10, 200},
        {9, 320, 240, 0, 0, 320, 1, 960},
        {10, 320, 240, 3, 4, 100, 99, 19800},
        {11, 320, 240, 239, 319, 1, 1, 3},
    };
    CVelCropPicture crop;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const Bytes source = SourceIn(row.format, row.width, row.height);
        ASSERT_EQ(int64_t(source.size()), GetPictureSize(row.format, row.width, row.height));
        // ffmpeg needs a real size where Crop accepts 0, so the remainder is worked out here: the
        // format 7 row becomes 320 - 10 = 310 by 240 - 4 = 236.
        const int cw = row.cropWidth ? row.cropWidth : row.width - row.left;
        const int ch = row.cropHeight ? row.cropHeight : row.height - row.top;
        GuardedOutput out(row.bytes);
        // Crop takes top before left, while FfmpegCrop takes left before top. The row's own crop
        // size is passed, zeros included, so that Crop has to resolve them itself.
        ASSERT_TRUE(crop.Crop(out.data(), out.capacity(), source.data(), int(source.size()),
                              row.width, row.height, row.format, row.top, row.left, row.cropWidth,
                              row.cropHeight));
        EXPECT_TRUE(out.GuardIntact());
        const Bytes ours(out.data(), out.data() + row.bytes);
        EXPECT_EQ(ours,
                  FfmpegCrop(source, row.format, row.width, row.height, row.left, row.top, cw, ch));
    }
}

// Every case in the table starts from a valid call and spoils one argument, so a refusal can be
// traced to that argument. A refused cut must return false and leave the destination alone.
TEST(CropPicture, RefusesCutsOutsideThePictureAndBadArguments) {
    // 320 x 240 in 4:2:0 is 115200 bytes. The source is filled with 7 and the destination with
    // 0xEE, so a copied byte is recognisable.
    Bytes source(size_t(GetPictureSize(kPictureI420, 320, 240)), 7);
    Bytes dst(source.size(), 0xEE);
    CVelCropPicture crop;
    struct Row {
        const char* what;
        std::function<bool()> call;
    };
    const Row rows[] = {
        {"left + width one past",
         [&] {
             // 10 + 311 = 321, one column beyond the width of 320.
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 1, 0, 10, 311, 100);
         }},
        {"top + height one past",
         [&] {
             // 141 + 100 = 241, one row beyond the height of 240.
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 1, 141, 0, 100, 100);
         }},
        {"negative left",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 1, 0, -2, 100, 100);
         }},
        {"negative crop",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 1, 0, 2, -100, 100);
         }},
        {"format 12",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 12, 0, 2, 100, 100);
         }},
        {"format 0",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 0, 0, 2, 100, 100);
         }},
        {"null source",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), nullptr, int(source.size()), 320, 240, 1,
                              0, 2, 100, 100);
         }},
        {"source short",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()) - 1,
                              320, 240, 1, 0, 2, 100, 100);
         }},
        {"destination short",
         [&] {
             // A 100 x 100 cut in 4:2:0 needs 10000 + 5000 = 15000 bytes, so this capacity is one
             // short.
             return crop.Crop(dst.data(), 14999, source.data(), int(source.size()), 320, 240, 1, 0,
                              10, 100, 100);
         }},
        {"odd 4:2:0 width",
         [&] {
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              240, 1, 0, 10, 101, 100);
         }},
        {"odd packed left",
         [&] {
             // The height is 120 here because format 3 takes two bytes per pixel: 320 x 120 x 2 =
             // 76800 fits in the 115200 byte source, whereas 240 rows would need 153600 and be
             // refused for size before the odd offset mattered.
             return crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320,
                              120, 3, 0, 3, 100, 100);
         }},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(row.call()) << row.what;
        EXPECT_EQ(dst[0], 0xEE) << row.what;
    }
    // Neither an offset nor a crop size: true, nothing written.
    EXPECT_TRUE(crop.Crop(dst.data(), int(dst.size()), source.data(), int(source.size()), 320, 240,
                          1, 0, 0, 0, 0));
    EXPECT_EQ(dst[0], 0xEE);
}

// For each format the whole buffer is compared with a rule giving the expected byte at each index.
// Black here is luma 0 with chroma 127, or all zero for the RGB formats.
TEST(FillBlackPicture, WritesEachFormatsBlackAndNothingIntoAShortBuffer) {
    const int w = 8, h = 4;
    struct Row {
        int format;
        std::function<uint8_t(size_t index, size_t size)> expected;
    };
    // Planar 4:2:0 keeps luma in the first two thirds: of the 48 bytes for 8 x 4, bytes 0 to 31
    // are 0 and 32 to 47 are 127.
    auto twoThirds = [](size_t i, size_t n) { return uint8_t(i < n * 2 / 3 ? 0 : 127); };
    auto oddChroma = [](size_t i, size_t) { return uint8_t(i % 2 ? 127 : 0); };
    auto zero = [](size_t, size_t) { return uint8_t(0); };
    const Row rows[] = {
        {1, twoThirds},
        {2, twoThirds},
        {3, oddChroma},
        {4, oddChroma},
        {5, [](size_t i, size_t) { return uint8_t(i % 2 ? 0 : 127); }},
        {6, zero},
        {7, zero},
        {8, zero},
        {9, zero},
        {10, [](size_t i, size_t n) { return uint8_t(i < n / 2 ? 0 : 127); }},
        {11, [](size_t i, size_t n) { return uint8_t(i < n / 3 ? 0 : 127); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const size_t size = size_t(GetPictureSize(row.format, w, h));
        // The extra byte catches a write past the end. The filler 0x33 is neither 0 nor 127, so a
        // byte that was skipped can't pass for black.
        Bytes buffer(size + 1, 0x33);
        FillBlackPicture(buffer.data(), int(size), row.format, w, h);
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(buffer[i], row.expected(i, size)) << i;
        EXPECT_EQ(buffer[size], 0x33);
        // One byte too few must leave the buffer wholly untouched, not partly filled.
        Bytes shortBuffer(size - 1, 0x33);
        FillBlackPicture(shortBuffer.data(), int(shortBuffer.size()), row.format, w, h);
        EXPECT_EQ(shortBuffer, Bytes(size - 1, 0x33));
    }
    // A JPEG buffer and a null buffer are left alone.
    Bytes jpeg(size_t(GetPictureSize(kPictureMJPG, w, h)), 0x33);
    FillBlackPicture(jpeg.data(), int(jpeg.size()), kPictureMJPG, w, h);
    EXPECT_EQ(jpeg, Bytes(jpeg.size(), 0x33));
    // The size of 48 is right for this picture, which leaves the null pointer as the only reason
    // to stop; the check is that the call returns.
    FillBlackPicture(nullptr, 48, kPictureI420, w, h);
}
