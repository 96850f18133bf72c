// The marks on recorded video: the watermark laid over a picture in each place, measured
// against ffmpeg's overlay of the same logo on the same picture; logo names full of the
// filter language's punctuation; and the banner's two sizes, its colours, and its stamp
// in the corner of a coded picture as a decoder sees it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor_trace.h"
#include "media/picture/picture_format.h"
#include "media/video_codec/video_encoder.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "recorder/vel_media_source.h"
#include "recorder/vel_watermark.h"
#include "test_paths.h"

namespace {

using v7test::Bytes;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A 32 × 32 PNG logo, partly transparent.
const std::string& Logo() {
    static const std::string path = [] {
        const std::string out = v7test::TempPath("logo.png");
        v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc=size=32x32:rate=1", "-vf", "format=rgba,colorchannelmixer=aa=0.7",
                         "-frames:v", "1", out});
        return out;
    }();
    return path;
}

Bytes Grey(int format) {
    if (format == kPictureI420) {
        return Bytes(size_t(kWidth) * kHeight * 3 / 2, 128);
    }
    return Bytes(size_t(GetPictureSize(format, kWidth, kHeight)), 128);
}

// ffmpeg's overlay of `logo` on the grey picture (top-down, ffmpeg's pixel format `pixel`).
Bytes Reference(const std::string& pixel, const Bytes& grey, const std::string& logo,
                const std::string& args) {
    const std::string in = v7test::TempPath("grey_" + pixel + ".raw");
    const std::string out = v7test::TempPath("overlay_" + pixel + ".raw");
    v7test::WriteBytes(in, grey);
    if (!v7test::RunTool({"ffmpeg",
                          "-v",
                          "error",
                          "-y",
                          "-f",
                          "rawvideo",
                          "-pix_fmt",
                          pixel,
                          "-s",
                          "320x240",
                          "-i",
                          in,
                          "-i",
                          logo,
                          "-filter_complex",
                          "[0][1]overlay=" + args,
                          "-frames:v",
                          "1",
                          "-f",
                          "rawvideo",
                          "-pix_fmt",
                          pixel,
                          out}))
        return {};
    return v7test::ReadBytes(out);
}

// Whether the 32 × 32 block at (x, y) of the luma plane differs from the grey.
bool Marked(const Bytes& picture, int x, int y) {
    int differing = 0;
    for (int row = y; row < y + 32; ++row)
        for (int col = x; col < x + 32; ++col)
            differing += picture[size_t(row) * kWidth + col] != 128;
    return differing > 200;
}

TEST(Watermark, EachPositionPutsTheLogoWhereFfmpegsOverlayDoes) {
    ASSERT_FALSE(v7test::ReadBytes(Logo()).empty());
    struct Case {
        int position;
        int x, y;  // the logo's corner
    } cases[] = {
        {1, kWidth - 32, 0},
        {2, 0, kHeight - 32},
        {3, kWidth - 32, kHeight - 32},
        {4, kWidth / 2 - 16, kHeight / 2 - 16},
        {0, 0, 0},
        {5, 0, 0},
    };
    for (const Case& c : cases) {
        const int kind = CVelMediaSource::WatermarkKind(c.position);
        v7test::TraceLines trace;
        CVelWaterMarkFromFile watermark;
        Bytes picture = Grey(kPictureI420);
        ASSERT_TRUE(
            watermark.Apply(kind, kHeight, picture.data(), kWidth, kPictureI420, Logo().c_str()))
            << c.position;
        const Bytes reference = Reference("yuv420p", Grey(kPictureI420), Logo(),
                                          CVelWaterMarkFromFile::OverlayArguments(kind));
        ASSERT_EQ(picture.size(), reference.size());
        EXPECT_GE(v7test::PicturePsnr(reference, picture), 50.0) << "position " << c.position;
        EXPECT_TRUE(Marked(picture, c.x, c.y)) << "position " << c.position;
        const bool topLeft = c.x == 0 && c.y == 0;
        EXPECT_EQ(topLeft, Marked(picture, 0, 0)) << "position " << c.position;
        // The graph stays for the next picture.
        Bytes second = Grey(kPictureI420);
        ASSERT_TRUE(
            watermark.Apply(kind, kHeight, second.data(), kWidth, kPictureI420, Logo().c_str()));
        EXPECT_EQ(picture, second);
        // One graph for both pictures, of the source, the logo, the overlay and the sink.
        EXPECT_EQ(1, trace.Count("recorder: Watermark: a graph of "));
        EXPECT_EQ(
            1, trace.Count("recorder: Watermark: a graph of 4 filters lays file:" + Logo() +
                           " at " + CVelWaterMarkFromFile::OverlayArguments(kind) + " on 320x240"))
            << "position " << c.position;
    }
}

