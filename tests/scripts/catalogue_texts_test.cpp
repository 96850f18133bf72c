// The catalogues of lang/ against the code, through scripts/catalogue-texts: every program's
// Chinese texts have their English (a program without an English catalogue has none), every
// catalogue compiles with its printf directives checked and translates each of its texts;
// and the faults the script finds in a source folder and catalogue of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/child_program.h"
#include "test_paths.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;

v7::platform::ProgramOutput RunFor(const std::vector<std::string>& argv) {
    const std::optional<v7::platform::ProgramOutput> output =
        v7::platform::RunProgramForOutput(argv, std::chrono::seconds(120), 1 << 20);
    // An absent result becomes a default-constructed ProgramOutput, so the tests can compare
    // fields without unwrapping an optional.
    return output ? *output : v7::platform::ProgramOutput{};
}

std::string Script() { return v7test::SourceDir() + "/scripts/catalogue-texts"; }

TEST(Catalogues, EveryProgramsChineseTextsHaveTheirEnglish) {
    const std::string root = v7test::SourceDir();
    for (const char* program : {"meetingdesk", "player", "devprobe", "wennicaster", "slidebridge",
                                "sorbity", "patchrunner", "updater", "settings", "quizcraft"}) {
        SCOPED_TRACE(program);
        // The catalogue comes first and the folders to search after it: the program's own sources,
        // then lib and include, whose texts each program is checked for as well.
        const v7::platform::ProgramOutput output =
            RunFor({Script(), "--english", root + "/lang/" + program + "/en.po",
                    root + "/src/" + program, root + "/lib", root + "/include"});
        EXPECT_EQ(output.nExitCode, 0);
        // The script prints one line for each fault, so on a mismatch the failure message lists
        // what is wrong.
        EXPECT_EQ(output.strOut, "");
    }
    // The loop accepts a program that has no catalogue, so this makes sure that at least this one
    // is really there to be checked.
    EXPECT_TRUE(fs::exists(root + "/lang/meetingdesk/en.po"));
}

TEST(Catalogues, EveryCatalogueCompilesWithItsDirectivesAndTranslatesEachText) {
    int catalogues = 0;
    for (const fs::directory_entry& folder :
         fs::directory_iterator(v7test::SourceDir() + "/lang")) {
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".po") continue;
            SCOPED_TRACE(file.path().string());
            ++catalogues;
            // The statistics go to standard error: through the shell into the output read.
            const v7::platform::ProgramOutput output =
                RunFor({"/bin/sh", "-c",
                        "msgfmt --check --check-format --statistics -o /dev/null \"$1\" 2>&1",
                        "msgfmt", file.path().string()});
            EXPECT_EQ(output.nExitCode, 0) << output.strOut;
            EXPECT_NE(output.strOut.find("translated message"), std::string::npos) << output.strOut;
            // Needed besides the check above, because "untranslated message" contains "translated
            // message" and would satisfy it.
            EXPECT_EQ(output.strOut.find("untranslated"), std::string::npos) << output.strOut;
            // msgfmt leaves fuzzy entries out of the compiled catalogue by default, so their texts
            // would show up untranslated.
            EXPECT_EQ(output.strOut.find("fuzzy"), std::string::npos) << output.strOut;
        }
    }
    // A lower bound, so that the test cannot pass by finding no catalogues to look at.
    EXPECT_GE(catalogues, 4);
}

// Gives each test a fresh folder with the same two small sources, against which Check runs the
// script with a catalogue of the test's choice. The Chinese texts are written as UTF-8 bytes in
// hex.
class CatalogueTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X characters, so the string must be
        // modifiable and is read only afterwards.
        std::string pattern = v7test::RunTempPath("v7-catalogue-texts-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "src");
        // A label and a question, a countdown format, a table the code looks its labels up
        // from, a log line, and an exit table whose rows mark their own texts.
        Write("src/dialog.cpp",
              "struct Entry { int id; const char* label; };\n"
              "const Entry kEntries[] = {{1, \"\xe4\xb8\x8a\"}, {2, \"\xe4\xb8\x8b\"}};\n"
              "wxString Translated(const char* text) { return "
              "wxGetTranslation(wxString::FromUTF8(text)); }\n"
              "void Build() {\n"
              "    for (const Entry& entry : kEntries) Add(Translated(entry.label));\n"
              "    Ask(_(\"Retry?\"), "
              "wxGetTranslation(wxString::FromUTF8(\"\xe7\xbb\x88\xe6\xad\xa2\")));\n"
              "    "
              "Title(wxString::Format(wxGetTranslation(wxString::FromUTF8(\"(%d\xe7\xa7\x92)\")), "
              "3));\n"
              "    LogWrite(\"\xe6\x97\xa5\xe5\xbf\x97 %s\", name);  // \xe6\xb3\xa8\n"
              "}\n");
        // Nothing here belongs in the catalogue: the Chinese text is not marked for translation,
        // the marked text is English, and the last call translates a variable, which holds no text
        // to collect.
        Write("src/exits.cpp",
              "Exit Exits(int code) {\n"
              "    if (code == 1) return {750, \"Exit9: \xe8\xb8\xa2\", wxTRANSLATE(\"Removed\"), "
              "true};\n"
              "    return {wxGetTranslation(label)};\n"
              "}\n");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the script starts. An existing file of that name is replaced.
        std::ofstream(m_folder / name) << text;
    }
    v7::platform::ProgramOutput Check(const std::string& catalogue) {
        // The entry with the empty msgid is the catalogue's header; its charset tells gettext
        // tools to read the entries after it as UTF-8.
        Write("en.po",
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + catalogue);
        return RunFor(
            {Script(), "--english", (m_folder / "en.po").string(), (m_folder / "src").string()});
    }

    fs::path m_folder;
};

