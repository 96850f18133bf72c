// The limits every transfer of the request object has, whatever the server
// does: a stall limit, an abort check that a stop sees while no byte flows,
// a cap on reply bodies kept in memory, and sizes in Content-Range that no
// file can have.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "http_test_util.h"
#include "net/http/download_reply.h"
#include "net/http/http_curl.h"
#include "server_test_suite.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An aborted transfer ends within about a second (libcurl asks its progress
// function that often when nothing flows); the bound leaves room for a
// machine loaded well past its cores.
constexpr auto kStopBound = 8s;
// The stall limit the cases set (libcurl's shortest), and the bound for a
// transfer it ends: the limit and a scheme fallback that may stall as long,
// with the same room.
constexpr int kStallSeconds = 1;
constexpr auto kStallBound = 25s;
// How long the scripted server stays silent: far beyond both bounds.
constexpr const char* kSilence = "60";

enum class Call { Request, FileInfo, Download };

struct StallPoint {
    const char* name;
    std::string fault;  // JSON of the rule's fault
};

const StallPoint kStallPoints[] = {
    {"AcceptsAndStaysSilent", std::string(R"({"stall": )") + kSilence + "}"},
    {"SendsHeadersThenStops", std::string(R"({"stall_after": 0, "stall_body": )") + kSilence + "}"},
    {"StopsMidBody", std::string(R"({"stall_after": 1000, "stall_body": )") + kSilence + "}"},
};

std::string CallName(Call call) {
    switch (call) {
        case Call::Request:
            return "Request";
        case Call::FileInfo:
            return "FileInfo";
        case Call::Download:
            return "Download";
    }
    return "?";
}

// The file-information request stops at the first body byte, so a stall in
// the middle of a body never reaches it.
bool Applies(Call call, const StallPoint& point) {
    return !(call == Call::FileInfo && std::string(point.name) == "StopsMidBody");
}

// One stalled transfer: its call, where the server stalls, its own path on
// the server, and how it ended.
struct StallRun {
    Call call;
    const StallPoint* point;
    std::string path;
    bool ok = true;
    std::string error{};
    Clock::duration elapsed{};
    Clock::time_point ended{};

    std::string Name() const { return CallName(call) + " / " + point->name; }
};

class TransferLimits : public v7test::ServerTestSuite<TransferLimits> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        HttpCurl::SchemeMode = 0;
        m_http.SetProxyUseType(0);
    }

    // A reply of 5000 bytes on `path` that misbehaves as `fault` says.
    void ScriptStall(const std::string& path, const std::string& fault) {
        const std::string rule = R"({"path": ")" + path +
                                 R"(", "status": 206, "content_type": "text/plain",
            "headers": {"Content-Range": "bytes 0-4999/5000"}, "body": ")" +
                                 std::string(5000, 'x') + R"(", "fault": )" + fault + "}";
        ASSERT_TRUE(s_server->Script(rule));
    }

    // Every call against every stall point that applies to it, each on a path
    // of its own, scripted.
    std::vector<StallRun> ScriptStallRuns() {
        std::vector<StallRun> runs;
        for (Call call : {Call::Request, Call::FileInfo, Call::Download}) {
            for (const StallPoint& point : kStallPoints) {
                if (!Applies(call, point)) continue;
                runs.push_back({call, &point, "/stall" + std::to_string(runs.size())});
                ScriptStall(runs.back().path, point.fault);
            }
        }
        return runs;
    }

    // Runs every transfer at once, each through an object of its own made
    // ready by `prepare`: each waits out its own stall, so together they take
    // as long as the slowest. `during` runs beside them on the test's thread.
    void RunSideBySide(std::vector<StallRun>& runs,
                       const std::function<void(HttpCurl&, StallRun&)>& prepare,
                       int downloadTimeout, const std::function<void()>& during = nullptr) {
        std::vector<std::thread> threads;
        for (StallRun& run : runs) {
            threads.emplace_back([&, downloadTimeout] {
                HttpCurl http;
                http.SetProxyUseType(0);
                prepare(http, run);
                const auto started = Clock::now();
                run.ok = Run(http, run, downloadTimeout);
                run.ended = Clock::now();
                run.elapsed = run.ended - started;
            });
        }
        if (during) during();
        for (std::thread& thread : threads) thread.join();
        for (const StallRun& run : runs) {
            std::printf("%s: %.2f s\n", run.Name().c_str(),
                        std::chrono::duration<double>(run.elapsed).count());
        }
    }

    // Runs the transfer's call against its path; true when it succeeded, with
    // its error text in the run.
    bool Run(HttpCurl& http, StallRun& run, int downloadTimeout = 0) {
        const std::string url = s_server->Url(run.path);
        int status = 0;
        switch (run.call) {
            case Call::Request: {
                std::string response;
                return http.Request(url, response, status, run.error);
            }
            case Call::FileInfo: {
                uint64_t total = 0;
                std::string modified;
                return http.GetFileInfo(url, run.error, total, modified, status, "", "");
            }
            case Call::Download:
                return http.DownloadEx(url, m_dir.Path() + run.path + ".bin", false, status,
                                       run.error, downloadTimeout, nullptr, "", "", 0, nullptr,
                                       nullptr, nullptr, "", 0, nullptr);
        }
        return false;
    }

    HttpCurl m_http;
    v7test::TempDir m_dir;
};

