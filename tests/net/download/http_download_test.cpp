// The downloader's queue, name choice, statuses and threads, against the
// stand-in server.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "download_test_util.h"
#include "net/download/download_target.h"
#include "net/download/http_download.h"
#include "child_process.h"
#include "server_test_suite.h"
#include "test_server.h"
#include "test_paths.h"

namespace {

// Drives CHttpDownload as a caller does: files are queued with AddFile, Start sets the transfers
// going on other threads, and a Collector gathers the results that the tests wait for.
// Initialisation must come before AddFile, and Stop ends it again. Cases then compare the reported
// status and text with the files on disk and with the requests the server logged. Results of
// several files may arrive in any order, so they are looked up by file id. The full-disk case runs
// the downloader in a process of its own.
const size_t kFileSize = 300000;

// m_results is declared before m_download so that it is destroyed after it: results are delivered
// into the collector, which has to outlive the downloader.
class Downloader : public v7test::ServerTestSuite<Downloader> {
protected:
    static void SetUpTestSuite() {
        s_data = dltest::Pattern(kFileSize);
        Root().Write("file.bin", s_data);
        Root().Write("other.bin", dltest::Pattern(kFileSize, 3));
        Root().Write("big.bin", dltest::Pattern(4 << 20, 9));
        StartServer(ServedRoot());
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(dltest::InitDirect(m_download, m_results));
    }
    // Also runs when an assertion ends a case early, so a transfer still stalled on the server is
    // stopped before the fixture goes away.
    void TearDown() override { m_download.Stop(); }

    // A reply that ignores ranges: the downloader then fetches the file whole.
    void ServeWhole(const std::string& path, const std::string& file = "file.bin") {
        ASSERT_TRUE(s_server->Script(R"({"path": ")" + path + R"(", "file": ")" + file +
                                     R"(", "ignore_range": true})"));
    }

    // Gives -1 for a file that cannot be read, which no real modification time in these tests
    // equals.
    static int64_t ServedTime(const std::string& name) {
        struct stat st {};
        return ::stat((s_root->Path() + "/" + name).c_str(), &st) == 0
                   ? static_cast<int64_t>(st.st_mtime)
                   : -1;
    }

    static std::string s_data;
    v7test::TempDir m_dir;
    dltest::Collector m_results;
    CHttpDownload m_download;
};
std::string Downloader::s_data;

TEST(DownloaderQueue, AddFileBeforeInitIsRefused) {
    CHttpDownload download;
    EXPECT_FALSE(download.AddFile(1, "http://127.0.0.1/x", "/tmp/x"));
    EXPECT_TRUE(download.HasFailed());  // nothing queued
}

TEST_F(Downloader, AddFileRefusals) {
    const std::string target = m_dir.Path() + "/a.bin";
    EXPECT_TRUE(m_download.AddFile(1, "http://127.0.0.1:9/a", target));
    // A repeated address is refused even under another id and another target. Nothing here is
    // started, so the addresses are never contacted.
    EXPECT_FALSE(
        m_download.AddFile(2, "http://127.0.0.1:9/a", m_dir.Path() + "/b.bin"));  // same URL
    EXPECT_FALSE(m_download.AddFile(3, "http://127.0.0.1:9/c", m_dir.Path() + "/"));
    EXPECT_FALSE(m_download.AddFile(4, "http://127.0.0.1:9/d", m_dir.Path() + "\\"));
    EXPECT_FALSE(m_download.AddFile(5, "http://127.0.0.1:9/e", m_dir.Path()));  // a folder
    EXPECT_FALSE(m_download.AddFile(6, "http://127.0.0.1:9/f", ""));
    // File 1 is still waiting; with an empty queue the answer would be true.
    EXPECT_FALSE(m_download.HasFailed());
}

