#include "server_address.h"

#include <arpa/inet.h>

#include <cctype>

namespace {

constexpr char kBlanks[] = " \t\r\n\f\v";

bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool IsPort(const std::string& text) {
    if (!IsDigits(text) || text.size() > 5) return false;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

bool IsIPv4(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// Letters, digits and inner hyphens, 1 to 63 to a label, at most 253 in all,
// an optional final dot. A name of numbers only must be a whole IPv4 address.
bool IsDnsName(std::string name) {
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (name.empty() || name.size() > 253) return false;
    bool allNumeric = true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string::npos) end = name.size();
        const std::string label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        if (!IsDigits(label)) allNumeric = false;
        start = end + 1;
    }
    return !allNumeric || IsIPv4(name);
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string TrimTrailingWhiteSpace(const std::string& text) {
    const size_t last = text.find_last_not_of(kBlanks);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

bool IsServerAddress(const std::string& text) {
    const std::string server = TrimBlanks(text);
    if (server.empty()) return false;
    std::string host = server;
    std::string port;
    if (server.front() == '[') {
        const size_t close = server.find(']');
        if (close == std::string::npos) return false;
        host = server.substr(1, close - 1);
        const std::string rest = server.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (!IsPort(port)) return false;
        }
        in6_addr address{};
        return ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
    }
    const size_t colon = server.find(':');
    if (colon != std::string::npos) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
        if (!IsPort(port)) return false;
    }
    return IsDnsName(host);
}
