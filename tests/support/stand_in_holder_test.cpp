// Every kind of process the tests start, started the way the test fixtures start them: the
// stand-in server, tinyproxy, danted, nginx and an X screen with its window manager. In the
// ordinary run the case starts them and ends them. With V7_HOLD_STAND_INS set it keeps them
// running until the program is killed: leftover_test.sh kills the run around it and checks that
// nothing is left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_nginx.h"
#include "test_proxies.h"
#include "test_server.h"
#include "x_screen.h"

namespace {

TEST(StandIns, EveryKindStartsAndEndsWithItsFixture) {
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    v7test::TinyProxy tinyproxy;
    ASSERT_TRUE(tinyproxy.Start()) << tinyproxy.Error();
    v7test::DanteProxy dante;
    ASSERT_TRUE(dante.Start()) << dante.Error();
    v7test::TempDir root;
    root.Write("index.html", "nothing here\n");
    v7test::NginxServer nginx;
    ASSERT_TRUE(nginx.Start(root.Path())) << nginx.Error();
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;
    if (std::getenv("V7_HOLD_STAND_INS")) {
        std::printf("holding the stand-ins until killed\n");
        std::fflush(stdout);
        for (;;) ::pause();
    }
}

}  // namespace