TEST_F(Downloader, SameIdTwiceKeepsTheFirstEntry) {
    ServeWhole("/first.bin");
    ServeWhole("/second.bin", "other.bin");
    const std::string target = m_dir.Path() + "/kept.bin";
    EXPECT_TRUE(m_download.AddFile(7, s_server->Url("/first.bin"), target));
    // Returns true although the entry is dropped, so a true result does not prove that this
    // address will be fetched. A repeated address, by contrast, returns false.
    EXPECT_TRUE(m_download.AddFile(7, s_server->Url("/second.bin"), m_dir.Path() + "/dropped.bin"));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    const auto entries = m_results.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].result.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::ReadAll(target), s_data);
    EXPECT_EQ(s_server->Count("/second.bin"), 0);
}

TEST_F(Downloader, WholeFileDownloadReportsPathSizeAndServerTime) {
    ServeWhole("/whole.bin");
    const std::string target = m_dir.Path() + "/sub/folder/whole.bin";
    // The blanks around the address must be trimmed, and the folders sub and folder do not exist
    // yet, so the downloader has to create them.
    ASSERT_TRUE(m_download.AddFile(1, "  " + s_server->Url("/whole.bin") + " ", target));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    const DownloadResult r = m_results.Entries()[0].result;
    EXPECT_EQ(r.nFileId, 1);
    EXPECT_EQ(r.nStatus, kDownloadDone);
    EXPECT_EQ(r.strText, target);
    EXPECT_EQ(r.nValue, kFileSize);
    EXPECT_EQ(dltest::ReadAll(target), s_data);
    EXPECT_FALSE(dltest::Exists(target + ".cfg"));
    EXPECT_FALSE(dltest::Exists(target + ".dwn"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The scripted path serves file.bin, so that file's time is the one sent as Last-Modified and
    // set on the target.
    EXPECT_EQ(static_cast<int64_t>(st.st_mtime), ServedTime("file.bin"));
    m_download.Abort();
    EXPECT_TRUE(m_download.IsFinished());
    // True after a success as well, so it cannot be read as a failure by itself; IsFinished tells
    // the two apart, staying false after a run with failed files.
    EXPECT_TRUE(m_download.HasFailed());
}

// A run's information requests and transfers go over a few kept connections, at
// most one per file fetched at once, instead of a new connection per request.
TEST_F(Downloader, FilesOfARunShareAFewKeptConnections) {
    constexpr int kFiles = 12;
    constexpr int kAtOnce = 3;
    m_download.SetMaxDownloads(kAtOnce);
    // One segment per file makes the request count exact: 12 files with an information request and
    // one transfer each give 24.
    m_download.SetMaxSegments(1);
    for (int i = 0; i < kFiles; ++i) {
        // The query makes each address different, as the queue would refuse a repeated one, while
        // the log is still looked up by the common path.
        ASSERT_TRUE(m_download.AddFile(i, s_server->Url("/file.bin?n=" + std::to_string(i)),
                                       m_dir.Path() + "/f" + std::to_string(i) + ".bin"));
    }
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(kFiles, 60));
    for (const auto& entry : m_results.Entries()) {
        EXPECT_EQ(entry.result.nStatus, kDownloadDone) << entry.result.nFileId;
        EXPECT_EQ(dltest::ReadAll(entry.result.strText), s_data) << entry.result.nFileId;
    }
    const std::string log = s_server->Log("/file.bin");
    // Each distinct peer number counts as one connection, so the set's size is the number of
    // connections that the 24 requests used.
    std::set<std::string> peers;
    int requests = 0;
    const std::regex peer(R"re("peer": *([0-9]+))re");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), peer); it != std::sregex_iterator();
         ++it) {
        peers.insert((*it)[1].str());
        ++requests;
    }
    EXPECT_EQ(requests, 2 * kFiles) << "an information request and a transfer per file";
    EXPECT_GE(peers.size(), 1u);
    EXPECT_LE(peers.size(), size_t(kAtOnce)) << "connections for " << requests << " requests";
}

