// The video size, frame-rate and bit-rate policy: its tables per layout and
// quality tier (the "1 + 5" cells over stand-in rooms of two and three), the
// quality ladder that fits a size to the device and to the bandwidth cap,
// the supported-size cache and the engine calls read from the stand-in's
// journal; and the capture-device use list.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic_test_env.h"
#include "logic/cmd_args.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "logic/view_model.h"

namespace {

using conference_engine::SimulatedEngine;
using D = ConfCommandDistributor;

// Expected sizes are built with the class's own two packings, so a test names a width and height
// and not a raw number. The two are not interchangeable: GetVideoMode answers in the Mode form,
// while the ladder, the size cache and the slide tables work in the Cap form.
constexpr int32_t Mode(int w, int h) { return D::ModeSize(w, h); }
constexpr int32_t Cap(int w, int h) { return D::CaptureSize(w, h); }

// Hands out the session by reference, so a setter called on it changes what the next distributor
// call reads. Fetch it anew each time instead of keeping the reference, since TearDown releases
// the holder.
meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// The distributor takes its input from process-wide singletons and a static size cache, so the
// fixture has to clean these around each test. Without that, a "ZEL" session or a filled cache
// would leak into the next test's expectations.
class DistributorTest : public ::testing::Test {
protected:
    // A member and not a local of Enter, because it has to stay alive until TearDown unregisters
    // it.
    logic_test::SilentModel m_misc;
    void SetUp() override {
        // Taking the assertions also empties the list, so a later count covers just what was
        // raised since the last take.
        logic_test::TakeAssertions();
        D::ResetSizeCache();
    }
    void TearDown() override {
        // Unregistered while the model still exists and before the mediator is released, so that
        // no registration outlives the object it points to.
        ConfUIModelMediator::Instance()->UnregisterModel(kMiscPanelModelId, &m_misc);
        D::ResetSizeCache();
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        // Drops the session and general settings a test changed, such as HD mode, maximum speed or
        // rotation.
        meetingdesk::ConfigHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
        // Drops what the test or the clean-up itself raised, so it is not counted against the next
        // test.
        logic_test::TakeAssertions();
    }

