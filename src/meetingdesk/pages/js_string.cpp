/*
 * Turns values into text that JavaScript reads back unchanged: JsStringBody walks the value once
 * and picks an escape for each character, and JsCall joins the quoted bodies into one call without
 * a closing semicolon.
 */
#include "pages/js_string.h"

namespace meetingdesk {

wxString JsStringBody(const wxString& value) {
    wxString out;
    out.reserve(value.length());
    // The character before the current one, needed to tell "</" from a lone slash. Starting at 0
    // lets a leading "/" pass as it is.
    wxUniChar previous = 0;
    for (wxString::const_iterator it = value.begin(); it != value.end(); ++it) {
        const wxUniChar c = *it;
        const unsigned code = c.GetValue();
        switch (code) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '/':
                // "</" would end a script element that holds the call.
                out += previous == '<' ? wxString("\\/") : wxString("/");
                break;
            default:
                if (code < 0x20 || code == 0x7F || code == 0x2028 || code == 0x2029)
                    out += wxString::Format("\\u%04X", code);
                else
                    out += c;
                break;
        }
        previous = c;
    }
    return out;
}

wxString JsCall(const wxString& name, std::initializer_list<wxString> arguments) {
    wxString call = name + "(";
    bool first = true;
    for (const wxString& argument : arguments) {
        if (!first) call += ",";
        first = false;
        call += "\"" + JsStringBody(argument) + "\"";
    }
    return call + ")";
}

}  // namespace meetingdesk
