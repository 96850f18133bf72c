#pragma once
// The arithmetic of video trimming without a window: the digit test of the time edit
// control, the union of the marked sections, the ranges a trim keeps, and the place of
// a time on a slider line. The trim list and its controls call these; tests drive them
// with tables.

#include <wx/string.h>

#include <map>
#include <utility>
#include <vector>

namespace player {

// A time field's allowed range in seconds; -1 on a side is no limit.
struct TimeRange {
    int nMin = -1;
    int nMax = -1;
};

bool TimeInRange(const TimeRange& range, long value);
// Whether some value of [low, high] can still lie in the range.
bool TimeSpanReachable(const TimeRange& range, long low, long high);

// Where the characters of each of the three fields begin when joined by colons.
int TimeFieldStart(const wxString fields[3], int field);

// Whether a typed digit may pass: the three fields as last split, the current field
// (-1 none, 0 hours, 1 minutes, 2 seconds), the selection [from, to) (from == to for
// none), the caret, the digit and the range.
bool TimeDigitAccepted(const wxString fields[3], int field, long from, long to, long caret,
                       int digit, const TimeRange& range);

// Ordered by start; overlapping or touching sections are merged.
using SectionMap = std::map<double, double>;
SectionMap UnionOfSections(std::vector<std::pair<double, double>> sections);
// The ranges of [0, totalLength] outside the union: what a trim keeps.
SectionMap CutRanges(const SectionMap& sections, double totalLength);
// The sum of (int)end - (int)start over the union.
int TotalSectionLength(const SectionMap& sections);

// round(seconds x width / span), halves up; 0 when the span is not positive (a medium
// shorter than a second) or the result would not be a number.
int SliderLineValue(double seconds, int width, double span);

}  // namespace player
