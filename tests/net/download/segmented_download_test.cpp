// Segmented downloads against the stand-in server: splitting, resuming from
// the state file, the cache-busting key, and faults of single byte ranges;
// against nginx, how many segment threads run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "download_test_util.h"
#include "net/download/download_state.h"
#include "net/download/http_download.h"
#include "server_test_suite.h"
#include "test_nginx.h"
#include "test_server.h"

namespace {

const uint64_t MiB = 1048576;
const size_t kSixMiB = 3 * MiB + 12346;  // three segments, the last one a byte longer

class Segmented : public v7test::ServerTestSuite<Segmented> {
protected:
    static void SetUpTestSuite() {
        Root().Write("six.bin", dltest::Pattern(kSixMiB, 5));
        Root().Write("split.bin", dltest::Pattern(12 * MiB, 6));
        s_sixMd5 = dltest::FileMd5(Root().Path() + "/six.bin");
        s_splitMd5 = dltest::FileMd5(Root().Path() + "/split.bin");
        StartServer(ServedRoot());
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(dltest::InitDirect(m_download, m_results));
        m_download.SetProgressCallback(&dltest::Collector::OnProgress);
        m_strTarget = m_dir.Path() + "/six.bin";
    }
    void TearDown() override { m_download.Stop(); }

    // Runs one file to its report.
    DownloadResult Run(const std::string& path, const std::string& target, int seconds = 60) {
        EXPECT_TRUE(m_download.AddFile(1, s_server->Url(path), target));
        m_download.Start();
        EXPECT_TRUE(m_results.WaitFor(m_results.Entries().size() + 1, seconds));
        const auto entries = m_results.Entries();
        return entries.empty() ? DownloadResult() : entries.back().result;
    }

    // The byte ranges the server was asked for, in order.
    static std::vector<std::string> RangesAsked(const std::string& path) {
        const std::string log = s_server->Log(path);
        std::vector<std::string> ranges;
        size_t pos = 0;
        while ((pos = log.find("\"range\": \"bytes=", pos)) != std::string::npos) {
            pos += 16;
            ranges.push_back(log.substr(pos, log.find('"', pos) - pos));
        }
        return ranges;
    }

