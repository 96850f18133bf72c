// The downloader against servers that go silent at every point of a file, and
// servers that claim sizes no disk holds: Stop, Cancel and CancelFile end the
// file within seconds, and a size is checked before anything is written.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "child_process.h"
#include "download_test_util.h"
#include "net/download/http_download.h"
#include "server_test_suite.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A stop is seen within about a second of the flag (libcurl's progress call
// while nothing flows, or a wait that the flag wakes); the bound leaves room
// for a machine loaded well past its cores.
constexpr auto kStopBound = 8s;

const uint64_t MiB = 1048576;

struct StallPoint {
    const char* name;
    const char* path;   // what the file is queued from
    const char* rules;  // JSON rules that make the server stall
    int requests;       // requests of the path the server has seen once it stalls
};

// The server stays silent for a minute: far past every bound here.
const StallPoint kStallPoints[] = {
    {"InfoAcceptsAndStaysSilent", "/info-silent",
     R"({"path": "/info-silent", "file": "small.bin", "fault": {"stall": 60}})", 1},
    {"InfoSendsHeadersThenStops", "/info-headers",
     R"({"path": "/info-headers", "file": "small.bin", "fault": {"stall_after": 0, "stall_body": 60}})",
     1},
    {"WholeFileStopsMidBody", "/whole",
     R"({"path": "/whole", "file": "small.bin", "ignore_range": true,
         "fault": {"stall_after": 1000, "stall_body": 60}})",
     2},
    {"SegmentRequestStaysSilent", "/seg/small.bin",
     R"([{"path": "seg:/seg/small.bin", "range_start": 1},
         {"path": "seg:/seg/small.bin", "fault": {"stall": 60}}])",
     2},
    {"SegmentStopsMidBody", "/seg/small.bin",
     R"([{"path": "seg:/seg/small.bin", "range_start": 1},
         {"path": "seg:/seg/small.bin", "fault": {"stall_after": 100000, "stall_body": 60}}])",
     2},
    {"SilentBetweenSegmentRequests", "/seg/small.bin",
     R"([{"path": "seg:/seg/small.bin", "range_start": 1},
         {"path": "seg:/seg/small.bin", "range_start": 0, "times": 1, "fault": {"close_after": 100000}},
         {"path": "seg:/seg/small.bin", "fault": {"stall": 60}}])",
     3},
};

enum class StopCall { Stop, Cancel, CancelFile };

const char* CallName(StopCall call) {
    switch (call) {
        case StopCall::Stop:
            return "Stop";
        case StopCall::Cancel:
            return "Cancel";
        case StopCall::CancelFile:
            return "CancelFile";
    }
    return "?";
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class DownloadStalls : public v7test::ServerTestSuite<DownloadStalls>,
                       public ::testing::WithParamInterface<std::tuple<int, StopCall>> {
protected:
    static void SetUpTestSuite() {
        Root().Write("small.bin", dltest::Pattern(MiB, 21));
        StartServer(ServedRoot());
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(dltest::InitDirect(m_download, m_results));
    }
    void TearDown() override { m_download.Stop(); }

    dltest::Collector m_results;
    CHttpDownload m_download;
    v7test::TempDir m_dir;
};

TEST_P(DownloadStalls, EndsTheFileWithinItsBound) {
    const StallPoint& point = kStallPoints[std::get<0>(GetParam())];
    const StopCall call = std::get<1>(GetParam());
    ASSERT_TRUE(s_server->Script(point.rules));
    const std::string target = m_dir.Path() + "/small.bin";
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url(point.path), target));
    m_download.Start();
    ASSERT_TRUE(WaitUntil([&] { return s_server->Count(point.path) >= point.requests; }, 20s))
        << s_server->Log(point.path);
    std::this_thread::sleep_for(500ms);  // the server is silent now
    ASSERT_TRUE(m_results.Entries().empty());

    const auto started = Clock::now();
    switch (call) {
        case StopCall::Stop:
            m_download.Stop();
            break;
        case StopCall::Cancel:
            m_download.Cancel();
            break;
        case StopCall::CancelFile:
            m_download.CancelFile(1);
            break;
    }
    const auto returned = Clock::now() - started;
    // Stop has joined every thread by now; the others report from the worker.
    const bool reported = m_results.WaitFor(1, 20);
    const auto ended = Clock::now() - started;
    std::printf("%s at %s: returned after %.2f s, reported after %.2f s\n", CallName(call),
                point.name, std::chrono::duration<double>(returned).count(),
                std::chrono::duration<double>(ended).count());
    EXPECT_LT(returned, kStopBound);
    ASSERT_TRUE(reported);
    EXPECT_LT(ended, kStopBound);
    EXPECT_EQ(m_results.Entries()[0].result.nStatus,
              call == StopCall::CancelFile ? kDownloadCancelled : kDownloadAborted);
    if (call == StopCall::CancelFile) {
        EXPECT_FALSE(dltest::Exists(target));
        EXPECT_FALSE(dltest::Exists(target + ".dwn"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, DownloadStalls,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kStallPoints))),
                       ::testing::Values(StopCall::Stop, StopCall::Cancel, StopCall::CancelFile)),
    [](const ::testing::TestParamInfo<std::tuple<int, StopCall>>& info) {
        return std::string(kStallPoints[std::get<0>(info.param)].name) + "_" +
               CallName(std::get<1>(info.param));
    });

// What the server says a file's size is decides what is made on the disk.
class DownloadSizes : public v7test::ServerTestSuite<DownloadSizes> {
protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(dltest::InitDirect(m_download, m_results));
    }
    void TearDown() override { m_download.Stop(); }

    dltest::Collector m_results;
    CHttpDownload m_download;
    v7test::TempDir m_dir;
};

TEST_F(DownloadSizes, ASizeBeyondTheDiskOrAnySizeFailsBeforeAnythingIsWritten) {
    const struct {
        const char* total;
        int status;
    } cases[] = {
        // A terabyte and more: larger than the free space of the test disk.
        {"1099511627776", kDownloadCannotCreate},
        {"4611686018427387904", kDownloadCannotCreate},
        // Past what a signed size holds: refused by the information request.
        {"18446744073709551615", kDownloadFailed},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        ++id;
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(s_server->Script(R"({"path": "/huge", "status": 206, "body": "ab",
            "headers": {"Content-Range": "bytes 1-2/)" +
                                     std::string(c.total) + R"("}})"));
        const std::string target = m_dir.Path() + "/huge" + std::to_string(id);
        ASSERT_TRUE(m_download.AddFile(id, s_server->Url("/huge"), target));
        m_download.Start();
        ASSERT_TRUE(m_results.WaitFor(static_cast<size_t>(id), 60));
        EXPECT_EQ(m_results.Entries().back().result.nStatus, c.status);
        EXPECT_FALSE(dltest::Exists(target + ".dwn"));
        EXPECT_FALSE(dltest::Exists(target));
    }
}

}  // namespace
