#include "platform/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace v7::platform {

namespace {

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The spawn attributes and file actions of one start, released with the object.
class CSpawnSetup {
public:
    CSpawnSetup() {
        m_bOk = ::posix_spawnattr_init(&m_attr) == 0;
        m_bOk = ::posix_spawn_file_actions_init(&m_actions) == 0 && m_bOk;
        // The child starts with the default signal handling and an empty mask.
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        m_bOk = m_bOk && ::posix_spawnattr_setsigdefault(&m_attr, &all) == 0 &&
                ::posix_spawnattr_setsigmask(&m_attr, &none) == 0;
    }
    ~CSpawnSetup() {
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attr);
    }
    CSpawnSetup(const CSpawnSetup&) = delete;
    CSpawnSetup& operator=(const CSpawnSetup&) = delete;

    bool SetFlags(short flags) {
        m_bOk = m_bOk && ::posix_spawnattr_setflags(
                             &m_attr, flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
        return m_bOk;
    }
    bool OpenNull(int fd, int mode) {
        m_bOk =
            m_bOk && ::posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", mode, 0) == 0;
        return m_bOk;
    }
    bool Dup(int from, int to) {
        m_bOk = m_bOk && ::posix_spawn_file_actions_adddup2(&m_actions, from, to) == 0;
        return m_bOk;
    }

    // The child's process id, or -1.
    pid_t Spawn(const std::vector<std::string>& argv) {
        if (!m_bOk || argv.empty()) return -1;
        std::vector<char*> pointers = ArgumentPointers(argv);
        pid_t pid = -1;
        if (::posix_spawnp(&pid, argv[0].c_str(), &m_actions, &m_attr, pointers.data(), environ) !=
            0) {
            return -1;
        }
        return pid;
    }

private:
    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_bOk = false;
};

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::optional<ProgramOutput> RunProgramForOutput(const std::vector<std::string>& argv,
                                                 std::chrono::milliseconds timeout,
                                                 std::size_t maxOutput) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    pid_t pid = -1;
    {
        CSpawnSetup setup;
        // Its own process group, so that a script's children go with it on a time-out.
        setup.SetFlags(POSIX_SPAWN_SETPGROUP);
        setup.OpenNull(STDIN_FILENO, O_RDONLY);
        setup.Dup(pipeFds[1], STDOUT_FILENO);
        pid = setup.Spawn(argv);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }

    ProgramOutput result;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd waitFor{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline is checked above
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // every writer closed its end
        const size_t room = maxOutput - std::min(maxOutput, result.strOut.size());
        result.strOut.append(buffer, std::min(room, static_cast<size_t>(n)));
    }
    ::close(pipeFds[0]);
    if (timedOut) ::kill(-pid, SIGKILL);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return std::nullopt;
    result.nExitCode = ExitCodeOf(status);
    return result;
}

bool StartProgramDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // Two forks, so that the program is nobody's child here and leaves no
    // zombie behind however long the caller runs. The grandchild writes its
    // errno into the pipe when exec fails; a pipe that closes empty means the
    // program runs.
    std::vector<char*> pointers = ArgumentPointers(argv);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(report[0]);
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &byDefault, nullptr);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (null > STDERR_FILENO) ::close(null);
        }
        ::execvp(pointers[0], pointers.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace v7::platform
