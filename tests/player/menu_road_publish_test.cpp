// The player's publishing roads as a user takes them through the main frame, over the
// short sample recording, against the stand-in server: Publish > Network with a server
// that does not log in by itself shows the login window, whose OK sends the login as the
// publishing code does and reads its answer (refused, unreadable, accepted with https
// for what follows), then publishes; a cancelled login says so in the status line, for
// Publish > LMS as well; Publish > Local with a full path typed into the file dialog puts
// every file under that path, with an MP3 for each chapter and the template's box shown
// with no busy window over it; a Publish > Local that fails says why in its box and in the
// player's log.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "account/ui/login_dialog.h"
#include "account/ui/login_dialog_ui.h"
#include "util/player_ids.h"
#include "document/pl7_info_profile.h"
#include "menu_road_support.h"
#include "net/http/http_curl.h"
#include "player_test_support.h"
#include "publishing/convert_mp4_to_mp3_dlg.h"
#include "publishing/doc_publisher.h"
#include "publishing/general_info_dialog.h"
#include "publishing/network_publishing.h"
#include "publishing/publish_text.h"
#include "publishing_test_support.h"
#include "test_paths.h"
#include "test_server.h"
#include "util/player_log.h"
#include "v7_common/program_dir.h"
#include "wx_test_app.h"

namespace {

namespace fs = std::filesystem;
using namespace menu_road;
using player::ConvertMP4ToMP3Dlg;
using player::GeneralInfoDialog;
using publishing_test::Json;
using publishing_test::Operations;
using publishing_test::SetUpService;
using v7test::RunEvents;
using v7test::RunUntil;

const std::string kShortSample = V7_SHORT_SAMPLE_RECORDING;
constexpr int kUploadMs = 120000;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Each request the server logged for an operation of default.asp, with whether it came over TLS.
std::vector<std::pair<std::string, bool>> OperationSchemes(v7test::TestServer& server,
                                                           const std::string& functionId) {
    std::vector<std::pair<std::string, bool>> found;
    const std::string log = server.Log(publishing_test::kEnvelopePath);
    const std::string key = "\"method\": ";
    for (size_t at = log.find(key); at != std::string::npos;) {
        const size_t next = log.find(key, at + 1);
        const std::string entry =
            log.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (entry.find("functionid=" + functionId + "&") != std::string::npos)
            found.emplace_back(functionId, entry.find("\"tls\": true") != std::string::npos);
        at = next;
    }
    return found;
}

// The toolkit's native window of a GTK type shown now, or null.
GtkWidget* ShownGtkWindow(GType type) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* item = windows; item && !found; item = item->next) {
        GtkWidget* window = GTK_WIDGET(item->data);
        if (G_TYPE_CHECK_INSTANCE_TYPE(window, type) && gtk_widget_get_visible(window))
            found = window;
    }
    g_list_free(windows);
    return found;
}

// Whether a shown window, or a shown one below it, shows the text.
bool ShowsText(wxWindow* window, const wxString& text) {
    if (!window->IsShown()) return false;
    if (auto* label = dynamic_cast<wxStaticText*>(window); label && label->GetLabel() == text)
        return true;
    for (wxWindow* child : window->GetChildren())
        if (ShowsText(child, text)) return true;
    return false;
}

template <typename T>
T* ShownWindow() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* typed = dynamic_cast<T*>(window); typed && typed->IsShown()) return typed;
    return nullptr;
}

// Acts as the user on the windows the road opens while it waits on them: a timer of the
// application's loop looks every 50 ms. A step that runs an event loop of its own (a
// request, a modal box) is looked over again from inside that loop, so that a box it
// brings up is answered; each step keeps itself from being taken twice.
class UserAtTheScreen : public wxTimer {
public:
    explicit UserAtTheScreen(std::function<void()> look) : m_fnLook(std::move(look)) { Start(50); }
    ~UserAtTheScreen() override {
        Stop();
        if (m_nPending) g_source_remove(m_nPending);
    }
    // The look runs from a source of its own: a source whose callback is running is not
    // dispatched again by the loops nested inside it, so the timer's own callback could
    // not look again while a step waits in a modal box.
    void Notify() override {
        if (!m_nPending) m_nPending = g_timeout_add(0, &UserAtTheScreen::Look, this);
    }

private:
    static gboolean Look(gpointer data) {
        auto* self = static_cast<UserAtTheScreen*>(data);
        self->m_nPending = 0;
        self->m_fnLook();
        return G_SOURCE_REMOVE;
    }

    std::function<void()> m_fnLook;
    guint m_nPending = 0;
};

