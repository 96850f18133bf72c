#pragma once
// Texts in the Windows "ANSI" code pages that older files of the suite are
// written in (1252 for Western languages, 936 for simplified Chinese, ...),
// converted to and from the UTF-8 texts of this platform through iconv.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace v7::platform {

constexpr unsigned kCodePageWestern = 1252;

// The code page that Windows uses for text in the language of this
// identifier; 1252 for languages it does not know.
unsigned AnsiCodePageOfLanguage(std::uint16_t langId);

// Bytes in the code page as UTF-8. A byte sequence the code page does not
// define becomes U+FFFD. std::nullopt when the system has no converter for
// the code page.
std::optional<std::string> DecodeAnsi(std::string_view bytes, unsigned codePage);

// UTF-8 text in the code page; a character without a mapping, or an invalid
// UTF-8 sequence, becomes "#". std::nullopt when the system has no converter.
std::optional<std::string> EncodeAnsi(std::string_view text, unsigned codePage);

}  // namespace v7::platform
