// The uploader driven from two threads while files are sent: one moves it to
// its server address again and again (as the conference client does when the
// server changes), the other queues and cancels files. Run under
// ThreadSanitizer by scripts/test; here it checks that every file ends once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "net/upload/http_upload.h"
#include "server_test_suite.h"
#include "test_server.h"
#include "upload_test_util.h"

namespace {

class UploadThreads : public v7test::ServerTestSuite<UploadThreads> {
protected:
    static void SetUpTestSuite() { StartServer(ServedRoot()); }
};

TEST_F(UploadThreads, ServerAddressAndQueueChangeFromTwoThreadsWhileFilesGo) {
    std::error_code ignored;
    std::filesystem::remove_all(s_root->Path() + "/upload_store", ignored);
    Reports reports;
    CHttpUpload upload;
    ASSERT_TRUE(upload.Init([&reports](const UploadResult& r, void*) { reports.OnResult(r); },
                            "teacher", "rec", s_server->BaseUrl(), true, nullptr));
    ProxySettings direct;
    direct.nUseType = 0;
    upload.SetProxy(direct);
    upload.SetBodyLimit(64 * 1024);  // several bodies per file
    upload.Start();
    constexpr int kFiles = 8;

    std::atomic<bool> done{false};
    std::thread mover([&] {
        while (!done) {
            upload.SetServerUrl(s_server->BaseUrl());
            (void)upload.GetUploadAddress();
            upload.SetProxy(direct);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread queue([&] {
        for (int id = 1; id <= kFiles; ++id) {
            const std::string path = s_root->Write("src/t" + std::to_string(id) + ".bin",
                                                   RandomBytes(512 * 1024, 40 + id));
            EXPECT_TRUE(upload.AddFile(id, U16(path)));
            if (id % 4 == 0) upload.CancelUpload(U16(path));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    queue.join();
    const bool all = reports.WaitResults(kFiles, 120s);
    done = true;
    mover.join();
    upload.UnInitUpLoad();
    ASSERT_TRUE(all);

    std::set<int> ids;
    for (const UploadResult& r : reports.Results()) {
        EXPECT_TRUE(ids.insert(r.nFileId).second) << "reported twice: " << r.nFileId;
        if (r.nFileId % 4 == 0) {
            EXPECT_TRUE(r.nCode == static_cast<int>(UploadResultCode::Cancelled) ||
                        r.nCode == static_cast<int>(UploadResultCode::Completed))
                << r.nFileId << ": " << r.nCode;
        } else {
            EXPECT_EQ(r.nCode, static_cast<int>(UploadResultCode::Completed)) << r.nFileId;
        }
    }
}

}  // namespace