// A file box answered as a user answers it: once it has stood on the screen for a few looks.
// The box reads its folder and sets up its name field in the background after it is shown;
// a box answered and destroyed in the same instant left one of those callbacks to run on
// its list after the list was gone (a toolkit critical).
class FileBoxAnswer {
public:
    // The shown file box, once it has been seen on enough looks in a row; otherwise null.
    GtkWidget* Ready() {
        GtkWidget* chooser = ShownGtkWindow(GTK_TYPE_FILE_CHOOSER_DIALOG);
        m_nLooks = chooser && chooser == m_pSeen ? m_nLooks + 1 : 0;
        m_pSeen = chooser;
        return chooser && m_nLooks >= kLooks ? chooser : nullptr;
    }
    // Whether the last look saw a file box, ready or still coming up.
    bool Shown() const { return m_pSeen != nullptr; }

private:
    static constexpr int kLooks = 6;  // 300 ms at the look's 50 ms
    GtkWidget* m_pSeen = nullptr;
    int m_nLooks = 0;
};

// Marks a step as under way while it lives.
class Step {
public:
    explicit Step(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Step() { m_flag = false; }

private:
    bool& m_flag;
};

// The road's dialogs: the general information dialog filled as an author would.
class RoadPrompts : public publishing_test::FakePrompts {
public:
    int RunDialog(wxDialog& shown) override {
        auto* dialog = dynamic_cast<GeneralInfoDialog*>(&shown);
        if (!dialog) return wxID_CANCEL;
        dialog->SetMessageFunction([this](wxWindow*, const wxString& text, const wxString&, long) {
            said.push_back(Utf8(text));
            return wxID_OK;
        });
        dialog->InitDialog();
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(GeneralInfoDialog::ID_AUTHOR))
            ->ChangeValue("Jo Doe");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(GeneralInfoDialog::ID_TITLE))
            ->ChangeValue("Talk");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(GeneralInfoDialog::ID_EMAIL))
            ->ChangeValue("jo@example.org");
        for (int row = 0; row < dialog->GetRowCount(); ++row) dialog->CheckRow(row, row < 1);
        EXPECT_TRUE(v7test::ShowUntilMapped(*dialog));
        v7test::Click(dialog, wxID_OK);
        return dialog->IsShown() ? wxID_CANCEL : dialog->GetReturnCode();
    }
    std::vector<std::string> said;
};

class MenuPublishTest : public FrameRoadTest {
public:
    static void SetUpTestSuite() {
        // One port speaks TLS and plain http: the scheme of each request is in the log.
        s_server = new v7test::TestServer({s_root.Path(), true, {}});
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
        HttpCurl::SetCaFile(s_server->CaFile());
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }
    static void TearDownTestSuite() {
        HttpCurl::SetCaFile(std::string());
        delete s_server;
        s_server = nullptr;
    }

protected:
    void SetUp() override {
        FrameRoadTest::SetUp();
        ASSERT_TRUE(s_server->Reset());
        // The program installs the login dialog at start.
        InstallLoginDialogUi();
    }
    void TearDown() override {
        FrameRoadTest::TearDown();
        SetLoginUi(nullptr);
        v7::common::SetProgramDir(std::string());
    }
    static std::string Host() { return "127.0.0.1:" + std::to_string(s_server->Port()); }

