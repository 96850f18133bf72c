// The reply to an author's login read as a record: any bytes load or are refused, and a
// loaded successful reply has read both of its records.

#include <string>

#include "fuzz_support.h"
#include "publishing/login_result_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(v7fuzz::Text(data, size));
    player::LoginResultXml result;
    if (result.Load(bytes) && result.IsSuccess()) {
        // Index 1 gave the user ID element (perhaps empty); a second load keeps the record sound.
        player::LoginResultXml again;
        V7_FUZZ_CHECK(again.Load(bytes) && again.GetUserID() == result.GetUserID());
        V7_FUZZ_CHECK(again.IsSSLType3() == result.IsSSLType3());
    }
    return 0;
}
