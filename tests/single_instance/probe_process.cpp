/*
 * Starts a child process, collects its standard output through a pipe as whole lines, and ends and
 * reaps it. ReadSome() is where bytes leave the pipe; the waiting methods call it in short steps
 * so that they can watch their deadlines as well. A status of -1000 means the child has not been
 * reaped yet, and Terminate() and Stop() check it before they signal, since a reaped process id
 * may be given to another process.
 */
#include "probe_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd,
            int extraFd, int extraTarget) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Keyed by name, so an entry from env replaces the inherited one instead of standing
        // beside it.
        merged[entry.substr(0, entry.find('='))] = entry;
    }
    for (const auto& entry : env) merged[entry.substr(0, entry.find('='))] = entry;
    std::vector<std::string> envText;
    for (const auto& [name, entry] : merged) envText.push_back(entry);
    std::vector<char*> envp;
    // These pointers lead into the strings of envText, which must not grow or go away before
    // posix_spawn returns.
    for (auto& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 does not inherit close-on-exec, so it survives into the child while
    // the pipe's own descriptors close.
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, extraTarget);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void EndProcess(pid_t pid) {
    // kill treats zero and negative ids as groups of processes, so they must not reach it.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // Up to 100 waits of 20 ms give the child about two seconds to end by itself before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

CProcess::CProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // The parent closes its write end right after this; while it stayed open, reading would never
    // reach the end of the output.
    m_pid = Spawn(argv, env, pipeFds[1], -1, -1);
    ::close(pipeFds[1]);
    m_fdOut = pipeFds[0];
}

CProcess::~CProcess() {
    Terminate();
    if (m_fdOut >= 0) ::close(m_fdOut);
}

void CProcess::Terminate() {
    if (m_pid > 0 && m_nStatus == -1000) {
        EndProcess(m_pid);
        m_nStatus = -1;
    }
}

int CProcess::Stop(std::chrono::milliseconds limit) {
    if (m_pid > 0 && m_nStatus == -1000) ::kill(m_pid, SIGTERM);
    return WaitForExit(limit);
}

bool CProcess::ReadSome(int timeoutMs) {
    if (m_fdOut < 0) return false;
    pollfd entry{m_fdOut, POLLIN, 0};
    // True means only that the pipe is still open, even when nothing arrived in time; false means
    // there is no more to read.
    if (::poll(&entry, 1, timeoutMs) <= 0) return true;
    char buffer[512];
    const ssize_t n = ::read(m_fdOut, buffer, sizeof(buffer));
    if (n <= 0) {
        ::close(m_fdOut);
        m_fdOut = -1;
        return false;
    }
    m_strPartial.append(buffer, static_cast<size_t>(n));
    size_t end;
    // A read can end in the middle of a line: "fir" followed by "st\nse" yields "first" and keeps
    // "se" for the next read.
    while ((end = m_strPartial.find('\n')) != std::string::npos) {
        m_lines.push_back(m_strPartial.substr(0, end));
        m_strPartial.erase(0, end + 1);
    }
    return true;
}

void CProcess::Drain() {
    while (m_fdOut >= 0) {
        pollfd entry{m_fdOut, POLLIN, 0};
        // Polls here first because ReadSome() also returns true when nothing is waiting, which
        // would keep this loop running.
        if (::poll(&entry, 1, 0) <= 0 || !ReadSome(0)) break;
    }
}

int CProcess::WaitForLine(const std::string& line, std::chrono::milliseconds limit, size_t after) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        for (size_t i = after; i < m_lines.size(); ++i) {
            if (m_lines[i] == line) return static_cast<int>(i);
        }
        if (Clock::now() >= deadline || !ReadSome(50)) {
            // Output may have arrived just as the time ran out, so the pipe is emptied and the
            // lines are searched once more.
            Drain();
            for (size_t i = after; i < m_lines.size(); ++i) {
                if (m_lines[i] == line) return static_cast<int>(i);
            }
            return -1;
        }
    }
}

int CProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (m_nStatus != -1000) return m_nStatus;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // A child ended by a signal has no exit code and is reported as -1.
            m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            Drain();
            return m_nStatus;
        }
        // Reading while waiting keeps the child from blocking on a full pipe. Once the pipe has
        // closed ReadSome() returns at once, so the sleep prevents a busy loop.
        if (!ReadSome(20)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1000;
}
