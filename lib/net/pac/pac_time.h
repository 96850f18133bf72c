#pragma once
// The time conditions of proxy auto-configuration scripts: timeRange, dateRange
// and weekdayRange. They work on engine-neutral argument values so that they run
// (and are tested) without the script engine; the script glue converts the
// engine's values into PacValue.
//
// The current time comes from a process-wide clock that tests can replace.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One script argument as these functions see it.
struct PacValue {
    enum class Kind { Text, Number, Other };

    Kind kind = Kind::Other;
    std::string text;         // Text: the bytes (UTF-8)
    std::int64_t number = 0;  // Number: the value as a whole number (fractions cut toward zero)

    static PacValue Text(std::string value) { return {Kind::Text, std::move(value), 0}; }
    static PacValue Number(std::int64_t value) { return {Kind::Number, {}, value}; }
    static PacValue Other() { return {}; }
};

using PacArgs = std::vector<PacValue>;

// Seconds since 1970 (UTC).
using PacClockFn = std::int64_t (*)();

// Replaces the clock that the time conditions read; nullptr restores the system
// clock. Returns the previous one. Safe to call while other threads evaluate.
PacClockFn SetPacClock(PacClockFn clock);

// The broken-down current time.
struct PacTime {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int day = 1;      // of the month, 1 to 31
    int month = 0;    // 0 for January to 11
    int year = 1970;  // full year, for example 2026
    int weekday = 0;  // 0 for Sunday to 6
};

// Reads the clock. When the last of the `count` arguments is the text "GMT" (any
// letter case), `count` is reduced by one and the time is broken down as UTC;
// otherwise as local time.
[[nodiscard]] PacTime PacCurrentTime(std::size_t& count, const PacArgs& args);

// Index of a name in a table of three-letter names ("SUNMON..."), without regard
// to ASCII letter case: the first position where the whole text fits, divided by
// three; -1 for the empty text or a text found nowhere.
[[nodiscard]] int PacNameIndex(const std::string& text, const char* table);

inline constexpr const char* kPacMonthNames = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
inline constexpr const char* kPacWeekdayNames = "SUNMONTUEWEDTHUFRISAT";

struct PacDateParts {
    std::optional<int> day;
    std::optional<int> month;
    std::optional<std::int64_t> year;

    [[nodiscard]] int Present() const { return (day ? 1 : 0) + (month ? 1 : 0) + (year ? 1 : 0); }
};

// Reads `count` arguments from `first` into date parts: a text is a month name
// (a name not found makes the month absent), a number above 1900 a year, any
// other number a day (a negative one makes the day absent); a later argument of
// the same kind replaces an earlier one. False when an argument is neither a
// text nor a number.
[[nodiscard]] bool PacParseDateParts(const PacValue* first, std::size_t count, PacDateParts& parts);

// timeRange(h), (h1, h2), (h1, m1, h2, m2) or (h1, m1, s1, h2, m2, s2) [, "GMT"]:
// start included, end excluded, no wrap past midnight.
[[nodiscard]] bool PacTimeRange(const PacArgs& args);

// dateRange with one date (day, month name, year, or two or three of them) or a
// range of two such dates [, "GMT"]; both ends included; a range without years
// wraps over the year end.
[[nodiscard]] bool PacDateRange(const PacArgs& args);

// weekdayRange(day) or (first, last) [, "GMT"]; a range wraps over the week end.
[[nodiscard]] bool PacWeekdayRange(const PacArgs& args);
