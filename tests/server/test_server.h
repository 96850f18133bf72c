#pragma once
// Starts the stand-in server (tests/server/v7server, Python 3) on a loopback
// port that the system chooses, scripts its replies and reads what it saw.
//
//   v7test::TestServer server;                 // or TestServer({root, https})
//   ASSERT_TRUE(server.Start()) << server.Error();
//   server.Script(R"({"path": "/x", "status": 404, "body": "gone"})");
//   ... server.Url("/x") ...
//   EXPECT_EQ(server.Count("/x"), 1);

#include <string>
#include <vector>

#include "child_process.h"

namespace v7test {

struct TestServerOptions {
    std::string root;                    // folder whose files are served; empty for none
    bool https = false;                  // TLS with a test CA made at start (CaFile())
    std::vector<std::string> extraArgs;  // further command-line switches
};

class TestServer {
public:
    TestServer() : TestServer(TestServerOptions()) {}
    explicit TestServer(TestServerOptions options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Starts the server and waits until it answers; false with Error() set
    // when python3 is missing or the server does not come up.
    [[nodiscard]] bool Start();
    void Stop();
    const std::string& Error() const { return m_strError; }

    int Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" (https in TLS mode).
    std::string BaseUrl() const;
    std::string Url(const std::string& path) const { return BaseUrl() + path; }
    // The test CA that signed the server's certificate (TLS mode only).
    std::string CaFile() const;

    // Appends a rule (JSON object or list, see v7server/services/scripted.py).
    [[nodiscard]] bool Script(const std::string& ruleJson);
    // Forgets every rule and the request log.
    [[nodiscard]] bool Reset();
    // Number of requests the server saw, for one path or all (control
    // requests not counted); -1 when the server cannot be asked.
    int Count(const std::string& path = std::string());
    // The request log as JSON text.
    std::string Log(const std::string& path = std::string());

    // A JSON string literal of `text`.
    static std::string Quote(const std::string& text);

private:
    bool Control(const std::string& name, const std::string& body, std::string& reply);
    // The file the server's standard error goes to; empty when it is inherited.
    std::string StderrPath() const;
    // What the server wrote to its standard error so far.
    std::string StderrText() const;
    // The same for an error message, "nothing" included.
    std::string StderrSaid() const;

    TestServerOptions m_options;
    ChildProcess m_process;
    TempDir m_tlsDir;
    // Its standard error goes to a file here, so that a server that does not come up can say
    // why in Error(); Stop passes the rest on to the test program's standard error.
    TempDir m_logDir;
    int m_nPort = 0;
    std::string m_strError;
};

// The folder of the Python package (for programs that start it themselves).
std::string TestServerModuleDir();

}  // namespace v7test
