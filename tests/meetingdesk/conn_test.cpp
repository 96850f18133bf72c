// The connection values, the transports and start record built from them, and
// the connection sequence against the stand-in server and the engine
// stand-in: the stream-server step, what it hands over, what it reports, its
// retries on a fake clock, and that a stop ends it.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "conn_server_script.h"
#include "frame/conn_start_record.h"
#include "frame/conn_thread.h"
#include "logic/core/conf_config.h"
#include "logic_test_env.h"
#include "opr/opr_core.h"
#include "opr/opr_request.h"
#include "opr_test_env.h"
#include "test_proxies.h"
#include "test_server.h"
#include "popups/log_engine.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "test_temp.h"

namespace {

// Follows a connection from its settings to the engine. The settings become a list of transports
// and a start record of fixed areas; wxConnThread asks the scripted server for a stream server and
// hands both to the simulated engine. Plain tests call the builders directly, while ConnThreadTest
// starts the thread, collects its reports under a mutex and fakes its clock, so that long waits
// take no time. Answers are scripted before Start, and a run is normally joined before its results
// are judged. Area turns a fixed area into a string, stopping at the first zero or at the area's
// size.
std::u16string Area(const char16_t* area, size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count && area[i] != u'\0'; ++i) text.push_back(area[i]);
    return text;
}

// The two fields of a candidate that the order tests compare; the vectors of expected and built
// transports are matched with this operator==.
struct Transport {
    int kind;
    int port;
    bool operator==(const Transport& o) const { return kind == o.kind && port == o.port; }
};
// Lets a failed comparison print each transport as kind/port, such as 1/443, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Transport& t) {
    return out << t.kind << "/" << t.port;
}

std::vector<Transport> Transports(const std::vector<ConnectionCandidate>& list) {
    std::vector<Transport> out;
    for (const ConnectionCandidate& c : list) out.push_back({c.kind, c.port});
    return out;
}

// The least a run needs. The transport switches keep their defaults, which give six candidates.
// The port 5000 is used by the UDP entries; TCP and HTTP have 443 and 80 of their own.
ConnectionSettings Basic() {
    ConnectionSettings s;
    s.sessionId = u"room-7";
    s.clientId = u"1001";
    s.clientDisplayName = u"Ada";
    s.myStream = u"10.0.0.5";
    s.port = 5000;
    return s;
}

TEST(ConnectionCandidates, TheTransportsComeInTheirConfiguredOrder) {
    struct Case {
        const char* name;
        bool udp, tcp, http, save, proxy;
        int last;
        std::vector<Transport> expected;
    };
    // Kind 0 is UDP, 1 is TCP, 2 is HTTP and 8 is HTTP through the proxy. A saved last kind goes
    // to the front with its ports swapped: last TCP begins with 1/80 and 1/443, then come the two
    // UDP entries and HTTP. If saving is off, the last kind changes nothing, and a last kind that
    // is switched off is not brought back. With the proxy the kind 8 pair stands at both ends and
    // no TCP entry is listed.
    const std::vector<Case> cases = {
        {"defaults",
         true,
         true,
         true,
         true,
         false,
         -1,
         {{0, 5000}, {0, 5000}, {1, 443}, {1, 80}, {2, 443}, {2, 80}}},
        {"last HTTP through a proxy",
         true,
         true,
         true,
         true,
         true,
         2,
         {{8, 80}, {8, 443}, {0, 5000}, {0, 5000}, {8, 443}, {8, 80}}},
        {"last TCP without saving",
         true,
         true,
         true,
         false,
         false,
         1,
         {{0, 5000}, {0, 5000}, {1, 443}, {1, 80}, {2, 443}, {2, 80}}},
        {"last TCP saved",
         true,
         true,
         true,
         true,
         false,
         1,
         {{1, 80}, {1, 443}, {0, 5000}, {0, 5000}, {2, 443}, {2, 80}}},
        {"last UDP, UDP off", false, true, false, true, false, 0, {{1, 443}, {1, 80}}},
        {"nothing on", false, false, false, true, true, -1, {}},
    };
    for (const Case& c : cases) {
        ConnectionSettings s = Basic();
        s.useUdp = c.udp;
        s.useTcp = c.tcp;
        s.useHttp = c.http;
        s.saveLastConType = c.save;
        s.lastConType = c.last;
        // The proxy is set only for the cases that ask for it; in the others the server's name
        // stays empty and HTTP keeps kind 2.
        if (c.proxy) {
            s.proxyServer = u"proxy.local";
            s.proxyPort = 3128;
        }
        const std::vector<ConnectionCandidate> list = BuildConnectionCandidates(s);
        EXPECT_EQ(Transports(list), c.expected) << c.name;
        for (const ConnectionCandidate& candidate : list) {
            EXPECT_EQ(Area(candidate.streamServer, 512), u"10.0.0.5") << c.name;
            // Only kind 8 carries the proxy and its port. UDP entries in the same list must keep
            // these areas empty, although the settings name a proxy.
            EXPECT_EQ(Area(candidate.proxyServer, 512), candidate.kind == 8 ? u"proxy.local" : u"")
                << c.name;
            EXPECT_EQ(candidate.proxyPort, candidate.kind == 8 ? 3128 : 0) << c.name;
        }
    }
}

