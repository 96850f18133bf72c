#include "account/session/log_redaction.h"

#include <algorithm>

namespace {

// How many encodings of one character are undone: "%253D" (twice), "&amp;#61;"
// (twice), no more. A deeper one is read as the characters it is written with.
constexpr int kMaxEncodings = 3;
// The longest character reference read: "&#x10FFFF;".
constexpr size_t kMaxReference = 10;

bool EndsAddress(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '"' ||
           c == '\'' || c == '<' || c == '>' || c == '\0';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAlnum(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One character of the text as its reader sees it: a character itself, or one
// written URL-encoded ("%3D") or as an HTML reference ("&#61;", "&lt;"), also
// when that is encoded again ("%253D"). `end` is where it ends in the text,
// `depth` how many encodings it was under, and `written[n]` what it is after n
// of them are undone (`c` after all). An encoded NUL and a reference to a letter
// beyond ASCII come out as kOther, which is no key, separator or end of anything.
struct Unit {
    char c = '\0';
    size_t end = 0;
    int depth = 0;
    char written[kMaxEncodings + 1] = {};
};
constexpr char kOther = '\x80';

// The reference that begins after a "&" at `at`: its character and where it ends.
bool ReferenceAt(std::string_view text, size_t at, char& c, size_t& end) {
    static constexpr struct {
        std::string_view name;
        char c;
    } kNames[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& n : kNames) {
        if (text.compare(at, n.name.size(), n.name) == 0) {
            c = n.c;
            end = at + n.name.size();
            return true;
        }
    }
    if (at >= text.size() || text[at] != '#') return false;
    size_t i = at + 1;
    const bool hex = i < text.size() && Lower(text[i]) == 'x';
    if (hex) ++i;
    const size_t digits = i;
    unsigned long value = 0;
    while (i < text.size() && i - at < kMaxReference) {
        const int d =
            hex ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        ++i;
    }
    if (i == digits || i >= text.size() || text[i] != ';') return false;
    c = (value == 0 || value > 0x7F) ? kOther : static_cast<char>(value);
    end = i + 1;
    return true;
}

Unit UnitAt(std::string_view text, size_t at) {
    Unit unit;
    unit.c = text[at];
    unit.end = at + 1;
    unit.written[0] = unit.c;
    while (unit.depth < kMaxEncodings) {
        char decoded = '\0';
        size_t end = 0;
        if (unit.c == '%' && unit.end + 1 < text.size() && HexValue(text[unit.end]) >= 0 &&
            HexValue(text[unit.end + 1]) >= 0) {
            decoded =
                static_cast<char>(HexValue(text[unit.end]) * 16 + HexValue(text[unit.end + 1]));
            end = unit.end + 2;
        } else if (unit.c != '&' || !ReferenceAt(text, unit.end, decoded, end)) {
            break;
        }
        if (decoded == '\0') decoded = kOther;
        unit.c = decoded;
        unit.end = end;
        unit.written[++unit.depth] = decoded;
    }
    return unit;
}

// The words whose value a log line never keeps, and how they may be part of a
// longer key: "ProxyPassword", "oldpwd", "JSESSIONID" and "Proxy-Authorization"
// end in one; "pass" counts only as a word of its own, not in "compass".
enum class KeyKind { Secret, Credentials };
struct Key {
    std::string_view word;
    bool bWholeWordOnly;
    KeyKind kind;
};
constexpr Key kKeys[] = {
    {"password", false, KeyKind::Secret},  {"passwd", false, KeyKind::Secret},
    {"pwd", false, KeyKind::Secret},       {"pass", true, KeyKind::Secret},
    {"sessionid", false, KeyKind::Secret}, {"authorization", false, KeyKind::Credentials},
};

// Where `word` ends when the text holds it at `at` in any case, with any of its
// letters encoded; 0 when it does not.
size_t WordEnd(std::string_view text, size_t at, std::string_view word) {
    for (const char w : word) {
        if (at >= text.size()) return 0;
        const Unit unit = UnitAt(text, at);
        if (Lower(unit.c) != w) return 0;
        at = unit.end;
    }
    return at;
}

size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size()) {
        const Unit unit = UnitAt(text, at);
        if (!IsBlank(unit.c)) break;
        at = unit.end;
    }
    return at;
}

// A quote at `at`: `"` or `'`, as itself, JSON-escaped (`\"`) or encoded
// (`&quot;`, `%22`); its length, 0 for none.
size_t QuoteAt(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '"') return 2;
    const Unit unit = UnitAt(text, at);
    return (unit.c == '"' || unit.c == '\'') ? unit.end - at : 0;
}