// Pictures stored bottom-up keep the logo at the top right of what is seen.
TEST(Watermark, ABottomUpPictureIsMarkedAsItIsSeen) {
    CVelWaterMarkFromFile watermark;
    Bytes picture = Grey(kPictureRGB24);
    ASSERT_TRUE(watermark.Apply(2, kHeight, picture.data(), kWidth, kPictureRGB24, Logo().c_str()));
    const Bytes reference = Reference("bgr24", Grey(kPictureRGB24), Logo(), "main_w-overlay_w:0:0");
    ASSERT_FALSE(reference.empty());
    EXPECT_GE(v7test::PicturePsnr(reference, v7test::FlipRows(picture, kHeight)), 50.0);
}

// The file is the movie source's option: quotes, semicolons, brackets, commas and colons
// in its name are only a name.
TEST(Watermark, PunctuationInTheLogosPathAddsNoFilters) {
    const std::string folder = v7test::TempPath("names");
    ::mkdir(folder.c_str(), 0700);
    const Bytes logo = v7test::ReadBytes(Logo());
    ASSERT_FALSE(logo.empty());
    const std::string odd = folder + "/a'b;c[d],e:f.png";
    ASSERT_TRUE(v7test::WriteBytes(odd, logo));
    CVelWaterMarkFromFile watermark;
    Bytes picture = Grey(kPictureI420);
    ASSERT_TRUE(watermark.Apply(0, kHeight, picture.data(), kWidth, kPictureI420, odd.c_str()));
    EXPECT_TRUE(Marked(picture, 0, 0));

    // A name that would end the quoted file name and add a second source in a filter
    // description: only the file of exactly that name is opened.
    const std::string attack = "x.png',movie=/etc/hostname";
    Bytes untouched = Grey(kPictureI420);
    ::chdir(folder.c_str());
    CVelWaterMarkFromFile missing;
    EXPECT_FALSE(missing.Apply(0, kHeight, untouched.data(), kWidth, kPictureI420, attack.c_str()));
    EXPECT_EQ(Grey(kPictureI420), untouched);
    // Once a file of exactly that name (below the working folder) exists, it is the logo.
    ::mkdir((folder + "/x.png',movie=").c_str(), 0700);
    ::mkdir((folder + "/x.png',movie=/etc").c_str(), 0700);
    ASSERT_TRUE(v7test::WriteBytes(folder + "/" + attack, logo));
    v7test::TraceLines trace;
    CVelWaterMarkFromFile present;
    EXPECT_TRUE(present.Apply(0, kHeight, untouched.data(), kWidth, kPictureI420, attack.c_str()));
    EXPECT_EQ(1, trace.Count("recorder: Watermark: a graph of 4 filters lays file:"));
    // The same logo in the same place, and nothing else laid over it.
    EXPECT_EQ(picture, untouched);
    ::chdir("/");

    // A format the watermark does not take, or no file, leaves the picture alone.
    Bytes other = Grey(kPictureI420);
    EXPECT_FALSE(
        CVelWaterMarkFromFile().Apply(0, kHeight, other.data(), kWidth, 12, Logo().c_str()));
    EXPECT_FALSE(CVelWaterMarkFromFile().Apply(0, kHeight, other.data(), kWidth, kPictureI420, ""));
    EXPECT_FALSE(
        ApplyWatermark(nullptr, 0, kHeight, other.data(), kWidth, kPictureI420, Logo().c_str()));
    EXPECT_EQ(Grey(kPictureI420), other);
}

struct Rgb {
    int r, g, b;
};

Rgb PixelOf(const Bytes& bgra, int width, int x, int y) {
    const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    return {p[2], p[1], p[0]};
}

void KeepPng(const Bytes& bgra, int width, int height, const std::string& name) {
    const std::string dir = v7test::ArtifactDir("recorder");
    v7test::RunTool({"mkdir", "-p", dir});
    const std::string raw = v7test::TempPath(name + ".bgra");
    v7test::WriteBytes(raw, bgra);
    v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                     std::to_string(width) + "x" + std::to_string(height), "-i", raw, "-frames:v",
                     "1", dir + "/" + name + ".png"});
}

