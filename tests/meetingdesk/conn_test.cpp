// The connection values, the transports and start record built from them, and
// the connection thread against the engine stand-in: what it hands over, what
// it reports, and that a stop ends it.
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "conn_start_record.h"
#include "conn_thread.h"
#include "core/conf_config.h"
#include "logic_test_env.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"

namespace {

std::u16string Area(const char16_t* area, size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count && area[i] != u'\0'; ++i) text.push_back(area[i]);
    return text;
}

struct Transport {
    int kind;
    int port;
    bool operator==(const Transport& o) const { return kind == o.kind && port == o.port; }
};
std::ostream& operator<<(std::ostream& out, const Transport& t) { return out << t.kind << "/" << t.port; }

std::vector<Transport> Transports(const std::vector<ConnectionCandidate>& list) {
    std::vector<Transport> out;
    for (const ConnectionCandidate& c : list) out.push_back({c.kind, c.port});
    return out;
}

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
    const std::vector<Case> cases = {
        {"defaults", true, true, true, true, false, -1, {{0, 5000}, {0, 5000}, {1, 443}, {1, 80}, {2, 443}, {2, 80}}},
        {"last HTTP through a proxy", true, true, true, true, true, 2,
         {{8, 80}, {8, 443}, {0, 5000}, {0, 5000}, {8, 443}, {8, 80}}},
        {"last TCP without saving", true, true, true, false, false, 1,
         {{0, 5000}, {0, 5000}, {1, 443}, {1, 80}, {2, 443}, {2, 80}}},
        {"last TCP saved", true, true, true, true, false, 1, {{1, 80}, {1, 443}, {0, 5000}, {0, 5000}, {2, 443}, {2, 80}}},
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
        if (c.proxy) {
            s.proxyServer = u"proxy.local";
            s.proxyPort = 3128;
        }
        const std::vector<ConnectionCandidate> list = BuildConnectionCandidates(s);
        EXPECT_EQ(Transports(list), c.expected) << c.name;
        for (const ConnectionCandidate& candidate : list) {
            EXPECT_EQ(Area(candidate.streamServer, 512), u"10.0.0.5") << c.name;
            EXPECT_EQ(Area(candidate.proxyServer, 512), candidate.kind == 8 ? u"proxy.local" : u"") << c.name;
            EXPECT_EQ(candidate.proxyPort, candidate.kind == 8 ? 3128 : 0) << c.name;
        }
    }
}

TEST(ConnectionCandidates, ProxyAccountFieldsAreFilledOnlyWhenSet) {
    ConnectionCandidate candidate{};
    SetCandidateProxy(&candidate, u"p", u"", u"", 8080);
    EXPECT_EQ(Area(candidate.proxyServer, 512), u"p");
    EXPECT_EQ(candidate.proxyUserName[0], u'\0');
    EXPECT_EQ(candidate.proxyPassword[0], u'\0');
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
    auto record = std::make_unique<ConferenceStartParams>();
    BuildConferenceStartParams(s, record.get());
    EXPECT_EQ(Area(record->sessionId, 512), u"room-7");
    EXPECT_EQ(record->moderator, 1);  // StartMode 0
    EXPECT_EQ(Area(record->clientName, 1024), u"1001||Ada");
    EXPECT_EQ(record->port, 7350);    // 0 means the engine's default; the UDP transports keep 0
    EXPECT_EQ(BuildConnectionCandidates(s).front().port, 0);
    EXPECT_EQ(Area(record->chooseMainAsGateway, 512), u"conf.example*10.0.0.9|");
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
    s.moderator = false;
    s.chooseMainAsGateway = u"gw-1";
    s.videoQuality = 9;
    BuildConferenceStartParams(s, record.get());
    EXPECT_EQ(Area(record->clientName, 1024), u"1001||Ada (chair)");
    EXPECT_EQ(record->moderator, 0);
    EXPECT_EQ(Area(record->chooseMainAsGateway, 512), u"gw-1");
    EXPECT_EQ(record->captureSize, (640u << 16) | 480u);
}

TEST(ConferenceStartRecord, TextsTooLongForTheirAreaAreCutAndTerminated) {
    ConnectionSettings s = Basic();
    s.sessionId = std::u16string(3000, u's');
    s.hostId = std::u16string(5000, u'h');
    s.chooseMainAsGateway = std::u16string(700, u'g');
    auto record = std::make_unique<ConferenceStartParams>();
    BuildConferenceStartParams(s, record.get());
    EXPECT_EQ(Area(record->sessionId, 512).size(), 511u);
    EXPECT_EQ(record->sessionId[511], u'\0');
    // The host id ends with its zero before the gateway's area.
    EXPECT_EQ(Area(record->hostId, 2050).size(), 2049u);
    EXPECT_EQ(record->hostId[2049], u'\0');
    EXPECT_EQ(Area(record->chooseMainAsGateway, 512), std::u16string(511, u'g'));
}