// Number 1 means the plain name. From 2 on, the number goes before the last dot of the file name,
// so archive.tar.gz with 12 becomes archive.tar(12).gz. A dot in a folder name, after either kind
// of slash, does not start an extension, so my.files/readme gets its number at the end.
TEST(DownloadNames, NumberedNames) {
    const struct {
        const char* path;
        int n;
        const char* name;
    } cases[] = {
        {"/dl/report.pdf", 1, "/dl/report.pdf"},
        {"/dl/report.pdf", 2, "/dl/report(2).pdf"},
        {"/dl/archive.tar.gz", 12, "/dl/archive.tar(12).gz"},
        {"/dl/my.files/readme", 2, "/dl/my.files/readme(2)"},
        {"C:\\my.files\\readme", 3, "C:\\my.files\\readme(3)"},
        {"readme", 20000, "readme(20000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberedDownloadName(c.path, c.n), c.name) << c.path << " " << c.n;
}

TEST_F(Downloader, ExistingTargetGetsTheNextNumberedName) {
    ServeWhole("/report.pdf");
    const std::string target = m_dir.Path() + "/report.pdf";
    dltest::WriteAll(target, "someone else's report");
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/report.pdf"), target));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    const DownloadResult r = m_results.Entries()[0].result;
    EXPECT_EQ(r.nStatus, kDownloadDone);
    // The name finally used comes back in strText and may differ from the one given to AddFile, so
    // callers must take it from the result.
    EXPECT_EQ(r.strText, m_dir.Path() + "/report(2).pdf");
    EXPECT_EQ(dltest::ReadAll(target), "someone else's report");
    EXPECT_EQ(dltest::ReadAll(r.strText), s_data);
}

TEST_F(Downloader, ReplaceOptionOverwritesTheExistingTarget) {
    ServeWhole("/report.pdf");
    const std::string target = m_dir.Path() + "/report.pdf";
    dltest::WriteAll(target, "old report");
    // With this set, the target's own name is kept and its content replaced, where the default
    // would have saved the data as report(2).pdf.
    m_download.SetReplaceExisting(true);
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/report.pdf"), target));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    EXPECT_EQ(m_results.Entries()[0].result.strText, target);
    EXPECT_EQ(dltest::ReadAll(target), s_data);
    EXPECT_FALSE(dltest::Exists(m_dir.Path() + "/report(2).pdf"));
}

// Also where a run was stopped between moving the finished data into place and
// removing its state: the file is taken as done and the state of its URL goes.
TEST_F(Downloader, TargetWithSameSizeAndTimeIsAlreadyThere) {
    const std::string url = s_server->Url("/seg/file.bin");
    for (const bool stateLeftBehind : {false, true}) {
        SCOPED_TRACE(stateLeftBehind ? "with the state of a stopped run" : "alone");
        // Clears the request count of the previous pass, so that the count of 1 below holds in
        // both.
        ASSERT_TRUE(s_server->Reset());
        const std::string target = m_dir.Path() + "/file.bin";
        dltest::WriteAll(target, s_data);
        // One second off on purpose: the comparison must accept a small difference between the two
        // times. The time is set after the content, because writing would change it.
        struct timeval times[2] = {{ServedTime("file.bin") + 1, 0},
                                   {ServedTime("file.bin") + 1, 0}};
        ASSERT_EQ(::utimes(target.c_str(), times), 0);
        // The state file begins with the address it belongs to, which is how leftover state is
        // matched to this download.
        if (stateLeftBehind) dltest::WriteAll(target + ".cfg", url + "\n");
        // Each pass needs a new queue and collector, so the second result is not mixed with the
        // first.
        CHttpDownload download;
        dltest::Collector results;
        ASSERT_TRUE(dltest::InitDirect(download, results));
        ASSERT_TRUE(download.AddFile(1, url, target));
        download.Start();
        ASSERT_TRUE(results.WaitFor(1, 20));
        const DownloadResult r = results.Entries()[0].result;
        EXPECT_EQ(r.nStatus, kDownloadDone);
        EXPECT_EQ(r.strText, target);
        EXPECT_EQ(r.nValue, kFileSize);
        EXPECT_EQ(s_server->Count("/seg/file.bin"), 1);  // the information request only
        EXPECT_FALSE(dltest::Exists(target + ".cfg"));
        download.Stop();
    }
}

TEST_F(Downloader, SameSizeAloneIsNotEnoughWhenTheTimeIsUnknown) {
    ASSERT_TRUE(s_server->Script(R"({"path": "seg:/seg/file.bin", "no_last_modified": true})"));
    const std::string target = m_dir.Path() + "/file.bin";
    // Same length as the served file but other bytes, so the content shows whether a transfer took
    // place. If a missing date were treated as time 0, this file would match in both size and time
    // and be kept.
    dltest::WriteAll(target, std::string(kFileSize, 'z'));
    struct timeval times[2] = {{0, 0}, {0, 0}};  // the time an unreadable date used to give
    ASSERT_EQ(::utimes(target.c_str(), times), 0);
    // Without this the data would go to a numbered name, and the target would keep its old bytes
    // whether or not the check worked.
    m_download.SetReplaceExisting(true);
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/seg/file.bin"), target));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    EXPECT_EQ(m_results.Entries()[0].result.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::ReadAll(target), s_data);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_NE(st.st_mtime, 0);  // an unknown time is not set
}

// The file's fate is decided by the first request here: 404 and 401 fail it, an unfollowed 301 is
// refused, and a port where nothing listens fails it after repeated attempts. None of them may
// leave a file.
TEST_F(Downloader, AnswersOfTheInformationRequest) {
    ASSERT_TRUE(s_server->Script(R"([{"path": "/missing", "status": 404, "body": "no"},
        {"path": "/moved", "status": 301, "body": "elsewhere"},
        {"path": "/denied", "status": 401, "body": "who are you"}])"));
    const std::string dead = "http://127.0.0.1:" + std::to_string(v7test::PickFreePort()) + "/x";
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/missing"), m_dir.Path() + "/1"));
    ASSERT_TRUE(m_download.AddFile(2, s_server->Url("/moved"), m_dir.Path() + "/2"));
    ASSERT_TRUE(m_download.AddFile(3, s_server->Url("/denied"), m_dir.Path() + "/3"));
    ASSERT_TRUE(m_download.AddFile(4, dead, m_dir.Path() + "/4"));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(4, 40));
    std::map<int, int> byId;
    for (const auto& e : m_results.Entries()) byId[e.result.nFileId] = e.result.nStatus;
    EXPECT_EQ(byId[1], kDownloadFailed);
    EXPECT_EQ(byId[2], kDownloadRefused);
    EXPECT_EQ(byId[3], kDownloadFailed);
    EXPECT_EQ(byId[4], kDownloadFailed);  // no information after five attempts
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(dltest::Exists(m_dir.Path() + "/" + std::to_string(i)));
    m_download.Abort();
    EXPECT_FALSE(m_download.IsFinished());
}

TEST_F(Downloader, FailedWholeFileTransferIsReportedWithItsStatus) {
    // The rules of a path apply in order: the first serves one request, the information request,
    // and the second answers the transfer. The failure therefore comes after the downloader has
    // accepted the file.
    ASSERT_TRUE(s_server->Script(
        R"([{"path": "/flaky", "times": 1, "file": "file.bin", "ignore_range": true},
        {"path": "/flaky", "status": 500, "body": "broken"},
        {"path": "/vanish", "times": 1, "file": "file.bin", "ignore_range": true},
        {"path": "/vanish", "status": 404, "body": "gone"}])"));
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/flaky"), m_dir.Path() + "/flaky"));
    ASSERT_TRUE(m_download.AddFile(2, s_server->Url("/vanish"), m_dir.Path() + "/vanish"));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(2, 20));
    std::map<int, DownloadResult> byId;
    for (const auto& e : m_results.Entries()) byId[e.result.nFileId] = e.result;
    EXPECT_EQ(byId[1].nStatus, kDownloadRetryable);
    // For a failed transfer strText holds the HTTP status as text instead of a path. A 500 may be
    // tried again by the caller, while a 404 is final.
    EXPECT_EQ(byId[1].strText, "500");
    EXPECT_EQ(byId[2].nStatus, kDownloadFailed);
    EXPECT_EQ(byId[2].strText, "404");
    EXPECT_FALSE(dltest::Exists(m_dir.Path() + "/flaky"));
    EXPECT_FALSE(dltest::Exists(m_dir.Path() + "/vanish"));
}

