#pragma once
// Puts the PAC functions on a script's global object. Internal to the transfer
// library: only its evaluation includes the script engine's headers.

#include <jsapi.h>

// Defines weekdayRange, dateRange, timeRange, isPlainHostName, dnsDomainLevels,
// dnsDomainIs, localHostOrDomainIs, isResolvable, dnsResolve, isInNet,
// myIpAddress, regExpMatch and shExpMatch on `global`.
[[nodiscard]] bool DefinePacFunctions(JSContext* cx, JS::HandleObject global);
