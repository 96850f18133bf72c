// The request object's downloads into a file or a writer and its file
// information request, against the stand-in server.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "download_test_util.h"
#include "net/http/http_curl.h"
#include "net/download/http_download.h"
#include "server_test_suite.h"
#include "test_server.h"

namespace {

// Calls HttpCurl directly, with no queue above it, and checks the returned flag, the status, the
// error text and what is left at m_strLocal. The fixture serves known bytes and resets the server
// before each case, and a case scripts a path when it needs an unusual reply. Resume passes
// through DownloadEx with resuming on, while the other downloads go through DownloadFile or
// DownloadEx with it off. Progress reports collect in g_progress and written bytes in a string,
// because both callbacks are plain functions. The file information cases check which outputs are
// filled in and which stay as the caller set them.
const size_t kFileSize = 300000;

// Global because the progress callback has no argument through which a test could pass its own
// storage; SetUp empties it, so a case sees its own reports alone. Each pair is (total, done).
std::vector<std::pair<double, double>> g_progress;
int RecordProgress(double total, double done) {
    g_progress.emplace_back(total, done);
    return 0;
}

// Has the shape of a libcurl write callback: the body may come in several pieces, so it appends,
// and it returns the full byte count because a smaller number would tell libcurl that the write
// failed.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Googletest builds a new fixture object for each case, so m_dir is a fresh folder and m_strLocal
// names no file until a case writes one; the served data in s_data is built once for the suite.
class DownloadRequest : public v7test::ServerTestSuite<DownloadRequest> {
protected:
    static void SetUpTestSuite() {
        s_data = dltest::Pattern(kFileSize);
        Root().Write("file.bin", s_data);
        Root().Write("one.bin", "x");
        Root().Write("big.bin", dltest::Pattern(4 << 20, 7));
        StartServer(ServedRoot());
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        g_progress.clear();
        m_http.SetProxyUseType(0);
        m_strLocal = m_dir.Path() + "/local.bin";
    }

    // The true after the local path turns resuming on: the length of the file already at
    // m_strLocal becomes the start of the requested range. Status and error come back through the
    // references.
    bool Resume(const std::string& path, int& status, std::string& error) {
        static const char kClear = 0;
        return m_http.DownloadEx(s_server->Url(path), m_strLocal, true, status, error, 10,
                                 &RecordProgress, "", "", 0, nullptr, nullptr, nullptr, "", 0,
                                 &kClear);
    }

    static std::string s_data;
    v7test::TempDir m_dir;
    std::string m_strLocal;
    HttpCurl m_http;
};
std::string DownloadRequest::s_data;

TEST_F(DownloadRequest, ResumeAsksForTheRestAndAppendsIt) {
    // With 1000 bytes on disk the request must start at byte 1000, and the 299000 bytes of the
    // reply bring the file to 300000.
    dltest::WriteAll(m_strLocal, s_data.substr(0, 1000));
    int status = 0;
    std::string error;
    ASSERT_TRUE(Resume("/file.bin", status, error)) << error;
    EXPECT_EQ(status, 200);  // the 206 of the resumed reply
    EXPECT_EQ(dltest::ReadAll(m_strLocal), s_data);
    EXPECT_NE(s_server->Log("/file.bin").find("\"range\": \"bytes=1000-\""), std::string::npos)
        << s_server->Log("/file.bin");
    ASSERT_FALSE(g_progress.empty());
    // The done figures include the bytes already on disk, so none is below 1000 and the peak is
    // 1000 + 299000. The peak has to be searched for, as the last report falls back to the offset.
    double most = 0;
    for (const auto& p : g_progress) {
        EXPECT_GE(p.second, 1000.0);
        most = std::max(most, p.second);
    }
    EXPECT_DOUBLE_EQ(most, static_cast<double>(kFileSize));
    // The partial reply ends with one report of the resume offset.
    EXPECT_DOUBLE_EQ(g_progress.back().first, 1000.0);
    EXPECT_DOUBLE_EQ(g_progress.back().second, 1000.0);
}

TEST_F(DownloadRequest, ResumeWithoutLocalFileFetchesTheWholeFile) {
    int status = 0;
    std::string error;
    ASSERT_TRUE(Resume("/file.bin", status, error)) << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(dltest::ReadAll(m_strLocal), s_data);
    // Status 200 is also what a resumed download reports, so the log is what shows that no range
    // was sent when there was nothing to resume.
    EXPECT_EQ(s_server->Log("/file.bin").find("\"range\""), std::string::npos);
}

// The range would start at byte 300000, one past the last byte 299999, so the server answers 416.
// As the local length equals the served length, that means there is nothing left to fetch and the
// status becomes 200.
TEST_F(DownloadRequest, CompleteFileAnswered416CountsAsDone) {
    dltest::WriteAll(m_strLocal, s_data);
    int status = 0;
    std::string error;
    ASSERT_TRUE(Resume("/file.bin", status, error)) << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(dltest::ReadAll(m_strLocal), s_data);
    ASSERT_FALSE(g_progress.empty());
    EXPECT_DOUBLE_EQ(g_progress.back().first, static_cast<double>(kFileSize));
    EXPECT_DOUBLE_EQ(g_progress.back().second, static_cast<double>(kFileSize));
}

// The Content-Range gives the full size, 300000, which matches the local file, so this 416 also
// means done. Its 28-byte page must be dropped, or the file would grow to 300028 bytes.
TEST_F(DownloadRequest, BodyOfA416IsNeverAppended) {
    // A 416 with an error page, as most servers send it.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/page416.bin", "status": 416, "body": "<html>not satisfiable</html>",
        "headers": {"Content-Range": "bytes */300000"}, "content_type": "text/html"})"));
    dltest::WriteAll(m_strLocal, s_data);
    int status = 0;
    std::string error;
    ASSERT_TRUE(Resume("/page416.bin", status, error)) << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(dltest::ReadAll(m_strLocal), s_data);
}

