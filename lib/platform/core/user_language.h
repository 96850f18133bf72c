#pragma once
// The user's language as a Windows language identifier (0x0409 US English,
// 0x0804 Chinese (PRC), ...), the numbers that name the suite's language files.
// It comes from the locale the user runs under: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace v7::platform {

constexpr std::uint16_t kLanguageUsEnglish = 0x0409;

// "zh_CN.UTF-8", "de_DE@euro", "es_ES" or "ja": the identifier of the language
// and territory, or of the language's main territory when only the language
// is known or the territory is not in the table; 0x0409 for "C", "POSIX" and
// anything unknown.
std::uint16_t LanguageIdFromLocale(std::string_view locale);

// How the variables are read: getenv for the process, a table in tests.
using LocaleVariableLookup = std::function<std::optional<std::string>(const char* name)>;

std::uint16_t UserLanguageIdFrom(const LocaleVariableLookup& lookup);
// The user of this process.
std::uint16_t UserDefaultLanguageId();

}  // namespace v7::platform
