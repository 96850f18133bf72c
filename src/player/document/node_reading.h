// What the node classes share when they read their elements: the report of a missing
// element, and numbers and texts of child elements.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <limits>
#include <optional>

#include "document/info_xml.h"

namespace player::detail {

// "XML Parsing Error: Node '<name>' was not found in info.xml file", to the error log.
void ReportMissingNode(const wxString& name);

// The leading decimal number of text (white space and a sign before it allowed);
// nothing when text does not begin with one or it does not fit 64 bits.
std::optional<long long> ParseLeadingInteger(const wxString& text);

// ParseLeadingInteger as a T; 0 when there is no number or it does not fit T.
template <typename T>
T ReadNumber(const wxString& text) {
    const std::optional<long long> value = ParseLeadingInteger(text);
    if (!value || *value < static_cast<long long>(std::numeric_limits<T>::min()) ||
        *value > static_cast<long long>(std::numeric_limits<T>::max())) {
        return 0;
    }
    return static_cast<T>(*value);
}

// The text of the first element named child among first and its following siblings,
// into out; when there is none, reports message and returns false (out unchanged).
bool ReadRequiredText(wxXmlNode* first, const wxString& child, const wxString& message,
                      wxString& out);

template <typename T>
bool ReadRequiredNumber(wxXmlNode* first, const wxString& child, const wxString& message, T& out) {
    wxString text;
    if (!ReadRequiredText(first, child, message, text)) return false;
    out = ReadNumber<T>(text);
    return true;
}

// A number that may be missing: reported as such, read as 0, and the load goes on.
template <typename T>
void ReadReportedNumber(wxXmlNode* first, const wxString& child, const wxString& message, T& out) {
    if (!ReadRequiredNumber(first, child, message, out)) out = 0;
}

}  // namespace player::detail
