// Proxy script evaluations per second: our EvaluatePacScript beside pacparser on
// the same scripts and URLs, in one run. One evaluation is the whole job a
// request asks for: set the engine up, run the script, ask FindProxyForURL for
// one URL, tear the engine down. Host look-ups touch only dotted addresses and
// "localhost", so the figures do not depend on a name server.
//
// Usage: bench_pac [seconds per measurement, default 2]

#include <pacparser.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
    "  if (dateRange('DEC', 'JAN')) return 'PROXY holiday:8080';\n"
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

std::string HostOf(const std::string& url) {
    const auto start = url.find("://") + 3;
    const auto slash = url.find('/', start);
    return url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

int QuietPrinter(const char*, va_list) { return 0; }

bool OursOnce(std::size_t i) {
    std::string result;
    std::string error;
    return EvaluatePacScript(kUrls[i % kUrlCount], kScripts[i % kScriptCount], result, error);
}

bool ReferenceOnce(std::size_t i) {
    if (!pacparser_init()) return false;
    const std::string url = kUrls[i % kUrlCount];
    bool ok = pacparser_parse_pac_string(kScripts[i % kScriptCount]) != 0 &&
              pacparser_find_proxy(url.c_str(), HostOf(url).c_str()) != nullptr;
    pacparser_cleanup();
    return ok;
}

struct Figure {
    double perSecond = 0;
    std::size_t failures = 0;
};

template <typename Fn>
Figure Measure(Fn once, double seconds, int threads) {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> failures{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto started = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (std::size_t i = static_cast<std::size_t>(t); Clock::now() < end; i += 7) {
                if (!once(i)) ++failures;
                ++done;
            }
        });
    }
    for (auto& worker : workers) worker.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    return {static_cast<double>(done.load()) / elapsed, failures.load()};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    pacparser_set_error_printer(&QuietPrinter);
    OursOnce(0);  // the engine's one-time start is not part of the figures

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const Figure ours = Measure(&OursOnce, seconds, 1);
    const Figure reference = Measure(&ReferenceOnce, seconds, 1);  // pacparser keeps one engine per process
    const Figure oursParallel = Measure(&OursOnce, seconds, static_cast<int>(cores));

    std::printf("proxy script evaluations per second (%zu scripts x %zu URLs, %.1f s each)\n", kScriptCount, kUrlCount,
                seconds);
    std::printf("%-34s %12s %12s\n", "", "ours", "pacparser");
    std::printf("%-34s %12.0f %12.0f\n", "one thread", ours.perSecond, reference.perSecond);
    std::printf("%-34s %12.0f %12s\n", ("all cores (" + std::to_string(cores) + " threads)").c_str(),
                oursParallel.perSecond, "n/a");
    if (ours.failures + reference.failures + oursParallel.failures > 0) {
        std::printf("failed evaluations: ours %zu, pacparser %zu\n", ours.failures + oursParallel.failures,
                    reference.failures);
        return 1;
    }
    return 0;
}
