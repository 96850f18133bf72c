/*
 * Hands out the clock by reference through a replaceable pointer, null standing for the built-in
 * one, so a swap shows at the next call.
 */
#include "controls/slider_clock.h"

#include <chrono>

long long SliderClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
SliderClock g_steadyClock;
SliderClock* g_pClock = nullptr;
}  // namespace

SliderClock& GetSliderClock() { return g_pClock ? *g_pClock : g_steadyClock; }

void SetSliderClock(SliderClock* clock) { g_pClock = clock; }
