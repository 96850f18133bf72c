#pragma once
// Small helpers shared across the conference client: packed pairs of 16-bit
// values (user id high, channel low) and the shown name of a participant.

#include <wx/string.h>

// (high << 16) | low. The low value is taken as given: it must lie in 0-65535.
int PackHiLo(int high, int low);
// The high half, sign kept.
int UnpackHi(int packed);
// The low half, 0-65535.
int UnpackLo(int packed);

// The engine's name field may carry prefixes before "||" and before "^$#";
// the shown name is what follows the first of each. A name that ends with its
// only "||" shows as the empty text.
wxString SplitAfterDoubleBar(const wxString& name);

// The pinyin initial of a GB2312 second-level character by its row-column
// code (row * 100 + column, 5601-8794): writes the letter to `out` and returns
// true; false, with `out` unchanged, outside the range and for a position
// without a letter.
bool GetPinyinInitial(int code, char* out);

class wxXmlDocument;
class wxXmlNode;

// From `node` along its next siblings, the first element named exactly
// `name` (case counts); null when there is none or `node` is null.
wxXmlNode* XmlFindChild(wxXmlNode* node, const wxString& name);
// The same search; on success the element's content (its first text child)
// goes to `out`. False, `out` unchanged, when there is no such element.
bool XmlFindChildText(wxXmlNode* node, const wxString& name, wxString& out);
// An element by a "/"-separated path whose first token names the root
// element itself ("VelMsg/Records/Record"); null when a step finds nothing.
wxXmlNode* XmlFindNodeByPath(const wxXmlDocument& document, const wxString& path);
