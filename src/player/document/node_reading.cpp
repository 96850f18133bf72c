#include "document/node_reading.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdlib>

namespace player::detail {

void ReportMissingNode(const wxString& name) {
    wxLogError(_("XML Parsing Error: Node '%s' was not found in info.xml file"), name);
}

std::optional<long long> ParseLeadingInteger(const wxString& text) {
    const wxScopedCharBuffer bytes = text.utf8_str();
    const char* start = bytes.data();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE) return std::nullopt;
    return value;
}

bool ReadRequiredText(wxXmlNode* first, const wxString& child, const wxString& message,
                      wxString& out) {
    if (GetSiblingElementText(first, child, out)) return true;
    ReportMissingNode(message);
    return false;
}

}  // namespace player::detail
