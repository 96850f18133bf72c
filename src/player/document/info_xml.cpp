/*
 * Searches and edits wxXmlNode trees in place. One exact-name sibling scan serves the path lookup,
 * the text lookup and the writers. Reading and writing both settle on the first text or CDATA
 * child, so a value that was written is the one read back. Returned nodes are pointers into the
 * tree and not copies; a newly made node belongs to its parent once inserted.
 */
#include "document/info_xml.h"

#include <vector>

namespace player {

namespace {

bool IsText(const wxXmlNode* node) {
    return node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE;
}

void InsertFirstChild(wxXmlNode* parent, wxXmlNode* child) {
    if (wxXmlNode* first = parent->GetChildren()) {
        parent->InsertChild(child, first);
    } else {
        parent->AddChild(child);
    }
}

}  // namespace

wxXmlNode* FindSiblingElement(wxXmlNode* start, const wxString& name) {
    for (wxXmlNode* node = start; node; node = node->GetNext()) {
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name) return node;
    }
    return nullptr;
}

bool GetSiblingElementText(wxXmlNode* start, const wxString& name, wxString& text) {
    const wxXmlNode* element = FindSiblingElement(start, name);
    if (!element) return false;
    text = GetElementText(element);
    return true;
}

wxString GetElementText(const wxXmlNode* element) {
    if (!element) return wxString();
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (IsText(child)) return child->GetContent();
    }
    return wxString();
}

// Each segment is searched among the children of the previous match only, without going back to a
// later sibling of the same name.
wxXmlNode* FindElementByPath(const wxXmlDocument& document, const wxString& path) {
    std::vector<wxString> segments;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        if (slash == wxString::npos) {
            segments.push_back(path.substr(start));
            break;
        }
        segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // "Info/" splits into "Info" and "", and the empty end is dropped. Only one is dropped, so
    // "Info//" still ends in an empty segment and finds nothing. An empty path keeps its single
    // empty segment.
    if (segments.size() > 1 && segments.back().empty()) segments.pop_back();

    wxXmlNode* current = document.GetRoot();
    for (size_t i = 0; i < segments.size() && current; ++i) {
        current = FindSiblingElement(current, segments[i]);
        // Goes down only while a segment remains, so the last match itself is returned; a
        // childless element gives null here, which ends the loop.
        if (current && i + 1 < segments.size()) current = current->GetChildren();
    }
    return current;
}

void SetElementText(wxXmlNode* element, const wxString& text) {
    if (!element) return;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (IsText(child)) {
            // Changes the node in place, so a CDATA section stays one; later text children are
            // left alone.
            child->SetContent(text);
            return;
        }
    }
    InsertFirstChild(element, new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
}

wxXmlNode* InsertFirstElement(wxXmlNode* parent, const wxString& name) {
    if (!parent) return nullptr;
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    InsertFirstChild(parent, element);
    return element;
}

wxXmlNode* WriteChildElement(wxXmlNode* parent, const wxString& name, const wxString& text) {
    if (!parent) return nullptr;
    // The search accepts a null start, so a parent without children simply gets a new element.
    wxXmlNode* element = FindSiblingElement(parent->GetChildren(), name);
    if (!element) element = InsertFirstElement(parent, name);
    SetElementText(element, text);
    return element;
}

}  // namespace player
