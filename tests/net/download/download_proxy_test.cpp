// Downloads and uploads through a proxy and through a proxy auto-configuration
// script: the list fallbacks after a refused connection (code 7) and a silent
// proxy (code 28), a 404 through a proxy, the 403 scheme fallback of
// downloads, the file and segment limit of 1 that a system script imposes on
// the downloader, and the uploader through both kinds of proxy.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "download_test_util.h"
#include "net/download/http_download.h"
#include "net/http/http_curl.h"
#include "net/pac/pac_evaluate.h"
#include "net/upload/http_upload.h"
#include "platform/core/text_encoding.h"
#include "server_test_suite.h"
#include "test_proxies.h"
#include "test_server.h"

namespace {

const uint64_t MiB = 1048576;

// Runs a trivial script through the real evaluator and checks its answer as well as the success
// flag. Cases that depend on a script ask this first, so a build without a working engine skips
// them instead of failing.
bool ScriptEngineWorks() {
    std::string result;
    std::string error;
    return EvaluatePacScript("http://a.example/",
                             "function FindProxyForURL(u, h) { return 'DIRECT'; }", result,
                             error) &&
           result == "DIRECT";
}

// A loopback port that accepts connections (the kernel completes them) and
// never says a word: a proxy that has hung.
class SilentListener {
public:
    SilentListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays 0 from the zero-initialization, which lets the kernel choose a free one;
        // getsockname reads the choice back afterwards.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_fd, 16) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // Port() stays 0 after any failure, which is what the test checks; a socket that was
            // already opened is still closed by the destructor.
            return;
        }
        m_nPort = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would hold the same descriptor and close it a second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return m_nPort; }

private:
    int m_fd = -1;
    int m_nPort = 0;
};

class ProxiedTransfers : public v7test::ServerTestSuite<ProxiedTransfers> {
protected:
    static void SetUpTestSuite() {
        Root().Write("file.bin", dltest::Pattern(200000, 7));
        Root().Write("three.bin", dltest::Pattern(3 * MiB, 8));
        s_proxy = new v7test::TinyProxy();
        StartServer(ServedRoot());
        // A fatal assertion inside StartServer only returns from StartServer, so its failure has
        // to be looked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(s_proxy->Start()) << s_proxy->Error();
    }
    static void TearDownTestSuite() {
        delete s_proxy;
        s_proxy = nullptr;
        // This function hides the base class's one of the same name, so the base cleanup has to be
        // called explicitly.
        ServerTestSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        // SchemeMode is static and outlives the HttpCurl objects; a value left by an earlier case
        // would change how this one sends its http URLs.
        HttpCurl::SchemeMode = 0;
        m_http.SetProxyUseType(2);
    }

    // Serves a script whose FindProxyForURL answers `answer`; returns its URL.
    std::string ServeScript(const std::string& name, const std::string& answer) {
        // Quote turns the answer into a string literal for the script. The file goes into the
        // served root, so the same server delivers both the script and the downloads.
        s_root->Write(name, "function FindProxyForURL(url, host) { return " +
                                v7test::TestServer::Quote(answer) + "; }\n");
        return s_server->Url("/" + name);
    }

    // A download that may make further attempts (as the segments' requests
    // do until their first byte); DownloadFile makes one attempt only.
    static bool Download(HttpCurl& http, const std::string& url, const std::string& target,
                         int& status, std::string& error) {
        return http.DownloadEx(url, target, false, status, error, 0, nullptr, "", "",
                               http.GetProxyType(), nullptr, nullptr, nullptr, "", 0, nullptr);
    }

    static inline v7test::TinyProxy* s_proxy = nullptr;
    HttpCurl m_http;
    v7test::TempDir m_dir;
};

