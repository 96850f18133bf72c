#pragma once
// Texts the conference engine hands over: 2-byte texts with a length, texts
// ended by a zero, fixed blocks and narrow UTF-8 texts. Each reader keeps to
// its bound, whatever the engine passed, and a null pointer reads as the
// empty text.

#include <wx/string.h>

#include <cstddef>
#include <string_view>

// At most this many units are read of a text that only a zero ends.
constexpr size_t kMaxTerminatedTextUnits = 4096;

// A text of `length` units; null or a length of 0 or less is the empty text.
// A zero unit ends it early.
wxString EngineText(const char16_t* text, long length);
// A text ended by a zero, read for at most `maxUnits` units.
wxString EngineTerminatedText(const char16_t* text, size_t maxUnits = kMaxTerminatedTextUnits);
// UTF-8 bytes; an invalid byte becomes U+FFFD.
wxString EngineUtf8Text(std::string_view bytes);
