// The choice of a stream server against the stand-in server: one server plays
// every stream server; each AS record has the same address, its own gateway
// and WaitTime, and a rule on the probe's waittime delays, fails or refuses it.

#include "opr/opr_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "logic/core/conf_config.h"
#include "opr/opr_request.h"
#include "opr_test_env.h"
#include "test_server.h"
#include "popups/log_engine.h"

using namespace meetingdesk;
using opr_test::AsElement;
using opr_test::Reply;

namespace {

CSessionConfig& Session() { return ConfigHolder::Instance()->GetSession(); }

bool ScriptOprConf(const std::string& body, int status = 200) {
    return opr_test::Server().Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "params": {"functionid": "opr_conf"},)"
        R"( "status": )" +
        std::to_string(status) + R"(, "body": )" + v7test::TestServer::Quote(body) + "}");
}

bool ScriptChooseMainAS(const std::string& body) {
    return opr_test::Server().Script(
        R"({"path": "/morvanex-idm/v7/ci/default.asp", "params": {"functionid": "choose_main_as"}, "body": )" +
        v7test::TestServer::Quote(body) + "}");
}

// The stream server's answer to the probe that sends `waitTime`: the reply's
// Status, after `delayMs`; "drop" closes without a reply.
bool ScriptProbe(int waitTime, const std::string& status, int delayMs = 0, bool stall = false) {
    std::string rule =
        R"({"path": "/morvanex-me/v7/ci/default.asp", "params": {"functionid": "opr_conf_image", )"
        R"("waittime": ")" +
        std::to_string(waitTime) + R"("}, )";
    std::string fault;
    if (status == "drop") {
        fault = R"("drop": true)";
    } else if (delayMs > 0) {
        fault = R"("stall": )" + std::to_string(delayMs / 1000.0);
    }
    if (stall) fault = R"("stall": 20)";
    rule += R"("body": )" +
            v7test::TestServer::Quote(opr_test::ImageReply(status == "drop" ? "1" : status));
    if (!fault.empty()) rule += R"(, "fault": {)" + fault + "}";
    return opr_test::Server().Script(rule + "}");
}

// Every AS on the shared server, gateway "gw<WaitTime>".
std::string StreamList(const std::vector<std::pair<int, int>>& waitAndDelay) {
    std::string list;
    for (const auto& entry : waitAndDelay) {
        list += AsElement(opr_test::ServerAddress(), "gw" + std::to_string(entry.first), "as",
                          entry.first, entry.second);
    }
    return Reply("1", "<ModuleName>M1</ModuleName><ASs>" + list + "</ASs>");
}

// The waittime values of the probes the server saw, in arrival order.
std::vector<int> ProbedWaitTimes() {
    std::vector<int> out;
    static const std::regex kWait("waittime=([0-9]+)");
    for (const opr_test::LoggedRequest& request : opr_test::Requests()) {
        std::smatch match;
        if (request.strPath == "/morvanex-me/v7/ci/default.asp" &&
            std::regex_search(request.strQuery, match, kWait)) {
            out.push_back(std::stoi(match[1]));
        }
    }
    return out;
}

class OprCoreTest : public opr_test::OprTest {
protected:
    void SetUp() override {
        opr_test::OprTest::SetUp();
        SetOprProtocolType(0);
    }
    // DoOpr over `list` and StartOpr.
    void Start(COPRCore& core, const std::vector<std::pair<int, int>>& list) {
        ASSERT_TRUE(ScriptOprConf(StreamList(list)));
        int status = 0;
        ASSERT_TRUE(core.DoOpr(status, false));
        ASSERT_TRUE(core.StartOpr());
    }
};

TEST_F(OprCoreTest, TwentyFiveStreamsStartTheFirstTwenty) {
    std::vector<std::pair<int, int>> list;
    for (int i = 0; i < 25; ++i) {
        list.push_back({1000 + i, 0});
        ASSERT_TRUE(ScriptProbe(1000 + i, "1", 300));
    }
    {
        COPRCore core;
        Start(core, list);
        EXPECT_EQ(core.GetProbeCount(), 20u);
        EXPECT_TRUE(core.WaitforOPRResult(30000));
        // The others are still asking when the first answer is in.
        ASSERT_TRUE(opr_test::WaitUntil([] { return ProbedWaitTimes().size() >= 20; }));
    }
    std::vector<int> seen = ProbedWaitTimes();
    std::sort(seen.begin(), seen.end());
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(1000 + i);
    EXPECT_EQ(seen, expected) << ::testing::PrintToString(seen);
}

