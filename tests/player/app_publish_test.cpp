// Publishing from the main frame against the stand-in server, on a screen of its own:
// Publish > Network on the sample recording end to end (the requests in order, the
// package the server stored, Stop before the first request), a stalled upload cancelled
// on its progress window, an upload cut by a dying server and resumed after its restart,
// the failure texts of the Publish items, reports that come after the upload ended, and
// an upload the uploader refuses. Pictures of the progress window over the frame and of
// the failure box go to build/test/artifacts/player_publish.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/pl7_info_profile.h"
#include "fake_playback_engine.h"
#include "net/http/http_curl.h"
#include "player_test_support.h"
#include "publishing/doc_publisher.h"
#include "publishing/general_info_dialog.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing_test_support.h"
#include "server_test_suite.h"
#include "test_paths.h"
#include "wait_until.h"
#include "window_snapshot.h"
#include "wx_test_app.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;

// The toolkit is started by the player tests' environment (in a home folder of its
// own); the application it makes is a windowed one, on the display scripts/test gives.
class PublishTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
[[maybe_unused]] const bool g_windowedApp = [] {
    wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new PublishTestApp; });
    return true;
}();

// Packages go to a runtime folder of the test's own.
class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-frame-publish-runtime-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

private:
    std::string m_folder;
};
[[maybe_unused]] auto* const g_runtime =
    ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);
using namespace player;
using namespace publishing_test;
using Lines = std::vector<std::string>;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

const std::string kSample = V7_SAMPLE_RECORDING;
constexpr char kUploadPath[] = "/opr/conf/upload.asp";
constexpr char kProbePath[] = "/morvanex-me/v4/opr/getimage.asp";
constexpr size_t kBigFile = 20 * 1024 * 1024;

// The user's configuration: podcast categories and two company groups.
const std::string kConfig =
    "<VelMsg><RetCode>1</RetCode><Desc>Config</Desc><Records><Record><Podcast><SupportMP3>1</SupportMP3>"
    "<SupportMP4>1</SupportMP4><Categories><C><ID>4</ID><Name>News</Name><Description>n</Description></C>"
    "</Categories></Podcast><ClientGroups><G><Name>7</Name><Description>Sales</Description></G><G><Name>12</Name>"
    "<Description>Staff</Description></G></ClientGroups></Record></Records></VelMsg>";
const std::string kLumoraAs =
    "<VelMsg><RetCode>1</RetCode><Desc>s</Desc><Records><Record Index=\"0\"><Server iis=\"{host}\" type=\"me\" "
    "timeout=\"0\"/></Record></Records></VelMsg>";

