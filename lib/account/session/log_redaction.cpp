#include "account/session/log_redaction.h"

#include <algorithm>
#include <cctype>

namespace {

bool EndsAddress(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '"' || c == '\'' || c == '<' || c == '>' ||
           c == '\0';
}

bool EndsValue(char c) { return EndsAddress(c) || c == '&' || c == ';' || c == ','; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// `text` holds `word` at `at`, in any case.
bool HasAnyCase(std::string_view text, size_t at, std::string_view word) {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i]) return false;
    }
    return true;
}

std::string WithoutQueries(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t scheme = text.find("://", i);
        if (scheme == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        size_t end = scheme + 3;
        while (end < text.size() && !EndsAddress(text[end])) ++end;
        const std::string_view address = text.substr(scheme, end - scheme);
        const size_t query = address.find('?');
        out.append(text.substr(i, scheme - i));
        if (query == std::string_view::npos) {
            out.append(address);
        } else {
            out.append(address.substr(0, query));
            out.append("?...");
        }
        i = end;
    }
    return out;
}

// A quote at `at`: `"`, `'` or a JSON-escaped `\"`; its length, 0 for none.
size_t QuoteAt(std::string_view text, size_t at) {
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) return 1;
    if (at + 1 < text.size() && text[at] == '\\' && text[at + 1] == '"') return 2;
    return 0;
}

// The value that starts at `at`: with `quotes`, a quoted one is the text
// between its quotes (the quotes stay); else, and for a bare one, the text up
// to the first character for which `ends` holds. False when it is empty.
template <typename Ends>
bool ValueAt(std::string_view text, size_t at, bool quotes, Ends ends, size_t& begin, size_t& end) {
    if (const size_t quote = quotes ? QuoteAt(text, at) : 0) {
        const std::string_view closing = text.substr(at, quote);
        begin = at + quote;
        end = begin;
        while (end < text.size() && text.compare(end, quote, closing) != 0) {
            // An escaped character inside a quoted value is part of it.
            end += (quote == 1 && text[end] == '\\' && end + 1 < text.size()) ? 2 : 1;
        }
        end = std::min(end, text.size());
        return end > begin;
    }
    begin = at;
    end = at;
    while (end < text.size() && !ends(text, end)) ++end;
    return end > begin;
}

// Where the value of a password key that ends just before `at` begins, and
// where it ends; false when no value follows the key in any of the forms a
// request or an echo of it carries: key=value, key%3Dvalue (URL-encoded),
// "key": value (JSON, its quotes escaped too) and <key>value</key> (XML).
bool FindPasswordValue(std::string_view text, size_t keyStart, size_t at, size_t& begin, size_t& end) {
    if (at < text.size() && text[at] == '=') {
        return ValueAt(text, at + 1, true, [](std::string_view t, size_t i) { return EndsValue(t[i]); }, begin, end);
    }
    if (HasAnyCase(text, at, "%3d")) {
        return ValueAt(
            text, at + 3, false,
            [](std::string_view t, size_t i) {
                return EndsValue(t[i]) || HasAnyCase(t, i, "%26") || HasAnyCase(t, i, "%3b");
            },
            begin, end);
    }
    if (const size_t quote = QuoteAt(text, at)) {
        size_t colon = at + quote;
        while (colon < text.size() && IsBlank(text[colon])) ++colon;
        if (colon >= text.size() || text[colon] != ':') return false;
        size_t value = colon + 1;
        while (value < text.size() && IsBlank(text[value])) ++value;
        return ValueAt(
            text, value, true,
            [](std::string_view t, size_t i) { return IsBlank(t[i]) || t[i] == ',' || t[i] == '}' || t[i] == ']'; },
            begin, end);
    }
    if (at < text.size() && text[at] == '>') {
        // An element's name: the key is the last word after a "<".
        size_t open = keyStart;
        while (open > 0 && (std::isalnum(static_cast<unsigned char>(text[open - 1])) != 0 || text[open - 1] == ':' ||
                            text[open - 1] == '_' || text[open - 1] == '-')) {
            --open;
        }
        if (open == 0 || text[open - 1] != '<') return false;
        return ValueAt(text, at + 1, false, [](std::string_view t, size_t i) { return t[i] == '<'; }, begin, end);
    }
    return false;
}

std::string WithoutPasswordValues(std::string_view text) {
    static constexpr std::string_view kKeys[] = {"password", "pwd"};
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t keyEnd = 0;
        for (const std::string_view key : kKeys) {
            if (HasAnyCase(text, i, key)) keyEnd = i + key.size();
        }
        size_t begin = 0;
        size_t end = 0;
        if (keyEnd == 0 || !FindPasswordValue(text, i, keyEnd, begin, end)) {
            ++i;
            continue;
        }
        out.append(text.substr(copied, begin - copied));
        out.append("***");
        copied = end;
        i = end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::string WithoutSecrets(std::string_view text) { return WithoutPasswordValues(WithoutQueries(text)); }
