#pragma once
// The number fields of the settings pages and the video width that the
// Conference and Slide Recording pages show beside a height. Text alone, no
// windows.

#include <string>

// The number a user typed into a text field: the decimal integer at the start
// of the text (leading blanks and one sign allowed, anything after the digits
// ignored, so "300kbps" is 300). A text without a leading number, or whose
// number does not fit a signed 32-bit integer, gives 0.
int ReadFieldNumber(const std::string& text);

// The ratio the width follows when the screen gives no usable measure, and
// always on the Slide Recording page (4:3).
inline constexpr double kClassicHeightToWidth = 0.75;

// A screen's height divided by its width; kClassicHeightToWidth when either
// measure is below 1.
double HeightToWidthRatio(int width, int height);

// The width shown for a video height: the height divided by the ratio,
// truncated toward zero, plus that width's remainder by 4 (853 shows 854, 640
// stays 640: the shown width is not rounded to a multiple of 4); 0 when
// negative. A ratio that is not positive counts as kClassicHeightToWidth.
long VideoWidthForHeight(int height, double heightToWidth);
