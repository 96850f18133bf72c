// Reading the text of an ini file in any of the encodings editors save.
#include <gtest/gtest.h>

#include "ini_text.h"

namespace {

// "[g]\nk=é€" in UTF-16 or UTF-32 of either byte order, with its mark.
std::string Wide(size_t unit, bool bigEndian) {
    const char32_t text[] = U"[g]\nk=\u00e9\u20ac\U0001F600";
    std::string out;
    auto put = [&](std::uint32_t value) {
        for (size_t i = 0; i < unit; ++i) {
            const size_t shift = 8 * (bigEndian ? unit - 1 - i : i);
            out += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    put(0xFEFF);
    for (const char32_t* p = text; *p != 0; ++p) {
        if (unit == 2 && *p > 0xFFFF) {
            put(0xD800 + ((*p - 0x10000) >> 10));
            put(0xDC00 + ((*p - 0x10000) & 0x3FF));
        } else {
            put(*p);
        }
    }
    return out;
}

TEST(IniTextTest, EveryByteOrderMarkSelectsItsEncoding) {
    const std::string expected = "[g]\nk=\u00e9\u20ac\U0001F600";
    EXPECT_EQ(DecodeIniText("\xef\xbb\xbf[g]\nk=\u00e9\u20ac\U0001F600"), expected);
    EXPECT_EQ(DecodeIniText(Wide(2, false)), expected);
    EXPECT_EQ(DecodeIniText(Wide(2, true)), expected);
    EXPECT_EQ(DecodeIniText(Wide(4, false)), expected);
    EXPECT_EQ(DecodeIniText(Wide(4, true)), expected);
}

TEST(IniTextTest, BytesThatAreNotUtf8AreWindows1252) {
    // 0x80 euro, 0x93/0x94 quotes, 0xE9 e-acute, 0x81 (unassigned) kept as U+0081,
    // beside valid UTF-8 that stays as it is.
    EXPECT_EQ(DecodeIniText("a=\x80 \x93q\x94 caf\xe9 \x81 \xc3\xa9"),
              "a=\u20ac \u201cq\u201d caf\u00e9 \u0081 \u00e9");
    // A cut UTF-8 sequence and an overlong form are single bytes too.
    EXPECT_EQ(DecodeIniText("\xe2\x82"), "\u00e2\u201a");
    EXPECT_EQ(DecodeIniText("\xc0\xaf"), "\u00c0\u00af");
}

TEST(IniTextTest, ABrokenWideTextIsRefused) {
    EXPECT_EQ(DecodeIniText(std::string("\xff\xfe"
                                        "a",
                                        3)),
              std::nullopt);  // odd length
    EXPECT_EQ(DecodeIniText(std::string("\xff\xfe\x00\xd8"
                                        "a\x00",
                                        6)),
              std::nullopt);  // lone surrogate
    EXPECT_EQ(DecodeIniText(std::string("\xff\xfe\x00\x00\x00\x00\x11\x00", 8)),
              std::nullopt);  // > U+10FFFF
    EXPECT_EQ(DecodeIniText(std::string("\xff\xfe", 2)), "");
}

}  // namespace
