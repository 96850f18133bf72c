#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/pac/pac_evaluate.h"
#include "net/pac/pac_host_lookup.h"
#include "net/pac/pac_limits.h"

// The memory bounds below are measured as resident growth. AddressSanitizer
// keeps freed blocks resident in its quarantine (256 MiB by default), so a
// script that allocates and frees quickly would count ASan's memory as ours.
// A small quarantine keeps the measure honest; ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

using Clock = std::chrono::steady_clock;

// Room above the time limit for a loaded machine (sanitizers, parallel tests):
// what these tests guard is that a script stops, not the exact moment.
constexpr auto kSlack = std::chrono::seconds(8);

struct Outcome {
    bool ok = false;
    std::string result;
    std::string error;
    Clock::duration elapsed{};
};

Outcome Evaluate(const std::string& script, const std::string& url = "http://www.example.com/") {
    Outcome o;
    const auto started = Clock::now();
    o.ok = EvaluatePacScript(url, script, o.result, o.error);
    o.elapsed = Clock::now() - started;
    return o;
}

// The memory bound of these tests, and the room above it that resident memory
// may take besides: the engine's own tables, the allocator's and (under the
// address sanitizer) its shadow and the blocks it holds back after a free.
constexpr std::size_t kMemoryLimit = std::size_t{32} << 20;
constexpr std::size_t kMemorySlack = std::size_t{96} << 20;

// A name server that answers after longer than any bound here. Plain function
// and no captures: the look-up goes on on its worker after the test has ended.
std::optional<std::string> SlowResolver(const std::string&) {
    std::this_thread::sleep_for(std::chrono::seconds(12));
    return "10.0.0.1";
}