TEST_F(Downloader, ServerBusyStormEndsInRefusal) {
    ASSERT_TRUE(s_server->Script(R"({"path": "/busy", "status": 503, "body": "busy"})"));
    // Twenty-one pauses of the default second would be the whole case's time.
    m_download.SetServerBusyPause(20);
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/busy"), m_dir.Path() + "/busy"));
    m_download.Start();
    ASSERT_TRUE(m_results.WaitFor(22, 60));
    // One file yields 22 reports: 21 that the server is busy, then the refusal that ends it. A
    // busy report is thus not the last word on a file, and callers must not count it as finished.
    std::vector<int> expected(21, kDownloadServerBusy);
    expected.push_back(kDownloadRefused);
    EXPECT_EQ(m_results.Statuses(), expected);
    EXPECT_TRUE(m_download.HasFailed());
}

TEST_F(Downloader, CancelFileOfAWaitingFileReportsAtOnce) {
    ASSERT_TRUE(s_server->Script(R"({"path": "/slow", "file": "file.bin", "ignore_range": true,
        "fault": {"stall_after": 1000, "stall_body": 2}})"));
    // With one file at a time, the stalled first file holds the place and the second stays in the
    // queue.
    m_download.SetMaxDownloads(1);
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/slow"), m_dir.Path() + "/slow"));
    ASSERT_TRUE(m_download.AddFile(2, s_server->Url("/file.bin"), m_dir.Path() + "/waiting"));
    m_download.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_download.CancelFile(2);
    // Read without waiting: a file that has not started is reported inside CancelFile, on the
    // caller's own thread. A result callback must therefore not take a lock that the caller of
    // CancelFile already holds.
    auto entries = m_results.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].result.nFileId, 2);
    EXPECT_EQ(entries[0].result.nStatus, kDownloadCancelled);
    EXPECT_EQ(entries[0].thread, std::this_thread::get_id());
    ASSERT_TRUE(m_results.WaitFor(2, 20));
    entries = m_results.Entries();
    EXPECT_EQ(entries[1].result.nFileId, 1);
    EXPECT_EQ(entries[1].result.nStatus, kDownloadDone);
    // The cancelled file was not even asked about, so the queue dropped it before its information
    // request.
    EXPECT_EQ(s_server->Count("/file.bin"), 0);
}

