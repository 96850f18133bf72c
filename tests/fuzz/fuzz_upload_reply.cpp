// The upload server's replies: status words, numbers and progress replies.

#include "fuzz_support.h"
#include "net/upload/upload_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(v7fuzz::Text(data, size));
    std::string argument;
    (void)ParseUploadReply(reply, argument);
    (void)ReadReplyNumber(argument);
    (void)ReadReplyNumber(reply);
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    if (ParseProgressReply(reply, received, total)) {
        (void)received;
    }
    return 0;
}
