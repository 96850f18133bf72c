#pragma once
// The millisecond ticks the session works with: GetTickCount stamps raw-audio
// frames and opens the detectors' windows, TimeGetTime times the echo analysers'
// levels. Both are the platform's one steady clock, which tests step by hand.

#include <cstdint>

#include "platform/core/tick_clock.h"

namespace v7::media {

inline uint32_t SessionTickCount() { return v7::platform::GetTickCount(); }
inline uint32_t SessionTime() { return v7::platform::TimeGetTime(); }

}  // namespace v7::media
