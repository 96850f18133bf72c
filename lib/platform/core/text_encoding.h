#pragma once
// Conversions between the UTF-8 texts of this platform and the UTF-16 texts
// (char16_t) that some records and file formats carry. Neither touches the
// process's locale.

#include <optional>
#include <string>
#include <string_view>

namespace v7::platform {

// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Whether the bytes are UTF-8 throughout: no overlong form, no surrogate, no
// code point past U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// A lone surrogate has no UTF-8 form: std::nullopt.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of one code point (at most U+10FFFF; the caller
// decides what a surrogate or a NUL becomes).
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point of one Windows-1252 byte. Its five undefined bytes keep their
// C1 control code points, as Windows maps them; below 0x80 and from 0xA0 on it
// is Latin-1.
char32_t Windows1252ToCodePoint(unsigned char byte);

}  // namespace v7::platform
