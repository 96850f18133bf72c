/*
 * Turns bytes into letters and back by XORing each with a fixed table and with MD5 digests made
 * from the key and the byte count, then adds a check byte. ScrambleText and UnscrambleText work on
 * caller-supplied buffers and report result codes; the password functions wrap them with strings,
 * reduce the text to ASCII and turn every failure into an empty string. Both directions must
 * derive the same digests and the same alphabet from the length alone, so any change to one has to
 * be made in the other.
 */
#include "account/secret/text_scrambler.h"

#include <openssl/evp.h>

#include <array>
#include <vector>

#include "account/secret/secret_keys.h"

namespace {

// Mixed into every byte by its position. Changing a single value makes stored
// passwords of every installation unreadable.
constexpr std::array<unsigned char, 256> kScrambleTable = {
    0x54, 0x57, 0x35, 0xa4, 0x0a, 0xe1, 0x93, 0x6a, 0x3b, 0xc2, 0x09, 0x63, 0x6d, 0x9c, 0x8e, 0x55,
    0x5b, 0x00, 0x79, 0x38, 0xdd, 0xab, 0xcf, 0x43, 0xf2, 0xc4, 0xe5, 0x96, 0xde, 0x94, 0xa5, 0x08,
    0xb6, 0x6c, 0x56, 0x8a, 0x95, 0xc7, 0xaf, 0x64, 0x05, 0x70, 0xd9, 0xe4, 0xa9, 0x0c, 0xb0, 0x5c,
    0xd5, 0xfc, 0xcc, 0x4c, 0x1b, 0x47, 0x8d, 0xa0, 0xcd, 0x1d, 0x10, 0x3a, 0xd3, 0x12, 0x90, 0x15,
    0xc6, 0x25, 0x17, 0x1c, 0x77, 0x03, 0xa8, 0x75, 0xd0, 0x0f, 0x49, 0x50, 0x89, 0xce, 0xbf, 0x37,
    0x0d, 0x21, 0x48, 0x3e, 0x30, 0xfd, 0x52, 0x16, 0x51, 0x4b, 0x04, 0xb2, 0x59, 0x22, 0x80, 0xc5,
    0x28, 0x41, 0x40, 0xbe, 0xd2, 0xf3, 0x9a, 0xfb, 0x9f, 0x7b, 0xe3, 0xf7, 0x4d, 0xff, 0xb1, 0xd4,
    0x1f, 0x76, 0xf6, 0xfa, 0xdc, 0xf5, 0x13, 0x0b, 0x42, 0xec, 0xbc, 0xaa, 0xa3, 0xea, 0x5d, 0x58,
    0xb8, 0xee, 0x85, 0x6f, 0x99, 0x07, 0x8b, 0x8c, 0x24, 0x73, 0xed, 0x7f, 0x4e, 0xfe, 0x9b, 0x3f,
    0xc3, 0xd1, 0xdb, 0x88, 0x20, 0x92, 0xc9, 0xb9, 0x83, 0x1e, 0x97, 0x2b, 0x46, 0xa1, 0xc8, 0xc1,
    0x18, 0x7d, 0x71, 0xc0, 0x3c, 0x2c, 0x36, 0x6b, 0xb5, 0xef, 0xbb, 0xbd, 0xb4, 0x8f, 0x32, 0x29,
    0xeb, 0x19, 0x2e, 0x14, 0x62, 0x23, 0xf9, 0x7c, 0xad, 0xa6, 0xa7, 0x98, 0xd7, 0x4f, 0x69, 0x87,
    0x44, 0x26, 0x53, 0x39, 0x7a, 0xe7, 0xf4, 0x9e, 0xd6, 0xe9, 0xcb, 0xe0, 0xb7, 0x01, 0x0e, 0xf8,
    0x5f, 0x7e, 0x5a, 0x61, 0x1a, 0x33, 0x84, 0x72, 0x60, 0x3d, 0xca, 0xae, 0x06, 0x45, 0xe8, 0xac,
    0x11, 0x91, 0xb3, 0xe2, 0x9d, 0x02, 0x67, 0x81, 0xf0, 0xdf, 0x82, 0xa2, 0x5e, 0x86, 0x27, 0x31,
    0x4a, 0x2a, 0x2d, 0x68, 0xe6, 0x6e, 0x2f, 0x66, 0xda, 0xba, 0x65, 0x74, 0x78, 0xf1, 0x34, 0xd8,
};

// A letter's position is the half byte it stands for. The alphabets share "k" to "p" with
// different values ("k" is 10 in the low one and 0 in the high one), so decoding needs the right
// alphabet.
constexpr char kLowAlphabet[] = "abcdefghijklmnop";
constexpr char kHighAlphabet[] = "klmnopqrstuvwxyz";

using Digest = std::array<unsigned char, 16>;

Digest Md5(const void* data, size_t length) {
    Digest digest{};
    unsigned int size = 0;
    EVP_Digest(data, length, digest.data(), &size, EVP_md5(), nullptr);
    return digest;
}

// One digest per started 256 bytes, over the byte count, the block number, the
// key and the block number plus one, written one after the other.
std::vector<Digest> BlockDigests(size_t byteCount, const char* key, size_t keyLength) {
    // 300 bytes give two blocks, hashed over "3000" + key + "1" and "3001" + key + "2". No bytes
    // give no digests, which holds because MixByte is then not called.
    const size_t blocks = byteCount / 256 + (byteCount % 256 != 0 ? 1 : 0);
    std::vector<Digest> digests;
    digests.reserve(blocks);
    for (size_t i = 0; i < blocks; ++i) {
        std::string text = std::to_string(byteCount) + std::to_string(i);
        text.append(key, keyLength);
        text += std::to_string(i + 1);
        digests.push_back(Md5(text.data(), text.size()));
    }
    return digests;
}

// Sums the sixteen bytes of the MD5 digest of the plain bytes and keeps the low 8 bits. As it
// covers the plain bytes and not the letters, it can be compared only after decoding.
unsigned char CheckByte(const unsigned char* data, size_t length) {
    const Digest digest = Md5(data, length);
    unsigned int sum = 0;
    for (unsigned char b : digest) {
        sum += b;
    }
    return static_cast<unsigned char>(sum & 0xff);
}

// XOR undoes itself, so the same call scrambles and unscrambles. Position 300 uses table entry 44
// and byte 12 of digest 1; digests must therefore hold a block for every 256 bytes started.
unsigned char MixByte(unsigned char value, size_t position, const std::vector<Digest>& digests) {
    return static_cast<unsigned char>(value ^ kScrambleTable[position % 256] ^
                                      digests[position / 256][position % 16]);
}

int LetterIndex(const char* alphabet, char letter) {
    for (int i = 0; i < 16; ++i) {
        if (alphabet[i] == letter) {
            return i;
        }
    }
    return -1;
}

// Every character above 127 becomes a single "_"; a byte that does not start
// a well-formed UTF-8 sequence counts as one character.
std::string ToAsciiBytes(const std::string& text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ascii += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Bytes that cannot start a sequence (0x80 to 0xc1 and 0xf5 upwards) keep length 1 and
        // become one "_" each.
        size_t length = 1;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
        }
        size_t taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xc0) == 0x80) {
            ++taken;
        }
        ascii += '_';
        // A complete sequence is skipped whole, so the two bytes 0xc3 0xa9 give one "_". An
        // incomplete one advances by a single byte: 0xe2 0x82 at the end of the text gives two,
        // one for the lead and one for the stray byte after it.
        i += taken == length ? length : 1;
    }
    return ascii;
}

}  // namespace

