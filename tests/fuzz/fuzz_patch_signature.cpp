// A patch list's signature file: any text gives 64 bytes or is refused, and
// the bytes of an accepted text are the only ones its canonical form gives.

#include <string>

#include "fuzz_support.h"
#include "patch_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PatchSignature signature{};
    if (!ParsePatchSignature(v7fuzz::Text(data, size), signature)) return 0;
    V7_FUZZ_CHECK(size <= kMaxSignatureBytes);
    // The same text without its blanks decodes to the same bytes.
    std::string letters;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') letters.push_back(c);
    }
    PatchSignature again{};
    V7_FUZZ_CHECK(ParsePatchSignature(letters, again));
    V7_FUZZ_CHECK(again == signature);
    return 0;
}
