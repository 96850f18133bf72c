// The downloader driven from two threads while its transfers run: one queues
// files (with blanks around their addresses, which the queue trims), the other
// cancels, asks and changes the proxy settings. Run under ThreadSanitizer by
// scripts/test; here it checks that every file is reported exactly once.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "child_process.h"
#include "download_test_util.h"
#include "net/download/http_download.h"
#include "server_test_suite.h"
#include "test_server.h"

namespace {

class DownloadThreads : public v7test::ServerTestSuite<DownloadThreads> {
protected:
    static void SetUpTestSuite() {
        Root().Write("a.bin", dltest::Pattern(300000, 3));
        Root().Write("big.bin", dltest::Pattern(3 * 1048576, 4));
        StartServer(ServedRoot());
    }
};

TEST_F(DownloadThreads, QueueAndCancelFromTwoThreadsWhileFilesRun) {
    ASSERT_TRUE(s_server->Script(R"({"path": "seg:rate", "rate": 2000000})"));
    dltest::Collector results;
    CHttpDownload download;
    ASSERT_TRUE(dltest::InitDirect(download, results));
    download.SetMaxDownloads(3);
    download.SetMaxSegments(3);
    download.Start();
    v7test::TempDir dir;
    constexpr int kFiles = 12;

    std::atomic<int> queued{0};
    std::thread adder([&] {
        for (int id = 1; id <= kFiles; ++id) {
            // Every other file is segmented and slow enough to be running
            // when the other thread cancels it.
            const std::string path = id % 2 ? "/seg/big.bin" : "/a.bin";
            const std::string url = "  " + s_server->Url(path) + "?n=" + std::to_string(id) + " ";
            EXPECT_TRUE(download.AddFile(id, url, dir.Path() + "/f" + std::to_string(id)));
            // The same address again, as the queue trims it: refused.
            EXPECT_FALSE(download.AddFile(
                100 + id, s_server->Url(path) + "?n=" + std::to_string(id), dir.Path() + "/g"));
            ++queued;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::thread other([&] {
        ProxySettings direct;
        direct.nUseType = 0;
        for (int id = 1; id <= kFiles; ++id) {
            while (queued < id) std::this_thread::yield();
            if (id % 3 == 0) download.CancelFile(id);
            download.SetProxy(direct);
            (void)download.HasFailed();
            (void)download.IsFinished();
        }
    });
    adder.join();
    other.join();
    ASSERT_TRUE(results.WaitFor(kFiles, 120));
    download.Stop();

    std::set<int> ids;
    for (const auto& entry : results.Entries()) {
        EXPECT_TRUE(ids.insert(entry.result.nFileId).second)
            << "reported twice: " << entry.result.nFileId;
        const int status = entry.result.nStatus;
        if (entry.result.nFileId % 3 == 0) {
            EXPECT_TRUE(status == kDownloadCancelled || status == kDownloadDone)
                << entry.result.nFileId;
        } else {
            EXPECT_EQ(status, kDownloadDone) << entry.result.nFileId;
        }
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kFiles));
}

}  // namespace
