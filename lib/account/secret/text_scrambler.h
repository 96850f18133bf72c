#pragma once
// The scrambler that keeps stored and sent passwords out of plain sight: bytes
// become lower-case letters mixed with a key text, followed by two check
// letters that reveal a damaged text or a wrong key. Every program and the
// server use the same table and key, so their results must stay identical.

#include <cstddef>
#include <string>

// Result codes of ScrambleText and UnscrambleText.
enum ScrambleResult : int {
    kScrambleOk = 0,
    kScrambleNoKey = -1,           // key length less than 1
    kScrambleOutputTooSmall = -2,  // capacity less than 2n + 2
    kUnscrambleNoKey = -3,
    kUnscrambleTooShort = -4,   // fewer than three letters
    kUnscrambleOddLength = -5,  // odd number of letters before the check letters
    kUnscrambleOutputTooSmall = -6,
    kUnscrambleBadFirstLow = -7,   // first letter of a pair not in "a".."p"
    kUnscrambleBadSecondLow = -8,  // second letter of a pair not in "a".."p"
    kUnscrambleBadFirstHigh = -9,  // first letter of a pair not in "k".."z"
    kUnscrambleBadSecondHigh = -10,
    kUnscrambleBadFirstCheck = -11,
    kUnscrambleBadSecondCheck = -12,
    kUnscrambleCheckMismatch = -13,  // damaged text or another key
};

// Writes exactly 2n + 2 letters (no terminating zero) into output.
[[nodiscard]] int ScrambleText(char* output, size_t capacity, const unsigned char* input,
                               size_t inputLength, const char* key, size_t keyLength);

// Turns letterCount letters (the two check letters included) back into
// (letterCount - 2) / 2 bytes. On kUnscrambleCheckMismatch the output holds the
// decoded bytes all the same.
[[nodiscard]] int UnscrambleText(unsigned char* output, size_t capacity, const char* letters,
                                 size_t letterCount, const char* key, size_t keyLength);

// The password with the installation's key (GetSecretKeys). Characters outside
// ASCII become "_". Empty on failure; an empty password gives the two check
// letters alone, so callers store an empty value for it instead.
std::string ScramblePassword(const std::string& password);

// The password back, or an empty text for any failure (damaged letters,
// another key, an empty or too short value).
std::string UnscramblePassword(const std::string& letters);

// The same two with an explicit key.
std::string ScramblePasswordWithKey(const std::string& password, const std::string& key);
std::string UnscramblePasswordWithKey(const std::string& letters, const std::string& key);
