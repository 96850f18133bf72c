#pragma once
// The stand-in server with its account service, for the login tests: one
// server per test suite, set up afresh by each test.

#include <gtest/gtest.h>

#include <string>

#include "net/http/http_curl.h"
#include "test_server.h"

namespace login_test {

inline constexpr char kEnvelopePath[] = "/morvanex-idm/v7/ci/default.asp";

// Replaces the account service's setup (see v7server/services/account.py).
inline bool SetUpAccounts(v7test::TestServer& server, const std::string& json) {
    HttpCurl curl;
    curl.SetProxyUseType(0);
    std::string response;
    std::string error;
    int status = 0;
    return curl.Post(server.Url("/__account/setup"), json, response, status, error) &&
           status == 200;
}

// The request targets (path and query) the server saw for one path, in order,
// taken from its JSON log.
inline std::vector<std::string> Targets(v7test::TestServer& server, const std::string& path) {
    std::vector<std::string> targets;
    const std::string log = server.Log(path);
    const std::string key = "\"target\": \"";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t begin = at + key.size();
        targets.push_back(log.substr(begin, log.find('"', begin) - begin));
    }
    return targets;
}

}  // namespace login_test
