// Whole uploads against the stand-in server's upload service: completion,
// resumption after the server died, the negotiation replies, cancel, shutdown
// and both kinds of progress.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <openssl/md5.h>

#include "net/upload/file_md5.h"
#include "upload_test_util.h"
#include "net/upload/http_upload.h"
#include "platform/core/text_encoding.h"
#include "platform/files/volume_serial.h"
#include "server_test_suite.h"
#include "test_server.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace std::chrono_literals;

namespace {

// The worker's pass over the queue in these tests: a file added or left for a
// retry is taken up this soon, not after the second an idle uploader waits.
constexpr auto kPass = 50ms;

// An uploader whose bodies go out slowly, so that a transfer lasts long enough
// for local progress reports.
class PacedUpload : public CHttpUpload {
public:
    std::chrono::milliseconds m_pause{0};

protected:
    void BeforeBodyPiece(std::uint64_t) override {
        if (m_pause.count() > 0) {
            std::this_thread::sleep_for(m_pause);
        }
    }
};

class HttpUploadTest : public v7test::ServerTestSuite<HttpUploadTest> {
protected:
    static void SetUpTestSuite() { StartServer(ServedRoot()); }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        std::error_code ignored;
        std::filesystem::remove_all(s_root->Path() + "/upload_store", ignored);
    }
    void TearDown() override { m_upload.UnInitUpLoad(); }

    // Init in the record form with direct connections, progress to m_reports.
    void InitUploader(const std::string& user = "teacher", const std::string& module = "rec",
                      const std::string& saveType = "0") {
        ASSERT_TRUE(m_upload.Init(
            [this](const UploadResult& r, void*) {
                m_reports.OnResult(r);
                if (m_onResult) m_onResult(r);
            },
            user, module, s_server->BaseUrl(), true, this));
        ProxySettings direct;
        direct.nUseType = 0;
        m_upload.SetProxy(direct);
        m_upload.SetPassInterval(static_cast<int>(kPass.count()));
        m_upload.SetSaveType(saveType);
        m_upload.SetProgressCallback(
            [this](int id, double total, double sent, double /*speed*/, void* user) {
                EXPECT_EQ(user, this);
                m_reports.OnProgress(id, total, sent, std::this_thread::get_id());
            });
    }

    // Called on the worker after each result is recorded; set before InitUploader.
    std::function<void(const UploadResult&)> m_onResult;

    std::string WriteSource(const std::string& name, const std::string& data) {
        return s_root->Write("src/" + name, data);
    }

    std::string StoredPath(const std::string& data) const {
        return s_root->Path() + "/upload_store/uploads/" + DigestOf(data) + "-" +
               std::to_string(data.size());
    }

    // Puts the first `held` bytes of `data` on the server, as an earlier
    // interrupted upload would have left them.
    void PutPartialUpload(const std::string& data, std::size_t held) {
        std::filesystem::create_directories(s_root->Path() + "/upload_store/uploads");
        std::ofstream(s_root->Path() + "/upload_store/" + DigestOf(data) + "-" +
                          std::to_string(data.size()) + ".part",
                      std::ios::binary)
            .write(data.data(), static_cast<std::streamsize>(held));
    }

    Reports m_reports;
    PacedUpload m_upload;
};

}  // namespace

TEST(HttpUploadSetupTest, InitRulesAndAddresses) {
    CHttpUpload upload;
    EXPECT_FALSE(upload.Init(UploadResultCallback(), "u", "m", "http://h", false));
    EXPECT_FALSE(upload.Init([](int, int) {}, "u", "m", "", false));
    EXPECT_FALSE(upload.IsInitialised());
    EXPECT_FALSE(upload.AddFile(1, u"/tmp/x"));

    ASSERT_TRUE(upload.Init([](int, int) {}, "u", "m", " HTTP://Srv.Example/ignored ", false));
    EXPECT_EQ(upload.GetUploadAddress(), "http://srv.example/opr/conf/upload.asp");
    // A second Init changes nothing.
    EXPECT_TRUE(upload.Init([](int, int) {}, "v", "n", "https://other", true));
    EXPECT_EQ(upload.GetUploadAddress(), "http://srv.example/opr/conf/upload.asp");

    EXPECT_FALSE(upload.SetUploadUrl("http://nopath"));
    ASSERT_TRUE(upload.SetUploadUrl("/store/upload.asp"));
    // A new server keeps the upload path; the scheme follows the server.
    upload.SetServerUrl("HTTPS://Next:8443/x");
    EXPECT_EQ(upload.GetUploadAddress(), "https://next:8443/store/upload.asp");
    EXPECT_EQ(upload.GetProgressAddress(), "https://next:8443/store/get_upload_progress.asp");
    EXPECT_EQ(upload.GetCancelAddress(), "https://next:8443/store/cancelupload.asp");
    upload.SetServerUrl("");
    EXPECT_EQ(upload.GetUploadAddress(), "https://next:8443/store/upload.asp");
    upload.SetServerUrl("plain");
    EXPECT_EQ(upload.GetUploadAddress(), "http://plain/store/upload.asp");

    upload.UnInitUpLoad();
    EXPECT_FALSE(upload.IsInitialised());
    EXPECT_FALSE(upload.AddFile(1, u"/tmp/x"));
}