TEST_F(OprCoreTest, TheFastestAcceptorWinsInAboutItsOwnTime) {
    const std::vector<std::pair<int, int>> delays = {
        {2000, 0}, {1500, 0}, {100, 0}, {1000, 0}, {500, 0}};
    for (const auto& entry : delays) ASSERT_TRUE(ScriptProbe(entry.first, "1", entry.first));
    COPRCore core;
    Start(core, delays);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(core.WaitforOPRResult(30000));
    const long long elapsed = opr_test::MillisecondsSince(start);
    EXPECT_EQ(core.GetChosenStream().mGatewayIP, "gw100");
    // Sequential probes would take 5.1 s; even the slowest alone takes 2 s.
    EXPECT_LT(elapsed, 2000);
}

TEST_F(OprCoreTest, ADelayTimeLetsAStreamWithoutOneGoFirst) {
    ASSERT_TRUE(ScriptProbe(7001, "1"));
    ASSERT_TRUE(ScriptProbe(7002, "1"));
    COPRCore core;
    Start(core, {{7001, 2000}, {7002, 0}});
    ASSERT_TRUE(core.WaitforOPRResult(30000));
    EXPECT_EQ(core.GetChosenStream().mGatewayIP, "gw7002");
    ASSERT_TRUE(opr_test::WaitUntil([] { return ProbedWaitTimes().size() == 2; }));
    EXPECT_EQ(ProbedWaitTimes(), (std::vector<int>{7002, 7001}));
}

TEST_F(OprCoreTest, OnlyAStatusStartingWithOneAccepts) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1", true}, {"10", true}, {"01", false}, {"", false}};
    int waitTime = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE("Status [" + c.first + "]");
        ++waitTime;
        ASSERT_TRUE(opr_test::Server().Reset());
        ASSERT_TRUE(ScriptProbe(waitTime, c.first));
        opr_test::LogTail log;
        COPRCore core;
        Start(core, {{waitTime, 0}});
        if (c.second) {
            EXPECT_TRUE(core.WaitforOPRResult(30000));
            EXPECT_EQ(core.GetChosenStream().mWatiTime, waitTime);
        } else {
            // The refusal is logged once the probe has its answer.
            ASSERT_TRUE(opr_test::WaitUntil(
                [&] { return log.Text().find("无法连接AS") != std::string::npos; }));
            EXPECT_FALSE(core.WaitforOPRResult(50));
        }
        const std::string line =
            std::string(c.second ? "成功" : "无法") + "连接AS[mGatewayIP=gw" +
            std::to_string(waitTime) + ", mStreamIP=" + opr_test::ServerAddress() +
            ", mStreamType=as mWatiTime=" + std::to_string(waitTime) + "(ms) mLocalWaitTime=0(ms)]";
        ASSERT_TRUE(opr_test::WaitUntil([&] { return log.Text().find(line) != std::string::npos; }))
            << log.Text();
    }
}

TEST_F(OprCoreTest, EveryProbeFailingGivesFalseAfterTheTimeout) {
    ASSERT_TRUE(ScriptProbe(4001, "0"));     // refused
    ASSERT_TRUE(ScriptProbe(4002, "drop"));  // no reply
    ASSERT_TRUE(opr_test::Server().Script(   // a server error
        R"({"path": "/morvanex-me/v7/ci/default.asp", "params": {"waittime": "4003"}, "status": 500, "body": "x"})"));
    COPRCore core;
    Start(core, {{4001, 0}, {4002, 0}, {4003, 0}, {4004, 0}});  // 4004: no rule, not found
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(core.WaitforOPRResult(800));
    EXPECT_GE(opr_test::MillisecondsSince(start), 800);
    EXPECT_TRUE(core.GetSuccessList().empty());
    EXPECT_FALSE(core.GetMainStreamRequest());
}

TEST_F(OprCoreTest, TwoSuccessesAreListedInOrderAndTheFirstIsChosen) {
    ASSERT_TRUE(ScriptProbe(5001, "1", 300));
    ASSERT_TRUE(ScriptProbe(5002, "1"));
    COPRCore core;
    Start(core, {{5001, 0}, {5002, 0}});
    ASSERT_TRUE(opr_test::WaitUntil([&] { return core.GetSuccessList().size() == 2; }));
    EXPECT_EQ(core.GetSuccessList(), (std::vector<size_t>{1, 0}));
    EXPECT_TRUE(core.WaitforOPRResult(30000));
    EXPECT_EQ(core.GetChosenStream().mGatewayIP, "gw5002");
}

TEST_F(OprCoreTest, NoStreamsStartNothingAndTheWaitEndsAtOnce) {
    ASSERT_TRUE(ScriptOprConf(Reply("1", "<ModuleName>M1</ModuleName>")));
    COPRCore core;
    EXPECT_FALSE(core.StartOpr());  // no opr_conf result yet
    opr_test::LogTail log;
    int status = 0;
    ASSERT_TRUE(core.DoOpr(status, false));
    EXPECT_TRUE(core.StartOpr());
    EXPECT_EQ(core.GetProbeCount(), 0u);
    EXPECT_FALSE(core.WaitforOPRResult(60000));  // would time the case out if it waited
    EXPECT_NE(log.Text().find("AS streams is empty"), std::string::npos);
}

