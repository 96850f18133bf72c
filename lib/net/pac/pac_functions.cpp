#include "net/pac/pac_functions.h"

#include "net/pac/pac_host_lookup.h"
#include "net/pac/shell_pattern.h"

namespace {

const std::string* TextArg(const PacArgs& args, std::size_t i) {
    return i < args.size() && args[i].kind == PacValue::Kind::Text ? &args[i].text : nullptr;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, std::size_t from, const std::string& b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (AsciiLower(a[from + i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool PacIsPlainHostName(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    return host != nullptr && host->find('.') == std::string::npos;
}

int PacDnsDomainLevels(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    if (host == nullptr) return 0;
    int dots = 0;
    for (const char c : *host) dots += c == '.' ? 1 : 0;
    return dots;
}

bool PacDnsDomainIs(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    const std::string* domain = TextArg(args, 1);
    if (host == nullptr || domain == nullptr || host->size() < domain->size()) return false;
    return EqualNoCase(*host, host->size() - domain->size(), *domain, domain->size());
}

bool PacLocalHostOrDomainIs(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    const std::string* hostdom = TextArg(args, 1);
    if (host == nullptr || hostdom == nullptr) return false;
    const std::size_t dot = hostdom->find('.');
    if (host->find('.') != std::string::npos || dot == std::string::npos) {
        return host->size() == hostdom->size() && EqualNoCase(*host, 0, *hostdom, host->size());
    }
    return host->size() == dot && EqualNoCase(*host, 0, *hostdom, dot);
}

bool PacIsResolvable(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    return host != nullptr && PacHostIsResolvable(*host);
}

std::optional<std::string> PacDnsResolve(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    if (host == nullptr) return std::nullopt;
    return PacResolveHost(*host);
}

bool PacIsInNet(const PacArgs& args) {
    const std::string* host = TextArg(args, 0);
    const std::string* pattern = TextArg(args, 1);
    const std::string* mask = TextArg(args, 2);
    if (host == nullptr || pattern == nullptr || mask == nullptr) return false;
    const auto address = PacResolveHost(*host);
    if (!address) return false;
    const std::uint32_t m = PacAddressValue(*mask);
    return (PacAddressValue(*address) & m) == (PacAddressValue(*pattern) & m);
}

bool PacShExpMatch(const PacArgs& args) {
    const std::string* text = TextArg(args, 0);
    const std::string* pattern = TextArg(args, 1);
    if (text == nullptr || pattern == nullptr) return false;
    if (ValidateShellPattern(pattern->c_str()) == ShellPatternKind::Invalid) return false;
    return MatchShellPattern(text->c_str(), pattern->c_str());
}
