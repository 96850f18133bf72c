/*
 * Builds the addresses of server requests and turns reply text into an XML tree that callers can
 * query. An address is checked by IsServerAddressValid and put together by BuildServerRequestUrl.
 * A reply passes size, UTF-8 and markup checks before wxWidgets parses it, and CServerReply then
 * requires the expected root name and owns the tree. The server_reply helpers read that tree and
 * accept null nodes, so lookups can be chained without a test at each step. Failures come back as
 * false, null or empty text, and loading also leaves a diagnostic.
 */
#include "account/session/server_request.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "account/session/log_redaction.h"
#include "net/http/http_curl.h"

namespace {

// Diagnostics carry at most this much of a reply.
constexpr std::size_t kMaxDiagnosticBytes = 64 * 1024;

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// Accepts at most 253 characters, in labels of 1 to 63 between dots. One dot at the end passes,
// because an empty label is noticed only when a further dot follows: "a.b." is valid and "a..b" is
// not.
bool IsHostNameValid(const std::string& host) {
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') {
        return false;
    }
    std::size_t labelLength = 0;
    for (char c : host) {
        if (!IsHostNameChar(c)) {
            return false;
        }
        if (c == '.') {
            if (labelLength == 0) {
                return false;  // empty label
            }
            labelLength = 0;
        } else if (++labelLength > 63) {
            return false;
        }
    }
    return true;
}

// Takes the text between the brackets and checks its characters and length, not the full grammar.
// "::1" passes, "12" fails for want of a colon, and "fe80::1%eth0" fails on the percent sign.
bool IsIpv6LiteralValid(const std::string& inner) {
    if (inner.size() < 2 || inner.size() > 45) {
        return false;
    }
    for (char c : inner) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                  c == ':' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return inner.find(':') != std::string::npos;
}

// With at most five digits strtol cannot overflow. "00080" passes as 80, while "0" and "65536" are
// out of range.
bool IsPortValid(const std::string& port) {
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    long value = std::strtol(port.c_str(), nullptr, 10);
    return value >= 1 && value <= 65535;
}

std::string FailedToLoad(const std::string& text) {
    std::string diagnostic = "Failed to load xml, response xml is:\r";
    // A reply may be an error page that echoes the request, password and all.
    if (text.size() > kMaxDiagnosticBytes) {
        // The cut comes first, so WithoutSecrets goes through no more than the limit however long
        // the reply is.
        diagnostic += WithoutSecrets(std::string_view(text).substr(0, kMaxDiagnosticBytes));
        diagnostic += "...";
    } else {
        diagnostic += WithoutSecrets(text);
    }
    return diagnostic;
}

// Decodes each sequence to its code point, because the bit patterns alone would let overlong forms
// and surrogates through.
bool IsValidUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes. With extra at 2 and only 2 bytes left it is cut
        // short, and the loop below would read past the end.
        if (end - p <= extra) {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
            // 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest code point that needs this many extra bytes, indexed by `extra`. C0 AF
        // decodes to 0x2F, which is below 0x80 and so refused.
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;  // overlong form, beyond Unicode, or a surrogate
        }
        p += extra + 1;
    }
    return true;
}