TEST_F(HttpUploadTest, CompletesWithTheStoredFilesAddressAndExactHeaders) {
    InitUploader();
    const std::string data = RandomBytes(3 * 1024 * 1024 + 5, 1);
    const std::string path = WriteSource("abc.txt", data);
    ASSERT_TRUE(m_upload.AddFile(41, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1));
    const UploadResult result = m_reports.Results()[0];
    EXPECT_EQ(result.nFileId, 41);
    EXPECT_EQ(result.nCode, 0);
    const std::string id = DigestOf(data) + "-" + std::to_string(data.size());
    EXPECT_EQ(result.strText, s_server->BaseUrl() + "/uploads/" + id);
    EXPECT_EQ(result.nValue, data.size());
    EXPECT_EQ(m_upload.GetResultUrl(), result.strText);
    EXPECT_EQ(v7test::ReadFileText(StoredPath(data)), data);

    // The negotiation and the one data request, with their ten lines.
    const std::string log = s_server->Log("/opr/conf/upload.asp");
    const std::optional<std::uint32_t> serial = v7::platform::ReadSystemVolumeSerial();
    const std::string fileName =
        (serial ? FormatVolumeTag(*serial) : std::string()) + "6162632E747874";
    for (const std::string& expected :
         {std::string(R"("morvanex_upload": "GET_FILE_INFO@@@")"),
          std::string(R"("morvanex_upload": "CONTINUE_UPLOAD@0")"),
          R"("morvanex_md5": ")" + DigestOf(data) + "\"",
          std::string(R"("morvanex_user": "teacher")"),
          R"("morvanex_file_name": ")" + fileName + "\"",
          R"("morvanex_file_len": ")" + std::to_string(data.size()) + "\"",
          std::string(R"("morvanex_save_type": "0rec")"), std::string(R"("morvanex_uuid": "None")"),
          std::string(R"("morvanex_source": "None")"), std::string(R"("morvanex_toc_mode": "1")"),
          std::string(R"("morvanex_version": "7")")}) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    }
    EXPECT_EQ(s_server->Count("/opr/conf/upload.asp"), 2);
    EXPECT_EQ(log.find("100-continue"), std::string::npos);
}