// Which characters end a value that is not quoted: what ends it in a query
// (after "="), in a header, a JSON or a "key: value" text (after ":"), and in
// an element (after ">"), where only the next tag does.
enum class Ending { Query, Colon, Element };

bool EndsValue(char c, Ending ending) {
    switch (ending) {
        case Ending::Query:
            return EndsAddress(c) || c == '&' || c == ';' || c == ',';
        case Ending::Colon:
            return EndsAddress(c) || c == ',' || c == '}' || c == ']';
        case Ending::Element:
            return c == '<';
    }
    return true;
}

// The span of a value that starts at `at`: a quoted one is the text between its
// quotes (the quotes stay); a bare one runs up to the first character that ends
// it, read under no more encodings than the separator before it (`depth`):
// after "%3D", "%26" ends the value, after "=" it is part of it, and "&amp;"
// ends it after either. Empty when no value follows.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};

Span ValueAt(std::string_view text, size_t at, Ending ending, int depth) {
    if (const size_t quote = ending == Ending::Element ? 0 : QuoteAt(text, at)) {
        const std::string_view closing = text.substr(at, quote);
        Span span{at + quote, at + quote};
        while (span.end < text.size() && text.compare(span.end, quote, closing) != 0) {
            // An escaped character inside a quoted value is part of it.
            span.end +=
                (text[span.end] == '\\' && span.end + 1 < text.size() && quote == 1) ? 2 : 1;
        }
        span.end = std::min(span.end, text.size());
        return span;
    }
    Span span{at, at};
    while (span.end < text.size()) {
        const Unit unit = UnitAt(text, span.end);
        bool ends = false;
        for (int n = 0; n <= std::min(depth, unit.depth); ++n)
            ends = ends || EndsValue(unit.written[n], ending);
        if (ends) break;
        span.end = unit.end;
    }
    return span;
}

// Credentials keep the word of their scheme ("Basic", "Bearer"): what goes is
// what follows it, inside the quotes of a quoted value or as the next word of
// a bare one ("Authorization: Basic dXNlcjpw").
Span CredentialsOf(std::string_view text, Span value) {
    size_t word = value.begin;
    while (word < value.end && IsLetter(text[word])) ++word;
    if (word == value.begin) return value;
    size_t rest = word;
    while (rest < text.size() && (text[rest] == ' ' || text[rest] == '\t')) ++rest;
    if (word == value.end) {
        const Span token = ValueAt(text, rest, Ending::Colon, 0);
        return (rest > word && token.end > token.begin) ? token : value;
    }
    if (rest == word || rest > value.end) return value;
    return {rest, value.end};
}

// What follows a key: its value, or a value still to come in the same tag, as
// the content of the element the key names (`<Password type="x">...`,
// `&lt;password&gt;...`) or as the value of the form field it names or types
// (`name="password" value="..."`).
enum class Follows { Nothing, Value, ElementContent, FieldValue };

// What follows the key that ends just before `at`, in any of the forms a
// request, a form, a header, a page, an XML or a JSON text carries it:
// key=value, key = value, key: value, key%3Dvalue (encoded once or more),
// "key": value (JSON, its quotes escaped too), and the two forms of a tag.
Follows FindValue(std::string_view text, size_t at, bool bElementName, Span& value) {
    if (at >= text.size()) return Follows::Nothing;
    if (bElementName) {
        const Unit unit = UnitAt(text, at);
        if (unit.c == '>' || IsBlank(unit.c)) return Follows::ElementContent;
    }
    const size_t quote = QuoteAt(text, at);
    const size_t next = SkipBlanks(text, at + quote);
    if (next < text.size()) {
        const Unit separator = UnitAt(text, next);
        if (separator.c == '=' || separator.c == ':') {
            const Ending ending = separator.c == '=' ? Ending::Query : Ending::Colon;
            value = ValueAt(text, SkipBlanks(text, separator.end), ending, separator.depth);
            return Follows::Value;
        }
    }
    return quote != 0 ? Follows::FieldValue : Follows::Nothing;
}

