/*
 * Holds stateless helpers: packing two 16-bit values into one int, cutting prefixes off names,
 * looking up pinyin initials and walking XML elements. XmlFindChild is the base of the other two
 * XML functions.
 */
#include "logic/client_utils.h"

#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <cstdint>

#include "logic/pinyin_tables.h"

// PackHiLo(5, 2) gives 5 * 65536 + 2 = 327682, which unpacks to 5 and 2. A low value of -1 would
// set all high bits too.
int PackHiLo(int high, int low) {
    // Shifted as unsigned: a negative high value must not be undefined.
    return static_cast<int>((static_cast<uint32_t>(high) << 16) | static_cast<uint32_t>(low));
}

int UnpackHi(int packed) { return packed >> 16; }

int UnpackLo(int packed) { return static_cast<int>(static_cast<uint32_t>(packed) & 0xFFFFu); }

wxString SplitAfterDoubleBar(const wxString& name) {
    wxString shown = name;
    const size_t bars = shown.find(wxT("||"));
    if (bars != wxString::npos) shown = shown.substr(bars + 2);
    // Searched in what the first cut left, so "a||b^$#c" gives "c".
    const size_t mark = shown.find(wxT("^$#"));
    if (mark != wxString::npos) shown = shown.substr(mark + 3);
    return shown;
}

bool GetPinyinInitial(int code, char* out) {
    const int index = code - pinyin_tables::kLevel2First;
    // The range is checked before the table is read.
    if (index < 0 || index >= pinyin_tables::kLevel2Count) return false;
    const char letter = pinyin_tables::kLevel2[index];
    if (letter < 'a' || letter > 'z') return false;
    *out = letter;
    return true;
}

wxXmlNode* XmlFindChild(wxXmlNode* node, const wxString& name) {
    for (; node != nullptr; node = node->GetNext())
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name) return node;
    return nullptr;
}

bool XmlFindChildText(wxXmlNode* node, const wxString& name, wxString& out) {
    wxXmlNode* found = XmlFindChild(node, name);
    if (found == nullptr) return false;
    out = found->GetNodeContent();
    return true;
}

wxXmlNode* XmlFindNodeByPath(const wxXmlDocument& document, const wxString& path) {
    if (path.empty()) return nullptr;
    wxXmlNode* node = document.GetRoot();
    // Empty tokens between two slashes stay: they match no element.
    wxStringTokenizer tokens(path, wxT("/"), wxTOKEN_RET_EMPTY_ALL);
    while (node != nullptr && tokens.HasMoreTokens()) {
        node = XmlFindChild(node, tokens.GetNextToken());
        // Goes down only while tokens remain, so the last match itself is returned and not its
        // first child.
        if (node != nullptr && tokens.HasMoreTokens()) node = node->GetChildren();
    }
    return node;
}