TEST_F(ProxiedTransfers, ScriptListFallsBackPastARefusedAndASilentProxy) {
    if (!ScriptEngineWorks())
        GTEST_SKIP() << "the proxy script evaluator cannot run scripts in this build";
    SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    // Nothing is expected to listen on this port, so a connection to it is refused at once,
    // whereas the silent listener lets the connection succeed and then run into the timeout.
    const int closedPort = v7test::PickFreePort();
    const struct {
        const char* why;
        std::string firstProxy;
    } cases[] = {
        {"refused connection (7)", "127.0.0.1:" + std::to_string(closedPort)},
        {"proxy that never answers (28)", "127.0.0.1:" + std::to_string(silent.Port())},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(s_server->Reset());
        const std::string pac =
            ServeScript("list" + std::to_string(n) + ".pac",
                        "PROXY " + c.firstProxy + "; PROXY " + s_proxy->Address());
        HttpCurl http;
        http.SetProxyUseType(2);
        http.SetPacUrl(pac);
        // The proxy is shared by the suite and its counter is not reset between rounds, so only
        // the difference counts; the server's counters start afresh with Reset().
        const int before = s_proxy->RequestCount();
        // `n` is raised only here, after the script's name has used it, so round 0 works with
        // list0.pac and list0.bin and round 1 with list1.pac and list1.bin.
        const std::string target = m_dir.Path() + "/list" + std::to_string(n++) + ".bin";
        int status = 0;
        std::string error;
        ASSERT_TRUE(Download(http, s_server->Url("/file.bin"), target, status, error)) << error;
        EXPECT_EQ(status, 200);
        EXPECT_EQ(dltest::ReadAll(target), dltest::Pattern(200000, 7));
        EXPECT_EQ(s_proxy->RequestCount(), before + 1);  // the second entry carried it
        // A single request at the server shows that neither unusable proxy passed anything on and
        // that the file was not fetched twice.
        EXPECT_EQ(s_server->Count("/file.bin"), 1);
    }
}

TEST_F(ProxiedTransfers, NotFoundThroughAProxyTriesDirect) {
    if (!ScriptEngineWorks())
        GTEST_SKIP() << "the proxy script evaluator cannot run scripts in this build";
    // The 404 is tied to the Via header that tinyproxy adds, and a request without it gets the
    // file. A 200 can therefore come only from the DIRECT entry of the script's list.
    ASSERT_TRUE(
        s_server->Script(R"([{"path": "/only-direct", "request_header": ["via", "tinyproxy"],
        "status": 404, "body": "not through a proxy"},
        {"path": "/only-direct", "file": "file.bin"}])"));
    m_http.SetPacUrl(ServeScript("via.pac", "PROXY " + s_proxy->Address() + "; DIRECT"));
    const std::string target = m_dir.Path() + "/only-direct.bin";
    int status = 0;
    std::string error;
    ASSERT_TRUE(Download(m_http, s_server->Url("/only-direct"), target, status, error)) << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(dltest::ReadAll(target), dltest::Pattern(200000, 7));
    EXPECT_EQ(s_server->Count("/only-direct"), 2);  // through the proxy, then direct

    // A manual proxy gives no list: the 404 stands and nothing is left on disk.
    HttpCurl manual;
    manual.SetProxy({s_proxy->Address(), "", "", 0, 0, 2});
    const std::string failed = m_dir.Path() + "/manual.bin";
    ASSERT_TRUE(s_server->Reset());
    ASSERT_TRUE(s_server->Script(R"({"path": "/gone", "status": 404, "body": "gone"})"));
    // `status` still holds 200 from the download above, so the 404 checked next must have been
    // written by this call.
    EXPECT_FALSE(Download(manual, s_server->Url("/gone"), failed, status, error));
    EXPECT_EQ(status, 404);
    EXPECT_FALSE(dltest::Exists(failed));
    // Only a lower bound, because Download may repeat a failed request.
    EXPECT_GE(s_server->Count("/gone"), 1);
}