TEST_F(TransferLimits, TheStallLimitEndsATransferThatStalls) {
    std::vector<StallRun> runs = ScriptStallRuns();
    ASSERT_FALSE(HasFatalFailure());
    // A download's own time-out is its stall limit.
    RunSideBySide(
        runs, [](HttpCurl& http, StallRun&) { http.SetStallTimeout(kStallSeconds); },
        kStallSeconds);
    for (const StallRun& run : runs) {
        SCOPED_TRACE(run.Name());
        EXPECT_FALSE(run.ok);
        EXPECT_LT(run.elapsed, kStallBound);
        EXPECT_NE(run.error.find("Timeout was reached"), std::string::npos) << run.error;
    }
}

TEST_F(TransferLimits, TheAbortCheckEndsAStalledTransferWithoutFurtherAttempts) {
    EXPECT_EQ(m_http.GetStallTimeout(), HttpCurl::kDefaultStallTimeout);
    std::vector<StallRun> runs = ScriptStallRuns();
    ASSERT_FALSE(HasFatalFailure());
    // One flag for each transfer, raised once the server holds every request
    // and has gone silent.
    std::deque<std::atomic<bool>> stops(runs.size());
    Clock::time_point stoppedAt{};
    RunSideBySide(
        runs,
        [&](HttpCurl& http, StallRun& run) {
            std::atomic<bool>& stop = stops[static_cast<size_t>(&run - runs.data())];
            http.SetAbortCheck([&stop] { return stop.load(); });
        },
        0,
        [&] {
            const auto held = [&] {
                return std::all_of(runs.begin(), runs.end(), [](const StallRun& run) {
                    return s_server->Count(run.path) >= 1;
                });
            };
            const auto deadline = Clock::now() + 10s;
            while (!held() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
            std::this_thread::sleep_for(300ms);
            stoppedAt = Clock::now();
            for (std::atomic<bool>& stop : stops) stop = true;
        });
    for (const StallRun& run : runs) {
        SCOPED_TRACE(run.Name());
        EXPECT_FALSE(run.ok);
        EXPECT_LT(run.ended - stoppedAt, kStopBound);
        EXPECT_NE(run.error.find(HttpCurl::kStoppedText), std::string::npos) << run.error;
        EXPECT_EQ(s_server->Count(run.path), 1);  // no fallback went out after the stop
    }
    // Once the check is down, a raised flag before the call sends nothing at all.
    m_http.SetAbortCheck([] { return true; });
    StallRun refused{Call::Request, &kStallPoints[0], runs.front().path};
    EXPECT_FALSE(Run(m_http, refused));
    EXPECT_EQ(s_server->Count(refused.path), 1);
}

TEST_F(TransferLimits, BodiesKeptInMemoryStopAtTheLimit) {
    EXPECT_EQ(m_http.GetBodyLimit(), HttpCurl::kDefaultBodyLimit);
    EXPECT_EQ(HttpCurl::kDefaultBodyLimit, uint64_t{64} << 20);
    const uint64_t limit = 1 << 20;
    m_http.SetBodyLimit(limit);
    const std::string exact(limit, 'a');
    const std::string over(limit + 1, 'b');
    v7test::TempDir root;
    ASSERT_TRUE(s_server->Script(
        R"([{"path": "/exact", "content_type": "text/plain", "body": ")" + exact +
        R"("}, {"path": "/over", "content_type": "text/plain", "body": ")" + over + R"("}])"));

    httptest::Outcome o = httptest::Get(m_http, s_server->Url("/exact"));
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.response.size(), limit);

    o = httptest::Get(m_http, s_server->Url("/over"), "earlier");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.response, "earlier");
    EXPECT_NE(o.error.find("larger than 1048576 bytes"), std::string::npos) << o.error;
    EXPECT_EQ(s_server->Count("/over"), 1);  // a reply that was too large is not asked for again

    // A download into a file is not limited by it.
    int status = 0;
    std::string error;
    const std::string target = m_dir.Path() + "/over.bin";
    EXPECT_TRUE(m_http.DownloadFile(s_server->Url("/over"), target, false, status, error, 10,
                                    nullptr, "", ""))
        << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(v7test::ReadFileText(target), over);

    // Zero gives the default back.
    m_http.SetBodyLimit(0);
    EXPECT_EQ(m_http.GetBodyLimit(), HttpCurl::kDefaultBodyLimit);
}

