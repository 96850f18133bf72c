// Proxy script evaluations per second: our EvaluatePacScript beside pacparser on
// the same scripts and URLs, in one run, on one thread and on eight. One
// evaluation is the whole job a request asks for: run the script on a fresh
// global, ask FindProxyForURL for one URL, hand back its answer. pacparser keeps
// one engine per process, so its eight-way figure comes from eight processes.
// Host look-ups touch only dotted addresses and "localhost", so the figures do
// not depend on a name server.
//
// Before measuring, both sides answer every script and URL pair and the answers
// must be the same: the corpus holds none of the deliberate differences that
// the comparison test (tests/net/pac/pac_compare_test.cpp) lists, so any
// difference is a fault and fails the run, as does a failed evaluation.
//
// Each measurement is taken in rounds whose order turns between the two sides; the
// medians of evaluations per second and of the CPU time per evaluation are printed,
// then the ratios ours / pacparser of the time an evaluation takes.
//
// Usage: bench_pac [seconds per measurement, default 2] [rounds, default 3]

#include <pacparser.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"
#include "net/pac/pac_evaluate.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kScripts[] = {
    "function FindProxyForURL(url, host) {\n"
    "  if (isPlainHostName(host) || dnsDomainIs(host, '.intranet.example')) return 'DIRECT';\n"
    "  if (shExpMatch(url, 'https:*')) return 'PROXY secure.example.com:8443';\n"
    "  if (shExpMatch(host, '*.example.com')) return 'PROXY proxy1.example.com:8080; DIRECT';\n"
    "  if (localHostOrDomainIs(host, 'www.example.org')) return 'PROXY special:3128';\n"
    "  if (dnsDomainLevels(host) > 2) return 'PROXY deep:8080';\n"
    "  return 'PROXY default:8080; SOCKS socks:1080';\n"
    "}\n",
    "function FindProxyForURL(url, host) {\n"
    "  if (/^[0-9.]+$/.test(host)) {\n"
    "    if (isInNet(host, '10.0.0.0', '255.0.0.0') || isInNet(host, '192.168.0.0', '255.255.0.0')) return 'DIRECT';\n"
    "    return 'PROXY public:8080';\n"
    "  }\n"
    "  if (host == 'localhost' && isInNet(dnsResolve(host), '127.0.0.0', '255.0.0.0')) return 'DIRECT';\n"
    "  return 'PROXY named:8080';\n"
    "}\n",
    "function FindProxyForURL(url, host) {\n"
    "  if (weekdayRange('MON', 'FRI') && timeRange(8, 18)) return 'PROXY office:8080';\n"
    "  if (dateRange('JUN', 'AUG') || dateRange(1, 3)) return 'PROXY holiday:8080';\n"
    "  return 'DIRECT';\n"
    "} // end\n",
};

const char* const kUrls[] = {
    "http://www.example.com/index.html", "https://secure.example.com/login", "http://intranet/",
    "http://10.1.2.3/",                  "http://192.168.1.5/admin",         "http://localhost/",
    "http://a.b.c.example.net/x",
};

constexpr std::size_t kScriptCount = sizeof kScripts / sizeof kScripts[0];
constexpr std::size_t kUrlCount = sizeof kUrls / sizeof kUrls[0];
constexpr int kParallel = 8;

std::string HostOf(const std::string& url) {
    const auto start = url.find("://") + 3;
    const auto slash = url.find('/', start);
    return url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

int QuietPrinter(const char*, va_list) { return 0; }

// The i-th job of a run: every script with every URL, in turn.
const char* ScriptOf(std::size_t i) { return kScripts[i % kScriptCount]; }
const char* UrlOf(std::size_t i) { return kUrls[(i / kScriptCount) % kUrlCount]; }

bool Ours(std::size_t i, std::string* answer = nullptr) {
    std::string result;
    std::string error;
    const bool ok = EvaluatePacScript(UrlOf(i), ScriptOf(i), result, error);
    if (answer != nullptr) *answer = ok ? result : "<error: " + error + ">";
    return ok;
}

bool Reference(std::size_t i, std::string* answer = nullptr) {
    if (!pacparser_init()) return false;
    const std::string url = UrlOf(i);
    const char* found = nullptr;
    if (pacparser_parse_pac_string(ScriptOf(i)) != 0) found = pacparser_find_proxy(url.c_str(), HostOf(url).c_str());
    if (answer != nullptr) *answer = found ? found : "<error>";
    pacparser_cleanup();
    return found != nullptr;
}

struct Figure {
    double perSecond = 0;
    double cpuPerEvaluation = 0;  // seconds
    std::size_t failures = 0;
};

double ChildrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return v7bench::Seconds(usage.ru_utime) + v7bench::Seconds(usage.ru_stime);
}