// The frame's boxes: noted, answered OK, and the one the test wants a picture of shown
// as the toolkit's own box for a moment.
class Prompts : public PlayerPrompts {
public:
    int MessageBox(wxWindow*, const wxString& text, const wxString& caption, long style) override {
        asked.push_back(Utf8(caption) + ": " + Utf8(text));
        if (!pictureOf.empty() && Utf8(text) == pictureOf) {
            // The toolkit's own box waits modally; one of the same content is drawn instead.
            (void)style;
            auto* box = new wxDialog(nullptr, wxID_ANY, caption);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(new wxStaticText(box, wxID_ANY, text), 0, wxALL, 20);
            sizer->Add(new wxButton(box, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 10);
            box->SetSizerAndFit(sizer);
            box->Centre();
            box->Show();
            picture = v7test::SaveWindowSnapshot(box, pictureFile);
            box->Destroy();
        }
        return wxID_OK;
    }
    void AboutBox(const wxAboutDialogInfo&) override {}
    wxString ChooseFile(wxWindow*, const wxString&, const wxString&, long) override {
        return wxString();
    }
    Lines asked;
    std::string pictureOf;
    std::string pictureFile;
    bool picture = false;
};

// The road's prompts: the general information dialog filled as an author would.
class RoadPrompts : public FakePrompts {
public:
    std::function<int(wxDialog&)> dialog;
    int RunDialog(wxDialog& shown) override { return dialog ? dialog(shown) : wxID_CANCEL; }
    // The road writes info.xml anew before each package, and the package keeps the
    // file's time (to two seconds): one time for every package, so that two packages of
    // the same recording are the same bytes however far apart they were made.
    std::unique_ptr<IPublishingBusy> BeginBusy(const wxString& text) override {
        if (text == "Please wait, Making zyph file...") {
            const fs::path info =
                std::string(PL7InfoProfile::GetInstance()->GetWorkDir().utf8_str()) + "/info.xml";
            std::error_code error;
            fs::last_write_time(info, fs::file_time_type(std::chrono::hours(24 * 365 * 50)), error);
            EXPECT_FALSE(error) << error.message();
        }
        return FakePrompts::BeginBusy(text);
    }
};

// Notes how many requests the server had seen when the frame stopped playback.
class StopWatchingEngine : public player_test::FakePlaybackEngine {
public:
    // The frame's Stop closes the engine's media.
    void Close() override {
        stops.push_back(s_requests ? s_requests() : -1);
        FakePlaybackEngine::Close();
    }
    std::vector<int> stops;
    static inline std::function<int()> s_requests;
};

// The upload's progress dialog, when shown.
wxProgressDialog* ProgressDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxProgressDialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

// Every request target the server logged, in order, with the headers of the upload's.
struct Request {
    std::string target;
    std::string uploadHeader;  // MORVANEX_UPLOAD
    std::string entry;         // the whole log entry
};
std::vector<Request> Requests(v7test::TestServer& server) {
    std::vector<Request> requests;
    const std::string log = server.Log();
    const std::string key = "\"method\": ";
    size_t at = log.find(key);
    while (at != std::string::npos) {
        const size_t next = log.find(key, at + 1);
        Request request;
        request.entry = log.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const auto field = [&](const std::string& name) {
            const std::string marker = "\"" + name + "\": \"";
            const size_t begin = request.entry.find(marker);
            if (begin == std::string::npos) return std::string();
            const size_t from = begin + marker.size();
            return request.entry.substr(from, request.entry.find('"', from) - from);
        };
        request.target = field("target");
        request.uploadHeader = field("morvanex_upload");
        requests.push_back(request);
        at = next;
    }
    return requests;
}

std::string Md5(const fs::path& path) {
    return player_test::RunCommand("md5sum '" + path.string() + "'").strOutput.substr(0, 32);
}

// Names and sizes of the regular files below a folder (relative, links not followed).
std::set<std::string> FilesOf(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && !entry.is_symlink())
            names.insert(fs::relative(entry.path(), root).string() + " " +
                         std::to_string(entry.file_size()));
    return names;
}