    // The engine started and entered with the local host 9 and `others`
    // further participants.
    SimulatedEngine& Enter(int others = 0) {
        // Others join as users 20, 21 and so on, so the room holds others + 1 people: Enter(2)
        // gives users 9, 20 and 21.
        SimulatedEngine& engine = logic_test::EnterAsLocalHost(&m_misc);
        for (int i = 0; i < others; ++i)
            engine.Join(static_cast<uint16_t>(20 + i), "Guest " + std::to_string(i));
        // The engine has to be idle before the journal is cleared. Otherwise a join still in
        // progress could write its calls afterwards and upset the counts in the tests.
        EXPECT_TRUE(engine.WaitIdle());
        engine.Journal().Clear();
        return engine;
    }
};

// ---- The tables per tier ------------------------------------------------------

struct TableRow {
    // One layout's expected cells. Both arrays are indexed by quality tier 0 to 4, and entry i of
    // one belongs with entry i of the other.
    int layout;
    int32_t size[5];
    int kbps[5];
};

// The names carry the width alone. Sizes up to 960 are 4:3, while 1280 and 1920 are 16:9, so the
// step from k960 to k1280 keeps the height of 720.
const int32_t k240 = Mode(240, 180), k320 = Mode(320, 240), k480 = Mode(480, 360),
              k640 = Mode(640, 480), k800 = Mode(800, 600), k960 = Mode(960, 720),
              k1280 = Mode(1280, 720), k1920 = Mode(1920, 1080);

// Every layout whose cells do not depend on the room.
const TableRow kRows[] = {
    {10301, {k320, k320, k320, k320, k320}, {128, 128, 128, 128, 128}},
    {10302, {k240, k240, k240, k240, k480}, {64, 64, 64, 64, 256}},
    {10303, {k320, k320, k320, k320, k320}, {128, 128, 64, 128, 128}},
    {10304, {k320, k320, k480, k480, k800}, {128, 128, 256, 256, 512}},
    {10305, {k640, k800, k960, k1280, k1920}, {384, 512, 768, 1024, 2048}},
    {10306, {k320, k480, k640, k800, k960}, {128, 256, 384, 512, 768}},
    {10307, {k240, k320, k320, k480, k800}, {64, 128, 128, 256, 512}},
    {10308, {k320, k240, k240, k320, k320}, {64, 64, 64, 128, 128}},
    {10309, {k320, k320, k320, k240, k320}, {64, 128, 128, 64, 128}},
    {10310, {k320, k320, k320, k320, k240}, {64, 128, 128, 64, 64}},
    {10313, {k240, k320, k320, k320, k480}, {64, 128, 128, 128, 256}},
};

// Runs each table test once per tier, with the fixture's clean-up around every run.
class TableTest : public DistributorTest, public ::testing::WithParamInterface<int> {};

TEST_P(TableTest, EveryCellOfTheTierWithoutAnAssertion) {
    const int tier = GetParam();
    D distributor;
    // Each row is read at the one tier of this run. Layout 10304 at tier 2, for instance, expects
    // 480x360 at 256.
    for (const TableRow& row : kRows) {
        SCOPED_TRACE(row.layout);
        EXPECT_EQ(distributor.GetVideoMode(row.layout, tier), row.size[tier]);
        EXPECT_EQ(distributor.GetVideoBps(row.layout, tier), row.kbps[tier]);
    }
    // This check is what tells a real row from the fallback. Row 10301 holds 320x240 at 128 in
    // every tier, exactly what an unknown layout gets, so the values alone would not show that the
    // row had gone missing.
    EXPECT_TRUE(logic_test::TakeAssertions().empty());
}

// The returned fallback is the same in all tiers, but the assertion is not: the size lookup is
// silent at tier 4, and the rate lookup at tiers 3 and 4.
TEST_P(TableTest, AnUnknownLayoutFallsBackAndAssertsWhereTheTableSaysSo) {
    const int tier = GetParam();
    D distributor;
    EXPECT_EQ(distributor.GetVideoMode(10399, tier), k320);
    // Taken between the two lookups so that each count belongs to one of them. At tier 3 the size
    // lookup gives one and the rate lookup none.
    EXPECT_EQ(logic_test::TakeAssertions().size(), tier <= 3 ? 1u : 0u);
    EXPECT_EQ(distributor.GetVideoBps(10399, tier), 128);
    EXPECT_EQ(logic_test::TakeAssertions().size(), tier <= 2 ? 1u : 0u);
}

// The end of the range is excluded, which gives tiers 0 to 4, the valid indexes of the
// five-element rows.
INSTANTIATE_TEST_SUITE_P(Tiers, TableTest, ::testing::Range(0, 5));

// "1 + N" (10312) shows six cells as "1 + 5" does and has its rows.
TEST_F(DistributorTest, OneAndFiveAndOnePlusNDependOnTwoOrFewerUsersInTheRoom) {
    // The rows do not rise steadily with the tier. With two people in the room, tier 3 expects
    // 640x480 at 384 and tier 4 the smaller 480x360 at 1024.
    const int32_t two[5] = {k320, k480, k640, k640, k480};
    const int32_t three[5] = {k240, k240, k240, k320, k480};
    const int twoBps[5] = {384, 512, 384, 384, 1024};
    const int threeBps[5] = {64, 64, 64, 128, 256};
    // One and two further participants make rooms of two and three, the values on either side of
    // the point where the cells change.
    for (int others : {1, 2}) {
        SimulatedEngine& engine = Enter(others);
        ASSERT_EQ(engine.Snapshot().users.size(), static_cast<size_t>(others + 1));
        UserCollection::Instance()->Reload();
        // The count is confirmed in the engine and again in the reloaded collection, so a wrong
        // cell below cannot come from a room that was not filled.
        ASSERT_EQ(UserCollection::Instance()->GetUserCount(), static_cast<unsigned>(others + 1));
        D distributor;
        for (int layout : {10311, 10312}) {
            for (int tier = 0; tier < 5; ++tier) {
                SCOPED_TRACE(testing::Message()
                             << layout << " others " << others << " tier " << tier);
                EXPECT_EQ(distributor.GetVideoMode(layout, tier),
                          others == 1 ? two[tier] : three[tier]);
                EXPECT_EQ(distributor.GetVideoBps(layout, tier),
                          others == 1 ? twoBps[tier] : threeBps[tier]);
            }
        }
        // Compared with an empty list rather than by size, so a failure prints the assertion
        // texts.
        EXPECT_EQ(logic_test::TakeAssertions(), std::vector<std::string>{});
        // The second round enters a conference again within the same test, so the mediator and the
        // users of the first room have to go first.
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
    }
}

TEST_F(DistributorTest, HdModeRaisesTheOneVideoRateAtTierThree) {
    // The table gives 1024 for this cell, as the tier test checks with HD mode unset. HD mode
    // doubles it to 2048.
    Session().SetHDMode(1);
    EXPECT_EQ(D().GetVideoBps(10305, 3), 2048);
}

TEST_F(DistributorTest, AnOtherTierGivesTheFallback) {
    // Layout 10305 is a known one, so the fallback here comes from the tier alone: 5 is just above
    // the range and -1 just below it.
    D distributor;
    EXPECT_EQ(distributor.GetVideoMode(10305, 5), k320);
    EXPECT_EQ(distributor.GetVideoBps(10305, -1), 128);
}

TEST_F(DistributorTest, WithoutRotationEveryLayoutSendsTheNativeSize) {
    // Layout 10308 normally asks for 320x240 at tier 4. With rotation mode 0 it gets 1920x1080,
    // and each tier gives the size in the row of 10305.
    Session().SetVideoRotationMode(0);
    const int32_t native[5] = {k640, k800, k960, k1280, k1920};
    for (int tier = 0; tier < 5; ++tier) EXPECT_EQ(D().GetVideoMode(10308, tier), native[tier]);
}

TEST_F(DistributorTest, WithoutAutoSizeTheSentSizeOrTheFallback) {
    // With automatic sizing this cell would be 1920x1080. No size has been sent in this test, so
    // the fallback of 320x240 is what remains.
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetVideoAutoSize(0);
    EXPECT_EQ(D().GetVideoMode(10305, 4), k320);
}

TEST_F(DistributorTest, FrameRateForSize) {
    D distributor;
    // The rate and HD mode both matter. At 240x180, 128 gives 15 pictures per second and 64 gives
    // 7, but in HD mode 640x480 keeps 15 even at 64.
    const struct {
        int32_t size;
        int kbps;
        bool hd;
        int fps;
    } cases[] = {
        {Cap(240, 180), 128, false, 15},    {Cap(240, 180), 64, false, 7},
        {Cap(1920, 1080), 2048, false, 15}, {Cap(1280, 720), 1024, true, 30},
        {Cap(640, 480), 64, true, 15},
    };
    for (const auto& c : cases) {
        // Set in both directions on each pass, because the session keeps the value from the case
        // before.
        Session().SetHDMode(c.hd ? 1 : 0);
        EXPECT_EQ(distributor.GetFrameRateForSize(&c.size, c.kbps), c.fps);
    }
}

TEST_F(DistributorTest, LargestOneAndFiveSize) {
    D distributor;
    // These match the two-person cells of "1 + 5" up to tier 3. At tier 4 the largest size is
    // 960x720, where the two-person cell is 480x360.
    const int32_t expected[5] = {k320, k480, k640, k640, k960};
    for (int tier = 0; tier < 5; ++tier)
        EXPECT_EQ(distributor.Get5Plus1ViewMaxVideoSize(tier), expected[tier]);
    // Empties the list after the valid tiers, so the count below belongs to tier 7 alone.
    EXPECT_TRUE(logic_test::TakeAssertions().empty());
    EXPECT_EQ(distributor.Get5Plus1ViewMaxVideoSize(7), k320);
    EXPECT_EQ(logic_test::TakeAssertions().size(), 1u);
}

TEST_F(DistributorTest, LayoutsAllowedAndClampedByTier) {
    // forbidden layouts per tier 0..4, and the tier's clamp of 10308, 10309, 10310.
    const struct {
        int tier;
        std::vector<int> forbidden;
        int clamp[3];
    } cases[] = {
        {0, {10308, 10309, 10310}, {10307, 10307, 10307}},
        {1, {10309, 10310}, {10308, 10308, 10308}},
        {2, {10309, 10310}, {10308, 10308, 10308}},
        {3, {10310}, {10308, 10309, 10310}},
        {4, {10310}, {10308, 10309, 10310}},
    };
    // Permission and clamping are separate answers. At tier 1, 10309 is refused and clamps to
    // 10308, but at tiers 3 and 4, 10310 is refused and the clamp still returns it. A clamped
    // layout is therefore not proof of an allowed one.
    for (const auto& c : cases) {
        for (int layout = 10300; layout <= 10313; ++layout) {
            const bool forbidden =
                std::find(c.forbidden.begin(), c.forbidden.end(), layout) != c.forbidden.end();
            EXPECT_EQ(D::IsLayoutAllowed(layout, c.tier), !forbidden) << c.tier << " " << layout;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(D::ClampSharedLayout(10308 + i, c.tier), c.clamp[i]);
        // A layout outside the three clamped ones comes back unchanged.
        EXPECT_EQ(D::ClampSharedLayout(10305, c.tier), 10305);
    }
    // Layout 10305 is allowed at tiers 0 to 4, so this refusal is due to the tier being out of
    // range.
    EXPECT_FALSE(D::IsLayoutAllowed(10305, 5));
}

TEST_F(DistributorTest, SlideLayoutsAndTheEngineNumbers) {
    for (int id : {10301, 10302, 10303, 10304, 10313}) EXPECT_TRUE(D::IsSlideLayout(id));
    for (int id : {10300, 10305, 10311, 10312, 1, 15}) EXPECT_FALSE(D::IsSlideLayout(id));
    // Engine numbers count as slide layouts across their whole range, even where the matching id
    // does not: 13 is accepted, while its id 10311 is refused above. The answer thus depends on
    // which of the two forms is passed in.
    for (int number = 2; number <= 14; ++number) EXPECT_TRUE(D::IsSlideLayout(number));
    // Only 10301-10313 convert one way and 2-14 the other; 12 and 13 cross over.
    EXPECT_EQ(D::ToEngineLayout(10301), 2);
    // Elsewhere the two forms differ by 10299, as in 10301 to 2 and 10313 to 14. That difference
    // would turn 10311 into 12, so these two need a case of their own.
    EXPECT_EQ(D::ToEngineLayout(10311), 13);
    EXPECT_EQ(D::ToEngineLayout(10312), 12);
    EXPECT_EQ(D::ToEngineLayout(10313), 14);
    EXPECT_EQ(D::ToEngineLayout(10300), 10300);
    EXPECT_EQ(D::ToLayoutId(2), 10301);
    EXPECT_EQ(D::ToLayoutId(13), 10311);
    EXPECT_EQ(D::ToLayoutId(14), 10313);
    // Numbers on either side of 2 to 14 pass through unchanged, so a value that is not an engine
    // number survives the conversion.
    EXPECT_EQ(D::ToLayoutId(1), 1);
    EXPECT_EQ(D::ToLayoutId(15), 15);
}

TEST_F(DistributorTest, SlideLayoutTablesPerTier) {
    D distributor;
    // The last two cases are fallbacks: tier 5 is out of range and 10305 is no slide layout. Both
    // give 320x240 at 128 and still return true, so the result does not tell a fallback from a
    // table entry.
    const struct {
        int tier, layout;
        int32_t size;
        int kbps;
    } cases[] = {
        {0, 10303, Cap(640, 480), 384},   {0, 10301, Cap(480, 360), 256},
        {1, 10302, Cap(480, 360), 256},   {1, 10313, Cap(320, 240), 128},
        {2, 10304, Cap(640, 480), 384},   {3, 10303, Cap(1280, 720), 1024},
        {3, 10301, Cap(960, 720), 768},   {4, 10303, Cap(1920, 1080), 1024},
        {4, 10302, Cap(1280, 720), 1024}, {5, 10303, Cap(320, 240), 128},
        {2, 10305, Cap(320, 240), 128},
    };
    for (const auto& c : cases) {
        int32_t size = 0;
        int kbps = 0, fps = 0;
        EXPECT_TRUE(distributor.GetSlideLayoutVideoParams(c.layout, c.tier, &size, &kbps, &fps));
        EXPECT_EQ(size, c.size) << c.tier << " " << c.layout;
        EXPECT_EQ(kbps, c.kbps) << c.tier << " " << c.layout;
        EXPECT_EQ(fps, 15);
    }
    // The current view when it is a slide layout, else Lecture.
    Session().SetVideoQuality(2);
    // At tier 2, view 10304 uses its own cell of 640x480. View 10305 is no slide layout and gets
    // 800x600.
    for (const auto& [view, expected] :
         {std::pair{10304, Cap(640, 480)}, std::pair{10305, Cap(800, 600)}}) {
        ConfStateHolder::Instance()->SetViewId(view);
        int32_t size = 0;
        int kbps = 0, fps = 0;
        distributor.GetCurrentSlideLayoutVideoParams(&size, &kbps, &fps);
        EXPECT_EQ(size, expected) << view;
    }
    // Tier 4's slide in a ZEL session without a second-video source.
    Session().SetCustomSession("ZEL");
    int32_t size = 0;
    int kbps = 0, fps = 0;
    // The session still has quality 2 here; tier 4 comes from the argument. The last argument
    // decides between 2048 and the 1024 that the plain table also gives.
    distributor.GetSlideLayoutVideoParams(10303, 4, &size, &kbps, &fps, true);
    EXPECT_EQ(kbps, 2048);
    distributor.GetSlideLayoutVideoParams(10303, 4, &size, &kbps, &fps, false);
    EXPECT_EQ(kbps, 1024);
}

TEST_F(DistributorTest, ScreenShareTables) {
    D distributor;
    int kbps = 0, fps = 0;
    // Plain session: the detail by tier, the share table and the app-bar table.
    const int detail[5][2] = {{384, 2}, {512, 3}, {768, 4}, {1024, 5}, {2048, 7}};
    for (int tier = 0; tier < 5; ++tier) {
        ASSERT_TRUE(distributor.GetScreenShareVideoDetail(tier, &kbps, &fps));
        EXPECT_EQ(kbps, detail[tier][0]);
        EXPECT_EQ(fps, detail[tier][1]);
    }
    // Values no table holds, so it shows if a refused tier writes to the caller's variables. The
    // rate must still be -1 afterwards.
    kbps = fps = -1;
    EXPECT_FALSE(distributor.GetScreenShareVideoDetail(5, &kbps, &fps));
    EXPECT_EQ(kbps, -1);
    // Nothing was taken since the start of the test, so a count of one also proves that the five
    // valid tiers raised no assertion.
    EXPECT_EQ(logic_test::TakeAssertions().size(), 1u);

    // In ZEL the tier bounds the rate as well as the maximum speed. With a maximum of 2048, tier 3
    // gives layout 10302 in an app-bar share 512 at 7, which the ladder test below expects for a
    // maximum of 1024 at tier 4.
    const struct {
        bool zel, appBar;
        int tier, layout, maxSpeed, kbps, fps;
    } cases[] = {
        {false, false, 0, 10303, 2048, 384, 2},
        {false, false, 2, 10304, 2048, 384, 2},
        {false, false, 3, 10303, 2048, 1024, 10},
        {false, false, 4, 10302, 2048, 1024, 15},
        {false, false, 1, 10305, 2048, 128, 15},
        {false, true, 0, 10301, 2048, 192, 2},
        {false, true, 3, 10313, 2048, 512, 10},
        {false, true, 4, 10303, 2048, 1024, 15},
        // ZEL with the app bar of kind 1: by the capped rate c.
        {true, true, 0, 10303, 256, 192, 2},
        {true, true, 0, 10303, 384, 384, 4},
        {true, true, 0, 10301, 384, 256, 3},
        {true, true, 3, 10302, 2048, 512, 7},
        {true, true, 3, 10313, 2048, 512, 5},
        {true, true, 3, 10305, 2048, 99, 99},
        {true, true, 0, 10303, 2048, 384, 4},
        // ZEL otherwise.
        {true, false, 0, 10303, 128, 256, 1},
        {true, false, 0, 10303, 384, 384, 2},
        {true, false, 0, 10304, 384, 256, 1},
        {true, false, 3, 10301, 2048, 768, 4},
        {true, false, 3, 10313, 2048, 512, 3},
        {true, false, 3, 10305, 2048, 99, 99},
        {true, false, 2, 10303, 2048, 384, 2},
    };
    for (const auto& c : cases) {
        // Session, quality and speed are all set on each pass, since the singleton would otherwise
        // carry them over from the case before.
        Session().SetCustomSession(c.zel ? "ZEL" : "");
        Session().SetVideoQuality(c.tier);
        Session().SetMaxSpeed(c.maxSpeed);
        // The cases expecting 99 and 99 show that a call may return true and leave both outputs
        // alone. A caller has to fill them with usable values beforehand.
        kbps = fps = 99;
        EXPECT_TRUE(
            distributor.GetScreenShareParamsForLayout(c.layout, c.tier, &kbps, &fps, c.appBar));
        EXPECT_EQ(kbps, c.kbps) << c.zel << c.appBar << " " << c.tier << " " << c.layout;
        EXPECT_EQ(fps, c.fps) << c.zel << c.appBar << " " << c.tier << " " << c.layout;
    }

    // ZEL detail: tier 4 with c >= 1024, else by c.
    Session().SetCustomSession("ZEL");
    // A maximum above every rate in the table, so it does not hold tier 4 back. The expected
    // result is 2048 at 10 pictures per second, against 7 in the plain session.
    Session().SetMaxSpeed(4096);
    Session().SetVideoQuality(4);
    EXPECT_TRUE(distributor.GetScreenShareVideoDetail(4, &kbps, &fps));
    EXPECT_EQ(kbps, 2048);
    EXPECT_EQ(fps, 10);
    Session().SetVideoQuality(3);
    // At 1024 the ZEL detail is 768 at 4, where the plain table gives tier 3 1024 at 5.
    Session().SetMaxSpeed(1024);
    distributor.GetScreenShareVideoDetail(3, &kbps, &fps);
    EXPECT_EQ(kbps, 768);
    EXPECT_EQ(fps, 4);
}

// The share of a ZEL conference over every capped rate, layout and share kind: the
// rate and pictures per second the engine is given, 99/99 where the caller's stay.
TEST_F(DistributorTest, ZelShareLadderOverEveryRateAndLayout) {
    // The order here is the index into both expectation arrays below: five slide layouts first,
    // then three others. A new layout needs a new pair in every row and a larger array bound.
    const int layouts[] = {10301, 10302, 10303, 10304, 10313, 10305, 10306, 10311};
    struct Pair {
        int kbps, fps;
    };
    // The results do not rise with the rate. Maximum speeds of 64, 512 and 2048 all give an
    // app-bar share 384 at 4, while 128 and 256 give 192 at 2, and 768 is reached at 1024 alone.
    const struct {
        int maxSpeed;
        Pair window[8];  // by the layouts above
        Pair screen[8];
    } rates[] = {
        {64,
         {{384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}},
         {{384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}}},
        {128,
         {{192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}},
         {{256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}}},
        {256,
         {{192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}, {192, 2}},
         {{256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}}},
        {384,
         {{256, 3}, {256, 3}, {384, 4}, {256, 3}, {256, 3}, {256, 3}, {256, 3}, {256, 3}},
         {{256, 1}, {256, 1}, {384, 2}, {256, 1}, {256, 1}, {256, 1}, {256, 1}, {256, 1}}},
        {512,
         {{384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}},
         {{384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}}},
        {1024,
         {{768, 7}, {512, 7}, {768, 7}, {512, 7}, {512, 5}, {99, 99}, {99, 99}, {99, 99}},
         {{768, 4}, {512, 3}, {768, 4}, {512, 3}, {512, 3}, {99, 99}, {99, 99}, {99, 99}}},
        {2048,
         {{384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}, {384, 4}},
         {{384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}, {384, 2}}},
    };
    D distributor;
    Session().SetCustomSession("ZEL");
    // The top tier lets the maximum speeds stay distinct. At tier 3, 2048 gives the results listed
    // here for 1024.
    Session().SetVideoQuality(4);
    for (const auto& rate : rates) {
        Session().SetMaxSpeed(rate.maxSpeed);
        for (int window = 0; window < 2; ++window) {
            for (size_t i = 0; i < std::size(layouts); ++i) {
                const Pair& expected = window ? rate.window[i] : rate.screen[i];
                // Filled again for each call. A value left from the layout before would hide that
                // the call wrote nothing.
                int kbps = 99, fps = 99;
                EXPECT_TRUE(distributor.GetScreenShareParamsForLayout(layouts[i], 4, &kbps, &fps,
                                                                      window == 1));
                EXPECT_EQ(kbps, expected.kbps)
                    << rate.maxSpeed << " " << layouts[i] << " window " << window;
                EXPECT_EQ(fps, expected.fps)
                    << rate.maxSpeed << " " << layouts[i] << " window " << window;
            }
        }
    }
}

TEST_F(DistributorTest, RaiseBitRateOnlyInZel) {
    D distributor;
    const int in[] = {64, 128, 256, 384, 512, 1024};
    // Raising is neither ordered nor repeatable. 384 becomes 768 while 512 stays 512, and 128
    // raised twice would go to 384 and then to 768, so a rate should pass through it once.
    const int zel[] = {64, 384, 512, 768, 512, 1024};
    // The plain session has to be checked first, because the session stays "ZEL" once it is set.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(distributor.RaiseBitRate(in[i]), in[i]);
    Session().SetCustomSession("ZEL");
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(distributor.RaiseBitRate(in[i]), zel[i]);
}

// ---- The ladder ---------------------------------------------------------------------

TEST_F(DistributorTest, FitVideoSizeToTheDevice) {
    D distributor;
    int32_t size = Cap(1280, 720);
    int kbps = 1, fps = 1;
    // SetUp has emptied the cache. With no known sizes the method refuses and leaves the request
    // as it was.
    EXPECT_FALSE(distributor.FitVideoSize(&size, &kbps, &fps));  // empty cache
    EXPECT_EQ(size, Cap(1280, 720));

    D::FillSizeCache({static_cast<uint32_t>(Cap(800, 600)), static_cast<uint32_t>(Cap(640, 480))});
    // Neither 1280x720 nor 960x720 is supported, so the search goes down to 800x600 and takes the
    // rates of that rung as well, replacing the 1 and 1 passed in.
    EXPECT_TRUE(distributor.FitVideoSize(&size, &kbps, &fps));
    EXPECT_EQ(size, Cap(800, 600));
    EXPECT_EQ(kbps, 512);
    EXPECT_EQ(fps, 15);

    // A supported ladder size takes its rung's rates; a supported size off the
    // ladder is left alone and refused.
    size = Cap(640, 480);
    EXPECT_TRUE(distributor.FitVideoSize(&size, &kbps, &fps));
    EXPECT_EQ(kbps, 384);
    // Filling replaces the earlier list instead of adding to it. The refusal of 640x480 further
    // down relies on that, since it was supported a moment ago.
    D::FillSizeCache({static_cast<uint32_t>(Cap(700, 500))});
    size = Cap(700, 500);
    EXPECT_FALSE(distributor.FitVideoSize(&size, &kbps, &fps));
    // Nothing at or below the rung.
    D::FillSizeCache({static_cast<uint32_t>(Cap(1920, 1080))});
    size = Cap(640, 480);
    // The one supported size is larger than the request. The search does not go upwards, so the
    // call fails and the size stays.
    EXPECT_FALSE(distributor.FitVideoSize(&size, &kbps, &fps));
    EXPECT_EQ(size, Cap(640, 480));
}

TEST_F(DistributorTest, LimitVideoSizeByBandwidth) {
    D distributor;
    // The maximum speed picks the rung, and the incoming size does not limit it: in the HD case
    // 1280x720 grows to 1920x1080. With a maximum of 300 the choice lies between 256 and 384, so
    // 256 wins with 480x360. With 32 the lowest rung is still used, and its 64 lies above the
    // maximum.
    const struct {
        int maxSpeed, kbpsIn;
        bool hd;
        int32_t size;
        int kbps, fps;
    } cases[] = {
        {512, 1024, false, Cap(800, 600), 512, 15},     // an exact rung
        {300, 1024, false, Cap(480, 360), 256, 15},     // between rungs: the highest it affords
        {2048, 1024, false, Cap(1280, 720), 1024, 5},   // under the cap: unchanged
        {32, 128, false, Cap(240, 180), 64, 7},         // below every rung: the lowest
        {2048, 4096, true, Cap(1920, 1080), 2048, 30},  // HD: rung 0 before rung 1
    };
    for (const auto& c : cases) {
        Session().SetMaxSpeed(c.maxSpeed);
        Session().SetHDMode(c.hd ? 1 : 0);
        int32_t size = Cap(1280, 720);
        // A rate of 5 pictures per second tells the cases apart: it survives where the request
        // already fits, and a chosen rung overwrites it with its own.
        int kbps = c.kbpsIn, fps = 5;
        distributor.LimitVideoSize(&size, &kbps, &fps);
        EXPECT_EQ(size, c.size) << c.maxSpeed;
        EXPECT_EQ(kbps, c.kbps) << c.maxSpeed;
        EXPECT_EQ(fps, c.fps) << c.maxSpeed;
    }
}

// ---- The engine -------------------------------------------------------------------------

TEST_F(DistributorTest, SnapToSupportedSize) {
    D distributor;
    // Zeroed so that the custom output fields start empty and the checks at the end show that the
    // call filled them.
    DeviceInfoRecord device{};
    int32_t size = Cap(1280, 720);
    EXPECT_FALSE(distributor.SnapToSupportedSize(&size, &device));  // no engine

    SimulatedEngine& engine = Enter();
    // The sizes are looked up by the identifier in the record, so it has to match the name given
    // to SetCameraSizes.
    conference_engine::CopyToArea(device.id, u"cam-9");
    engine.SetCameraSizes(
        u"cam-9", {static_cast<uint32_t>(Cap(640, 480)), static_cast<uint32_t>(Cap(320, 240))});
    // The rung of equal area is passed over.
    EXPECT_TRUE(distributor.SnapToSupportedSize(&size, &device));
    // By area, 960x720 (691,200) is nearer to 1280x720 (921,600) than 1920x1080 (2,073,600) is.
    // The camera lists just 640x480 and 320x240, so the result is a rung of the ladder and need
    // not be a size the camera offers.
    EXPECT_EQ(size, Cap(960, 720));
    // Between two rungs the nearer, ties to the larger; supported stays.
    const struct {
        int32_t in, out;
    } cases[] = {{Cap(1000, 700), Cap(960, 720)},
                 {Cap(640, 480), Cap(640, 480)},
                 {Cap(100, 100), Cap(240, 180)},
                 {Cap(4000, 3000), Cap(1920, 1080)}};
    // 1000x700 is 700,000 pixels, 8,800 from 960x720 and 221,600 from 1280x720, so it goes down.
    // Sizes beyond either end take the last rung there.
    for (const auto& c : cases) {
        size = c.in;
        EXPECT_TRUE(distributor.SnapToSupportedSize(&size, &device));
        EXPECT_EQ(size, c.out);
    }
    // A camera with no sizes gives nothing to compare with, so the call fails and the size is
    // untouched.
    engine.SetCameraSizes(u"cam-9", {});
    size = Cap(1280, 720);
    EXPECT_FALSE(distributor.SnapToSupportedSize(&size, &device));
    EXPECT_EQ(size, Cap(1280, 720));
    // The configured output size goes into the record once.
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetOutputVideoSize(352, 288);
    // The camera still has no sizes here, so the configured output reaches the record even when no
    // size can be chosen.
    distributor.SnapToSupportedSize(&size, &device);
    EXPECT_EQ(device.customOutput, 1);
    EXPECT_EQ(device.customOutputWidth, 352);
    EXPECT_EQ(device.customOutputHeight, 288);
}

TEST_F(DistributorTest, SetChannelVideoParamsFromTheJournal) {
    D distributor;
    EXPECT_FALSE(distributor.SetChannelVideoParams(0, Cap(640, 480), 384, 15));  // no engine

    SimulatedEngine& engine = Enter();
    engine.SetCameraSizes(
        u"cam-0", {static_cast<uint32_t>(Cap(800, 600)), static_cast<uint32_t>(Cap(640, 480))});
    // One call runs the whole path: find the channel's device, read its sizes into the cache, fit
    // the request, push the size, then set the parameters. 1280x720 at 1024 therefore leaves as
    // 800x600 at 512.
    EXPECT_TRUE(distributor.SetChannelVideoParams(0, Cap(1280, 720), 1024, 15));
    EXPECT_EQ(engine.Journal().ValuesOf("GetChannelDevice"),
              (std::vector<std::vector<int64_t>>{{0}}));
    // The push carries width and height as two numbers, while the channel call below carries the
    // one packed value.
    EXPECT_EQ(engine.Journal().ValuesOf("PushVideoSize"),
              (std::vector<std::vector<int64_t>>{{800, 600}}));
    EXPECT_EQ(engine.Journal().ValuesOf("SetChannelVideoParams"),
              (std::vector<std::vector<int64_t>>{{0, Cap(800, 600), 512, 15}}));
    EXPECT_EQ(D::GetSizeCache().size(), 2u);

    // Channels 0-3 refresh the sizes; others do not.
    for (int channel : {1, 3, 4})
        distributor.SetChannelVideoParams(channel, Cap(640, 480), 384, 15);
    // Three lookups: one from the first call on channel 0 and one each for channels 1 and 3.
    // Channel 4 adds none.
    EXPECT_EQ(engine.Journal().ValuesOf("GetChannelDevice").size(), 3u);

    // Success is read from the low 16 bits of the answer.
    engine.SetChannelParamsAnswer(0x7FFF8000);
    // The full answer is positive, but its low half is 0x8000, which is negative as a signed
    // 16-bit number. Channel 5 is used because it skips the size refresh.
    EXPECT_FALSE(distributor.SetChannelVideoParams(5, Cap(640, 480), 384, 15));
    // The reverse case: the full value is negative, but its low half is 1 and counts as success.
    engine.SetChannelParamsAnswer(static_cast<int32_t>(0xFFFF0001));
    EXPECT_TRUE(distributor.SetChannelVideoParams(5, Cap(640, 480), 384, 15));

    // The cache is emptied when the size list cannot be read.
    engine.Faults().FailOperation("GetCaptureSizes");
    // The two sizes read earlier must not survive a failed read, or a later fit would work with a
    // list that may no longer apply.
    EXPECT_FALSE(distributor.RefreshSupportedSizes(0));
    EXPECT_TRUE(D::GetSizeCache().empty());
}

TEST_F(DistributorTest, ChangeConfModeStoresTellsAndIsFalse) {
    D distributor;
    AbsCmdArgs mode(5, 3);
    // False is also the answer after a successful change further down, so the result says nothing
    // about whether the mode was stored.
    EXPECT_FALSE(distributor.ChangeConfMode(&mode));
    EXPECT_EQ(Session().GetConfMode(), 1);  // nothing without an engine

    // Keeps the pointers it receives, so the test can check that the panel gets the caller's own
    // argument object and gets it once.
    struct Panel : AbsViewModel {
        void DoCooperation(ICmdArgs* args) override { received.push_back(args); }
        std::vector<ICmdArgs*> received;
    } panel;
    ConfUIModelMediator::Instance()->RegisterModel(kVideoPanelModelId, &panel);
    SimulatedEngine& engine = Enter();
    EXPECT_FALSE(distributor.ChangeConfMode(&mode));
    EXPECT_EQ(Session().GetConfMode(), 3);
    const auto calls = engine.Journal().Calls("SetConfMode");
    // Stops the test here if the call is missing, since the lines below index the first entry.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, 22);
    EXPECT_EQ(calls[0].values, (std::vector<int64_t>{3}));
    EXPECT_EQ(panel.received, (std::vector<ICmdArgs*>{&mode}));
    // The panel is a local object, so it has to leave the mediator before the test returns.
    ConfUIModelMediator::Instance()->UnregisterModel(kVideoPanelModelId, &panel);
}

TEST_F(DistributorTest, ScreenShareVideoSizeAndPushFromTheJournal) {
    D distributor;
    EXPECT_FALSE(distributor.SetScreenShareVideoSize(4));
    SimulatedEngine& engine = Enter();
    // The calls below pass a layout and no tier, so the tier comes from the session. Tier 2 gives
    // 960x720 for 10303 and 800x600 for 10301.
    Session().SetVideoQuality(2);
    // Engine number 4 is the slide layout 10303.
    EXPECT_TRUE(distributor.SetScreenShareVideoSize(4));
    EXPECT_TRUE(distributor.SetScreenShareVideoSize(10301));
    const auto calls = engine.Journal().Calls("SetScreenShareVideoSize");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].slot, 30);
    EXPECT_EQ(calls[0].values, (std::vector<int64_t>{Cap(960, 720), 768, 15}));
    EXPECT_EQ(calls[1].values, (std::vector<int64_t>{Cap(800, 600), 512, 15}));
    engine.Faults().FailOperation("SetScreenShareVideoSize");
    // The same call succeeded above, so this false is the engine's failure passed on to the
    // caller.
    EXPECT_FALSE(distributor.SetScreenShareVideoSize(4));

