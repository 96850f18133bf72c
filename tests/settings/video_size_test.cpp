// The number fields of the settings pages and the video width shown beside a height.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "video_size.h"

namespace {

struct NumberCase {
    const char* szText;
    int nExpected;
};

// The test framework finds PrintTo through the namespace of its argument, so it must stay beside
// the type. The quotes keep empty and blank texts visible in a failure message.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << '"' << c.szText << '"'; }

class FieldNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FieldNumber, IsTheDecimalIntegerAtTheStartOrZero) {
    EXPECT_EQ(ReadFieldNumber(GetParam().szText), GetParam().nExpected);
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is not a
// digit. The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an
// int.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldNumber,
    ::testing::Values(NumberCase{"256", 256}, NumberCase{"300kbps", 300}, NumberCase{"12abc", 12},
                      NumberCase{"  42", 42}, NumberCase{"\t7 fps", 7}, NumberCase{"+15", 15},
                      NumberCase{"-20", -20}, NumberCase{"007", 7}, NumberCase{"", 0},
                      NumberCase{"   ", 0}, NumberCase{"abc", 0}, NumberCase{"- 5", 0},
                      NumberCase{"+-5", 0}, NumberCase{"x12", 0},
                      NumberCase{"2147483647", 2147483647},
                      NumberCase{"-2147483648", -2147483647 - 1},
                      // Numbers that do not fit 32 bits read as 0, however long.
                      NumberCase{"2147483648", 0}, NumberCase{"-2147483649", 0},
                      NumberCase{"99999999999999999999999999999999", 0}));

struct WidthCase {
    int nHeight;
    double dRatio;
    // The capped case expects 1000000000000000, which needs a 64-bit long.
    long nWidth;
};

void PrintTo(const WidthCase& c, std::ostream* out) { *out << c.nHeight << " at " << c.dRatio; }

class VideoWidth : public ::testing::TestWithParam<WidthCase> {};

// The quotient is cut to a whole number before its remainder is added: 100 / 0.75 gives 133, and
// 133 mod 4 is 1, hence 134. The sum need not be a multiple of 4.
TEST_P(VideoWidth, AddsTheRemainderByFourAndNeverGoesNegative) {
    EXPECT_EQ(VideoWidthForHeight(GetParam().nHeight, GetParam().dRatio), GetParam().nWidth);
}

// The capped quotient is divisible by 4, so its remainder adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, VideoWidth,
    ::testing::Values(
        // 4:3, as the Slide Recording page always computes it.
        WidthCase{480, 0.75, 640}, WidthCase{720, 0.75, 960}, WidthCase{1080, 0.75, 1440},
        WidthCase{600, 0.75, 800}, WidthCase{100, 0.75, 134}, WidthCase{28, 0.75, 38},
        WidthCase{8, 0.75, 12}, WidthCase{0, 0.75, 0}, WidthCase{-480, 0.75, 0},
        WidthCase{-1, 0.75, 0},
        // A 1920 by 1080 screen: 480 / 0.5625 = 853, plus 853 mod 4.
        WidthCase{480, 0.5625, 854}, WidthCase{600, 0.5625, 1068}, WidthCase{24, 0.5625, 44},
        // A ratio that is not positive counts as 4:3; a huge quotient stays defined.
        WidthCase{480, 0.0, 640}, WidthCase{480, -1.0, 640},
        WidthCase{2147483647, 1e-300, 1000000000000000}));

TEST(ScreenRatio, IsHeightOverWidthOrFourToThreeWithoutAMeasure) {
    EXPECT_DOUBLE_EQ(HeightToWidthRatio(1920, 1080), 0.5625);
    EXPECT_DOUBLE_EQ(HeightToWidthRatio(1024, 768), 0.75);
    // An upright screen gives a ratio above 1, which is not limited.
    EXPECT_DOUBLE_EQ(HeightToWidthRatio(1080, 1920), 1920.0 / 1080.0);
    // One side that is zero or negative is enough for the 4:3 default. The first entry names the
    // pair type so that the others can be plain braces.
    for (const auto& [width, height] :
         {std::pair{0, 768}, {1024, 0}, {-5, 768}, {1024, -5}, {0, 0}}) {
        EXPECT_DOUBLE_EQ(HeightToWidthRatio(width, height), 0.75) << width << "x" << height;
    }
}

}  // namespace