class FramePublishTest : public v7test::ServerTestSuite<FramePublishTest> {
public:
    static void SetUpTestSuite() {
        StartServer(ServedRoot());
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(s_server->Reset());
        fs::remove_all(fs::path(Root().Path()) / "upload_store");
        SetUpServices();
        SetLoginUi(&m_loginUi);
        PL7InfoProfile::GetInstance()->Close();
        ChapterNodeManager::GetInstance()->Clear();
        StopWatchingEngine::s_requests = [] { return s_server ? s_server->Count() : -1; };
    }
    void TearDown() override {
        if (m_frame) {
            m_frame->SetModified(false);
            m_frame->Destroy();
        }
        v7test::RunUntil([this] { return !m_frame; });
        StopAllExtractions();
        PL7InfoProfile::GetInstance()->Close();
        LumoraPlayerFrame::SetEngineFactory(nullptr);
        LumoraPlayerFrame::SetCommandLine({});
        SetLoginUi(nullptr);
        StopWatchingEngine::s_requests = nullptr;
    }

    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }

    void SetUpServices() {
        ASSERT_TRUE(SetUpService(
            *s_server, "/__publishing/setup",
            "{\"lumora_as\": " + Json(kLumoraAs) + ", \"lumora_config\": " + Json(kConfig) + "}"));
        ASSERT_TRUE(SetUpService(
            *s_server, "/__account/setup",
            R"({"users": [{"username": "jo", "password": ")" + ScramblePassword("secret") +
                R"(", "groupid": "acme", "logintype": "tumblevorn", "records": [{"UserID": "7"}]}]})"));
        m_configDir.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\n");
        m_configDir.Write("server.ini",
                          "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + Host() +
                              "\r\nType=Tumblevorn\r\nCompany=acme\r\nUser=jo\r\nPassword=" +
                              ScramblePassword("secret") + "\r\nAutoLogin=1\r\n");
    }

    // The server back after it died, on the same port (the package names its server)
    // and the same store.
    void RestartServer() {
        const int port = s_server->Port();
        delete s_server;
        s_server = new v7test::TestServer({Root().Path(), false, {"--port", std::to_string(port)}});
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
        SetUpServices();
    }

    // The frame with the sample recording opened from the command line and playing.
    void OpenSample() {
        ASSERT_TRUE(fs::exists(kSample)) << kSample;
        LumoraPlayerFrame::SetEngineFactory([this]() -> std::unique_ptr<IPlaybackEngine> {
            auto engine = std::make_unique<StopWatchingEngine>();
            m_engine = engine.get();
            return engine;
        });
        LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(kSample)});
        m_frame =
            new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player",
                                  wxDefaultPosition, wxSize(900, 700), LumoraPlayerFrame::kStyle);
        m_frame->SetPrompts(&m_prompts);
        m_frame->Show();
        ASSERT_TRUE(v7test::RunUntil(
            [this] { return m_frame->IsDocumentOpened() && m_engine->IsPlaying(); }));
        NetworkPublishing& publishing = m_frame->GetNetworkPublishing();
        publishing.SetConfigDir(m_configDir.Path());
        publishing.SetPrompts(&m_road);
        // The dates info.xml gets, so that two packages of the recording are the same.
        publishing.SetClock([] { return wxDateTime(11, wxDateTime::Jul, 2014, 2, 2, 10); });
        m_road.dialog = Confirm();
        m_engine->stops.clear();
    }
    fs::path WorkDir() const { return Utf8(PL7InfoProfile::GetInstance()->GetWorkDir()); }
    // A large file in the recording, so that the upload takes a while.
    void AddBigFile() {
        player_test::WriteFile(WorkDir() / "media" / "big.bin", player_test::RandomBytes(kBigFile));
    }

    // The dialog as the author fills it: author, title, the first group, OK.
    static std::function<int(wxDialog&)> Confirm() {
        return [](wxDialog& shown) {
            auto& dialog = dynamic_cast<GeneralInfoDialog&>(shown);
            dialog.SetMessageFunction([](wxWindow*, const wxString& text, const wxString& caption,
                                         long) {
                std::printf("the dialog said %s: %s\n", Utf8(caption).c_str(), Utf8(text).c_str());
                return wxID_OK;
            });
            dialog.InitDialog();
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(GeneralInfoDialog::ID_AUTHOR))
                ->ChangeValue("Jo Doe");
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(GeneralInfoDialog::ID_TITLE))
                ->ChangeValue("Talk");
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(GeneralInfoDialog::ID_EMAIL))
                ->ChangeValue("jo@example.org");
            for (int row = 0; row < dialog.GetRowCount(); ++row) dialog.CheckRow(row, row < 1);
            if (auto* category =
                    dynamic_cast<wxChoice*>(dialog.FindWindow(GeneralInfoDialog::ID_CATEGORY)))
                category->SetSelection(category->GetCount() > 1 ? 1 : 0);
            EXPECT_TRUE(v7test::ShowUntilMapped(dialog));
            v7test::Click(&dialog, wxID_OK);
            if (dialog.IsShown()) std::printf("the dialog stayed open\n");
            return dialog.IsShown() ? wxID_CANCEL : dialog.GetReturnCode();
        };
    }

    void Send(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    // The upload runs in the background; the frame hands its reports on.
    static bool WaitUploadEnded(int limitMs = 120000) {
        return v7test::RunUntil([] { return GetCurrentPublisher() == nullptr; }, limitMs);
    }
    static std::vector<fs::path> Stored() {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator(fs::path(Root().Path()) / "upload_store" / "uploads", error))
            files.push_back(entry.path());
        return files;
    }
    std::string Package() {
        const auto& uploaded = m_frame->GetNetworkPublishing().GetPublisher()->GetUploadedFiles();
        return uploaded.empty() ? std::string() : uploaded.rbegin()->second;
    }
    std::string ArtifactFile(const std::string& name) {
        const std::string folder = v7test::ArtifactDir("player_publish");
        fs::create_directories(folder);
        return folder + "/" + name;
    }

    v7test::TempDir m_configDir;
    FakeLoginUi m_loginUi;
    RecordingBox m_box;
    Prompts m_prompts;
    RoadPrompts m_road;
    StopWatchingEngine* m_engine = nullptr;
    wxWeakRef<LumoraPlayerFrame> m_frame;
};

