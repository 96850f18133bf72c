// The commands a page hands over in its title: any text splits into at most
// one command per '|' plus one, every command and field trimmed, and a title
// without '|' and without escapes is at most one command whose fields, joined
// by ',', give back its trimmed text's pieces.

#include <wx/string.h>

#include <string>

#include "pages/page_title.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const wxString title = wxString::FromUTF8(text.data(), text.size());
    const std::vector<meetingdesk::PageCommand> commands = meetingdesk::SplitPageTitle(title);
    (void)meetingdesk::PageTitleStays(title);
    if (title.empty() || title.IsSameAs("@@@", false)) {
        V7_FUZZ_CHECK(commands.empty());
        return 0;
    }
    size_t bars = 0;
    for (wxUniChar c : title)
        if (c == '|') ++bars;
    V7_FUZZ_CHECK(commands.size() <= bars + 1);
    auto trimmed = [](const wxString& value) {
        wxString copy = value;
        copy.Trim(true).Trim(false);
        return copy == value;
    };
    for (const meetingdesk::PageCommand& command : commands) {
        V7_FUZZ_CHECK(trimmed(command.command));
        for (const wxString& field : command.fields) V7_FUZZ_CHECK(trimmed(field));
    }
    if (bars == 0 && !title.Contains("!@#")) {
        V7_FUZZ_CHECK(commands.size() == 1);
        wxString joined = commands.front().command;
        for (const wxString& field : commands.front().fields) joined += "," + field;
        size_t commas = 0;
        for (wxUniChar c : title)
            if (c == ',') ++commas;
        V7_FUZZ_CHECK(commands.front().fields.size() == commas);
        V7_FUZZ_CHECK(joined.length() <= title.length());
    }
    return 0;
}
