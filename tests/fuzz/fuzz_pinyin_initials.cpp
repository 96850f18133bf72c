// Participant names from the engine, turned into pinyin initials for the
// search: any bytes, read as the name's UTF-8 text and as code page 936 bytes
// straight away, give one ASCII character per character met and never read
// past the end (a lead byte without its trail included).

#include <string>
#include <string_view>

#include "participant_list/search_panel.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    wxString initials;
    const bool found = AnsiBytesToInitials(bytes, initials);
    V7_FUZZ_CHECK(initials.length() <= size);
    for (const wxUniChar c : initials) V7_FUZZ_CHECK(c.GetValue() < 0x80);
    bool high = false;
    for (const char b : bytes) high = high || static_cast<unsigned char>(b) >= 0x80;
    V7_FUZZ_CHECK(found == high);
    if (!high) V7_FUZZ_CHECK(initials.utf8_string() == std::string(bytes));

    wxString name = wxString::FromUTF8(bytes.data(), bytes.size());
    const wxString before = name;
    if (!ToPinyinInitials(name)) {
        V7_FUZZ_CHECK(name == before);
    } else {
        for (const wxUniChar c : name) V7_FUZZ_CHECK(c.GetValue() < 0x80);
    }
    return 0;
}
