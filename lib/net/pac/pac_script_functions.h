#pragma once
// Puts the PAC functions on a script's global object. Internal to the transfer
// library: only its evaluation includes the script engine's headers.

#include "net/pac/script_engine_headers.h"

// Defines weekdayRange, dateRange, timeRange, isPlainHostName, dnsDomainLevels,
// dnsDomainIs, localHostOrDomainIs, isResolvable, dnsResolve, isInNet,
// myIpAddress, regExpMatch and shExpMatch on `global`.
[[nodiscard]] bool DefinePacFunctions(JSContext* cx, JS::HandleObject global);

// Whether a host look-up of a PAC function on this thread ran out of time since
// the last reset; such a look-up stops the script without a catchable exception.
[[nodiscard]] bool PacLookupTimedOut();
void ResetPacLookupTimedOut();
