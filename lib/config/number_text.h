#pragma once
// Numbers that the settings files keep as text, read and written with "."
// whatever locale the process runs in, so that every program of the suite
// reads what another one wrote.

#include <optional>
#include <string>
#include <string_view>

namespace number_text {

// The decimal number the text begins with, after blanks and an optional "+";
// whatever follows it is ignored ("1.36dB" is 1.36). std::nullopt when the
// text does not begin with a number, or the number is out of range, infinite
// or not a number.
std::optional<double> ParseLeadingDecimal(std::string_view text);

// The base-10 integer the text begins with, after blanks and an optional "+"
// ("120ms" is 120). std::nullopt when there is none or it does not fit 32 bits.
std::optional<int> ParseLeadingInt(std::string_view text);

// Fixed notation with two decimals, as "%.02f" in the C locale: 10 is "10.00".
std::string FormatTwoDecimals(double value);

}  // namespace number_text