TEST_F(OprCoreTest, DoOprReportsAndLogsWhatWentWrong) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        int expectedStatus;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"the proxy wants credentials", 407, "auth", 407, nullptr},
        {"an empty reply", 200, "", 200, "QMS sResponse is empty!"},
        {"RetCode 0", 200, Reply("0", "<ModuleName>X</ModuleName>"), 200,
         "Bad parser for QMS sResponse"},
        {"not XML", 200, "<html>", 200, "Bad parser for QMS sResponse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(opr_test::Server().Reset());
        ASSERT_TRUE(ScriptOprConf(c.body, c.status));
        opr_test::LogTail log;
        COPRCore core;
        int status = 0;
        EXPECT_FALSE(core.DoOpr(status, false));
        EXPECT_EQ(status, c.expectedStatus);
        if (c.line != nullptr) {
            EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
        }
        EXPECT_EQ(Session().GetSessionID(), "M1");
        EXPECT_TRUE(Session().GetStandAlone());
    }
}

TEST_F(OprCoreTest, DoOprWritesTheStreamsTheSessionAndTheLogTag) {
    const std::string mainAs =
        "<MainAS><IP>10.0.0.9</IP><GatewayIP>main-gw</GatewayIP><AccessType>as</AccessType></"
        "MainAS>";
    struct Case {
        const char* name;
        const char* hostStream;
        const char* myStream;
        std::string record;
        const char* expectHost;
        const char* expectMy;
        const char* expectIis;
    };
    const std::vector<Case> cases = {
        {"both given stay", "h", "m", mainAs, "h", "m", ""},
        {"one empty overwrites both", "h", "", mainAs, "main-gw", "main-gw", "10.0.0.9"},
        {"the only AS stands in for a MainAS without gateway", "", "",
         "<MainAS><IP>x</IP></MainAS><ASs>" + AsElement("10.0.0.5", "gw5", "as", 1) + "</ASs>",
         "gw5", "gw5", "10.0.0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(opr_test::Server().Reset());
        Session().SetSessionID("M1");
        Session().SetHostStream(c.hostStream);
        Session().SetMyStream(c.myStream);
        Session().SetHostIIS(wxString());
        Session().SetStandAlone(true);
        ASSERT_TRUE(ScriptOprConf(Reply("1", "<ModuleName>Mod-9</ModuleName>" + c.record)));
        COPRCore core;
        int status = 0;
        ASSERT_TRUE(core.DoOpr(status, false));
        EXPECT_EQ(Session().GetHostStream(), c.expectHost);
        EXPECT_EQ(Session().GetMyStream(), c.expectMy);
        EXPECT_EQ(Session().GetHostIIS(), c.expectIis);
        EXPECT_EQ(Session().GetSessionID(), "Mod-9");
        EXPECT_EQ(HxLogGetSessionTag(), "Mod-9");
        EXPECT_FALSE(Session().GetStandAlone());
    }
}

TEST_F(OprCoreTest, AReconnectChecksTheGatewayFirst) {
    ASSERT_TRUE(ScriptOprConf(Reply("1", "")));
    COPRCore core;
    int status = 0;
    ASSERT_TRUE(core.DoOpr(status, true));
    const std::vector<opr_test::LoggedRequest> seen = opr_test::Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].strQuery.find("functionid=check%5Fgateway"), std::string::npos);
    EXPECT_NE(seen[1].strQuery.find("functionid=opr%5Fconf"), std::string::npos);
}

