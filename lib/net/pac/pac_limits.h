#pragma once
// Bounds of one proxy script evaluation: its running time (host look-ups
// included) and the memory the script engine may take for it.

#include <chrono>
#include <cstddef>

// How long one evaluation (the script and its FindProxyForURL call) may run before
// the engine is told to stop it; it then fails with "Evaluate JS script error". A
// host look-up still running when the time is up ends the evaluation the same way.
inline constexpr std::chrono::milliseconds kPacDefaultTimeLimit{3000};

// Changes the bound for evaluations that start afterwards (tests shorten it);
// zero or less restores the default.
void SetPacTimeLimit(std::chrono::milliseconds limit);
[[nodiscard]] std::chrono::milliseconds PacTimeLimit();

// The longest script an evaluation compiles. The engine's compiler never looks
// at the stop request, so its time is bounded by the script's length instead: a
// script this long compiles in a small part of the time bound. Proxy scripts in
// use are a few hundred KiB at most.
inline constexpr std::size_t kPacMaxScriptBytes = std::size_t{4} << 20;

// The memory one evaluation may take: the engine's heap of script objects and
// what the engine allocates besides it (texts, arrays, tables) each stay under
// it. A script that needs more ends with "Evaluate JS script error".
inline constexpr std::size_t kPacDefaultMemoryLimit = std::size_t{64} << 20;
// Smaller bounds would leave no room for the engine's own start-up.
inline constexpr std::size_t kPacMinimumMemoryLimit = std::size_t{4} << 20;

// Changes the memory bound for evaluations that start afterwards; zero restores
// the default, values below the minimum are raised to it.
void SetPacMemoryLimit(std::size_t bytes);
[[nodiscard]] std::size_t PacMemoryLimit();
