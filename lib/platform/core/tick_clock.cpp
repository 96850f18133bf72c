/*
 * Serves a 32-bit millisecond tick from the steady clock, or a value set by hand while a
 * ManualTickClock lives. The switch and the value are shared by the whole process, so the end of
 * one manual clock switches manual time off for every reader.
 */
#include "platform/core/tick_clock.h"

#include <atomic>
#include <chrono>

namespace v7::platform {

namespace {

std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_manualNow{0};

uint32_t SteadyMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeps the low 32 bits, which makes the count wrap.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

uint32_t GetTickCount() { return g_manual.load() ? g_manualNow.load() : SteadyMilliseconds(); }

uint32_t TimeGetTime() { return GetTickCount(); }

ManualTickClock::ManualTickClock(uint32_t start) {
    // Stored before the switch, so a reader that sees manual mode does not get a value left by an
    // earlier clock.
    g_manualNow = start;
    g_manual = true;
}

ManualTickClock::~ManualTickClock() { g_manual = false; }

void ManualTickClock::Set(uint32_t now) { g_manualNow = now; }

void ManualTickClock::Advance(uint32_t ms) { g_manualNow += ms; }

uint32_t ManualTickClock::Now() const { return g_manualNow.load(); }

}  // namespace v7::platform
