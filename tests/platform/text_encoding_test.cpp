/*
 * Checks the conversions between UTF-8 and UTF-16 and the UTF-8 validity test, with good text and
 * with each kind of broken sequence.
 */
#include <gtest/gtest.h>

#include "platform/core/text_encoding.h"

namespace {

using v7::platform::Utf16ToUtf8;
using v7::platform::Utf8ToUtf16;

TEST(TextEncoding, RoundTripsEveryPlane) {
    // One character for each UTF-8 length from one to four bytes. The last needs a surrogate pair,
    // so wide has six units for five characters.
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"a\u00e9\u4e2d\U0001F600z");
    EXPECT_EQ(Utf16ToUtf8(wide).value(), text);
}

// The two directions differ: bad UTF-8 turns into U+FFFD and the rest is kept, while an unpaired
// surrogate makes Utf16ToUtf8 return no value.
TEST(TextEncoding, BadInputIsReplacedOrRefused) {
    // The literal is split because "\xFFa" would be read as one hex escape.
    EXPECT_EQ(Utf8ToUtf16("\xFF"
                          "a"),
              u"\uFFFDa");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");            // cut short
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"
                          "b"),
              u"\uFFFDb");  // encoded surrogate
    EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))).has_value());
    EXPECT_FALSE(Utf16ToUtf8(std::u16string{char16_t(0xD800), u'a'}).has_value());
}

struct Utf8Case {
    const char* szName;
    std::string bytes;
    bool bValid;
};

TEST(TextEncoding, TellsValidUtf8FromEveryKindOfBrokenSequence) {
    // The three overlong rows all spell "/" (0x2F) in too many bytes. F4 8F BF BF is U+10FFFF; F4
    // 90 80 80 would be 0x110000, one past it.
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ascii", "plain <b>text</b>", true},
        {"every length", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"windows-1252 byte", "caf\xE9", false},
        {"cut short at the end", "ab\xE4\xB8", false},
        {"continuation missing",
         "\xC3"
         "a",
         false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lone continuation", "\x80", false},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(v7::platform::IsValidUtf8(c.bytes), c.bValid) << c.szName;
    }
}

}  // namespace
