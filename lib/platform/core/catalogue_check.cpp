#include "platform/core/catalogue_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace v7::platform {

namespace {

// More numbered arguments than this make no real format.
constexpr std::size_t kMaxArgumentNumber = 64;

struct Conversions {
    bool bValid = true;
    std::vector<std::string> kinds;   // by argument, first to last
    std::vector<std::string> tokens;  // every conversion as written, valid or not
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at `at` followed by '$': its value, `at` past the '$'.
std::optional<std::size_t> ArgumentNumber(std::string_view text, std::size_t& at) {
    std::size_t end = at;
    std::size_t value = 0;
    while (end < text.size() && IsDigit(text[end])) {
        value = value * 10 + static_cast<std::size_t>(text[end] - '0');
        if (value > kMaxArgumentNumber) return std::nullopt;
        ++end;
    }
    if (end == at || end >= text.size() || text[end] != '$' || value == 0) return std::nullopt;
    at = end + 1;
    return value;
}

// The argument kind a conversion letter takes after its size letters; empty
// for a letter printf does not know, or for "%n".
std::string KindOf(std::string_view size, char letter) {
    switch (letter) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return std::string(size) + "int";
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            return std::string(size) + "double";
        case 'c':
            return std::string(size) + "char";
        case 'C':
            return "lchar";
        case 's':
            return std::string(size) + "string";
        case 'S':
            return "lstring";
        case 'p':
            return size.empty() ? "pointer" : std::string();
        default:
            return std::string();
    }
}

// Every conversion of `text`, in order; bValid false at the first that is not one.
Conversions ReadConversions(std::string_view text) {
    Conversions result;
    std::vector<std::pair<std::size_t, std::string>> numbered;
    bool plain = false;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '%') {
            ++at;
            continue;
        }
        ++at;
        if (at < text.size() && text[at] == '%') {
            ++at;
            continue;
        }
        const std::size_t tokenStart = at - 1;
        std::optional<std::size_t> number;
        if (at < text.size() && IsDigit(text[at])) {
            std::size_t probe = at;
            number = ArgumentNumber(text, probe);
            if (number) at = probe;
        }
        while (at < text.size() && std::strchr("-+ #0'I", text[at]) != nullptr) ++at;
        bool starWidth = false;
        bool starPrecision = false;
        if (at < text.size() && text[at] == '*') {
            starWidth = true;
            ++at;
        } else {
            while (at < text.size() && IsDigit(text[at])) ++at;
        }
        if (at < text.size() && text[at] == '.') {
            ++at;
            if (at < text.size() && text[at] == '*') {
                starPrecision = true;
                ++at;
            } else {
                while (at < text.size() && IsDigit(text[at])) ++at;
            }
        }
        const std::size_t sizeStart = at;
        while (at < text.size() && std::strchr("hlLqjzZt", text[at]) != nullptr) ++at;
        const std::string_view size = text.substr(sizeStart, at - sizeStart);
        if (at >= text.size()) {
            result.bValid = false;
            result.tokens.emplace_back(text.substr(tokenStart));
            break;
        }
        const std::string kind = size.size() > 2 ? std::string() : KindOf(size, text[at]);
        ++at;
        result.tokens.emplace_back(text.substr(tokenStart, at - tokenStart));
        // A "*" takes an argument of its own, which numbered arguments cannot say here.
        if (kind.empty() || (number && (starWidth || starPrecision))) {
            result.bValid = false;
            continue;
        }
        if (number) {
            numbered.emplace_back(*number, kind);
        } else {
            plain = true;
            if (starWidth) result.kinds.emplace_back("int");
            if (starPrecision) result.kinds.emplace_back("int");
            result.kinds.push_back(kind);
        }
    }
    if (!result.bValid) return result;
    if (plain && !numbered.empty()) {
        result.bValid = false;  // printf takes one way of counting or the other
        return result;
    }
    if (!numbered.empty()) {
        std::size_t count = 0;
        for (const auto& entry : numbered) count = std::max(count, entry.first);
        result.kinds.assign(count, std::string());
        for (const auto& [number, kind] : numbered) {
            std::string& slot = result.kinds[number - 1];
            if (!slot.empty() && slot != kind) {
                result.bValid = false;
                return result;
            }
            slot = kind;
        }
        for (const std::string& slot : result.kinds) {
            if (slot.empty()) {
                result.bValid = false;  // an argument that no conversion names
                return result;
            }
        }
    }
    return result;
}

uint32_t ReadWord(std::string_view bytes, std::size_t at, bool swapped) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    if (swapped)
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