TEST_F(OprCoreTest, TheMainStreamFollowsThePrefix) {
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        const char* host;
        const char* my;
        const char* gateway;
    };
    const std::string main = "<MainAS><GatewayIP>gw6002</GatewayIP></MainAS><Gateway>G-1</Gateway>";
    const std::vector<Case> cases = {
        {"+ keeps the probed gateway", Reply("1", "<Prefix>+</Prefix>" + main), true, "gw6002",
         "gw6001", "G-1"},
        {"another prefix puts the main gateway in both", Reply("1", "<Prefix>-</Prefix>" + main),
         true, "gw6002", "gw6002", "G-1"},
        {"a main gateway not listed writes nothing",
         Reply("1",
               "<Prefix>+</Prefix><MainAS><GatewayIP>elsewhere</GatewayIP></MainAS><Gateway>G</"
               "Gateway>"),
         false, "", "", ""},
        {"RetCode 0", Reply("0", "<Prefix>+</Prefix>" + main), false, "", "", ""},
        {"an empty reply", "", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(opr_test::Server().Reset());
        // A MainAS of the opr_conf reply would fill the streams: none here.
        Session().SetHostStream("");
        Session().SetMyStream("");
        ASSERT_TRUE(ScriptProbe(6001, "1"));
        COPRCore core;
        Start(core, {{6001, 0}, {6002, 60000}});
        ASSERT_TRUE(core.WaitforOPRResult(30000));
        Session().SetHostStream("");
        Session().SetMyStream("");
        Session().SetChooseMainASGateway("");
        ASSERT_TRUE(ScriptChooseMainAS(c.reply));
        opr_test::LogTail log;
        EXPECT_EQ(core.GetMainStreamRequest(), c.ok);
        EXPECT_EQ(Session().GetHostStream(), c.host);
        EXPECT_EQ(Session().GetMyStream(), c.my);
        EXPECT_EQ(Session().GetChooseMainASGateway(), c.gateway);
        if (!c.ok && c.reply.find("elsewhere") == std::string::npos) {
            EXPECT_NE(log.Text().find("Fail to QMSAPI_GetMainStream[nResult=200]"),
                      std::string::npos);
        }
        bool sentChosen = false;
        for (const opr_test::LoggedRequest& request : opr_test::Requests()) {
            sentChosen |=
                request.strQuery == "functionid=choose%5Fmain%5Fas&modulename=M1&mainas=gw6001";
        }
        EXPECT_TRUE(sentChosen);
    }
}

TEST_F(OprCoreTest, GatewayLookupsFollowTheStreamList) {
    const std::string record =
        "<MainAS><IP>main-ip</IP><GatewayIP>main-gw</GatewayIP></MainAS><ASs>" +
        AsElement("ip-a", "gw-a", "as", 1) + AsElement("ip-q", "gw-q", "qms", 1) +
        AsElement("ip-Q", "gw-Q", "QMS", 1) + AsElement("ip-c", "gw-c", "Qms", 1) +
        AsElement("ip-a2", "gw-a", "qms", 1) + "</ASs>";
    ASSERT_TRUE(ScriptOprConf(Reply("1", record)));
    COPRCore core;
    EXPECT_TRUE(core.IsQMSGateway("anything"));  // no list yet
    EXPECT_EQ(core.GetASStreamIP("gw-a"), "");
    int status = 0;
    Session().SetHostStream("host-gw");
    Session().SetMyStream("my-gw");
    ASSERT_TRUE(core.DoOpr(status, false));
    struct Case {
        const char* gateway;
        const char* address;  // GetASStreamIP
        const char* current;  // the current AS stream address afterwards
        bool qms;
    };
    const std::vector<Case> cases = {
        {"gw-a", "ip-a", "ip-a", false},  // the first record with the gateway decides
        {"gw-q", "ip-q", "ip-q", true},    {"gw-Q", "ip-Q", "ip-Q", true},
        {"gw-c", "ip-c", "ip-c", false},  // "Qms" is neither spelling
        {"host-gw", "", "main-ip", false}, {"main-gw", "", "main-ip", false},
        {"GW-A", "", "before", true},  // letter case counts
        {"unknown", "", "before", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gateway);
        SetCurrentASStreamAddress("before");
        EXPECT_EQ(core.GetASStreamIP(c.gateway), c.address);
        EXPECT_EQ(CurrentASStreamAddress(), c.current);
        EXPECT_EQ(core.IsQMSGateway(c.gateway), c.qms);
    }
}

TEST_F(OprCoreTest, DestroyingACoreEndsAProbeInItsDelayAtOnce) {
    opr_test::LogTail log;
    std::chrono::steady_clock::time_point start;
    {
        COPRCore core;
        Start(core, {{8001, 2000}, {8002, 2000}});
        start = std::chrono::steady_clock::now();
    }
    // The delay is 2 s; the stop needs no request and no poll.
    EXPECT_LT(opr_test::MillisecondsSince(start), 500);
    EXPECT_TRUE(ProbedWaitTimes().empty());
    EXPECT_EQ(log.Text().find("连接AS"), std::string::npos);
}

TEST_F(OprCoreTest, DestroyingACoreEndsAStalledProbeWithinAboutASecond) {
    ASSERT_TRUE(ScriptProbe(9001, "1", 0, /*stall=*/true));
    opr_test::LogTail log;
    std::chrono::steady_clock::time_point start;
    {
        COPRCore core;
        Start(core, {{9001, 0}});
        ASSERT_TRUE(opr_test::WaitUntil([] { return ProbedWaitTimes().size() == 1; }));
        start = std::chrono::steady_clock::now();
    }
    // The server holds the reply for 20 s and the request's limit is 30 s.
    EXPECT_LT(opr_test::MillisecondsSince(start), 5000);
    EXPECT_EQ(log.Text().find("连接AS"), std::string::npos);
}

}  // namespace
