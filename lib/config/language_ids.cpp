/*
 * Maps between translated language names and Windows language identifiers by a linear search of
 * one fixed table. Names are translated anew at each comparison, so results follow the wxWidgets
 * translations in force at that moment.
 */
#include "config/language_ids.h"

#include <wx/string.h>
#include <wx/translation.h>

namespace {

constexpr int kEnglish = 9;

wxString Translated(const char* name) { return wxGetTranslation(wxString::FromUTF8(name)); }

}  // namespace

const std::vector<RecognitionLanguage>& RecognitionLanguages() {
    static const std::vector<RecognitionLanguage> s_languages = {
        {"Simplified Chinese", 2052},
        {"Traditional Chinese", 1028},
        {"Czech", 5},
        {"Danish", 6},
        {"Dutch", 19},
        {"English", 9},
        {"Finnish", 11},
        {"French", 12},
        {"German", 7},
        {"Greek", 8},
        {"Hungarian", 14},
        {"Italian", 16},
        {"Japanese", 17},
        {"Korean", 18},
        {"Norwegian", 20},
        {"Polish", 21},
        {"Portuguese", 22},
        {"Russian", 25},
        {"Spanish", 10},
        {"Swedish", 29},
        {"Turkish", 31},
    };
    return s_languages;
}

int LanguageNameToLangId(const std::string& name) {
    if (name.empty()) {
        return kEnglish;
    }
    const wxString wanted = wxString::FromUTF8(name);
    for (const RecognitionLanguage& language : RecognitionLanguages()) {
        // The search needs the whole name, translated as the user sees it; the English name
        // matches only where the translation equals it.
        if (wanted.CmpNoCase(Translated(language.szName)) == 0) {
            return language.nLangId;
        }
    }
    return kEnglish;
}

// The whole identifier must match: 7 gives German, while 1031, German with a region, finds no row
// and ends at English.
std::string LangIdToLanguageName(int langId) {
    for (const RecognitionLanguage& language : RecognitionLanguages()) {
        if (language.nLangId == langId) {
            return Translated(language.szName).utf8_string();
        }
    }
    return Translated("English").utf8_string();
}
