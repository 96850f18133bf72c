// Publishing against the stand-in server: the routing of a login to its road, the upload
// sequence the network roads share, the queries as the server logged them, and the
// upload of a package (whole, resumed after the server died, cancelled, stalled, failed).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "account/secret/text_scrambler.h"
#include "child_process.h"
#include "document/info_xml.h"
#include "net/http/http_curl.h"
#include "player_test_support.h"
#include "publishing/doc_publisher.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing_test_support.h"
#include "server_test_suite.h"
#include "wait_until.h"

namespace {

using namespace publishing_test;
namespace fs = std::filesystem;

constexpr char kUploadPath[] = "/opr/conf/upload.asp";

// Packages go to a runtime folder of the test program's own.
[[maybe_unused]] auto* const g_runtime = ::testing::AddGlobalTestEnvironment(
    new publishing_test::RuntimeFolderEnvironment("v7-publish-runtime"));

// One server is started for the whole suite, so SetUp must Reset it and set up both services again
// before each test; a failed step ends the test there. The login dialog and the message boxes are
// replaced by objects the fixture owns, which tests read afterwards.
class PublishingServerTest : public v7test::ServerTestSuite<PublishingServerTest> {
protected:
    static void SetUpTestSuite() { StartServer(ServedRoot()); }

    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup", "{}"));
        ASSERT_TRUE(SetUpService(*s_server, "/__account/setup", "{}"));
        // The UI hook is global and points to this fixture's member; TearDown clears it before the
        // member is destroyed.
        SetLoginUi(&m_loginUi);
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
    }
    void TearDown() override { SetLoginUi(nullptr); }

    std::string Host() const { return "127.0.0.1:" + std::to_string(s_server->Port()); }

    // Writes one saved server, number 1, as the default. With autoLogin false the login asks the
    // dialog, which FakeLoginUi cancels. The password is stored scrambled, the same text that
    // SetUpUser hands to the server.
    void WriteServer(const std::string& type, const std::string& company, bool autoLogin = true) {
        m_configDir.Write("server.ini",
                          "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + Host() +
                              "\r\nType=" + type + "\r\nCompany=" + company +
                              "\r\nUser=jo\r\nPassword=" + ScramblePassword("secret") +
                              "\r\nAutoLogin=" + (autoLogin ? "1" : "0") + "\r\n");
    }
    // The account is jo with the password that WriteServer saves, and callers give both the same
    // type and company. The record is pasted in as raw JSON and has to be a valid object.
    void SetUpUser(const std::string& type, const std::string& company, const std::string& record) {
        std::string logintype = type;
        // The server gets the type in lower case, so BLACKBOARD in server.ini is registered as
        // blackboard. The cast keeps std::tolower defined for chars with a negative value.
        for (char& c : logintype)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_TRUE(SetUpService(*s_server, "/__account/setup",
                                 R"({"users": [{"username": "jo", "password": ")" +
                                     ScramblePassword("secret") + R"(", "groupid": ")" + company +
                                     R"(", "logintype": ")" + logintype + R"(", "records": [)" +
                                     record + "]}]}"));
    }

    // A record ready for the upload sequence of this server.
    void PrepareRecord(player::PublishInfo& info, const std::string& courseId) {
        // Fills in by hand what the upload needs, with no login before it. Queries go to
        // serverAddress and the package goes to uploadServer; both are the same host here, and
        // tests change one of them to break just that part.
        info.authorId = "7";
        info.courseId = wxString::FromUTF8(courseId);
        info.serverAddress = wxString::FromUTF8(Host());
        info.uploadServer = wxString::FromUTF8(Host());
        info.proxyUseType = 0;
        info.publishNotes = true;
    }

    // The files the server holds whole.
    static std::vector<fs::path> StoredUploads() {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator(fs::path(Root().Path()) / "upload_store" / "uploads", error))
            files.push_back(entry.path());
        return files;
    }
    static bool IsStored(const std::string& bytes) {
        for (const fs::path& file : StoredUploads())
            if (fs::file_size(file) == bytes.size() && player_test::ReadFile(file) == bytes)
                return true;
        return false;
    }

    v7test::TempDir m_configDir;
    v7test::TempDir m_files;
    FakeLoginUi m_loginUi;
    RecordingBox m_box;
};

