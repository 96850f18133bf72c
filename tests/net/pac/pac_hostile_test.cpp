#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/pac/pac_evaluate.h"
#include "net/pac/pac_limits.h"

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

class PacHostileScript : public ::testing::Test {
protected:
    void SetUp() override { SetPacTimeLimit(std::chrono::milliseconds(1000)); }
    void TearDown() override { SetPacTimeLimit(std::chrono::milliseconds(0)); }
};

struct HostileCase {
    const char* name;
    const char* script;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class PacHostileTable : public PacHostileScript, public ::testing::WithParamInterface<HostileCase> {};

// Each ends with the evaluation error well within the bound, and the next
// evaluation on the same thread works again.
TEST_P(PacHostileTable, EndsWithEvaluateErrorWithinTheBound) {
    ::testing::internal::CaptureStdout();
    const Outcome o = Evaluate(GetParam().script);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Evaluate JS script error");
    EXPECT_NE(printed.find("JS Error: "), std::string::npos);
    EXPECT_LT(o.elapsed, PacTimeLimit() + kSlack);

    const Outcome after = Evaluate("function FindProxyForURL(u, h) { return 'DIRECT'; }");
    EXPECT_TRUE(after.ok);
    EXPECT_EQ(after.result, "DIRECT");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PacHostileTable,
    ::testing::Values(
        HostileCase{"endless loop at load", "for (;;) {}"},
        HostileCase{"endless loop in the call", "function FindProxyForURL(u, h) { while (true) {} }"},
        HostileCase{"loop that catches everything",
                    "function FindProxyForURL(u, h) { for (;;) { try { for (;;) {} } catch (e) {} } }"},
        HostileCase{"deep recursion", "function f(n) { return f(n + 1) + 1; } f(0);"},
        HostileCase{"recursion that catches its overflow",
                    "function f() { try { return f(); } catch (e) { return f(); } } f();"},
        HostileCase{"huge string", "var s = 'x'; for (;;) s += s;"},
        HostileCase{"huge strings kept", "var a = []; for (var i = 0;; i++) a.push('x'.repeat(1 << 24) + i);"},
        HostileCase{"many objects", "var a = []; for (;;) a.push({x: a.length});"},
        HostileCase{"exponential patterns without end",
                    "var s = 'a'.repeat(3000), p = '';"
                    "for (var i = 0; i < 40; i++) p += '*a';"
                    "for (;;) shExpMatch(s, p + '*b');"},
        HostileCase{"syntax error", "function FindProxyForURL(u, h) { return 'DIRECT' +; }"},
        HostileCase{"no FindProxyForURL", "function findProxyForUrl(u, h) { return 'DIRECT'; }"}));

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

TEST(PacEvaluationBound, DefaultBoundStopsAnEndlessLoopWithinAFewSeconds) {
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
                const std::string host = "h" + std::to_string(round) + ".t" + std::to_string(t) + ".example";
                const std::string expected = t % 2 == 0 ? "PROXY even:2" : "PROXY odd:" + host;
                const Outcome o = Evaluate(script, "http://" + host + "/p" + std::to_string(round));
                if (!o.ok || o.result != expected) failures[t] += host + " -> " + o.result + o.error + "; ";
                const Outcome plain = Evaluate(script, "http://plain" + std::to_string(t) + "/");
                if (!plain.ok || plain.result != "DIRECT") failures[t] += "plain -> " + plain.result + plain.error + "; ";
            }
        });
    }
    for (auto& thread : threads) thread.join();
    endless.join();
    ::testing::internal::GetCapturedStdout();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