TEST_F(HttpUploadTest, FileAlreadyOnTheServerCompletesWithoutData) {
    InitUploader();
    const std::string data = RandomBytes(70000, 2);
    const std::string path = WriteSource("held.bin", data);
    std::filesystem::create_directories(s_root->Path() + "/upload_store/uploads");
    std::ofstream(StoredPath(data), std::ios::binary) << data;
    ASSERT_TRUE(m_upload.AddFile(1, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{0});
    EXPECT_EQ(m_reports.Results()[0].nValue, data.size());
    EXPECT_EQ(s_server->Count("/opr/conf/upload.asp"), 1);
}

TEST_F(HttpUploadTest, SeveralBodiesFollowTheServersOffsets) {
    InitUploader();
    m_upload.SetBodyLimit(1024 * 1024);
    const std::string data = RandomBytes(5 * 512 * 1024, 3);
    const std::string path = WriteSource("three.bin", data);
    ASSERT_TRUE(m_upload.AddFile(7, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{0});
    const std::string log = s_server->Log("/opr/conf/upload.asp");
    for (const char* command :
         {"CONTINUE_UPLOAD@0\"", "CONTINUE_UPLOAD@1048576\"", "CONTINUE_UPLOAD@2097152\""}) {
        EXPECT_NE(log.find(command), std::string::npos) << command;
    }
    EXPECT_EQ(s_server->Count("/opr/conf/upload.asp"), 4);
    EXPECT_EQ(v7test::ReadFileText(StoredPath(data)), data);
}

TEST_F(HttpUploadTest, IntermediateReplyOtherThanContinueEndsTheFile) {
    InitUploader();
    m_upload.SetBodyLimit(256 * 1024);
    const std::string data = RandomBytes(600 * 1024, 4);
    const std::string path = WriteSource("stop.bin", data);
    ASSERT_TRUE(s_server->Script(R"({"path": "/opr/conf/upload.asp", "method": "POST", "times": 1,
        "body": "DATEBASE_FAILED@"})"));
    ASSERT_TRUE(m_upload.AddFile(8, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{12});
    EXPECT_EQ(s_server->Count("/opr/conf/upload.asp"), 2);
}

TEST_F(HttpUploadTest, ResumesFromTheServersOffsetAfterTheServerDied) {
    InitUploader();
    const std::string data = RandomBytes(6 * 1024 * 1024 + 123, 5);
    const std::string path = WriteSource("resume.bin", data);
    const std::size_t held = 2 * 1024 * 1024 + 77;
    ASSERT_TRUE(s_server->Script(R"({"path": "@upload", "fault": "die", "after": )" +
                                 std::to_string(held) + ", \"times\": 1}"));
    ASSERT_TRUE(m_upload.AddFile(3, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{1});

    s_server->Stop();
    ASSERT_TRUE(s_server->Start()) << s_server->Error();
    m_upload.SetServerUrl(s_server->BaseUrl());
    ASSERT_TRUE(m_upload.AddFile(3, U16(path)));
    ASSERT_TRUE(m_reports.WaitResults(2));
    EXPECT_EQ(m_reports.Codes(), (std::vector<int>{1, 0}));
    const std::string log = s_server->Log("/opr/conf/upload.asp");
    EXPECT_NE(log.find("CONTINUE_UPLOAD@" + std::to_string(held) + "\""), std::string::npos) << log;
    EXPECT_EQ(log.find("CONTINUE_UPLOAD@0\""), std::string::npos) << log;
    const std::string stored = v7test::ReadFileText(StoredPath(data));
    EXPECT_EQ(DigestOf(stored), DigestOf(data));
    CFileMD5 md5;
    EXPECT_EQ(md5.GetDigest(CFileMD5::WholeFile, 0, U16(StoredPath(data)), nullptr),
              DigestOf(data));
}

TEST_F(HttpUploadTest, LastDataReplyGivesTheResult) {
    struct Case {
        const char* reply;
        int code;
    };
    const Case cases[] = {
        {"OPR_FILE_FAILED@7", 1007},       {"OPR_FILE_FAILED@-1", 13}, {"START_ADDRESS_E@", 9},
        {"CONTINUE_UPLOAD@5", 1},          {"GET_FILE_INFO@@@", 4},    {"not a status word", 11},
        {"FINISH_UPLOAD_OKuploads/x", 11},
    };
    InitUploader();
    m_upload.Start();
    const std::string path = WriteSource("last.bin", RandomBytes(5000, 14));
    int fileId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(s_server->Script(
            std::string(R"({"path": "/opr/conf/upload.asp", "method": "POST", "times": 1,
            "body": )") +
            v7test::TestServer::Quote(c.reply) + "}"));
        ASSERT_TRUE(m_upload.AddFile(++fileId, U16(path)));
        ASSERT_TRUE(m_reports.WaitResults(static_cast<std::size_t>(fileId)));
        EXPECT_EQ(m_reports.Results().back().nCode, c.code);
        EXPECT_EQ(m_reports.Results().back().nFileId, fileId);
    }
}

// A caller that tries a file again as soon as it hears of its result finds it off the
// queue: the new entry is uploaded, not taken off with the old one.
TEST_F(HttpUploadTest, APathAddedAgainOnItsResultIsUploadedAgain) {
    const std::string path = WriteSource("again.bin", RandomBytes(5000, 15));
    m_onResult = [&](const UploadResult& r) {
        if (r.nFileId == 1) {
            EXPECT_TRUE(m_upload.AddFile(2, U16(path)));
        }
    };
    InitUploader();
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/opr/conf/upload.asp", "method": "POST", "times": 1, "body": "OPR_FILE_FAILED@7"})"));
    ASSERT_TRUE(m_upload.AddFile(1, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(2)) << "the file added again was never uploaded";
    const std::vector<UploadResult> results = m_reports.Results();
    EXPECT_EQ(results[0].nFileId, 1);
    EXPECT_EQ(results[0].nCode, 1007);
    EXPECT_EQ(results[1].nFileId, 2);
    EXPECT_EQ(results[1].nCode, 0);
}

TEST_F(HttpUploadTest, NegotiationRepliesGiveTheirResults) {
    struct Case {
        const char* reply;
        int times;               // how often the server gives it before it answers itself
        std::vector<int> codes;  // results, in order
        int negotiations;
    };
    const Case cases[] = {
        // Retried at the next pass of the worker until the server answers otherwise.
        {"DATEBASE_FAILED@", 2, {12, 12, 0}, 3},
        {"START_ADDRESS_E@", 1, {9, 0}, 2},
        {"<html>busy</html>", 1, {11, 0}, 2},
        // A stored path must stay on the server's host.
        {"FINISH_UPLOAD_OK@evil.example/x", 1, {11, 0}, 2},
        // These end the file.
        {"OPR_FILE_FAILED@-2", 1, {13}, 1},
        {"OPR_FILE_FAILED@7", 1, {1015}, 1},
        {"GET_FILE_INFO@@@", 1, {12}, 1},
        {"GET_UNIT_1M_MD5@3", 1, {11}, 1},
        {"CONTINUE_UPLOAD@70000", 1, {11}, 1},
    };
    InitUploader();
    m_upload.Start();
    const std::string data = RandomBytes(70000, 6);
    const std::string path = WriteSource("neg.bin", data);
    int fileId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(s_server->Reset());
        Reports reports;
        m_upload.UnInitUpLoad();
        ASSERT_TRUE(m_upload.Init([&reports](const UploadResult& r, void*) { reports.OnResult(r); },
                                  "u", "m", s_server->BaseUrl(), false, nullptr));
        ProxySettings direct;
        direct.nUseType = 0;
        m_upload.SetProxy(direct);
        m_upload.SetPassInterval(static_cast<int>(kPass.count()));
        ASSERT_TRUE(s_server->Script(
            std::string(R"({"path": "/opr/conf/upload.asp", "request_header":
            ["MORVANEX_UPLOAD", "GET_FILE_INFO"], "body": )") +
            v7test::TestServer::Quote(c.reply) + ", \"times\": " + std::to_string(c.times) + "}"));
        ASSERT_TRUE(m_upload.AddFile(++fileId, U16(path)));
        m_upload.Start();
        ASSERT_TRUE(reports.WaitResults(c.codes.size()));
        if (c.codes.back() != 0) {
            std::this_thread::sleep_for(10 * kPass);  // the file is gone: nothing more comes
        }
        EXPECT_EQ(reports.Codes(), c.codes);
        for (const UploadResult& r : reports.Results()) {
            EXPECT_EQ(r.nFileId, fileId);
        }
        EXPECT_EQ(s_server->Count("/opr/conf/upload.asp") - (c.codes.back() == 0 ? 1 : 0),
                  c.negotiations);
        std::error_code ignored;
        std::filesystem::remove_all(s_root->Path() + "/upload_store", ignored);
    }
}

TEST_F(HttpUploadTest, LocalFailuresGiveTheirResults) {
    InitUploader("bad\r\nX-Injected: 1");
    const std::string data = RandomBytes(1000, 7);
    ASSERT_TRUE(m_upload.AddFile(1, U16(WriteSource("a.bin", data))));
    ASSERT_TRUE(m_upload.AddFile(2, U16(s_root->Path() + "/src/missing.bin")));
    ASSERT_TRUE(m_upload.AddFile(3, U16(WriteSource("c_empty.bin", ""))));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(3));
    // Files go in the order of their paths.
    EXPECT_EQ(m_reports.Codes(), (std::vector<int>{14, 3, 2}));
    EXPECT_EQ(s_server->Count(), 0);
}