TEST(ConferenceStartRecord, LastViewAndQualityMapping) {
    meetingdesk::CGeneralConfig general;
    for (const auto& [stored, used] : std::vector<std::pair<int, int>>{{0, 4}, {-3, 4}, {10, 4}, {12, 4}, {7, 7}}) {
        general.SetLastView(stored);
        EXPECT_EQ(general.GetLastView(), used) << stored;
    }
    EXPECT_EQ(StartCaptureSize(0), (640u << 16) | 480u);
    EXPECT_EQ(StartCaptureSize(4), (1920u << 16) | 1080u);
    EXPECT_EQ(StartCaptureSize(-1), (640u << 16) | 480u);
}

// Conference parameters and general settings from files of the test's own.
class ConnectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/v7-md-conn-XXXXXX";
        m_strDir = ::mkdtemp(pattern);
    }
    void TearDown() override {
        meetingdesk::ConfigHolder::Release();
        ConfUIModelMediator::Release();
        std::system(("rm -rf '" + m_strDir + "'").c_str());
    }
    void Load(const std::string& session, const std::string& general) {
        meetingdesk::ConfigHolder::Release();
        const std::string sessionPath = m_strDir + "/session.ini";
        std::ofstream(sessionPath) << session;
        const std::string generalPath = m_strDir + "/general.ini";
        std::ofstream(generalPath) << general;
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        ASSERT_TRUE(holder->GetSession().Open(wxString::FromUTF8(sessionPath)));
        ASSERT_TRUE(holder->GetSession().Read());
        holder->GetGeneral().SetFilePath(wxString::FromUTF8(generalPath));
        ASSERT_TRUE(holder->GetGeneral().ReadConfig());
    }
    std::string m_strDir;
};

TEST_F(ConnectionSettingsTest, ReadsTheParametersAndTheGeneralSettings) {
    const std::string scrambled = ScramblePassword("pw-1");
    Load("[Room]\nSessionID= room-9 \nClientID=1001\nHostID=1000\nClientDisplayName=Ada\nServer=srv\n"
         "MyStream=10.1.1.1\nPort=6000\n[Properties]\nStartMode=1\nMaxUser=40\nConfMode=3\nVideoQuality=1\n"
         "QualityPower=2\n",
         "[Conference]\nUseUDP=0\nLastConType=2\nTagName=Chair\nLastView=12\n[Proxy]\nProxyServer=px\n"
         "ProxyPort=3128\nProxyUserName=bob\nProxyPassword=" +
             scrambled + "\n");
    ConfStateHolder::Instance()->m_nLoginValue = 77;
    ConnectionSettings s;
    wxString error;
    ASSERT_TRUE(ReadConnectionSettings(&s, &error)) << error;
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
    EXPECT_EQ(s.lastView, 4);
    EXPECT_EQ(s.proxyServer, u"px");
    EXPECT_EQ(s.proxyPort, 3128);
    EXPECT_EQ(s.proxyUserName, u"bob");
    if (!scrambled.empty()) {
        EXPECT_EQ(s.proxyPassword, u"pw-1");
    }
    EXPECT_EQ(s.loginValue, 77u);
    // The configured view is the current one now.
    EXPECT_EQ(ConfStateHolder::Instance()->GetViewId(), 10304);
    ConfStateHolder::Instance()->m_nLoginValue = 0;
}

TEST_F(ConnectionSettingsTest, ParametersThatCannotConnectAreRefusedWithAReason) {
    struct Case {
        const char* session;
        const char* reason;
    };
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
        s.sessionId = u"kept";
        wxString error;
        EXPECT_FALSE(ReadConnectionSettings(&s, &error)) << c.reason;
        EXPECT_NE(error.Find(c.reason), wxNOT_FOUND) << error;
        EXPECT_EQ(s.sessionId, u"kept");
    }
    meetingdesk::ConfigHolder::Release();
    ConnectionSettings s;
    wxString error;
    EXPECT_FALSE(ReadConnectionSettings(&s, &error));
    EXPECT_FALSE(error.empty());
}

