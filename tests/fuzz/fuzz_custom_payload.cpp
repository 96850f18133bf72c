// The payload of a command from another client, two characters per byte:
// any text but an empty one decodes, one byte per pair of characters with a
// last odd character left unread, each byte the low character's value above
// '0' or-ed with the high character shifted by four; text made only of the
// characters the encoding writes comes back from encoding its bytes.

#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "logic/message_custom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // A heap copy of exactly the input: a read past its end is the
    // sanitizer's to report.
    std::vector<char> text(data, data + size);
    const int length = static_cast<int>(size);
    std::vector<uint8_t> bytes = {0x5A};
    const bool decoded = DecodeCustomPayload(size == 0 ? nullptr : text.data(), length, bytes);
    V7_FUZZ_CHECK(decoded == (size > 0));
    V7_FUZZ_CHECK(bytes.size() == 1 + size / 2);
    V7_FUZZ_CHECK(bytes[0] == 0x5A);
    bool encodable = true;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const auto low = static_cast<unsigned char>(text[i]);
        const auto high = static_cast<unsigned char>(text[i + 1]);
        V7_FUZZ_CHECK(bytes[1 + i / 2] == static_cast<uint8_t>((low - '0') | (high << 4)));
        encodable = encodable && low >= '0' && low <= '?' && high >= '0' && high <= '?';
    }
    if (encodable && size >= 2) {
        std::vector<char> again;
        V7_FUZZ_CHECK(
            EncodeCustomPayload(bytes.data() + 1, static_cast<int>(bytes.size() - 1), again));
        V7_FUZZ_CHECK(again.size() == size / 2 * 2);
        V7_FUZZ_CHECK(std::equal(again.begin(), again.end(), text.begin()));
    }
    return 0;
}