std::size_t ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The highest resident size seen while it lives, sampled every millisecond.
class ResidentPeak {
public:
    ResidentPeak() : m_start(ResidentBytes()), m_peak(m_start) {
        m_thread = std::thread([this] {
            while (!m_bDone) {
                const std::size_t now = ResidentBytes();
                if (now > m_peak) m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~ResidentPeak() { Stop(); }
    ResidentPeak(const ResidentPeak&) = delete;
    ResidentPeak& operator=(const ResidentPeak&) = delete;

    // Growth over the start, once sampling has stopped.
    std::size_t Growth() {
        Stop();
        return m_peak > m_start ? m_peak - m_start : 0;
    }

private:
    void Stop() {
        m_bDone = true;
        if (m_thread.joinable()) m_thread.join();
    }
    const std::size_t m_start;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

void WarmEngine() {
    const Outcome o = Evaluate("function FindProxyForURL(u, h) { return 'DIRECT'; }");
    ASSERT_TRUE(o.ok) << o.error;
}

class PacHostileScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's start for the process and this thread's context come first:
        // they are not part of any evaluation's bound, and on a loaded machine
        // under a sanitizer they take seconds.
        WarmEngine();
        SetPacTimeLimit(std::chrono::milliseconds(1000));
        SetPacMemoryLimit(kMemoryLimit);
    }

    void TearDown() override {
        SetPacTimeLimit(std::chrono::milliseconds(0));
        SetPacMemoryLimit(0);
        SetPacResolver(nullptr);
    }
};

struct HostileCase {
    const char* name;
    const char* script;
    bool slowResolver = false;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class PacHostileTable : public PacHostileScript,
                        public ::testing::WithParamInterface<HostileCase> {};

// Each ends with the evaluation error within the time bound (look-ups included)
// and the memory bound, and the next evaluation on the same thread works again.
TEST_P(PacHostileTable, EndsWithEvaluateErrorWithinTheBound) {
    if (GetParam().slowResolver) SetPacResolver(&SlowResolver);
    ::testing::internal::CaptureStdout();
    ResidentPeak resident;
    const Outcome o = Evaluate(GetParam().script);
    const std::size_t growth = resident.Growth();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Evaluate JS script error");
    EXPECT_NE(printed.find("JS Error: "), std::string::npos);
    EXPECT_LT(o.elapsed, PacTimeLimit() + kSlack);
    EXPECT_LT(growth, kMemoryLimit + kMemorySlack) << (growth >> 20) << " MiB more resident";

    SetPacResolver(nullptr);
    const Outcome after =
        Evaluate("function FindProxyForURL(u, h) { return 'DIRECT ' + dnsResolve('10.1.1.1'); }");
    EXPECT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.result, "DIRECT 10.1.1.1");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PacHostileTable,
    ::testing::Values(
        HostileCase{"endless loop at load", "for (;;) {}"},
        HostileCase{"endless loop in the call",
                    "function FindProxyForURL(u, h) { while (true) {} }"},
        HostileCase{
            "loop that catches everything",
            "function FindProxyForURL(u, h) { for (;;) { try { for (;;) {} } catch (e) {} } }"},
        HostileCase{"deep recursion", "function f(n) { return f(n + 1) + 1; } f(0);"},
        HostileCase{"recursion that catches its overflow",
                    "function f() { try { return f(); } catch (e) { return f(); } } f();"},
        HostileCase{"huge string", "var s = 'x'; for (;;) s += s;"},
        HostileCase{"string doubling with flattening",
                    "var s = 'x'; for (;;) { s += s; s.indexOf('y'); }"},
        HostileCase{"flattening that catches its failure",
                    "var s = 'x'; for (;;) { try { s += s; s.indexOf('y'); } catch (e) {} }"},
        HostileCase{
            "huge join",
            "var s = 'x'.repeat(1 << 20), a = []; for (var i = 0; i < 4096; i++) a.push(s); a.join('');"},
        HostileCase{"huge array", "var a = new Array(1 << 26).fill(1.5);"},
        HostileCase{"huge buffer", "new Uint8Array(1 << 30).fill(7);"},
        HostileCase{
            "many small strings kept",
            "var a = []; for (var i = 0;; i++) a.push(('y' + i).repeat(1000).toUpperCase());"},
        HostileCase{
            "catastrophic regular expression",
            "function FindProxyForURL(u, h) { return /^(a+)+$/.test('a'.repeat(40) + 'b'); }"},
        HostileCase{"slow resolver in dnsResolve",
                    "function FindProxyForURL(u, h) { return dnsResolve('slow.test'); }", true},
        HostileCase{
            "slow resolver in isResolvable, caught and repeated",
            "function FindProxyForURL(u, h) {"
            "  for (var i = 0; i < 3; i++) try { isResolvable('slow' + i + '.test'); } catch (e) {}"
            "  return 'DIRECT'; }",
            true},
        HostileCase{
            "slow resolver in isInNet",
            "function FindProxyForURL(u, h) { return isInNet('slow.test', '10.0.0.0', '255.0.0.0'); }",
            true},
        HostileCase{"huge strings kept",
                    "var a = []; for (var i = 0;; i++) a.push('x'.repeat(1 << 24) + i);"},
        HostileCase{"many objects", "var a = []; for (;;) a.push({x: a.length});"},
        HostileCase{"many-star patterns without end",
                    "var s = 'a'.repeat(3000), p = '';"
                    "for (var i = 0; i < 40; i++) p += '*a';"
                    "for (;;) shExpMatch(s, p + '*b');"},
        HostileCase{"syntax error", "function FindProxyForURL(u, h) { return 'DIRECT' +; }"},
        HostileCase{"numeric separator before a byte that is no UTF-8", "10_\xff"},
        HostileCase{"no FindProxyForURL", "function findProxyForUrl(u, h) { return 'DIRECT'; }"}));

// A script whose texts need 16 MiB runs under the default bound and fails under
// a bound set below that; the bound applies to evaluations that start afterwards.
TEST(PacMemoryBound, IsSettableAndLeavesRoomForOrdinaryScripts) {
    const std::string script =
        "function FindProxyForURL(u, h) {"
        "  var s = 'x'.repeat(1 << 20);"
        "  for (var i = 0; i < 4; i++) s += s;"
        "  return 'PROXY p:' + (s.indexOf('y') + s.length); }";
    const std::string expected = "PROXY p:" + std::to_string((1 << 24) - 1);
    // Only memory is looked at here; a loaded machine may take its time.
    SetPacTimeLimit(std::chrono::seconds(120));
    EXPECT_EQ(PacMemoryLimit(), kPacDefaultMemoryLimit);
    EXPECT_EQ(Evaluate(script).result, expected);

    SetPacMemoryLimit(std::size_t{8} << 20);
    ::testing::internal::CaptureStdout();
    const Outcome small = Evaluate(script);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(small.ok);
    EXPECT_NE(printed.find("more than the 8 MiB"), std::string::npos) << printed;

    SetPacMemoryLimit(0);
    EXPECT_EQ(PacMemoryLimit(), kPacDefaultMemoryLimit);
    EXPECT_EQ(Evaluate(script).result, expected);
    SetPacMemoryLimit(1);
    EXPECT_EQ(PacMemoryLimit(), kPacMinimumMemoryLimit);
    SetPacMemoryLimit(0);
    SetPacTimeLimit(std::chrono::milliseconds(0));
}

TEST_F(PacHostileScript, OneExponentialPatternAnswersQuickly) {
    SetPacTimeLimit(kSlack);  // the match itself is what is timed here
    const Outcome o = Evaluate(
        "function FindProxyForURL(u, h) { var s = 'a'.repeat(5000), p = '';"
        " for (var i = 0; i < 40; i++) p += '*a';"
        " return [shExpMatch(s, p + '*b'), shExpMatch(s, p + '*')].join(); }");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.result, "false,true");
    EXPECT_LT(o.elapsed, kSlack);
}

// The compiler never looks at the stop request, so a script's length is what
// bounds its compile: a script at the length bound still runs, one byte more is
// refused before it is compiled. Non-ASCII text is compiled the same way as
// ASCII text (a cut-off number before such a character once kept the compiler
// spinning for minutes).
TEST_F(PacHostileScript, ScriptLengthBoundsTheCompile) {
    const std::string call =
        "function FindProxyForURL(u, h) { return 'PROXY \u00ff:' + '\xc3\xbf'.length; }\n";
    std::string script = call;
    script.resize(kPacMaxScriptBytes - 2, ' ');
    script += "//";
    ::testing::internal::CaptureStdout();
    // What is asked of the longest script is that its length is not refused: the time
    // its compile takes is the build's (several times the evaluator's bound under
    // ThreadSanitizer), so it is given more.
    const std::chrono::milliseconds bound = PacTimeLimit();
    SetPacTimeLimit(std::chrono::seconds(60));
    const Outcome longest = Evaluate(script);
    SetPacTimeLimit(bound);
    script += ' ';
    const Outcome over = Evaluate(script);
    const Outcome cut = Evaluate("10_\xc3\xbf");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(longest.ok) << longest.error;
    EXPECT_EQ(longest.result, "PROXY \xc3\xbf:1");
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error, "Evaluate JS script error");
    EXPECT_NE(printed.find("longer than the 4 MiB"), std::string::npos) << printed;
    EXPECT_FALSE(cut.ok);
    EXPECT_NE(printed.find("underscore can appear only between digits"), std::string::npos)
        << printed;
    EXPECT_LT(cut.elapsed, PacTimeLimit() + kSlack);
}

TEST(PacEvaluationBound, DefaultBoundStopsAnEndlessLoopWithinAFewSeconds) {
    WarmEngine();
    ::testing::internal::CaptureStdout();
    const Outcome o = Evaluate("for (;;) {}");
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Evaluate JS script error");
    EXPECT_GE(o.elapsed, kPacDefaultTimeLimit);
    EXPECT_LT(o.elapsed, kPacDefaultTimeLimit + kSlack);
}

// The recursion check keeps to the calling thread's own stack, however small.
TEST_F(PacHostileScript, DeepRecursionOnASmallStackFailsCleanly) {
    struct Job {
        Outcome outcome;
        static void* Main(void* self) {
            auto* job = static_cast<Job*>(self);
            ::testing::internal::CaptureStdout();
            job->outcome = Evaluate("function f(n) { return f(n + 1) + 1; } f(0);");
            ::testing::internal::GetCapturedStdout();
            return nullptr;
        }
    } job;
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1024 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Job::Main, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_FALSE(job.outcome.ok);
    EXPECT_EQ(job.outcome.error, "Evaluate JS script error");
}

// Eight threads at once, each with its own URLs, while a ninth runs a script that
// never ends: every answer is right and the endless one is stopped.
TEST_F(PacHostileScript, EightThreadsEvaluateAtOnce) {
    const std::string script =
        "function FindProxyForURL(url, host) {"
        "  if (isPlainHostName(host)) return 'DIRECT';"
        "  if (shExpMatch(host, '*.t(0|2|4|6).example')) return 'PROXY even:' + dnsDomainLevels(host);"
        "  if (isInNet(dnsResolve('127.0.0.1'), '127.0.0.0', '255.0.0.0')) return 'PROXY odd:' + host;"
        "  return 'NONE'; }";
    constexpr int kThreads = 8;
    constexpr int kRounds = 12;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    ::testing::internal::CaptureStdout();
    std::thread endless([] { Evaluate("for (;;) {}"); });
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string host =
                    "h" + std::to_string(round) + ".t" + std::to_string(t) + ".example";
                const std::string expected = t % 2 == 0 ? "PROXY even:2" : "PROXY odd:" + host;
                const Outcome o = Evaluate(script, "http://" + host + "/p" + std::to_string(round));
                if (!o.ok || o.result != expected)
                    failures[t] += host + " -> " + o.result + o.error + "; ";
                const Outcome plain = Evaluate(script, "http://plain" + std::to_string(t) + "/");
                if (!plain.ok || plain.result != "DIRECT")
                    failures[t] += "plain -> " + plain.result + plain.error + "; ";
            }
        });
    }
    for (auto& thread : threads) thread.join();
    endless.join();
    ::testing::internal::GetCapturedStdout();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