TEST(ConnectionCandidates, ProxyAccountFieldsAreFilledOnlyWhenSet) {
    // Zeroed at the start, so the checks can tell an account that was left out from one that was
    // written.
    ConnectionCandidate candidate{};
    SetCandidateProxy(&candidate, u"p", u"", u"", 8080);
    EXPECT_EQ(Area(candidate.proxyServer, 512), u"p");
    EXPECT_EQ(candidate.proxyUserName[0], u'\0');
    EXPECT_EQ(candidate.proxyPassword[0], u'\0');
    // The same candidate is filled a second time, now with an account, and both areas must take
    // it.
    SetCandidateProxy(&candidate, u"p", u"bob", u"secret", 8080);
    EXPECT_EQ(Area(candidate.proxyUserName, 512), u"bob");
    EXPECT_EQ(Area(candidate.proxyPassword, 512), u"secret");
}

TEST(ConferenceStartRecord, CarriesTheParametersAtTheirPlaces) {
    ConnectionSettings s = Basic();
    s.port = 0;
    s.hostId = u"1000";
    s.server = u"conf.example";
    s.hostStream = u"10.0.0.9";
    s.videoQuality = 3;
    s.confMode = 4;
    s.maxUser = 120;
    s.videoMaxBps = 1024;
    s.loginValue = 0xABCD1234u;
    s.layoutNumber = 4;
    // The record holds many wide text areas, so it is kept on the heap. make_unique also zeroes it
    // before the first build.
    auto record = std::make_unique<ConferenceStartParams>();
    BuildConferenceStartParams(s, record.get());
    EXPECT_EQ(Area(record->sessionId, 512), u"room-7");
    EXPECT_EQ(record->moderator, 1);  // StartMode 0
    // The client's id and the shown name share one area, joined by "||".
    EXPECT_EQ(Area(record->clientName, 1024), u"1001||Ada");
    EXPECT_EQ(record->port, 7350);  // 0 means the engine's default; the UDP transports keep 0
    EXPECT_EQ(BuildConnectionCandidates(s).front().port, 0);
    // With no gateway chosen, the area is put together from the server, "*", the host stream and
    // "|". The second half of the test sets a gateway, which then stands alone.
    EXPECT_EQ(Area(record->chooseMainAsGateway, 512), u"conf.example*10.0.0.9|");
    // The width is in the upper 16 bits and the height in the lower: quality 3 gives 1280 by 720,
    // or 0x050002D0.
    EXPECT_EQ(record->captureSize, (1280u << 16) | 720u);
    EXPECT_EQ(record->autoClearToc, 1);
    EXPECT_EQ(record->confMode, 4);
    EXPECT_EQ(record->maxUser, 120);
    EXPECT_EQ(record->videoMaxBps, 1024);
    EXPECT_EQ(record->loginValue, 0xABCD1234u);
    EXPECT_EQ(record->layout, 4);
    EXPECT_EQ(Area(record->hostId, 2050), u"1000");

    // A tag name wins over the display name; a start mode other than 0 takes Moderator.
    s.tagName = u"Ada (chair)";
    s.startMode = 2;
    // Start mode 0 gave moderator 1 above without this flag being set. With mode 2 the flag itself
    // decides, and false gives 0.
    s.moderator = false;
    s.chooseMainAsGateway = u"gw-1";
    s.videoQuality = 9;
    // The record from the first build is used again, so the shorter gateway text must end with its
    // own zero and hide what is left of the longer one.
    BuildConferenceStartParams(s, record.get());
    EXPECT_EQ(Area(record->clientName, 1024), u"1001||Ada (chair)");
    EXPECT_EQ(record->moderator, 0);
    EXPECT_EQ(Area(record->chooseMainAsGateway, 512), u"gw-1");
    // Quality 9 is not in the table of sizes and falls back to 640 by 480.
    EXPECT_EQ(record->captureSize, (640u << 16) | 480u);
}

TEST(ConferenceStartRecord, TextsTooLongForTheirAreaAreCutAndTerminated) {
    ConnectionSettings s = Basic();
    s.sessionId = std::u16string(3000, u's');
    s.hostId = std::u16string(5000, u'h');
    s.chooseMainAsGateway = std::u16string(700, u'g');
    auto record = std::make_unique<ConferenceStartParams>();
    BuildConferenceStartParams(s, record.get());
    // An area of 512 units holds at most 511 units of text. Area would return 512 if the closing
    // zero were missing.
    EXPECT_EQ(Area(record->sessionId, 512).size(), 511u);
    EXPECT_EQ(record->sessionId[511], u'\0');
    // The host id ends with its zero before the gateway's area.
    EXPECT_EQ(Area(record->hostId, 2050).size(), 2049u);
    // The host id has the larger area of 2050, so it is cut at 2049. Its 5000 units would
    // otherwise run on into the field behind it.
    EXPECT_EQ(record->hostId[2049], u'\0');
    EXPECT_EQ(Area(record->chooseMainAsGateway, 512), std::u16string(511, u'g'));
}

