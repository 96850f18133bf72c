// ANSI code pages: which one a language writes in, and the conversions.
#include "platform/core/ansi_code_page.h"

#include <gtest/gtest.h>

namespace {

using v7::platform::AnsiCodePageOfLanguage;
using v7::platform::DecodeAnsi;
using v7::platform::EncodeAnsi;

TEST(AnsiCodePage, EachLanguageHasItsWindowsCodePage) {
    // The low ten bits of a language id name the language, the higher bits its regional form, and
    // the form can change the code page: 0x0804 gives 936 but 0x0404 gives 950, and 0x0c1a gives
    // 1251 but 0x041a gives 1250. The last two ids, 0x0000 and 0x7fff, fall back to 1252.
    const std::pair<unsigned, unsigned> cases[] = {
        {0x0409, 1252}, {0x0407, 1252}, {0x040c, 1252}, {0x0c0a, 1252}, {0x0416, 1252},
        {0x0804, 936},  {0x1004, 936},  {0x0404, 950},  {0x0c04, 950},  {0x0411, 932},
        {0x0412, 949},  {0x0419, 1251}, {0x0422, 1251}, {0x0402, 1251}, {0x0c1a, 1251},
        {0x041a, 1250}, {0x0415, 1250}, {0x0405, 1250}, {0x0408, 1253}, {0x041f, 1254},
        {0x040d, 1255}, {0x0401, 1256}, {0x0427, 1257}, {0x042a, 1258}, {0x041e, 874},
        {0x0000, 1252}, {0x7fff, 1252},
    };
    for (const auto& [langId, codePage] : cases) {
        EXPECT_EQ(AnsiCodePageOfLanguage(static_cast<std::uint16_t>(langId)), codePage)
            << std::hex << langId;
    }
}

TEST(AnsiCodePage, DecodesByCodePageNotByteByByte) {
    EXPECT_EQ(DecodeAnsi("caf\xE9 \x80", 1252), "caf\xC3\xA9 \xE2\x82\xAC");     // é €
    // Two bytes make one character here: D6 D0 is the first and CE C4 the second.
    EXPECT_EQ(DecodeAnsi("\xD6\xD0\xCE\xC4", 936), "\xE4\xB8\xAD\xE6\x96\x87");  // 中文
    EXPECT_EQ(DecodeAnsi("\x82\xA0", 932), "\xE3\x81\x82");                      // あ
    EXPECT_EQ(DecodeAnsi("\xCF\xF0\xE8", 1251), "\xD0\x9F\xD1\x80\xD0\xB8");     // При
    // A lead byte without its trail byte, at the end: the replacement character.
    EXPECT_EQ(DecodeAnsi("a\xD6", 936), "a\xEF\xBF\xBD");
    EXPECT_EQ(DecodeAnsi("", 1252), "");
    // An unknown code page gives nullopt, which stays distinct from the empty string that empty
    // text gives.
    EXPECT_EQ(DecodeAnsi("x", 99999), std::nullopt);
}

TEST(AnsiCodePage, EncodesAndPutsAHashForWhatTheCodePageLacks) {
    EXPECT_EQ(EncodeAnsi("caf\xC3\xA9", 1252), "caf\xE9");
    EXPECT_EQ(EncodeAnsi("\xE4\xB8\xAD\xE6\x96\x87", 936), "\xD6\xD0\xCE\xC4");
    // The literal is split because a hex escape would otherwise take the following "b" as one more
    // digit.
    EXPECT_EQ(EncodeAnsi("a\xE4\xB8\xAD"
                         "b",
                         1252),
              "a#b");  // one character, one "#"
    // Four UTF-8 bytes, or two UTF-16 units, still count as one character and give one "#".
    EXPECT_EQ(EncodeAnsi("a\xF0\x9F\x98\x80"
                         "b",
                         936),
              "a#b");  // outside the BMP
    EXPECT_EQ(EncodeAnsi("a\xFF"
                         "b",
                         1252),
              "a#b");  // not UTF-8 at all
    EXPECT_EQ(EncodeAnsi("x", 99999), std::nullopt);
}

}  // namespace
