// Proxy script evaluations per second: our EvaluatePacScript beside pacparser on
// the same scripts and URLs, in one run, on one thread and on eight. One
// evaluation of ours is the whole job a request asks for: run the script on a
// fresh global, ask FindProxyForURL for one URL, hand back its answer.
//
// pacparser runs as its users run it: pacparser_init once per process (its engine
// is one per process, so its eight-way figure comes from eight processes), then
// for every evaluation pacparser_parse_pac_string and pacparser_find_proxy. That
// is the work that matches ours, where every evaluation gets the script's text
// and runs it afresh; it is the measure the ratios pac-evaluation-...-vs-pacparser-
// parsing-each-time compare with. Beside it, pacparser's pacparser_find_proxy
// alone, on a script parsed once for a run of 700 evaluations of it, which keeps
// whatever an earlier call left in its global: the ratio
// pac-evaluation-vs-pacparser-script-parsed-once quotes it for comparison.
// Host look-ups touch only dotted addresses and "localhost", so the figures do
// not depend on a name server.
//
// Before measuring, both sides answer every script and URL pair and the answers
// must be the same: the corpus holds none of the deliberate differences that
// the comparison test (tests/net/pac/pac_compare_test.cpp) lists, so any
// difference is a fault and fails the run, as does a failed evaluation.
//
// Each measurement is taken in rounds whose order turns between the two sides; the
// medians of the time and of the CPU time an evaluation takes are printed with the
// spread of the rounds, then the ratios ours / pacparser.
//
// Usage: bench_pac [--rounds N] [--seconds S]   (default 3 rounds of 2 s per
//        measurement; the older form "bench_pac [seconds] [rounds]" still works)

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
#include <cstring>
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
    "http://www.example.com/index.html",
    "https://secure.example.com/login",
    "http://intranet/",
    "http://10.1.2.3/",
    "http://192.168.1.5/admin",
    "http://localhost/",
    "http://a.b.c.example.net/x",
};

constexpr std::size_t kScriptCount = sizeof kScripts / sizeof kScripts[0];
constexpr std::size_t kUrlCount = sizeof kUrls / sizeof kUrls[0];
constexpr int kParallel = 8;
// Evaluations of one script in a row for pacparser's parsed-once measure: every
// URL a hundred times.
constexpr std::size_t kParsedOnceRun = kUrlCount * 100;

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

// pacparser's engine, started once in this process.
bool ReferenceReady() {
    static const bool ready = pacparser_init() != 0;
    return ready;
}

const char* ReferenceFind(const char* url) {
    const std::string host = HostOf(url);
    return pacparser_find_proxy(url, host.c_str());
}

// The i-th job on pacparser as a user hands it a script and a URL: the script
// parsed, then asked.
bool ReferenceParsingEachTime(std::size_t i, std::string* answer = nullptr) {
    const char* found = nullptr;
    if (pacparser_parse_pac_string(ScriptOf(i)) != 0) found = ReferenceFind(UrlOf(i));
    if (answer != nullptr) *answer = found ? found : "<error>";
    return found != nullptr;
}

// The i-th job on pacparser with its script parsed once for a run of
// kParsedOnceRun evaluations: the same pairs, as many of each, in another order.
const char* g_referenceParsed = nullptr;

