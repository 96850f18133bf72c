// The names of offered files and the values put into page calls, both from
// other participants: a kept name is one plain component (no separator, not
// "." or "..", no control character) that ends the offered text; an encoded
// value holds no character that could end its literal, its call or the script
// element around it.

#include <wx/string.h>

#include <optional>
#include <string>

#include "pages/offered_file_name.h"
#include "pages/js_string.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> name = meetingdesk::OfferedBaseName(text);
    if (name) {
        V7_FUZZ_CHECK(!name->empty() && *name != "." && *name != "..");
        V7_FUZZ_CHECK(name->find_first_of("/\\") == std::string::npos);
        for (unsigned char c : *name) V7_FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        V7_FUZZ_CHECK(text.size() >= name->size() &&
                      text.compare(text.size() - name->size(), name->size(), *name) == 0);
    }
    const wxString value = wxString::FromUTF8(text.data(), text.size());
    const wxString body = meetingdesk::JsStringBody(value);
    V7_FUZZ_CHECK(!body.Contains("</"));
    wxUniChar previous = 0;
    bool escaped = false;
    for (wxUniChar c : body) {
        const unsigned code = c.GetValue();
        if (!escaped) V7_FUZZ_CHECK(code != '"' && code != '\'');
        V7_FUZZ_CHECK(code >= 0x20 && code != 0x7F && code != 0x2028 && code != 0x2029);
        escaped = !escaped && code == '\\';
        previous = c;
    }
    V7_FUZZ_CHECK(!escaped);
    (void)previous;
    return 0;
}