    static std::string s_sixMd5;
    static std::string s_splitMd5;
    v7test::TempDir m_dir;
    std::string m_strTarget;
    dltest::Collector m_results;
    CHttpDownload m_download;
};
std::string Segmented::s_sixMd5;
std::string Segmented::s_splitMd5;

TEST_F(Segmented, FileArrivesWholeInThreeSegments) {
    const DownloadResult r = Run("/seg/six.bin", m_strTarget);
    EXPECT_EQ(r.nStatus, kDownloadDone);
    EXPECT_EQ(r.nValue, kSixMiB);
    EXPECT_EQ(dltest::FileMd5(m_strTarget), s_sixMd5);
    EXPECT_FALSE(dltest::Exists(m_strTarget + ".cfg"));
    EXPECT_FALSE(dltest::Exists(m_strTarget + ".dwn"));
    const auto ranges = RangesAsked("/seg/six.bin");
    ASSERT_EQ(ranges.size(), 4u) << s_server->Log("/seg/six.bin");
    EXPECT_EQ(ranges[0], "1-2");  // the information request
    std::vector<std::string> segments(ranges.begin() + 1, ranges.end());
    std::sort(segments.begin(), segments.end());
    EXPECT_EQ(segments,
              (std::vector<std::string>{"0-1052691", "1052691-2105382", "2105382-3158074"}));
}

TEST_F(Segmented, RandomKeyJoinsAnExistingQuery) {
    const DownloadResult r = Run("/seg/six.bin?version=3", m_strTarget);
    EXPECT_EQ(r.nStatus, kDownloadDone);
    const std::string log = s_server->Log("/seg/six.bin");
    EXPECT_NE(log.find("\"query\": \"version=3&Rand="), std::string::npos) << log;
    EXPECT_EQ(log.find("?Rand="), std::string::npos);
}

TEST_F(Segmented, FreeThreadSplitsTheLargestSegment) {
    // Two segments of 6 MiB; the first comes slowly, so the second thread is
    // free early and takes the upper half of what the first has left.
    ASSERT_TRUE(s_server->Script(R"({"path": "seg:/seg/split.bin", "range_start": 0, "times": 1,
        "rate": 3000000})"));
    m_download.SetMaxSegments(2);
    const std::string target = m_dir.Path() + "/split.bin";
    const DownloadResult r = Run("/seg/split.bin", target);
    EXPECT_EQ(r.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::FileMd5(target), s_splitMd5);
    const auto ranges = RangesAsked("/seg/split.bin");
    ASSERT_GE(ranges.size(), 4u);
    // The split request starts inside the first segment and ends where it did.
    bool split = false;
    for (const std::string& range : ranges) {
        unsigned long long first = 0, end = 0;
        if (std::sscanf(range.c_str(), "%llu-%llu", &first, &end) == 2 && first > 0 &&
            first < 6 * MiB && end == 6 * MiB) {
            split = true;
            EXPECT_GT(first, 3 * MiB);  // past the middle of the first segment
        }
    }
    EXPECT_TRUE(split) << s_server->Log("/seg/split.bin");
}

TEST_F(Segmented, CancelKeepsTheStateAndTheNextRunResumes) {
    ASSERT_TRUE(s_server->Script(R"({"path": "seg:rate", "rate": 100000})"));
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/seg/six.bin"), m_strTarget));
    m_download.Start();
    // Cancelled once the run has reported progress and its state file records
    // bytes of the first segment, which a later run must not fetch again.
    const auto firstSegmentSaved = [&] {
        uint64_t done = 0;
        std::vector<DownloadSegment> saved;
        return ParseDownloadState(dltest::ReadAll(m_strTarget + ".cfg"),
                                  s_server->Url("/seg/six.bin"), kSixMiB, 10, done, saved) &&
               !saved.empty() && saved.front().nPosition > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (m_results.ProgressCount() == 0 || !firstSegmentSaved())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(firstSegmentSaved()) << dltest::ReadAll(m_strTarget + ".cfg");
    m_download.Cancel();
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    EXPECT_EQ(m_results.Entries()[0].result.nStatus, kDownloadAborted);
    EXPECT_GT(m_results.ProgressCount(), 0);
    ASSERT_TRUE(dltest::Exists(m_strTarget + ".cfg"));
    ASSERT_TRUE(dltest::Exists(m_strTarget + ".dwn"));
    const std::string state = dltest::ReadAll(m_strTarget + ".cfg");
    m_download.Stop();

    ASSERT_TRUE(s_server->Reset());
    ASSERT_TRUE(dltest::InitDirect(m_download, m_results));
    const DownloadResult r = Run("/seg/six.bin", m_strTarget);
    EXPECT_EQ(r.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::FileMd5(m_strTarget), s_sixMd5);
    // The second run asked only for what the state file listed.
    uint64_t done = 0;
    std::vector<DownloadSegment> saved;
    ASSERT_TRUE(ParseDownloadState(state, s_server->Url("/seg/six.bin"), kSixMiB, 10, done, saved))
        << state;
    for (const std::string& range : RangesAsked("/seg/six.bin")) {
        if (range == "1-2") continue;
        unsigned long long first = 0;
        ASSERT_EQ(std::sscanf(range.c_str(), "%llu-", &first), 1);
        bool known = false;
        for (const DownloadSegment& s : saved)
            known = known || (first >= s.nPosition && first < s.nEnd);
        EXPECT_TRUE(known) << range << " is not a missing range of\n" << state;
        EXPECT_NE(first, 0u);
    }
}

// A state file of eleven segments whose first six claim to be complete: a
// downloader that trusted it would keep the zeros of the data file there.
std::string ElevenSegmentsHalfDone(const std::string& url) {
    const uint64_t part = kSixMiB / 11;
    std::string text =
        url + "\n" + std::to_string(kSixMiB) + "\n" + std::to_string(6 * part) + "\n11\n";
    for (uint64_t i = 0; i < 11; ++i) {
        const uint64_t end = i == 10 ? kSixMiB : part * (i + 1);
        text += std::to_string(i < 6 ? end : part * i) + "-" + std::to_string(end) + "\n";
    }
    return text;
}

TEST_F(Segmented, BrokenStateFileStartsAfresh) {
    const std::string url = s_server->Url("/seg/six.bin");
    const std::string states[] = {
        url + "\n",                                         // truncated
        url + "\n" + std::to_string(kSixMiB) + "\n0\n0\n",  // no segments
        url + "\n" + std::to_string(kSixMiB) +
            "\n0\n1\n3000000-3158074\n",  // but a short data file
        url + " garbage\x01\x02\n",
        url + "\n1000\n0\n1\n999-1000\n",  // another size
        ElevenSegmentsHalfDone(url),       // more segments than the limit of ten
    };
    int run = 0;
    for (const std::string& state : states) {
        SCOPED_TRACE(run);
        dltest::WriteAll(m_strTarget + ".cfg", state);
        dltest::WriteAll(m_strTarget + ".dwn", std::string(run == 2 ? 1000 : kSixMiB, '\0'));
        ASSERT_TRUE(m_download.AddFile(run + 1, url, m_strTarget));
        m_download.Start();
        ASSERT_TRUE(m_results.WaitFor(static_cast<size_t>(run + 1), 60));
        const DownloadResult r = m_results.Entries().back().result;
        EXPECT_EQ(r.nStatus, kDownloadDone);
        EXPECT_EQ(r.strText, m_strTarget);
        EXPECT_EQ(dltest::FileMd5(m_strTarget), s_sixMd5);
        ASSERT_EQ(::unlink(m_strTarget.c_str()), 0);
        ++run;
    }
}

TEST_F(Segmented, StateOfAnOlderServerFileStartsAfresh) {
    // A state written for an earlier version of the file (same URL and size,
    // another time) claims the first segment is complete; its bytes in the
    // data file belong to the old version.
    struct stat st {};
    ASSERT_EQ(::stat((s_root->Path() + "/six.bin").c_str(), &st), 0);
    CHttpDownload planner;
    DownloadTask old;
    old.strUrl = s_server->Url("/seg/six.bin");
    old.nSize = kSixMiB;
    old.nLastModified = static_cast<int64_t>(st.st_mtime) - 3600;
    old.segments = PlanDownloadSegments(kSixMiB, 10);
    old.nSegmentCount = static_cast<int>(old.segments.size());
    old.segments[0].nPosition = old.segments[0].nEnd;
    ASSERT_TRUE(old.SaveState(planner, m_strTarget + ".cfg"));
    dltest::WriteAll(m_strTarget + ".dwn", std::string(kSixMiB, 'o'));
    const DownloadResult r = Run("/seg/six.bin", m_strTarget);
    EXPECT_EQ(r.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::FileMd5(m_strTarget), s_sixMd5);
    const auto ranges = RangesAsked("/seg/six.bin");
    EXPECT_NE(std::find(ranges.begin(), ranges.end(), "0-1052691"), ranges.end());
}

// Faults of one segment's request: each ends in a correct file or in a
// reported failure, never in a wrong file reported done.
enum class Outcome { Correct, Failed };
struct FaultCase {
    const char* name;
    const char* rule;  // for the second segment's range
    Outcome outcome;
    int asked;  // requests for the second segment at least
};

class SegmentFault : public Segmented, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SegmentFault, EndsCorrectOrFailed) {
    const FaultCase& c = GetParam();
    const uint64_t second = PlanDownloadSegments(kSixMiB, 10).at(1).nPosition;
    ASSERT_TRUE(s_server->Script(R"({"path": "seg:/seg/six.bin", "range_start": )" +
                                 std::to_string(second) + ", " + c.rule + "}"));
    const DownloadResult r = Run("/seg/six.bin", m_strTarget, 90);
    if (c.outcome == Outcome::Correct) {
        EXPECT_EQ(r.nStatus, kDownloadDone);
        EXPECT_EQ(dltest::FileMd5(m_strTarget), s_sixMd5);
    } else {
        EXPECT_TRUE(r.nStatus == kDownloadRetryable || r.nStatus == kDownloadFailed) << r.nStatus;
        EXPECT_FALSE(dltest::Exists(m_strTarget));
        EXPECT_TRUE(dltest::Exists(m_strTarget + ".cfg"));  // a later run goes on from here
    }
    // The fault was met, and a segment that recovered was asked for again.
    const uint64_t third = PlanDownloadSegments(kSixMiB, 10).at(2).nPosition;
    int asked = 0;
    for (const std::string& range : RangesAsked("/seg/six.bin")) {
        unsigned long long first = 0;
        if (std::sscanf(range.c_str(), "%llu-", &first) == 1 && first >= second && first < third)
            ++asked;
    }
    EXPECT_GE(asked, c.asked) << s_server->Log("/seg/six.bin");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SegmentFault,
    ::testing::Values(
        FaultCase{"CutMidSegment", R"("times": 1, "fault": {"close_after": 700000})",
                  Outcome::Correct, 2},
        FaultCase{"Stall", R"("times": 1, "fault": {"stall_after": 500000, "stall_body": 2})",
                  Outcome::Correct, 1},
        FaultCase{"WholeFileForARange", R"("times": 1, "ignore_range": true)", Outcome::Correct, 2},
        FaultCase{"WrongContentRange", R"("times": 1, "shift": 4096)", Outcome::Correct, 2},
        FaultCase{"NotFoundOnce", R"("times": 1, "status": 404)", Outcome::Correct, 2},
        // A thread that meets an error page gives up; the thread started in its
        // place takes the segment over.
        FaultCase{"ServerErrorOnce", R"("times": 1, "status": 500)", Outcome::Correct, 2},
        FaultCase{"ServerErrorAlways", R"("status": 500)", Outcome::Failed, 1},
        FaultCase{"ServerBusyStorm", R"("status": 503)", Outcome::Failed, 1},
        FaultCase{"NoReplyOnce", R"("times": 1, "fault": {"drop": true})", Outcome::Correct, 2}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(Segmented, ServerBusyBeforeTheSegmentsStart) {
    ASSERT_TRUE(s_server->Script(
        R"({"path": "seg:/seg/six.bin", "range_start": 1, "times": 2, "status": 503})"));
    m_download.SetServerBusyPause(20);
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/seg/six.bin"), m_strTarget));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(3, 30));
    EXPECT_EQ(m_results.Statuses(),
              (std::vector<int>{kDownloadServerBusy, kDownloadServerBusy, kDownloadDone}));
    EXPECT_EQ(dltest::FileMd5(m_strTarget), s_sixMd5);
}

// A server that holds each connection to a rate of its own: every thread
// added raises the rate, so the segments end up fetched side by side. (From
// a server that is not held back, on this machine, one or two threads fetch
// the file in turn; how many is the machine's to say, so no test counts them.)
TEST(SegmentThreads, AreAddedWhileEachRaisesTheRate) {
    v7test::TempDir root;
    v7test::TempDir out;
    const std::string content = dltest::Pattern(16 * MiB, 7);
    root.Write("held.bin", content);
    v7test::NginxServer nginx;
    ASSERT_TRUE(nginx.Start(root.Path(), "2m")) << nginx.Error();
    CHttpDownload download;
    dltest::Collector results;
    ASSERT_TRUE(dltest::InitDirect(download, results));
    download.SetMaxSegments(4);
    const std::string target = out.Path() + "/held.bin";
    ASSERT_TRUE(download.AddFile(1, nginx.Url("/held.bin"), target));
    download.Start();
    ASSERT_TRUE(results.WaitFor(1, 120));
    download.Stop();
    EXPECT_EQ(results.Entries().front().result.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::FileMd5(target), dltest::FileMd5FromText(content));
    // Four segments of 2 s each at 2 MB/s; a thread is added every quarter
    // second or so. One window misjudged on a busy machine costs one thread.
    EXPECT_GE(nginx.PeakConcurrentRequests("/held.bin"), 3) << nginx.LogText();
}

}  // namespace
