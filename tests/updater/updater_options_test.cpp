// The command line and the rule for what names a server.
#include <gtest/gtest.h>

#include "server_address.h"
#include "updater_options.h"

namespace {

TEST(UpdaterOptionsTest, EachArgumentIsMatchedByItsBeginning) {
    struct Case {
        std::vector<std::string> args;
        bool unattended, needReg;
        std::string server;
        bool sslGiven, ssl;
    };
    const Case cases[] = {
        {{}, false, false, "", false, false},
        {{"-a"}, true, false, "", false, false},
        {{"-needreg"}, false, true, "", false, false},
        {{"-qms127.0.0.1:8080"}, false, false, "127.0.0.1:8080", false, false},
        {{"-ssl1"}, false, false, "", true, true},
        {{"-sslyes"}, false, false, "", true, false},
        {{"-ssl"}, false, false, "", true, false},
        {{"-qmsupdates.example.org", "-ssl1", "-a"},
         true,
         false,
         "updates.example.org",
         true,
         true},
        {{"-all"}, true, false, "", false, false},  // begins with "-a"
        {{"-t", "--help", "whatever", "-needre"}, false, false, "", false, false},
        // A value that is no host counts as no server.
        {{"-qmshttp://evil/x"}, false, false, "", false, false},
        {{"-qms"}, false, false, "", false, false},
        {{"-qmsgood.host", "-qmsbad host"}, false, false, "", false, false},
    };
    for (const auto& c : cases) {
        const UpdaterOptions options = ParseUpdaterOptions(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(options.bUnattended, c.unattended);
        EXPECT_EQ(options.bRegister, c.needReg);
        EXPECT_EQ(options.strServer, c.server);
        EXPECT_EQ(options.bSslGiven, c.sslGiven);
        EXPECT_EQ(options.bSsl, c.ssl);
    }
}

TEST(ServerAddressTest, AHostWithAnOptionalPortAndNothingElse) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:8080", true},
        {"updates.example.org", true},
        {"Server-1", true},
        {"  host.example:443 ", true},
        {"[::1]", true},
        {"[2001:db8::1]:65535", true},
        {"host.", true},
        {"xn--bcher-kva.example", true},
        {"", false},
        {"   ", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:", false},
        {"host:80:81", false},
        {"host:8a", false},
        {"http://host", false},
        {"host/path", false},
        {"user@host", false},
        {"host?x=1", false},
        {"two words", false},
        {"-host", false},
        {"host-.example", false},
        {"a..b", false},
        {"999.1.1.1", false},
        {"1.2.3", false},
        {"[::1", false},
        {"[nothex]", false},
        {"::1", false},
        {std::string(64, 'a') + ".com", false},
        {"host\r\nX-Evil: 1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsServerAddress(c.text), c.ok) << "'" << c.text << "'";
    }
}

TEST(ServerAddressTest, TrimmingKeepsWhatThePromptKeeps) {
    EXPECT_EQ(TrimTrailingWhiteSpace("  host \t\r\n"), "  host");
    EXPECT_EQ(TrimBlanks("  host \t"), "host");
    EXPECT_EQ(TrimTrailingWhiteSpace(" \t "), "");
}

}  // namespace