    const int32_t size = Cap(480, 360);
    distributor.PushVideoSize(&size);
    EXPECT_EQ(engine.Journal().ValuesOf("PushVideoSize"),
              (std::vector<std::vector<int64_t>>{{480, 360}}));
}

TEST_F(DistributorTest, ApplyUserVideoParamsSendsForThePresenterOrTheBoss) {
    D distributor;
    AbsCmdArgs layout(1, 10304);
    EXPECT_FALSE(distributor.ApplyUserVideoParams(&layout));  // no frame model, no engine

    // The silent model also stands in for the frame here. TearDown removes it just as the misc
    // panel, so this second registration has to be undone at the end of the test.
    ConfUIModelMediator::Instance()->RegisterModel(kFrameModelId, &m_misc);
    std::vector<int32_t> viewSizes;
    // The handler is static and captures a local vector by reference. It has to be cleared before
    // the test ends, or a later call would write to a destroyed vector.
    D::SetViewVideoHandler([&viewSizes](int32_t size) { viewSizes.push_back(size); });
    SimulatedEngine& engine = Enter(1);  // the local host and presenter, and user 20
    Session().SetVideoQuality(2);
    ConfStateHolder::Instance()->SetSecondVideoOn(true);
    ConfStateHolder::Instance()->SetSecondVideoFlag(true);
    EXPECT_TRUE(distributor.ApplyUserVideoParams(&layout));
    const auto calls = engine.Journal().Calls("SetLayoutVideo");
    ASSERT_EQ(calls.size(), 1u);
    LayoutVideoParams sent{};
    // The size is checked before the raw bytes are copied into the structure, so a record of
    // another length stops the test instead of being misread.
    ASSERT_EQ(calls[0].records.at(0).size(), sizeof(sent));
    std::memcpy(&sent, calls[0].records[0].data(), sizeof(sent));
    // The engine's number for layout 10304, not the id that was passed in.
    EXPECT_EQ(sent.layout, 5);
    EXPECT_EQ(sent.cellCount, 2);
    EXPECT_EQ(sent.constant10, 10);
    // The same 480x360 goes out in two packings: the engine record holds the Mode form and the
    // view handler gets the Cap form.
    EXPECT_EQ(sent.videoSize, static_cast<uint32_t>(Mode(480, 360)));
    EXPECT_EQ(sent.kbps, 256);
    EXPECT_EQ(sent.fps, 15);
    EXPECT_EQ(viewSizes, (std::vector<int32_t>{Cap(480, 360)}));
    // The second video of a slide layout follows.
    EXPECT_EQ(engine.Journal().Count("SetScreenShareVideoSize"), 1u);

    // Someone neither presenter nor boss sends nothing; in Boss/Secretary
    // mode the boss sends and the view keeps its size.
    engine.GiveRole(9, kRoleParticipant);
    // User 20 takes over as presenter, which leaves local host 9 with neither role that sends.
    engine.MakePresenter(20);
    EXPECT_TRUE(engine.WaitIdle());
    UserCollection::Instance()->Invalidate();  // as the role visitors do
    engine.Journal().Clear();
    // The call still returns true. Having nothing to send is not a failure, so the journal is what
    // shows that nothing went out.
    EXPECT_TRUE(distributor.ApplyUserVideoParams(&layout));
    EXPECT_EQ(engine.Journal().Count("SetLayoutVideo"), 0u);
    // The mode is set in the state holder and the boss role in the engine; the test sets up both
    // before it expects a send.
    ConfStateHolder::Instance()->SetConfMode(3);
    engine.MakeBoss(9, true);
    EXPECT_TRUE(engine.WaitIdle());
    UserCollection::Instance()->Invalidate();
    // Emptied so that the check below sees just what the boss's call adds.
    viewSizes.clear();
    EXPECT_TRUE(distributor.ApplyUserVideoParams(&layout));
    EXPECT_EQ(engine.Journal().Count("SetLayoutVideo"), 1u);
    EXPECT_TRUE(viewSizes.empty());
    D::SetViewVideoHandler(nullptr);
    ConfUIModelMediator::Instance()->UnregisterModel(kFrameModelId, &m_misc);
}

