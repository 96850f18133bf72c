#pragma once
// The millisecond ticks of the system: GetTickCount and TimeGetTime both read one
// steady clock (milliseconds since an arbitrary start, wrapping at 2^32 as the
// system tick count does). A test replaces it with a manual clock for as long as
// a ManualTickClock lives, and steps it by hand: code that stamps frames or
// measures windows then runs on the test's time and never waits for real time.

#include <cstdint>

namespace v7::platform {

// The tick count of the moment, in milliseconds.
uint32_t GetTickCount();
// The multimedia timer's time; the same clock as GetTickCount.
uint32_t TimeGetTime();

// While one lives, both ticks read its value instead of the steady clock. One at a
// time; the value may be read from any thread while the test steps it.
class ManualTickClock {
public:
    explicit ManualTickClock(uint32_t start);
    ~ManualTickClock();
    ManualTickClock(const ManualTickClock&) = delete;
    ManualTickClock& operator=(const ManualTickClock&) = delete;

    void Set(uint32_t now);
    void Advance(uint32_t ms);
    uint32_t Now() const;
};

}  // namespace v7::platform
