#include "net/pac/pac_time.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::atomic<PacClockFn> g_clock{&SystemClock};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(const std::string& text, const char* word) {
    const std::size_t n = std::strlen(word);
    if (text.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (AsciiUpper(text[i]) != AsciiUpper(word[i])) return false;
    }
    return true;
}

// Keeps arithmetic on script numbers far from overflow; no clock value comes near.
std::int64_t Clamp(std::int64_t value) {
    constexpr std::int64_t kLimit = 1000000000;
    return std::clamp(value, -kLimit, kLimit);
}

// A timeRange argument as a whole number: a number, or a text holding only a
// decimal whole number. Anything else has no value.
std::optional<std::int64_t> WholeNumber(const PacValue& value) {
    if (value.kind == PacValue::Kind::Number) return Clamp(value.number);
    if (value.kind != PacValue::Kind::Text || value.text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long parsed = std::strtoll(value.text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return Clamp(parsed);
}

// Calendar position of a date over the parts that `which` carries.
std::int64_t CalendarKey(const PacDateParts& which, std::int64_t year, std::int64_t month,
                         std::int64_t day) {
    std::int64_t key = 0;
    if (which.year) key += Clamp(year) * 1000000;
    if (which.month) key += month * 10000;
    if (which.day) key += std::min<std::int64_t>(day, 9999);
    return key;
}

}  // namespace

PacClockFn SetPacClock(PacClockFn clock) { return g_clock.exchange(clock ? clock : &SystemClock); }

PacTime PacCurrentTime(std::size_t& count, const PacArgs& args) {
    const std::time_t now = static_cast<std::time_t>(g_clock.load()());
    count = std::min(count, args.size());
    bool utc = false;
    if (count > 0 && args[count - 1].kind == PacValue::Kind::Text &&
        EqualsNoCase(args[count - 1].text, "GMT")) {
        --count;
        utc = true;
    }
    std::tm parts{};
    if (utc) {
        gmtime_r(&now, &parts);
    } else {
        localtime_r(&now, &parts);
    }
    PacTime t;
    t.second = parts.tm_sec;
    t.minute = parts.tm_min;
    t.hour = parts.tm_hour;
    t.day = parts.tm_mday;
    t.month = parts.tm_mon;
    t.year = parts.tm_year + 1900;
    t.weekday = parts.tm_wday;
    return t;
}

int PacNameIndex(const std::string& text, const char* table) {
    if (text.empty() || table == nullptr) return -1;
    const std::size_t size = std::strlen(table);
    if (text.size() > size) return -1;
    for (std::size_t at = 0; at + text.size() <= size; ++at) {
        bool same = true;
        for (std::size_t i = 0; i < text.size() && same; ++i)
            same = AsciiUpper(text[i]) == table[at + i];
        if (same) return static_cast<int>(at / 3);
    }
    return -1;
}

bool PacParseDateParts(const PacValue* first, std::size_t count, PacDateParts& parts) {
    parts = PacDateParts{};
    for (std::size_t i = 0; i < count; ++i) {
        const PacValue& value = first[i];
        if (value.kind == PacValue::Kind::Text) {
            const int month = PacNameIndex(value.text, kPacMonthNames);
            parts.month = month >= 0 ? std::optional<int>(month) : std::nullopt;
        } else if (value.kind == PacValue::Kind::Number) {
            if (value.number > 1900) {
                parts.year = value.number;
            } else {
                parts.day = value.number >= 0 ? std::optional<int>(static_cast<int>(value.number))
                                              : std::nullopt;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool PacTimeRange(const PacArgs& args) {
    std::size_t n = args.size();
    const PacTime now = PacCurrentTime(n, args);
    std::int64_t v[6] = {};
    if (n != 1 && n != 2 && n != 4 && n != 6) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto number = WholeNumber(args[i]);
        if (!number) return false;
        v[i] = *number;
    }
    switch (n) {
        case 1:
            return now.hour == v[0];
        case 2:
            return v[0] <= now.hour && now.hour < v[1];
        case 4: {
            const std::int64_t minute = now.hour * 60 + now.minute;
            return v[0] * 60 + v[1] <= minute && minute < v[2] * 60 + v[3];
        }
        default: {
            const std::int64_t second = (now.hour * 60 + now.minute) * 60 + now.second;
            return (v[0] * 60 + v[1]) * 60 + v[2] <= second &&
                   second < (v[3] * 60 + v[4]) * 60 + v[5];
        }
    }
}

bool PacDateRange(const PacArgs& args) {
    std::size_t n = args.size();
    const PacTime now = PacCurrentTime(n, args);
    if (n == 0) return false;

    bool single = n == 1 || n == 3;
    if (n == 2) {
        PacDateParts a;
        PacDateParts b;
        const bool okA = PacParseDateParts(&args[0], 1, a);
        const bool okB = PacParseDateParts(&args[1], 1, b);
        const bool sameKind =
            okA && okB && ((a.day && b.day) || (a.month && b.month) || (a.year && b.year));
        single = !sameKind;
    }

    if (single) {
        PacDateParts date;
        if (!PacParseDateParts(args.data(), n, date) || date.Present() == 0) return false;
        return (!date.day || *date.day == now.day) && (!date.month || *date.month == now.month) &&
               (!date.year || *date.year == now.year);
    }

    const std::size_t k = n / 2;
    PacDateParts start;
    PacDateParts end;
    if (!PacParseDateParts(args.data(), k, start) || !PacParseDateParts(args.data() + k, k, end))
        return false;
    // A range needs a start, and an end with the same parts: the start's parts decide
    // what is compared, so an end without one of them has nothing to compare it with.
    if (start.Present() == 0 || start.Present() != end.Present()) return false;
    if ((start.day && !end.day) || (start.month && !end.month) || (start.year && !end.year))
        return false;

    const std::int64_t from =
        CalendarKey(start, start.year.value_or(0), start.month.value_or(0), start.day.value_or(0));
    const std::int64_t to =
        CalendarKey(start, end.year.value_or(0), end.month.value_or(0), end.day.value_or(0));
    const std::int64_t today = CalendarKey(start, now.year, now.month, now.day);
    if (!start.year && from > to) return today >= from || today <= to;
    return from <= today && today <= to;
}

bool PacWeekdayRange(const PacArgs& args) {
    std::size_t n = args.size();
    const PacTime now = PacCurrentTime(n, args);
    const auto index = [&](std::size_t i) {
        return args[i].kind == PacValue::Kind::Text ? PacNameIndex(args[i].text, kPacWeekdayNames)
                                                    : -1;
    };
    if (n == 1) {
        const int day = index(0);
        return day >= 0 && day == now.weekday;
    }
    if (n == 2) {
        const int first = index(0);
        const int last = index(1);
        // A name that is no weekday matches no day: taken as an index of -1 in the
        // range rule it would stretch a misspelt range over nearly the whole week.
        if (first < 0 || last < 0) return false;
        if (first <= last) return first <= now.weekday && now.weekday <= last;
        return now.weekday >= first || now.weekday <= last;
    }
    return false;
}
