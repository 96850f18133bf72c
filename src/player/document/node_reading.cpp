#include "document/node_reading.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <limits>

namespace player::detail {

void ReportMissingNode(const wxString& name) {
    wxLogError(_("XML Parsing Error: Node '%s' was not found in info.xml file"), name);
}

// Read where the text stands, as strtoll reads it in the C locale (the same white
// space, an optional sign, decimal digits, nothing for a number beyond 64 bits), so
// that thousands of numbers are not each converted to bytes first.
std::optional<long long> ParseLeadingInteger(const wxString& text) {
    const wchar_t* at = text.wc_str();
    const wchar_t* const end = at + text.length();
    auto isSpace = [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
    };
    while (at != end && isSpace(*at)) ++at;
    bool negative = false;
    if (at != end && (*at == L'+' || *at == L'-')) {
        negative = *at == L'-';
        ++at;
    }
    // Gathered as a negative number, which reaches one further than a positive one.
    constexpr long long kLowest = std::numeric_limits<long long>::min();
    long long value = 0;
    bool digits = false;
    bool overflow = false;
    for (; at != end && *at >= L'0' && *at <= L'9'; ++at) {
        digits = true;
        const int digit = static_cast<int>(*at - L'0');
        if (value < (kLowest + digit) / 10) {
            overflow = true;
        } else {
            value = value * 10 - digit;
        }
    }
    if (!digits || overflow) return std::nullopt;
    if (!negative) {
        if (value == kLowest) return std::nullopt;
        value = -value;
    }
    return value;
}

wxXmlNode* FindNamedSibling(wxXmlNode* first, std::string_view name) {
    for (wxXmlNode* node = first; node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString& candidate = node->GetName();
        if (candidate.length() != name.size()) continue;
        const wchar_t* characters = candidate.wc_str();
        size_t i = 0;
        while (i < name.size() &&
               characters[i] == static_cast<wchar_t>(static_cast<unsigned char>(name[i])))
            ++i;
        if (i == name.size()) return node;
    }
    return nullptr;
}

bool ReadRequiredText(wxXmlNode* first, std::string_view child, const char* message,
                      wxString& out) {
    if (const wxXmlNode* element = FindNamedSibling(first, child)) {
        out = GetElementText(element);
        return true;
    }
    ReportMissingNode(message);
    return false;
}

}  // namespace player::detail
