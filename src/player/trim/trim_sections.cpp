/*
 * Does the arithmetic behind the trim dialog on plain numbers and strings, keeping no state
 * between calls. A typed digit is judged by building the time in seconds it would give and testing
 * that against the allowed range, with a wider test while a second digit may still follow. Marked
 * sections are first merged into a map of disjoint ranges sorted by start; the functions that
 * measure sections or work out what remains rely on that order and would go wrong on raw,
 * overlapping input.
 */
#include "trim/trim_sections.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace player {

namespace {

// An empty, non-numeric or negative field counts as 0, so a half-filled time still has a total.
long FieldNumber(const wxString& text) {
    long value = 0;
    if (text.empty() || !text.ToLong(&value) || value < 0) return 0;
    return value;
}

long Total(const long values[3]) { return values[0] * 3600 + values[1] * 60 + values[2]; }

// The first digit of a field: the field alone at d, or any of d0 to d9 within reach.
bool FirstDigitAccepted(long values[3], int field, int digit, const TimeRange& range) {
    long probe[3] = {values[0], values[1], values[2]};
    probe[field] = digit;
    if (TimeInRange(range, Total(probe))) return true;
    // As a tens digit, 2 in the minutes field stands for 20 to 29 minutes: low is the total with
    // 20, and the span reaches 9 * 60 seconds further.
    probe[field] = digit * 10L;
    const long low = Total(probe);
    static const long kWidth[3] = {9 * 3600, 9 * 60, 9};
    return TimeSpanReachable(range, low, low + kWidth[field]);
}

}  // namespace

bool TimeInRange(const TimeRange& range, long value) {
    const bool hasMin = range.nMin != -1;
    const bool hasMax = range.nMax != -1;
    if (!hasMin && !hasMax) return true;
    if (hasMin && !hasMax) return value >= range.nMin;
    if (!hasMin) return value <= range.nMax;
    return range.nMin <= value && value <= range.nMax;
}

bool TimeSpanReachable(const TimeRange& range, long low, long high) {
    const bool hasMin = range.nMin != -1;
    const bool hasMax = range.nMax != -1;
    if (!hasMin && !hasMax) return true;
    if (hasMin && hasMax) return high >= range.nMin && low <= range.nMax;
    const long limit = hasMin ? range.nMin : range.nMax;
    return low <= limit && limit <= high;
}

// Every field adds its own length and one colon: "01", "02", "03" start at 0, 3 and 6, while "1",
// "02", "03" start at 0, 2 and 5.
int TimeFieldStart(const wxString fields[3], int field) {
    if (field <= 0) return 0;
    const int first = static_cast<int>(fields[0].length()) + 1;
    if (field == 1) return first;
    return first + static_cast<int>(fields[1].length()) + 1;
}

bool TimeDigitAccepted(const wxString fields[3], int field, long from, long to, long caret,
                       int digit, const TimeRange& range) {
    if (field < 0 || field > 2 || digit < 0 || digit > 9) return false;
    long values[3] = {FieldNumber(fields[0]), FieldNumber(fields[1]), FieldNumber(fields[2])};
    const long start = TimeFieldStart(fields, field);
    const wxString& text = fields[field];
    if (from == to) {
        const bool allFull =
            fields[0].length() == 2 && fields[1].length() == 2 && fields[2].length() == 2;
        // A field holds two digits at most, so with nothing selected there must be room for one
        // more.
        if (allFull || text.length() == 2) return false;
        if (text.empty() && caret == start) return FirstDigitAccepted(values, field, digit, range);
        const long old = values[field];
        // With 5 in the field, a 2 typed before it makes 25 and one typed after it makes 52.
        if (caret == start)
            values[field] = digit * 10L + old;
        else if (caret == start + 1)
            values[field] = old * 10L + digit;
        return TimeInRange(range, Total(values));
    }
    if (to - from == 2) return FirstDigitAccepted(values, field, digit, range);
    // Any other selection inside the field: its characters replaced by the digit.
    const long begin = std::clamp(from - start, 0L, static_cast<long>(text.length()));
    // Keeping the end at or after the begin leaves a valid, possibly empty, stretch when the
    // selection reaches outside the field.
    const long end = std::clamp(to - start, begin, static_cast<long>(text.length()));
    const wxString replaced = text.Left(begin) + wxString::Format("%d", digit) + text.Mid(end);
    values[field] = FieldNumber(replaced);
    return TimeInRange(range, Total(values));
}

SectionMap UnionOfSections(std::vector<std::pair<double, double>> sections) {
    // Sorting by start lets one pass do: (0,5), (10,12), (3,8) become 0-8 and 10-12. A section
    // that starts exactly at the current end joins it.
    std::sort(sections.begin(), sections.end());
    SectionMap merged;
    double start = 0.0;
    double end = 0.0;
    bool open = false;
    for (const auto& [s, e] : sections) {
        if (open && s <= end) {
            end = std::max(end, e);
            continue;
        }
        if (open) merged[start] = end;
        start = s;
        end = e;
        open = true;
    }
    if (open) merged[start] = end;
    return merged;
}

SectionMap CutRanges(const SectionMap& sections, double totalLength) {
    SectionMap kept;
    if (sections.empty()) {
        // Nothing marked: the whole recording stays.
        if (totalLength > 0) kept[0.0] = totalLength;
        return kept;
    }
    // Sections 2-5 and 8-10 in a medium of 20 seconds keep 0-2, 5-8 and 10-20.
    if (sections.begin()->first > 0) kept[0.0] = sections.begin()->first;
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        const auto next = std::next(it);
        if (next != sections.end() && next->first > it->second) kept[it->second] = next->first;
    }
    const double lastEnd = sections.rbegin()->second;
    if (lastEnd < totalLength) kept[lastEnd] = totalLength;
    return kept;
}

// Both ends lose their fraction before the subtraction, so 1.9 to 3.2 counts as 3 - 1 = 2 seconds.
int TotalSectionLength(const SectionMap& sections) {
    int total = 0;
    for (const auto& [start, end] : sections)
        total += static_cast<int>(end) - static_cast<int>(start);
    return total;
}

int SliderLineValue(double seconds, int width, double span) {
    // The negated test also turns away a NaN span, which a plain "span <= 0" would let through.
    if (!(span > 0.0)) return 0;
    const double value = std::floor(seconds * width / span + 0.5);
    if (!std::isfinite(value)) return 0;
    // Clamping comes before the cast because converting a double outside the range of int is
    // undefined.
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace player
