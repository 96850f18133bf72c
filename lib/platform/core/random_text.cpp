/*
 * Turns random bytes from the kernel into letters and digits, drawing them in blocks of 64 and
 * discarding those that would favour some characters.
 */
#include "platform/core/random_text.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace v7::platform {

namespace {

// Less one for the closing NUL, which leaves 62; the fair limit is then 256 / 62 * 62 = 248.
constexpr unsigned kAlphabetSize = sizeof(kRandomTextAlphabet) - 1;
// Bytes at or above this multiple of 62 are drawn again, so that every character is as likely.
constexpr unsigned kFairLimit = 256 / kAlphabetSize * kAlphabetSize;

void FillRandom(std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // A call may deliver fewer bytes than asked for, so the loop goes on from where it ended.
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the kernel's random source is not available");
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string RandomText(std::size_t count) {
    std::string text;
    text.reserve(count);
    std::uint8_t bytes[64];
    while (text.size() < count) {
        FillRandom(bytes, sizeof(bytes));
        for (std::uint8_t byte : bytes) {
            // Bytes 248 to 255 would give A to H a fifth chance where the other characters have
            // four.
            if (byte >= kFairLimit) continue;
            text.push_back(kRandomTextAlphabet[byte % kAlphabetSize]);
            if (text.size() == count) break;
        }
    }
    return text;
}

}  // namespace v7::platform
