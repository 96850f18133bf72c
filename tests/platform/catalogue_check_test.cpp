// Translations checked against their originals before a program may format them: the
// conversions each takes, and a compiled catalogue (made by msgfmt here) rewritten without
// the translations that ask for other arguments.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/catalogue_check.h"
#include "test_temp.h"

namespace {

using v7::platform::CheckCatalogue;
using v7::platform::HasSameConversions;

// Tests the catalogue check at two levels: single pairs of original and translation, then whole
// compiled catalogues. The pairs go straight to HasSameConversions. For the catalogues a fixture
// writes a .po text, lets msgfmt compile it and hands the bytes to CheckCatalogue, whose result is
// either nothing or the rewritten bytes with the list of what was dropped. The damaged catalogues
// are made by changing single bytes of a good one.
TEST(CatalogueCheck, ATranslationTakesTheArgumentsOfItsOriginal) {
    // What counts is the type each argument is read as, by position. "%s, %d" for "%d of %s" would
    // read the int as a string, while "%2$s: %1$d" names the positions and is usable. A star takes
    // an int of its own, so "%*d" needs two arguments and "%d" only one. Width and precision
    // written as digits change nothing.
    const struct {
        const char* original;
        const char* translated;
        bool usable;
    } cases[] = {
        {"Failed to register '%s'", "'%s' konnte nicht registriert werden", true},
        {"Failed to register '%s'", "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s", false},
        {"Failed to register '%s'", "%n", false},
        {"Failed to register '%s'", "%s %n", false},
        {"Failed to register '%s'", "konnte nicht registriert werden", false},
        {"Failed to register '%s'", "%d", false},
        {"Section %d", "Abschnitt %x", true},  // both an int
        {"Section %d", "Abschnitt %ld", false},
        {"Section %d", "Abschnitt %5.2d", true},
        {"%d of %s", "%s, %d", false},
        {"%d of %s", "%2$s: %1$d", true},
        {"%d of %s", "%2$d: %1$s", false},
        {"%d of %s", "%1$d %s", false},
        {"%*d", "%*d", true},
        {"%*d", "%d", false},
        {"100%% done", "zu 100%% fertig", true},
        {"no conversion", "keine %s", false},
        {"Saving %s", "Speichern von %s%", false},
        {"Saving %s", "Speichern von %s %q", false},
        // Not printf formats: only the very same conversions.
        {"%Y_%m_%d_attendance.xls", "%Y_%m_%d_Anwesenheit.xls", true},
        {"%Y_%m_%d_attendance.xls", "%Y_%m_%s_Anwesenheit.xls", false},
        {"%Y_%m_%d_attendance.xls", "%Y_%m_%d_%n.xls", false},
        {"50%", "50 %", true},
        {"50%", "%d %%", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.original) + " -> " + c.translated);
        EXPECT_EQ(HasSameConversions(c.original, c.translated), c.usable);
    }
}

// Gives each test a folder of its own for in.po and out.mo, so that one test's catalogue is never
// read by another.
class CatalogueFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-catalogue-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The bytes msgfmt makes of `po`.
    std::string Compile(const std::string& po) {
        // The unnamed stream is closed at the end of the statement, so msgfmt finds the whole
        // text.
        std::ofstream(m_dir + "/in.po") << po;
        const std::string command = "msgfmt -o '" + m_dir + "/out.mo' '" + m_dir + "/in.po'";
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return a string.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(m_dir + "/out.mo", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string m_dir;
};

// In a raw string \n stays as two characters, which is the escape msgfmt expects inside its
// quotes. The empty line at the end separates the header from the entry a test appends.
constexpr char kHeader[] = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

)";