TEST(Banner, ItsSizeFollowsTheCaptureWidthAndItsTextIsDarkBlueOnGrey) {
    struct Case {
        bool large;
        int width, height, font;
    } cases[] = {{true, 260, 76, 24}, {false, 160, 40, 12}};
    for (const Case& c : cases) {
        Bytes bgra;
        const VelBanner banner = DrawBanner(c.large, &bgra);
        ASSERT_EQ(c.width, banner.width);
        ASSERT_EQ(c.height, banner.height);
        ASSERT_EQ(size_t(c.width) * c.height * 3 / 2, banner.picture.size());
        ASSERT_EQ(size_t(c.width) * c.height * 4, bgra.size());
        KeepPng(bgra, c.width, c.height,
                "banner_" + std::to_string(c.width) + "x" + std::to_string(c.height));
        // The background at the corners.
        for (auto [x, y] : {std::pair{0, 0}, {c.width - 1, 0}, {c.width - 1, c.height - 1}}) {
            const Rgb p = PixelOf(bgra, c.width, x, y);
            EXPECT_EQ(192, p.r);
            EXPECT_EQ(192, p.g);
            EXPECT_EQ(192, p.b);
        }
        // Each of the three lines has pixels of the text colour itself.
        const int rows[3] = {2, c.font + 3, 2 * c.font + 2};
        for (int line = 0; line < 3; ++line) {
            int text = 0;
            for (int y = rows[line]; y < std::min(rows[line] + c.font, c.height); ++y)
                for (int x = 0; x < c.width; ++x) {
                    const Rgb p = PixelOf(bgra, c.width, x, y);
                    text += p.r == 0 && p.g == 0 && p.b == 160;
                }
            EXPECT_GT(text, c.font) << "line " << line << " of " << c.width;
        }
        // In I420: the grey's luma behind, the dark text's in front.
        int darkest = 255;
        for (int i = 0; i < c.width * c.height; ++i)
            darkest = std::min<int>(darkest, banner.picture[size_t(i)]);
        EXPECT_NEAR(banner.picture[size_t(c.width) * (c.height - 1)], 181, 3);
        EXPECT_LT(darkest, 50);
    }
}

// A picture coded with the banner and decoded by ffmpeg shows the banner in its corner.
TEST(Banner, TheEncoderStampsItIntoTheCornerOfEveryPicture) {
    const VelBanner banner = DrawBanner(false);
    CVideoEncoder* encoder = CreateVideoEncoder(2);
    ASSERT_NE(nullptr, encoder);
    encoder->SetStorageOptions(true, false);
    ASSERT_TRUE(encoder->Open(kWidth, kHeight, 512, kPictureI420, 15, 2, 2, true, 0, 0));
    encoder->SetBanner(banner.picture.data(), banner.width, banner.height);
    const Bytes grey = Grey(kPictureI420);
    Bytes stream;
    Bytes output(1 << 20);
    for (int i = 0; i < 5; ++i) {
        int type = 3;
        const int coded =
            encoder->Encode(grey.data(), int(grey.size()), output.data(), int(output.size()), type);
        ASSERT_GE(coded, 0);
        stream.insert(stream.end(), output.begin(), output.begin() + coded);
    }
    encoder->Close();
    DestroyVideoEncoder(encoder);
    const std::string h264 = v7test::TempPath("banner.h264");
    const std::string yuv = v7test::TempPath("banner.yuv");
    ASSERT_TRUE(v7test::WriteBytes(h264, stream));
    ASSERT_TRUE(v7test::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "h264", "-i", h264, "-f",
                                 "rawvideo", "-pix_fmt", "yuv420p", yuv}));
    const Bytes decoded = v7test::ReadBytes(yuv);
    const size_t pictureBytes = size_t(kWidth) * kHeight * 3 / 2;
    ASSERT_EQ(5 * pictureBytes, decoded.size());
    for (int n = 0; n < 5; ++n) {
        const uint8_t* picture = &decoded[n * pictureBytes];
        Bytes corner;
        Bytes below;
        for (int y = 0; y < banner.height; ++y)
            corner.insert(corner.end(), picture + y * kWidth, picture + y * kWidth + banner.width);
        const uint8_t* u = picture + kWidth * kHeight;
        for (int y = 0; y < banner.height / 2; ++y)
            corner.insert(corner.end(), u + y * kWidth / 2, u + y * kWidth / 2 + banner.width / 2);
        Bytes expected(banner.picture.begin(),
                       banner.picture.begin() + banner.width * banner.height);
        const uint8_t* bu = banner.picture.data() + banner.width * banner.height;
        expected.insert(expected.end(), bu, bu + banner.width * banner.height / 4);
        EXPECT_GE(v7test::PicturePsnr(expected, corner), 35.0) << "picture " << n;
        // Beside the banner the picture is still grey.
        EXPECT_NEAR(picture[100 * kWidth + 250], 128, 3);
    }
}

// Without a banner, or with one larger than the picture, nothing breaks.
TEST(Banner, ALargerBannerIsClippedToThePicture) {
    const VelBanner banner = DrawBanner(true);
    CVideoEncoder* encoder = CreateVideoEncoder(2);
    ASSERT_NE(nullptr, encoder);
    ASSERT_TRUE(encoder->Open(160, 64, 256, kPictureI420, 15, 2, 2, true, 0, 0));
    encoder->SetBanner(banner.picture.data(), banner.width, banner.height);
    EXPECT_TRUE(encoder->HasBanner());
    const Bytes grey(size_t(160) * 64 * 3 / 2, 128);
    Bytes output(1 << 20);
    int type = 3;
    EXPECT_GT(
        encoder->Encode(grey.data(), int(grey.size()), output.data(), int(output.size()), type), 0);
    encoder->SetBanner(nullptr, 0, 0);
    EXPECT_FALSE(encoder->HasBanner());
    encoder->Close();
    DestroyVideoEncoder(encoder);
}

}  // namespace
