// The settings program's command line: switches found anywhere in the joined
// arguments, the first mode switch in its order, and the start page.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "settings_mode.h"

namespace {

// One command line and all that must be read from it. The single letters stand for the mode's
// flags as the test below compares them: s scheduler, t one touch, c conference, l slide, x
// conference only.
struct Case {
    const char* szLine;
    bool bHeadless;
    bool s, t, c, l, x;
    bool bValidateAll;
    int nStartPage;
};

// Googletest finds this by the argument's type, so it has to stay in the namespace of Case. The
// quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.szLine << '"'; }

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, SetsTheHeadlessRunTheProductsAndTheStartPage) {
    const Case& expected = GetParam();
    // The table pins down the search. "-s -m " and "-m -s " give the same mode, so the order on
    // the line does not decide, and "abc-txyz " selects one touch from inside a word.
    const SettingsCommandLine read = ReadSettingsCommandLine(expected.szLine);
    const SettingsMode& mode = read.mode;
    EXPECT_EQ(read.bHeadless, expected.bHeadless);
    EXPECT_EQ(mode.bScheduler, expected.s);
    EXPECT_EQ(mode.bOneTouch, expected.t);
    EXPECT_EQ(mode.bConference, expected.c);
    EXPECT_EQ(mode.bSlide, expected.l);
    EXPECT_EQ(mode.bConferenceOnly, expected.x);
    EXPECT_EQ(mode.bValidateAll, expected.bValidateAll);
    // The start page is a position in the mode's list of pages, not a page kind. With "-c
    // -ppublish " the list is Server, Password, Proxy, Conference, Pellinord, Publish, so Publish
    // is 5, while the uploader is not listed at all.
    EXPECT_EQ(mode.nStartPage, expected.nStartPage);
}

// clang-format off
//                         line                        headless   S      T      C      L      X      -va    start
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::Values(
    Case{" -hc",                     true,  false, true,  true,  false, false, false, 0},
    Case{" -h",                      true,  true,  true,  true,  false, false, false, 0},
    Case{"-h -a ",                   true,  true,  true,  true,  false, false, false, 0},
    Case{"-h -c -ppublish -va ",     true,  true,  true,  true,  false, false, false, 0},
    Case{" -c -pconference -vp ",    false, false, true,  true,  false, true,  false, 3},
    Case{"-pserver -vp ",            false, false, true,  true,  false, false, false, 0},
    Case{"-pproxy -vp ",             false, false, true,  true,  false, false, false, 2},
    Case{"",                         false, false, true,  true,  false, false, false, 0},
    Case{"-s -m ",                   false, true,  false, false, false, false, false, 0},
    Case{"-m -s ",                   false, true,  false, false, false, false, false, 0},
    Case{"abc-txyz ",                false, false, true,  false, false, false, false, 0},
    Case{"-c -ppublish ",            false, false, true,  true,  false, true,  false, 5},
    Case{"-c -precording ",          false, false, true,  true,  false, true,  false, 5},
    Case{"-m -pschedule ",           false, true,  false, true,  false, false, false, 4},
    Case{"-m -ppassword ",           false, true,  false, true,  false, false, false, 1},
    Case{"-a -va -pslide ",          false, true,  true,  true,  true,  false, true,  6},
    Case{"-a -ppassword ",           false, true,  true,  true,  true,  false, false, 1},
    Case{"-n -pgeneral ",            false, false, true,  true,  false, false, false, 4},
    Case{"-t -pconference ",         false, false, true,  false, false, false, false, 3},
    Case{"-d -pconference ",         false, false, false, false, true,  false, false, 3},
    Case{"-l -pslide ",              false, false, false, true,  true,  false, false, 5},
    // A page the mode does not examine leaves the start page alone.
    Case{"-t -pschedule ",           false, false, true,  false, false, false, false, 0},
    Case{"-s -pslide -ppublish ",    false, true,  false, false, false, false, false, 4},
    // Switches are case-sensitive.
    Case{"-S -PPROXY ",              false, false, true,  true,  false, false, false, 0}));
// clang-format on

TEST(CommandLineJoin, PutsOneBlankAfterEachArgument) {
    // No arguments give an empty line, without even the closing blank.
    EXPECT_EQ(JoinArguments({}), "");
    EXPECT_EQ(JoinArguments({"-c", "-pconference", "-vp"}), "-c -pconference -vp ");
    // The switch is found across an argument boundary, as in the joined text.
    EXPECT_TRUE(ReadSettingsCommandLine(JoinArguments({"x-", "s"})).mode.bScheduler == false);
    // Arguments are joined without quoting, so blanks inside one look like those between two. The
    // text here is "path with blanks -s ", and the switch is still found at its end.
    EXPECT_TRUE(ReadSettingsCommandLine(JoinArguments({"path with blanks", "-s"})).mode.bScheduler);
}

// Guards the sequence in which the pages are built and listed. Each mode's list is this sequence
// with some pages left out, so moving an entry here also moves start page numbers.
TEST(PageOrder, IsTheBuildOrderWithTheGeneralPageFifth) {
    const std::vector<PageKind> expected{
        kPageServer,   kPagePassword, kPageProxy, kPageConference, kPageGeneral,
        kPageOneTouch, kPageSchedule, kPageSlide, kPagePublish,    kPageUploader};
    EXPECT_EQ(PageOrder(), expected);
}

}  // namespace
