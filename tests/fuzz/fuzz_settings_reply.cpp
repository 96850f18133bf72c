// The settings dialog's reading of a server reply: any text is a success, a
// refusal or unreadable, and the log line it leaves stays short.

#include <wx/log.h>

#include <algorithm>

#include "fuzz_support.h"
#include "settings_request.h"

namespace {

class CLongestLine : public wxLog {
public:
    size_t m_nLongest = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override {
        m_nLongest = std::max(m_nLongest, text.length());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CLongestLine* s_log = [] {
        auto* log = new CLongestLine;
        wxLog::SetActiveTarget(log);
        return log;
    }();
    s_log->m_nLongest = 0;
    const wxString reply = wxString::FromUTF8(std::string(v7fuzz::Text(data, size)));
    const SettingsReplyResult result = ReadSettingsReply(reply, "fuzz");
    V7_FUZZ_CHECK(result == SettingsReplyResult::kUnreadable || s_log->m_nLongest == 0);
    // The fixed words of the line, then at most the cut reply.
    V7_FUZZ_CHECK(s_log->m_nLongest <= kLoggedReplyLength + 64);
    return 0;
}
