// The host login's and the access-code change's replies: any bytes read or
// are refused, and only a reply that reads with RetCode 1 (and, for the login,
// both records) is accepted.

#include <string>

#include "frame/dialogs/change_password_dialog.h"
#include "frame/dialogs/host_login_dialog.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(v7fuzz::Text(data, size));
    LoginResultXml reply;
    const bool read = reply.Parse(bytes);
    wxString text;
    const int code = LoginReplyOutcome(bytes, &text);
    V7_FUZZ_CHECK(code == 1 || code == 2);
    V7_FUZZ_CHECK(code != 2 || (read && reply.retCode == 1 && reply.hasRecords));
    V7_FUZZ_CHECK(code == 2 || !text.empty());
    const int change = AccessCodeReplyOutcome(bytes, &text);
    V7_FUZZ_CHECK(change == 1 || change == 2);
    return 0;
}