// A remainder shorter than the prefix simply compares unequal. `at` must not lie beyond the end of
// the text, or compare throws.
bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Looks at the markup before the XML parser does, in one pass: refuses a
// document type declaration (the only way to declare entities or name outside
// resources), nesting deeper than the limit (the parser's node tree is freed
// recursively), anything left unfinished, and every name, value, run of text,
// attribute count or node count beyond `limits`. Anything else malformed that
// gets through is left to the parser to reject.
bool IsMarkupAcceptable(const std::string& text, const ReplyLimits& limits) {
    int depth = 0;
    std::size_t nodes = 0;
    std::size_t i = 0;
    std::size_t textStart = 0;  // where the run of text before the next '<' began
    const std::size_t n = text.size();
    // The end of a construct that `close` ends, if it is within `limit` bytes.
    const auto within = [&](std::size_t from, const char* close, std::size_t limit,
                            std::size_t& end) {
        // `end` is left at the first byte of `close`, so callers add the length of `close` to get
        // past it. The limit counts just the bytes in between.
        end = text.find(close, from);
        return end != std::string::npos && end - from <= limit;
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // This is the run of text since the last construct: with textStart at 10 and '<' at 25 it
        // is 15 bytes long.
        if (i - textStart > limits.nMaxTextBytes) return false;
        std::size_t end = 0;
        // The comment and CDATA tests have to come before the one for "<!", which refuses whatever
        // else begins that way.
        if (StartsWith(text, i, "<!--")) {
            if (!within(i + 4, "-->", limits.nMaxOtherBytes, end) || ++nodes > limits.nMaxNodes)
                return false;
            i = end + 3;
        } else if (StartsWith(text, i, "<![CDATA[")) {
            // CDATA is measured as text and not counted as a node. Jumping to its end keeps a '<'
            // inside it from being taken for markup.
            if (!within(i + 9, "]]>", limits.nMaxTextBytes, end)) return false;
            i = end + 3;
        } else if (StartsWith(text, i, "<?")) {
            if (!within(i + 2, "?>", limits.nMaxOtherBytes, end) || ++nodes > limits.nMaxNodes)
                return false;
            i = end + 2;
        } else if (StartsWith(text, i, "<!")) {
            return false;  // <!DOCTYPE, <!ENTITY and the like
        } else if (StartsWith(text, i, "</")) {
            // The name is not compared with that of the start tag; a mismatch is left to the
            // parser.
            --depth;
            if (!within(i + 2, ">", limits.nMaxNameBytes, end)) return false;
            i = end + 1;
        } else {
            // A start tag: its name, then each attribute's name and quoted value.
            std::size_t j = i + 1;
            while (j < n && !IsXmlSpace(text[j]) && text[j] != '/' && text[j] != '>') ++j;
            // The name's length leaves out the '<', and the node counted here is the element
            // itself. Comments and processing instructions share the same count.
            if (j - (i + 1) > limits.nMaxNameBytes || ++nodes > limits.nMaxNodes) return false;
            std::size_t attributes = 0;
            bool empty = false;
            for (;;) {
                while (j < n && IsXmlSpace(text[j])) ++j;
                if (j >= n) return false;
                if (text[j] == '>') break;
                // A slash is accepted only directly before '>'. Both ways out of the loop leave j
                // on the '>', which the step to j + 1 after the loop relies on.
                if (text[j] == '/') {
                    if (j + 1 >= n || text[j + 1] != '>') return false;
                    empty = true;
                    ++j;
                    break;
                }
                const std::size_t nameStart = j;
                while (j < n && !IsXmlSpace(text[j]) && text[j] != '=' && text[j] != '>' &&
                       text[j] != '/')
                    ++j;
                // An empty name, as in a tag that goes on with "=", is refused. This also ensures
                // that each round of the loop moves forward.
                if (j == nameStart || j - nameStart > limits.nMaxNameBytes ||
                    ++attributes > limits.nMaxAttributes) {
                    return false;
                }
                while (j < n && IsXmlSpace(text[j])) ++j;
                if (j >= n || text[j] != '=') return false;
                ++j;
                while (j < n && IsXmlSpace(text[j])) ++j;
                if (j >= n || (text[j] != '"' && text[j] != '\'')) return false;
                // Made into a string because `within` searches for one. The value ends only at the
                // same kind of quote, so a '>' or the other quote inside it does not end the tag.
                const char quote[] = {text[j], '\0'};
                if (!within(j + 1, quote, limits.nMaxValueBytes, end)) return false;
                j = end + 1;
            }
            // An empty element opens no level: "<a><b/></a>" reaches a depth of 1,
            // "<a><b></b></a>" a depth of 2.
            if (!empty && ++depth > limits.nMaxDepth) return false;
            i = j + 1;
        }
        textStart = i;
    }
    // The text after the last construct has no '<' behind it to trigger the check in the loop. For
    // a reply without any markup this measures the whole text.
    return n - textStart <= limits.nMaxTextBytes;
}

}  // namespace

