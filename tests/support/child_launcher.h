// Every process a test starts: servers, proxies, screens, helper programs and the programs
// under test. A launched child ends when the test program ends, however it ends:
// - it runs in a process group of its own, which EndChild ends as a whole (helpers included);
// - it is started through child_guard, which asks the kernel for SIGTERM when its parent
//   ends (the parent is the thread that started it: start children from a thread that lives as
//   long as they do);
// - a test program's main calls EndWithParent, so that the program ends when ctest does, and on
//   SIGTERM, SIGINT or SIGHUP ends its children's groups before it goes.
// The run's tag (V7_RUN_TAG, set by scripts/test) is passed to every child, so that a run can
// find what it left behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace v7test {

struct ChildLaunch {
    // argv[0] is a path, or a name looked up in PATH (and /usr/sbin, /sbin).
    std::vector<std::string> argv;
    // Entries "NAME=value" over the test program's own environment...
    std::vector<std::string> environment;
    // ...or, when set, the child's whole environment.
    bool wholeEnvironment = false;
    // Names left out of the inherited environment.
    std::vector<std::string> unset;
    // Standard input: this file, or inherited when empty.
    std::string stdinPath = "/dev/null";
    // Standard output: this descriptor when given, else appended to stdoutPath when given, else
    // inherited.
    int stdoutFd = -1;
    std::string stdoutPath;
    // Standard error: appended to stderrPath when given, else standard output when
    // stderrToStdout, else inherited.
    std::string stderrPath;
    bool stderrToStdout = false;
    // Further descriptors: (descriptor of the test program, number in the child).
    std::vector<std::pair<int, int>> extraFds;
    std::string workDir;
};

// The full path of a program found in PATH (or in /usr/sbin, /sbin), or empty.
std::string FindProgram(const std::string& name);

// Why `unshare -rm` (a mount namespace inside a user namespace, for a tmpfs of a test's own)
// cannot run here, or empty when it can: it is missing, or the kernel refuses user
// namespaces to this process (inside a chroot, for one).
std::string WhyNoPrivateMounts();

// Starts the child; its pid, or -1 with `error` set.
pid_t LaunchChild(const ChildLaunch& launch, std::string& error);

// Ends a launched child and its process group: SIGTERM, SIGKILL after `graceMs`, then reaps
// it. Its wait status, or -1 when it was not running.
int EndChild(pid_t pid, int graceMs = 2000);

// The owner reaped the child itself (waitpid): call at once after the reap. What the child left
// running in its group ends now, and the test program no longer ends the group.
void ChildReaped(pid_t pid);

// For the main of a test program: see the top of this file.
void EndWithParent();

}  // namespace v7test
