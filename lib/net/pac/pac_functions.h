#pragma once
// The host and pattern functions of proxy auto-configuration scripts, on
// engine-neutral argument values (the time functions are in pac_time.h). A
// missing argument or one of the wrong type gives false, 0 or nothing; none of
// them fails.

#include <optional>
#include <string>

#include "net/pac/pac_time.h"

// isPlainHostName(host): a text without a dot.
[[nodiscard]] bool PacIsPlainHostName(const PacArgs& args);
// dnsDomainLevels(host): the number of dots.
[[nodiscard]] int PacDnsDomainLevels(const PacArgs& args);
// dnsDomainIs(host, domain): host ends with domain, without regard to ASCII case.
[[nodiscard]] bool PacDnsDomainIs(const PacArgs& args);
// localHostOrDomainIs(host, hostdom): equal without case, or a host without a dot
// equal to the first label of hostdom.
[[nodiscard]] bool PacLocalHostOrDomainIs(const PacArgs& args);
// isResolvable(host)
[[nodiscard]] bool PacIsResolvable(const PacArgs& args);
// dnsResolve(host): the dotted address, or nothing (null to the script).
[[nodiscard]] std::optional<std::string> PacDnsResolve(const PacArgs& args);
// isInNet(host, pattern, mask): host AND mask equals pattern AND mask.
[[nodiscard]] bool PacIsInNet(const PacArgs& args);
// shExpMatch(text, pattern) and regExpMatch(text, pattern): shell expressions.
[[nodiscard]] bool PacShExpMatch(const PacArgs& args);
