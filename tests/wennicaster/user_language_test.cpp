// The user's language identifier from the locale.
#include "platform/core/user_language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

std::string Hex4(unsigned langId) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x", langId);
    return text;
}

TEST(UserLanguage, LocalesGiveTheirLanguageIdentifiers) {
    struct Case {
        const char* locale;
        unsigned langId;
        const char* fileName;  // "%04x" of it, as the template files are named
    };
    const Case cases[] = {
        {"en_US.UTF-8", 0x0409, "0409"},
        {"zh_CN.UTF-8", 0x0804, "0804"},
        {"zh_TW.Big5", 0x0404, "0404"},
        {"ja_JP.eucJP", 0x0411, "0411"},
        {"ko_KR.UTF-8", 0x0412, "0412"},
        {"es_ES.UTF-8", 0x0c0a, "0c0a"},
        {"de_DE@euro", 0x0407, "0407"},
        {"fr_CA", 0x0c0c, "0c0c"},
        {"en_GB.UTF-8", 0x0809, "0809"},
        {"ru_RU.KOI8-R", 0x0419, "0419"},
        {"pt_BR.UTF-8", 0x0416, "0416"},
        // A language alone, or with a territory the table lacks: its main territory.
        {"de", 0x0407, "0407"},
        {"zh", 0x0804, "0804"},
        {"es_PE.UTF-8", 0x0c0a, "0c0a"},
        // Nothing known: US English.
        {"C", 0x0409, "0409"},
        {"POSIX", 0x0409, "0409"},
        {"C.UTF-8", 0x0409, "0409"},
        {"xx_YY", 0x0409, "0409"},
        {"", 0x0409, "0409"},
        {"_CN", 0x0409, "0409"},
    };
    for (const auto& c : cases) {
        const unsigned langId = v7::platform::LanguageIdFromLocale(c.locale);
        EXPECT_EQ(langId, c.langId) << c.locale;
        EXPECT_EQ(Hex4(langId), c.fileName) << c.locale;
    }
}

TEST(UserLanguage, LcAllThenLcMessagesThenLangAndEmptyOnesAreSkipped) {
    struct Case {
        std::map<std::string, std::string> variables;
        unsigned langId;
    };
    const Case cases[] = {
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "zh_CN.UTF-8"}},
         0x0411},
        {{{"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, 0x0412},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_CN.UTF-8"}}, 0x0804},
        {{{"LC_CTYPE", "zh_CN.UTF-8"}}, 0x0409},
        {{}, 0x0409},
    };
    for (const auto& c : cases) {
        const auto langId =
            v7::platform::UserLanguageIdFrom([&c](const char* name) -> std::optional<std::string> {
                const auto found = c.variables.find(name);
                if (found == c.variables.end()) return std::nullopt;
                return found->second;
            });
        EXPECT_EQ(langId, c.langId);
    }
}

}  // namespace