TEST_F(Downloader, CancelFileOfAFileInProgressDeletesIt) {
    ASSERT_TRUE(s_server->Script(R"({"path": "/slow", "file": "file.bin", "ignore_range": true,
        "fault": {"stall_after": 1000, "stall_body": 60}})"));
    const std::string target = m_dir.Path() + "/slow";
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/slow"), target));
    m_download.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The server stalls far longer than the limit checked below, so passing shows that the cancel
    // interrupts a transfer that receives no data. Unlike a waiting file, a running one is
    // reported later, hence the wait.
    const auto before = std::chrono::steady_clock::now();
    m_download.CancelFile(1);
    ASSERT_TRUE(m_results.WaitFor(1, 20));
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::seconds(8));  // about a second when idle
    EXPECT_EQ(m_results.Entries()[0].result.nStatus, kDownloadCancelled);
    EXPECT_FALSE(dltest::Exists(target));
}

TEST_F(Downloader, CancelEndsTheRunningDownloads) {
    ASSERT_TRUE(s_server->Script(R"({"path": "/slow", "file": "file.bin", "ignore_range": true,
        "fault": {"stall_after": 1000, "stall_body": 60}})"));
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/slow"), m_dir.Path() + "/slow"));
    m_download.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_download.Cancel();
    ASSERT_TRUE(m_results.WaitFor(1, 8));
    // Cancel, which ends the whole run, reports a running file as aborted, while CancelFile
    // reports the single file as cancelled. Callers can tell the two apart by the status.
    EXPECT_EQ(m_results.Entries()[0].result.nStatus, kDownloadAborted);
    EXPECT_FALSE(m_download.IsFinished());
}

