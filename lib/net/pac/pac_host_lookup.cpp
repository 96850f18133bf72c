#include "net/pac/pac_host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "net/pac/pac_lookup_runner.h"

namespace {

std::optional<std::string> SystemResolve(const std::string& host) {
    if (host.empty() || host.size() > kPacMaxHostName) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    std::optional<std::string> address;
    for (const addrinfo* at = found; at != nullptr && !address; at = at->ai_next) {
        if (at->ai_family != AF_INET || at->ai_addr == nullptr) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) address = text;
    }
    freeaddrinfo(found);
    return address;
}

thread_local std::optional<std::chrono::steady_clock::time_point> t_deadline;

// Everything below is guarded by g_lock.
std::mutex g_lock;
PacResolver g_resolver;     // empty: SystemResolve
unsigned g_generation = 0;  // counts resolver changes: older answers are not cached
std::optional<std::string> g_cachedName;
std::string g_cachedAddress;
bool g_localDone = false;
std::optional<std::string> g_localAddress;

// The resolver to call, copied so that the look-up itself runs without the lock.
PacResolver CurrentResolver(unsigned* generation = nullptr) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (generation != nullptr) *generation = g_generation;
    return g_resolver ? g_resolver : PacResolver(&SystemResolve);
}

// One look-up, on a worker and bounded when the thread has a deadline.
std::optional<std::string> LookUp(const PacResolver& resolve, const std::string& host) {
    if (!t_deadline) return resolve(host);
    if (std::chrono::steady_clock::now() >= *t_deadline) throw PacLookupTimeout();
    PacLookupOutcome outcome = RunPacLookup(resolve, host, *t_deadline);
    if (!outcome.finished) throw PacLookupTimeout();
    return std::move(outcome.address);
}

bool DigitsAndDots(const std::string& text) {
    return text.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

PacLookupDeadline::PacLookupDeadline(std::chrono::steady_clock::time_point deadline)
    : m_previous(t_deadline) {
    t_deadline = deadline;
}

PacLookupDeadline::~PacLookupDeadline() { t_deadline = m_previous; }

void SetPacResolver(PacResolver resolver) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_resolver = std::move(resolver);
    ++g_generation;
    g_cachedName.reset();
    g_cachedAddress.clear();
    g_localDone = false;
    g_localAddress.reset();
}

std::optional<std::string> PacResolveHost(const std::string& host) {
    if (DigitsAndDots(host)) return host;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_cachedName && *g_cachedName == host) return g_cachedAddress;
    }
    if (host.size() > kPacMaxHostName) return std::nullopt;
    unsigned generation = 0;
    const PacResolver resolve = CurrentResolver(&generation);
    std::optional<std::string> address = LookUp(resolve, host);
    if (!address) return std::nullopt;
    std::lock_guard<std::mutex> hold(g_lock);
    if (generation != g_generation) return address;
    g_cachedName = host;
    g_cachedAddress = *address;
    return address;
}

bool PacHostIsResolvable(const std::string& host) {
    if (host.size() > kPacMaxHostName) return false;
    return LookUp(CurrentResolver(), host).has_value();
}

std::optional<std::string> PacMyIpAddress() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_localDone) return g_localAddress;
    }
    std::optional<std::string> address;
    char name[100] = {};
    if (gethostname(name, sizeof name - 1) == 0) {
        std::string host(name);
        host = host.substr(0, host.find('.'));
        address = PacResolveHost(host);
    }
    // Two threads may ask at once the first time; the first answer stored is kept.
    // A look-up that ran out of time has thrown and settled nothing.
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_localDone) {
        g_localDone = true;
        g_localAddress = address;
    }
    return g_localAddress;
}

std::uint32_t PacAddressValue(const std::string& dotted) {
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        std::uint32_t byte = 0;
        if (at <= dotted.size()) {
            for (; at < dotted.size() && dotted[at] >= '0' && dotted[at] <= '9'; ++at) {
                byte = (byte * 10 + static_cast<std::uint32_t>(dotted[at] - '0')) & 0xFF;
            }
            const std::size_t dot = dotted.find('.', at);
            at = dot == std::string::npos ? dotted.size() + 1 : dot + 1;
        }
        value = (value << 8) | byte;
    }
    return value;
}