TEST_F(ProxiedTransfers, ForbiddenHttpDownloadIsFetchedOverHttps) {
    v7test::TempDir root;
    root.Write("secret.bin", dltest::Pattern(50000, 9));
    // A server of its own is needed here because the rule below tells plain requests from TLS ones
    // on one and the same port.
    v7test::TestServer tls({root.Path(), true, {}});
    ASSERT_TRUE(tls.Start()) << tls.Error();
    ASSERT_TRUE(
        tls.Script(R"({"path": "/secret.bin", "tls": false, "status": 403, "body": "use https"})"));
    HttpCurl::SetCaFile(tls.CaFile());
    HttpCurl http;
    http.SetProxyUseType(0);
    // The URL is put together by hand to force the http scheme. Since the port answers both
    // protocols, changing the scheme alone is enough for the second attempt to reach the same
    // server.
    const std::string url = "http://127.0.0.1:" + std::to_string(tls.Port()) + "/secret.bin";
    const std::string target = m_dir.Path() + "/secret.bin";
    int status = 0;
    std::string error;
    // The outcome is kept and asserted later: an ASSERT here could leave the function with the
    // static CA file still set for the cases that follow.
    const bool ok = Download(http, url, target, status, error);
    HttpCurl::SetCaFile(std::string());
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(status, 200);
    EXPECT_EQ(dltest::ReadAll(target), dltest::Pattern(50000, 9));
    EXPECT_EQ(tls.Count("/secret.bin"), 2);  // the refused http one, then https
    EXPECT_EQ(HttpCurl::SchemeMode, 2);      // later http URLs go out as https
    // The fixture resets this before its own cases only; clearing it here keeps other suites in
    // the same program from having their http URLs changed.
    HttpCurl::SchemeMode = 0;
}

// The downloader under a desktop whose proxy comes from a script: one file
// at a time in one segment, through the proxy the script names.
class ScriptedDesktop : public ProxiedTransfers {
protected:
    void SetUp() override {
        ProxiedTransfers::SetUp();
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        // The schema is looked up first because g_settings_new ends the whole process when the
        // schema is not installed, while a lookup just returns null and lets the case be skipped.
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE)
                   : nullptr;
        if (schema == nullptr)
            GTEST_SKIP()
                << "org.gnome.system.proxy missing (Debian package gsettings-desktop-schemas)";
        g_settings_schema_unref(schema);
        if (!ScriptEngineWorks())
            GTEST_SKIP() << "the proxy script evaluator cannot run scripts in this build";
        // Assigned only after the possible skips, so a skipped case leaves the pointer null and
        // TearDown has nothing to undo.
        m_settings = g_settings_new("org.gnome.system.proxy");
        const std::string pac =
            ServeScript("desktop.pac", "PROXY " + s_proxy->Address() + "; DIRECT");
        // The address is set before the mode, so the automatic mode is never switched on with an
        // old or empty script address.
        g_settings_set_string(m_settings, "autoconfig-url", pac.c_str());
        g_settings_set_string(m_settings, "mode", "auto");
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, hence the null check. Resetting the keys
        // returns them to their defaults, so later cases do not inherit the script's proxy.
        if (m_settings != nullptr) {
            g_settings_reset(m_settings, "mode");
            g_settings_reset(m_settings, "autoconfig-url");
            g_object_unref(m_settings);
        }
    }
    GSettings* m_settings = nullptr;
};

