// The main function of every test program: GoogleTest's, with a watchdog that stops the
// program when one case runs past its limit, and the reason of each skipped case kept in the
// results. ctest runs a whole program at once, so its own time limit is the program's; the
// watchdog keeps each case's limit (V7_TEST_CASE_TIMEOUT seconds, from v7_add_test's TIMEOUT)
// and names the case that hung. The program ends with its parent (child_launcher.h).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "child_launcher.h"

namespace {

class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    // The watching thread is detached and its state never freed: a child that a case forks
    // (a death test) has no such thread, and must be able to end without waiting for it.
    explicit CaseWatchdog(std::chrono::seconds limit) : m_state(new State(limit)) {
        std::thread([state = m_state] { Watch(*state); }).detach();
    }

    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->strCase = std::string(info.test_suite_name()) + "." + info.name();
        m_state->deadline = std::chrono::steady_clock::now() + m_state->limit;
        ++m_state->nCase;
        m_state->bRunning = true;
        m_state->wake.notify_one();
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->bRunning = false;
    }

private:
    struct State {
        explicit State(std::chrono::seconds caseLimit) : limit(caseLimit) {}

        const std::chrono::seconds limit;
        std::mutex mutex;  // guards the fields below
        std::condition_variable wake;
        std::string strCase;
        std::chrono::steady_clock::time_point deadline;
        unsigned long nCase = 0;  // which case the deadline belongs to
        bool bRunning = false;
    };

    static void Watch(State& state) {
        std::unique_lock<std::mutex> lock(state.mutex);
        for (;;) {
            if (!state.bRunning) {
                state.wake.wait(lock);
                continue;
            }
            const unsigned long watched = state.nCase;
            if (state.wake.wait_until(lock, state.deadline) == std::cv_status::timeout &&
                state.bRunning && state.nCase == watched) {
                std::fprintf(stderr,
                             "\n%s ran longer than its limit of %lld s: the test program stops\n",
                             state.strCase.c_str(), static_cast<long long>(state.limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    State* const m_state;
};

// A skipped case's reason as its property "skip_reason", which the JSON results carry and
// scripts/test lists.
class SkipReasons : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_strReason.clear(); }

    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        // GoogleTest holds its own lock here: the property is recorded at the case's end.
        if (result.skipped()) m_strReason = result.message();
    }

    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (info.result()->Skipped()) {
            ::testing::Test::RecordProperty(
                "skip_reason", m_strReason.empty() ? "(no reason given)" : m_strReason);
        }
    }

private:
    std::string m_strReason;
};

}  // namespace

int main(int argc, char** argv) {
    // The program and what it started end when ctest (or whoever started it) ends.
    v7test::EndWithParent();
    // Whatever the program starts inherits its name, so that a process left behind names its origin
    // (scripts/leftovers).
    const char* slash = std::strrchr(argv[0], '/');
    ::setenv("V7_TEST_PROGRAM", slash ? slash + 1 : argv[0], 1);
    // The watchdog's thread runs in every program: a death test's child starts afresh
    // (the program again, for that case alone) instead of forking a threaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReasons);
    const char* limit = std::getenv("V7_TEST_CASE_TIMEOUT");
    const long seconds = limit ? std::strtol(limit, nullptr, 10) : 0;
    if (seconds > 0) {
        ::testing::UnitTest::GetInstance()->listeners().Append(
            new CaseWatchdog(std::chrono::seconds(seconds)));
    }
    return RUN_ALL_TESTS();
}