// Here 300005 local bytes meet a served size of 300000. The 416 is the same kind of answer as for
// a complete file, but the sizes differ, so the call fails, keeps the 416 and removes the local
// file.
TEST_F(DownloadRequest, LocalFileLongerThanTheServersIsNotComplete) {
    dltest::WriteAll(m_strLocal, s_data + "extra");
    int status = 0;
    std::string error;
    EXPECT_FALSE(Resume("/file.bin", status, error));
    EXPECT_EQ(status, 416);
    EXPECT_FALSE(dltest::Exists(m_strLocal));
}

// The server answers the range request with the whole file. Appended to the 1000 bytes on disk,
// that would give 301000 bytes with the beginning twice, so the transfer has to end in a range
// error instead.
TEST_F(DownloadRequest, ResumeRefusedByAServerThatIgnoresRangesStartsAfresh) {
    ASSERT_TRUE(
        s_server->Script(R"({"path": "/file.bin", "file": "file.bin", "ignore_range": true})"));
    dltest::WriteAll(m_strLocal, s_data.substr(0, 1000));
    int status = 0;
    std::string error;
    EXPECT_FALSE(Resume("/file.bin", status, error));
    const std::string refused =
        std::string("Download is failed:") + curl_easy_strerror(CURLE_RANGE_ERROR);
    // Must come before the substr: the sizes are unsigned, so with a shorter error the subtraction
    // would wrap round and substr would throw. The end alone is compared, which leaves room for
    // text in front.
    ASSERT_GE(error.size(), refused.size());
    EXPECT_EQ(error.substr(error.size() - refused.size()), refused) << error;
    EXPECT_FALSE(dltest::Exists(m_strLocal));  // the next call starts from nothing
}

// Both ends of an HTTP range count, so 10-19 is ten bytes, the same as substr(10, 10). With an
// empty local path the body goes to Collect alone.
TEST_F(DownloadRequest, RangeToAWriterIsReportedAs200) {
    std::string body;
    int status = 0;
    std::string error;
    static const char kClear = 0;
    ASSERT_TRUE(m_http.DownloadEx(s_server->Url("/file.bin"), "", false, status, error, 10, nullptr,
                                  "", "", 0, nullptr, &Collect, &body, "10-19", 0, &kClear))
        << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, s_data.substr(10, 10));
    EXPECT_FALSE(dltest::Exists(m_strLocal));
}

TEST_F(DownloadRequest, ErrorRepliesNeverBecomeTheFile) {
    ASSERT_TRUE(s_server->Script(R"([
        {"path": "/e404", "status": 404, "body": "gone"},
        {"path": "/e500", "status": 500, "body": "broken"},
        {"path": "/e403", "status": 403, "body": "forbidden"},
        {"path": "/e302", "status": 302, "body": "moved, but where?"}])"));
    for (const auto& c : {std::make_pair("/e404", 404), std::make_pair("/e500", 500),
                          std::make_pair("/e403", 403), std::make_pair("/e302", 302)}) {
        SCOPED_TRACE(c.first);
        // Written anew in each pass, since the failed call must delete even a file that was there
        // before it, not merely avoid creating one.
        dltest::WriteAll(m_strLocal, "old content");
        int status = 0;
        std::string error;
        EXPECT_FALSE(m_http.DownloadFile(s_server->Url(c.first), m_strLocal, false, status, error,
                                         10, nullptr, "", ""));
        EXPECT_EQ(status, c.second);
        EXPECT_FALSE(dltest::Exists(m_strLocal));
    }
}

