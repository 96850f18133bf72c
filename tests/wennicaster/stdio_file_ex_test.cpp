// The text file that reads UTF-16 with a mark or ANSI in a code page.
#include "stdio_file_ex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "wennicaster_test_support.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path, unsigned codePage = 1252,
                                   bool* unicode = nullptr) {
    CStdioFileEx file(codePage);
    std::vector<std::string> lines;
    if (!file.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText)) return {"<not opened>"};
    if (unicode != nullptr) *unicode = file.IsUnicodeText();
    std::string line;
    while (file.ReadString(line)) lines.push_back(line);
    return lines;
}

class StdioFileExTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        return wtest::WriteFile(m_folder / "file.txt", bytes);
    }
    wtest::TempFolder m_folder;
};

using Lines = std::vector<std::string>;

TEST_F(StdioFileExTest, UnicodeFilesGiveTheirLinesAndNeverTheMark) {
    const std::pair<std::string, Lines> cases[] = {
        // FF FE, "A", CR LF, "B" without an end.
        {std::string("\xFF\xFE"
                     "A\0\r\0\n\0B\0",
                     10),
         {"A", "B"}},
        {wtest::Utf16Le("one\r\ntwo\r\n", true), {"one", "two"}},
        {wtest::Utf16Le("one\ntwo\rthree", true), {"one", "two\rthree"}},
        {wtest::Utf16Le("\r\n\r\nlast", true), {"", "", "last"}},
        {wtest::Utf16Le("Gr\xC3\xBC\xC3\x9F"
                        "e \xE4\xBC\x9A\xF0\x9F\x98\x80\r\n",
                        true),
         {"Gr\xC3\xBC\xC3\x9F"
          "e \xE4\xBC\x9A\xF0\x9F\x98\x80"}},
        {std::string("\xFF\xFE"), {}},
        // Half a code unit at the end is no character.
        {std::string("\xFF\xFE"
                     "A\0B",
                     5),
         {"A"}},
        // A lone surrogate cannot be UTF-8.
        {std::string("\xFF\xFE\x00\xD8"
                     "A\0",
                     6),
         {"\xEF\xBF\xBD"
          "A"}},
    };
    for (const auto& [bytes, lines] : cases) {
        bool unicode = false;
        EXPECT_EQ(ReadLines(Write(bytes), 1252, &unicode), lines);
        EXPECT_TRUE(unicode);
    }
}

TEST_F(StdioFileExTest, AnsiFilesGiveLinesWithoutTheirEnds) {
    const std::pair<std::string, Lines> cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"one\rtwo\n", {"one\rtwo"}},
        {"a\r\r\nb", {"a", "b"}},
        {"\r\n\n", {"", ""}},
        {"", {}},
        {"x", {"x"}},
        {"\xFF", {"\xC3\xBF"}},  // one byte is ANSI, even the mark's first
        {"\xFE\xFF"
         "A",
         {"\xC3\xBE\xC3\xBF"
          "A"}},  // the mark the other way round is no mark
    };
    for (const auto& [bytes, lines] : cases) {
        bool unicode = true;
        EXPECT_EQ(ReadLines(Write(bytes), 1252, &unicode), lines);
        EXPECT_FALSE(unicode);
    }
}