TEST_F(ScriptedDesktop, DownloaderTakesOneFileInOneSegmentThroughTheScriptsProxy) {
    // Declared before the downloader, so it is destroyed after it; the callback receives a pointer
    // to this object.
    dltest::Collector results;
    CHttpDownload download;
    ASSERT_TRUE(download.Init(&dltest::Collector::OnResult, &results));
    // More is requested than a scripted proxy permits, so that the limit has something to cut: 5
    // segments are asked for and GetMaxSegments() must still report 1.
    download.SetMaxSegments(5);
    download.SetMaxDownloads(4);
    EXPECT_EQ(download.GetMaxSegments(), 1);
    const int before = s_proxy->RequestCount();
    ASSERT_TRUE(download.AddFile(1, s_server->Url("/seg/three.bin"), m_dir.Path() + "/three.bin"));
    ASSERT_TRUE(download.AddFile(2, s_server->Url("/file.bin"), m_dir.Path() + "/file.bin"));
    download.Start();
    ASSERT_TRUE(results.WaitFor(2, 60));
    download.Stop();
    for (const auto& entry : results.Entries()) EXPECT_EQ(entry.result.nStatus, kDownloadDone);
    EXPECT_EQ(dltest::ReadAll(m_dir.Path() + "/three.bin"), dltest::Pattern(3 * MiB, 8));
    // One segment: the information request and a single range from 0.
    const std::string log = s_server->Log("/seg/three.bin");
    EXPECT_EQ(s_server->Count("/seg/three.bin"), 2) << log;
    EXPECT_NE(log.find("bytes=0-"), std::string::npos) << log;
    // Two files with an information request and a body request each make 4; more is accepted,
    // since other requests may pass through the proxy too.
    EXPECT_GE(s_proxy->RequestCount(), before + 4);  // every file request went through the proxy
}

TEST_F(ProxiedTransfers, UploaderGoesThroughAManualProxyAndAScriptsProxy) {
    const bool engine = ScriptEngineWorks();
    for (const bool scripted : {false, true}) {
        // Only the scripted round is left out without an engine. GTEST_SKIP would mark the whole
        // test as skipped although the manual round has run.
        if (scripted && !engine) continue;
        SCOPED_TRACE(scripted ? "script" : "manual");
        ASSERT_TRUE(s_server->Reset());
        // These three are captured by reference in the callback, so they are declared before the
        // uploader and outlive it.
        std::mutex lock;
        std::condition_variable changed;
        std::vector<int> codes;
        CHttpUpload upload;
        ASSERT_TRUE(upload.Init(
            [&](const UploadResult& r, void*) {
                std::lock_guard<std::mutex> guard(lock);
                codes.push_back(r.nCode);
                changed.notify_all();
            },
            "teacher", "rec", s_server->BaseUrl(), true, nullptr));
        if (scripted) {
            // Type 2 without a server address leaves the choice of proxy to the script given by
            // SetPacUrl.
            ProxySettings none;
            none.nUseType = 2;
            upload.SetProxy(none);
            // The list has no DIRECT entry, so a completed upload cannot be explained by a
            // fallback past the proxy.
            upload.SetPacUrl(ServeScript("upload.pac", "PROXY " + s_proxy->Address()));
        } else {
            upload.SetProxy({s_proxy->Address(), "", "", 0, 0, 2});
        }
        const int before = s_proxy->RequestCount();
        // The flag doubles as the pattern's seed, 0 or 1, and also picks the name, up-m.bin or
        // up-s.bin, so the two rounds upload different files with different content.
        const std::string source =
            s_root->Write(std::string("src/up-") + (scripted ? "s" : "m") + ".bin",
                          dltest::Pattern(300000, scripted));
        ASSERT_TRUE(upload.AddFile(1, v7::platform::Utf8ToUtf16(source)));
        upload.Start();
        {
            std::unique_lock<std::mutex> guard(lock);
            // The predicate covers a result that arrives before the wait begins. After 30 seconds
            // without one the case fails instead of hanging.
            ASSERT_TRUE(
                changed.wait_for(guard, std::chrono::seconds(30), [&] { return !codes.empty(); }));
        }
        upload.UnInitUpLoad();
        // Comparing the whole vector demands exactly one result: a second code fails the check
        // even if both report completion.
        EXPECT_EQ(codes, std::vector<int>{static_cast<int>(UploadResultCode::Completed)});
        EXPECT_GE(s_proxy->RequestCount(), before + 2);  // the negotiation and the body
    }
}

}  // namespace
