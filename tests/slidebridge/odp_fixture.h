#pragma once
// A small presentation of our own: three slides whose backgrounds are red,
// green and blue, each with a line of text, in the office's own format.

#include <string>

namespace v7test {

// Writes the presentation to `path`; false when it could not be written.
bool WriteThreeSlidePresentation(const std::string& path);

// The background colours of the three slides, "#RRGGBB".
inline constexpr const char* kSlideColours[] = {"#FF0000", "#00FF00", "#0000FF"};

}  // namespace v7test