TEST_F(PublishingServerTest, LoginsReachTheirRoad) {
    struct Case {
        const char* name;
        const char* type;
        const char* company;
        const char* record;
        // Given to Publish: 0 is the automatic road, 2 LMS and 3 local disk, while 1 lets the
        // login's data choose. 7 is no known kind and fails without a box.
        int kind;
        int result;
        const char* road;
        const char* box;
    };
    // The two Moodle rows pin down which field decides: company Moodle with IsScheduler takes the
    // LMS road, but server type moodle with company acme stays on QMS. The rms rows differ only in
    // PublishContent, without which the publish is refused with a box.
    const Case cases[] = {
        {"management", "Tumblevorn", "acme",
         R"({"UserID": "a 7", "Role": [{"ID": "r1", "Name": "Teacher"}]})", 1, 1, "qms", nullptr},
        {"automatic", "Tumblevorn", "acme", "{}", 0, 1, "auto", nullptr},
        {"lms kind", "Tumblevorn", "acme", "{}", 2, 1, "lms", nullptr},
        {"local", "Tumblevorn", "acme", "{}", 3, 1, "local", nullptr},
        {"unknown kind", "Tumblevorn", "acme", "{}", 7, 0, "", nullptr},
        {"no product", "Tumblevorn", "acme", R"({"UserID": "7", "Lumora": "0"})", 1, 2, "",
         "Message: The Lumora is not accesiable!"},
        {"blackboard in capitals", "BLACKBOARD", "acme",
         R"({"UserID": "7", "LMS": {"GetKeyURL": "http://lms/key"}})", 1, 1, "qms", nullptr},
        {"scheduler to moodle", "Tumblevorn", "Moodle", R"({"UserID": "7", "IsScheduler": "1"})", 1,
         1, "lms", nullptr},
        {"moodle server type", "moodle", "acme", R"({"UserID": "7", "IsScheduler": "1"})", 1, 1,
         "qms", nullptr},
        {"rms refused", "rms", "acme", R"({"UserID": "7"})", 1, 2, "",
         "Message: Your account does not permit publishing to this Tumblevorn"},
        {"rms allowed", "rms", "acme", R"({"UserID": "7", "PublishContent": "1"})", 1, 1, "qms",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteServer(c.type, c.company);
        SetUpUser(c.type, c.company, c.record);
        // Fresh per case, so a road or arguments left by an earlier row cannot satisfy the next
        // one. m_box belongs to the fixture and is cleared by hand instead.
        FakeRoads roads;
        player::NetworkPublishing publishing;
        publishing.SetConfigDir(m_configDir.Path());
        publishing.SetRoads(&roads);
        m_box.shown.clear();
        EXPECT_EQ(publishing.Publish(c.kind), c.result);
        EXPECT_EQ(roads.road, c.road);
        if (c.box) {
            EXPECT_EQ(m_box.shown, std::vector<std::string>{c.box});
        } else {
            EXPECT_TRUE(m_box.shown.empty());
        }
        const std::string name = c.name;
        if (name == "management") {
            EXPECT_EQ(roads.arguments, "a 7|" + Host() + "|jo|Tumblevorn|r1=Teacher;");
        } else if (name == "scheduler to moodle") {
            EXPECT_EQ(roads.arguments, Host() + "|Moodle");
        } else if (name == "blackboard in capitals") {
            EXPECT_EQ(publishing.GetPublisher()->GetLmsKeyUrl(), "http://lms/key");
        }
    }
}

TEST_F(PublishingServerTest, CancelledLoginStopsWithoutAMessage) {
    // Without auto-login the dialog opens once and FakeLoginUi answers cancel. That is the user's
    // own choice, so it gives kPublishStopped with no road reached and no box.
    WriteServer("Tumblevorn", "acme", /*autoLogin=*/false);
    FakeRoads roads;
    player::NetworkPublishing publishing;
    publishing.SetConfigDir(m_configDir.Path());
    publishing.SetRoads(&roads);
    EXPECT_EQ(publishing.Publish(player::kPublishNetwork), player::kPublishStopped);
    EXPECT_EQ(m_loginUi.dialogs, 1);
    EXPECT_EQ(roads.road, "");
    EXPECT_TRUE(m_box.shown.empty());
}

TEST_F(PublishingServerTest, TheLoginsProxyGoesToTheClientOnTheFirstPublish) {
    m_configDir.Write("general.ini",
                      "[Proxy]\r\nProxyUseType=0\r\nProxyServer=proxy.test\r\nProxyPort=3128\r\n");
    WriteServer("Tumblevorn", "acme");
    SetUpUser("Tumblevorn", "acme", R"({"UserID": "7"})");
    FakeRoads roads;
    player::NetworkPublishing publishing;
    publishing.SetConfigDir(m_configDir.Path());
    publishing.SetRoads(&roads);
    ASSERT_EQ(publishing.Publish(player::kPublishNetwork), 1);
    wxString server, user, password;
    // useType starts at -1 because the expected value is 0: a call that wrote nothing would
    // otherwise pass.
    int port = 0, useType = -1;
    publishing.GetPublisher()->GetProxySettings(server, user, password, port, useType);
    EXPECT_EQ(server, "proxy.test");
    EXPECT_EQ(port, 3128);
    EXPECT_EQ(useType, 0);
}

TEST_F(PublishingServerTest, UploadSequenceActsOnTheContentCheck) {
    struct Case {
        const char* name;
        // Pasted into the setup as a raw JSON value: "2" gives {"check_content": 2}, and the html
        // row passes an object with a reply body.
        const char* checkContent;  // the service's check_content setting
        int existsAnswer;
        bool serverDown;
        // nullptr for no logo, a plain name for a file the test creates in m_files, an absolute
        // path for one that must not exist.
        const char* logo;
        int result;
        const char* box;
        int existsAsked;
        int unzippingAsked;
        bool newId;
        bool uploaded;
    };
    // What each check reply leads to: 2 uploads at once, 3 renews the ID without asking, 4 asks
    // about unzipping, 5 asks about existing content, 0 fails with a box. An HTML page in place of
    // a code is handled like 5: the user is asked, and the answer 2 stops the sequence.
    const Case cases[] = {
        {"new content", "2", 1, false, nullptr, 1, nullptr, 0, 0, false, true},
        {"with a logo", "2", 1, false, "logo.png", 1, nullptr, 0, 0, false, true},
        {"parameter error", "0", 1, false, nullptr, 0, "Error: Error : Parameter Error", 0, 0,
         false, false},
        {"server down", "2", 1, true, nullptr, 0,
         "Error: Error : Request failed:Couldn't connect to server", 0, 0, false, false},
        {"renew the ID", "3", 1, false, nullptr, 1, nullptr, 0, 0, true, true},
        {"exists, same ID", "5", 1, false, nullptr, 1, nullptr, 1, 0, false, true},
        {"exists, new ID", "5", -1, false, nullptr, 1, nullptr, 1, 0, true, true},
        {"exists, cancelled", "5", 2, false, nullptr, 2, nullptr, 1, 0, false, false},
        {"unzipping", "4", 1, false, nullptr, 1, nullptr, 0, 1, false, true},
        {"html reply", R"({"body": "<html><body>Busy</body></html>"})", 2, false, nullptr, 2,
         nullptr, 1, 0, false, false},
        {"missing logo", "2", 1, false, "/nonexistent/logo.png", 0,
         "Error: Error : The file /nonexistent/logo.png does not exist!", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(SetUpService(*s_server, "/__publishing/setup",
                                 std::string(R"({"check_content": )") + c.checkContent + "}"));
        WorkFolder work(InfoXml("C-1", {{{"1", "n"}}}));
        auto window = std::make_shared<FakeWindowState>();
        FakePrompts prompts;
        prompts.existsAnswer = c.existsAnswer;
        player::UploadEventRelay relay([](int, const wxString&) {});
        player::NetworkPublishing publishing;
        publishing.SetDocument(&work.Document());
        publishing.SetPrompts(&prompts);
        // Relay and window factory have to be in place before RunUploadSequence starts the upload.
        // The relay drops progress, since this test looks only at the outcome.
        publishing.GetPublisher()->SetEventHandler(&relay);
        publishing.GetPublisher()->SetProgressWindowFactory(FakeWindowFactory(window));
        player::PublishInfo& info = publishing.GetPublishInfo();
        PrepareRecord(info, "C-1");
        // Only the query address is broken: nothing is expected to listen on port 1, and the
        // content check fails before uploadServer is used.
        if (c.serverDown) info.serverAddress = "127.0.0.1:1";
        const std::string logo = c.logo && c.logo[0] != '/' ? m_files.Path() + "/" + c.logo
                                 : c.logo                   ? c.logo
                                                            : "";
        if (c.logo && c.logo[0] != '/') player_test::WriteFile(logo, "png bytes");
        info.logoFile = wxString::FromUTF8(logo);
        m_box.shown.clear();

        EXPECT_EQ(publishing.RunUploadSequence(), c.result);
        if (c.box) {
            EXPECT_EQ(m_box.shown, std::vector<std::string>{c.box});
        } else {
            EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
        }
        EXPECT_EQ(prompts.existsAsked, c.existsAsked);
        EXPECT_EQ(prompts.unzippingAsked, c.unzippingAsked);
        const std::string id = ElementText(work.Document(), "Info/Course/ID");
        // A renewed ID has to agree in three places: the loaded document, the publish record and
        // the info.xml on disk.
        if (c.newId) {
            EXPECT_EQ(id.size(), 38u);
            EXPECT_EQ(std::string(info.courseId.utf8_str()), id);
            EXPECT_NE(work.InfoText().find("<ID>" + id + "</ID>"), std::string::npos) << "saved";
        } else {
            EXPECT_EQ(id, "C-1");
        }
        if (c.logo && c.result == 1) {
            // The logo is copied into the work folder's private images folder, and packed.
            EXPECT_EQ(player_test::ReadFile(work.Path() / "images" / "logo.png"), "png bytes");
            // lstat does not follow a symbolic link, so the 0700 checked is that of images itself.
            struct stat status {};
            ASSERT_EQ(::lstat((work.Path() / "images").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u);
        }
        if (c.uploaded) {
            // RunUploadSequence returns while the transfer may still run. The current publisher
            // becomes null once it has ended, and only then can the window count and the stored
            // file be checked.
            ASSERT_TRUE(PumpUntil(relay, [] { return player::GetCurrentPublisher() == nullptr; }));
            EXPECT_EQ(window->alive, 0);
            const std::string package(publishing.MakePackagePath().utf8_str());
            EXPECT_EQ(fs::path(package).filename().string(), id + ".zyph");
            EXPECT_TRUE(IsStored(player_test::ReadFile(package)));
            const std::vector<std::string> reports = Operations(*s_server, "report_upload_server");
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find("&modulename=" + player::UrlEncode(id) + "&iishost="),
                      std::string::npos)
                << reports[0];
        } else {
            // Refused or stopped rows must end before the first upload request and before a window
            // is made.
            EXPECT_EQ(s_server->Count(kUploadPath), 0);
            EXPECT_EQ(window->made, 0);
        }
    }
}

TEST_F(PublishingServerTest, ALogoWithoutAWorkFolderIsRefused) {
    WorkFolder work(InfoXml("C-1", {}));
    work.Document().SetWorkDir(wxString());
    player::NetworkPublishing publishing;
    publishing.SetDocument(&work.Document());
    PrepareRecord(publishing.GetPublishInfo(), "C-1");
    const std::string logo = m_files.Path() + "/logo.png";
    player_test::WriteFile(logo, "png bytes");
    publishing.GetPublishInfo().logoFile = wxString::FromUTF8(logo);
    EXPECT_EQ(publishing.RunUploadSequence(), 0);
    EXPECT_EQ(m_box.shown, std::vector<std::string>{"Error: Error : Create directory failure!"});
    EXPECT_EQ(s_server->Count(kUploadPath), 0);
}

TEST_F(PublishingServerTest, QueriesGoOutEncoded) {
    player::DocPublisherImp publisher;
    player::PublishInfo info;
    info.serverAddress = wxString::FromUTF8(Host());
    info.proxyUseType = 0;
    // Chosen for the encoder: a space becomes +, a slash %2F, and the accented letter in the
    // course ID is encoded byte by byte as %C3%A9.
    info.authorId = "a b/c";
    info.courseId = wxString::FromUTF8("caf\xC3\xA9");
    wxString reply;
    EXPECT_EQ(publisher.CheckContentExist(info, reply), 0);
    EXPECT_TRUE(publisher.ReportUploadServer(info));
    info.toMoodle = true;
    info.lmsAuthorId = "u 1";
    info.lmsAuthorDisplayName = wxString::FromUTF8("Jos\xC3\xA9");
    info.lmsEmail = "j@x.org";
    EXPECT_EQ(publisher.GetAuthorId(info, reply), 0);
    EXPECT_EQ(reply, "1|A-1");
    std::string config;
    EXPECT_EQ(publisher.GetUserLumoraConfig(info, config), 0);
    EXPECT_NE(config.find("<RetCode>1</RetCode>"), std::string::npos);

    const std::vector<std::string> targets = Targets(*s_server, kEnvelopePath);
    // Three, although four calls were made: GetAuthorId goes to get_author_id.asp, which is
    // checked on its own below. The log keeps the order of the calls.
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(
        targets[0],
        std::string(kEnvelopePath) +
            "?functionid=check_content_exist&userid=a+b%2Fc&modulename=caf%C3%A9&moduletype=pellinord");
    EXPECT_EQ(targets[1],
              std::string(kEnvelopePath) +
                  "?functionid=report_upload_server&userid=a+b%2Fc&modulename=caf%C3%A9&iishost=");
    EXPECT_EQ(targets[2],
              std::string(kEnvelopePath) + "?functionid=get_user_lumora_config&userid=a+b%2Fc");
    EXPECT_EQ(
        Targets(*s_server, "/morvanex-idm/lms/get_author_id.asp"),
        std::vector<std::string>{
            "/morvanex-idm/lms/get_author_id.asp?userid=u+1&nickname=Jos%C3%A9&useremail=j%40x%2Eorg&lmstype=moodle"});

    // Nothing is sent for an empty module name, nor to a server that is no host[:port].
    const int before = s_server->Count();
    info.courseId.clear();
    // An empty module name has its own code 9, while a bad address gives 1. The ID is set again
    // before the address is broken, so that each refusal has a single cause.
    EXPECT_EQ(publisher.CheckContentExist(info, reply), 9);
    info.courseId = "C";
    info.serverAddress = wxString::FromUTF8(Host() + "/x?y=");
    EXPECT_EQ(publisher.CheckContentExist(info, reply), 1);
    EXPECT_FALSE(publisher.ReportUploadServer(info));
    EXPECT_EQ(publisher.GetUserLumoraConfig(info, config), 1);
    EXPECT_EQ(publisher.GetAuthorId(info, reply), 1);
    // Counting all requests, not just one path, shows that the refusals came before anything was
    // sent.
    EXPECT_EQ(s_server->Count(), before);
}

// Drives a DocPublisherImp directly, without NetworkPublishing and its content check. An upload
// runs in the background while its reports wait in the event queue, so a test has to pump, mostly
// through WaitEnded, before it looks at the outcome.
class UploadTest : public PublishingServerTest {
protected:
    void SetUp() override {
        PublishingServerTest::SetUp();
        m_publisher = std::make_unique<player::DocPublisherImp>();
        m_publisher->SetEventHandler(&m_relay);
        m_publisher->SetProgressWindowFactory(FakeWindowFactory(m_window));
        PrepareRecord(m_info, "C-20");
    }
    void TearDown() override {
        m_publisher.reset();
        PublishingServerTest::TearDown();
    }
    std::string WriteSource(const std::string& name, const std::string& bytes) {
        const std::string path = m_files.Path() + "/" + name;
        player_test::WriteFile(path, bytes);
        return path;
    }
    bool WaitEnded(int limitMs = 60000) {
        // No current publisher is the sign that the upload has ended, whether it succeeded or
        // failed.
        return PumpUntil(
            m_relay, [] { return player::GetCurrentPublisher() == nullptr; }, limitMs);
    }

    std::shared_ptr<FakeWindowState> m_window = std::make_shared<FakeWindowState>();
    // The report goes back to the publisher, which updates the window. The relay lives longer than
    // the publisher, which TearDown resets, hence the null check.
    player::UploadEventRelay m_relay{[this](int percent, const wxString& text) {
        if (m_publisher) m_publisher->UpdateProgressDialog(percent, text);
    }};
    // Declared after the relay it points to, so it is destroyed first.
    std::unique_ptr<player::DocPublisherImp> m_publisher;
    player::PublishInfo m_info;
};

TEST_F(UploadTest, TwentyMegabytesArriveWhole) {
    const std::string bytes = player_test::RandomBytes(20 * 1024 * 1024);
    const std::string path = WriteSource("big.zyph", bytes);
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    EXPECT_EQ(m_window->shows, 1);
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
    EXPECT_TRUE(m_publisher->IsEnded());
    EXPECT_EQ(m_window->alive, 0);
    // The server kept it only because its MD5 matched the one sent.
    EXPECT_TRUE(IsStored(bytes));
    // A report becomes its text through a second queued event: on a busy machine the texts of
    // the last reports may still be queued when the upload has ended.
    EXPECT_TRUE(PumpUntil(
        m_relay, [this] { return !m_window->percents.empty(); }, 10000));
    for (const std::string& text : m_window->texts)
        EXPECT_NE(text.find(" of 20.0MB, "), std::string::npos) << text;
}

TEST_F(UploadTest, AnUploadCutByTheServerResumesFromItsOffset) {
    const std::string bytes = player_test::RandomBytes(8 * 1024 * 1024);
    const std::string path = WriteSource("cut.zyph", bytes);
    const size_t held = 5 * 1024 * 1024;
    // The server dies once it has taken 5242880 of the 8388608 bytes, and only the first time, so
    // the second Upload can complete.
    ASSERT_TRUE(s_server->Script(R"({"path": "@upload", "fault": "die", "after": )" +
                                 std::to_string(held) + R"(, "times": 1})"));
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    ASSERT_TRUE(WaitEnded());
    // The cancel report cannot reach the dead server either.
    EXPECT_EQ(m_box.shown, (std::vector<std::string>{"Error: Failed to report cancel upload",
                                                     "Error: Error : Cannot connect to server."}));

    s_server->Stop();
    ASSERT_TRUE(s_server->Start()) << s_server->Error();
    // The restarted server may listen on another port, so the addresses are built again from
    // Host(). The course ID and the source path stay the same as in the first attempt.
    PrepareRecord(m_info, "C-20");
    m_box.shown.clear();
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
    const std::string log = s_server->Log(kUploadPath);
    // The closing quote ends the number, so 5242880 cannot match as the start of a longer offset.
    // The second check rules out a restart from byte 0.
    EXPECT_NE(log.find("CONTINUE_UPLOAD@" + std::to_string(held) + "\""), std::string::npos) << log;
    EXPECT_EQ(log.find("CONTINUE_UPLOAD@0\""), std::string::npos) << log;
    EXPECT_TRUE(IsStored(bytes));
}

// Keeps the uploader's result reports that no publisher takes any more.
class ResultRecorder : public wxEvtHandler {
public:
    ResultRecorder() {
        Bind(player::kUploadReportEvent, [this](player::UploadReportEvent& event) {
            if (event.GetData() && event.GetData()->kind == 1)
                codes.push_back(event.GetData()->code);
        });
    }
    std::vector<int> codes;
};

TEST_F(UploadTest, CancelOnTheWindowStopsTheUploadAndReportsIt) {
    // The server holds the data request far longer than the test waits for the end.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/opr/conf/upload.asp", "method": "POST", "fault": {"stall": 90}})"));
    ResultRecorder recorder;
    // Takes the relay's place so that the raw result code can still be read after the cancel.
    m_publisher->SetEventHandler(&recorder);
    const std::string path = WriteSource("cancel.zyph", player_test::RandomBytes(300000));
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    // Cancelling too early would miss the case: the second request on this path shows that the
    // upload is under way and held by the server.
    ASSERT_TRUE(v7test::WaitUntil([] { return s_server->Count(kUploadPath) >= 2; }));
    // Press runs the cancel handler directly, so the next three checks hold at once without any
    // event being pumped.
    m_window->Press();
    EXPECT_EQ(player::GetCurrentPublisher(), nullptr);
    EXPECT_EQ(m_window->alive, 0);
    EXPECT_EQ(Operations(*s_server, "report_upload_server_cancel").size(), 1u);
    // The transfer ends as cancelled (code 5), not when the server or the stall limit
    // lets it go: the stalled request was cut.
    ASSERT_TRUE(PumpUntil(
        m_relay, [&] { return !recorder.codes.empty(); }, 20000));
    EXPECT_EQ(recorder.codes, std::vector<int>{5});
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
    // The recorder is a local and dies before the fixture's TearDown, so the publisher that points
    // to it must go first.
    m_publisher.reset();
}

TEST_F(UploadTest, AStallingServerEndsTheUploadWithinTheStallLimit) {
    const int stall = HttpCurl::DefaultStallTimeout;
    // The limit is static and outlives this test, so the old value is kept and put back before the
    // ASSERT on ended, which may leave the test.
    HttpCurl::DefaultStallTimeout = 2;
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/opr/conf/upload.asp", "method": "POST", "fault": {"stall": 60}})"));
    const std::string path = WriteSource("stall.zyph", player_test::RandomBytes(300000));
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    const bool ended = WaitEnded(30000);
    HttpCurl::DefaultStallTimeout = stall;
    ASSERT_TRUE(ended);
    ASSERT_FALSE(m_box.shown.empty());
    EXPECT_EQ(m_box.shown.front(), "Error: Error : Cannot connect to server.");
    EXPECT_EQ(Operations(*s_server, "report_upload_server_cancel").size(), 1u);
}

TEST_F(UploadTest, AnUnknownResultCodeFailsTheUpload) {
    // The stall keeps the real result away, so the code passed to OnUploadResult by hand is the
    // one that decides.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/opr/conf/upload.asp", "method": "POST", "fault": {"stall": 20}})"));
    const std::string path = WriteSource("x.zyph", "bytes");
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    // File 1 is the first upload of this publisher. 42 is a code it does not know, which must
    // count as a failure: a box, the window closed and a cancel reported.
    m_publisher->OnUploadResult(1, 42);
    EXPECT_EQ(m_box.shown, std::vector<std::string>{"Error: Error : Upload file failed!"});
    EXPECT_EQ(m_window->alive, 0);
    EXPECT_EQ(player::GetCurrentPublisher(), nullptr);
    EXPECT_EQ(Operations(*s_server, "report_upload_server_cancel").size(), 1u);
    // The digest's start and end are no end.
    m_box.shown.clear();
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    // The second upload has file ID 2. Codes 6 and 7 leave it running, so the window stays open.
    m_publisher->OnUploadResult(2, 6);
    m_publisher->OnUploadResult(2, 7);
    EXPECT_EQ(m_window->alive, 1);
    EXPECT_TRUE(m_box.shown.empty());
}

TEST_F(UploadTest, FileIdsCountAndTempFilesGo) {
    std::vector<std::string> paths;
    // The three uploads are started without waiting in between, so they share one window and get
    // the IDs 1, 2 and 3 in order.
    for (int i = 0; i < 3; ++i) {
        paths.push_back(
            WriteSource("p" + std::to_string(i) + ".zyph", player_test::RandomBytes(1000 + i)));
        ASSERT_TRUE(m_publisher->Upload(paths.back().c_str(), m_info));
    }
    EXPECT_EQ(m_window->made, 1) << "the window is reused";
    ASSERT_TRUE(WaitEnded());
    std::vector<int> ids;
    for (const auto& entry : m_publisher->GetUploadedFiles()) ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    m_publisher->RemoveTempFiles();
    EXPECT_TRUE(m_publisher->GetUploadedFiles().empty());
    for (const std::string& path : paths) EXPECT_FALSE(fs::exists(path)) << path;

    // A scheduled recording keeps its package.
    const std::string kept = WriteSource("kept.zyph", "scheduled");
    // With a schedule ID set, the same RemoveTempFiles call must leave the file on disk.
    m_info.hasScheduleId = 1;
    ASSERT_TRUE(m_publisher->Upload(kept.c_str(), m_info));
    ASSERT_TRUE(WaitEnded());
    m_publisher->RemoveTempFiles();
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(UploadTest, AnUploadTheUploaderRefusesShowsNothing) {
    const std::string path = WriteSource("r.zyph", "bytes");
    // An empty upload server and one with a path and query are both refused inside Upload. The
    // false return is the only sign: no window, current publisher or request comes of it.
    m_info.uploadServer.clear();
    EXPECT_FALSE(m_publisher->Upload(path.c_str(), m_info));
    m_info.uploadServer = "host/with?query";
    EXPECT_FALSE(m_publisher->Upload(path.c_str(), m_info));
    EXPECT_EQ(m_window->made, 0);
    EXPECT_EQ(player::GetCurrentPublisher(), nullptr);
    EXPECT_EQ(s_server->Count(kUploadPath), 0);
}

TEST_F(UploadTest, ProgressReportsReachTheWindowAsPercentAndText) {
    // The uploader's own reports go nowhere; the test makes the reports itself.
    m_publisher->SetEventHandler(nullptr);
    const std::string path = WriteSource("progress.zyph", player_test::RandomBytes(1000));
    ASSERT_TRUE(m_publisher->Upload(path.c_str(), m_info));
    // Connected only now, after the upload has started with no handler, so the one expected entry
    // per shown row comes from the test's own call.
    m_publisher->SetEventHandler(&m_relay);
    struct Case {
        const char* name;
        double total, sent;
        bool shown;
        int percent;
        const char* text;
    };
    // 1048576 of 2097152 is 50 percent, and 51200 / 1024 gives 50.00 KB. With a total of 0 there
    // is no percentage to form, and nothing is shown.
    const Case cases[] = {
        {"half", 2097152, 1048576, true, 50, "1.0MB of 2.0MB, 50.00 KB/Sec"},
        {"nothing of nothing", 0, 5, false, 0, ""},
        // 100 % closes only a window whose upload has ended; this one runs on.
        {"more than the file", 2097152, 4194304, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window's lists keep growing over the rows, so each row is judged by how many entries
        // it adds: one or none.
        const size_t before = m_window->percents.size();
        m_publisher->OnUploadProgress(1, c.total, c.sent, 51200);
        DeliverQueuedEvents();
        EXPECT_EQ(m_window->alive, 1);
        ASSERT_EQ(m_window->percents.size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(m_window->percents.back(), c.percent);
            EXPECT_EQ(m_window->texts.back(), c.text);
        }
    }
}

TEST(UploadProgressText, UnitsAndPercent) {
    struct Case {
        double total, sent, speed;
        const char* text;
    };
    // MB starts at exactly 1048576 bytes: one byte less stays in KB and rounds to 1024.0KB. The
    // speed is given in KB with two decimals, 153856 / 1024 being 150.25.
    const Case cases[] = {
        {2097152, 1048576, 51200, "1.0MB of 2.0MB, 50.00 KB/Sec"},
        {2097152, 1048575, 51200, "1024.0KB of 2.0MB, 50.00 KB/Sec"},
        {20971520, 1572864, 153856, "1.5MB of 20.0MB, 150.25 KB/Sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player::DocPublisher::FormatProgressText(c.total, c.sent, c.speed), c.text);
}

}  // namespace
