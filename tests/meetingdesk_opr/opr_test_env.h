#pragma once
// What the stream-server tests share: a home folder of their own (the log and
// the protocol memory go there), the toolkit's base, one TLS-capable stand-in
// server for the whole program (its port speaks http and https), the
// conference parameters pointed at it, and readers of the server's request log
// and of the program log.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "test_server.h"

namespace opr_test {

// The shared server, started on first use.
v7test::TestServer& Server();
// "127.0.0.1:<port>".
std::string ServerAddress();

// POSTs `json` to the account service's setup (get_protocol_type's answer).
bool SetAccount(const std::string& json);

// One request as the server logged it.
struct LoggedRequest {
    std::string strPath;
    std::string strTarget;  // path and query as they arrived
    std::string strQuery;
    bool bTls = false;
    bool bViaProxy = false;  // a proxy passed it on (its Via header)
};
// The client's requests, oldest first (the tests' setup requests left out).
std::vector<LoggedRequest> Requests();

// The program log's text written since the object was made.
class LogTail {
public:
    LogTail();
    std::string Text() const;

private:
    size_t m_nStart = 0;
};

// Polls `ready` every 10 ms until it holds or `timeoutMs` passed.
bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = 20000);

long long MillisecondsSince(std::chrono::steady_clock::time_point start);

// Before each case: a server without rules or log, the protocol type
// unknown, no protocol memory, the conference parameters of a plain
// conference on the server (Server, HostID "H1", SessionID "M1"; no SSL,
// streams, ISP or ClientID), no proxy.
class OprTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// A VelMsg reply: RetCode, then one Records/Record Index="0" holding `record`.
std::string Reply(const std::string& retCode, const std::string& record);
// One AS element.
std::string AsElement(const std::string& ip, const std::string& gateway, const std::string& type,
                      int waitTime, int delayTime = -1);
// An opr_conf_image reply with this Status.
std::string ImageReply(const std::string& status, const std::string& retCode = "1");

}  // namespace opr_test
