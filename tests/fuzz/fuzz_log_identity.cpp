// The first log line's parts from the launcher's conference parameters: any
// log-server text with a colon splits into a host and a port 0-65535 (one
// without leaves both alone), and any display name becomes at most 100 bytes
// of whole UTF-8 characters before the address.

#include <wx/string.h>

#include <string>

#include "logic/core/conf_config.h"
#include "fuzz_support.h"
#include "frame/meetingdesk_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const wxString value = wxString::FromUTF8(text.data(), text.size());
    std::string host = "kept";
    int port = -1;
    if (meetingdesk::CSessionConfig::SplitLogServer(value, &host, &port)) {
        V7_FUZZ_CHECK(port >= 0 && port <= 65535);
        V7_FUZZ_CHECK(host.size() < value.utf8_string().size());
    } else {
        V7_FUZZ_CHECK(host == "kept" && port == -1);
    }
    const std::string user = meetingdesk_startup::MakeLogUserText(value, "192.0.2.1");
    const std::string suffix = "[192.0.2.1]";
    V7_FUZZ_CHECK(user.size() >= suffix.size() &&
                  user.compare(user.size() - suffix.size(), suffix.size(), suffix) == 0);
    const std::string name = user.substr(0, user.size() - suffix.size());
    V7_FUZZ_CHECK(name.size() <= 100);
    V7_FUZZ_CHECK(wxString::FromUTF8(name.data(), name.size()).utf8_string() == name);
    return 0;
}
