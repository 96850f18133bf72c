/*
 * Builds the heap text a callback is handed, in the sound or faulty shape the caller picks, and
 * leaves conversion between UTF-8 and UTF-16 to the platform layer.
 */
#include "conference_engine/engine_texts.h"

#include "platform/core/text_encoding.h"

namespace conference_engine {

CallbackText MakeCallbackText(const std::u16string& text, TextFault fault) {
    CallbackText out;
    // The default result goes back: get() gives null and the length is 0, whatever the text holds.
    if (fault == TextFault::kNull) return out;
    out.length = text.size();
    if (fault == TextFault::kUnterminated) {
        // At least one character, so that there is something to run past.
        const std::u16string body = text.empty() ? u"?" : text;
        out.length = body.size();
        out.data = std::make_unique<char16_t[]>(body.size());
        body.copy(out.data.get(), body.size());
        return out;
    }
    out.data = std::make_unique<char16_t[]>(text.size() + 1);
    text.copy(out.data.get(), text.size());
    out.data[text.size()] = u'\0';
    return out;
}

std::u16string FromUtf8(const std::string& text) { return v7::platform::Utf8ToUtf16(text); }

std::string ToUtf8(const std::u16string& text) {
    // A failed conversion gives an empty string, the same result as for empty input.
    return v7::platform::Utf16ToUtf8(text).value_or(std::string());
}

}  // namespace conference_engine
