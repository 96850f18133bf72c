// Segmented downloads from nginx while the file on the server is replaced:
// mid-run with the connections dropped (same size and a new time, or another
// size), twice in one run, and between two runs of a killed process. Each
// must end with the new file or a reported failure: a file of two versions
// reported done is the fault these catch (every result's MD5 is compared
// with both versions).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "download_test_util.h"
#include "net/download/http_download.h"
#include "test_nginx.h"
#include "test_paths.h"

namespace {

const uint64_t MiB = 1048576;
const uint64_t kSize = 24 * MiB;
const int kSegments = 4;
// Slow enough per connection that a run is still going when the file is
// replaced, fast enough for a few seconds per case.
const char kRate[] = "1m";
// Once the file has changed for the last time, the run may go at full speed.
const char kNoRate[] = "";

using dltest::StateBytesDone;
using dltest::WaitForProgress;

// Waits until the state file beside `target` records less than `bytes`: the
// run has thrown its old state away and started again.
bool WaitForFreshState(const std::string& target, uint64_t bytes, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (StateBytesDone(target + ".cfg") < bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class ChangedFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_strServed = m_root.Path() + "/file.bin";
        m_strTarget = m_out.Path() + "/file.bin";
        Publish(dltest::Pattern(kSize, 1), 0);
        m_strOldMd5 = dltest::FileMd5(m_strServed);
        ASSERT_TRUE(m_nginx.Start(m_root.Path(), kRate)) << m_nginx.Error();
    }

    // Replaces the served file the way a deployment does (a new file renamed
    // over the old one), `age` seconds later than the first version, so that
    // its Last-Modified and ETag differ.
    void Publish(const std::string& content, int age) {
        const std::string temporary = m_strServed + ".new";
        dltest::WriteAll(temporary, content);
        struct timeval times[2] = {{1700000000 + age, 0}, {1700000000 + age, 0}};
        ASSERT_EQ(::utimes(temporary.c_str(), times), 0);
        ASSERT_EQ(std::rename(temporary.c_str(), m_strServed.c_str()), 0);
    }

    // A result may be a failure; a file reported done must be the new one.
    void ExpectNewFileOrFailure(const DownloadResult& result, const std::string& newMd5) {
        if (result.nStatus != kDownloadDone) return;
        const std::string md5 = dltest::FileMd5(m_strTarget);
        EXPECT_NE(md5, m_strOldMd5) << "the old version reported done";
        EXPECT_EQ(md5, newMd5) << "a file of two versions reported done";
    }

    v7test::TempDir m_root;
    v7test::TempDir m_out;
    v7test::NginxServer m_nginx;
    std::string m_strServed;
    std::string m_strTarget;
    std::string m_strOldMd5;
};

struct Swap {
    const char* name;
    uint64_t size;  // of the new version
};

class ChangedFileMidRun : public ChangedFile, public ::testing::WithParamInterface<Swap> {};

TEST_P(ChangedFileMidRun, EndsWithTheNewFileWhenTheServerRestartsWithAnotherVersion) {
    CHttpDownload download;
    dltest::Collector results;
    ASSERT_TRUE(dltest::InitDirect(download, results));
    download.SetMaxSegments(kSegments);
    ASSERT_TRUE(download.AddFile(1, m_nginx.Url("/file.bin"), m_strTarget));
    download.Start();
    ASSERT_TRUE(WaitForProgress(m_strTarget, 2 * MiB, 60));

    const std::string newContent = dltest::Pattern(GetParam().size, 2);
    const std::string newMd5 = dltest::FileMd5FromText(newContent);
    Publish(newContent, 100);
    // The rest of the run needs no rate: the change has come.
    ASSERT_TRUE(m_nginx.Restart(kNoRate)) << m_nginx.Error();

    ASSERT_TRUE(results.WaitFor(1, 120));
    download.Stop();
    const DownloadResult result = results.Entries().front().result;
    ExpectNewFileOrFailure(result, newMd5);
    // One change is survived: the file starts afresh and ends whole.
    EXPECT_EQ(result.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::FileMd5(m_strTarget), newMd5);
    EXPECT_FALSE(dltest::Exists(m_strTarget + ".cfg"));
    EXPECT_FALSE(dltest::Exists(m_strTarget + ".dwn"));
    // After the restart the download probes the file again (a two-byte range), finds the
    // new version and fetches it afresh: the segments after the last probe carry the new
    // file whole (their ranges meet on one byte each). Whether nginx logged the old
    // version's transfer it cut at the restart depends on how quickly its worker ended, so
    // that transfer proves nothing. A worker that ends its segment early takes half of the
    // largest one left, whose request the server may already have sent whole on a loaded
    // machine: those bytes come twice, but never the whole file twice.
    const std::string log = m_nginx.LogText();
    std::istringstream lines(log);
    std::string path, line;
    int status = 0;
    long long bytes = 0, afterProbe = -1;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        if (!(fields >> path >> status >> bytes) || path != "/file.bin" || status != 206) continue;
        afterProbe = bytes == 2 ? 0 : (afterProbe < 0 ? afterProbe : afterProbe + bytes);
    }
    EXPECT_GE(afterProbe, static_cast<long long>(GetParam().size)) << log;
    EXPECT_LT(afterProbe, static_cast<long long>(2 * GetParam().size)) << log;
}

