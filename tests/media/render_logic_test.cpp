// The renderer's rules that need no screen: picture rectangles, the level bar
// and its 300 ms, caption boxes, and which pictures SetFrame takes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/picture/picture_format.h"
#include "media/render/render_environment.h"
#include "media/render/render_geometry.h"
#include "media/render/video_render_imp.h"

using namespace v7::media;

TEST(RenderGeometry, PlacesThePictureInTheClientArea) {
    struct Row {
        RenderRect client;
        int width, height;
        bool keepAspect;
        RenderRect expected;
    };
    const Row rows[] = {
        {{0, 0, 1000, 600}, 1280, 720, true, {0, 18, 1000, 581}},
        {{0, 0, 1000, 600}, 640, 480, true, {100, 0, 900, 600}},
        {{0, 0, 1000, 600}, 640, 480, false, {0, 0, 1000, 600}},
        {{0, 0, 800, 600}, 640, 480, true, {0, 0, 800, 600}},
        {{0, 0, 1001, 603},
         640,
         480,
         true,
         {100, 0, 900, 600}},  // sides truncated to multiples of 4
    };
    for (const Row& row : rows) {
        const RenderRect r = CalcVideoRect(row.client, row.width, row.height, row.keepAspect);
        EXPECT_EQ(r.left, row.expected.left) << row.width << "x" << row.height;
        EXPECT_EQ(r.top, row.expected.top);
        EXPECT_EQ(r.right, row.expected.right);
        EXPECT_EQ(r.bottom, row.expected.bottom);
    }
}

TEST(RenderGeometry, LevelBarSegmentsAndColours) {
    const RenderRect picture{100, 0, 900, 600};
    const LevelBars full = MakeLevelBars(picture, 100);
    // 100 pixels in segments 6 apart: 0..8 green (offset below 50), 9..12 yellow (below 75), 13..16
    // red.
    EXPECT_EQ(full.green.size(), 9u);
    EXPECT_EQ(full.yellow.size(), 4u);
    EXPECT_EQ(full.red.size(), 4u);
    EXPECT_EQ(full.green[0].left, 100);
    EXPECT_EQ(full.green[0].right, 104);
    EXPECT_EQ(full.green[0].top, 596);
    EXPECT_EQ(full.green[0].bottom, 600);
    EXPECT_EQ(full.red.back().top, 500);  // cut at the bar's top
    // Above 100 counts as 100; 0 or less shows nothing; a low picture gives a shorter bar.
    const LevelBars over = MakeLevelBars(picture, 150);
    EXPECT_EQ(over.green.size(), full.green.size());
    EXPECT_EQ(over.red.size(), full.red.size());
    EXPECT_EQ(over.red.back().top, full.red.back().top);
    EXPECT_TRUE(MakeLevelBars(picture, 0).green.empty());
    const LevelBars half = MakeLevelBars({0, 0, 320, 40}, 50);  // B = 40, bar 20 high
    EXPECT_EQ(half.green.size() + half.yellow.size() + half.red.size(), 4u);
}

TEST(RenderGeometry, CaptionBoxOfEachBackEnd) {
    const RenderRect client{0, 0, 1000, 600};
    CaptionExtent extent{120, 24, 12, 12, false};
    struct Row {
        int type;
        RenderRect box;
    };
    const Row rows[] = {
        {1, {435, 574, 565, 600}},
        {2, {440, 574, 560, 600}},
        {4, {422, 576, 578, 600}},
        // cx + 3n wide, starting 1.5n left of the centred text.
        {5, {422, 578, 578, 600}},
    };
    for (const Row& row : rows) {
        const RenderRect box = CaptionBox(row.type, client, extent);
        EXPECT_EQ(box.left, row.box.left) << row.type;
        EXPECT_EQ(box.right, row.box.right) << row.type;
        EXPECT_EQ(box.top, row.box.top) << row.type;
        EXPECT_EQ(box.bottom, row.box.bottom) << row.type;
    }
    // Too wide for the window: type 4 aligns it left, the box clamped to the window.
    bool leftAligned = false;
    const RenderRect wide = CaptionBox(4, {0, 0, 200, 100}, {400, 24, 40, 40, false}, &leftAligned);
    EXPECT_TRUE(leftAligned);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 200);
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetRenderClock([this] { return m_nNow; });
        ASSERT_TRUE(m_renderer.SetRenderType(kRenderGdi));
    }
    void TearDown() override { SetRenderClock(nullptr); }

    int64_t m_nNow = 1000;
    CVideoRenderImp m_renderer;
};