int ScrambleText(char* output, size_t capacity, const unsigned char* input, size_t inputLength,
                 const char* key, size_t keyLength) {
    if (key == nullptr || keyLength < 1) {
        return kScrambleNoKey;
    }
    // Both refusals come before anything is written, so output is untouched when the result is not
    // kScrambleOk.
    if (output == nullptr || capacity < 2 * inputLength + 2) {
        return kScrambleOutputTooSmall;
    }
    const std::vector<Digest> digests = BlockDigests(inputLength, key, keyLength);
    const unsigned char check = CheckByte(input, inputLength);
    // The alphabet changes with every 16 bytes of total length: 0 to 15 bytes use the low one, 16
    // to 31 the high one, 32 to 47 the low one again. It is chosen once for the whole text, not
    // per block.
    const char* alphabet = (inputLength / 16) % 2 == 1 ? kHighAlphabet : kLowAlphabet;
    for (size_t p = 0; p < inputLength; ++p) {
        const unsigned char mixed = MixByte(input[p], p, digests);
        output[2 * p] = alphabet[mixed >> 4];
        output[2 * p + 1] = alphabet[mixed & 0x0f];
    }
    // The check letters use the low alphabet whatever the length, and UnscrambleText reads them
    // that way.
    output[2 * inputLength] = kLowAlphabet[check >> 4];
    output[2 * inputLength + 1] = kLowAlphabet[check & 0x0f];
    return kScrambleOk;
}

