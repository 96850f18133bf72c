#pragma once
// Byte texts as the script engine takes them: proxy scripts and URLs come as
// bytes, UTF-8 when they are valid UTF-8 and otherwise one character per byte
// (Latin-1), as scripts saved in a single-byte encoding are.

#include <string>

// Valid UTF-8 as the standard defines it: no overlong forms, no encoded
// surrogates (U+D800 to U+DFFF), nothing beyond U+10FFFF, no cut-off sequence.
[[nodiscard]] bool IsUtf8(const std::string& text);

// Each byte as the character of the same number, in UTF-8.
[[nodiscard]] std::string Latin1ToUtf8(const std::string& text);
