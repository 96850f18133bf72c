#pragma once
// The one way a value enters a page call: as the body of a JavaScript string
// literal. Backslash, both quotes, control characters, U+2028, U+2029 and "</"
// are escaped, so that no value (a participant's name above all) can end the
// literal, the call or the script element around it; other characters pass
// unchanged, so plain values keep the calls exactly as they were.

#include <wx/string.h>

#include <initializer_list>

namespace meetingdesk {

// The escaped body, without the surrounding quotes.
wxString JsStringBody(const wxString& value);

// name("a","b",...) with every argument escaped and in double quotes.
wxString JsCall(const wxString& name, std::initializer_list<wxString> arguments);

}  // namespace meetingdesk
