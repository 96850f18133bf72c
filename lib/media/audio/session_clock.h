#pragma once
// The millisecond tick the session stamps its raw-audio frames with: the steady
// clock, wrapping at 2^32 as the system tick count does.

#include <chrono>
#include <cstdint>

namespace v7::media {

inline uint32_t SessionTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace v7::media
