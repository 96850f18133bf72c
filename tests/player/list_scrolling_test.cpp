// The scrolling that the player's drawn lists share, the feeder's waits and the rows' titles
// and layout, as plain functions without a window.
#include <gtest/gtest.h>

#include <chrono>

#include "controls/list_feeder.h"
#include "controls/list_scrolling.h"
#include "controls/owner_draw_list.h"

namespace {

using namespace player;

TEST(ListScrolling, TheScrollBarShowsOnlyForContentHigherThanTheList) {
    const ListScrollLayout fits = LayOutScrolledList(300, 400, 400, 15);
    EXPECT_FALSE(fits.bScrollBar);
    EXPECT_EQ(fits.panel, wxRect(0, 0, 300, 400));

    const ListScrollLayout tall = LayOutScrolledList(300, 400, 1000, 15);
    ASSERT_TRUE(tall.bScrollBar);
    EXPECT_EQ(tall.panel, wxRect(0, 0, 285, 400));
    EXPECT_EQ(tall.scrollBar, wxRect(285, 0, 15, 400));
    // trunc(100 / (1000 / 400.1 + 1)) = trunc(28.576)
    EXPECT_EQ(tall.nThumbSize, 28);
    EXPECT_EQ(ListThumbSize(1200, 400), 25);
}

TEST(ListScrolling, TheThumbFollowsTheOffsetAndIsZeroWhenTheContentFits) {
    struct Case {
        int offset, content, panel, thumb;
    };
    const Case cases[] = {
        {0, 1000, 400, 0},      {-300, 1000, 400, 50}, {-600, 1000, 400, 100},
        {-900, 1000, 400, 100},  // past the end (a row scrolled to the top near the end)
        {0, 400, 400, 0},       {-20, 300, 400, 0},    {0, 0, 400, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListThumbFromOffset(c.offset, c.content, c.panel), c.thumb)
            << c.offset << " of " << c.content << " in " << c.panel;
    }
}

TEST(ListScrolling, TheThumbAtTheEndAlignsTheLastRowAndTheFirstMoveBackOnlyLeavesTheBottom) {
    ListScrollBottomState scenes;
    ListScrollBottomState trims;
    // E = 600: position 50 asks for -300.
    EXPECT_EQ(ListOffsetFromThumb(50, 25, 1000, 400, 0, scenes), -300);
    EXPECT_FALSE(scenes.IsSet());
    // Reaching the end: exactly -E, whatever the position says.
    EXPECT_EQ(ListOffsetFromThumb(75, 25, 1000, 400, -300, scenes), -600);
    EXPECT_TRUE(scenes.IsSet());
    // The first move away from the bottom keeps the offset and clears the state ...
    EXPECT_EQ(ListOffsetFromThumb(60, 25, 1000, 400, -600, scenes), -600);
    EXPECT_FALSE(scenes.IsSet());
    // ... the next one scrolls.
    EXPECT_EQ(ListOffsetFromThumb(60, 25, 1000, 400, -600, scenes), -360);
    // Each kind of list has its own state.
    EXPECT_FALSE(trims.IsSet());
    EXPECT_EQ(ListOffsetFromThumb(10, 25, 1000, 400, 0, trims), -60);
}

TEST(ListScrolling, TheWheelStopsAtTheLastRowAndAtTheFirst) {
    EXPECT_EQ(ListOffsetFromWheel(0, -120, 1000, 400), -120);
    EXPECT_EQ(ListOffsetFromWheel(-500, -120, 1000, 400), -600);
    EXPECT_EQ(ListOffsetFromWheel(-600, -120, 1000, 400), -600);
    EXPECT_EQ(ListOffsetFromWheel(-60, 120, 1000, 400), 0);
    EXPECT_EQ(ListOffsetFromWheel(0, 120, 1000, 400), 0);
    EXPECT_EQ(ListOffsetFromWheel(0, -120, 300, 400), 0);  // content that fits does not move
}

TEST(ListScrolling, ARowIsFullyVisibleOnlyWhollyInsideTheView) {
    EXPECT_TRUE(IsRowFullyVisible(20, 220, 0, 400));
    EXPECT_FALSE(IsRowFullyVisible(300, 500, 0, 400));
    EXPECT_TRUE(IsRowFullyVisible(300, 500, -100, 400));
    EXPECT_FALSE(IsRowFullyVisible(20, 220, -21, 400));
}

TEST(ListFeederWaits, TheWaitAfterATickShortensAsTheRecordsRunOut) {
    struct Case {
        int pending;
        long ms;
    };
    const Case cases[] = {{5000, 1000}, {201, 1000}, {200, 500}, {101, 500},
                          {100, 200},   {51, 200},   {50, 20},   {1, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(ListFeeder::WaitForPending(c.pending).count(), c.ms) << c.pending;
    EXPECT_EQ(ListFeeder::kFirstWait.count(), 1500);
}

// Seven pixels a character.
int FixedWidth(const wxString& text) { return 7 * static_cast<int>(text.length()); }

TEST(OwnerDrawRowTitle, RowsAreNumberedFromOneAndLongTitlesAreCutWithDots) {
    EXPECT_EQ(OwnerDrawRowTitle(0, "", 200, FixedWidth), "1. Scene 1");
    EXPECT_EQ(OwnerDrawRowTitle(2, "Intro", 200, FixedWidth), "3. Intro");
    // "1. " + 40 characters does not fit before 200 - 30: 10 + 7n <= 170 holds up to n = 22.
    const wxString cut = OwnerDrawRowTitle(0, wxString('x', 40), 200, FixedWidth);
    EXPECT_TRUE(cut.EndsWith("...")) << cut;
    EXPECT_EQ(cut.length(), 22u);
    EXPECT_LE(10 + FixedWidth(cut), 200 - 30);
    // A title that just fits is kept whole.
    EXPECT_EQ(OwnerDrawRowTitle(0, wxString('y', 19), 200, FixedWidth), "1. " + wxString('y', 19));
    // Nothing fits: the dots alone.
    EXPECT_EQ(OwnerDrawRowTitle(0, "Intro", 30, FixedWidth), "...");
}

TEST(OwnerDrawRowLayout, TheRowHoldsTheBandTheThumbnailAndTheDescriptionLines) {
    const auto measure = [](const wxString& text, int& width, int& height, int& descent) {
        width = FixedWidth(text);
        height = 13;
        descent = 3;
    };
    const OwnerDrawRowLayout row =
        LayOutOwnerDrawRow(280, wxSize(240, 180), "Duration: 00:00:12 \nsecond", measure);
    EXPECT_EQ(row.thumbnail, wxSize(192, 144));
    EXPECT_EQ(row.thumbnailAt, wxPoint((280 - 192) / 2, 25));
    ASSERT_EQ(row.lines.size(), 2u);
    EXPECT_EQ(row.lines[0].y, 15 + 10 + 144 + 10);
    EXPECT_EQ(row.lines[1].y, 15 + 10 + 144 + 10 + 16);
    EXPECT_EQ(row.nHeight, 10 + 15 + 10 + 144 + 32 + 10);
    EXPECT_EQ(row.minimum, wxSize(20 + 192, 10 + 10 + 15 + 10 + 32 + 144));

    const OwnerDrawRowLayout plain = LayOutOwnerDrawRow(280, wxSize(), "", measure);
    EXPECT_EQ(plain.thumbnail, wxSize(0, 0));
    EXPECT_TRUE(plain.lines.empty());
    EXPECT_EQ(plain.nHeight, 10 + 15 + 10);
}

}  // namespace
