#include "video_size.h"

#include <cstdint>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

int ReadFieldNumber(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // One past the largest magnitude a 32-bit integer holds, so that the
    // sum stops growing as soon as the number cannot fit.
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    int64_t value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        value = value * 10 + (text[at] - '0');
        if (value > kLimit) return 0;
    }
    if (!digits) return 0;
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int>(value);
}

double HeightToWidthRatio(int width, int height) {
    if (width < 1 || height < 1) return kClassicHeightToWidth;
    return static_cast<double>(height) / static_cast<double>(width);
}

long VideoWidthForHeight(int height, double heightToWidth) {
    if (!(heightToWidth > 0.0)) heightToWidth = kClassicHeightToWidth;
    double quotient = static_cast<double>(height) / heightToWidth;
    // A height from a text field over a ratio from a real screen stays far
    // inside; the bound only keeps the conversion defined for any ratio.
    constexpr double kBound = 1e15;
    if (quotient > kBound) quotient = kBound;
    if (quotient < -kBound) quotient = -kBound;
    long width = static_cast<long>(quotient);
    width += width % 4;
    return width < 0 ? 0 : width;
}