// Splits the text into host and optional port and checks each. "[::1]:8080" gives "::1" and
// "8080"; "[::1]" alone is valid too.
bool IsServerAddressValid(const std::string& server) {
    std::string host = server;
    std::string port;
    bool hasPort = false;
    if (!server.empty() && server.front() == '[') {
        std::size_t close = server.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = server.substr(1, close - 1);
        std::string rest = server.substr(close + 1);
        if (!rest.empty()) {
            // After the bracket only a port may follow, so "[::1]x" is refused.
            if (rest.front() != ':') return false;
            hasPort = true;
            port = rest.substr(1);
        }
        if (!IsIpv6LiteralValid(host)) return false;
    } else {
        // Splits at the first colon. An IPv6 address without brackets fails: "::1" leaves an empty
        // host, and "a:1:2" leaves the port "1:2".
        std::size_t colon = server.find(':');
        if (colon != std::string::npos) {
            host = server.substr(0, colon);
            port = server.substr(colon + 1);
            hasPort = true;
        }
        if (!IsHostNameValid(host)) return false;
    }
    // hasPort tells "host" from "host:". The second has a colon but an empty port and is refused.
    return !hasPort || IsPortValid(port);
}

// The server and the operation go in as they are, so the server has to pass IsServerAddressValid
// beforehand, as AskProtocolType sees to. Arguments follow with '&' because functionid already
// took the '?'.
std::string BuildServerRequestUrl(const std::string& scheme, const std::string& server,
                                  const std::string& operation,
                                  const std::vector<ServerRequestArgument>& arguments) {
    std::string url = scheme + server + kServerRequestPath + "?functionid=" + operation;
    for (const ServerRequestArgument& argument : arguments) {
        url += '&';
        url += argument.strKey;
        url += '=';
        // A value with bEncode false is appended unchanged and must already be fit for a query: an
        // '&' in it would start a new argument.
        url += argument.bEncode ? HttpCurl::UrlEncode(argument.strValue) : argument.strValue;
    }
    return url;
}

// Has to name the same types as IsHttpsProtocolType; otherwise the question and the requests after
// it would disagree on the scheme. Other numbers, negative ones included, give http.
const char* SchemeForProtocolType(int protocolType) {
    return (protocolType == 1 || protocolType == 3) ? "https://" : "http://";
}

std::unique_ptr<wxXmlDocument> LoadReplyDocument(const std::string& text, std::string& diagnostic,
                                                 std::size_t maxBytes) {
    ReplyLimits limits;
    limits.nMaxBytes = maxBytes;
    // Raises these limits to the size of the whole reply, so that the byte limit is the one that
    // counts. The limits on names, attributes and depth keep the defaults of ReplyLimits.
    limits.nMaxValueBytes = limits.nMaxTextBytes = limits.nMaxOtherBytes = limits.nMaxNodes =
        maxBytes;
    return LoadReplyDocument(text, diagnostic, limits);
}

std::unique_ptr<wxXmlDocument> LoadReplyDocument(const std::string& text, std::string& diagnostic,
                                                 const ReplyLimits& limits) {
    diagnostic.clear();
    // The order matters: the size is checked before the two passes over the text, and the parser
    // further down sees only what got through all of them.
    if (text.empty() || text.size() > limits.nMaxBytes || !IsValidUtf8(text) ||
        !IsMarkupAcceptable(text, limits)) {
        diagnostic = FailedToLoad(text);
        return nullptr;
    }
    auto document = std::make_unique<wxXmlDocument>();
    // Declared outside the block so that it outlives wxLogNull, whose destructor turns logging on
    // again at the closing brace.
    bool loaded;
    {
        // The parser reports its errors through the log; a reply is not the
        // user's business, so nothing may pop up.
        wxLogNull quiet;
        wxMemoryInputStream stream(text.data(), text.size());
        loaded = document->Load(stream, "UTF-8") && document->GetRoot() != nullptr;
    }
    if (!loaded) {
        diagnostic = FailedToLoad(text);
        return nullptr;
    }
    return document;
}

