#include "logic/core/engine_text.h"

#include <string>

#include "platform/core/text_encoding.h"

namespace {

// UTF-16 units into the platform's wide string; a lone surrogate becomes
// U+FFFD rather than a text without a UTF-8 form.
wxString FromUnits(const char16_t* units, size_t count) {
    wxString out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            const char32_t low = units[++i];
            out += static_cast<wxUniChar>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += static_cast<wxUniChar>(0xFFFD);
        } else {
            out += static_cast<wxUniChar>(unit);
        }
    }
    return out;
}

}  // namespace

wxString EngineText(const char16_t* text, long length) {
    if (text == nullptr || length <= 0) return wxString();
    size_t n = 0;
    while (n < static_cast<size_t>(length) && text[n] != u'\0') ++n;
    return FromUnits(text, n);
}

wxString EngineTerminatedText(const char16_t* text, size_t maxUnits) {
    if (text == nullptr) return wxString();
    size_t n = 0;
    while (n < maxUnits && text[n] != u'\0') ++n;
    return FromUnits(text, n);
}

wxString EngineUtf8Text(std::string_view bytes) {
    const std::u16string units = v7::platform::Utf8ToUtf16(bytes);
    return FromUnits(units.data(), units.size());
}