TEST_F(HttpUploadTest, QueuedFilesGoInPathOrderAndCancelOfAQueuedFileReportsAtOnce) {
    InitUploader();
    const std::string data = RandomBytes(2000, 8);
    const std::string b = WriteSource("b.txt", data + "b");
    const std::string a = WriteSource("a.txt", data + "a");
    const std::string c = WriteSource("c.txt", data + "c");
    ASSERT_TRUE(m_upload.AddFile(2, U16(b)));
    ASSERT_TRUE(m_upload.AddFile(1, U16(a)));
    ASSERT_TRUE(m_upload.AddFile(99, U16(a)));  // the first id stays
    ASSERT_TRUE(m_upload.AddFile(3, U16(c)));
    m_upload.CancelUpload(U16(b));
    ASSERT_EQ(m_reports.Results().size(), 1u);  // at once, on this thread
    EXPECT_EQ(m_reports.Results()[0].nFileId, 2);
    EXPECT_EQ(m_reports.Results()[0].nCode, 5);
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(3));
    const std::vector<UploadResult> results = m_reports.Results();
    EXPECT_EQ(results[1].nFileId, 1);
    EXPECT_EQ(results[2].nFileId, 3);
    EXPECT_EQ(m_reports.Codes(), (std::vector<int>{5, 0, 0}));
}

