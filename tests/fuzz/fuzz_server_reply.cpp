// The server's XML reply: any text parses or is refused, never crashes.

#include "account/session/server_request.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CServerReply reply;
    if (reply.Parse(std::string(v7fuzz::Text(data, size)))) {
        (void)reply.GetRetCode();
        (void)reply.IsSuccess();
        V7_FUZZ_CHECK(reply.GetRoot() != nullptr);
    }
    return 0;
}
