#include "platform/process/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "v7_common/program_dir.h"

extern char** environ;

namespace v7::platform {

namespace {

std::atomic<int> g_nStartedUmask{-1};  // -1: the caller's own
constexpr int kSecretDescriptor = 3;

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string FindHelper(const std::string& programDir, const std::string& name) {
    if (!programDir.empty() && IsExecutableFile(programDir + "/" + name))
        return programDir + "/" + name;
    for (const char* folder : kHelperProgramFolders) {
        const std::string path = std::string(folder) + "/" + name;
        if (IsExecutableFile(path)) return path;
    }
    return std::string();
}

// argv with its program as an absolute path; empty when it cannot be found.
std::vector<std::string> Resolved(const std::vector<std::string>& argv) {
    if (argv.empty()) return {};
    std::vector<std::string> resolved = argv;
    resolved[0] = HelperProgramPath(argv[0]);
    if (resolved[0].empty()) return {};
    return resolved;
}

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
    // Closes every descriptor from `first` up: what a library opened without
    // close-on-exec is not the program's to inherit.
    bool CloseFrom(int first) {
        m_bOk = m_bOk && ::posix_spawn_file_actions_addclosefrom_np(&m_actions, first) == 0;
        return m_bOk;
    }

    // The child's process id, or -1. envp null: our environment.
    pid_t Spawn(const std::vector<std::string>& argv, char* const* envp = nullptr) {
        if (!m_bOk || argv.empty()) return -1;
        std::vector<char*> pointers = ArgumentPointers(argv);
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0].c_str(), &m_actions, &m_attr, pointers.data(),
                          envp != nullptr ? envp : environ) != 0) {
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

std::string HelperProgramPath(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find('/') != std::string::npos) return name;
    static std::mutex s_mutex;
    static std::map<std::pair<std::string, std::string>, std::string>
        s_found;  // guarded by s_mutex
    const std::string programDir = v7::common::GetProgramDir();
    const std::lock_guard<std::mutex> lock(s_mutex);
    const auto key = std::make_pair(programDir, name);
    const auto known = s_found.find(key);
    if (known != s_found.end()) return known->second;
    const std::string path = FindHelper(programDir, name);
    s_found.emplace(key, path);
    return path;
}

void SetStartedProgramUmask(mode_t mask) { g_nStartedUmask = static_cast<int>(mask & 0777); }

