#include "config/ini_image.h"

#include <gtest/gtest.h>

#include <string>

#include "config_test_support.h"

namespace {

std::string ValueOf(const std::string& bytes, const char* group, const char* key) {
    auto image = CIniImage::FromBytes(bytes);
    if (!image) {
        return "<no image>";
    }
    return image->ReadValue(group, key).value_or("<missing>");
}

}  // namespace

TEST(CIniImage, DetectsTheEncoding) {
    const std::string text = "[Publish]\r\nAuthor=Ren\xc3\xa9\r\n";  // "René" in UTF-8
    std::string utf16be = "\xfe\xff";
    for (char c : std::string("[Publish]\nAuthor=Ren")) {
        utf16be += '\0';
        utf16be += c;
    }
    utf16be += std::string("\x00\xe9\x00\n", 4);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8", text},
        {"UTF-8 with BOM", "\xef\xbb\xbf" + text},
        {"UTF-16 LE with BOM",
         Utf16LeWithBom("[Publish]\r\nAuthor=Ren") + std::string("\xe9\x00\r\x00\n\x00", 6)},
        {"UTF-16 BE with BOM", utf16be},
        {"Latin-1 fallback", "[Publish]\nAuthor=Ren\xe9\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueOf(c.bytes, "/Publish", "Author"), "Ren\xc3\xa9") << c.name;
    }
}

TEST(CIniImage, RefusesTextThatDoesNotDecode) {
    // A UTF-16 mark followed by a lone surrogate: refusing it keeps a later
    // save from writing an empty file over it.
    EXPECT_EQ(CIniImage::FromBytes(std::string("\xff\xfe\x00\xd8", 4)), nullptr);
    EXPECT_NE(CIniImage::FromBytes(""), nullptr);
    // An empty file saved with a mark is an empty image.
    for (const std::string& mark :
         {std::string("\xef\xbb\xbf"), std::string("\xff\xfe"), std::string("\xfe\xff")}) {
        auto image = CIniImage::FromBytes(mark);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->ToBytes(), "");
    }
}

TEST(CIniImage, WritesUtf8WithCrLfAndKeepsEverythingElse) {
    const std::string input =
        "; written by another program\n"
        "[proxy]\r\n"
        "ProxyUserName=bob\r\n"
        "\r\n"
        "# a comment inside the group\n"
        "Unknown = kept as it is\n"
        "\n"
        "[Other]\rX=1\r"
        "[Conference]\n"
        "UseUDP=1\n";
    auto image = CIniImage::FromBytes("\xef\xbb\xbf" + input);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->WriteText("/Proxy", "ProxyUsername", "alice"));
    ASSERT_TRUE(image->WriteInt("/Proxy", "ProxyPort", 8080));
    ASSERT_TRUE(image->WriteBool("/CONFERENCE", "UseTCP", false));
    ASSERT_TRUE(image->WriteBool("/Conference", "UseUDP", true));
    ASSERT_TRUE(image->WriteText("/Publish", "Author", "Ren\xc3\xa9"));
    // The groups written to take CR LF line ends; the top of the file and the
    // group nothing wrote to keep theirs.
    EXPECT_EQ(image->ToBytes(),
              "; written by another program\n"
              "[proxy]\r\n"
              "ProxyUserName=alice\r\n"
              "\r\n"
              "# a comment inside the group\r\n"
              "Unknown = kept as it is\r\n"
              "ProxyPort=8080\r\n"
              "\r\n"
              "[Other]\rX=1\r"
              "[Conference]\r\n"
              "UseUDP=1\r\n"
              "UseTCP=0\r\n"
              "[Publish]\r\n"
              "Author=Ren\xc3\xa9\r\n");
}

TEST(CIniImage, NumbersAndBooleans) {
    auto image = CIniImage::FromBytes(
        "[N]\nplain=42\nspaced= -7 \ntext=abc\nhalf=1.5\nhuge=99999999999\nempty=\n"
        "two=2\nzero=0\nyes=yes\n");
    ASSERT_NE(image, nullptr);
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {{"plain", 42}, {"spaced", -7}, {"text", 13},   {"half", 13},
                {"huge", 13},  {"empty", 13},  {"missing", 13}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(image->Read(IntKey{"/N", c.key, 13}), c.expected) << c.key;
    }
    struct BoolCase {
        const char* key;
        bool fallback;
        bool expected;
    } bools[] = {{"two", false, true}, {"zero", true, false},   {"yes", false, false},
                 {"yes", true, true},  {"missing", true, true}, {"text", false, false}};
    for (const BoolCase& c : bools) {
        EXPECT_EQ(image->Read(BoolKey{"/N", c.key, c.fallback}), c.expected) << c.key;
    }
}

TEST(CIniImage, SpecialValuesComeBackAsTheyWere) {
    auto image = CIniImage::FromBytes("");
    ASSERT_NE(image, nullptr);
    const std::string values[] = {
        "C:\\Users\\x", "  leading", "say \"hi\"", "a=b;c#d", "line\nbreak", "$HOME/x", ""};
    for (size_t i = 0; i < std::size(values); ++i) {
        ASSERT_TRUE(image->WriteText("/V", "k" + std::to_string(i), values[i]));
    }
    auto again = CIniImage::FromBytes(image->ToBytes());
    ASSERT_NE(again, nullptr);
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(again->ReadValue("/V", "k" + std::to_string(i)), values[i]) << i;
    }
}

TEST(CIniImage, GroupsAreFoundWithoutRegardToCase) {
    auto image = CIniImage::FromBytes("[server1]\nIP=a\n[Servers]\nCount=1\n");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->HasGroup("/Server1"));
    EXPECT_EQ(image->GroupNames(), (std::vector<std::string>{"server1", "Servers"}));
    EXPECT_TRUE(image->DeleteGroup("/SERVER1"));
    EXPECT_EQ(image->ToBytes(), "[Servers]\nCount=1\n");
}
