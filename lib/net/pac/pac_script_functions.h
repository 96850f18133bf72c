#pragma once
// Puts the PAC functions on a script's global object. Internal to the transfer
// library: only its evaluation includes the script engine's headers.

#include "net/pac/script_engine_headers.h"

// The PAC functions weekdayRange, dateRange, timeRange, isPlainHostName,
// dnsDomainLevels, dnsDomainIs, localHostOrDomainIs, isResolvable, dnsResolve,
// isInNet, myIpAddress, regExpMatch and shExpMatch are defined on a global as a
// script first names them (the global class's resolve hook calls this), the way
// the engine defines its standard classes: a script sees them as if they had
// been there from the start, and a global makes only the few a script uses.
// Defines the function `id` names on `global` unless the global has defined it
// once already; `resolved` tells whether it did.
[[nodiscard]] bool ResolvePacFunction(JSContext* cx, JS::HandleObject global, JS::HandleId id,
                                      bool* resolved);
// Adds the names of the functions not defined on `global` yet, for a listing of
// its properties (they are not enumerable, so a for-in loop does not ask).
[[nodiscard]] bool ListPacFunctions(JSContext* cx, JS::HandleObject global,
                                    JS::MutableHandleIdVector properties);

// Whether a host look-up of a PAC function on this thread ran out of time since
// the last reset; such a look-up stops the script without a catchable exception.
[[nodiscard]] bool PacLookupTimedOut();
void ResetPacLookupTimedOut();
