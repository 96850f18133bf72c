#include <gtest/gtest.h>

#include <set>

#include "config/language_ids.h"

TEST(LanguageIds, NamesToIdentifiers) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {
        {"English", 9},   {"english", 9},           {"TRADITIONAL CHINESE", 1028},
        {"Simplified Chinese", 2052}, {"Czech", 5}, {"Turkish", 31},
        {"Spanish", 10},  {"Klingon", 9},           {"", 9},
        {"Chinese", 9},
    };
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
    EXPECT_EQ(ids.size(), 21u);
    for (int unknown : {0, 13, -1, 1033, 65535}) {
        EXPECT_EQ(LangIdToLanguageName(unknown), "English") << unknown;
    }
}