TEST_F(HttpUploadTest, PlainCallbackGetsTheCancelledFilesOwnId) {
    std::vector<std::pair<int, int>> results;
    ASSERT_TRUE(m_upload.Init([&results](int id, int code) { results.emplace_back(id, code); }, "",
                              "", s_server->BaseUrl(), false));
    ASSERT_TRUE(m_upload.AddFile(17, U16(WriteSource("q.bin", "x"))));
    m_upload.CancelUpload(U16(s_root->Path() + "/src/q.bin"));
    EXPECT_EQ(results, (std::vector<std::pair<int, int>>{{17, 5}}));
}

// In the next two the server holds 95 % of the file, so the transfer reports
// from the server, whose count creeps: the data waits for it until the end.
TEST_F(HttpUploadTest, CancelOfTheCurrentFileInServerModeTellsTheServer) {
    InitUploader("Ann Lee", "rec/1");
    const std::string data = RandomBytes(20 * 1024 * 1024, 9);
    const std::string path = WriteSource("held.bin", data);
    PutPartialUpload(data, data.size() / 20 * 19);
    ASSERT_TRUE(s_server->Script(R"({"path": "@upload-progress", "mode": "creep"})"));
    ASSERT_TRUE(m_upload.AddFile(5, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitProgress(1)) << "no report from the server";
    m_upload.CancelUpload(U16(path));
    ASSERT_TRUE(m_reports.WaitResults(1));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{5});
    EXPECT_EQ(s_server->Count("/opr/conf/cancelupload.asp"), 1);
    const std::string log = s_server->Log("/opr/conf/cancelupload.asp");
    EXPECT_NE(log.find("source=cancelforupload&author=Ann+Lee&module=rec%2F1"), std::string::npos)
        << log;
}

TEST_F(HttpUploadTest, UnInitDuringABodyEndsTheFileWithShutDown) {
    InitUploader();
    const std::string data = RandomBytes(20 * 1024 * 1024, 10);
    const std::string path = WriteSource("shut.bin", data);
    PutPartialUpload(data, data.size() / 20 * 19);
    ASSERT_TRUE(s_server->Script(R"({"path": "@upload-progress", "mode": "creep"})"));
    ASSERT_TRUE(m_upload.AddFile(6, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitProgress(1)) << "no report from the server";
    m_upload.UnInitUpLoad();
    EXPECT_FALSE(m_upload.IsInitialised());
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{4});

    // The uploader works again after a new Init, for a file added later.
    InitUploader();
    m_upload.Start();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(m_upload.AddFile(7, U16(WriteSource("later.bin", "later"))));
    ASSERT_TRUE(m_reports.WaitResults(2));
    EXPECT_EQ(m_reports.Codes(), (std::vector<int>{4, 0}));
}