bool ReferenceParsedOnce(std::size_t i) {
    const char* script = kScripts[(i / kParsedOnceRun) % kScriptCount];
    if (script != g_referenceParsed) {
        g_referenceParsed = nullptr;
        if (pacparser_parse_pac_string(script) == 0) return false;
        g_referenceParsed = script;
    }
    return ReferenceFind(kUrls[i % kUrlCount]) != nullptr;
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

// Evaluations per second of the calling thread running `once` for `seconds`.
template <typename Fn>
Figure MeasureHere(Fn once, double seconds) {
    std::size_t done = 0;
    std::size_t failures = 0;
    const double cpu = v7bench::ProcessCpuSeconds();
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    for (std::size_t i = 0; Clock::now() < end; ++i) {
        if (!once(i)) ++failures;
        ++done;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    const double count = std::max<double>(1, static_cast<double>(done));
    return {static_cast<double>(done) / elapsed, (v7bench::ProcessCpuSeconds() - cpu) / count,
            failures};
}

// The same on `threads` threads at once.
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
    return {static_cast<double>(done.load()) / elapsed,
            (v7bench::ProcessCpuSeconds() - cpu) / count, failures.load()};
}

// pacparser parsing each time in `processes` processes of one thread each. Each
// child starts an engine of its own once, as a process of pacparser's users
// does, and reports its counts through a pipe.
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
            pacparser_cleanup();  // the parent's engine, copied by the fork
            std::size_t counts[2] = {0, 0};
            if (pacparser_init() != 0) {
                const auto end = Clock::now() + std::chrono::duration<double>(seconds);
                for (std::size_t i = static_cast<std::size_t>(p); Clock::now() < end; ++i) {
                    if (!ReferenceParsingEachTime(i)) ++counts[1];
                    ++counts[0];
                }
            } else {
                counts[1] = 1;
            }
            const bool written =
                write(fds[1], counts, sizeof counts) == static_cast<ssize_t>(sizeof counts);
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
        if (read(reads[c], counts, sizeof counts) != static_cast<ssize_t>(sizeof counts))
            ++failures;
        close(reads[c]);
        int status = 0;
        waitpid(children[c], &status, 0);
        done += counts[0];
        failures += counts[1];
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    return {static_cast<double>(done) / elapsed,
            (ChildrenCpu() - cpu) / std::max<double>(1, double(done)), failures};
}

// Both sides on every pair; prints and counts the pairs that differ.
std::size_t CompareAnswers() {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kScriptCount * kUrlCount; ++i) {
        std::string ours;
        std::string reference;
        Ours(i, &ours);
        ReferenceParsingEachTime(i, &reference);
        if (ours == reference) continue;
        ++differing;
        std::printf("answers differ: script %zu, %s: ours \"%s\", pacparser \"%s\"\n",
                    i % kScriptCount, UrlOf(i), ours.c_str(), reference.c_str());
    }
    return differing;
}

// The medians of rounds, and the spread of the time an evaluation takes.
struct Summary {
    Figure median;
    double fastest = 0;  // seconds an evaluation, the best round
    double slowest = 0;  // and the worst
};

Summary SummaryOf(const std::vector<Figure>& rounds) {
    std::vector<double> rates, cpus;
    Summary summary;
    for (const Figure& f : rounds) {
        rates.push_back(f.perSecond);
        cpus.push_back(f.cpuPerEvaluation);
        summary.median.failures += f.failures;
    }
    summary.median.perSecond = v7bench::Median(rates);
    summary.median.cpuPerEvaluation = v7bench::Median(cpus);
    const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
    if (low != rates.end() && *low > 0) {
        summary.fastest = 1.0 / *high;
        summary.slowest = 1.0 / *low;
    }
    return summary;
}

double PerEvaluation(const Figure& f) { return f.perSecond > 0 ? 1.0 / f.perSecond : -1.0; }