TEST(ConferenceStartRecord, LastViewAndQualityMapping) {
    meetingdesk::CGeneralConfig general;
    // Stored views of 0, below 0, and 10 or 12 all read back as 4, while 7 is kept. The fallback
    // happens when the value is read, so callers never see the stored one.
    for (const auto& [stored, used] :
         std::vector<std::pair<int, int>>{{0, 4}, {-3, 4}, {10, 4}, {12, 4}, {7, 7}}) {
        general.SetLastView(stored);
        EXPECT_EQ(general.GetLastView(), used) << stored;
    }
    // Quality 0 and the out-of-range -1 share the smallest size, so an invalid quality still gives
    // a usable capture size.
    EXPECT_EQ(StartCaptureSize(0), (640u << 16) | 480u);
    EXPECT_EQ(StartCaptureSize(4), (1920u << 16) | 1080u);
    EXPECT_EQ(StartCaptureSize(-1), (640u << 16) | 480u);
}

// Conference parameters and general settings from files of the test's own.
class ConnectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a string that can be written
        // to.
        std::string pattern = v7test::RunTempPath("v7-md-conn-XXXXXX");
        m_strDir = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        // The holder and the mediator belong to the process. Releasing them keeps this case's
        // settings from reaching the next one.
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        std::system(("rm -rf '" + m_strDir + "'").c_str());
    }
    void Load(const std::string& session, const std::string& general) {
        // A test may call Load several times. A released holder starts again from the defaults, so
        // a key missing in the new file does not keep the value of the one before.
        meetingdesk::ConfigHolder::Release();
        const std::string sessionPath = m_strDir + "/session.ini";
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before it is opened for reading.
        std::ofstream(sessionPath) << session;
        const std::string generalPath = m_strDir + "/general.ini";
        std::ofstream(generalPath) << general;
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        ASSERT_TRUE(holder->GetSession().Open(wxString::FromUTF8(sessionPath)));
        ASSERT_TRUE(holder->GetSession().Read());
        holder->GetGeneral().SetFilePath(wxString::FromUTF8(generalPath));
        // The general settings are read through their path, without an Open. An empty file has to
        // be accepted, since the refusal cases pass one.
        ASSERT_TRUE(holder->GetGeneral().ReadConfig());
    }
    std::string m_strDir;
};

TEST_F(ConnectionSettingsTest, ReadsTheParametersAndTheGeneralSettings) {
    // The general settings hold the proxy password in scrambled form, so the file needs that form
    // while the settings are expected to carry the plain text.
    const std::string scrambled = ScramblePassword("pw-1");
    Load(
        "[Room]\nSessionID= room-9 \nClientID=1001\nHostID=1000\nClientDisplayName=Ada\nServer=srv\n"
        "MyStream=10.1.1.1\nPort=6000\n[Properties]\nStartMode=1\nMaxUser=40\nConfMode=3\nVideoQuality=1\n"
        "QualityPower=2\n",
        "[Conference]\nUseUDP=0\nLastConType=2\nTagName=Chair\nLastView=12\n[Proxy]\nProxyServer=px\n"
        "ProxyPort=3128\nProxyUserName=bob\nProxyPassword=" +
            scrambled + "\n");
    // The login value comes from the conference state and not from either file.
    ConfStateHolder::Instance()->m_nLoginValue = 77;
    ConnectionSettings s;
    wxString error;
    ASSERT_TRUE(ReadConnectionSettings(&s, &error)) << error;
    // The file has blanks on both sides of the id; they are trimmed.
    EXPECT_EQ(s.sessionId, u"room-9");
    EXPECT_EQ(s.clientId, u"1001");
    EXPECT_EQ(s.myStream, u"10.1.1.1");
    EXPECT_EQ(s.port, 6000);
    EXPECT_EQ(s.startMode, 1);
    EXPECT_EQ(s.maxUser, 40);
    EXPECT_EQ(s.confMode, 3);
    EXPECT_EQ(s.videoQuality, 1);
    EXPECT_FALSE(s.useUdp);
    EXPECT_EQ(s.lastConType, 2);
    EXPECT_EQ(s.tagName, u"Chair");
    // LastView=12 is out of range and becomes 4, which also decides the view id checked below.
    EXPECT_EQ(s.lastView, 4);
    EXPECT_EQ(s.proxyServer, u"px");
    EXPECT_EQ(s.proxyPort, 3128);
    EXPECT_EQ(s.proxyUserName, u"bob");
    // If scrambling gave no text, the file held no password, and there is nothing to compare.
    if (!scrambled.empty()) {
        EXPECT_EQ(s.proxyPassword, u"pw-1");
    }
    EXPECT_EQ(s.loginValue, 77u);
    // The configured view is the current one now.
    EXPECT_EQ(ConfStateHolder::Instance()->GetViewId(), 10304);
    // The state holder outlives the test, so the login value is put back.
    ConfStateHolder::Instance()->m_nLoginValue = 0;
}