TEST_F(FramePublishTest, NetworkPublishesTheSampleEndToEnd) {
    OpenSample();
    const std::set<std::string> work = FilesOf(WorkDir());
    // The package is removed with the publisher; its digest is taken as soon as it exists.
    std::string packageMd5;
    const int before = s_server->Count();
    Send(ID_MENU_PUBLISH_NETWORK);
    EXPECT_EQ(m_engine->stops, std::vector<int>{before}) << "Stop before the first request";
    const std::string package = Package();
    ASSERT_FALSE(package.empty()) << ::testing::PrintToString(m_prompts.asked)
                                  << ::testing::PrintToString(m_box.shown) << s_server->Log();
    packageMd5 = Md5(package);
    ASSERT_TRUE(WaitUploadEnded());
    EXPECT_TRUE(m_prompts.asked.empty()) << m_prompts.asked.front();
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();

    const std::string courseId = Utf8(m_frame->GetNetworkPublishing().GetPublishInfo().courseId);
    const std::string course = UrlEncode(courseId);
    ASSERT_FALSE(course.empty());
    const std::string envelope = std::string(kEnvelopePath) + "?functionid=";
    const std::string lumoraAs =
        envelope + "get_lumora_as&userid=7&modulename=" + course + "&lumoraid=";
    const std::regex lumoraAsRest("^[^&]*&coursename=&companyid=[^&]*$");
    const std::regex probe(std::string("^") + kProbePath + R"(\?_rnd=[0-9]+$)");
    // The publishing requests in order, the login's and the progress polls aside. The
    // upload runs on its own thread from the moment it started, so its requests and the
    // report of its server, which follows at once, reach the server in either order.
    Lines order;
    std::vector<Request> uploads;
    for (const Request& request : Requests(*s_server)) {
        const std::string& t = request.target;
        if (t.rfind(envelope + "check_content_exist", 0) == 0) {
            EXPECT_EQ(t, envelope + "check_content_exist&userid=7&modulename=" + course +
                             "&moduletype=pellinord");
            order.push_back("check_content_exist");
        } else if (t.rfind(envelope + "get_lumora_as", 0) == 0) {
            EXPECT_EQ(t.rfind(lumoraAs, 0), 0u) << t;
            EXPECT_TRUE(
                std::regex_match(t.substr(std::min(t.size(), lumoraAs.size())), lumoraAsRest))
                << t;
            order.push_back("get_lumora_as");
        } else if (t.rfind(kProbePath, 0) == 0) {
            EXPECT_TRUE(std::regex_match(t, probe)) << t;
            order.push_back("probe");
        } else if (t.rfind(kUploadPath, 0) == 0) {
            if (uploads.empty()) order.push_back("upload");
            uploads.push_back(request);
        } else if (t.rfind(envelope + "report_upload_server", 0) == 0) {
            // The encoder leaves only letters, digits, "-" and "_" as they are.
            EXPECT_EQ(t, envelope + "report_upload_server&userid=7&modulename=" + course +
                             "&iishost=127%2E0%2E0%2E1%3A" + std::to_string(s_server->Port()));
            order.push_back("report_upload_server");
        }
    }
    ASSERT_EQ(order.size(), 5u) << ::testing::PrintToString(order);
    // The upload server is chosen in the dialog, before the content check.
    EXPECT_EQ(Lines(order.begin(), order.begin() + 3),
              (Lines{"get_lumora_as", "probe", "check_content_exist"}));
    EXPECT_EQ(std::set<std::string>(order.begin() + 3, order.end()),
              (std::set<std::string>{"upload", "report_upload_server"}));
    ASSERT_GE(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].uploadHeader, "GET_FILE_INFO@@@");
    // The save type is followed by the module the uploader was given.
    for (const std::string& header :
         {std::string(R"("morvanex_user": "7")"), R"("morvanex_save_type": "1)" + courseId + "\"",
          std::string(R"("morvanex_toc_mode": "0")")})
        EXPECT_NE(uploads[0].entry.find(header), std::string::npos) << header << "\n"
                                                                    << uploads[0].entry;
    EXPECT_EQ(uploads[1].uploadHeader, "CONTINUE_UPLOAD@0");

    // What the server stored is the package, and it holds the work folder (whose
    // info.xml has its notes back since).
    const std::vector<fs::path> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Md5(stored[0]), packageMd5);
    player_test::TempFolder unpacked;
    ASSERT_EQ(player_test::RunCommand("unzip -q '" + stored[0].string() + "' -d '" +
                                      unpacked.Path().string() + "'")
                  .nStatus,
              0);
    const auto withoutInfo = [](std::set<std::string> files) {
        for (auto it = files.begin(); it != files.end();)
            it = it->rfind("info.xml ", 0) == 0 ? files.erase(it) : ++it;
        return files;
    };
    EXPECT_EQ(withoutInfo(FilesOf(unpacked.Path())), withoutInfo(work));
    EXPECT_TRUE(fs::exists(unpacked.Path() / "info.xml"));

    // The reports' type is fixed; none that the libraries draw at start comes near it.
    EXPECT_LT(wxNewEventType(), kUploadReportEventId);

    // Reports that come after the upload ended are freed and change nothing.
    const int requests = s_server->Count();
    for (int kind : {0, 1}) {
        auto data = std::make_shared<UploadEventData>();
        data->kind = kind;
        data->code = kind == 1 ? 1 : -1;
        data->fileId = 1;
        data->total = 100;
        data->sent = 50;
        m_frame->GetEventHandler()->QueueEvent(
            new UploadReportEvent(kUploadReportEvent, kUploadReportEventId, data));
    }
    v7test::RunEvents(200);
    EXPECT_EQ(GetCurrentPublisher(), nullptr);
    EXPECT_FALSE(m_frame->GetNetworkPublishing().GetPublisher()->HasProgressWindow());
    EXPECT_EQ(ProgressDialog(), nullptr);
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
    EXPECT_EQ(s_server->Count(), requests);
}