TEST_F(TransferLimits, ASizeNoFileCanHaveIsRefusedNotTakenAsUnknown) {
    const struct {
        const char* contentRange;
        bool ok;
        uint64_t total;
    } cases[] = {
        {"bytes 1-2/9223372036854775807", true, 9223372036854775807ULL},
        {"bytes 1-2/1099511627776", true, 1099511627776ULL},
        {"bytes 1-2/*", true, 0},
        {"bytes 1-2/9223372036854775808", false, 0},
        {"bytes 1-2/18446744073709551616", false, 0},
        {"bytes 1-2/99999999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentRange);
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(s_server->Script(R"({"path": "/sized", "status": 206, "body": "ab",
            "headers": {"Content-Range": ")" +
                                     std::string(c.contentRange) + R"("}})"));
        uint64_t total = 77;
        std::string modified;
        std::string error;
        int status = 0;
        EXPECT_EQ(
            m_http.GetFileInfo(s_server->Url("/sized"), error, total, modified, status, "", ""),
            c.ok);
        if (c.ok) {
            EXPECT_EQ(status, 206);
            EXPECT_EQ(total, c.total);
        } else {
            EXPECT_EQ(total, 77u);  // nothing written
            EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        }
    }
}

// What a writer of DownloadEx sees of the reply it is handed: a range whose
// total no file can have is no range at all, never an unknown total.
struct ReplySeen {
    bool bSeen = false;
    DownloadReplyInfo reply;
};

size_t RecordReply(char* /*data*/, size_t size, size_t count, void* context) {
    auto* seen = static_cast<ReplySeen*>(context);
    if (!seen->bSeen && CurrentDownloadReply() != nullptr) {
        seen->reply = *CurrentDownloadReply();
        seen->bSeen = true;
    }
    return size * count;
}

TEST_F(TransferLimits, AWriterSeesNoRangeWhoseTotalIsOutOfRange) {
    const struct {
        const char* contentRange;
        bool hasRange;
        int64_t total;
    } cases[] = {
        {"bytes 0-1/100", true, 100},
        {"bytes 0-1/*", true, -1},
        {"bytes 0-1/9223372036854775807", true, INT64_MAX},
        {"bytes 0-1/9223372036854775808", false, -1},
        {"bytes 0-1/99999999999999999999999", false, -1},
        {"bytes 1-0/100", false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentRange);
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(s_server->Script(R"({"path": "/part", "status": 206, "body": "ab",
            "headers": {"Content-Range": ")" +
                                     std::string(c.contentRange) + R"("}})"));
        ReplySeen seen;
        int status = 0;
        std::string error;
        EXPECT_TRUE(m_http.DownloadEx(s_server->Url("/part"), "", false, status, error, 10, nullptr,
                                      "", "", 0, nullptr, &RecordReply, &seen, "0-1", 0, nullptr))
            << error;
        ASSERT_TRUE(seen.bSeen);
        EXPECT_EQ(seen.reply.nStatus, 206);
        EXPECT_EQ(seen.reply.bHasRange, c.hasRange);
        EXPECT_EQ(seen.reply.nTotal, c.total);
    }
}

}  // namespace