bool EndsAddressAt(std::string_view text, size_t at) {
    return at >= text.size() || EndsAddress(text[at]);
}

std::string WithoutSecretValues(std::string_view text, bool bAddresses);

// An address ("://" up to a blank, quote or angle bracket): the password of its
// user information ("user:secret@") and its query ("?...") go whole, and its
// path keeps no secret value ("/a;jsessionid=...").
void AppendAddress(std::string_view address, std::string& out) {
    const size_t authorityEnd = std::min(address.find_first_of("/?#", 3), address.size());
    const size_t at = address.rfind('@', authorityEnd - 1);
    size_t from = 0;
    if (at != std::string_view::npos && at >= 3) {
        const size_t colon = address.find(':', 3);
        if (colon < at) {
            out.append(address.substr(0, colon + 1));
            out.append("***");
            from = at;
        }
    }
    out.append(address.substr(from, authorityEnd - from));
    const size_t query = std::min(address.find('?', authorityEnd), address.size());
    out.append(WithoutSecretValues(address.substr(authorityEnd, query - authorityEnd), false));
    if (query < address.size()) out.append("?...");
}

// One pass over the text that keeps what a reader of it sees around each
// secret: a tag's state (an element's name being read, a value promised by its
// name) follows the characters as they come, and the pass goes on after each
// value it takes, so that what it keeps reads the same to a second pass.
std::string WithoutSecretValues(std::string_view text, bool bAddresses) {
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    size_t i = 0;
    char previous = '\0';
    // Whether the characters since the last "<" are all of an element's name
    // so far, so that a key here names the element.
    bool bInElementName = false;
    // Whether the tag being read promises a secret as its element's content, or
    // as the value of its form field; both end with the tag.
    bool bElementContent = false;
    bool bFieldValue = false;
    while (i < text.size()) {
        if (bAddresses && text.compare(i, 3, "://") == 0) {
            size_t end = i + 3;
            while (!EndsAddressAt(text, end)) ++end;
            out.append(text.substr(copied, i - copied));
            AppendAddress(text.substr(i, end - i), out);
            copied = end;
            i = end;
            previous = '\0';
            bInElementName = false;
            continue;
        }
        const Unit unit = UnitAt(text, i);
        Span value;
        bool found = false;
        if (bFieldValue && IsBlank(previous) && Lower(unit.c) == 'v') {
            if (const size_t name = WordEnd(text, i, "value")) {
                const size_t equals = SkipBlanks(text, name);
                if (equals < text.size() && UnitAt(text, equals).c == '=') {
                    const Unit sign = UnitAt(text, equals);
                    value = ValueAt(text, SkipBlanks(text, sign.end), Ending::Query, sign.depth);
                    found = value.end > value.begin;
                    bFieldValue = false;
                }
            }
        }
        if (!found && IsLetter(unit.c)) {
            for (const Key& key : kKeys) {
                if (key.bWholeWordOnly && IsAlnum(previous)) continue;
                const size_t keyEnd = WordEnd(text, i, key.word);
                if (keyEnd == 0) continue;
                const Follows follows = FindValue(text, keyEnd, bInElementName, value);
                if (follows == Follows::ElementContent) bElementContent = true;
                if (follows == Follows::FieldValue) bFieldValue = true;
                if (follows != Follows::Value) continue;
                if (key.kind == KeyKind::Credentials) value = CredentialsOf(text, value);
                found = value.end > value.begin;
                if (found) break;
            }
        }
        if (!found && unit.c == '>' && bElementContent && previous != '/') {
            value = ValueAt(text, unit.end, Ending::Element, unit.depth);
            found = value.end > value.begin;
        }
        if (unit.c == '<' || unit.c == '>') {
            bElementContent = false;
            bFieldValue = false;
        }
        if (found) {
            out.append(text.substr(copied, value.begin - copied));
            out.append("***");
            copied = value.end;
            i = value.end;
            previous = '*';
            bInElementName = false;
            continue;
        }
        if (unit.c == '<') {
            bInElementName = true;
        } else if (!(IsAlnum(unit.c) || unit.c == ':' || unit.c == '_' || unit.c == '-' ||
                     unit.c == '.')) {
            bInElementName = false;
        }
        previous = unit.c;
        i = unit.end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::string WithoutSecrets(std::string_view text) { return WithoutSecretValues(text, true); }
