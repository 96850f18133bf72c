// Small functions over the toolkit's XML nodes, for info.xml and the server's replies:
// finding elements among siblings and by slash paths, and the one way every writer of
// info.xml stores a value.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

namespace player {

// start, or the first of its following siblings, that is an element named exactly
// name; null when there is none (or start is null).
wxXmlNode* FindSiblingElement(wxXmlNode* start, const wxString& name);

// The same search; on a hit text receives the element's text and the result is true,
// otherwise text is left as it was.
bool GetSiblingElementText(wxXmlNode* start, const wxString& name, wxString& text);

// An element's text: the content of its first text or CDATA child, empty without one.
wxString GetElementText(const wxXmlNode* element);

// The element at a slash path such as "Info/Recording/Chapter": the first segment is
// compared with the root element, each further one with the first child element of
// that name, whole and exactly. An empty segment matches nothing; a trailing "/" adds
// none, so "Info/" is the root. Null when a step finds nothing or there is no root.
wxXmlNode* FindElementByPath(const wxXmlDocument& document, const wxString& path);

// Stores text as the element's value: its first text or CDATA child gets the content,
// and an element without one gets a new text child in front of its children.
void SetElementText(wxXmlNode* element, const wxString& text);

// A new element inserted as the first child of parent, so that elements made in the
// order A, B, C stand as C, B, A.
wxXmlNode* InsertFirstElement(wxXmlNode* parent, const wxString& name);

// The writers' one step: the first child element of parent named name (made in front
// of the other children when there is none) gets text as its value; that element.
wxXmlNode* WriteChildElement(wxXmlNode* parent, const wxString& name, const wxString& text);

}  // namespace player