void PrintRow(const char* label, const Summary& ours, const Summary& reference) {
    const double ratio = PerEvaluation(reference.median) > 0
                             ? PerEvaluation(ours.median) / PerEvaluation(reference.median)
                             : 0;
    std::printf("%-34s %7.1f us (%5.1f-%5.1f) %7.1f us (%6.1f-%6.1f) %6.2f   %7.1f us %7.1f us\n",
                label, PerEvaluation(ours.median) * 1e6, ours.fastest * 1e6, ours.slowest * 1e6,
                PerEvaluation(reference.median) * 1e6, reference.fastest * 1e6,
                reference.slowest * 1e6, ratio, ours.median.cpuPerEvaluation * 1e6,
                reference.median.cpuPerEvaluation * 1e6);
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: bench_pac [--rounds N] [--seconds S]   (or: bench_pac [seconds] [rounds])\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    int rounds = 3;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (argv[i][0] != '-' && positional == 0) {
            seconds = std::atof(argv[i]);
            ++positional;
        } else if (argv[i][0] != '-' && positional == 1) {
            rounds = std::atoi(argv[i]);
            ++positional;
        } else {
            return Usage();
        }
    }
    seconds = std::max(0.1, seconds);
    rounds = std::clamp(rounds, 1, 20);
    pacparser_set_error_printer(&QuietPrinter);
    if (!ReferenceReady()) {
        std::printf("pacparser_init failed\n");
        return 1;
    }
    const std::size_t differing = CompareAnswers();

    std::vector<Figure> ourRounds, eachTimeRounds, parsedOnceRounds, ourParallelRounds,
        eachTimeParallelRounds;
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            if ((k + round) % 2 == 0) {
                ourRounds.push_back(MeasureHere([](std::size_t i) { return Ours(i); }, seconds));
                ourParallelRounds.push_back(
                    MeasureThreads([](std::size_t i) { return Ours(i); }, seconds, kParallel));
            } else {
                eachTimeRounds.push_back(MeasureHere(
                    [](std::size_t i) { return ReferenceParsingEachTime(i); }, seconds));
                parsedOnceRounds.push_back(MeasureHere(&ReferenceParsedOnce, seconds));
                eachTimeParallelRounds.push_back(MeasureProcesses(seconds, kParallel));
            }
        }
    }
    const Summary ours = SummaryOf(ourRounds), eachTime = SummaryOf(eachTimeRounds);
    const Summary parsedOnce = SummaryOf(parsedOnceRounds);
    const Summary oursParallel = SummaryOf(ourParallelRounds),
                  eachTimeParallel = SummaryOf(eachTimeParallelRounds);

    std::printf(
        "time a proxy script evaluation (%zu scripts x %zu URLs, %.1f s each, medians of %d rounds, "
        "fastest-slowest round in brackets)\n",
        kScriptCount, kUrlCount, seconds, rounds);
    std::printf("%-34s %24s %25s %6s   %10s %10s\n", "", "ours", "pacparser", "ratio", "ours CPU",
                "theirs CPU");
    PrintRow("one thread, parsing each time", ours, eachTime);
    PrintRow("one thread, script parsed once", ours, parsedOnce);
    PrintRow("eight threads, parsing each time", oursParallel, eachTimeParallel);
    std::printf(
        "(pacparser is started once per process; its eight are processes: it keeps one engine per "
        "process)\n");

    const std::size_t failures = ours.median.failures + oursParallel.median.failures;
    const std::size_t referenceFailures =
        eachTime.median.failures + parsedOnce.median.failures + eachTimeParallel.median.failures;
    if (failures + referenceFailures > 0) {
        std::printf("failed evaluations: ours %zu, pacparser %zu\n", failures, referenceFailures);
    }
    if (differing > 0) std::printf("%zu script and URL pairs answered differently\n", differing);
    v7bench::PrintRatio(
        "pac-evaluation-vs-pacparser-parsing-each-time", PerEvaluation(ours.median),
        PerEvaluation(eachTime.median),
        "s an evaluation on one thread, ours / pacparser_parse_pac_string + pacparser_find_proxy");
    v7bench::PrintRatio("pac-evaluation-cpu-vs-pacparser-parsing-each-time",
                        ours.median.cpuPerEvaluation, eachTime.median.cpuPerEvaluation,
                        "CPU s an evaluation, ours / pacparser parsing each time");
    v7bench::PrintRatio(
        "pac-evaluation-8-way-vs-pacparser-parsing-each-time", PerEvaluation(oursParallel.median),
        PerEvaluation(eachTimeParallel.median),
        "s an evaluation, eight threads / eight pacparser processes parsing each time");
    v7bench::PrintRatio("pac-evaluation-8-way-cpu-vs-pacparser-parsing-each-time",
                        oursParallel.median.cpuPerEvaluation,
                        eachTimeParallel.median.cpuPerEvaluation,
                        "CPU s an evaluation, eight ways, parsing each time");
    v7bench::PrintRatio(
        "pac-evaluation-vs-pacparser-script-parsed-once", PerEvaluation(ours.median),
        PerEvaluation(parsedOnce.median),
        "s an evaluation on one thread, ours / pacparser_find_proxy alone on a script parsed "
        "once (for comparison: one global kept, the script not run again)");
    return failures + referenceFailures + differing > 0 ? 1 : 0;
}
