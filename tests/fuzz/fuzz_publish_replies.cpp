// The two publishing replies read outside the VelMsg records: the content check (any
// bytes give one of the results the roads act on) and the author look-up (an ID only
// after "1" and one separator).

#include <wx/string.h>

#include "fuzz_support.h"
#include "publishing/publish_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(v7fuzz::Text(data, size));
    const int result = player::ContentCheckResultFromReply(bytes);
    V7_FUZZ_CHECK(result == 0 || result == 4 || result == 7 || result == 8 || result == 9);
    wxString id = "unchanged";
    const wxString reply = wxString::FromUTF8(bytes.data(), bytes.size());
    if (player::ParseAuthorIdReply(reply, id))
        V7_FUZZ_CHECK(reply[0] == '1' && !id.empty() && id == reply.Mid(2));
    else
        V7_FUZZ_CHECK(id == "unchanged");
    return 0;
}
