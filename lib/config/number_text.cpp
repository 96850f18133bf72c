/*
 * Reads and writes numbers with std::from_chars and std::to_chars, which ignore the locale; both
 * parsers share the step that finds where the number starts.
 */
#include "config/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace number_text {

namespace {

// Where the number starts: past blanks and one "+" (from_chars takes only "-").
const char* NumberStart(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return nullptr;
    const char* begin = text.data() + first;
    // For a lone "+" this reaches the end of the text; from_chars then gets an empty range and
    // reports an error.
    if (*begin == '+') ++begin;
    return begin;
}

}  // namespace

std::optional<double> ParseLeadingDecimal(std::string_view text) {
    const char* begin = NumberStart(text);
    if (begin == nullptr) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan" without an error, so the finite test is what turns them
    // down.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> ParseLeadingInt(std::string_view text) {
    const char* begin = NumberStart(text);
    if (begin == nullptr) return std::nullopt;
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, text.data() + text.size(), value, 10);
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::string FormatTwoDecimals(double value) {
    // That double has 309 digits before the point; with sign, point and two decimals it takes 313
    // characters.
    char text[512];  // room for the largest double in fixed notation
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(text, end) : std::string("0.00");
}

}  // namespace number_text