TEST_F(ConnectionSettingsTest, ParametersThatCannotConnectAreRefusedWithAReason) {
    struct Case {
        const char* session;
        const char* reason;
    };
    // Each entry has a single fault, and its reason is the name of the key to blame. A ClientID of
    // blanks counts as missing, and 70000 is above the highest port, 65535.
    const Case cases[] = {
        {"[Room]\nClientID=1001\n", "SessionID"},
        {"[Room]\nSessionID=r\nClientID=  \n", "ClientID"},
        {"[Room]\nSessionID=r\nClientID=1\nPort=70000\n", "Port"},
        {"[Room]\nSessionID=r\nClientID=1\n[Properties]\nMaxUser=-5\n", "MaxUser"},
        {"[Room]\nSessionID=r\nClientID=1\n[Properties]\nConfMode=2\n", "ConfMode"},
    };
    for (const Case& c : cases) {
        Load(c.session, "");
        ConnectionSettings s;
        // A marker to show that a refusal leaves the caller's settings untouched. Without it, a
        // half-filled result would go unnoticed.
        s.sessionId = u"kept";
        wxString error;
        EXPECT_FALSE(ReadConnectionSettings(&s, &error)) << c.reason;
        EXPECT_NE(error.Find(c.reason), wxNOT_FOUND) << error;
        EXPECT_EQ(s.sessionId, u"kept");
    }
    // After a release there are no parameters at all. That is refused as well, with some text, but
    // no key name is required here.
    meetingdesk::ConfigHolder::Release();
    ConnectionSettings s;
    wxString error;
    EXPECT_FALSE(ReadConnectionSettings(&s, &error));
    EXPECT_FALSE(error.empty());
}

// The sequence against the stand-in server (opr_test's, which plays the
// management server and every stream server) and the engine stand-in, its
// reports collected under a lock and its clock a fake one: a sleep only moves
// the time on.
using opr_test::AsElement;
using opr_test::Reply;

constexpr const char* kManagement = conn_test::kManagementPath;

// Fixes the server and the management path for the tests below. The extra text is pasted into the
// JSON right after the body, so it has to begin with a comma, as in , "times": 41.
bool ScriptFunction(const std::string& function, const std::string& body, int status = 200,
                    const std::string& extra = std::string()) {
    return conn_test::ScriptFunction(opr_test::Server(), kManagement, function, body, status,
                                     extra);
}

void ScriptGoodServer() {
    ASSERT_TRUE(conn_test::ScriptGoodStreamChoice(opr_test::Server(), opr_test::ServerAddress()));
}

// Requests of one function id (sent URL-encoded: "_" as "%5F").
int CountFunction(const std::string& function) {
    // Only the underscore is encoded here, which is enough for the function ids in use: opr_conf
    // becomes opr%5Fconf.
    std::string encoded;
    for (const char c : function) encoded += c == '_' ? std::string("%5F") : std::string(1, c);
    const std::string key = "functionid=" + encoded;
    int count = 0;
    for (const opr_test::LoggedRequest& request : opr_test::Requests()) {
        const std::string& query = request.strQuery;
        // The function id must be the first parameter and must end there or at an "&". Otherwise a
        // count for opr_conf would include the requests for opr_conf_image.
        if (query.compare(0, key.size(), key) == 0 &&
            (query.size() == key.size() || query[key.size()] == '&'))
            ++count;
    }
    return count;
}

