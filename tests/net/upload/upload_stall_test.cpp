// The uploader against a server that goes silent at every point of a file:
// UnInitUpLoad and CancelUpload return within seconds, and the file ends
// with the result its call stands for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "net/upload/http_upload.h"
#include "server_test_suite.h"
#include "test_server.h"
#include "upload_test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// A stop is seen within about a second (libcurl's progress call while no byte
// flows, or a flow-control wait that looks every tenth of a second); the bound
// leaves room for a machine loaded well past its cores.
constexpr auto kStopBound = 8s;

constexpr const char* kUploadPath = "/opr/conf/upload.asp";
constexpr const char* kProgressPath = "/opr/conf/get_upload_progress.asp";
constexpr const char* kCancelPath = "/opr/conf/cancelupload.asp";

struct StallPoint {
    const char* name;
    const char* rules;     // what makes the server stall (for a minute: past every bound)
    bool serverHoldsMost;  // the server holds 95 % already, so progress comes from its count
    const char* waitPath;  // the stall has begun once the server saw
    int waitCount;         // this many requests of this path
};

const StallPoint kStallPoints[] = {
    {"NegotiationStaysSilent",
     R"({"path": "/opr/conf/upload.asp", "request_header": ["MORVANEX_UPLOAD", "GET_FILE_INFO"],
         "fault": {"stall": 60}})",
     false, kUploadPath, 1},
    {"BodyReplyStaysSilent",
     R"({"path": "/opr/conf/upload.asp", "request_header": ["MORVANEX_UPLOAD", "CONTINUE_UPLOAD"],
         "fault": {"stall": 60}})",
     false, kUploadPath, 2},
    {"ProgressPollStaysSilent",
     R"({"path": "/opr/conf/get_upload_progress.asp", "fault": {"stall": 60}})", true,
     kProgressPath, 1},
};

enum class StopCall { UnInit, Cancel };

const char* CallName(StopCall call) {
    return call == StopCall::UnInit ? "UnInitUpLoad" : "CancelUpload";
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class UploadStallBase : public v7test::ServerTestSuite<UploadStallBase> {
protected:
    static void SetUpTestSuite() { StartServer(ServedRoot()); }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        std::error_code ignored;
        std::filesystem::remove_all(s_root->Path() + "/upload_store", ignored);
        ASSERT_TRUE(m_upload.Init([this](const UploadResult& r, void*) { m_reports.OnResult(r); },
                                  "teacher", "rec", s_server->BaseUrl(), true, nullptr));
        ProxySettings direct;
        direct.nUseType = 0;
        m_upload.SetProxy(direct);
        m_upload.SetProgressCallback(
            [this](int id, double total, double sent, double /*speed*/, void*) {
                m_reports.OnProgress(id, total, sent, std::this_thread::get_id());
            });
    }
    void TearDown() override { m_upload.UnInitUpLoad(); }

    // A source file; with `serverHoldsMost` the server has 95 % of it from an
    // earlier run.
    std::string PrepareSource(bool serverHoldsMost) {
        const std::string data = RandomBytes(serverHoldsMost ? 20 * 1024 * 1024 : 64 * 1024, 31);
        if (serverHoldsMost) {
            std::filesystem::create_directories(s_root->Path() + "/upload_store/uploads");
            std::ofstream(s_root->Path() + "/upload_store/" + DigestOf(data) + "-" +
                              std::to_string(data.size()) + ".part",
                          std::ios::binary)
                .write(data.data(), static_cast<std::streamsize>(data.size() / 20 * 19));
        }
        return s_root->Write("src/stall.bin", data);
    }

    Reports m_reports;
    CHttpUpload m_upload;
};

class UploadStalls : public UploadStallBase,
                     public ::testing::WithParamInterface<std::tuple<int, StopCall>> {};

TEST_P(UploadStalls, EndsTheFileWithinItsBound) {
    const StallPoint& point = kStallPoints[std::get<0>(GetParam())];
    const StopCall call = std::get<1>(GetParam());
    ASSERT_TRUE(s_server->Script(point.rules));
    const std::u16string path = U16(PrepareSource(point.serverHoldsMost));
    ASSERT_TRUE(m_upload.AddFile(3, path));
    m_upload.Start();
    ASSERT_TRUE(WaitUntil([&] { return s_server->Count(point.waitPath) >= point.waitCount; }, 20s))
        << s_server->Log();
    std::this_thread::sleep_for(500ms);  // the server is silent now
    ASSERT_TRUE(m_reports.Results().empty());

    const auto started = Clock::now();
    if (call == StopCall::UnInit) {
        m_upload.UnInitUpLoad();
    } else {
        m_upload.CancelUpload(path);
    }
    const auto returned = Clock::now() - started;
    const bool reported = m_reports.WaitResults(1, 20s);
    const auto ended = Clock::now() - started;
    std::printf("%s at %s: returned after %.2f s, reported after %.2f s\n", CallName(call),
                point.name, Seconds(returned), Seconds(ended));
    EXPECT_LT(returned, kStopBound);
    ASSERT_TRUE(reported);
    EXPECT_LT(ended, kStopBound);
    EXPECT_EQ(
        m_reports.Codes(),
        std::vector<int>{static_cast<int>(call == StopCall::UnInit ? UploadResultCode::ShutDown
                                                                   : UploadResultCode::Cancelled)});
    // Nothing of the uploader runs any more after UnInitUpLoad.
    const auto uninit = Clock::now();
    m_upload.UnInitUpLoad();
    EXPECT_LT(Clock::now() - uninit, kStopBound);
}

INSTANTIATE_TEST_SUITE_P(
    Points, UploadStalls,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kStallPoints))),
                       ::testing::Values(StopCall::UnInit, StopCall::Cancel)),
    [](const ::testing::TestParamInfo<std::tuple<int, StopCall>>& info) {
        return std::string(kStallPoints[std::get<0>(info.param)].name) + "_" +
               CallName(std::get<1>(info.param));
    });

// A cancel in server-progress mode tells the server; a server that never
// answers that notice holds neither the caller of CancelUpload nor the
// shutdown after it.
TEST_F(UploadStallBase, ASilentCancelRequestHoldsNeitherCancelUploadNorUnInit) {
    ASSERT_TRUE(s_server->Script(R"([{"path": "@upload-progress", "mode": "creep"},
        {"path": "/opr/conf/cancelupload.asp", "fault": {"stall": 60}}])"));
    const std::u16string path = U16(PrepareSource(true));
    ASSERT_TRUE(m_upload.AddFile(4, path));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitProgress(1)) << "no report from the server";

    auto started = Clock::now();
    m_upload.CancelUpload(path);
    const auto cancelReturned = Clock::now() - started;
    ASSERT_TRUE(WaitUntil([&] { return s_server->Count(kCancelPath) >= 1; }, 20s));
    std::this_thread::sleep_for(500ms);
    started = Clock::now();
    m_upload.UnInitUpLoad();
    const auto uninitReturned = Clock::now() - started;
    std::printf("CancelUpload returned after %.2f s, UnInitUpLoad after %.2f s\n",
                Seconds(cancelReturned), Seconds(uninitReturned));
    EXPECT_LT(cancelReturned, kStopBound);
    EXPECT_LT(uninitReturned, kStopBound);
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{static_cast<int>(UploadResultCode::Cancelled)});
    EXPECT_EQ(s_server->Count(kCancelPath), 1);
}

}  // namespace
