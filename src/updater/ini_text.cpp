/*
 * Turns bytes of unknown encoding into UTF-8. DecodeIniText compares the start with the known
 * marks and hands UTF-16 and UTF-32 to DecodeWide, which gives up at the first bad unit.
 * Everything else goes through a loop that copies valid UTF-8 sequences whole and converts a byte
 * outside them on its own, so that way always yields a text.
 */
#include "ini_text.h"

#include "platform/core/text_encoding.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
size_t Utf8SequenceLength(std::string_view bytes, size_t at) {
    // The cast matters where char is signed: 0xC3 would otherwise be negative and pass for ASCII
    // in the test below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    size_t length;
    char32_t code;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, so the overlong test below needs no case for
    // two bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (at + length > bytes.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // E0 80 80 has the right shape but decodes to 0, below 0x800, and is refused as overlong.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::optional<std::string> DecodeWide(std::string_view bytes, size_t unit, bool bigEndian) {
    if (bytes.size() % unit != 0) return std::nullopt;
    const auto read = [&](size_t at) {
        std::uint32_t value = 0;
        for (size_t i = 0; i < unit; ++i) {
            // Takes the most significant byte first: little-endian 41 00 is read as 00, then 41,
            // giving 0x41.
            const auto b = static_cast<unsigned char>(bytes[at + (bigEndian ? i : unit - 1 - i)]);
            value = (value << 8) | b;
        }
        return value;
    };
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size(); at += unit) {
        std::uint32_t code = read(at);
        if (unit == 2 && code >= 0xD800 && code <= 0xDBFF) {
            if (at + 2 >= bytes.size()) return std::nullopt;
            const std::uint32_t low = read(at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            // Skips the low surrogate; the loop itself steps over the high one.
            at += 2;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return std::nullopt;
        }
        v7::platform::AppendUtf8(out, static_cast<char32_t>(code));
    }
    return out;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::optional<std::string> DecodeIniText(std::string_view bytes) {
    using namespace std::string_view_literals;
    // UTF-32 first: its little-endian mark begins like UTF-16's.
    if (StartsWith(bytes, "\xff\xfe\x00\x00"sv)) return DecodeWide(bytes.substr(4), 4, false);
    // The sv suffix keeps the zero bytes. A plain literal would end at the first one and become an
    // empty mark, which matches every text.
    if (StartsWith(bytes, "\x00\x00\xfe\xff"sv)) return DecodeWide(bytes.substr(4), 4, true);
    if (StartsWith(bytes, "\xff\xfe"sv)) return DecodeWide(bytes.substr(2), 2, false);
    if (StartsWith(bytes, "\xfe\xff"sv)) return DecodeWide(bytes.substr(2), 2, true);
    if (StartsWith(bytes, "\xef\xbb\xbf"sv)) bytes.remove_prefix(3);

    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) {
            // E9 before a blank lacks its continuation bytes, so it becomes U+00E9 and the blank
            // is read next.
            v7::platform::AppendUtf8(
                out, v7::platform::Windows1252ToCodePoint(static_cast<unsigned char>(bytes[at])));
            ++at;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}
