#pragma once
// The one way the suite's programs load their catalogue: from the program
// folder's lang/<language>/<domain>.mo (or lang/<language>/LC_MESSAGES/), every
// translation checked against its original first (platform/catalogue_check.h),
// so that a catalogue whose translation asks for other arguments than the
// program passes costs that translation, never a crash. Called once the locale
// is set up (wxLocale::Init), in place of wxLocale::AddCatalog.

#include <wx/intl.h>
#include <wx/translation.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/catalogue_check.h"
#include "platform/core/debug_trace.h"

namespace v7::common {

namespace detail {

// The first few translations left out of a catalogue are named in the trace,
// then only how many there were.
inline constexpr std::size_t kNamedDroppedTranslations = 5;

class CheckedCatalogueLoader : public wxTranslationsLoader {
public:
    explicit CheckedCatalogueLoader(std::string langDir) : m_strLangDir(std::move(langDir)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
        for (const std::string& path : Candidates(domain.utf8_string(), lang.utf8_string())) {
            std::string bytes;
            if (!ReadCatalogue(path, bytes)) continue;
            const std::optional<v7::platform::CheckedCatalogue> checked =
                v7::platform::CheckCatalogue(bytes);
            if (!checked) {
                v7::platform::DebugTrace("catalogue " + path +
                                         " is not a readable catalogue: not used");
                return nullptr;
            }
            TraceDropped(path, checked->dropped);
            return wxMsgCatalog::CreateFromData(
                wxScopedCharBuffer::CreateNonOwned(checked->strBytes.data(),
                                                   checked->strBytes.size()),
                domain);
        }
        return nullptr;
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override {
        wxArrayString languages;
        std::error_code error;
        for (std::filesystem::directory_iterator it(m_strLangDir, error), end; !error && it != end;
             it.increment(error)) {
            const std::string lang = it->path().filename().string();
            for (const std::string& path : Candidates(domain.utf8_string(), lang)) {
                if (std::filesystem::is_regular_file(path, error)) {
                    languages.push_back(wxString::FromUTF8(lang));
                    break;
                }
            }
        }
        return languages;
    }

private:
    std::vector<std::string> Candidates(const std::string& domain, const std::string& lang) const {
        if (lang.empty() || lang.find('/') != std::string::npos || lang == "." || lang == "..")
            return {};
        const std::string folder = m_strLangDir + "/" + lang;
        return {folder + "/" + domain + ".mo", folder + "/LC_MESSAGES/" + domain + ".mo"};
    }

    static bool ReadCatalogue(const std::string& path, std::string& bytes) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return false;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error || size > v7::platform::kMaxCatalogueBytes) {
            v7::platform::DebugTrace("catalogue " + path +
                                     " is larger than any catalogue: not used");
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        bytes.assign(static_cast<std::size_t>(size), '\0');
        return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    }

    static void TraceDropped(const std::string& path, const std::vector<std::string>& dropped) {
        for (std::size_t i = 0; i < dropped.size() && i < kNamedDroppedTranslations; ++i) {
            v7::platform::DebugTrace(
                "catalogue " + path + ": the translation of \"" + dropped[i].substr(0, 200) +
                "\" asks for other arguments than its original; the original is shown");
        }
        if (dropped.size() > kNamedDroppedTranslations) {
            v7::platform::DebugTrace(
                "catalogue " + path + ": " + std::to_string(dropped.size()) +
                " translations in all ask for other arguments than their originals");
        }
    }

    const std::string m_strLangDir;
};

}  // namespace detail

// Loads the catalogue `domain` of `programDir`/lang for the language the
// locale chose; true when one was loaded. The toolkit's own catalogue, which
// the locale loads from the system, is left as it is.
inline bool LoadProgramCatalogue(const std::string& programDir, const char* domain) {
    wxTranslations* translations = wxTranslations::Get();
    if (translations == nullptr) return false;
    translations->SetLoader(new detail::CheckedCatalogueLoader(programDir + "/lang"));
    return translations->AddCatalog(domain);
}

}  // namespace v7::common
