// What a log line keeps of a text from outside (a reply, an error page, an
// address): any text is read without a fault, and what is kept is kept as it
// is, so that no second look finds more to take away.

#include <string>

#include "account/session/log_redaction.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string kept = WithoutSecrets(v7fuzz::Text(data, size));
    V7_FUZZ_CHECK(WithoutSecrets(kept) == kept);
    return 0;
}
