#pragma once
// The slide-show companion's calls answered by a test's stand-in in place of
// libslidebridge.so.

#include "slide_bridge/slide_bridge.h"

struct SlideBridgeTestAccess {
    // Null returns to the library.
    static void SetStandIn(const SlideBridgeFunctions* functions) {
        SlideBridge::SetStandIn(functions);
    }
};
