/*
 * Runs IsUtf8 over a table of byte strings with the verdict expected for each, then checks the
 * exact bytes Latin1ToUtf8 gives for a few single-byte characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/pac/pac_text.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class PacUtf8Check : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(PacUtf8Check, FollowsTheStandard) { EXPECT_EQ(IsUtf8(GetParam().bytes), GetParam().valid); }

// Several cases sit on either side of a limit: ED 9F BF is U+D7FF and passes, ED A0 80 would be
// U+D800 and fails. Overlong forms fail although their bits are well placed: C0 AF would decode to
// 2F, a slash that a search for the plain byte would miss.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PacUtf8Check,
    ::testing::Values(Utf8Case{"empty", "", true}, Utf8Case{"ascii", "http://a/", true},
                      Utf8Case{"two bytes", "\xC3\xBC", true},
                      Utf8Case{"three bytes", "\xE2\x82\xAC", true},
                      Utf8Case{"four bytes", "\xF0\x9F\x98\x80", true},
                      Utf8Case{"last code point", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"last before surrogates", "\xED\x9F\xBF", true},
                      Utf8Case{"first after surrogates", "\xEE\x80\x80", true},
                      Utf8Case{"first surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"last surrogate", "\xED\xBF\xBF", false},
                      Utf8Case{"past U+10FFFF", "\xF4\x90\x80\x80", false},
                      Utf8Case{"lead past F4", "\xF5\x80\x80\x80", false},
                      Utf8Case{"overlong two bytes", "\xC0\xAF", false},
                      Utf8Case{"overlong C1", "\xC1\xBF", false},
                      Utf8Case{"overlong three bytes", "\xE0\x80\xAF", false},
                      Utf8Case{"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
                      Utf8Case{"lone continuation", "a\x80", false},
                      Utf8Case{"cut short", "a\xE2\x82", false},
                      Utf8Case{"bad continuation", "\xE2\x28\xA1", false},
                      Utf8Case{"latin-1 text", "caf\xE9", false}));

TEST(PacLatin1, EachByteBecomesTheCharacterOfItsNumber) {
    // E9 splits into its top two bits and its low six: C0 | 3 and 80 | 29 give C3 A9. Bytes from
    // 80 up take two, so 80 becomes C2 80.
    EXPECT_EQ(Latin1ToUtf8("a\xE9\xFF\x80"), "a\xC3\xA9\xC3\xBF\xC2\x80");
    EXPECT_EQ(Latin1ToUtf8(""), "");
}

}  // namespace