// Defined here, where wxXmlDocument is a complete type, as destroying the owned document requires.
CServerReply::CServerReply() = default;
CServerReply::~CServerReply() = default;

// Replaces the document of an earlier call. After false there is none, so GetRoot gives null and
// GetRetCode an empty string.
bool CServerReply::Parse(const std::string& text) {
    m_pDocument = LoadReplyDocument(text, m_strDiagnostic);
    if (!m_pDocument) {
        return false;
    }
    std::string rootName = server_reply::NameOf(m_pDocument->GetRoot());
    if (rootName != kServerReplyRoot) {
        m_strDiagnostic = "XML root node name error: [" + rootName + "]";
        m_pDocument.reset();
        return false;
    }
    return true;
}

// The node belongs to the document held here, so the pointer is good only until the next Parse or
// the end of this object.
const wxXmlNode* CServerReply::GetRoot() const {
    return m_pDocument ? m_pDocument->GetRoot() : nullptr;
}

// Works without a document as well: the null root passes through FindChild and TextOf and comes
// out as an empty string.
std::string CServerReply::GetRetCode() const {
    return server_reply::TextOf(server_reply::FindChild(GetRoot(), "RetCode"));
}

namespace server_reply {

std::string NameOf(const wxXmlNode* node) {
    return node ? std::string(node->GetName().utf8_str()) : std::string();
}

// The type is tested as well as the name, so text and comment nodes do not match. A null node
// gives false.
bool IsElement(const wxXmlNode* node, const char* name) {
    return node && node->GetType() == wxXML_ELEMENT_NODE &&
           node->GetName() == wxString::FromUTF8(name);
}

// Looks at direct children only and returns the first match; elements deeper in the tree are not
// found.
const wxXmlNode* FindChild(const wxXmlNode* parent, const char* name) {
    if (!parent) {
        return nullptr;
    }
    for (const wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, name)) {
            return child;
        }
    }
    return nullptr;
}

// Returns the first text or CDATA child only, so "12<b/>34" inside an element gives "12". An
// element without text gives an empty string.
std::string TextOf(const wxXmlNode* node) {
    if (!node) {
        return std::string();
    }
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
            return std::string(child->GetContent().utf8_str());
        }
    }
    return std::string();
}

// The fallback is for an absent attribute or a null node. An attribute that is there but empty
// returns an empty string.
std::string AttributeOf(const wxXmlNode* node, const char* name, const std::string& fallback) {
    wxString value;
    if (node && node->GetAttribute(wxString::FromUTF8(name), &value)) {
        return std::string(value.utf8_str());
    }
    return fallback;
}

// Stricter than strtoll, which would skip leading blanks and ignore a tail: " 5", "5x" and a lone
// "+" are refused, "-5" is accepted. `value` is untouched on failure.
bool ParseDecimal(const std::string& text, int& value) {
    if (text.empty()) {
        return false;
    }
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') {
            return false;
        }
    }
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would spoil a good
    // number. "3000000000" fits a long long but exceeds INT_MAX and is caught by the range test.
    errno = 0;
    long long parsed = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// The result tells a missing child from an empty one: an empty child gives true and clears `text`,
// a missing one leaves `text` alone.
bool ChildText(const wxXmlNode* parent, const char* name, std::string& text) {
    const wxXmlNode* child = FindChild(parent, name);
    if (!child) {
        return false;
    }
    text = TextOf(child);
    return true;
}

// A missing child, an empty one and one that holds no number all give false and leave `value` as
// it was, so the caller can set a default beforehand.
bool ChildNumber(const wxXmlNode* parent, const char* name, int& value) {
    std::string text;
    return ChildText(parent, name, text) && ParseDecimal(text, value);
}

}  // namespace server_reply
