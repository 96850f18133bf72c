#pragma once
// What the benchmarks that compare our code with a tool run in the same round
// share: this thread's and this process's CPU time, a program run from its start
// to its exit (its wall and CPU time, peak memory and exit status), the median of
// the rounds and their spread, a whole file read in, the closing ratio lines, the
// `--rounds N` option the benchmarks take, and a program built beside this one.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace v7bench {

inline double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The CPU time of this process so far, user and system, every thread included.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// How a program run ended.
struct ProgramRun {
    bool started = false;  // false when the program could not be forked
    bool ok = false;       // it exited with 0
    int exitStatus = -1;   // its exit status, -1 when it did not exit (a signal)
    double wall = 0;       // seconds from the fork to its exit
    double cpu = 0;        // its CPU time, user and system
    double peakMiB = 0;    // its peak resident memory
};

// Runs a program found in PATH to its exit and measures it as a whole; with
// quiet its standard output goes to /dev/null.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, bool quiet = false) {
    ProgramRun run;
    // What this process has printed goes out before the fork, so that the child has
    // none of it in its copy of the buffers to write again.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        if (quiet) {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDOUT_FILENO);
                close(devNull);
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.started = true;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Runs a program found in PATH to its exit: its CPU time (user and system), or a
// negative time when it did not end with 0.
inline double RunForCpu(const std::vector<std::string>& argv) {
    const ProgramRun run = RunProgram(argv);
    return run.ok ? run.cpu : -1;
}

// Runs a program found in PATH with its output thrown away: its wall time, or a
// negative time when it did not end with 0.
inline double RunForWall(const std::vector<std::string>& argv) {
    const ProgramRun run = RunProgram(argv, true);
    return run.ok ? run.wall : -1;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The rounds' smallest and largest figure, "0.181-0.190", to stand beside their median.
inline std::string Spread(const std::vector<double>& values) {
    if (values.empty()) return "-";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.3f-%.3f", *low, *high);
    return text;
}

// One closing line, "ratio <work> <ours/reference>", then what was compared; "n/a"
// when either side did not run. Every benchmark ends with one line per work and
// measure (wall, CPU), so that runs can be compared by grep.
inline void PrintRatio(const std::string& work, double ours, double reference,
                       const std::string& what) {
    if (ours < 0 || reference <= 0) {
        std::printf("ratio %s n/a  # %s\n", work.c_str(), what.c_str());
        return;
    }
    std::printf("ratio %s %.2f  # %s: %.4g / %.4g\n", work.c_str(), ours / reference, what.c_str(),
                ours, reference);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
}

// Takes "--rounds N" (or "--rounds=N") out of the arguments, so that the positional
// ones read as before; N within [low, high], or `fallback` when the option is not there.
inline int TakeRounds(int& argc, char** argv, int fallback, int low = 1, int high = 50) {
    int rounds = fallback;
    for (int i = 1; i < argc;) {
        int taken = 0;
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[i + 1]);
            taken = 2;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::atoi(argv[i] + 9);
            taken = 1;
        }
        if (taken == 0) {
            ++i;
            continue;
        }
        for (int k = i; k + taken <= argc; ++k) argv[k] = argv[k + taken];
        argc -= taken;
        rounds = std::clamp(rounds, low, high);
    }
    return rounds;
}

// A program built into the folder this benchmark was built into (its helpers that
// run a work as a whole process), or the bare name when this program's path is unknown.
inline std::string BesideThisProgram(const std::string& name) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? name : (self.parent_path() / name).string();
}

}  // namespace v7bench
