#pragma once
// The text of an ini file that any program of the suite may have written:
// a byte-order mark selects UTF-8, UTF-16 or UTF-32 (either byte order);
// without one the bytes are UTF-8, and a byte that is not part of a valid UTF-8
// sequence is a Windows-1252 character, as older editors saved them.

#include <optional>
#include <string>
#include <string_view>

// The text as UTF-8 without the mark. std::nullopt when a UTF-16 or UTF-32
// text is cut off or holds a code that is no character.
[[nodiscard]] std::optional<std::string> DecodeIniText(std::string_view bytes);
