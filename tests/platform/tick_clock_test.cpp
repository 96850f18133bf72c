// The millisecond ticks: the steady clock by default, a manual clock while one lives.

#include <gtest/gtest.h>

#include "platform/core/tick_clock.h"

namespace {

using v7::platform::GetTickCount;
using v7::platform::ManualTickClock;
using v7::platform::TimeGetTime;

TEST(TickClock, AManualClockStandsInForTheSteadyOneWhileItLives) {
    const uint32_t before = GetTickCount();
    {
        ManualTickClock clock(0xFFFFFFF0u);
        EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
        EXPECT_EQ(TimeGetTime(), 0xFFFFFFF0u);
        clock.Advance(0x20);  // wraps as the system tick does
        EXPECT_EQ(GetTickCount(), 0x10u);
        clock.Set(1234);
        EXPECT_EQ(TimeGetTime(), 1234u);
        EXPECT_EQ(clock.Now(), 1234u);
    }
    // The steady clock again: it has not gone back since before.
    const uint32_t after = GetTickCount();
    EXPECT_LT(after - before, 60000u);
    EXPECT_LE(TimeGetTime() - after, 60000u);
}

}  // namespace
