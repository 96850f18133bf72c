#pragma once
// Bounds of one proxy script evaluation besides the engine's 8 MiB memory limit.

#include <chrono>

// How long one evaluation (the script and its FindProxyForURL call) may run before
// the engine is told to stop it; it then fails with "Evaluate JS script error".
inline constexpr std::chrono::milliseconds kPacDefaultTimeLimit{3000};

// Changes the bound for evaluations that start afterwards (tests shorten it);
// zero or less restores the default.
void SetPacTimeLimit(std::chrono::milliseconds limit);
[[nodiscard]] std::chrono::milliseconds PacTimeLimit();