TEST_F(StdioFileExTest, OpeningAUnicodeFileMakesItBinary) {
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(Write(wtest::Utf16Le("x", true)),
                          CStdioFileEx::modeRead | CStdioFileEx::typeText));
    EXPECT_EQ(file.GetOpenFlags(), CStdioFileEx::modeRead | CStdioFileEx::typeBinary);
    ASSERT_TRUE(file.Open(Write("x"), CStdioFileEx::modeRead | CStdioFileEx::typeText));
    EXPECT_EQ(file.GetOpenFlags(), CStdioFileEx::modeRead | CStdioFileEx::typeText);
    int error = 0;
    EXPECT_FALSE(file.Open(m_folder / "missing.txt", CStdioFileEx::modeRead, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(CStdioFileEx::IsFileUnicode(m_folder / "missing.txt"));
}

TEST_F(StdioFileExTest, LinesOfAnyLengthAreReadWhole) {
    std::string longLine(300000, 'x');
    longLine += "\xE9";
    EXPECT_EQ(ReadLines(Write(longLine + "\r\nend")),
              (Lines{std::string(300000, 'x') + "\xC3\xA9", "end"}));
    EXPECT_EQ(ReadLines(Write(wtest::Utf16Le(std::string(300000, 'y') + "\r\nend", true))),
              (Lines{std::string(300000, 'y'), "end"}));
}

TEST_F(StdioFileExTest, TheSameTextDecodesAsTheSystemsIconvDoes) {
    struct Case {
        const char* iconvName;
        unsigned codePage;
        std::string text;  // UTF-8
    };
    const Case cases[] = {
        {"CP1252", 1252,
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln \xE2\x80\x93 20 \xE2\x82\xAC, caf\xC3\xA9"},
        {"GBK", 936,
         "\xE4\xBC\x9A\xE8\xAE\xAE\xE9\x82\x80\xE8\xAF\xB7\xEF\xBC\x9A\xE6\xB5\x8B\xE8\xAF\x95 "
         "ABC"},
        {"CP932", 932, "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xB8\xE3\x81\xAE\xE6\x8B\x9B\xE5\xBE\x85"},
    };
    for (const auto& c : cases) {
        const std::string content = c.text + "\r\n" + c.text + "\r\n";
        const std::string ansi = wtest::IconvCommand(content, "UTF-8", c.iconvName);
        ASSERT_FALSE(ansi.empty()) << c.iconvName;
        const std::string expected = wtest::IconvCommand(ansi, c.iconvName, "UTF-8");
        ASSERT_EQ(expected, content);
        EXPECT_EQ(ReadLines(Write(ansi), c.codePage), (Lines{c.text, c.text})) << c.iconvName;

        const std::string utf16 = "\xFF\xFE" + wtest::IconvCommand(content, "UTF-8", "UTF-16LE");
        EXPECT_EQ(ReadLines(Write(utf16), 1252), (Lines{c.text, c.text})) << c.iconvName;
    }
}

TEST_F(StdioFileExTest, WritingUnicodePutsTheMarkOnceBeforeTheText) {
    const std::string path = m_folder / "out.txt";
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite |
                                        CStdioFileEx::modeWriteUnicode));
        ASSERT_TRUE(file.WriteString("A"));
        ASSERT_TRUE(file.WriteString("\xC3\xBC\r\n"));
    }
    EXPECT_EQ(wtest::ReadFile(path), std::string("\xFF\xFE"
                                                 "A\0\xFC\0\r\0\n\0",
                                                 10));
    EXPECT_EQ(ReadLines(path), (Lines{"A\xC3\xBC"}));
}

TEST_F(StdioFileExTest, WritingAnsiPutsEveryConvertedByte) {
    struct Case {
        unsigned codePage;
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {936, "\xE4\xB8\xAD\xE6\x96\x87\r\n", "\xD6\xD0\xCE\xC4\r\n"},
        {932, "\xE3\x81\x82", "\x82\xA0"},
        {1252, "caf\xC3\xA9 \xE4\xB8\xAD", "caf\xE9 #"},
    };
    for (const auto& c : cases) {
        const std::string path = m_folder / "ansi.txt";
        {
            CStdioFileEx file(c.codePage);
            ASSERT_TRUE(file.Open(path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
            ASSERT_TRUE(file.WriteString(c.text));
        }
        EXPECT_EQ(wtest::ReadFile(path), c.bytes) << c.codePage;
    }
    CStdioFileEx unknown(99999);
    ASSERT_TRUE(
        unknown.Open(m_folder / "none.txt", CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
    EXPECT_FALSE(unknown.WriteString("x"));
    EXPECT_EQ(wtest::ReadFile(m_folder / "none.txt"), "");
}

}  // namespace
