#pragma once
// Starting the desktop's helper programs (xdg-mime, xdg-open) by argument
// vector: no shell sees the arguments, the program is looked up in PATH, and
// its descriptors other than the standard ones are not inherited.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace v7::platform {

struct ProgramOutput {
    int nExitCode = -1;  // -1 when the program was killed or ended by a signal
    std::string strOut;  // its standard output, at most the limit given
};

// Runs the program and waits for it, at most `timeout`; past that it and its
// process group are killed and the result is std::nullopt, as when it cannot
// be started. Standard input is /dev/null, standard error is ours; output past
// `maxOutput` bytes is read and dropped.
std::optional<ProgramOutput> RunProgramForOutput(const std::vector<std::string>& argv,
                                                 std::chrono::milliseconds timeout,
                                                 std::size_t maxOutput);

// Starts the program in a session of its own, its standard streams on
// /dev/null, and does not wait for it. False when it cannot be started.
bool StartProgramDetached(const std::vector<std::string>& argv);

}  // namespace v7::platform
