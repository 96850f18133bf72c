#pragma once
// A built program that a test starts with its own arguments and environment
// and waits for; one still running when the object goes is killed.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace v7test {

class ProgramRun {
public:
    // `environment` is the whole environment of the program ("NAME=value").
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The exit status once the program has ended within the time (1000 plus
    // the signal's number when a signal ended it); nothing while it runs.
    std::optional<int> Wait(int milliseconds);
    bool Running() { return !Wait(0).has_value(); }
    // Where each thread of the running program stands (gdb's backtraces), for the message
    // of a test that found it still running when it should have ended; empty when gdb
    // could not attach.
    std::string Stacks() const;

private:
    pid_t m_pid = 0;
    std::optional<int> m_status;
};

}  // namespace v7test