TEST_F(DownloadRequest, RedirectIsFollowedWhenFurtherAttemptsAreAllowed) {
    ASSERT_TRUE(s_server->Script(R"({"path": "/moved", "redirect": "{base}/file.bin"})"));
    int status = 0;
    std::string error;
    static const char kClear = 0;
    ASSERT_TRUE(m_http.DownloadEx(s_server->Url("/moved"), m_strLocal, false, status, error, 10,
                                  nullptr, "", "", 0, nullptr, nullptr, nullptr, "", 0, &kClear))
        << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(dltest::ReadAll(m_strLocal), s_data);
    // The single attempt of DownloadFile does not follow it, and keeps nothing.
    EXPECT_FALSE(m_http.DownloadFile(s_server->Url("/moved"), m_strLocal, false, status, error, 10,
                                     nullptr, "", ""));
    EXPECT_EQ(status, 302);
    // The first call left the complete file here, so its absence shows that the unfollowed
    // redirect removed it.
    EXPECT_FALSE(dltest::Exists(m_strLocal));
}

TEST_F(DownloadRequest, UnreachableHostGivesFalseAndRemovesTheFile) {
    const int port = v7test::PickFreePort();
    int status = 0;
    std::string error;
    EXPECT_FALSE(m_http.DownloadFile("http://127.0.0.1:" + std::to_string(port) + "/file.bin",
                                     m_strLocal, false, status, error, 5, nullptr, "", ""));
    // No HTTP reply arrived, so this 404 does not come from a server: it is what the request
    // object reports when the transfer itself fails, as it also does for a failed write.
    EXPECT_EQ(status, 404);
    EXPECT_EQ(error,
              std::string("Download is failed:") + curl_easy_strerror(CURLE_COULDNT_CONNECT));
    EXPECT_FALSE(dltest::Exists(m_strLocal));
}

TEST_F(DownloadRequest, EarlyRefusals) {
    // A value no reply would give. The three calls are refused before any request is made and
    // leave it alone, so after such a refusal the status says nothing and the error text must be
    // read.
    int status = 77;
    std::string error;
    EXPECT_FALSE(m_http.DownloadFile("", m_strLocal, false, status, error, 5, nullptr, "", ""));
    EXPECT_EQ(error, "URL or local path is empty");
    EXPECT_FALSE(
        m_http.DownloadFile("ftp://host/x", m_strLocal, false, status, error, 5, nullptr, "", ""));
    EXPECT_EQ(error, "URL protocol is error");
    EXPECT_FALSE(m_http.DownloadFile(s_server->Url("/file.bin"), m_dir.Path(), false, status, error,
                                     5, nullptr, "", ""));
    EXPECT_EQ(error, "Local file cannot be created");
    EXPECT_EQ(status, 77);
}

// A file-size limit stands in for a full disk: the child process may write
// only 64 KiB; the download must fail and leave nothing behind.
TEST_F(DownloadRequest, WriteFailureFailsTheDownload) {
    const std::string url = s_server->Url("/file.bin");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills a process that writes past its file-size limit; ignored, it
        // lets the write fail with an error that the download can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 65536;
        setrlimit(RLIMIT_FSIZE, &limit);
        HttpCurl http;
        http.SetProxyUseType(0);
        int status = 0;
        std::string error;
        const bool ok =
            http.DownloadFile(url, m_strLocal, false, status, error, 10, nullptr, "", "");
        const bool wanted =
            !ok && status == 404 &&
            error == std::string("Download is failed:") + curl_easy_strerror(CURLE_WRITE_ERROR) &&
            !dltest::Exists(m_strLocal);
        // The verdict travels in the exit status, because a failed expectation in the child would
        // be lost to the parent. _exit skips destructors and exit handlers, so the child does not
        // tear down the fixture it shares with the parent.
        _exit(wanted ? 0 : 1);
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0);
}