TEST_F(Downloader, StopJoinsEveryThread) {
    // Covers two kinds of running work at once: a whole-file transfer that has stalled and a
    // segmented one slowed down so that it is still going when Stop is called.
    ASSERT_TRUE(s_server->Script(R"([{"path": "/slow1", "file": "file.bin", "ignore_range": true,
        "fault": {"stall_after": 1000, "stall_body": 60}},
        {"path": "seg:rate", "rate": 200000}])"));
    ASSERT_TRUE(m_download.AddFile(1, s_server->Url("/slow1"), m_dir.Path() + "/slow1"));
    ASSERT_TRUE(m_download.AddFile(2, s_server->Url("/seg/big.bin"), m_dir.Path() + "/big.bin"));
    ASSERT_TRUE(m_download.AddFile(3, s_server->Url("/file.bin"), m_dir.Path() + "/later.bin"));
    m_download.Start();
    // Gives the segmented file time to create its state and data files, which are looked for after
    // the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto before = std::chrono::steady_clock::now();
    m_download.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::seconds(8));  // about a second when idle
    // A thread that outlived Stop could still report, so the count is taken now and compared again
    // after a pause.
    const size_t reported = m_results.Entries().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_results.Entries().size(), reported);  // nothing runs any more
    // The segmented file keeps its partial files for a later run.
    EXPECT_TRUE(dltest::Exists(m_dir.Path() + "/big.bin.cfg"));
    EXPECT_TRUE(dltest::Exists(m_dir.Path() + "/big.bin.dwn"));
    EXPECT_FALSE(
        m_download.AddFile(9, s_server->Url("/x"), m_dir.Path() + "/x"));  // not initialised
}

// Runs the downloader in a process of its own; the lines it printed.
std::vector<std::string> RunDriver(const std::vector<std::string>& args, int seconds) {
    // The program's path goes first, as argv expects, and the caller's options follow.
    std::vector<std::string> argv = {v7test::TestProgramDir() + "/download_driver"};
    argv.insert(argv.end(), args.begin(), args.end());
    return dltest::RunDriver(argv, seconds);
}

// A file-size limit stands in for a full disk: the downloader's process may
// write only 64 KiB. Each file must fail, never be "done", and leave no target.
TEST_F(Downloader, FullDiskFailsTheFile) {
    ServeWhole("/whole.bin");
    const std::string whole = m_dir.Path() + "/whole.bin";
    const std::string big = m_dir.Path() + "/big.bin";
    // A process of its own keeps the limit away from the test program, which needs to write larger
    // files itself. The ids follow the order of the files: 1 for the whole file, 2 for the
    // segmented one.
    const auto lines = RunDriver({"--fsize", "65536", "--file", s_server->Url("/whole.bin"), whole,
                                  "--file", s_server->Url("/seg/big.bin"), big},
                                 60);
    std::map<int, int> byId;
    for (const std::string& line : lines) {
        int id = 0, status = 0;
        // Takes the id and status from result lines and skips anything else printed; both numbers
        // must be read for a line to count.
        if (std::sscanf(line.c_str(), "RESULT %d %d", &id, &status) == 2) byId[id] = status;
    }
    // Ensures both files were reported, since looking up an absent id in the map would quietly
    // give status 0.
    ASSERT_EQ(byId.size(), 2u);
    EXPECT_EQ(byId[1], kDownloadFailed);        // the transfer failed writing
    EXPECT_EQ(byId[2], kDownloadCannotCreate);  // the data file did not fit
    EXPECT_FALSE(dltest::Exists(whole));
    EXPECT_FALSE(dltest::Exists(big));
    EXPECT_FALSE(dltest::Exists(big + ".dwn"));
}

}  // namespace