// Evaluations per second of `threads` threads running `once` for `seconds`.
template <typename Fn>
Figure MeasureThreads(Fn once, double seconds, int threads) {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> failures{0};
    const double cpu = v7bench::ProcessCpuSeconds();
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (std::size_t i = static_cast<std::size_t>(t); Clock::now() < end; ++i) {
                if (!once(i)) ++failures;
                ++done;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    const double count = std::max<double>(1, static_cast<double>(done.load()));
    return {static_cast<double>(done.load()) / elapsed, (v7bench::ProcessCpuSeconds() - cpu) / count,
            failures.load()};
}

// The same for pacparser in `processes` processes of one thread each; each
// reports its counts through a pipe.
Figure MeasureProcesses(double seconds, int processes) {
    std::vector<pid_t> children;
    std::vector<int> reads;
    const double cpu = ChildrenCpu();
    const auto started = Clock::now();
    for (int p = 0; p < processes; ++p) {
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::size_t counts[2] = {0, 0};
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            for (std::size_t i = static_cast<std::size_t>(p); Clock::now() < end; ++i) {
                if (!Reference(i)) ++counts[1];
                ++counts[0];
            }
            const bool written = write(fds[1], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts);
            _exit(written ? 0 : 1);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        children.push_back(pid);
        reads.push_back(fds[0]);
    }
    std::size_t done = 0;
    std::size_t failures = processes - static_cast<int>(children.size());
    for (std::size_t c = 0; c < children.size(); ++c) {
        std::size_t counts[2] = {0, 0};
        if (read(reads[c], counts, sizeof counts) != static_cast<ssize_t>(sizeof counts)) ++failures;
        close(reads[c]);
        int status = 0;
        waitpid(children[c], &status, 0);
        done += counts[0];
        failures += counts[1];
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    return {static_cast<double>(done) / elapsed, (ChildrenCpu() - cpu) / std::max<double>(1, double(done)), failures};
}

// Both sides on every pair; prints and counts the pairs that differ.
std::size_t CompareAnswers() {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kScriptCount * kUrlCount; ++i) {
        std::string ours;
        std::string reference;
        Ours(i, &ours);
        Reference(i, &reference);
        if (ours == reference) continue;
        ++differing;
        std::printf("answers differ: script %zu, %s: ours \"%s\", pacparser \"%s\"\n", i % kScriptCount, UrlOf(i),
                    ours.c_str(), reference.c_str());
    }
    return differing;
}

// The medians of rounds.
Figure MedianOf(const std::vector<Figure>& rounds) {
    std::vector<double> rates, cpus;
    Figure median;
    for (const Figure& f : rounds) {
        rates.push_back(f.perSecond);
        cpus.push_back(f.cpuPerEvaluation);
        median.failures += f.failures;
    }
    median.perSecond = v7bench::Median(rates);
    median.cpuPerEvaluation = v7bench::Median(cpus);
    return median;
}

void PrintRow(const char* label, const Figure& ours, const Figure& reference) {
    const double ratio = reference.perSecond > 0 ? ours.perSecond / reference.perSecond : 0;
    std::printf("%-22s %12.0f %12.0f %10.2f   %8.1f us %8.1f us\n", label, ours.perSecond, reference.perSecond,
                ratio, ours.cpuPerEvaluation * 1e6, reference.cpuPerEvaluation * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 2.0;
    const int rounds = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 20) : 3;
    pacparser_set_error_printer(&QuietPrinter);
    const std::size_t differing = CompareAnswers();

    std::vector<Figure> ourRounds, referenceRounds, ourParallelRounds, referenceParallelRounds;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            if ((k + round) % 2 == 0) {
                ourRounds.push_back(MeasureThreads([](std::size_t i) { return Ours(i); }, seconds, 1));
                ourParallelRounds.push_back(MeasureThreads([](std::size_t i) { return Ours(i); }, seconds, kParallel));
            } else {
                referenceRounds.push_back(MeasureThreads([](std::size_t i) { return Reference(i); }, seconds, 1));
                referenceParallelRounds.push_back(MeasureProcesses(seconds, kParallel));
            }
        }
    }
    const Figure ours = MedianOf(ourRounds), reference = MedianOf(referenceRounds);
    const Figure oursParallel = MedianOf(ourParallelRounds), referenceParallel = MedianOf(referenceParallelRounds);

    std::printf("proxy script evaluations per second (%zu scripts x %zu URLs, %.1f s each, medians of %d rounds)\n",
                kScriptCount, kUrlCount, seconds, rounds);
    std::printf("%-22s %12s %12s %10s   %11s %11s\n", "", "ours", "pacparser", "ratio", "ours CPU", "theirs CPU");
    PrintRow("one thread", ours, reference);
    PrintRow("eight threads", oursParallel, referenceParallel);
    std::printf("(pacparser's eight are processes: it keeps one engine per process)\n");

    const std::size_t failures = ours.failures + oursParallel.failures;
    const std::size_t referenceFailures = reference.failures + referenceParallel.failures;
    if (failures + referenceFailures > 0) {
        std::printf("failed evaluations: ours %zu, pacparser %zu\n", failures, referenceFailures);
    }
    if (differing > 0) std::printf("%zu script and URL pairs answered differently\n", differing);
    auto perEvaluation = [](const Figure& f) { return f.perSecond > 0 ? 1.0 / f.perSecond : -1.0; };
    v7bench::PrintRatio("pac-evaluation-wall", perEvaluation(ours), perEvaluation(reference),
                        "s an evaluation on one thread, ours / pacparser");
    v7bench::PrintRatio("pac-evaluation-cpu", ours.cpuPerEvaluation, reference.cpuPerEvaluation,
                        "CPU s an evaluation, ours / pacparser");
    v7bench::PrintRatio("pac-evaluation-8-way-wall", perEvaluation(oursParallel), perEvaluation(referenceParallel),
                        "s an evaluation, eight threads / eight pacparser processes");
    v7bench::PrintRatio("pac-evaluation-8-way-cpu", oursParallel.cpuPerEvaluation,
                        referenceParallel.cpuPerEvaluation, "CPU s an evaluation, eight ways");
    return failures + referenceFailures + differing > 0 ? 1 : 0;
}
