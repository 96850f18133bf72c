#include "platform/core/ansi_code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace v7::platform {

namespace {

std::string IconvName(unsigned codePage) {
    if (codePage == 65001) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

// One converter, closed with the object.
class CConverter {
public:
    CConverter(const std::string& to, const std::string& from)
        : m_handle(::iconv_open(to.c_str(), from.c_str())) {}
    ~CConverter() {
        if (IsOpen()) ::iconv_close(m_handle);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; `onBad` is called at each sequence that cannot
    // be converted (or is cut off at the end) and returns how many input bytes
    // to skip, having appended its replacement to the output.
    template <typename OnBad>
    std::string Convert(std::string_view input, OnBad onBad) {
        std::string out;
        out.reserve(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = ::iconv(m_handle, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: an unmappable or broken sequence at `in`.
            const size_t skip = std::min(inLeft, onBad(std::string_view(in, inLeft), out));
            in += skip;
            inLeft -= skip;
            ::iconv(m_handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        }
        // Flush a stateful encoding's closing sequence.
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        ::iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        return out;
    }

private:
    iconv_t m_handle;
};

// Bytes of the UTF-8 sequence that starts the text (1 for a broken lead byte),
// so that one unmappable character becomes one "#".
size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

}  // namespace

unsigned AnsiCodePageOfLanguage(std::uint16_t langId) {
    const unsigned primary = langId & 0x3ff;
    switch (primary) {
        case 0x04:  // Chinese: the PRC and Singapore write simplified, the rest traditional
            return (langId == 0x0804 || langId == 0x1004) ? 936 : 950;
        case 0x11:
            return 932;  // Japanese
        case 0x12:
            return 949;  // Korean
        case 0x1e:
            return 874;  // Thai
        case 0x08:
            return 1253;  // Greek
        case 0x1f:
            return 1254;  // Turkish
        case 0x0d:
            return 1255;  // Hebrew
        case 0x01:
        case 0x29:
            return 1256;  // Arabic, Persian
        case 0x25:
        case 0x26:
        case 0x27:
            return 1257;  // Estonian, Latvian, Lithuanian
        case 0x2a:
            return 1258;  // Vietnamese
        case 0x19:
        case 0x22:
        case 0x23:
        case 0x02:
        case 0x2f:
        case 0x3f:
            return 1251;  // Russian, Ukrainian, Belarusian, Bulgarian, Macedonian, Kazakh
        case 0x1a:        // Croatian and Serbian (Latin) 1250, Serbian (Cyrillic) 1251
            return (langId == 0x0c1a || langId == 0x1c1a) ? 1251 : 1250;
        case 0x05:
        case 0x0e:
        case 0x15:
        case 0x1b:
        case 0x24:
        case 0x18:
        case 0x1c:
            return 1250;  // Czech, Hungarian, Polish, Slovak, Slovenian, Romanian, Albanian
        default:
            return kCodePageWestern;
    }
}

std::optional<std::string> DecodeAnsi(std::string_view bytes, unsigned codePage) {
    CConverter converter("UTF-8", IconvName(codePage));
    if (!converter.IsOpen()) return std::nullopt;
    return converter.Convert(bytes, [](std::string_view, std::string& out) -> size_t {
        out += "\xEF\xBF\xBD";
        return 1;
    });
}

std::optional<std::string> EncodeAnsi(std::string_view text, unsigned codePage) {
    CConverter converter(IconvName(codePage), "UTF-8");
    if (!converter.IsOpen()) return std::nullopt;
    return converter.Convert(text, [](std::string_view rest, std::string& out) -> size_t {
        out += '#';
        return Utf8SequenceLength(rest);
    });
}

}  // namespace v7::platform
