#pragma once
// Host look-ups of proxy auto-configuration scripts (dnsResolve, isInNet,
// isResolvable, myIpAddress) with the process-wide state they share: a one-entry
// cache of the last name looked up and the local address found on the first
// myIpAddress call. Both are guarded by one lock, so scripts may be evaluated on
// several threads at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// Resolves a host name to the dotted text of its first IPv4 address.
using PacResolver = std::function<std::optional<std::string>(const std::string& host)>;

// Replaces the resolver (an empty one restores the system's, getaddrinfo over
// IPv4). The cache and the local address start afresh, since their answers
// came from the previous resolver. Meant for tests, which answer names themselves.
void SetPacResolver(PacResolver resolver);

// While a scope is active on a thread, the look-ups made on that thread run on a
// worker and are waited for only until the deadline; one that has not answered
// by then throws PacLookupTimeout. Without a scope a look-up runs on the calling
// thread for as long as the resolver takes.
class PacLookupDeadline {
public:
    explicit PacLookupDeadline(std::chrono::steady_clock::time_point deadline);
    ~PacLookupDeadline();
    PacLookupDeadline(const PacLookupDeadline&) = delete;
    PacLookupDeadline& operator=(const PacLookupDeadline&) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> m_previous;
};

struct PacLookupTimeout : std::runtime_error {
    PacLookupTimeout() : std::runtime_error("host look-up still running when the time was up") {}
};

// Names longer than this are never looked up (the longest a DNS name can be).
inline constexpr std::size_t kPacMaxHostName = 255;

// Dotted address text for a host: a text of only digits and dots (the empty text
// too) comes back as it is; the last name looked up comes from the cache;
// anything else is looked up. Nothing when it cannot be resolved. Throws
// PacLookupTimeout (see PacLookupDeadline), as do the two below.
[[nodiscard]] std::optional<std::string> PacResolveHost(const std::string& host);

// Whether the name resolves, asked afresh (no cache, no shortcut for addresses).
[[nodiscard]] bool PacHostIsResolvable(const std::string& host);

// The address of this machine: its host name (cut at the first dot) through
// PacResolveHost, settled by the first call in the process and kept, even when
// that call found nothing.
[[nodiscard]] std::optional<std::string> PacMyIpAddress();

// Dotted text to a 32-bit value, the bytes in the order written: each of the
// first four parts is read as its leading decimal digits (none gives 0) and
// kept to its low 8 bits; missing parts are 0.
[[nodiscard]] std::uint32_t PacAddressValue(const std::string& dotted);
