// The UTF-8 and UTF-16 converters: any bytes convert; valid text goes there
// and back unchanged.

#include "fuzz_support.h"
#include "platform/core/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = v7fuzz::Text(data, size);
    const std::u16string wide = v7::platform::Utf8ToUtf16(bytes);
    const std::optional<std::string> back = v7::platform::Utf16ToUtf8(wide);
    V7_FUZZ_CHECK(back.has_value());  // invalid input became U+FFFD, which has a UTF-8 form
    V7_FUZZ_CHECK(v7::platform::Utf8ToUtf16(*back) == wide);

    // The same bytes as UTF-16 units, lone surrogates and all.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    if (const std::optional<std::string> narrow = v7::platform::Utf16ToUtf8(units)) {
        V7_FUZZ_CHECK(v7::platform::Utf8ToUtf16(*narrow) == units);
    }
    return 0;
}