// Gives each case its own engine and connection thread. The thread reports through a callback on
// its own side, so statuses and sleeps are guarded by m_mutex, and the tests work on copies taken
// under it.
class ConnThreadTest : public opr_test::OprTest {
protected:
    void SetUp() override {
        opr_test::OprTest::SetUp();
        meetingdesk::SetOprProtocolType(0);
        // The sequence keeps state between runs, such as whether the first one has happened. Each
        // case has to begin as a first run.
        ResetConnSequenceState();
        ConfStateHolder::Instance()->m_nLoginValue = 0;
        // The controller must exist before the simulated engine behind it can be looked up.
        ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(&m_sink));
        m_pEngine =
            conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        ASSERT_NE(m_pEngine, nullptr);
        m_pThread = std::make_unique<wxConnThread>([this](const ConnStatus& status) {
            // The hook runs before the lock is taken, so it may call fixture methods that lock
            // m_mutex themselves. It also runs before the status is recorded.
            if (status.kind == ConnStatus::kProxyAuth && m_onProxyAuth) m_onProxyAuth();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_statuses.push_back(status);
        });
        // No delay before the sequence begins; the test that stops a waiting run sets its own.
        m_pThread->SetStartDelay(std::chrono::milliseconds(0));
        UseFakeClock();
    }
    void TearDown() override {
        // The thread goes first: its callback and clock use this fixture, and it was handed the
        // controller that is released below.
        m_pThread.reset();
        ClearPendingConnRequests();
        m_sink.Drain();
        ConfUIModelMediator::Release();
    }
    void UseFakeClock() {
        // Time moves only when the sequence sleeps, and every sleep returns at once. A wait of 30
        // s therefore adds 30000 to the counter and to m_sleeps without taking real time.
        m_pThread->SetClock([this] { return std::chrono::milliseconds(m_nFakeMs.load()); },
                            [this](std::chrono::milliseconds time) {
                                m_nFakeMs += time.count();
                                std::lock_guard<std::mutex> lock(m_mutex);
                                m_sleeps.push_back(time.count());
                            });
    }
    bool Start(const ConnectionSettings& s, bool host, bool reconnect, bool silent) {
        // The controller is passed at each start and not looked up by the thread. One test calls
        // the thread directly to pass none.
        return m_pThread->Start(s, host, reconnect, silent,
                                ConfUIModelMediator::Instance()->GetController());
    }
    // The log lines, each as text/type ("%d" filled with its number).
    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const ConnStatus& s : m_statuses) {
            if (s.kind != ConnStatus::kLog) continue;
            std::string text = s.text;
            // Only the first "%d" is filled in. A text with "(%ds)", the number 17 and the value 3
            // becomes "(17s)/3".
            const size_t at = text.find("%d");
            if (at != std::string::npos) text.replace(at, 2, std::to_string(s.number));
            out.push_back(text + "/" + std::to_string(s.value));
        }
        return out;
    }
    std::vector<ConnStatus> Statuses() {
        // Returns a copy, so a test can walk the list while the thread is still adding to it.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }
    void ClearStatuses() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Drops the sleeps as well, but the fake time runs on; a second run in the same case
        // starts at a later time.
        m_statuses.clear();
        m_sleeps.clear();
    }
    logic_test::TestSink m_sink;
    conference_engine::SimulatedEngine* m_pEngine = nullptr;
    std::unique_ptr<wxConnThread> m_pThread;
    // Called on the connection thread when a proxy wants an account. It is set before Start, since
    // nothing guards it.
    std::function<void()> m_onProxyAuth;
    // Atomic because the thread advances it while the clock function or a test may be reading it.
    std::atomic<long long> m_nFakeMs{0};
    std::mutex m_mutex;
    std::vector<ConnStatus> m_statuses;
    std::vector<long long> m_sleeps;
};

TEST_F(ConnThreadTest, AFirstConnectionChoosesTheStreamServerThenStartsWithIt) {
    ScriptGoodServer();
    opr_test::LogTail log;
    ConnectionSettings s = Basic();
    // A mode other than 0, so that the sequence has something to put back; the report of that is
    // looked for below.
    s.startMode = 1;
    ASSERT_TRUE(Start(s, true, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    EXPECT_EQ(Logs(), (std::vector<std::string>{"Fetching available server list.../0",
                                                "Performing Optimum Performance Redirection.../0",
                                                "Found the best conference server./1",
                                                "Preparing connection parameters.../0",
                                                "Start Conference.../0"}));
    // The program log proves the order of the steps, which the reports alone do not show: the run
    // begins, then the servers are probed, then the main stream is asked for.
    const std::string text = log.Text();
    const size_t begin = text.find("开始 DoOPR");
    const size_t startOpr = text.find("StartOpr");
    const size_t main = text.find("Begin GetMainStreamRequest");
    ASSERT_NE(begin, std::string::npos) << text;
    ASSERT_NE(startOpr, std::string::npos) << text;
    ASSERT_NE(main, std::string::npos) << text;
    EXPECT_LT(begin, startOpr);
    EXPECT_LT(startOpr, main);
    const auto candidates = m_pEngine->Journal().Calls("SetCandidates");
    ASSERT_EQ(candidates.size(), 1u);
    // Six is the length of the default transport list, handed over in one call before the start.
    EXPECT_EQ(candidates[0].values, std::vector<int64_t>{6});
    const auto starts = m_pEngine->Journal().Calls("StartConference");
    ASSERT_EQ(starts.size(), 1u);
    // Started as host: the record marks the local user as moderator; the
    // server's module name, the chosen streams and the gateway are in it.
    EXPECT_EQ(starts[0].values.at(0), 1);
    EXPECT_EQ(starts[0].texts.at(0), u"M1");
    EXPECT_EQ(starts[0].texts.at(1), u"1001||Ada");
    ASSERT_EQ(starts[0].records.size(), 1u);
    // The journal keeps the record as bytes. Its size is checked before memcpy fills a real record
    // from it, so that the copy cannot read past the end.
    ASSERT_EQ(starts[0].records[0].size(), sizeof(ConferenceStartParams));
    ConferenceStartParams record{};
    std::memcpy(&record, starts[0].records[0].data(), sizeof(record));
    EXPECT_EQ(Area(record.hostStream, 512), u"gw1");
    // The settings named another stream; the server's choice replaces it in the record.
    EXPECT_EQ(Area(record.myStream, 512), u"gw1");
    EXPECT_EQ(Area(record.chooseMainAsGateway, 512), u"G-1");
    // The choice is also stored in the session parameters, where other code and later runs find
    // it.
    EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetSession().GetHostStream(), "gw1");
    EXPECT_EQ(meetingdesk::ConfigHolder::Instance()->GetSession().GetChooseMainASGateway(), "G-1");
    // The start mode goes back to 0 on the GUI thread.
    bool cleared = false;
    // The thread only reports the change here; the receiver carries it out.
    for (const ConnStatus& status : Statuses())
        cleared = cleared || status.kind == ConnStatus::kStartModeCleared;
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(IsFirstOprRun());
    EXPECT_EQ(Statuses().back().kind, ConnStatus::kFinished);
    // The engine works on after the thread has ended. Waiting until it is idle lets its events
    // reach the sink before they are drained.
    ASSERT_TRUE(m_pEngine->WaitIdle());
    EXPECT_FALSE(m_sink.Drain().empty());
}

TEST_F(ConnThreadTest, ARefusedStartAndMissingTransportsAreReported) {
    ScriptGoodServer();
    // The transports and the server choice still succeed; only the last step is refused.
    m_pEngine->Faults().FailOperation("StartConference");
    ASSERT_TRUE(Start(Basic(), false, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStartRefused);
    std::vector<std::string> logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back(), "Start Conference Failed./4");
    const auto statuses = Statuses();
    // Guards the index below. The buttons are reported just before the final status, so they are
    // second from the end.
    ASSERT_GE(statuses.size(), 2u);
    const ConnStatus& buttons = statuses[statuses.size() - 2];
    EXPECT_EQ(buttons.kind, ConnStatus::kButtons);
    EXPECT_EQ(buttons.value, 1);  // enabled
    EXPECT_EQ(buttons.extra, 0);  // "Close"
    // Without this the second half would be refused as well, and its restart could not succeed.
    m_pEngine->Faults().Reset();

    // No transport: a first connection ends before the start ...
    ClearStatuses();
    // The first run's calls would otherwise count in the checks below, which expect 0 and then 1.
    m_pEngine->Journal().Clear();
    ConnectionSettings none = Basic();
    none.useUdp = none.useTcp = none.useHttp = false;
    ASSERT_TRUE(Start(none, false, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kInvalidParameters);
    EXPECT_EQ(Logs().back(), "Invalid connection parameters. Connection abort./4");
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 0u);
    // ... a reconnection still asks for the restart, silently when told so.
    ClearStatuses();
    // The same settings as a silent reconnection. The missing transports are still reported, but
    // they no longer end the run before the start.
    ASSERT_TRUE(Start(none, false, true, true));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 1u);
    EXPECT_EQ(Logs(),
              (std::vector<std::string>{"Entering new conference session.../0",
                                        "Invalid connection parameters. Connection abort./4"}));
}

