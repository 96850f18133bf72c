// The remembered protocol answers: any file text gives servers that are hosts
// with an optional port and small answers, within the limits, and what is
// written back reads back the same.

#include <string>

#include "account/session/protocol_memory.h"
#include "account/session/server_request.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ProtocolMemory memory = ParseProtocolMemory(v7fuzz::Text(data, size));
    V7_FUZZ_CHECK(memory.size() <= kMaxProtocolMemoryServers);
    for (const auto& [server, type] : memory) {
        V7_FUZZ_CHECK(IsServerAddressValid(server));
        V7_FUZZ_CHECK(server.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
        V7_FUZZ_CHECK(type >= 0 && type <= kMaxProtocolType);
    }
    V7_FUZZ_CHECK(ParseProtocolMemory(FormatProtocolMemory(memory)) == memory);
    return 0;
}
