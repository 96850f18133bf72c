/*
 * Prepares the surroundings of the stream-server cases and reads back what the client did. A
 * global environment, registered while static objects are initialized, makes the temporary home
 * folder before the first case and removes it after the last. The server starts on the first
 * Server() call, is shared through g_server and lives until that environment is torn down.
 * OprTest::SetUp brings server, protocol state and session back to a known start; cases then build
 * replies with the XML helpers and inspect the outcome through Requests() and LogTail.
 */
#include "opr_test_env.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "logic/core/conf_config.h"
#include "net/http/http_curl.h"
#include "opr/opr_core.h"
#include "opr/opr_request.h"
#include "popups/log_engine.h"
#include "v7_common/profile_dir.h"
#include "test_temp.h"

namespace opr_test {

namespace {

v7test::TestServer* g_server = nullptr;

class OprEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-meetingdesk-opr-XXXXXX");
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable buffer, and the
        // pointer it returns points into `pattern`; the path is therefore copied to m_strHome for
        // TearDown.
        const char* home = ::mkdtemp(pattern.data());
        ASSERT_NE(home, nullptr);
        m_strHome = home;
        ::setenv("HOME", home, 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("http_proxy");
        ::unsetenv("https_proxy");
        ::unsetenv("HTTP_PROXY");
        ::unsetenv("HTTPS_PROXY");
        // Comes after the HOME and XDG changes, so that paths the toolkit derives from them lead
        // into the temporary folder.
        ASSERT_TRUE(wxInitialize());
    }
    // The order matters: the log is flushed while its folder still exists, and the folder goes
    // last. A failed removal is ignored and does not throw.
    void TearDown() override {
        delete g_server;
        g_server = nullptr;
        HxLogFlush();
        wxUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(m_strHome, ignored);
    }

private:
    std::string m_strHome;
};

// The variable exists for its initializer, which registers the environment before the tests run;
// googletest owns the object and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OprEnvironment);

std::string ReadFrom(const std::string& path, size_t offset) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which must be caught before the cast makes it huge. The second
    // test keeps the subtraction below from wrapping: 500 bytes with offset 480 give 20, with
    // offset 500 an empty string.
    if (size < 0 || static_cast<size_t>(size) <= offset) return std::string();
    in.seekg(static_cast<std::streamoff>(offset));
    std::string text(static_cast<size_t>(size) - offset, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    return text;
}

// A missing file counts as 0 bytes, so a LogTail made before the log exists starts at its
// beginning.
size_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

}  // namespace

v7test::TestServer& Server() {
    if (g_server == nullptr) {
        g_server = new v7test::TestServer({std::string(), /*https=*/true, {}});
        if (!g_server->Start()) {
            ADD_FAILURE() << g_server->Error();
        } else {
            HttpCurl::SetCaFile(g_server->CaFile());
        }
    }
    return *g_server;
}

std::string ServerAddress() { return "127.0.0.1:" + std::to_string(Server().Port()); }

bool SetAccount(const std::string& json) {
    HttpCurl curl;
    curl.SetProxyUseType(0);
    std::string response;
    std::string error;
    int status = 0;
    return curl.Post(Server().Url("/__account/setup"), json, response, status, error) &&
           status == 200;
}

std::vector<LoggedRequest> Requests() {
    const std::string log = Server().Log();
    // The three strings are captured with their backslash escapes left in. The middle part steps
    // over nested objects one level deep but not over the entry's own closing brace, so a match
    // cannot run into the next entry.
    static const std::regex kEntry(
        R"re("path": "((?:[^"\\]|\\.)*)", "query": "((?:[^"\\]|\\.)*)", "target": "((?:[^"\\]|\\.)*)"[^{}]*(?:\{[^{}]*\}[^{}]*)*"tls": (true|false))re");
    std::vector<LoggedRequest> out;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), kEntry);
         it != std::sregex_iterator(); ++it) {
        LoggedRequest request;
        request.strPath = (*it)[1];
        request.strQuery = (*it)[2];
        request.strTarget = (*it)[3];
        request.bTls = (*it)[4] == "true";
        request.bViaProxy = it->str().find("\"via\": \"") != std::string::npos;
        // The tests' own setup requests are not the client's.
        if (request.strPath.rfind("/__", 0) != 0) out.push_back(request);
    }
    return out;
}

LogTail::LogTail() {
    // Lines still buffered from earlier are written out first; otherwise they would land behind
    // m_nStart and look new.
    HxLogFlush();
    m_nStart = FileSize(HxLogEngine::Instance().GetFilePath());
}

std::string LogTail::Text() const {
    HxLogFlush();
    return ReadFrom(HxLogEngine::Instance().GetFilePath(), m_nStart);
}

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is checked before the clock, so it is evaluated at least once even with a
    // timeout of 0.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

void OprTest::SetUp() {
    ASSERT_TRUE(Server().Reset());
    ASSERT_TRUE(SetAccount(R"({"protocol_type": 0})"));
    meetingdesk::SetOprProtocolType(-1);
    meetingdesk::SetCurrentASStreamAddress(wxString());
    std::error_code ignored;
    std::filesystem::remove(GetPellinord7ProfileDir() + "/config/protocol_types.txt", ignored);
    meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
    // The session belongs to a singleton that outlives the case, so the fields are written again
    // here; a value left by one case would otherwise reach the next.
    meetingdesk::CSessionConfig& session = holder->GetSession();
    session.SetServer(wxString::FromUTF8(ServerAddress()));
    session.SetHostID("H1");
    session.SetSessionID("M1");
    session.SetISP(wxString());
    session.SetClientID(wxString());
    session.SetSSL(false);
    session.SetHostStream(wxString());
    session.SetMyStream(wxString());
    session.SetHostIIS(wxString());
    session.SetChooseMainASGateway(wxString());
    session.SetStandAlone(true);
    holder->GetGeneral().SetProxyUseType(0);
}

// Both arguments are inserted unescaped: `record` may hold markup, and the caller must escape
// plain text itself.
std::string Reply(const std::string& retCode, const std::string& record) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VelMsg><RetCode>" + retCode +
           "</RetCode><Desc>ok</Desc><Records><Record Index=\"0\">" + record +
           "</Record></Records></VelMsg>";
}

std::string AsElement(const std::string& ip, const std::string& gateway, const std::string& type,
                      int waitTime, int delayTime) {
    std::string element = "<AS><IP>" + ip + "</IP><GatewayIP>" + gateway +
                          "</GatewayIP><AccessType>" + type + "</AccessType><WaitTime>" +
                          std::to_string(waitTime) + "</WaitTime>";
    // A negative delay leaves the element out, while 0 writes an explicit DelayTime of 0.
    if (delayTime >= 0) element += "<DelayTime>" + std::to_string(delayTime) + "</DelayTime>";
    return element + "</AS>";
}

std::string ImageReply(const std::string& status, const std::string& retCode) {
    return Reply(retCode, "<Status>" + status + "</Status>");
}

}  // namespace opr_test
