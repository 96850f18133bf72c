/*
 * Starts a program through LaunchChild, polls for its end and turns the wait status into one
 * number. Wait reaps the program and stores that number, and the destructor ends a program that
 * Wait has not seen end. The pid stays set afterwards, so it is the stored status that tells an
 * ended program from a running one.
 */
#include "program_run.h"

#include "child_launcher.h"

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace v7test {

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    ChildLaunch launch;
    launch.argv.push_back(program);
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.environment = environment;
    launch.wholeEnvironment = true;
    // Its standard files are the test program's.
    launch.stdinPath.clear();
    std::string error;
    const pid_t pid = LaunchChild(launch, error);
    m_pid = pid > 0 ? pid : 0;
}

ProgramRun::~ProgramRun() {
    // Once a status is stored the pid has been reaped and may belong to another process, so it
    // must not be signalled.
    if (m_pid > 0 && !m_status) EndChild(m_pid, 0);
}

// Looks at least once, which is what lets Running call it with 0. A stored status is returned at
// once by later calls.
std::optional<int> ProgramRun::Wait(int milliseconds) {
    if (m_pid <= 0) return m_status;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!m_status) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            ChildReaped(m_pid);
            // Exit statuses end at 255, so the offset keeps the two apart: exit status 9 gives 9,
            // signal 9 gives 1009.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_status;
}

std::string ProgramRun::Stacks() const {
    if (m_pid <= 0 || m_status) return {};
    // The time limit keeps a stuck gdb from holding up the test for more than about a minute.
    const std::string command = "timeout 60 gdb -batch -nx -p " + std::to_string(m_pid) +
                                " -ex 'thread apply all bt 30' 2>/dev/null";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t read;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), read);
        ::pclose(pipe);
    }
    return text;
}

}  // namespace v7test