namespace {

// A pipe whose read end holds the whole secret, written and closed before the
// start (it fits the pipe's buffer); -1 when it cannot be made.
int SecretPipe(const std::string& value) {
    int secretPipe[2];
    if (::pipe2(secretPipe, O_CLOEXEC) != 0) return -1;
    size_t done = 0;
    while (done < value.size()) {
        const ssize_t n = ::write(secretPipe[1], value.data() + done, value.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(secretPipe[1]);
    if (done != value.size()) {
        ::close(secretPipe[0]);
        return -1;
    }
    return secretPipe[0];
}

bool SecretUsable(const ProgramSecret& secret) {
    return !secret.strVariable.empty() && secret.strVariable.find('=') == std::string::npos &&
           secret.strValue.size() <= kMaxProgramSecret;
}

// Our environment without the variable, and the variable naming the
// descriptor; the entry text lives in `entry`.
std::vector<char*> SecretEnvironment(const std::string& variable, std::string* entry) {
    const std::string prefix = variable + "=";
    *entry = prefix + std::to_string(kSecretDescriptor);
    std::vector<char*> envp;
    for (char** at = environ; at != nullptr && *at != nullptr; ++at) {
        if (std::strncmp(*at, prefix.c_str(), prefix.size()) != 0) envp.push_back(*at);
    }
    envp.push_back(const_cast<char*>(entry->c_str()));
    envp.push_back(nullptr);
    return envp;
}

std::optional<ProgramOutput> RunWaiting(const std::vector<std::string>& argvGiven,
                                        std::chrono::milliseconds timeout, std::size_t maxOutput,
                                        const ProgramSecret* secret) {
    if (secret != nullptr && !SecretUsable(*secret)) return std::nullopt;
    const std::vector<std::string> argv = Resolved(argvGiven);
    if (argv.empty()) return std::nullopt;
    int secretFd = -1;
    std::string entry;
    std::vector<char*> envp;
    if (secret != nullptr) {
        secretFd = SecretPipe(secret->strValue);
        if (secretFd < 0) return std::nullopt;
        envp = SecretEnvironment(secret->strVariable, &entry);
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (secretFd >= 0) ::close(secretFd);
        return std::nullopt;
    }
    pid_t pid = -1;
    {
        CSpawnSetup setup;
        // Its own process group, so that a script's children go with it on a time-out.
        setup.SetFlags(POSIX_SPAWN_SETPGROUP);
        setup.OpenNull(STDIN_FILENO, O_RDONLY);
        setup.Dup(pipeFds[1], STDOUT_FILENO);
        // A descriptor duplicated onto itself loses its close-on-exec flag.
        if (secretFd >= 0) setup.Dup(secretFd, kSecretDescriptor);
        setup.CloseFrom(secretFd >= 0 ? kSecretDescriptor + 1 : STDERR_FILENO + 1);
        pid = setup.Spawn(argv, secretFd >= 0 ? envp.data() : nullptr);
    }
    ::close(pipeFds[1]);
    if (secretFd >= 0) ::close(secretFd);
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

}  // namespace

std::optional<ProgramOutput> RunProgramForOutput(const std::vector<std::string>& argv,
                                                 std::chrono::milliseconds timeout,
                                                 std::size_t maxOutput) {
    return RunWaiting(argv, timeout, maxOutput, nullptr);
}

std::optional<ProgramOutput> RunProgramForOutput(const std::vector<std::string>& argv,
                                                 const ProgramSecret& secret,
                                                 std::chrono::milliseconds timeout,
                                                 std::size_t maxOutput) {
    return RunWaiting(argv, timeout, maxOutput, &secret);
}

namespace {

// Closes the descriptors from `first` up, but `keep`; in a child between
// fork and exec, so only system calls. `limit` bounds the loop where the
// kernel has no close_range.
void CloseDescriptorsFrom(int first, int keep, int limit) {
    auto closeRange = [limit](int from, int to) {
        if (from > to) return;
        if (::close_range(static_cast<unsigned>(from), static_cast<unsigned>(to), 0) == 0) return;
        for (int fd = from; fd <= to && fd < limit; ++fd) ::close(fd);
    };
    closeRange(first, keep - 1);
    closeRange(keep + 1, INT_MAX);
}

// The detached start; `secretFd` (-1: none) becomes descriptor 3 of the
// program and `envp` its environment. No other descriptor above the standard
// ones reaches it.
bool StartDetached(const std::vector<std::string>& argv, int secretFd, char* const* envp) {
    const int startedUmask = g_nStartedUmask;
    struct rlimit files {};
    const int limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 1048576
                          ? static_cast<int>(files.rlim_cur)
                          : 1048576;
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
        if (startedUmask >= 0) ::umask(static_cast<mode_t>(startedUmask));
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &byDefault, nullptr);
        int reportFd = report[1];
        if (secretFd >= 0) {
            if (reportFd == kSecretDescriptor) reportFd = ::fcntl(reportFd, F_DUPFD_CLOEXEC, 4);
            if (secretFd == kSecretDescriptor) {
                ::fcntl(secretFd, F_SETFD, 0);
            } else {
                ::dup2(secretFd, kSecretDescriptor);  // the copy is inherited
            }
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            if (null > STDERR_FILENO) ::close(null);
        }
        // The report pipe stays until exec closes it.
        CloseDescriptorsFrom(secretFd >= 0 ? kSecretDescriptor + 1 : STDERR_FILENO + 1, reportFd,
                             limit);
        ::execve(pointers[0], pointers.data(), envp);
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(reportFd, &error, sizeof error);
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

}  // namespace

bool StartProgramDetached(const std::vector<std::string>& argvGiven) {
    const std::vector<std::string> argv = Resolved(argvGiven);
    if (argv.empty()) return false;
    return StartDetached(argv, -1, environ);
}

bool StartProgramDetached(const std::vector<std::string>& argvGiven, const ProgramSecret& secret) {
    if (!SecretUsable(secret)) return false;
    const std::vector<std::string> argv = Resolved(argvGiven);
    if (argv.empty()) return false;
    // The whole secret fits the pipe's buffer: written and closed before the
    // start, the program reads it to its end whenever it likes.
    const int secretFd = SecretPipe(secret.strValue);
    if (secretFd < 0) return false;
    std::string entry;
    std::vector<char*> envp = SecretEnvironment(secret.strVariable, &entry);
    const bool started = StartDetached(argv, secretFd, envp.data());
    ::close(secretFd);
    return started;
}

std::optional<std::string> TakeInheritedSecret(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr) return std::nullopt;
    const std::string number = value;
    ::unsetenv(variable);
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int fd = std::stoi(number);
    if (fd <= STDERR_FILENO || ::fcntl(fd, F_GETFD) < 0) return std::nullopt;
    std::string secret;
    char buffer[1024];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        secret.append(buffer, static_cast<size_t>(n));
        if (secret.size() > kMaxProgramSecret) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return secret;
}

}  // namespace v7::platform
