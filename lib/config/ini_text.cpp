#include "config/ini_text.h"

#include "platform/core/text_encoding.h"

#include <wx/string.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ini_text {
namespace {

// A line holding one space: the parser keeps it where it drops an empty one.
constexpr char kBlankLine[] = " ";

void AppendUtf8(std::string& out, char32_t c) {
    if (c == 0) {
        out += kNulStandIn;
    } else {
        v7::platform::AppendUtf8(out, c);
    }
}

// The length of the valid UTF-8 sequence at `at`, or 0 when there is none
// (overlong forms, surrogates and code points past U+10FFFF are invalid).
size_t ValidUtf8Length(std::string_view bytes, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

std::string DecodeUtf8OrWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = ValidUtf8Length(bytes, at);
        if (length == 1 && bytes[at] == '\0') {
            out += kNulStandIn;
        } else if (length > 0) {
            out.append(bytes.data() + at, length);
        } else {
            const unsigned char b = static_cast<unsigned char>(bytes[at]);
            AppendUtf8(out, v7::platform::Windows1252ToCodePoint(b));
            at += 1;
            continue;
        }
        at += length;
    }
    return out;
}

std::optional<std::string> DecodeUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF) {
                return std::nullopt;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> DecodeUtf32(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        char32_t c = 0;
        for (size_t k = 0; k < 4; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
            c = (c << 8) | b;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// What a line is to the ini parser.
struct LineInfo {
    enum Kind { kOther, kGroup, kKey, kHidden } kind = kOther;
    std::string name;  // the group's path or the key, lower case
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string LowerCase(const std::string& utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size()).Lower().utf8_string();
}

// A group's path as the parser resolves it: "/" + name split at slashes,
// empty parts and "." skipped, ".." climbing one level (never above the top).
std::string GroupPath(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& part : parts) {
        path += '/';
        path += part;
    }
    return LowerCase(path);
}

// A name with the parser's backslash escapes taken out.
std::string Unescape(std::string_view text) {
    // As the parser reads a name: a backslash takes the character after it, and
    // one at the very end is dropped.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && ++i == text.size()) {
            break;
        }
        out += text[i];
    }
    return out;
}

LineInfo Classify(std::string_view line) {
    LineInfo info;
    if (StartsWith(line, kHiddenLinePrefix)) {
        // A line of the file that happens to start like a hidden line is hidden
        // once more, so that writing takes off only the prefix added here.
        info.kind = LineInfo::kHidden;
        return info;
    }
    size_t at = 0;
    while (at < line.size() && IsSpace(line[at])) {
        ++at;
    }
    if (at == line.size() || line[at] == ';' || line[at] == '#') {
        return info;
    }
    if (line[at] == '[') {
        size_t end = at + 1;
        while (end < line.size() && line[end] != ']') {
            if (line[end] == '\\') {
                ++end;
            }
            ++end;
        }
        if (end >= line.size()) {
            return info;  // no closing bracket: the parser ignores the line
        }
        info.kind = LineInfo::kGroup;
        info.name = GroupPath(Unescape(line.substr(at + 1, end - at - 1)));
        return info;
    }
    size_t end = at;
    while (end < line.size() && line[end] != '=') {
        if (line[end] == '\\') {
            if (end + 1 == line.size()) {
                break;
            }
            ++end;
        }
        ++end;
    }
    size_t equals = end;
    while (equals < line.size() && IsSpace(line[equals])) {
        ++equals;
    }
    if (equals >= line.size() || line[equals] != '=') {
        return info;  // no '=': the parser ignores the line
    }
    std::string_view key = line.substr(at, end - at);
    while (!key.empty() && IsSpace(key.back())) {
        key.remove_suffix(1);
    }
    if (!key.empty() && key.front() == '!') {
        key.remove_prefix(1);  // the parser's mark of a value that may not change
    }
    info.name = Unescape(key);
    info.kind = info.name.empty() ? LineInfo::kHidden : LineInfo::kKey;
    info.name = LowerCase(info.name);
    return info;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::optional<std::string> DecodeFileBytes(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (StartsWith(bytes, "\xef\xbb\xbf"sv)) {
        return DecodeUtf8OrWindows1252(bytes.substr(3));
    }
    if (StartsWith(bytes, "\xff\xfe\x00\x00"sv)) {
        return DecodeUtf32(bytes.substr(4), false);
    }
    if (StartsWith(bytes, "\x00\x00\xfe\xff"sv)) {
        return DecodeUtf32(bytes.substr(4), true);
    }
    if (StartsWith(bytes, "\xff\xfe"sv)) {
        return DecodeUtf16(bytes.substr(2), false);
    }
    if (StartsWith(bytes, "\xfe\xff"sv)) {
        return DecodeUtf16(bytes.substr(2), true);
    }

    // Without a mark: count the NUL bytes at even and at odd offsets of the
    // two-byte units. Text in UTF-16 has a zero in the high byte of every
    // character below U+0100, and an ini file is mostly such characters.
    size_t nuls = 0;
    size_t zeroHigh = 0;  // units like "a\0": little endian
    size_t zeroLow = 0;   // units like "\0a": big endian
    size_t zeroBoth = 0;  // NUL characters, or the upper half of UTF-32 units
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const bool evenZero = bytes[i] == '\0';
        const bool oddZero = bytes[i + 1] == '\0';
        nuls += size_t(evenZero) + size_t(oddZero);
        zeroHigh += size_t(oddZero && !evenZero);
        zeroLow += size_t(evenZero && !oddZero);
        zeroBoth += size_t(evenZero && oddZero);
    }
    if (bytes.size() % 2 != 0 && bytes.back() == '\0') {
        ++nuls;
    }
    if (nuls == 0) {
        return DecodeUtf8OrWindows1252(bytes);
    }
    const size_t units = bytes.size() / 2;
    const bool fewNulCharacters = zeroBoth * 16 <= units;
    if (units >= 2 && fewNulCharacters && zeroHigh * 4 >= units && zeroLow * 16 <= zeroHigh) {
        return DecodeUtf16(bytes, false);
    }
    if (units >= 2 && fewNulCharacters && zeroLow * 4 >= units && zeroHigh * 16 <= zeroLow) {
        return DecodeUtf16(bytes, true);
    }
    if (nuls * 8 > bytes.size()) {
        return std::nullopt;
    }
    return DecodeUtf8OrWindows1252(bytes);
}

