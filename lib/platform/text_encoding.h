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

// A lone surrogate has no UTF-8 form: std::nullopt.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

}  // namespace v7::platform
