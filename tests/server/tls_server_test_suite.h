#pragma once
// ServerTestSuite with the server in its TLS mode (one port speaks http and
// https, and its log tells which a request came over), the transfer library
// trusting the server's test CA while the suite runs.
//
//   class MyTlsTest : public v7test::TlsServerTestSuite<MyTlsTest> {};

#include <string>

#include "net/http/http_curl.h"
#include "server_test_suite.h"

namespace v7test {

template <typename Suite>
class TlsServerTestSuite : public ServerTestSuite<Suite> {
protected:
    static void SetUpTestSuite() {
        ServerTestSuite<Suite>::StartServer({std::string(), true, {}});
        if (ServerTestSuite<Suite>::s_server != nullptr) {
            HttpCurl::SetCaFile(ServerTestSuite<Suite>::s_server->CaFile());
        }
    }
    static void TearDownTestSuite() {
        HttpCurl::SetCaFile(std::string());
        ServerTestSuite<Suite>::TearDownTestSuite();
    }
};

}  // namespace v7test