int UnscrambleText(unsigned char* output, size_t capacity, const char* letters, size_t letterCount,
                   const char* key, size_t keyLength) {
    if (key == nullptr || keyLength < 1) {
        return kUnscrambleNoKey;
    }
    // The two check letters that ScrambleText yields for an empty input are refused here as well,
    // so an empty text does not make the round trip.
    if (letters == nullptr || letterCount <= 2) {
        return kUnscrambleTooShort;
    }
    const size_t c = letterCount - 2;
    if (c % 2 != 0) {
        return kUnscrambleOddLength;
    }
    // 36 letters leave c = 34 and d = 17; 17 / 16 is 1, which is odd, so the high alphabet
    // applies.
    const size_t d = c / 2;
    if (output == nullptr || capacity < d) {
        return kUnscrambleOutputTooSmall;
    }
    const std::vector<Digest> digests = BlockDigests(d, key, keyLength);
    const bool high = (d / 16) % 2 == 1;
    const char* alphabet = high ? kHighAlphabet : kLowAlphabet;
    // Decoding goes into a buffer of its own, so a bad letter found halfway leaves the caller's
    // output unchanged. The copy is made only once all letters, the check letters included, have
    // proved valid.
    std::vector<unsigned char> decoded(d);
    for (size_t p = 0; p < d; ++p) {
        const int hi = LetterIndex(alphabet, letters[2 * p]);
        if (hi < 0) {
            // The code tells which alphabet was expected as well as which letter of the pair
            // failed.
            return high ? kUnscrambleBadFirstHigh : kUnscrambleBadFirstLow;
        }
        const int lo = LetterIndex(alphabet, letters[2 * p + 1]);
        if (lo < 0) {
            return high ? kUnscrambleBadSecondHigh : kUnscrambleBadSecondLow;
        }
        decoded[p] = MixByte(static_cast<unsigned char>(hi * 16 + lo), p, digests);
    }
    const unsigned char check = CheckByte(decoded.data(), d);
    const int checkHi = LetterIndex(kLowAlphabet, letters[c]);
    if (checkHi < 0) {
        return kUnscrambleBadFirstCheck;
    }
    const int checkLo = LetterIndex(kLowAlphabet, letters[c + 1]);
    if (checkLo < 0) {
        return kUnscrambleBadSecondCheck;
    }
    // Copied before the check bytes are compared, so callers must look at the result and not at
    // whether output was filled.
    std::copy(decoded.begin(), decoded.end(), output);
    return checkHi * 16 + checkLo == check ? kScrambleOk : kUnscrambleCheckMismatch;
}

std::string ScramblePasswordWithKey(const std::string& password, const std::string& key) {
    const std::string bytes = ToAsciiBytes(password);
    // Two bytes larger than ScrambleText needs; the resize below cuts it to the letters written.
    // Five bytes get a buffer of 14 and a result of 12 letters.
    std::string letters(2 * bytes.size() + 4, '\0');
    const int result = ScrambleText(letters.data(), letters.size(),
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), key.data(), key.size());
    if (result != kScrambleOk) {
        return std::string();
    }
    letters.resize(2 * bytes.size() + 2);
    return letters;
}

std::string UnscramblePasswordWithKey(const std::string& letters, const std::string& key) {
    // A non-ASCII character in the letters becomes "_", which is in neither alphabet, so the text
    // is refused as a bad letter.
    const std::string bytes = ToAsciiBytes(letters);
    // The extra zero byte ends the decoded text, since the string returned below is built from a
    // zero-terminated pointer and stops at the first zero byte.
    std::vector<unsigned char> plain(bytes.size() + 1, 0);
    const int result = UnscrambleText(plain.data(), plain.size(), bytes.data(), bytes.size(),
                                      key.data(), key.size());
    // A check mismatch lands here too, so bytes decoded with another key are dropped.
    if (result != kScrambleOk) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(plain.data()));
}

std::string ScramblePassword(const std::string& password) {
    return ScramblePasswordWithKey(password, GetSecretKeys().strPasswordKey);
}

std::string UnscramblePassword(const std::string& letters) {
    return UnscramblePasswordWithKey(letters, GetSecretKeys().strPasswordKey);
}