TEST_F(ConnThreadTest, AnEndedRunStartsNothingAndWithoutAControllerNothingReachesAnEngine) {
    ScriptGoodServer();
    // Without functions of its own the thread uses the real clock, so the ten minutes below are a
    // real wait.
    m_pThread->SetClock(nullptr, nullptr);
    m_pThread->SetStartDelay(std::chrono::minutes(10));
    ASSERT_TRUE(Start(Basic(), false, false, false));
    EXPECT_TRUE(m_pThread->IsRunning());
    // One run at a time.
    EXPECT_FALSE(Start(Basic(), false, false, false));
    // The end arrives during the start delay. Join returns soon only because the request
    // interrupts that wait.
    m_pThread->RequestEnd();
    m_pThread->Join();
    EXPECT_FALSE(m_pThread->IsRunning());
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStopped);
    // A run that is ended before its first step reports nothing at all, not even the final status.
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(m_pEngine->Journal().Count("SetCandidates"), 0u);
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 0u);

    // The controller is the one handed over at the start: none, none used.
    m_pThread->SetStartDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(m_pThread->Start(Basic(), false, false, false, nullptr));
    m_pThread->Join();
    // The settings are good, but without a controller there is nothing to take them, so the run
    // ends as one with invalid parameters. The engine that exists is not used in its place.
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kInvalidParameters);
    EXPECT_EQ(m_pEngine->Journal().Count("SetCandidates"), 0u);
}

