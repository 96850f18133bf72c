// What the node classes share when they read their elements: the report of a missing
// element, the numbers and texts of child elements, and the walk that fills a list.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/info_xml.h"

namespace player::detail {

// "XML Parsing Error: Node '<name>' was not found in info.xml file", to the error log.
void ReportMissingNode(const wxString& name);

// The leading decimal number of text (white space and a sign before it allowed);
// nothing when text does not begin with one or it does not fit 64 bits.
std::optional<long long> ParseLeadingInteger(const wxString& text);

// first, or the first of its following siblings, that is an element named exactly
// name (ASCII); null when there is none. Compared where it stands: no name is
// converted for the search.
wxXmlNode* FindNamedSibling(wxXmlNode* first, std::string_view name);

// ParseLeadingInteger as a T; 0 when there is no number or it does not fit T.
template <typename T>
T ReadNumber(const wxString& text) {
    const std::optional<long long> value = ParseLeadingInteger(text);
    if (!value) return 0;
    if constexpr (std::is_unsigned_v<T>) {
        // Compared unsigned: the largest 64-bit value does not fit a long long.
        if (*value < 0 || static_cast<unsigned long long>(*value) > std::numeric_limits<T>::max())
            return 0;
    } else if (*value < static_cast<long long>(std::numeric_limits<T>::min()) ||
               *value > static_cast<long long>(std::numeric_limits<T>::max())) {
        return 0;
    }
    return static_cast<T>(*value);
}

// The text of the first element named child among first and its following siblings,
// into out; when there is none, reports message and returns false (out unchanged).
bool ReadRequiredText(wxXmlNode* first, std::string_view child, const char* message, wxString& out);

// The text of that element read as a number, without a copy of the text.
template <typename T>
bool ReadRequiredNumber(wxXmlNode* first, std::string_view child, const char* message, T& out) {
    const wxXmlNode* element = FindNamedSibling(first, child);
    if (!element) {
        ReportMissingNode(message);
        return false;
    }
    static const wxString empty;
    const wxString* text = &empty;
    for (const wxXmlNode* node = element->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE) {
            text = &node->GetContent();
            break;
        }
    }
    out = ReadNumber<T>(*text);
    return true;
}

// A number that may be missing: reported as such, read as 0, and the load goes on.
template <typename T>
void ReadReportedNumber(wxXmlNode* first, std::string_view child, const char* message, T& out) {
    if (!ReadRequiredNumber(first, child, message, out)) out = 0;
}

// What a list does with a child that does not load.
enum class FailedChild { StopsTheList, IsSkipped };

// Loads a fresh Node from first and from each following sibling that is an element
// named name, and appends it to nodes. A node that fails ends the walk with false,
// or is left out; the nodes appended before stay.
template <typename Node>
bool LoadNodes(wxXmlNode* first, std::string_view name, std::vector<Node>& nodes,
               FailedChild failed) {
    // Room for them all at once: a list of thousands is not moved as it grows.
    size_t count = 0;
    for (wxXmlNode* element = FindNamedSibling(first, name); element;
         element = FindNamedSibling(element->GetNext(), name)) {
        ++count;
    }
    nodes.reserve(nodes.size() + count);
    for (wxXmlNode* element = FindNamedSibling(first, name); element;
         element = FindNamedSibling(element->GetNext(), name)) {
        Node node;
        if (node.LoadFrom(element)) {
            nodes.push_back(std::move(node));
        } else if (failed == FailedChild::StopsTheList) {
            return false;
        }
    }
    return true;
}

}  // namespace player::detail