// ---- The capture-device use list ------------------------------------------------------

TEST(VideoDeviceUseListTest, KindsIdentifiersAndLetterCase) {
    VideoDeviceUseList* list = VideoDeviceUseList::Instance();
    ASSERT_EQ(list, VideoDeviceUseList::Instance());
    // The list is a singleton and may hold entries from earlier, so it is emptied before anything
    // is counted.
    list->Clear();
    list->Clear();  // empty: nothing
    EXPECT_EQ(list->GetCount(), 0u);
    list->Add(std::make_unique<VideoDeviceUseEntry>(2, "cam-A"));
    list->Add(std::make_unique<VideoDeviceUseEntry>(0, "cam-B"));
    list->Add(std::make_unique<VideoDeviceUseEntry>(2, "cam-C"));
    // A null entry is dropped: three real additions less one removal give the count of 2 checked
    // below.
    list->Add(nullptr);
    EXPECT_TRUE(list->Contains("cam-A"));
    EXPECT_FALSE(list->Contains("CAM-A"));
    // A prefix of a stored identifier does not match; the whole text has to be equal, letter case
    // included.
    EXPECT_FALSE(list->Contains("cam-"));
    // Only the first entry of the kind goes.
    list->RemoveKind(2);
    EXPECT_FALSE(list->Contains("cam-A"));
    EXPECT_TRUE(list->Contains("cam-C"));
    // No entry has this kind, so the removal changes nothing.
    list->RemoveKind(7);
    EXPECT_EQ(list->GetCount(), 2u);
    // The next Instance call makes a new, empty list. The pointer held above is no longer valid
    // from here on, which is why the check asks for the instance again.
    VideoDeviceUseList::DestroyInstance();
    EXPECT_EQ(VideoDeviceUseList::Instance()->GetCount(), 0u);
    VideoDeviceUseList::DestroyInstance();
}

}  // namespace
