#pragma once
// The text-recognition languages that the settings program offers and the
// Windows language identifiers stored for them in OcrLanguage. Names are
// matched and shown in their translated form (the program's catalogue; the
// English name without one).

#include <string>
#include <vector>

struct RecognitionLanguage {
    const char* szName;  // English
    int nLangId;
};

// In the order in which names are matched.
const std::vector<RecognitionLanguage>& RecognitionLanguages();

// Without regard to case; an empty or unknown name gives 9 (English).
int LanguageNameToLangId(const std::string& name);
// The translated name; 0 and unknown identifiers give the translated "English".
std::string LangIdToLanguageName(int langId);