// Dropped entries are named by their keys in the compiled file: a context is joined to its
// original by \x04, and a plural original to its singular by a zero byte. Such a key needs its
// length given, as in 9 + 1 + 10 = 20 for "%d answer" and "%d answers", or the string would end at
// the zero.
TEST_F(CatalogueFiles, TheTranslationsThatAskForOtherArgumentsAreLeftOut) {
    const std::string mo = Compile(std::string(kHeader) + R"(msgid "Updater"
msgstr "Aktualisierung"

msgid "Failed to register '%s'"
msgstr "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s"

msgid "Register '%s'"
msgstr "'%s' registrieren"

msgctxt "menu"
msgid "Open %s"
msgstr "%n"

msgid "%d file"
msgid_plural "%d files"
msgstr[0] "%d Datei"
msgstr[1] "%s Dateien"

msgid "%d answer"
msgid_plural "%d answers"
msgstr[0] "eine Antwort"
msgstr[1] "%d Antworten"
)");
    const auto checked = CheckCatalogue(mo);
    ASSERT_TRUE(checked);
    // In the catalogue's order; a plural entry is left out when one of its forms asks for
    // other arguments than both originals.
    EXPECT_EQ(checked->dropped,
              (std::vector<std::string>{std::string("%d answer\0%d answers", 20),
                                        std::string("%d file\0%d files", 16),
                                        "Failed to register '%s'", "menu\x04Open %s"}));
    // What is kept reads as a catalogue again, with the same entries.
    const auto again = CheckCatalogue(checked->strBytes);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->dropped.empty());
    // A second pass finds nothing more to drop and has to give the very same bytes.
    EXPECT_EQ(again->strBytes, checked->strBytes);
    EXPECT_NE(checked->strBytes.find("Aktualisierung"), std::string::npos);
    EXPECT_NE(checked->strBytes.find("'%s' registrieren"), std::string::npos);
    EXPECT_NE(checked->strBytes.find("nplurals=2"), std::string::npos);
}

// A Plural-Forms line longer than any real one is the toolkit's expression to parse: it goes,
// the rest of the header and the translations stay.
TEST_F(CatalogueFiles, AnOverlongPluralFormsLineIsLeftOut) {
    // The parentheses balance, so msgfmt accepts the expression; it is 10001 characters long.
    const std::string deep = std::string(5000, '(') + "n" + std::string(5000, ')');
    const std::string mo = Compile(
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: nplurals=2; plural=" +
        deep +
        ";\\n\"\n\nmsgid \"Updater\"\n"
        "msgstr \"Aktualisierung\"\n");
    const auto checked = CheckCatalogue(mo);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->strBytes.find("Plural-Forms"), std::string::npos);
    EXPECT_NE(checked->strBytes.find("charset=UTF-8"), std::string::npos);
    EXPECT_NE(checked->strBytes.find("Aktualisierung"), std::string::npos);
}

TEST_F(CatalogueFiles, BytesThatAreNoCatalogueAreRefused) {
    const std::string mo =
        Compile(std::string(kHeader) + "msgid \"Updater\"\nmsgstr \"Aktualisierung\"\n");
    // The unchanged bytes must pass first, otherwise the refusals below would prove nothing about
    // the changes.
    ASSERT_TRUE(CheckCatalogue(mo));
    // Bytes 8 to 11 hold the number of strings, lowest byte first. With two entries it becomes
    // 0x7f0000ff, far more than the file has room for.
    std::string hugeCount = mo;
    hugeCount[8] = '\xff';
    hugeCount[11] = '\x7f';
    // The table of originals follows the 28-byte header, each entry a length and then an offset of
    // four bytes; this changes the first offset.
    std::string pastTheEnd = mo;
    pastTheEnd[28 + 4] = '\xff';
    pastTheEnd[28 + 7] = '\x7f';
    // The revision is at bytes 4 to 7 with the major number in its upper half, so this makes it
    // 256.
    std::string newRevision = mo;
    newRevision[7] = '\x01';
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a text", "msgid \"Updater\"\nmsgstr \"Aktualisierung\"\n"},
        {"cut in its header", mo.substr(0, 20)},
        {"cut in its strings", mo.substr(0, mo.size() - 8)},
        {"more entries than bytes", hugeCount},
        {"a string past the end", pastTheEnd},
        {"a major revision of its own", newRevision},
        {"larger than any catalogue", mo + std::string(v7::platform::kMaxCatalogueBytes, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(CheckCatalogue(c.bytes));
    }
}

}  // namespace