std::string PrepareLines(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);

    // Sections in the order of their first appearance; the top of the file,
    // before any group line, is the section with the empty path.
    struct Section {
        std::vector<size_t> lines;  // indexes into `lines`
    };
    std::vector<Section> sections(1);
    std::unordered_map<std::string, size_t> sectionOf{{"", 0}};
    std::vector<LineInfo> infos(lines.size());
    size_t current = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        infos[i] = Classify(lines[i]);
        if (infos[i].kind == LineInfo::kGroup) {
            auto found = sectionOf.find(infos[i].name);
            if (found != sectionOf.end()) {
                // A section written again (or a group line naming the top):
                // its header goes, its lines join the first appearance.
                current = found->second;
                continue;
            }
            current = sections.size();
            sectionOf.emplace(infos[i].name, current);
            sections.emplace_back();
        }
        sections[current].lines.push_back(i);
    }

    // Of a key written more than once in a section, only the last line stays.
    std::vector<bool> keep(lines.size(), true);
    for (const Section& section : sections) {
        std::unordered_map<std::string, size_t> lastLineOf;
        for (size_t i : section.lines) {
            if (infos[i].kind != LineInfo::kKey) {
                continue;
            }
            auto [it, inserted] = lastLineOf.emplace(infos[i].name, i);
            if (!inserted) {
                keep[it->second] = false;
                it->second = i;
            }
        }
    }

    std::string out;
    out.reserve(text.size() + lines.size() * 2);
    for (const Section& section : sections) {
        for (size_t i : section.lines) {
            if (!keep[i]) {
                continue;
            }
            if (infos[i].kind == LineInfo::kHidden) {
                out += kHiddenLinePrefix;
            }
            out.append(lines[i].empty() ? std::string_view(kBlankLine) : lines[i]);
            out += '\n';
        }
    }
    return out;
}

std::string EncodeIniText(std::string_view lines) { return MarkWhereNeeded(EncodeIniLines(lines)); }

std::string EncodeIniLines(std::string_view lines) {
    std::string bytes;
    bytes.reserve(lines.size() + lines.size() / 16 + 2);
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string_view::npos) {
            end = lines.size();
        }
        std::string_view line = lines.substr(start, end - start);
        if (StartsWith(line, kHiddenLinePrefix)) {
            line.remove_prefix(sizeof(kHiddenLinePrefix) - 1);
        }
        if (line.find_first_not_of(" \t") != std::string_view::npos) {
            bytes += RestoreNuls(std::string(line));
        }
        bytes += "\r\n";
        start = end + 1;
    }
    return bytes;
}

std::string MarkWhereNeeded(std::string bytes) {
    // Written without a mark, unless the bytes would then read back as
    // something else: text that starts with U+FEFF (read as a mark), with the
    // bytes of a UTF-16 mark (a group kept byte for byte may start with them),
    // or with so many NUL bytes that they look like UTF-16 or no text at all.
    // The UTF-8 mark settles all of them, and every reader of the suite knows it.
    using namespace std::string_view_literals;
    bool mark = StartsWith(bytes, "\xef\xbb\xbf"sv);
    const bool otherMark = StartsWith(bytes, "\xff\xfe"sv) || StartsWith(bytes, "\xfe\xff"sv);
    if (!mark && (otherMark || bytes.find('\0') != std::string::npos)) {
        const std::optional<std::string> read = DecodeFileBytes(bytes);
        mark = !read || *read != DecodeUtf8OrWindows1252(bytes);
    }
    if (mark) {
        bytes.insert(0, "\xef\xbb\xbf");
    }
    return bytes;
}

std::vector<Section> SplitSections(std::string_view text) {
    std::vector<Section> sections(1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        } else if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        const LineInfo info = Classify(DecodeUtf8OrWindows1252(text.substr(start, end - start)));
        if (info.kind == LineInfo::kGroup) {
            sections.push_back(Section{info.name, std::string()});
        }
        sections.back().text.append(text.substr(start, next - start));
        start = next;
    }
    return sections;
}

bool ReadsAsUtf8(std::string_view bytes) {
    using namespace std::string_view_literals;
    std::string_view body = bytes;
    if (StartsWith(body, "\xef\xbb\xbf"sv)) {
        body.remove_prefix(3);
    } else if (StartsWith(body, "\xff\xfe"sv) || StartsWith(body, "\xfe\xff"sv) ||
               StartsWith(body, "\x00\x00\xfe\xff"sv)) {
        return false;
    }
    if (body.find('\0') == std::string_view::npos) {
        return true;
    }
    const std::optional<std::string> read = DecodeFileBytes(bytes);
    return read && *read == DecodeUtf8OrWindows1252(body);
}

std::string RestoreNuls(std::string text) {
    size_t at = 0;
    while ((at = text.find(kNulStandIn, at)) != std::string::npos) {
        text.replace(at, sizeof(kNulStandIn) - 1, 1, '\0');
        ++at;
    }
    return text;
}

std::string HideNuls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0') {
            out += kNulStandIn;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace ini_text
