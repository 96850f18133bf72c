// What the poll server sends back: a reply read as a call "Name(" quote text
// quote ")" gives a name before the first "(" and an argument without ")"
// past its last one, and its page call is made only of a plain name and
// quoted, escaped arguments; an export template of any bytes fills into
// UTF-8 with its mark; vote addresses give at most the capped count of ids.

#include <wx/string.h>

#include <string>

#include "pages/page_calls.h"
#include "pages/poll_requests.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    meetingdesk::PageReply reply;
    const meetingdesk::PollReplyRead read = meetingdesk::ReadPollReply(text, reply);
    if (read == meetingdesk::PollReplyRead::kCall) {
        V7_FUZZ_CHECK(reply.size() == 2);
        V7_FUZZ_CHECK(!reply[0].Contains("("));
        const wxString call = meetingdesk::PageReplyCall(reply[0], {reply[1]});
        if (!call.empty()) {
            V7_FUZZ_CHECK(call.StartsWith(reply[0] + "('"));
            V7_FUZZ_CHECK(call.EndsWith("');"));
            // Inside the quotes no quote, line end or "</" is left bare.
            const wxString body =
                call.Mid(reply[0].length() + 2, call.length() - reply[0].length() - 5);
            for (size_t i = 0; i < body.length(); ++i) {
                const wxUniChar c = body[i];
                V7_FUZZ_CHECK(c != '\n' && c != '\r' && c.GetValue() != 0x2028 &&
                              c.GetValue() != 0x2029);
                if (c == '\'' || c == '"') V7_FUZZ_CHECK(i > 0 && body[i - 1] == '\\');
            }
            V7_FUZZ_CHECK(!body.Contains("</"));
        }
    } else {
        V7_FUZZ_CHECK(reply.empty());
    }
    const std::string page = meetingdesk::FillPollTemplate(text, "T", "L");
    V7_FUZZ_CHECK(page.compare(0, 3, "\xEF\xBB\xBF") == 0);
    V7_FUZZ_CHECK(meetingdesk::ParseVotePollIds(text).size() <=
                  meetingdesk::PollRequests::kMaxQueued);
    (void)meetingdesk::IsServerAddress(text, "conf.example:8080");
    wxString imported;
    if (meetingdesk::PollImportText(text, imported))
        V7_FUZZ_CHECK(!imported.Contains("\n") && !imported.Contains("\r"));
    return 0;
}
