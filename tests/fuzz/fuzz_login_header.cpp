// The server's login header: any input shorter than the header is refused
// and leaves the fields alone; any longer one reads its first 24 bytes, each
// field little-endian from its own offset.

#include "fuzz_support.h"
#include "logic/message_visitor_imp.h"

namespace {

uint32_t Le(const uint8_t* data, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(data[i]) << (8 * i);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoginHeaderFields fields;
    fields.wOwnUserId = 0xBEEF;
    const bool read = ParseLoginHeader(data, size, fields);
    V7_FUZZ_CHECK(read == (size >= kLoginHeaderSize));
    if (!read) {
        V7_FUZZ_CHECK(fields.wOwnUserId == 0xBEEF);
        return 0;
    }
    V7_FUZZ_CHECK(fields.wRotationSource == Le(data, 2));
    V7_FUZZ_CHECK(fields.wVideoRotationMode == Le(data + 2, 2));
    V7_FUZZ_CHECK(fields.dwCaptureSize == Le(data + 4, 4));
    V7_FUZZ_CHECK(fields.wOwnUserId == Le(data + 10, 2));
    V7_FUZZ_CHECK(fields.dwLoginValue == Le(data + 12, 4));
    V7_FUZZ_CHECK(fields.wLayoutMessageId == Le(data + 16, 2));
    V7_FUZZ_CHECK(static_cast<uint16_t>(fields.nLoginInfoValue) == Le(data + 18, 2));
    V7_FUZZ_CHECK(fields.bCommandFlag == (data[20] != 0));
    return 0;
}
