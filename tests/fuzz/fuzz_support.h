#pragma once
// Shared by the fuzz targets: the input as text, and a check that fails loudly
// (abort, which libFuzzer and the replay both report with the input).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace v7fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its first NUL byte: (before, after); no NUL gives (all, "").
inline std::pair<std::string, std::string> SplitAtNul(std::string_view text) {
    const size_t at = text.find('\0');
    if (at == std::string_view::npos) return {std::string(text), std::string()};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define V7_FUZZ_CHECK(condition) \
    do {                         \
        if (!(condition)) ::v7fuzz::Fail(#condition); \
    } while (false)

}  // namespace v7fuzz