TEST_F(ConnThreadTest, WithoutAServerItRetriesEveryThirtySecondsUntilEnded) {
    // This answer has no limit on its use, so every round fails and only the test can end the run.
    ASSERT_TRUE(ScriptFunction("opr_conf", "busy", 503));
    opr_test::LogTail log;
    ASSERT_TRUE(Start(Basic(), false, false, false));
    // Two rounds: the second begins with a cleared log after 30 s of the fake clock.
    ASSERT_TRUE(opr_test::WaitUntil([&] {
        // The run never ends by itself, so the test watches for the second round's first line
        // before it asks for the end.
        int fetches = 0;
        for (const std::string& line : Logs())
            fetches += line == "Fetching available server list.../0";
        return fetches >= 2;
    }));
    m_pThread->RequestEnd();
    m_pThread->Join();
    const std::vector<std::string> logs = Logs();
    ASSERT_GE(logs.size(), 4u);
    // Only the first four lines are fixed. How far later rounds get before the end depends on
    // timing.
    EXPECT_EQ(std::vector<std::string>(logs.begin(), logs.begin() + 4),
              (std::vector<std::string>{"Fetching available server list.../0",
                                        "Performing Optimum Performance Redirection.../0",
                                        "No server is available./3",
                                        "Please standby, auto retry in 30 seconds.../3"}));
    const auto statuses = Statuses();
    // The index of the first clear. 0 means none was found, which works because the first round
    // reports its own lines before any clear.
    size_t clear = 0;
    bool closeEnabled = false;
    for (size_t i = 0; i < statuses.size(); ++i) {
        // Counts only while no clear has been seen: the user must be able to close the window
        // during the first wait, not just later.
        if (statuses[i].kind == ConnStatus::kButtons && statuses[i].value == 1 &&
            statuses[i].extra == 0 && clear == 0)
            closeEnabled = true;
        if (statuses[i].kind == ConnStatus::kClear && clear == 0) clear = i;
    }
    EXPECT_TRUE(closeEnabled);
    ASSERT_NE(clear, 0u);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The retry is one sleep of 30000 ms.
        EXPECT_NE(std::find(m_sleeps.begin(), m_sleeps.end(), 30000), m_sleeps.end());
    }
    EXPECT_NE(log.Text().find("DoOPR 失败"), std::string::npos);
    EXPECT_NE(log.Text().find("重新连接服务器"), std::string::npos);
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 0u);

    // On the real clock an end during the 30 s wait ends the thread at once.
    ClearStatuses();
    m_pThread->SetClock(nullptr, nullptr);
    ASSERT_TRUE(Start(Basic(), false, false, false));
    // Waits until the retry line is the last one, so that the end request falls into the real 30 s
    // wait and not into the work before it.
    ASSERT_TRUE(opr_test::WaitUntil([&] {
        const auto lines = Logs();
        return !lines.empty() && lines.back() == "Please standby, auto retry in 30 seconds.../3";
    }));
    const auto before = std::chrono::steady_clock::now();
    m_pThread->RequestEnd();
    m_pThread->Join();
    // Far below the 30 s wait, so the request must have cut it short; the margin allows for a slow
    // machine.
    EXPECT_LT(opr_test::MillisecondsSince(before), 5000);
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStopped);
}