TEST_F(FramePublishTest, AStalledUploadHoldsItsWindowUntilCancel) {
    OpenSample();
    AddBigFile();
    // The server takes the data and then holds its answer far longer than the test
    // waits: nothing moves from then on.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/opr/conf/upload.asp", "method": "POST", "fault": {"stall": 60}})"));
    Send(ID_MENU_PUBLISH_NETWORK);
    ASSERT_NE(GetCurrentPublisher(), nullptr);
    wxWeakRef<wxProgressDialog> dialog(ProgressDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Utf8(dialog->GetTitle()), "Publishing progress");
    // The data is all with the server once it logged the request.
    ASSERT_TRUE(
        v7test::RunUntil([&] { return !dialog || s_server->Count(kUploadPath) >= 2; }, 60000));
    v7test::RunEvents(300);
    ASSERT_TRUE(dialog) << ::testing::PrintToString(m_box.shown);
    const int value = dialog->GetValue();
    const std::string shown = Utf8(dialog->GetMessage());
    v7test::RunEvents(2000);
    ASSERT_TRUE(dialog) << ::testing::PrintToString(m_box.shown);
    EXPECT_EQ(dialog->GetValue(), value);
    EXPECT_EQ(Utf8(dialog->GetMessage()), shown);
    EXPECT_LT(value, 100);
    // The uploader reports nothing of a transfer that is nine tenths done within its
    // first second (it would follow the server's count, which this server does not
    // keep); otherwise the window holds the last report's text.
    if (shown != "Uploading file...") {
        const std::regex text(
            R"(^[0-9]+\.[0-9](KB|MB) of 2[0-9]\.[0-9]MB, [0-9]+\.[0-9]{2} KB/Sec$)");
        EXPECT_TRUE(std::regex_match(shown, text)) << shown;
    }
    EXPECT_TRUE(v7test::SaveWindowSnapshot(m_frame, ArtifactFile("stalled_frame.png")));
    EXPECT_TRUE(v7test::SaveWindowSnapshot(dialog.get(), ArtifactFile("stalled_progress.png")));
    std::printf("stalled at %d %%: %s\n", value, shown.c_str());

    wxWeakRef<wxWindow> window(dialog.get());
    const auto pressed = std::chrono::steady_clock::now();
    v7test::Click(dialog.get(), wxID_CANCEL);
    ASSERT_TRUE(v7test::RunUntil([&] { return !window || !window->IsShown(); }, 20000));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    std::printf("the window closed %.2f s after Cancel\n", seconds);
    // Without Cancel the window would wait out the transfer's stall limit (or the server's
    // 60 s); a third of that limit tells the two apart with room for a loaded machine (2.8 s
    // measured with twice as many test programs as cores).
    EXPECT_LT(seconds, HttpCurl::kDefaultStallTimeout / 3.0);
    EXPECT_EQ(GetCurrentPublisher(), nullptr);
    EXPECT_EQ(Operations(*s_server, "report_upload_server_cancel").size(), 1u);
    // The uploader's own end of the cancelled file comes later and is dropped.
    v7test::RunEvents(1000);
    EXPECT_EQ(Operations(*s_server, "report_upload_server_cancel").size(), 1u);
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
    EXPECT_TRUE(m_prompts.asked.empty()) << m_prompts.asked.front();
}

