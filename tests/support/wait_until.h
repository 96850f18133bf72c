#pragma once
// A wait on a condition another thread or process brings about: polled with a
// deadline, never a bare sleep.

#include <chrono>
#include <thread>

namespace v7test {

// Polls `ready` every 2 ms until it holds or `limitMs` passes.
template <typename Ready>
bool WaitUntil(Ready ready, int limitMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace v7test
