/*
 * Bounds the requested length by the alphabet's size and turns the platform's random text into a
 * wxString.
 */
#include "document/random_string_helper.h"

#include "platform/core/random_text.h"

namespace player {

namespace {

// Less one for the terminating zero that sizeof counts.
constexpr std::size_t kAlphabetSize = sizeof(v7::platform::kRandomTextAlphabet) - 1;

}  // namespace

CRandomStringHelper* CRandomStringHelper::GetInstance() {
    static CRandomStringHelper instance;
    return &instance;
}

wxString CRandomStringHelper::GetRandomString(std::size_t n) const {
    if (n > kAlphabetSize) return wxString();
    return wxString::FromAscii(v7::platform::RandomText(n).c_str());
}

}  // namespace player
