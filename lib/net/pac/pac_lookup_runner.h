#pragma once
// Runs host look-ups on a few worker threads, so that a script's evaluation can
// stop waiting for one when its time is up: a name server that never answers
// must not hold a request beyond the evaluation's bound. A look-up given up on
// goes on on its worker (the system's resolver cannot be interrupted); its
// answer is dropped.

#include <chrono>
#include <optional>
#include <string>

#include "net/pac/pac_host_lookup.h"

// Workers started at most; while all are busy with slow look-ups, new ones wait
// in a queue of at most kPacMaxQueuedLookups (beyond that they fail at once).
inline constexpr int kPacMaxLookupWorkers = 16;
inline constexpr std::size_t kPacMaxQueuedLookups = 64;

struct PacLookupOutcome {
    bool finished = false;               // false: the deadline came first
    std::optional<std::string> address;  // the resolver's answer, when finished
};

// Calls resolve(host) on a worker and waits for it until `deadline`.
[[nodiscard]] PacLookupOutcome RunPacLookup(const PacResolver& resolve, const std::string& host,
                                            std::chrono::steady_clock::time_point deadline);
