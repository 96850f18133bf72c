#pragma once
// A test fixture base that shares one stand-in server across the cases of a
// suite: started once (SetUpTestSuite), its rules and request log forgotten
// before each case (SetUp), stopped after the last case.
//
//   class MyTest : public v7test::ServerTestSuite<MyTest> {};          // no files
//
//   class MyFiles : public v7test::ServerTestSuite<MyFiles> {
//   protected:
//       static void SetUpTestSuite() {
//           Root().Write("a.bin", "...");   // files to serve, written first
//           StartServer(ServedRoot());
//       }
//   };
//
// A suite that overrides SetUp keeps `ASSERT_TRUE(s_server->Reset());` as its
// first line. The template argument gives every suite statics of its own.

#include <gtest/gtest.h>

#include <utility>

#include "child_process.h"
#include "test_server.h"

namespace v7test {

template <typename Suite>
class ServerTestSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartServer(TestServerOptions()); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->Reset()); }

    // Starts the shared server; a fatal failure of the suite when it does
    // not come up.
    static void StartServer(TestServerOptions options) {
        s_server = new TestServer(std::move(options));
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }

    // The folder the server serves, made on first use.
    static TempDir& Root() {
        if (s_root == nullptr) s_root = new TempDir();
        return *s_root;
    }
    // Plain HTTP, serving Root().
    static TestServerOptions ServedRoot() { return {Root().Path(), false, {}}; }

    static inline TestServer* s_server = nullptr;
    static inline TempDir* s_root = nullptr;
};

}  // namespace v7test