void AppendWord(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The string of the table entry `index` at `table`, within `bytes`.
std::optional<std::string_view> EntryText(std::string_view bytes, uint32_t table, uint32_t index,
                                          bool swapped) {
    const std::size_t entry = std::size_t{table} + std::size_t{index} * 8;
    if (entry + 8 > bytes.size()) return std::nullopt;
    const std::size_t length = ReadWord(bytes, entry, swapped);
    const std::size_t offset = ReadWord(bytes, entry + 4, swapped);
    if (offset > bytes.size() || length >= bytes.size() - offset) return std::nullopt;
    return bytes.substr(offset, length);
}

// The parts of a text split at its zero bytes (the forms of a plural entry).
std::vector<std::string_view> Forms(std::string_view text) {
    std::vector<std::string_view> forms;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        forms.push_back(text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return forms;
        start = end + 1;
    }
}

bool IsTranslationUsable(std::string_view original, std::string_view translated) {
    // A context comes before the original, ended by EOT.
    const std::size_t context = original.find('\x04');
    if (context != std::string_view::npos) original.remove_prefix(context + 1);
    const std::vector<std::string_view> originals = Forms(original);
    for (const std::string_view form : Forms(translated)) {
        bool matches = false;
        for (const std::string_view source : originals)
            matches = matches || HasSameConversions(source, form);
        if (!matches) return false;
    }
    return true;
}

// The header without a Plural-Forms line longer than a real one: the toolkit
// reads that line as an expression of its own.
std::string CheckedHeader(std::string_view header) {
    std::string out;
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        end = end == std::string_view::npos ? header.size() : end + 1;
        const std::string_view line = header.substr(start, end - start);
        if (line.rfind("Plural-Forms:", 0) != 0 || line.size() <= kMaxPluralFormsBytes)
            out.append(line);
        start = end;
    }
    return out;
}

}  // namespace

bool HasSameConversions(std::string_view original, std::string_view translated) {
    const Conversions ours = ReadConversions(original);
    const Conversions theirs = ReadConversions(translated);
    if (ours.bValid && theirs.bValid) return ours.kinds == theirs.kinds;
    // Not a printf format (a date format's "%Y", a lone "%"): only the very
    // conversions of the original, written the same, in the same order.
    if (ours.bValid != theirs.bValid || ours.tokens != theirs.tokens) return false;
    for (const std::string& token : theirs.tokens) {
        if (token.back() == 'n') return false;
    }
    return true;
}

std::optional<CheckedCatalogue> CheckCatalogue(std::string_view bytes) {
    constexpr uint32_t kMagic = 0x950412de;
    constexpr std::size_t kHeaderBytes = 28;
    if (bytes.size() < kHeaderBytes || bytes.size() > kMaxCatalogueBytes) return std::nullopt;
    const bool swapped = ReadWord(bytes, 0, false) != kMagic;
    if (swapped && ReadWord(bytes, 0, true) != kMagic) return std::nullopt;
    if ((ReadWord(bytes, 4, swapped) >> 16) != 0)
        return std::nullopt;  // a major revision we do not know
    const uint32_t count = ReadWord(bytes, 8, swapped);
    const uint32_t originals = ReadWord(bytes, 12, swapped);
    const uint32_t translations = ReadWord(bytes, 16, swapped);
    // Each entry takes two table rows of 8 bytes: a count the file cannot hold is no catalogue.
    if (count > (bytes.size() - kHeaderBytes) / 16) return std::nullopt;

    std::vector<std::pair<std::string_view, std::string>> kept;
    CheckedCatalogue result;
    for (uint32_t i = 0; i < count; ++i) {
        const std::optional<std::string_view> original = EntryText(bytes, originals, i, swapped);
        const std::optional<std::string_view> translated =
            EntryText(bytes, translations, i, swapped);
        if (!original || !translated) return std::nullopt;
        if (original->empty()) {
            kept.emplace_back(*original, CheckedHeader(*translated));
        } else if (IsTranslationUsable(*original, *translated)) {
            kept.emplace_back(*original, std::string(*translated));
        } else {
            result.dropped.emplace_back(*original);
        }
    }

    // The same layout the compiler writes, without the optional hash table:
    // header, the two tables, then every string with its ending zero byte.
    const std::size_t tables = kHeaderBytes;
    std::size_t strings = tables + kept.size() * 16;
    std::string& out = result.strBytes;
    AppendWord(out, kMagic);
    AppendWord(out, 0);
    AppendWord(out, static_cast<uint32_t>(kept.size()));
    AppendWord(out, static_cast<uint32_t>(tables));
    AppendWord(out, static_cast<uint32_t>(tables + kept.size() * 8));
    AppendWord(out, 0);
    AppendWord(out, static_cast<uint32_t>(strings));
    std::string texts;
    std::string originalRows;
    std::string translatedRows;
    for (const auto& [original, translated] : kept) {
        AppendWord(originalRows, static_cast<uint32_t>(original.size()));
        AppendWord(originalRows, static_cast<uint32_t>(strings + texts.size()));
        texts.append(original);
        texts.push_back('\0');
    }
    for (const auto& [original, translated] : kept) {
        AppendWord(translatedRows, static_cast<uint32_t>(translated.size()));
        AppendWord(translatedRows, static_cast<uint32_t>(strings + texts.size()));
        texts.append(translated);
        texts.push_back('\0');
    }
    out += originalRows;
    out += translatedRows;
    out += texts;
    return result;
}

}  // namespace v7::platform
