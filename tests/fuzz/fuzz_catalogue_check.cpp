// A catalogue file as a program folder may hold it: any bytes are read as a
// catalogue or refused, and a catalogue rewritten without its mismatched
// translations reads again as itself, with nothing more to leave out. Then
// the same input, split at its first NUL, as an original and its translation.

#include <string>

#include "fuzz_support.h"
#include "platform/core/catalogue_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = v7fuzz::Text(data, size);
    if (const auto checked = v7::platform::CheckCatalogue(bytes)) {
        const auto again = v7::platform::CheckCatalogue(checked->strBytes);
        V7_FUZZ_CHECK(again.has_value());
        V7_FUZZ_CHECK(again->dropped.empty());
        V7_FUZZ_CHECK(again->strBytes == checked->strBytes);
    }
    const auto [original, translated] = v7fuzz::SplitAtNul(bytes);
    // A text without conversions takes its own arguments.
    if (original.find('%') == std::string::npos)
        V7_FUZZ_CHECK(v7::platform::HasSameConversions(original, original));
    (void)v7::platform::HasSameConversions(original, translated);
    return 0;
}