    // jo of acme logs in with the password "secret"; the login's Records as given.
    void SetUpServer(const std::string& records) {
        const std::string lumoraAs =
            "<VelMsg><RetCode>1</RetCode><Desc>s</Desc><Records><Record Index=\"0\"><Server "
            "iis=\"{host}\" type=\"me\" timeout=\"0\"/></Record></Records></VelMsg>";
        const std::string config =
            "<VelMsg><RetCode>1</RetCode><Desc>Config</Desc><Records><Record><Podcast>"
            "<SupportMP3>0</SupportMP3><SupportMP4>0</SupportMP4></Podcast><ClientGroups><G><Name>7"
            "</Name><Description>Sales</Description></G></ClientGroups></Record></Records></VelMsg>";
        ASSERT_TRUE(SetUpService(
            *s_server, "/__publishing/setup",
            "{\"lumora_as\": " + Json(lumoraAs) + ", \"lumora_config\": " + Json(config) + "}"));
        ASSERT_TRUE(SetUpService(
            *s_server, "/__account/setup",
            R"({"users": [{"username": "jo", "password": ")" + ScramblePassword("secret") +
                R"(", "groupid": "acme", "logintype": "tumblevorn", "records": )" + records +
                "}]}"));
        m_config.Write("general.ini", "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\n");
        // The default server does not log in by itself: the author logs in each time.
        m_config.Write("server.ini",
                       "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + Host() +
                           "\r\nType=Tumblevorn\r\nCompany=acme\r\nUser=jo\r\nAutoLogin=0\r\n");
    }
    void OpenSample() {
        OpenRecording(kShortSample);
        player::NetworkPublishing& publishing = m_frame->GetNetworkPublishing();
        publishing.SetConfigDir(m_config.Path());
        publishing.SetPrompts(&m_road);
    }
    std::string StatusText() const { return Utf8(m_frame->GetStatusBar()->GetStatusText(0)); }

    // The login window as the user answers it: each password typed in turn and OK
    // pressed (the hint it then shows noted), then Cancel when the window is still open.
    struct LoginAnswers {
        std::vector<std::string> passwords;
        bool cancelAtTheEnd = true;
        // What the user saw.
        int shown = 0;
        std::vector<std::string> servers;  // the server box's text when it opened
        std::vector<std::string> hints;
        bool acting = false;
    };
    std::function<void()> AnswerLogin(LoginAnswers& answers) {
        return [&answers] {
            logindlg* dialog = ShownWindow<logindlg>();
            if (!dialog || answers.acting) return;
            Step underWay(answers.acting);
            if (answers.shown == 0)
                answers.servers.push_back(Utf8(dialog->GetServerBox()->GetValue()));
            const size_t step = static_cast<size_t>(answers.shown++);
            if (step < answers.passwords.size()) {
                dialog->GetPasswordBox()->ChangeValue(wxString::FromUTF8(answers.passwords[step]));
                v7test::Click(dialog, wxID_OK);
                if (dialog->IsShown()) {
                    // The hint as it reads, whatever lines it was broken into.
                    wxString hint = dialog->GetHintText()->GetLabel();
                    hint.Replace("\n", " ");
                    answers.hints.push_back(Utf8(hint));
                }
            } else if (answers.cancelAtTheEnd) {
                v7test::Click(dialog, wxID_CANCEL);
            }
        };
    }

    static inline player_test::TempFolder s_root;
    static inline v7test::TestServer* s_server = nullptr;
    v7test::TempDir m_config;
    RoadPrompts m_road;
};

TEST_F(MenuPublishTest, NetworkWithoutAutoLoginShowsTheLoginWindowAndPublishesAfterIt) {
    SetUpServer(R"([{"SSLType": "3", "NTAuth": "0"}, {"UserID": "7"}])");
    OpenSample();
    LoginAnswers answers;
    answers.passwords = {"wrong", "secret"};
    {
        UserAtTheScreen user(AnswerLogin(answers));
        Send(ID_MENU_PUBLISH_NETWORK);
    }
    EXPECT_EQ(answers.servers, std::vector<std::string>{Host()});
    EXPECT_EQ(answers.hints,
              std::vector<std::string>{"Invalid company name, user name or password!"});
    // The login went as the publishing code sends it, once with each password.
    const std::string login = std::string(publishing_test::kEnvelopePath) +
                              "?functionid=login&usertype=author&username=jo&password=";
    EXPECT_EQ(Operations(*s_server, "login"),
              (std::vector<std::string>{login + player::UrlEncode(ScramblePassword("wrong")) +
                                            "&groupid=acme&logintype=tumblevorn",
                                        login + player::UrlEncode(ScramblePassword("secret")) +
                                            "&groupid=acme&logintype=tumblevorn"}));
    ASSERT_TRUE(RunUntil([] { return player::GetCurrentPublisher() == nullptr; }, kUploadMs))
        << "the upload ends";
    EXPECT_FALSE(m_frame->GetNetworkPublishing().GetPublisher()->GetUploadedFiles().empty())
        << "a package went up";
    // The server asked for https in its login answer: the publishing requests use it.
    const auto checks = OperationSchemes(*s_server, "check_content_exist");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].second) << "check_content_exist over https";
    for (const auto& [operation, tls] : OperationSchemes(*s_server, "login"))
        EXPECT_FALSE(tls) << operation;
    EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front();
    EXPECT_TRUE(m_road.said.empty()) << m_road.said.front();
}