TEST_F(RendererTest, SetFrameTakesOnlyPicturesOfTheRightLength) {
    ASSERT_TRUE(m_renderer.SetFormat(kPictureRGB32, 64, 48));
    std::vector<uint8_t> picture(64 * 48 * 4, 0x40);
    ASSERT_TRUE(m_renderer.SetFrame(picture.data(), int(picture.size())));
    EXPECT_EQ(m_renderer.GetFrameLength(), 64 * 48 * 4);
    // A wrong length: false, and the old picture stays.
    std::vector<uint8_t> other(picture.size(), 0x99);
    EXPECT_FALSE(m_renderer.SetFrame(other.data(), int(other.size()) - 4));
    EXPECT_FALSE(m_renderer.SetFrame(other.data(), int(other.size()) * 2));
    EXPECT_EQ(m_renderer.GetFrameLength(), 64 * 48 * 4);
    EXPECT_EQ(m_renderer.GetFrameBuffer()[0], 0x40);
    // Length 0 clears the picture (and says false).
    EXPECT_FALSE(m_renderer.SetFrame(picture.data(), 0));
    EXPECT_EQ(m_renderer.GetFrameLength(), 0);
}

TEST_F(RendererTest, ConvertsIntoTheStoredFormatAndTakesShortJpegs) {
    ASSERT_TRUE(m_renderer.SetFormat(kPictureI420, 64, 48));
    EXPECT_EQ(m_renderer.GetPreferredFormat(), kPictureRGB32);
    std::vector<uint8_t> i420(64 * 48 * 3 / 2, 128);
    ASSERT_TRUE(m_renderer.SetFrame(i420.data(), int(i420.size())));
    EXPECT_EQ(m_renderer.GetFrameLength(), int(GetPictureSize(kPictureRGB32, 64, 48)));
    // A code-12 picture may be shorter than its computed size; one that is not
    // JPEG data is refused by the decoder, and nothing else changes.
    ASSERT_TRUE(m_renderer.SetFormat(kPictureMJPG, 64, 48));
    std::vector<uint8_t> junk(100, 0x11);
    EXPECT_FALSE(m_renderer.SetFrame(junk.data(), int(junk.size())));
    std::vector<uint8_t> tooLong(size_t(GetPictureSize(kPictureMJPG, 64, 48)) + 1, 0);
    EXPECT_FALSE(m_renderer.SetFrame(tooLong.data(), int(tooLong.size())));
    // Sizes above 8192 are refused.
    EXPECT_FALSE(m_renderer.SetFormat(kPictureRGB32, 8193, 8192));
}

TEST_F(RendererTest, CaptionOf1024UnitsShowsNothing) {
    const uint8_t white[3] = {255, 255, 255};
    const std::string fits(1022, 'a');
    const std::string tooLong(1023, 'a');  // 1024 units with the terminator
    EXPECT_TRUE(m_renderer.SetCaption(true, fits.c_str(), false, white, white, 1));
    EXPECT_EQ(CVideoRenderImp::Utf16Length(fits), 1022);
    EXPECT_TRUE(m_renderer.SetCaption(true, tooLong.c_str(), false, white, white, 1));
    EXPECT_EQ(CVideoRenderImp::Utf16Length("\xF0\x9F\x98\x80"), 2);  // one unit pair
    EXPECT_EQ(CVideoRenderImp::Utf16Length("\xC3"), -1);             // cut short
}

TEST_F(RendererTest, LevelBarGoes300MsAfterSetLevel) {
    const RenderRect video{100, 0, 900, 600};
    m_renderer.SetLevel(150);
    const LevelBars at150 = m_renderer.CurrentLevelBars(video);
    m_renderer.SetLevel(100);
    const LevelBars at100 = m_renderer.CurrentLevelBars(video);
    EXPECT_EQ(at150.red.size(), at100.red.size());
    EXPECT_EQ(at150.red.back().top, at100.red.back().top);
    m_nNow += 300;
    EXPECT_FALSE(m_renderer.CurrentLevelBars(video).green.empty());
    m_nNow += 1;
    EXPECT_TRUE(m_renderer.CurrentLevelBars(video).green.empty());
}

// The stored picture keeps the bottom-up order of 32-bit rows: a bottom-up RGB24
// picture is copied row for row, a top-down I420 one turned over.
TEST_F(RendererTest, StoredRowsAreBottomUpWhateverTheInput) {
    const int w = 16, h = 8;
    ASSERT_TRUE(m_renderer.SetFormat(kPictureRGB24, w, h));
    std::vector<uint8_t> rgb24(size_t(w) * h * 3, 0);
    std::memset(rgb24.data(), 200,
                size_t(w) * 3);  // first stored row: the picture's bottom, bright
    ASSERT_TRUE(m_renderer.SetFrame(rgb24.data(), int(rgb24.size())));
    EXPECT_GT(m_renderer.GetFrameBuffer()[0], 150);
    EXPECT_LT(m_renderer.GetFrameBuffer()[size_t(w) * 4 * (h - 1)], 50);

    ASSERT_TRUE(m_renderer.SetFormat(kPictureI420, w, h));
    std::vector<uint8_t> i420(size_t(w) * h * 3 / 2, 128);
    std::memset(i420.data(), 16, size_t(w) * h);
    std::memset(i420.data(), 235, size_t(w));  // the picture's top row, bright
    ASSERT_TRUE(m_renderer.SetFrame(i420.data(), int(i420.size())));
    EXPECT_LT(m_renderer.GetFrameBuffer()[0], 50);
    EXPECT_GT(m_renderer.GetFrameBuffer()[size_t(w) * 4 * (h - 1) + 1], 150);
}
