#pragma once
// Starting the desktop's helper programs (xdg-mime, xdg-open) and the suite's
// own by argument vector: no shell sees the arguments, and its descriptors
// other than the standard ones are not inherited. A program named without a
// folder is never looked up in the caller's PATH, which whoever started us
// chose: it is the program folder's when that holds one, else the first of a
// fixed list of system folders that does (HelperProgramPath).

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace v7::platform {

// The system folders a helper is looked for in, in this order, after the
// program folder.
inline constexpr const char* kHelperProgramFolders[] = {"/usr/local/bin",  "/usr/bin",  "/bin",
                                                        "/usr/local/sbin", "/usr/sbin", "/sbin"};

// The absolute path of program `name`: a name with a "/" stays as it is; a
// bare name is the program folder's executable of that name, else that of the
// first folder of kHelperProgramFolders that has one. Found once per name and
// program folder for the process; empty when there is none.
[[nodiscard]] std::string HelperProgramPath(const std::string& name);

// The file-mode mask a program started by StartProgramDetached begins with,
// when the caller runs with a tighter one of its own; by default the caller's.
void SetStartedProgramUmask(mode_t mask);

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

// A secret handed to a started program off its command line (which every user
// of the machine reads in /proc): the value is written into a pipe whose read
// end the program inherits as descriptor 3, and the environment variable of
// that name holds "3" (the descriptor, never the value).
struct ProgramSecret {
    std::string strVariable;
    std::string strValue;  // at most kMaxProgramSecret bytes
};
inline constexpr std::size_t kMaxProgramSecret = 4096;

// RunProgramForOutput with the secret on an inherited pipe (below). Nothing
// as well when the secret is too long or its variable name empty or holding "=".
std::optional<ProgramOutput> RunProgramForOutput(const std::vector<std::string>& argv,
                                                 const ProgramSecret& secret,
                                                 std::chrono::milliseconds timeout,
                                                 std::size_t maxOutput);

// StartProgramDetached with the secret on an inherited pipe. False as well
// when the secret is too long or its variable name empty or holding "=".
bool StartProgramDetached(const std::vector<std::string>& argv, const ProgramSecret& secret);

// The started program's side: when the variable names an inherited
// descriptor (a number above 2), its bytes to the end, at most
// kMaxProgramSecret; the descriptor is closed and the variable removed from
// the environment. std::nullopt when the variable is unset, names no readable
// descriptor or the secret is longer.
std::optional<std::string> TakeInheritedSecret(const char* variable);

}  // namespace v7::platform