TEST_F(MenuPublishTest, ALoginThatDoesNotCompleteIsToldAndNothingIsPublished) {
    struct Case {
        const char* name;
        int item;
        const char* records;
        std::vector<std::string> passwords;
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        // One Record without the Index of its fields: no login result can be read from it.
        {"unreadable answer",
         ID_MENU_PUBLISH_NETWORK,
         R"([{"UserID": "7"}])",
         {"secret"},
         {"Login failed: Invalid return data from server"}},
        {"cancelled at once",
         ID_MENU_PUBLISH_NETWORK,
         R"([{"SSLType": "0", "NTAuth": "0"}, {"UserID": "7"}])",
         {},
         {}},
        {"learning management, cancelled",
         ID_MENU_PUBLISH_LMS,
         R"([{"SSLType": "0", "NTAuth": "0"}, {"UserID": "7"}])",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->Reset());
        SetUpServer(c.records);
        OpenSample();
        LoginAnswers answers;
        answers.passwords = c.passwords;
        {
            UserAtTheScreen user(AnswerLogin(answers));
            Send(c.item);
        }
        EXPECT_GE(answers.shown, 1) << "the login window opened";
        EXPECT_EQ(answers.hints, c.hints);
        EXPECT_EQ(StatusText(), "Publishing stopped: the login was cancelled.");
        EXPECT_TRUE(Operations(*s_server, "check_content_exist").empty());
        EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front();
        m_frame->Destroy();
        ASSERT_TRUE(RunUntil([&] { return !m_frame; }));
    }
}

TEST_F(MenuPublishTest, LocalPutsEveryFileUnderTheTypedPath) {
    // A program folder of the test's own: the viewer and the web template.
    player_test::TempFolder program;
    player_test::WriteFile(program.Path() / "cdr" / "Sorbity", "#!/bin/sh\necho viewer\n");
    fs::create_directories(program.Path() / "template");
    fs::copy(fs::path(v7test::SourceDir()) / "template" / "quorvane",
             program.Path() / "template" / "quorvane", fs::copy_options::recursive);
    v7::common::SetProgramDir(program.Path().string());
    // The file dialog opens on the folder the program runs in; the page is typed elsewhere.
    player_test::TempFolder current;
    player_test::TempFolder target;
    const fs::path typed = target.Path() / "talk" / "page.htm";
    fs::create_directories(typed.parent_path());
    const fs::path before = fs::current_path();
    fs::current_path(current.Path());
    m_config.Write("general.ini",
                   "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\nIsPublishMP3Local=1\r\n");
    OpenRecording(kShortSample);
    m_frame->GetNetworkPublishing().SetConfigDir(m_config.Path());

    std::vector<std::string> boxes;
    bool busyOverABox = false;
    bool published = false;
    bool publishing = false;
    {
        FileBoxAnswer fileBox;
        UserAtTheScreen user([&] {
            if (GtkWidget* chooser = fileBox.Ready()) {
                // The whole path typed into the name field, then Save.
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), typed.c_str());
                gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
                return;
            }
            if (fileBox.Shown()) return;
            if (GtkWidget* box = ShownGtkWindow(GTK_TYPE_MESSAGE_DIALOG)) {
                gchar* text = nullptr;
                g_object_get(box, "text", &text, nullptr);
                boxes.push_back(text ? text : "");
                g_free(text);
                // The busy window of the publication, which stays above the others.
                for (wxWindow* window : wxTopLevelWindows)
                    if (ShowsText(window, "Publishing files to local...")) busyOverABox = true;
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                return;
            }
            auto* options = ShownWindow<ConvertMP4ToMP3Dlg>();
            if (!options || publishing) return;
            if (published) {
                // Publish was refused with a box: the dialog stays open, and is cancelled.
                if (!boxes.empty()) v7test::Click(options, ConvertMP4ToMP3Dlg::ID_CANCEL);
                return;
            }
            Step underWay(publishing);
            published = true;
            auto* mp3 =
                dynamic_cast<wxCheckBox*>(options->FindWindow(ConvertMP4ToMP3Dlg::ID_CREATE_MP3));
            ASSERT_NE(mp3, nullptr);
            EXPECT_TRUE(mp3->GetValue()) << "Create MP3, as general.ini has it";
            v7test::Click(options, ConvertMP4ToMP3Dlg::ID_PUBLISH);
        });
        Send(ID_MENU_PUBLISH_LOCAL);
    }
    fs::current_path(before);
    EXPECT_TRUE(published) << "the publication dialog opened";
    EXPECT_TRUE(m_prompts.asked.empty()) << m_prompts.asked.front();
    EXPECT_TRUE(m_boxes.shown.empty()) << m_boxes.shown.front();
    // The template's box, with nothing over it.
    EXPECT_EQ(boxes, std::vector<std::string>{
                         (program.Path() / "template" / "quorvane" / "images").string() + "/"});
    EXPECT_FALSE(busyOverABox) << "a busy window stood over the box";

    EXPECT_TRUE(fs::is_empty(current.Path())) << "nothing in the dialog's folder";
    const fs::path folder = typed.parent_path();
    for (const char* name :
         {"page.htm", "page.exe", "page_files/default.htm", "page_files/info.xml",
          "page_files/media/c1_left.mp4", "page_files/media/c1_right.mp4",
          "page_files/media/c2_1.mp4", "page_files/index/c1_1.jpg"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    // An MP3 for each chapter, named in the published description.
    wxXmlDocument published_info;
    ASSERT_TRUE(
        published_info.Load(wxString::FromUTF8((folder / "page_files" / "info.xml").string())));
    std::vector<std::string> mp3s;
    for (wxXmlNode* node = published_info.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetName() != "LocalPlayback") continue;
        for (wxXmlNode* chapter = node->GetChildren(); chapter; chapter = chapter->GetNext())
            for (wxXmlNode* field = chapter->GetChildren(); field; field = field->GetNext())
                if (field->GetName() == "MP3") mp3s.push_back(Utf8(field->GetNodeContent()));
    }
    ASSERT_EQ(mp3s.size(), 2u);
    EXPECT_NE(mp3s[0], mp3s[1]);
    for (const std::string& mp3 : mp3s) {
        EXPECT_TRUE(fs::is_regular_file(folder / "page_files" / mp3)) << mp3;
        EXPECT_GT(ProbedSeconds(folder / "page_files" / mp3), 2.5) << mp3;
    }
}