// The thread against the engine stand-in, its reports collected under a lock.
class ConnThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(&m_sink));
        m_pEngine = conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
        ASSERT_NE(m_pEngine, nullptr);
        m_pThread = std::make_unique<wxConnThread>([this](const ConnStatus& status) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_statuses.push_back(status);
        });
        m_pThread->SetStartDelay(std::chrono::milliseconds(0));
    }
    void TearDown() override {
        m_pThread.reset();
        m_sink.Drain();
        ConfUIModelMediator::Release();
    }
    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const ConnStatus& s : m_statuses)
            if (s.kind == ConnStatus::kLog) out.push_back(s.text + "/" + std::to_string(s.value));
        return out;
    }
    std::vector<ConnStatus> Statuses() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }
    logic_test::TestSink m_sink;
    conference_engine::SimulatedEngine* m_pEngine = nullptr;
    std::unique_ptr<wxConnThread> m_pThread;
    std::mutex m_mutex;
    std::vector<ConnStatus> m_statuses;
};

TEST_F(ConnThreadTest, HandsOverTheTransportsThenTheStartRecordAndReportsEachStep) {
    ConnectionSettings s = Basic();
    s.startMode = 1;
    ASSERT_TRUE(m_pThread->Start(s, true, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    const auto candidates = m_pEngine->Journal().Calls("SetCandidates");
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].values, std::vector<int64_t>{6});
    const auto starts = m_pEngine->Journal().Calls("StartConference");
    ASSERT_EQ(starts.size(), 1u);
    // Started as host: the record marks the local user as moderator.
    EXPECT_EQ(starts[0].values.at(0), 1);
    EXPECT_EQ(starts[0].texts.at(0), u"room-7");
    EXPECT_EQ(starts[0].texts.at(1), u"1001||Ada");
    EXPECT_EQ(Logs(), (std::vector<std::string>{"Fetching available server list.../0",
                                                "Preparing connection parameters.../0", "Start Conference.../0"}));
    const auto statuses = Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().kind, ConnStatus::kFinished);
    EXPECT_EQ(statuses.back().value, wxConnThread::kStarted);
    // The engine answers the start with its notifications.
    ASSERT_TRUE(m_pEngine->WaitIdle());
    EXPECT_FALSE(m_sink.Drain().empty());
}

TEST_F(ConnThreadTest, ARefusedStartAndMissingTransportsAreReported) {
    m_pEngine->Faults().FailOperation("StartConference");
    ASSERT_TRUE(m_pThread->Start(Basic(), false, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStartRefused);
    std::vector<std::string> logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back(), "Start Conference Failed./4");
    const auto statuses = Statuses();
    ASSERT_GE(statuses.size(), 2u);
    const ConnStatus& buttons = statuses[statuses.size() - 2];
    EXPECT_EQ(buttons.kind, ConnStatus::kButtons);
    EXPECT_EQ(buttons.value, 1);  // enabled
    EXPECT_EQ(buttons.extra, 0);  // "Close"
    m_pEngine->Faults().Reset();

    // No transport: a first connection ends before the start ...
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.clear();
    }
    m_pEngine->Journal().Clear();
    ConnectionSettings none = Basic();
    none.useUdp = none.useTcp = none.useHttp = false;
    ASSERT_TRUE(m_pThread->Start(none, false, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kInvalidParameters);
    EXPECT_EQ(Logs().back(), "Invalid connection parameters. Connection abort./4");
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 0u);
    // ... a reconnection still asks for the restart, silently when told so.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.clear();
    }
    ASSERT_TRUE(m_pThread->Start(none, false, true, true));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStarted);
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 1u);
    EXPECT_EQ(Logs(), (std::vector<std::string>{"Entering new conference session.../0",
                                                "Invalid connection parameters. Connection abort./4"}));
}

TEST_F(ConnThreadTest, AStopEndsTheWaitAndNothingIsStartedOrPostedAfterIt) {
    m_pThread->SetStartDelay(std::chrono::minutes(10));
    ASSERT_TRUE(m_pThread->Start(Basic(), false, false, false));
    EXPECT_TRUE(m_pThread->IsRunning());
    // One run at a time.
    EXPECT_FALSE(m_pThread->Start(Basic(), false, false, false));
    m_pThread->RequestStop();
    m_pThread->Join();
    EXPECT_FALSE(m_pThread->IsRunning());
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kStopped);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(m_pEngine->Journal().Count("SetCandidates"), 0u);
    EXPECT_EQ(m_pEngine->Journal().Count("StartConference"), 0u);

    // Without a controller nothing reaches an engine and no start is claimed.
    ConfUIModelMediator::Instance()->StopController();
    m_pThread->SetStartDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(m_pThread->Start(Basic(), false, false, false));
    m_pThread->Join();
    EXPECT_EQ(m_pThread->GetOutcome(), wxConnThread::kInvalidParameters);
}

}  // namespace
