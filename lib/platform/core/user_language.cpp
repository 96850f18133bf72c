/*
 * Maps a locale name to a Windows language identifier through a fixed table, searched first for
 * language and territory together and then for the language alone. The environment reaches that
 * search through a lookup function, so the choice among the variables does not depend on getenv. A
 * name that matches no row ends as US English.
 */
#include "platform/core/user_language.h"

#include <cstdlib>

namespace v7::platform {

namespace {

struct LocaleLanguage {
    const char* szLocale;  // language_TERRITORY; the first row of a language is its main one
    std::uint16_t nLangId;
};

constexpr LocaleLanguage kLocaleLanguages[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0c09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1c09}, {"en_IN", 0x4009}, {"en_SG", 0x4809}, {"zh_CN", 0x0804},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0c04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"ja_JP", 0x0411},
    {"ko_KR", 0x0412}, {"es_ES", 0x0c0a}, {"es_MX", 0x080a}, {"es_AR", 0x2c0a}, {"es_CO", 0x240a},
    {"es_CL", 0x340a}, {"es_US", 0x540a}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0c07},
    {"de_LU", 0x1007}, {"fr_FR", 0x040c}, {"fr_BE", 0x080c}, {"fr_CA", 0x0c0c}, {"fr_CH", 0x100c},
    {"fr_LU", 0x140c}, {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"sv_SE", 0x041d}, {"sv_FI", 0x081d}, {"da_DK", 0x0406},
    {"nb_NO", 0x0414}, {"nn_NO", 0x0814}, {"no_NO", 0x0414}, {"fi_FI", 0x040b}, {"is_IS", 0x040f},
    {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"sk_SK", 0x041b}, {"hu_HU", 0x040e}, {"sl_SI", 0x0424},
    {"hr_HR", 0x041a}, {"ro_RO", 0x0418}, {"sq_AL", 0x041c}, {"ru_RU", 0x0419}, {"uk_UA", 0x0422},
    {"be_BY", 0x0423}, {"bg_BG", 0x0402}, {"mk_MK", 0x042f}, {"sr_RS", 0x0c1a}, {"kk_KZ", 0x043f},
    {"el_GR", 0x0408}, {"tr_TR", 0x041f}, {"he_IL", 0x040d}, {"ar_SA", 0x0401}, {"ar_EG", 0x0c01},
    {"lt_LT", 0x0427}, {"lv_LV", 0x0426}, {"et_EE", 0x0425}, {"th_TH", 0x041e}, {"vi_VN", 0x042a},
    {"id_ID", 0x0421}, {"ms_MY", 0x043e}, {"ca_ES", 0x0403}, {"eu_ES", 0x042d}, {"gl_ES", 0x0456},
    {"hi_IN", 0x0439}, {"fa_IR", 0x0429},
};

}  // namespace

std::uint16_t LanguageIdFromLocale(std::string_view locale) {
    // Drop the code set and the modifier: "zh_CN.UTF-8@pinyin" -> "zh_CN".
    const size_t cut = locale.find_first_of(".@");
    if (cut != std::string_view::npos) locale = locale.substr(0, cut);
    const size_t underscore = locale.find('_');
    // Without an underscore the length is npos and the whole text is the language, as with "ja".
    const std::string_view language = locale.substr(0, underscore);
    // Reached by an empty locale, but also by ".UTF-8" or "_US".
    if (language.empty()) return kLanguageUsEnglish;

    // The match is case-sensitive: "en_gb" misses 0x0809 here and gets 0x0409 from the search by
    // language below.
    for (const auto& row : kLocaleLanguages) {
        if (locale == row.szLocale) return row.nLangId;
    }
    // The first row of the language wins, so the table's order decides: "pt_AO" has no row and
    // gets 0x0416 from pt_BR. A new territory must go below its language's main row.
    for (const auto& row : kLocaleLanguages) {
        const std::string_view rowLocale(row.szLocale);
        if (rowLocale.substr(0, rowLocale.find('_')) == language) return row.nLangId;
    }
    return kLanguageUsEnglish;
}

std::uint16_t UserLanguageIdFrom(const LocaleVariableLookup& lookup) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = lookup(name);
        // The first variable with a text decides, even when its locale is unknown: LC_ALL=C gives
        // US English although LANG says de_DE.
        if (value && !value->empty()) return LanguageIdFromLocale(*value);
    }
    return kLanguageUsEnglish;
}

std::uint16_t UserDefaultLanguageId() {
    return UserLanguageIdFrom([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // An unset variable is sorted out first, since a std::string must not be built from a null
        // pointer.
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace v7::platform