TEST_F(CatalogueTexts, AFullCatalogueOfTheChineseTextsPasses) {
    // One entry for each of the four Chinese texts that the code translates. "Retry?" is
    // translated too but gets no entry, and the empty output shows that none is asked for an
    // English text.
    const v7::platform::ProgramOutput output = Check(
        "msgid \"\xe4\xb8\x8a\"\nmsgstr \"Up\"\n\n"
        "msgid \"\xe4\xb8\x8b\"\nmsgstr \"Down\"\n\n"
        "msgid \"\xe7\xbb\x88\xe6\xad\xa2\"\nmsgstr \"End it?\"\n\n"
        "#, c-format\nmsgid \"(%d\xe7\xa7\x92)\"\nmsgstr \"(%d s)\"\n");
    EXPECT_EQ(output.nExitCode, 0);
    EXPECT_EQ(output.strOut, "");
}

TEST_F(CatalogueTexts, EachFaultOfTheCatalogueIsNamed) {
    const std::string catalogue = (m_folder / "en.po").string();
    // The entries hold one fault each: no translation, Chinese left in the translation, %d turned
    // into %s, and a text the code does not have. The fifth fault is the entry left out for the
    // second label. The format entry has no c-format flag, yet its changed directive must still be
    // reported.
    const v7::platform::ProgramOutput output = Check(
        "msgid \"\xe4\xb8\x8a\"\nmsgstr \"\"\n\n"
        "msgid \"\xe7\xbb\x88\xe6\xad\xa2\"\nmsgstr \"\xe7\xbb\x88\xe6\xad\xa2?\"\n\n"
        "msgid \"(%d\xe7\xa7\x92)\"\nmsgstr \"(%s s)\"\n\n"
        "msgid \"Gone\"\nmsgstr \"Gone\"\n");
    EXPECT_EQ(output.nExitCode, 1);
    // The whole output is compared, so the order counts as well: faults of the entries in
    // catalogue order, then the texts without an entry.
    EXPECT_EQ(output.strOut,
              catalogue + ": \"\xe4\xb8\x8a\" has no English\n" + catalogue +
                  ": the English of \"\xe7\xbb\x88\xe6\xad\xa2\" holds CJK characters\n" +
                  catalogue + ": the English of \"(%d\xe7\xa7\x92)\" changes its directives\n" +
                  catalogue + ": \"Gone\" is no text of the code\n" + catalogue +
                  ": \"\xe4\xb8\x8b\" of the code has no entry\n");
}

// Without a catalogue every Chinese text is missing, and only those: not the English one,
// not the log line, not the exit table's log text.
TEST_F(CatalogueTexts, WithoutACatalogueEveryChineseTextIsMissing) {
    // This file is not created, yet its path still opens each line of the output.
    const std::string catalogue = (m_folder / "none.po").string();
    const v7::platform::ProgramOutput output =
        RunFor({Script(), "--english", catalogue, (m_folder / "src").string()});
    EXPECT_EQ(output.nExitCode, 1);
    // The texts are expected in byte order and not in the order of the source: "(" is 0x28 and
    // comes before the Chinese characters, which start with 0xe4 and 0xe7.
    EXPECT_EQ(output.strOut, catalogue + ": \"(%d\xe7\xa7\x92)\" of the code has no entry\n" +
                                 catalogue + ": \"\xe4\xb8\x8a\" of the code has no entry\n" +
                                 catalogue + ": \"\xe4\xb8\x8b\" of the code has no entry\n" +
                                 catalogue +
                                 ": \"\xe7\xbb\x88\xe6\xad\xa2\" of the code has no entry\n");
}

}  // namespace
