/*
 * Converts between UTF-8 and UTF-16 one code point at a time, and maps Windows-1252 bytes to code
 * points. The UTF-8 decoder and the validator apply the same lead-byte ranges and the same limits,
 * so a change to what one accepts belongs in the other too. They differ in the outcome: the
 * decoder puts U+FFFD for bad input and carries on, while the validator stops at the first fault.
 * In the other direction a lone surrogate fails the whole conversion.
 */
#include "platform/core/text_encoding.h"

namespace v7::platform {

namespace {

// A code point past U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// ten bits give 0xD83D and lower ten 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the result: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t need = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
        } else {
            // A stray continuation byte, C0, C1 (which could only begin overlong forms) or
            // anything from F5 up: one replacement for this single byte.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        size_t j = 1;
        for (; j <= need; ++j) {
            if (i + j >= text.size()) {
                ok = false;
                break;
            }
            const auto cc = static_cast<unsigned char>(text[i + j]);
            if ((cc & 0xC0) != 0x80) {
                // The byte that breaks the sequence is not counted in j, so it is read again as a
                // lead byte: E2 82 41 gives U+FFFD and then "A".
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF))) {
            ok = false;
        }
        // A sequence read to its end but rejected has j at need + 1, so ED A0 80, a surrogate,
        // becomes one U+FFFD and not three.
        if (!ok) {
            out.push_back(u'\uFFFD');
            i += j;  // skip the lead byte and the continuation bytes that were read
            continue;
        }
        AppendUtf16(out, cp);
        i += need + 1;
    }
    return out;
}

// Empty text is valid, and so is a NUL byte within the text.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t need;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Checked once here, so the loop below can index without a bounds test; i is below the
        // size, so the subtraction cannot wrap.
        if (text.size() - i <= need) return false;
        for (size_t j = 1; j <= need; ++j) {
            const auto cc = static_cast<unsigned char>(text[i + j]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Two-byte forms need no overlong test, since a lead byte of C2 or more already gives at
        // least U+0080.
        if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += need + 1;
    }
    return true;
}

// Empty text gives an empty string, which a caller must tell apart from std::nullopt.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step of i then passes
            // over the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t codePoint) {
    const char32_t c = codePoint;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t Windows1252ToCodePoint(unsigned char byte) {
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Only 0x80 to 0x9F differ from Latin-1, hence 32 entries: 0x99 reads entry 25, U+2122.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char32_t>(byte);
}

}  // namespace v7::platform