TEST_F(ConnThreadTest, AReconnectionWaitsForTheNetworkWithOneRewrittenLine) {
    // The server answers again after 40 s of retries, one a second.
    ASSERT_TRUE(ScriptFunction("opr_conf", "down", 503, R"(, "times": 41)"));
    ScriptGoodServer();
    ASSERT_TRUE(Start(Basic(), false, true, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    // With a retry each second, the waiting line comes only at 2 s and then every 15 s, at 17 and
    // 32. The server is back at 41 s, before the next would be due at 47.
    EXPECT_EQ(Logs(),
              (std::vector<std::string>{
                  "Reconnecting to server.../0", "Performing Optimum Performance Redirection.../0",
                  "Waiting for Network (2s)/3", "Waiting for Network (17s)/3",
                  "Waiting for Network (32s)/3", "Found the best conference server./1",
                  "Preparing connection parameters.../0", "Re-Start Conference.../0"}));
    // The waiting lines lie between the overwrite mark's set and its clear.
    std::vector<int> marks;
    for (const ConnStatus& status : Statuses())
        if (status.kind == ConnStatus::kOverwriteMark) marks.push_back(status.value);
    // Set once and cleared once: the receiver overwrites a single line during the wait and appends
    // again after it.
    EXPECT_EQ(marks, (std::vector<int>{1, 0}));
    // One request a second: the loop does not spin.
    EXPECT_EQ(CountFunction("opr_conf"), 42);
    EXPECT_EQ(m_nFakeMs.load(), 41000);

    // A silent restart shows its one line and no waiting lines.
    ASSERT_TRUE(opr_test::Server().Reset());
    // Twenty failures last past the marks at 2 and 17 s, so a run that was not silent would have
    // shown waiting lines here.
    ASSERT_TRUE(ScriptFunction("opr_conf", "down", 503, R"(, "times": 20)"));
    ScriptGoodServer();
    ClearStatuses();
    ASSERT_TRUE(Start(Basic(), false, true, true));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    EXPECT_EQ(Logs(), std::vector<std::string>{"Entering new conference session.../0"});
}

TEST_F(ConnThreadTest, StreamsNamedByTheParametersServeTheFirstRunWithoutProbes) {
    ScriptGoodServer();
    meetingdesk::CSessionConfig& session = meetingdesk::ConfigHolder::Instance()->GetSession();
    // The streams go into the session parameters. The settings passed to Start do not name them as
    // chosen.
    session.SetHostStream("gw1");
    session.SetMyStream("gw1");
    opr_test::LogTail log;
    ASSERT_TRUE(Start(Basic(), false, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    // Neither a probe nor a main stream request is made: the named streams are used as they are,
    // and only the server list is fetched.
    EXPECT_EQ(log.Text().find("StartOpr"), std::string::npos) << log.Text();
    EXPECT_EQ(CountFunction("opr_conf_image"), 0);
    EXPECT_EQ(CountFunction("choose_main_as"), 0);
    EXPECT_EQ(session.GetHostIIS(), wxString::FromUTF8(opr_test::ServerAddress()));
    EXPECT_FALSE(session.GetHostStreamOnQMS());
    EXPECT_TRUE(IsReuseSessionStreams());
    // A later run probes again.
    ASSERT_TRUE(Start(Basic(), false, false, false));
    m_pThread->Join();
    // The count covers both runs. Since the first added none, the 1 comes from the second, which
    // probes although the parameters still name the streams.
    EXPECT_EQ(CountFunction("opr_conf_image"), 1);
}

TEST_F(ConnThreadTest, AtMostFourStreamServerCoresAreKept) {
    ScriptGoodServer();
    // Weak pointers, so that the test itself does not keep the first core alive and spoil the
    // check at the end.
    std::vector<std::weak_ptr<meetingdesk::COPRCore>> first;
    for (int run = 0; run < 5; ++run) {
        ASSERT_TRUE(Start(Basic(), false, false, false));
        m_pThread->Join();
        if (run == 0) first = PendingOprCores();
        // The list grows as 1, 2, 3, 4 and stays at 4 in the fifth run.
        EXPECT_EQ(PendingOprCores().size(), static_cast<size_t>(std::min(run + 1, 4)));
    }
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].expired());  // the fifth run dropped the oldest
    ClearPendingConnRequests();
    EXPECT_TRUE(PendingOprCores().empty());
}

TEST_F(ConnThreadTest, AProxyAskingForCredentialsWaitsUntilTheyAreGiven) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start("ada", "pw-1")) << proxy.Error();
    // Only the proxy reaches the server: the transfer library's direct
    // fallback is refused.
    for (const char* path : {kManagement, "/morvanex-me/v7/ci/default.asp"}) {
        // Matches requests without the Via header that the proxy adds, and drops them. It is
        // scripted ahead of the good answers so that a direct request meets it first.
        ASSERT_TRUE(opr_test::Server().Script(
            std::string(R"({"path": ")") + path +
            R"(", "no_request_header": "via", "fault": {"drop": true}})"));
    }
    ScriptGoodServer();
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    general.SetProxyUseType(2);
    general.SetProxyServer("127.0.0.1");
    general.SetProxyPort(proxy.Port());
    // The account starts empty, so the proxy turns the first request down and the sequence has to
    // ask.
    general.SetProxyUserName(wxString());
    general.SetProxyPassword(wxString());
    std::atomic<int> asked{0};
    std::thread answer;
    // The frame's part, on a thread of its own: the account, then the flag cleared.
    m_onProxyAuth = [&] {
        // Assigning to a std::thread that is still joinable ends the program, so a repeated
        // request is only counted. The check on asked below then reports it.
        if (++asked > 1) return;
        // The hook runs on the connection thread, which must return from it before it can wait.
        // The answer therefore comes from another thread, a little later.
        answer = std::thread([this, &general] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            general.SetProxyUserName("ada");
            // The settings keep the password scrambled, so the plain text is converted before it
            // is stored.
            general.SetProxyPassword(wxString::FromUTF8(ScramblePassword("pw-1")));
            // Clearing the flag lets the sequence go on, so it comes last, after both parts of the
            // account are in place.
            m_pThread->Flags().SetProxyWait(false);
        });
    };
    opr_test::LogTail log;
    ASSERT_TRUE(Start(Basic(), false, false, false));
    // Polls with a limit instead of joining, so that a sequence stuck in its wait fails with the
    // logs and does not hang the test.
    EXPECT_TRUE(opr_test::WaitUntil([&] { return !m_pThread->IsRunning(); }, 20000))
        << ::testing::PrintToString(Logs()) << opr_test::Server().Log().substr(0, 4000)
        << log.Text();
    // Has no effect on a run that has finished. If the limit above ran out, it keeps Join from
    // waiting on a run that would not end.
    m_pThread->RequestEnd();
    m_pThread->Join();
    // The answering thread uses local variables of this test and has to be over before they go.
    if (answer.joinable()) answer.join();
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    EXPECT_GT(proxy.RequestCount(), 0);
    // The proxy's account reaches the transports through the proxy.
    const auto candidates = m_pEngine->Journal().Calls("SetCandidates");
    ASSERT_EQ(candidates.size(), 1u);
    // The password must not show up in the program log in plain text.
    EXPECT_EQ(log.Text().find("pw-1"), std::string::npos);

    // Never answered: a stop ends the wait.
    general.SetProxyUserName(wxString());
    general.SetProxyPassword(wxString());
    // This hook only counts and gives no account, so the wait can end only from outside.
    m_onProxyAuth = [&] { ++asked; };
    asked = 0;
    ClearPendingConnRequests();
    // The second half must begin as a first run again, with no core left over from the successful
    // one.
    ResetConnSequenceState();
    ASSERT_TRUE(Start(Basic(), false, false, false));
    ASSERT_TRUE(opr_test::WaitUntil([&] { return asked.load() == 1; }));
    EXPECT_TRUE(m_pThread->IsRunning());
    // The frame's stop ends the wait: the step fails and waits for its retry.
    m_pThread->Flags().SetStop(true);
    ASSERT_TRUE(opr_test::WaitUntil([&] {
        for (const std::string& line : Logs())
            if (line == "No server is available./3") return true;
        return false;
    }));
    m_pThread->RequestEnd();
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStopped);
    general.SetProxyUseType(0);
}

}  // namespace
