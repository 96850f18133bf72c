/*
 * Starts child processes through child_guard, each leading a process group of its own, and ends
 * such a group as a whole. LaunchChild builds the arguments and environment, spawns the guard and
 * records the group in a fixed table. EndChild or ChildReaped must follow for each child, since
 * they take the group out of the table again. EndWithParent installs the signal handler that reads
 * this table when the test program itself is told to end.
 */
#include "child_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "test_paths.h"

extern char** environ;

namespace v7test {
namespace {

// The process groups of the children still running, for the end-of-program signal handler:
// fixed slots read and written atomically, since a handler may not lock or allocate.
constexpr int kMaxChildren = 512;
std::atomic<pid_t> g_groups[kMaxChildren];

// A slot holding 0 is free. The exchange succeeds for one thread only, so two launches at once get
// different slots. With all 512 taken, the group is not recorded and the signal handler does not
// reach it.
void Remember(pid_t group) {
    for (auto& slot : g_groups) {
        // Set afresh for each slot, because a failed exchange overwrites it with the group found
        // there.
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group)) return;
    }
}

void Forget(pid_t group) {
    for (auto& slot : g_groups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

// A negative number addresses a whole group; 0 is skipped, as it would mean the test program's
// own. The raised signal stays blocked until the handler returns, then ends the program by
// default, so its parent sees the real cause.
extern "C" void EndChildrenAndGo(int signal) {
    for (auto& slot : g_groups) {
        const pid_t group = slot.load();
        if (group > 0) ::kill(-group, SIGTERM);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

bool Listed(const std::vector<std::string>& entries, const std::string& name) {
    for (const auto& entry : entries) {
        if (NameOf(entry) == name) return true;
    }
    return false;
}

// Inherited names that the launch sets or unsets are dropped first, so its own entries do not
// stand beside a second value. `unset` filters only what is inherited: a name in both lists ends
// up set.
std::vector<std::string> Environment(const ChildLaunch& launch) {
    std::vector<std::string> entries;
    if (!launch.wholeEnvironment) {
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = NameOf(entry);
            if (!Listed(launch.environment, name) && !Listed(launch.unset, name))
                entries.push_back(entry);
        }
    }
    entries.insert(entries.end(), launch.environment.begin(), launch.environment.end());
    // The run's tag goes everywhere, a whole environment included.
    if (const char* tag = std::getenv("V7_RUN_TAG"); tag && !Listed(entries, "V7_RUN_TAG")) {
        // Naming the tag in `unset` does not keep it out, while a value that the launch gives
        // itself stays.
        entries.push_back(std::string("V7_RUN_TAG=") + tag);
    }
    return entries;
}

// The pointers lead into the strings' own buffers, so `texts` must stay alive and unchanged until
// the spawn. The closing null marks the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // A shell takes an empty PATH entry as the current folder; here it is passed over.
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string WhyNoPrivateMounts() {
    const std::string unshare = FindProgram("unshare");
    if (unshare.empty()) return "unshare is not installed";
    ChildLaunch launch;
    // Tried for real with a command that does nothing: exit status 0 means the mounts are allowed.
    launch.argv = {unshare, "-rm", "true"};
    launch.stdoutPath = "/dev/null";
    launch.stderrPath = "/dev/null";
    std::string error;
    const pid_t pid = LaunchChild(launch, error);
    if (pid < 0) return "unshare could not be started: " + error;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildReaped(pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return "unshare -rm is refused here (no user namespaces for this process, as in a chroot)";
}

pid_t LaunchChild(const ChildLaunch& launch, std::string& error) {
    if (launch.argv.empty()) {
        error = "no program given";
        return -1;
    }
    // Resolved here because the guard needs a full path, and so that an unknown name is an error
    // at once. If the guard itself fails to start the program, the launch still succeeds and the
    // child exits with 127.
    const std::string program = FindProgram(launch.argv[0]);
    if (program.empty()) {
        error = "cannot start " + launch.argv[0] + ": not found";
        return -1;
    }
    const std::string guard = TestProgramDir() + "/child_guard";
    // For {"sleep", "5"} this gives: child_guard, the test program's pid, /usr/bin/sleep, 5.
    std::vector<std::string> args{guard, std::to_string(::getpid()), program};
    args.insert(args.end(), launch.argv.begin() + 1, launch.argv.end());
    std::vector<std::string> env = Environment(launch);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    // The child carries these actions out in the order they are added. Standard output is set
    // before standard error may copy it, and the folder changes last, so relative output paths
    // count from the test program's folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.stdinPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, launch.stdinPath.c_str(), O_RDONLY,
                                         0);
    }
    if (launch.stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, launch.stdoutFd, STDOUT_FILENO);
    } else if (!launch.stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    if (!launch.stderrPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, launch.stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
    } else if (launch.stderrToStdout) {
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    for (const auto& [from, to] : launch.extraFds)
        posix_spawn_file_actions_adddup2(&actions, from, to);
    if (!launch.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is why -pid reaches the whole
    // group later.
    posix_spawnattr_setpgroup(&attr, 0);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, guard.c_str(), &actions, &attr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = "cannot start " + launch.argv[0] + " through " + guard + ": " + std::strerror(rc);
        return -1;
    }
    Remember(pid);
    return pid;
}

int EndChild(pid_t pid, int graceMs) {
    // Negating 0 would signal the test program's own group.
    if (pid <= 0) return -1;
    ::kill(-pid, SIGTERM);
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!ended) {
        // Gives 0 while the child still runs, so it is polled every 20 ms until the grace time is
        // over; a grace of 0 allows one look.
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got < 0 && errno == ECHILD) {
            // Reaped elsewhere: its number may already belong to another process.
            Forget(pid);
            return -1;
        }
        ended = got == pid;
        if (ended || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(-pid, SIGKILL);
        // May block, as SIGKILL cannot be caught or ignored.
        ended = ::waitpid(pid, &status, 0) == pid;
    }
    // Helpers of the child left in its group go with it.
    ::kill(-pid, SIGKILL);
    Forget(pid);
    return ended ? status : -1;
}

void ChildReaped(pid_t pid) {
    if (pid <= 0) return;
    // Called at once after the reap, while the group's number cannot have been given to another.
    ::kill(-pid, SIGKILL);
    Forget(pid);
}

void EndWithParent() {
    // Read before the request: if the parent ends in between, the child is adopted and the second
    // getppid differs.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that ended before the request is not noticed by the kernel.
    if (::getppid() != parent) std::_Exit(125);
    struct sigaction action {};
    action.sa_handler = EndChildrenAndGo;
    sigemptyset(&action.sa_mask);
    // Children do not inherit this handler, because exec sets caught signals back to their
    // default.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace v7test