TEST_F(FramePublishTest, AnUploadCutByADyingServerResumesAfterItsRestart) {
    OpenSample();
    AddBigFile();
    const size_t held = 5 * 1024 * 1024;
    ASSERT_TRUE(s_server->Script(R"({"path": "@upload", "fault": "die", "after": )" +
                                 std::to_string(held) + R"(, "times": 1})"));
    Send(ID_MENU_PUBLISH_NETWORK);
    ASSERT_TRUE(WaitUploadEnded());
    // The cancel report cannot reach the dead server: its failure first, then the upload's.
    EXPECT_EQ(m_box.shown, (Lines{"Error: Failed to report cancel upload",
                                  "Error: Error : Cannot connect to server."}));
    EXPECT_EQ(ProgressDialog(), nullptr);
    const std::string firstPackage = Md5(Package());

    RestartServer();
    m_box.shown.clear();
    Send(ID_MENU_PUBLISH_NETWORK);
    ASSERT_TRUE(WaitUploadEnded());
    EXPECT_TRUE(m_box.shown.empty()) << m_box.shown.front();
    EXPECT_TRUE(m_prompts.asked.empty()) << m_prompts.asked.front();
    const std::string package = Package();
    ASSERT_FALSE(package.empty());
    EXPECT_EQ(Md5(package), firstPackage) << "the same package both times";
    std::vector<std::string> data;
    for (const Request& request : Requests(*s_server))
        if (request.uploadHeader.rfind("CONTINUE_UPLOAD@", 0) == 0)
            data.push_back(request.uploadHeader);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.front(), "CONTINUE_UPLOAD@" + std::to_string(held));
    const std::vector<fs::path> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Md5(stored[0]), firstPackage);
}

TEST_F(FramePublishTest, TheItemsShowTheirFailureOnlyWhenTheRoadFails) {
    OpenSample();
    FakeRoads roads;
    m_frame->GetNetworkPublishing().SetRoads(&roads);
    const struct {
        int id;
        const char* failure;
    } items[] = {{ID_MENU_AUTO_PUBLISH, "Message: Fail to publish."},
                 {ID_MENU_PUBLISH_NETWORK, "Message: Fail to publish to network."},
                 {ID_MENU_PUBLISH_LMS, "Message: Fail to publish to BB."},
                 {ID_MENU_PUBLISH_LOCAL, "Message: Fail to publish to local disk."}};
    for (const auto& item : items) {
        for (int result : {kPublishFailed, kPublishDone, kPublishStopped}) {
            SCOPED_TRACE(std::to_string(item.id) + " " + std::to_string(result));
            roads.result = result;
            roads.road.clear();
            m_prompts.asked.clear();
            // Network logs in first; its road is the management server's.
            Send(item.id);
            EXPECT_FALSE(roads.road.empty());
            EXPECT_EQ(m_prompts.asked, result == kPublishFailed ? Lines{item.failure} : Lines{});
        }
    }
    m_frame->GetNetworkPublishing().SetRoads(nullptr);
}

TEST_F(FramePublishTest, AnUploadTheUploaderRefusesShowsTheRoadsFailure) {
    OpenSample();
    int windows = 0;
    m_frame->GetNetworkPublishing().GetPublisher()->SetProgressWindowFactory([&windows] {
        ++windows;
        return CreateUploadProgressDialog();
    });
    // The author confirms, but no upload server was had.
    m_road.dialog = [this](wxDialog&) {
        PublishInfo& info = m_frame->GetNetworkPublishing().GetPublishInfo();
        info.courseTitle = "Talk";
        info.authorDisplayName = "Jo Doe";
        info.uploadServer.clear();
        return wxID_OK;
    };
    m_prompts.pictureOf = "Fail to publish to network.";
    m_prompts.pictureFile = ArtifactFile("fail_to_publish_to_network.png");
    Send(ID_MENU_PUBLISH_NETWORK);
    EXPECT_EQ(m_prompts.asked, Lines{"Message: Fail to publish to network."});
    EXPECT_TRUE(m_prompts.picture);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(ProgressDialog(), nullptr);
    EXPECT_EQ(GetCurrentPublisher(), nullptr);
    EXPECT_EQ(s_server->Count(kUploadPath), 0);
    EXPECT_TRUE(Operations(*s_server, "report_upload_server").empty());
}

}  // namespace
