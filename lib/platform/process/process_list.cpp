/*
 * Reads /proc to list processes and to judge whether one is gone, and ends a process in two
 * stages. EndProcess sends SIGTERM, polls through WaitGone, then repeats the pattern with SIGKILL.
 * IsGone is the single test behind these steps, so a zombie counts as ended wherever the code
 * asks.
 */
#include "platform/process/process_list.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace v7::platform {

namespace {

// Gone, or a zombie waiting for its parent.
bool IsGone(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself contain ')', so the last one ends it:
    // in "42 (a) b) Z 1" rfind gives 8, and index 10 holds the state letter Z.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool WaitGone(pid_t pid, int timeoutMs) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Tested before the clock, so a zero or negative time-out still gets one check.
        if (IsGone(pid)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::vector<ProcessEntry> SnapshotProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* folder = ::opendir("/proc");
    if (folder == nullptr) return processes;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries such as "self" whose names are not entirely a positive number.
        if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
        ProcessEntry process;
        process.nPid = static_cast<pid_t>(pid);
        char path[PATH_MAX];
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        const ssize_t length = ::readlink(link.c_str(), path, sizeof(path) - 1);
        // readlink writes no terminating zero, so the length it returns bounds the string. On
        // failure the entry stays, with an empty path.
        if (length > 0) process.strExecutable.assign(path, static_cast<size_t>(length));
        processes.push_back(std::move(process));
    }
    ::closedir(folder);
    std::sort(processes.begin(), processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.nPid < b.nPid; });
    return processes;
}

bool EndProcess(pid_t pid, int timeoutMs) {
    // kill() takes zero and negative ids as process groups, so they must not get through.
    if (pid <= 0 || pid == ::getpid()) return false;
    if (IsGone(pid)) return true;
    if (::kill(pid, SIGTERM) != 0 && errno == ESRCH) return true;
    // A SIGTERM that failed for another reason than ESRCH still waits here, so a call can last
    // about twice `timeoutMs`.
    if (WaitGone(pid, timeoutMs)) return true;
    if (::kill(pid, SIGKILL) != 0 && errno == ESRCH) return true;
    return WaitGone(pid, timeoutMs);
}

}  // namespace v7::platform
