/*
 * Checks the mapping between language names and numeric identifiers in both directions, with
 * English (9) as the answer for anything unknown. The first two tests run without a catalogue; the
 * last one compiles a small German catalogue in a temporary folder and makes it the process-wide
 * wxWidgets translation, since the lookups go by the translated names. That translation and the
 * folder are both removed at the end.
 */
#include "config/language_ids.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/init.h>
#include <wx/translation.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include "test_temp.h"

TEST(LanguageIds, NamesToIdentifiers) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"English", 9},
        {"english", 9},
        {"TRADITIONAL CHINESE", 1028},
        {"Simplified Chinese", 2052},
        {"Czech", 5},
        {"Turkish", 31},
        {"Spanish", 10},
        {"Klingon", 9},
        {"", 9},
        {"Chinese", 9},
    };
    // "Chinese" gives 9 although two longer names contain it: the whole name has to match, letter
    // case aside.
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageNameToLangId(c.name), c.id) << c.name;
    }
}

TEST(LanguageIds, IdentifiersToNamesAndBack) {
    std::set<int> ids;
    for (const RecognitionLanguage& language : RecognitionLanguages()) {
        EXPECT_EQ(LangIdToLanguageName(language.nLangId), language.szName);
        EXPECT_EQ(LanguageNameToLangId(LangIdToLanguageName(language.nLangId)), language.nLangId);
        ids.insert(language.nLangId);
    }
    // A set drops duplicates, so this counts different identifiers and not table rows.
    EXPECT_EQ(ids.size(), 21u);
    for (int unknown : {0, 13, -1, 1033, 65535}) {
        EXPECT_EQ(LangIdToLanguageName(unknown), "English") << unknown;
    }
}

// With a catalogue, names are shown and matched in their translated form.
TEST(LanguageIds, TranslatedNames) {
    wxInitializer initializer;  // the catalogue loader looks at the standard paths
    ASSERT_TRUE(initializer.IsOk());
    std::string pattern = v7test::RunTempPath("v7-lang-XXXXXX");
    const std::string dir = ::mkdtemp(pattern.data());
    ASSERT_EQ(::mkdir((dir + "/de").c_str(), 0755), 0);
    {
        // The inner block closes the stream, so the text is on disk before msgfmt reads it.
        std::ofstream po(dir + "/settings.po");
        po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
           << "msgid \"German\"\nmsgstr \"Deutsch\"\n\n"
           << "msgid \"English\"\nmsgstr \"Englisch\"\n\n"
           << "msgid \"Turkish\"\nmsgstr \"T\xc3\xbcrkisch\"\n";
    }
    const std::string command =
        "msgfmt -o " + dir + "/de/settings.mo " + dir + "/settings.po 2>/dev/null";
    // GTEST_SKIP returns from the test, so the folder has to be removed here as well as at the
    // end.
    if (std::system(command.c_str()) != 0) {
        std::system(("rm -rf " + dir).c_str());
        GTEST_SKIP() << "msgfmt is not installed";
    }
    auto* translations = new wxTranslations();
    // Set takes ownership of the object; the Set(nullptr) below deletes it.
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(dir));
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("settings"));

    EXPECT_EQ(LanguageNameToLangId("deutsch"), 7);
    EXPECT_EQ(LanguageNameToLangId("t\xc3\xbcrkisch"), 31);
    EXPECT_EQ(LanguageNameToLangId("German"), 9);  // only the shown form counts
    EXPECT_EQ(LanguageNameToLangId("Czech"), 5);   // no translation: the English name
    EXPECT_EQ(LangIdToLanguageName(7), "Deutsch");
    // 13 is unknown and falls back to English, which is then given in its translated form.
    EXPECT_EQ(LangIdToLanguageName(13), "Englisch");

    wxTranslations::Set(nullptr);
    std::system(("rm -rf " + dir).c_str());
}
