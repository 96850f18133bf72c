// Random texts of letters and digits, for names that must not be guessed or repeated:
// work folders, temporary files beside a target, session folders.
#pragma once

#include <cstddef>
#include <string>

namespace v7::platform {

// The 62 characters a random text is made of: A-Z, a-z and 0-9.
inline constexpr char kRandomTextAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `count` characters drawn evenly from kRandomTextAlphabet with the kernel's random source
// (getrandom). Safe to call from any thread.
std::string RandomText(std::size_t count);

}  // namespace v7::platform