TEST_F(HttpUploadTest, ServerModeKeepsTheDataWithinTheLeadOfTheServersCount) {
    InitUploader();
    m_upload.SetBodyLimit(128 * 1024);
    const std::string data = RandomBytes(12 * 1024 * 1024, 11);
    const std::string path = WriteSource("lead.bin", data);
    // With 90 % on the server the first report turns to server progress; the
    // rest is twice the lead, so the data has to wait for a second poll.
    const std::size_t held = data.size() - 1024 * 1024;
    PutPartialUpload(data, held);
    ASSERT_TRUE(m_upload.AddFile(9, U16(path)));
    const auto worker = std::this_thread::get_id();
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1, 30s));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{0});
    EXPECT_EQ(v7test::ReadFileText(StoredPath(data)), data);

    const std::vector<Reports::Progress> reports = m_reports.ProgressReports();
    ASSERT_FALSE(reports.empty());
    for (const Reports::Progress& p : reports) {
        EXPECT_EQ(p.dTotal, static_cast<double>(data.size()));
        EXPECT_GE(p.dSent, static_cast<double>(held));
        EXPECT_NE(p.thread, worker);
    }
    EXPECT_GE(s_server->Count("/opr/conf/get_upload_progress.asp"), 2);
    // What the server saw: no body went past the last count it had answered
    // plus the lead.
    std::string stats;
    {
        int status = 0;
        std::string error;
        HttpCurl request;
        ASSERT_TRUE(request.Request(s_server->Url("/__upload/stats"), stats, status, error))
            << error;
    }
    const std::string id = DigestOf(data) + "-" + std::to_string(data.size());
    const std::size_t at = stats.find("\"max_lead\": ", stats.find(id));
    ASSERT_NE(at, std::string::npos) << stats;
    const long long maxLead = std::stoll(stats.substr(at + 12));
    EXPECT_GT(maxLead, 0);
    EXPECT_LT(maxLead, static_cast<long long>(CHttpUpload::kServerLead)) << stats;
}

TEST_F(HttpUploadTest, LocalModeReportsFromTheWorkerAboutTenTimesASecond) {
    InitUploader();
    m_upload.m_pause = 25ms;
    // Long enough, at a pause per body piece of up to 512 KiB, for a few
    // reports a tenth of a second apart.
    const std::string data = RandomBytes(32 * 1024 * 1024, 12);
    const std::string path = WriteSource("local.bin", data);
    ASSERT_TRUE(m_upload.AddFile(10, U16(path)));
    const auto started = std::chrono::steady_clock::now();
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1, 30s));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{0});
    const std::vector<Reports::Progress> reports = m_reports.ProgressReports();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_LE(reports.size(), static_cast<std::size_t>(seconds * 10) + 2);
    double last = 0;
    for (const Reports::Progress& p : reports) {
        EXPECT_EQ(p.nFileId, 10);
        EXPECT_EQ(p.dTotal, static_cast<double>(data.size()));
        EXPECT_GE(p.dSent, last);
        last = p.dSent;
    }
    EXPECT_EQ(s_server->Count("/opr/conf/get_upload_progress.asp"), 0);
}

TEST_F(HttpUploadTest, ProgressQueryAnswered404FallsBackToLocalReports) {
    InitUploader();
    const std::string data = RandomBytes(8 * 1024 * 1024, 13);
    const std::string path = WriteSource("gone.bin", data);
    PutPartialUpload(data, data.size() - 700 * 1024);
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/opr/conf/get_upload_progress.asp", "status": 404, "body": "no"})"));
    ASSERT_TRUE(m_upload.AddFile(11, U16(path)));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1, 30s));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{0});
    EXPECT_EQ(s_server->Count("/opr/conf/get_upload_progress.asp"), 1);
    EXPECT_EQ(v7test::ReadFileText(StoredPath(data)), data);
}

TEST_F(HttpUploadTest, StopEndsTheWorkerAndStartResumesTheQueue) {
    InitUploader();
    m_upload.Start();
    const auto before = std::chrono::steady_clock::now();
    m_upload.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 8s);  // a tenth of a second when idle
    ASSERT_TRUE(m_upload.AddFile(1, U16(WriteSource("stopped.bin", "data"))));
    EXPECT_FALSE(m_reports.WaitResults(1, 10 * kPass));
    m_upload.Start();
    ASSERT_TRUE(m_reports.WaitResults(1));
    EXPECT_EQ(m_reports.Codes(), std::vector<int>{0});
}
