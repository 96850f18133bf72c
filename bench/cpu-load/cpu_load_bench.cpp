// The load chart's figures beside sysstat's: this process's load (one thread
// of its own keeps a core busy) as the chart's source reads it, beside
// `pidstat -p PID 1` (its %CPU over the processor count), and the machine's,
// beside `mpstat 1` (100 - %idle - %iowait), while `stress-ng --cpu N` loads
// the machine with N = 0, 1 and all cores. Each figure is the mean of the
// run's one-second samples; with several rounds each load runs that many times
// and every figure is the median of its runs. Both pairs should lie within 5 points.
//
//   bench_cpu_load [--rounds N] [seconds per run]   (default 1 round, at most 20)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"
#include "platform/process/cpu_times.h"

namespace {

// A program found in PATH, its output read through a pipe, in the C locale.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Start(const std::vector<std::string>& argv, bool keepOutput) {
    Child child;
    int pipeFds[2] = {-1, -1};
    if (keepOutput && ::pipe(pipeFds) != 0) return child;
    std::fflush(stdout);  // the child would print what is buffered again
    child.pid = ::fork();
    if (child.pid == 0) {
        ::setenv("LC_ALL", "C", 1);
        ::setenv("S_TIME_FORMAT", "ISO", 1);
        if (keepOutput) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        } else {
            std::freopen("/dev/null", "w", stdout);
        }
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    if (keepOutput) {
        ::close(pipeFds[1]);
        child.out = pipeFds[0];
    }
    return child;
}

// Waits for the child's end; its whole output.
std::string Finish(Child& child) {
    std::string text;
    if (child.out >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(child.out, buffer, sizeof(buffer))) > 0)
            text.append(buffer, static_cast<size_t>(n));
        ::close(child.out);
    }
    int status = 0;
    if (child.pid > 0) ::waitpid(child.pid, &status, 0);
    return text;
}

// The value under `column` in the "Average:" line of sysstat's output (the
// header line before it names the columns); NAN without one.
double AverageColumn(const std::string& text, const std::string& column) {
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;) fields.push_back(w);
        if (fields.empty()) continue;
        bool named = false;
        for (const std::string& f : fields) named = named || f == column;
        if (named && fields[0] != "Average:") header = fields;
        if (fields[0] != "Average:" || header.empty()) continue;
        // The time column of the header stands where "Average:" is.
        for (size_t i = 0; i < header.size() && i < fields.size(); ++i)
            if (header[i] == column) return std::atof(fields[i].c_str());
    }
    return NAN;
}

struct Round {
    int stressors = 0;
    double ownOurs = 0, ownPidstat = NAN;
    double allOurs = 0, allMpstat = NAN;
};

Round Run(int stressors, int seconds, int processors) {
    Round round;
    round.stressors = stressors;
    const std::string count = std::to_string(seconds);
    Child stress;
    if (stressors > 0)
        stress = Start({"stress-ng", "--cpu", std::to_string(stressors), "--timeout",
                        std::to_string(seconds + 3) + "s"},
                       false);
    // The stressors settle before anything is measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Child pidstat = Start({"pidstat", "-p", std::to_string(::getpid()), "1", count}, true);
    Child mpstat = Start({"mpstat", "1", count}, true);
    v7::platform::CpuLoadMeter meter;
    meter.Sample();
    double own = 0, all = 0;
    for (int s = 0; s < seconds; ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const v7::platform::CpuLoadMeter::Loads loads = meter.Sample();
        own += loads.nOwn;
        all += loads.nMachine;
    }
    round.ownOurs = own / seconds;
    round.allOurs = all / seconds;
    const std::string pidText = Finish(pidstat);
    const std::string mpText = Finish(mpstat);
    if (stress.pid > 0) {
        ::kill(stress.pid, SIGTERM);
        Finish(stress);
    }
    round.ownPidstat = AverageColumn(pidText, "%CPU") / processors;
    round.allMpstat = 100.0 - AverageColumn(mpText, "%idle") - AverageColumn(mpText, "%iowait");
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = v7bench::TakeRounds(argc, argv, 1, 1, 20);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const int processors = v7::platform::ProcessorCount();
    // One core of this process's own stays busy throughout.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        volatile uint64_t n = 0;
        while (!stop.load(std::memory_order_relaxed)) n = n + 1;
    });
    std::printf("%d processors, %d one-second samples per run, medians of %d runs\n", processors,
                seconds, rounds);
    std::printf("%-10s %9s %9s %6s   %9s %9s %6s\n", "stressors", "own", "pidstat", "", "machine",
                "mpstat", "");
    bool allWithin = true;
    for (const int stressors : {0, 1, processors}) {
        std::vector<double> ownOurs, ownPidstat, allOurs, allMpstat;
        for (int round = 0; round < rounds; ++round) {
            const Round run = Run(stressors, seconds, processors);
            ownOurs.push_back(run.ownOurs);
            ownPidstat.push_back(run.ownPidstat);
            allOurs.push_back(run.allOurs);
            allMpstat.push_back(run.allMpstat);
        }
        Round r;
        r.ownOurs = v7bench::Median(ownOurs);
        r.ownPidstat = v7bench::Median(ownPidstat);
        r.allOurs = v7bench::Median(allOurs);
        r.allMpstat = v7bench::Median(allMpstat);
        const bool ownOk = std::fabs(r.ownOurs - r.ownPidstat) <= 5;
        const bool allOk = std::fabs(r.allOurs - r.allMpstat) <= 5;
        allWithin = allWithin && ownOk && allOk;
        std::printf("%-10d %8.1f%% %8.1f%% %6s   %8.1f%% %8.1f%% %6s\n", stressors, r.ownOurs,
                    r.ownPidstat, ownOk ? "ok" : "OFF", r.allOurs, r.allMpstat,
                    allOk ? "ok" : "OFF");
    }
    stop = true;
    busy.join();
    std::printf("%s\n",
                allWithin ? "all within 5 points" : "some figures differ by more than 5 points");
    return allWithin ? 0 : 1;
}