TEST_F(DownloadRequest, FileInfoFromAPartialReply) {
    std::string error, lastModified;
    uint64_t total = 0;
    int status = 0;
    ASSERT_TRUE(
        m_http.GetFileInfo(s_server->Url("/file.bin"), error, total, lastModified, status, "", ""));
    EXPECT_EQ(status, 206);
    // The size of the whole file, not the length of the partial reply.
    EXPECT_EQ(total, kFileSize);
    struct stat st {};
    ASSERT_EQ(::stat((s_root->Path() + "/file.bin").c_str(), &st), 0);
    EXPECT_EQ(CHttpDownload::ParseLastModified(lastModified), static_cast<int64_t>(st.st_mtime))
        << lastModified;
}

TEST_F(DownloadRequest, FileInfoStopsAfterTheHeadersAndPrintsNothing) {
    ASSERT_TRUE(
        s_server->Script(R"({"path": "/big.bin", "file": "big.bin", "ignore_range": true})"));
    std::string error, lastModified;
    // Preset so that the 0 below is seen to be written: a 200 to the range request succeeds but
    // yields no size.
    uint64_t total = 99;
    int status = 0;
    // libcurl writes a body to standard output when it is given no other place for it, so a body
    // that slipped through would show up here.
    testing::internal::CaptureStdout();
    // Kept in a variable and asserted after the capture has ended, since an assertion that
    // returned early would leave standard output captured.
    const bool ok =
        m_http.GetFileInfo(s_server->Url("/big.bin"), error, total, lastModified, status, "", "");
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(total, 0u);
    EXPECT_FALSE(lastModified.empty());
    EXPECT_TRUE(printed.empty()) << printed.size() << " bytes on standard output";
}

// The requested range starts after byte 0, so a file of one byte has nothing in it and the server
// answers 416. The call still succeeds, with the size set to 0 for unknown.
TEST_F(DownloadRequest, FileInfoOfATinyFileIs416WithoutLength) {
    std::string error, lastModified;
    uint64_t total = 99;
    int status = 0;
    testing::internal::CaptureStdout();
    const bool ok =
        m_http.GetFileInfo(s_server->Url("/one.bin"), error, total, lastModified, status, "", "");
    std::fflush(stdout);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(status, 416);
    EXPECT_EQ(total, 0u);
}

// The 600 characters are cut to 511 without failing the call, and the date parser then rejects the
// rest with -1. The size is the 10 after the slash in Content-Range, not the two bytes sent.
TEST_F(DownloadRequest, FileInfoCutsALongLastModified) {
    const std::string longDate(600, 'x');
    ASSERT_TRUE(s_server->Script(R"({"path": "/long", "status": 206, "body": "ab", "headers":
        {"Content-Range": "bytes 1-2/10", "Last-Modified": ")" +
                                 longDate + R"("}})"));
    std::string error, lastModified;
    uint64_t total = 0;
    int status = 0;
    ASSERT_TRUE(
        m_http.GetFileInfo(s_server->Url("/long"), error, total, lastModified, status, "", ""));
    EXPECT_EQ(status, 206);
    EXPECT_EQ(total, 10u);
    EXPECT_EQ(lastModified, std::string(511, 'x'));
    EXPECT_EQ(CHttpDownload::ParseLastModified(lastModified), -1);
}

TEST_F(DownloadRequest, FileInfoFailures) {
    std::string error, lastModified;
    // Unlike an answer without a size, which sets the total to 0, a request that gets no answer
    // leaves the total and the status as they were.
    uint64_t total = 5;
    int status = 3;
    EXPECT_FALSE(m_http.GetFileInfo("", error, total, lastModified, status, "", ""));
    EXPECT_EQ(error, "URL path is empty");
    const std::string dead = "http://127.0.0.1:" + std::to_string(v7test::PickFreePort()) + "/x";
    error.clear();
    EXPECT_FALSE(m_http.GetFileInfo(dead, error, total, lastModified, status, "", ""));
    EXPECT_EQ(error.rfind("Get download file info failed:", 0), 0u) << error;
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(status, 3);
}

// An unreadable or empty date gives -1 and not 0, because 0 is a real time, the first second of
// 1970, as the third case shows.
TEST(LastModified, ParsedAsAnHttpDate) {
    const struct {
        const char* text;
        int64_t seconds;
    } cases[] = {
        {"Wed, 21 Oct 2015 07:28:00 GMT", 1445412480},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"", -1},
        {"not a date", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHttpDownload::ParseLastModified(c.text), c.seconds) << c.text;
}

}  // namespace
