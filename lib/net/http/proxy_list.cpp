/*
 * Turns the answer of a proxy script, such as "PROXY a:80; SOCKS5 b:1080; DIRECT", into lists that
 * keep its order. SplitPacResult makes candidates for libcurl and keeps direct entries, while
 * ParseProxyListEntries makes type, host and port and drops them. Both cut at semicolons and
 * compare in lower case.
 */
#include "net/http/proxy_settings.h"

#include <curl/curl.h>

#include <cctype>

namespace {

std::string TrimmedLower(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    std::string out = text.substr(first, last - first);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> Tokens(const std::string& text, char separator) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are dropped: "a;;b" gives "a" and "b", and an empty text gives nothing.
        if (end > start) tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The address after the six-letter keyword ("proxy ", "socks ", "socks5").
std::string AddressOf(const std::string& token) {
    return token.size() > 6 ? TrimmedLower(token.substr(6)) : std::string();
}

// Leading decimal digits, 0 when there are none (or too many for a port).
int LeadingNumber(const std::string& text) {
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 0x7fffffffL) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

// An unknown kind, 0 included, is taken as a plain HTTP proxy.
long ProxyKindToCurlType(int kind) {
    switch (kind) {
        case 1:
            return CURLPROXY_HTTP_1_0;
        case 2:
            return CURLPROXY_SOCKS4;
        case 3:
            return CURLPROXY_SOCKS5;
        case 4:
            return CURLPROXY_SOCKS4A;
        case 5:
            return CURLPROXY_SOCKS5_HOSTNAME;
        default:
            return CURLPROXY_HTTP;
    }
}

std::vector<ProxyCandidate> SplitPacResult(const std::string& pacResult) {
    std::vector<ProxyCandidate> list;
    for (const auto& raw : Tokens(pacResult, ';')) {
        const std::string token = TrimmedLower(raw);
        if (StartsWith(token, "socks")) {
            // "SOCKS5 host:port" names a version 5 server; plain "SOCKS" is version 4.
            const long type = StartsWith(token, "socks5") ? CURLPROXY_SOCKS5 : CURLPROXY_SOCKS4;
            // The keyword ends at the first blank, so "socks b:1080" and "socks5 b:1080" both
            // leave "b:1080". Without a blank the address is empty and the entry is dropped.
            const std::string keyword = token.substr(0, token.find_first_of(" \t"));
            std::string address = TrimmedLower(token.substr(keyword.size()));
            if (!address.empty()) list.push_back({address, type});
        } else if (StartsWith(token, "proxy")) {
            const std::string address = AddressOf(token);
            if (!address.empty()) list.push_back({address, CURLPROXY_HTTP});
        } else if (token == "direct") {
            // Direct has no address, so a marker takes its place in the order; its type is only a
            // filler.
            list.push_back({kDirectConnectMarker, CURLPROXY_HTTP});
        }
    }
    return list;
}

std::vector<ProxyListEntry> ParseProxyListEntries(const std::string& pacResult) {
    std::vector<ProxyListEntry> entries;
    for (const auto& raw : Tokens(pacResult, ';')) {
        const std::string token = TrimmedLower(raw);
        ProxyListEntry entry;
        if (StartsWith(token, "socks")) {
            entry.type = 1;
        } else if (StartsWith(token, "proxy")) {
            entry.type = 2;
        } else {
            // Skips "direct", blank pieces and unknown keywords.
            continue;
        }
        // "proxy b:8080" gives the pieces "b" and "8080", so host "b" and port 8080.
        const auto pieces = Tokens(AddressOf(token), ':');
        if (pieces.empty()) continue;
        entry.host = TrimmedLower(pieces[0]);
        // The last piece decides the port; with no colon it keeps its initial value.
        for (size_t i = 1; i < pieces.size(); ++i) entry.port = LeadingNumber(pieces[i]);
        entries.push_back(entry);
    }
    return entries;
}
