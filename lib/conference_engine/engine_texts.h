#pragma once
// Small helpers for the engine's texts: fixed areas of records, and heap
// copies of the texts that notifications point to, made faulty on request.

#include <cstddef>
#include <memory>
#include <string>

#include "conference_engine/engine_faults.h"

namespace conference_engine {

// Writes text into a fixed area, cut to fit and always terminated.
template <size_t N>
void CopyToArea(char16_t (&area)[N], const std::u16string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(area, n);
    for (size_t i = n; i < N; ++i) area[i] = u'\0';
}

// Reads a fixed area up to its terminator or its end, whichever comes first.
template <size_t N>
std::u16string ReadArea(const char16_t (&area)[N]) {
    size_t n = 0;
    while (n < N && area[n] != u'\0') ++n;
    return std::u16string(area, n);
}

// A heap copy of a text for one callback: terminated, missing, or without a
// terminator, as the fault says. The copy is exactly as long as it claims, so
// a reader that runs past it is caught by the address sanitizer.
struct CallbackText {
    std::unique_ptr<char16_t[]> data;
    size_t length = 0;
    const char16_t* get() const { return data.get(); }
};
CallbackText MakeCallbackText(const std::u16string& text, TextFault fault);

std::u16string FromUtf8(const std::string& text);
std::string ToUtf8(const std::u16string& text);

}  // namespace conference_engine