INSTANTIATE_TEST_SUITE_P(Swaps, ChangedFileMidRun,
                         ::testing::Values(Swap{"SameSize", kSize},
                                           Swap{"OtherSize", kSize / 2 + 12345}),
                         [](const ::testing::TestParamInfo<Swap>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ChangedFile, FailsWhenTheFileChangesAgainAfterTheFreshStart) {
    CHttpDownload download;
    dltest::Collector results;
    ASSERT_TRUE(dltest::InitDirect(download, results));
    download.SetMaxSegments(kSegments);
    ASSERT_TRUE(download.AddFile(1, m_nginx.Url("/file.bin"), m_strTarget));
    download.Start();
    ASSERT_TRUE(WaitForProgress(m_strTarget, 2 * MiB, 60));
    const uint64_t oldRunBytes = StateBytesDone(m_strTarget + ".cfg");
    Publish(dltest::Pattern(kSize, 2), 100);
    ASSERT_TRUE(m_nginx.Restart()) << m_nginx.Error();

    // The fresh start plans new segments from zero; once it has progressed,
    // the file changes once more. The old run's state must be seen gone
    // first: read just before its removal it would pass for the new run's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           m_nginx.RequestCount("/file.bin", 200) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(m_nginx.RequestCount("/file.bin", 200), 1);
    ASSERT_TRUE(WaitForFreshState(m_strTarget, oldRunBytes, 60));
    ASSERT_TRUE(WaitForProgress(m_strTarget, 2 * MiB, 60));
    const std::string third = dltest::Pattern(kSize, 3);
    Publish(third, 200);
    ASSERT_TRUE(m_nginx.Restart(kNoRate)) << m_nginx.Error();

    ASSERT_TRUE(results.WaitFor(1, 120));
    download.Stop();
    const DownloadResult result = results.Entries().front().result;
    EXPECT_EQ(result.nStatus, kDownloadChanged);
    ExpectNewFileOrFailure(result, dltest::FileMd5FromText(third));
    EXPECT_FALSE(dltest::Exists(m_strTarget));
    EXPECT_FALSE(dltest::Exists(m_strTarget + ".cfg"));
    EXPECT_FALSE(dltest::Exists(m_strTarget + ".dwn"));
}

TEST_F(ChangedFile, StartsAfreshWhenTheFileChangedBetweenKilledRuns) {
    const std::vector<std::string> argv = {v7test::TestProgramDir() + "/download_driver",
                                           "--segments",
                                           std::to_string(kSegments),
                                           "--file",
                                           m_nginx.Url("/file.bin"),
                                           m_strTarget};
    {
        v7test::ChildProcess driver;
        std::string error;
        ASSERT_TRUE(driver.Start(argv, {}, "", error)) << error;
        ASSERT_TRUE(WaitForProgress(m_strTarget, 2 * MiB, 60));
        ::kill(driver.Pid(), SIGKILL);
        driver.Stop();
    }
    ASSERT_TRUE(dltest::Exists(m_strTarget + ".cfg"));
    const std::string newContent = dltest::Pattern(kSize, 2);
    Publish(newContent, 100);
    ASSERT_TRUE(m_nginx.Restart(kNoRate)) << m_nginx.Error();

    ASSERT_EQ(dltest::ResultLine(dltest::RunDriver(argv, 120)),
              "RESULT 1 0 " + std::to_string(kSize) + " " + m_strTarget);
    const std::string md5 = dltest::FileMd5(m_strTarget);
    EXPECT_NE(md5, m_strOldMd5);
    EXPECT_EQ(md5, dltest::FileMd5FromText(newContent));
}

}  // namespace
