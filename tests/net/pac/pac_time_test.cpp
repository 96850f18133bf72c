/*
 * Pins the clock to chosen moments and checks what the time, weekday and date range functions
 * answer for given script arguments. The fixture puts TestClock in place of the current clock, and
 * its tests store a UTC moment in g_now before they call the function, which reads the clock
 * itself. Answers follow local time unless the last argument is GMT, so expected values are worked
 * out with three hours added. The last tests take name look-up, date parsing and clock reading on
 * their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "net/pac/pac_time.h"

namespace {

// Local time of these tests is three hours east of UTC, so that the "GMT" rule shows.
const bool kZoneSet = [] {
    // POSIX counts TZ offsets as positive west of Greenwich, so -3 means UTC+3. The final 1
    // overwrites a TZ already in the environment.
    setenv("TZ", "XYZ-3", 1);
    // localtime_r need not read TZ by itself, so the new value is loaded here, before a test body
    // runs.
    tzset();
    return true;
}();

// The clock of these tests.
std::atomic<std::int64_t> g_now{0};
std::int64_t TestClock() { return g_now.load(); }

// Months count from 1 here but from 0 in tm. timegm reads the fields as UTC whatever TZ says;
// mktime would shift each moment by three hours. The default noon is 15:00 local, the same date in
// both zones, so cases that give only a date do not depend on the zone.
std::int64_t Utc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&t));
}

class PacTimeTest : public ::testing::Test {
protected:
    // SetPacClock hands back the clock it replaces. It is kept for TearDown, as tests after this
    // fixture would otherwise go on reading g_now.
    void SetUp() override { m_previous = SetPacClock(&TestClock); }
    void TearDown() override { SetPacClock(m_previous); }
    PacClockFn m_previous = nullptr;
};

PacValue T(const char* text) { return PacValue::Text(text); }
PacValue N(std::int64_t number) { return PacValue::Number(number); }

struct TimeCase {
    const char* name;
    std::int64_t now;  // UTC seconds
    PacArgs args;
    bool expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from PacTimeTest.
class PacTimeRangeTable : public PacTimeTest, public ::testing::WithParamInterface<TimeCase> {};

// Hour ranges are half open: 13:59:59 UTC is 16:59:59 local, still within 9 to 17, and one second
// later is not. They do not wrap, so 22 to 6 is false at both 23:00 and 03:00 local. With four
// numbers the unit is the minute.
TEST_P(PacTimeRangeTable, Answers) {
    g_now = GetParam().now;
    EXPECT_EQ(PacTimeRange(GetParam().args), GetParam().expected) << GetParam().name;
}

// Local 09:00:00 is 06:00:00 UTC.
INSTANTIATE_TEST_SUITE_P(
    Hours, PacTimeRangeTable,
    ::testing::Values(
        TimeCase{"start included", Utc(2026, 3, 4, 6, 0, 0), {N(9), N(17)}, true},
        TimeCase{"last second", Utc(2026, 3, 4, 13, 59, 59), {N(9), N(17)}, true},
        TimeCase{"end excluded", Utc(2026, 3, 4, 14, 0, 0), {N(9), N(17)}, false},
        TimeCase{"before start", Utc(2026, 3, 4, 5, 59, 59), {N(9), N(17)}, false},
        TimeCase{"no wrap past midnight", Utc(2026, 3, 4, 20, 0, 0), {N(22), N(6)}, false},
        TimeCase{"no wrap past midnight early", Utc(2026, 3, 4, 0, 0, 0), {N(22), N(6)}, false},
        TimeCase{"one hour", Utc(2026, 3, 4, 6, 59, 59), {N(9)}, true},
        TimeCase{"one hour, next", Utc(2026, 3, 4, 7, 0, 0), {N(9)}, false},
        TimeCase{"GMT hour", Utc(2026, 3, 4, 9, 30, 0), {N(9), T("gmt")}, true},
        TimeCase{"GMT is not local", Utc(2026, 3, 4, 6, 30, 0), {N(9), T("GMT")}, false},
        TimeCase{"minutes, seconds ignored",
                 Utc(2026, 3, 4, 7, 29, 59),
                 {N(10), N(0), N(10), N(30)},
                 true},
        TimeCase{
            "minutes, exact end", Utc(2026, 3, 4, 7, 30, 0), {N(10), N(0), N(10), N(30)}, false},
        TimeCase{"seconds start",
                 Utc(2026, 3, 4, 7, 0, 5),
                 {N(10), N(0), N(5), N(10), N(0), N(10)},
                 true},
        TimeCase{"seconds end",
                 Utc(2026, 3, 4, 7, 0, 10),
                 {N(10), N(0), N(5), N(10), N(0), N(10)},
                 false},
        TimeCase{"three numbers", Utc(2026, 3, 4, 7, 0, 0), {N(10), N(0), N(11)}, false},
        TimeCase{"no arguments", Utc(2026, 3, 4, 7, 0, 0), {}, false},
        TimeCase{"only GMT", Utc(2026, 3, 4, 7, 0, 0), {T("GMT")}, false},
        TimeCase{"decimal text", Utc(2026, 3, 4, 6, 0, 0), {T("9"), T("17")}, true},
        TimeCase{"other value", Utc(2026, 3, 4, 6, 0, 0), {PacValue::Other(), N(17)}, false}));

// Takes over the clock and the parameter type. A TEST_P belongs to the suite it names, so the hour
// test of the base does not run with the weekday cases.
class PacWeekdayRangeTable : public PacTimeRangeTable {};

// Both ends count as whole days, and unlike hours a range may run past the end of the week: FRI to
// MON holds on Sunday but not on Tuesday.
TEST_P(PacWeekdayRangeTable, Answers) {
    g_now = GetParam().now;
    EXPECT_EQ(PacWeekdayRange(GetParam().args), GetParam().expected) << GetParam().name;
}

// 2026-03-02 is a Monday; 2026-03-06 a Friday, 2026-03-07 a Saturday.
INSTANTIATE_TEST_SUITE_P(
    Days, PacWeekdayRangeTable,
    ::testing::Values(
        TimeCase{"mon-fri on monday", Utc(2026, 3, 2), {T("MON"), T("FRI")}, true},
        TimeCase{"mon-fri on friday", Utc(2026, 3, 6), {T("mon"), T("Fri")}, true},
        TimeCase{"mon-fri on saturday", Utc(2026, 3, 7), {T("MON"), T("FRI")}, false},
        TimeCase{"fri-mon wraps: saturday", Utc(2026, 3, 7), {T("FRI"), T("MON")}, true},
        TimeCase{"fri-mon wraps: sunday", Utc(2026, 3, 8), {T("FRI"), T("MON")}, true},
        TimeCase{"fri-mon wraps: monday", Utc(2026, 3, 2), {T("FRI"), T("MON")}, true},
        TimeCase{"fri-mon wraps: tuesday", Utc(2026, 3, 3), {T("FRI"), T("MON")}, false},
        TimeCase{"single day", Utc(2026, 3, 3), {T("TUE")}, true},
        TimeCase{"single other day", Utc(2026, 3, 3), {T("WED")}, false},
        // Local 01:00 on Tuesday is still Monday in UTC.
        TimeCase{"GMT switches the day", Utc(2026, 3, 2, 22, 0, 0), {T("MON"), T("GMT")}, true},
        TimeCase{"local day", Utc(2026, 3, 2, 22, 0, 0), {T("TUE")}, true},
        TimeCase{"three days", Utc(2026, 3, 3), {T("MON"), T("TUE"), T("WED")}, false},
        // A name that is no weekday makes the range false. Read literally, the range
        // rule would take its index -1 as a day before Sunday, so a misspelt end
        // ("MON", "FRY") would cover Monday to Saturday and a misspelt start every
        // day up to the end; the failure rule (names not found give false) and the
        // reference evaluator both say false.
        TimeCase{"unknown first name", Utc(2026, 3, 3), {T("XYZ"), T("WED")}, false},
        TimeCase{"unknown last name", Utc(2026, 3, 3), {T("MON"), T("FRY")}, false},
        TimeCase{"number", Utc(2026, 3, 3), {N(2)}, false}));

class PacDateRangeTable : public PacTimeRangeTable {};

// Without years a range may run over the year end: 20 DEC to 5 JAN holds on 3 January. With years
// it does not wrap, so 20 DEC 2027 to 5 JAN 2026 is empty. The month outranks the day: 31 January
// lies in 15 JAN to 15 FEB though 31 is past both days.
TEST_P(PacDateRangeTable, Answers) {
    g_now = GetParam().now;
    EXPECT_EQ(PacDateRange(GetParam().args), GetParam().expected) << GetParam().name;
}

// Two arguments of one kind are the ends of a range (1, 15); of different kinds they are a single
// date (1, JUL). Four or six are split into halves that must hold the same kinds: 1 JUL against
// AUG 2026 is two parts each, yet false. An unknown month leaves no part, so 20 QQQ counts one
// part against two in 1 JUL.
INSTANTIATE_TEST_SUITE_P(
    Dates, PacDateRangeTable,
    ::testing::Values(
        TimeCase{"day of every month", Utc(2026, 7, 15), {N(15)}, true},
        TimeCase{"other day", Utc(2026, 7, 16), {N(15)}, false},
        TimeCase{"day and month", Utc(2030, 7, 15), {N(15), T("JUL")}, true},
        TimeCase{"day and other month", Utc(2030, 8, 15), {N(15), T("JUL")}, false},
        TimeCase{"full date", Utc(2026, 7, 15), {N(15), T("jul"), N(2026)}, true},
        TimeCase{"full date other year", Utc(2027, 7, 15), {N(15), T("JUL"), N(2026)}, false},
        TimeCase{"years", Utc(2027, 2, 1), {N(2026), N(2028)}, true},
        TimeCase{"years, after", Utc(2029, 1, 1), {N(2026), N(2028)}, false},
        TimeCase{"december to january: december", Utc(2026, 12, 20), {T("DEC"), T("JAN")}, true},
        TimeCase{"december to january: january", Utc(2027, 1, 20), {T("DEC"), T("JAN")}, true},
        TimeCase{"december to january: june", Utc(2027, 6, 20), {T("DEC"), T("JAN")}, false},
        TimeCase{"same month twice", Utc(2026, 5, 31), {T("MAY"), T("MAY")}, true},
        TimeCase{"same month twice, next", Utc(2026, 6, 1), {T("MAY"), T("MAY")}, false},
        TimeCase{"across a month end", Utc(2026, 1, 31), {N(15), T("JAN"), N(15), T("FEB")}, true},
        TimeCase{"across a month end, after",
                 Utc(2026, 2, 16),
                 {N(15), T("JAN"), N(15), T("FEB")},
                 false},
        TimeCase{"over the year end", Utc(2027, 1, 3), {N(20), T("DEC"), N(5), T("JAN")}, true},
        TimeCase{"over the year end, outside",
                 Utc(2027, 1, 6),
                 {N(20), T("DEC"), N(5), T("JAN")},
                 false},
        TimeCase{"with years, no wrap",
                 Utc(2027, 1, 3),
                 {N(20), T("DEC"), N(2027), N(5), T("JAN"), N(2026)},
                 false},
        TimeCase{"with years",
                 Utc(2027, 1, 3),
                 {N(20), T("DEC"), N(2026), N(5), T("JAN"), N(2027)},
                 true},
        // 1900 is a day (never true: no month has one), 1901 a year.
        TimeCase{"1900 is a day", Utc(1901, 1, 1), {N(1900)}, false},
        TimeCase{"1901 is a year", Utc(1901, 1, 1), {N(1901)}, true},
        TimeCase{"two days range", Utc(2026, 7, 10), {N(1), N(15)}, true},
        TimeCase{"day and month differ in kind", Utc(2026, 7, 1), {N(1), T("JUL")}, true},
        TimeCase{"GMT date", Utc(2026, 7, 14, 22), {N(14), T("GMT")}, true},
        TimeCase{"local date", Utc(2026, 7, 14, 22), {N(15)}, true},
        TimeCase{"unknown month", Utc(2026, 7, 14), {T("XYZ")}, false},
        TimeCase{"other value", Utc(2026, 7, 14), {PacValue::Other()}, false},
        TimeCase{"no arguments", Utc(2026, 7, 14), {}, false},
        TimeCase{
            "range of unknown names", Utc(2026, 7, 14), {T("X"), T("Y"), T("Z"), T("W")}, false},
        TimeCase{"ends of different kinds",
                 Utc(2026, 7, 14),
                 {N(1), T("JUL"), T("AUG"), N(2026)},
                 false},
        TimeCase{
            "different part counts", Utc(2026, 7, 14), {N(1), T("JUL"), N(20), T("QQQ")}, false}));

// The index is the position in the joined three-letter names divided by three, rounded down: SAT
// at 18 gives 6, ONT at 4 gives 1. The empty text would fit at position 0 and pass for Sunday, so
// it has to give -1 as well.
TEST(PacTimeNames, FirstFitDividedByThree) {
    EXPECT_EQ(PacNameIndex("sun", kPacWeekdayNames), 0);
    EXPECT_EQ(PacNameIndex("SAT", kPacWeekdayNames), 6);
    EXPECT_EQ(PacNameIndex("dec", kPacMonthNames), 11);
    EXPECT_EQ(PacNameIndex("ONT", kPacWeekdayNames), 1);     // inside "MONTUE", starting in MON
    EXPECT_EQ(PacNameIndex("MONTUE", kPacWeekdayNames), 1);  // longer texts fit as a whole
    EXPECT_EQ(PacNameIndex("", kPacWeekdayNames), -1);
    EXPECT_EQ(PacNameIndex("XYZ", kPacWeekdayNames), -1);
}

TEST(PacTimeParts, ParsesDayMonthYear) {
    PacArgs args{N(5), T("MAR"), N(2026), N(7)};
    PacDateParts parts;
    ASSERT_TRUE(PacParseDateParts(args.data(), args.size(), parts));
    EXPECT_EQ(parts.Present(), 3);
    EXPECT_EQ(*parts.day, 7);  // a later day replaces the earlier one
    EXPECT_EQ(*parts.month, 2);
    EXPECT_EQ(*parts.year, 2026);

    PacArgs withOther{N(5), PacValue::Other()};
    EXPECT_FALSE(PacParseDateParts(withOther.data(), withOther.size(), parts));

    PacArgs unknownMonth{T("MAR"), T("QQQ")};
    // A text that is no month does not fail the parse: it wipes out the month found before it, so
    // a caller has to check Present() too. The 0 also shows that nothing of the first parse stays
    // in the reused parts.
    ASSERT_TRUE(PacParseDateParts(unknownMonth.data(), unknownMonth.size(), parts));
    EXPECT_EQ(parts.Present(), 0);
}

TEST_F(PacTimeTest, CurrentTimeDropsTrailingGmt) {
    g_now = Utc(2026, 3, 2, 22, 30, 15);
    PacArgs args{N(1), T("Gmt")};
    // Goes in as the number of arguments and comes back without the GMT, leaving just those the
    // range rules should count.
    std::size_t count = args.size();
    PacTime utc = PacCurrentTime(count, args);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(utc.hour, 22);
    EXPECT_EQ(utc.day, 2);
    EXPECT_EQ(utc.weekday, 1);
    EXPECT_EQ(utc.second, 15);

    // With a count of 1 the Gmt text lies past the arguments in use and must not be seen. So 22:30
    // UTC on Monday the 2nd reads as 01:30 on Tuesday the 3rd; month 2 is March, counted from 0.
    count = 1;
    PacTime local = PacCurrentTime(count, args);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(local.hour, 1);
    EXPECT_EQ(local.day, 3);
    EXPECT_EQ(local.month, 2);
    EXPECT_EQ(local.year, 2026);
}

}  // namespace