// What a user meets when the player's program folder lacks the page viewer (a build of the
// player alone once made it so) or the page's files folder cannot be made: the frame's box
// names the reason under its first line, and the player's log keeps the same line.
TEST_F(MenuPublishTest, ALocalPublicationThatFailsSaysWhyInItsBoxAndTheLog) {
    enum Fault { kNoViewer, kFilesFolderBlocked };
    const struct Case {
        const char* name;
        Fault fault;
        const char* reason;  // {program} and {target} stand for the two folders
    } cases[] = {
        {"a program folder without the viewer", kNoViewer,
         "The page viewer {program}/cdr/Sorbity is missing."},
        {"a file where the files folder goes", kFilesFolderBlocked,
         "The folder {target}/page_files cannot be made: Not a directory."},
    };
    // Without Create MP3, Publish in the publication dialog ends it at once.
    m_config.Write("general.ini",
                   "[Proxy]\r\nProxyUseType=0\r\n[Player]\r\nIsPublishMP3Local=0\r\n");
    OpenRecording(kShortSample);
    m_frame->GetNetworkPublishing().SetConfigDir(m_config.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player_test::TempFolder program;
        fs::create_directories(program.Path() / "template");
        fs::copy(fs::path(v7test::SourceDir()) / "template" / "quorvane",
                 program.Path() / "template" / "quorvane", fs::copy_options::recursive);
        if (c.fault != kNoViewer)
            player_test::WriteFile(program.Path() / "cdr" / "Sorbity", "#!/bin/sh\n");
        v7::common::SetProgramDir(program.Path().string());
        player_test::TempFolder target;
        if (c.fault == kFilesFolderBlocked)
            player_test::WriteFile(target.Path() / "page_files", "in the way");
        const std::string infoBefore = DiskInfo();
        m_prompts.asked.clear();
        {
            bool publishing = false;
            FileBoxAnswer fileBox;
            UserAtTheScreen user([&] {
                if (GtkWidget* chooser = fileBox.Ready()) {
                    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser),
                                                      (target.Path() / "page.htm").c_str());
                    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
                    return;
                }
                if (fileBox.Shown()) return;
                auto* options = ShownWindow<ConvertMP4ToMP3Dlg>();
                if (!options || publishing) return;
                Step underWay(publishing);
                v7test::Click(options, ConvertMP4ToMP3Dlg::ID_PUBLISH);
            });
            Send(ID_MENU_PUBLISH_LOCAL);
        }
        v7::common::SetProgramDir(std::string());
        std::string reason = c.reason;
        for (const auto& [name, folder] :
             {std::pair<std::string, fs::path>{"{program}", program.Path()},
              {"{target}", target.Path()}})
            for (size_t at = reason.find(name); at != std::string::npos; at = reason.find(name))
                reason.replace(at, name.size(), folder.string());
        EXPECT_EQ(m_prompts.asked,
                  std::vector<std::string>{"Message: Fail to publish to local disk.\n\n" + reason});
        std::ostringstream log;
        log << std::ifstream(player::LogFilePath()).rdbuf();
        EXPECT_NE(log.str().find(" publishing to local disk failed: " + reason + "\n"),
                  std::string::npos)
            << log.str();
        EXPECT_EQ(DiskInfo(), infoBefore) << "info.xml as it was";
        EXPECT_FALSE(fs::exists(WorkDir() / "infobak.xml"));
    }
}

}  // namespace
