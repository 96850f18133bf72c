// The page window on WebKitGTK under the run's display: the title channel and
// the command dispatcher (with a parent that records the page events and key
// events it gets), the participant calls, the language texts, the poll
// page's import and export, and the program's own pages answering through
// their titles, with screenshots of the file and poll pages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/dialogs/web_browser_win.h"
#include "page_snapshot.h"
#include "page_transfers_test_access.h"
#include "web_browser_win_test_access.h"
#include "popup_test_env.h"
#include "test_server.h"
#include "v7_common/program_dir.h"
#include "test_temp.h"

namespace {

using popup_test::RunEvents;
using popup_test::RunEventsUntil;

std::string U8(const wxString& text) { return text.utf8_string(); }

// File choices and message boxes, answered by the test.
class FakeDialogs : public IPageDialogs {
public:
    std::vector<wxString> ChooseFiles(wxWindow*) override { return files; }
    wxString ChoosePollFile(wxWindow*) override { return pollFile; }
    wxString ChooseExportFile(wxWindow*, const wxString& defaultName) override {
        exportNames.push_back(U8(defaultName));
        return exportFile;
    }
    void ShowMessage(wxWindow*, const wxString& text, const wxString& caption, long) override {
        messages.push_back(U8(caption) + ": " + U8(text));
    }
    std::vector<wxString> files;
    wxString pollFile;
    wxString exportFile;
    std::vector<std::string> exportNames;
    std::vector<std::string> messages;
};

// The window's parent: the page events and key events that reach it.
class RecordingParent : public wxFrame {
public:
    RecordingParent() : wxFrame(nullptr, wxID_ANY, "Pages", wxPoint(30, 30), wxSize(900, 620)) {
        Bind(wxEVT_WEBBROWSERWIN, [this](wxWebBrowserWinEvent& event) {
            events.push_back(std::to_string(event.GetInt()) + "/" +
                             std::to_string(event.GetArgument()) +
                             (event.GetString().empty() ? "" : " " + U8(event.GetString())));
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            keys.push_back("down " + std::to_string(event.GetKeyCode()));
        });
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            keys.push_back("up " + std::to_string(event.GetKeyCode()));
        });
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
    std::vector<std::string> keys;
};

// A page window that also records the commands it runs.
class ProbeWin : public CWebBrowserWin {
public:
    explicit ProbeWin(wxWindow* parent) : CWebBrowserWin(parent, 14500, wxEmptyString) {}
    wxString OnPageCommand(const wxString& command, const std::vector<wxString>& fields) override {
        std::string entry = U8(command);
        for (const wxString& field : fields) entry += "[" + U8(field) + "]";
        commands.push_back(entry);
        return CWebBrowserWin::OnPageCommand(command, fields);
    }
    std::vector<std::string> TakeCommands() {
        std::vector<std::string> out;
        out.swap(commands);
        return out;
    }
    std::vector<std::string> commands;
};

class PageWindowTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        std::string pattern = v7test::RunTempPath("v7-md-pages-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
        m_strSavedProgramDir = v7::common::GetProgramDir();
        std::filesystem::copy(m_strSavedProgramDir + "/html", m_strDir + "/html",
                              std::filesystem::copy_options::recursive);
        v7::common::SetProgramDir(m_strDir);
        CWebBrowserWin::SetPageDialogs(&m_dialogs);
        m_pParent = new RecordingParent();
        m_pParent->Show();
        m_pWin = new ProbeWin(m_pParent);
        m_pWin->SetSize(m_pParent->GetClientSize());
    }
    void TearDown() override {
        m_pParent->Destroy();
        RunEvents(50);
        CWebBrowserWin::SetPageDialogs(nullptr);
        v7::common::SetProgramDir(m_strSavedProgramDir);
        std::error_code ignored;
        std::filesystem::remove_all(m_strDir, ignored);
        PopupTest::TearDown();
    }
    // The calls made since the last look.
    std::vector<std::string> Scripts() {
        std::vector<std::string> out;
        const std::vector<wxString>& all = CWebBrowserWinTestAccess::Scripts(*m_pWin);
        for (size_t i = m_nSeen; i < all.size(); ++i) out.push_back(U8(all[i]));
        m_nSeen = all.size();
        return out;
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Loads one of our pages and waits for its loaded command.
    bool LoadOurPage(int kind, const char* loaded) {
        m_pWin->LoadPage(kind);
        return RunEventsUntil(
            [&] {
                return std::find(m_pWin->commands.begin(), m_pWin->commands.end(), loaded) !=
                       m_pWin->commands.end();
            },
            30000);
    }
    bool Echoed(const std::string& script, std::string& field) {
        m_pWin->TakeCommands();
        m_pWin->RunScript(script);
        const bool came = RunEventsUntil([&] { return !m_pWin->commands.empty(); }, 20000);
        if (came) field = m_pWin->commands.front();
        return came;
    }

    FakeDialogs m_dialogs;
    RecordingParent* m_pParent = nullptr;
    ProbeWin* m_pWin = nullptr;
    std::string m_strDir;
    std::string m_strSavedProgramDir;
    size_t m_nSeen = 0;
};

TEST_F(PageWindowTest, TheTitleProtocol) {
    const struct {
        const char* title;
        bool reset;
        std::vector<std::string> commands;
    } cases[] = {
        {"A,1,2|B", true, {"A[1][2]", "B"}},
        {"X,a!@#2b!@#1c", true, {"X[a,b|c]"}},
        {"A||B|", true, {"A", "", "B"}},
        {"LoadLangMsg,none.txt", false, {"LoadLangMsg[none.txt]"}},
        {"StartPageLoaded", false, {"StartPageLoaded"}},
        {"filepageloaded", false, {"filepageloaded"}},
        {"PollPageLoaded", false, {"PollPageLoaded"}},
        {"GetPollListResponse,", false, {"GetPollListResponse[]"}},
        {"GetPollListResponse", true, {"GetPollListResponse"}},
        {"@@@", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        m_pWin->ProcessPageTitle(c.title);
        const std::vector<std::string> scripts = Scripts();
        EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "ResetTitle()"), c.reset ? 1 : 0)
            << c.title;
        if (c.reset) {
            EXPECT_EQ(scripts.front(), "ResetTitle()") << c.title;
        }
        EXPECT_EQ(m_pWin->TakeCommands(), c.commands) << c.title;
    }
}

TEST_F(PageWindowTest, TheDispatcherPostsOneKindPerCommand) {
    const struct {
        const char* title;
        const char* posted;  // nullptr: nothing
    } cases[] = {
        {"changeconfmode,3", "28/3"},
        {"ChangeConfMode", "28/0"},
        {"OpenSlide,abc", "3/0"},
        {"OpenSlide,12", "3/12"},
        {"ShowStartPanel", "1/0"},
        {"ShowSlidePanel", "2/0"},
        {"ShowScreenPanel", "4/0"},
        {"StartScreenShare", "5/0"},
        {"ShowSecondaryVideoPanel", "6/0"},
        {"OpenSecondaryVideo", "7/0"},
        {"ShowFilePanel", "8/0"},
        {"OpenSendfile", "9/0"},
        {"ShowPollPanel", "20/0"},
        {"NewPoll", "21/0"},
        {"ImportPoll", "22/0"},
        {"MessageBox,hello", "24/0 hello"},
        {"MessageBox", "0/0"},
        {"OpenSecondaryDevice", "27/0"},
        {"Foo", "0/0"},
        {"LoadLangMsg,none.txt", "0/0"},
        {"LoadLangMsg", nullptr},
        {"StartPageLoaded", nullptr},
        {"CancelAllUploadFile", nullptr},
        {"GetPollListResponse", nullptr},
        {"ExportPoll,a,b", nullptr},
        {"DOCUMENT_KEY,1", nullptr},
    };
    for (const auto& c : cases) {
        m_pWin->ProcessPageTitle(c.title);
        RunEvents(20);
        EXPECT_EQ(m_pParent->Take(),
                  c.posted ? std::vector<std::string>{c.posted} : std::vector<std::string>{})
            << c.title;
    }
    EXPECT_TRUE(m_dialogs.exportNames.empty());
}

TEST_F(PageWindowTest, BrowseFileSendsAtMostTwentyFiles) {
    for (int i = 0; i < 21; ++i) m_dialogs.files.push_back(wxString::Format("/tmp/f%d 'x'.txt", i));
    m_pWin->ProcessPageTitle("BrowseFile");
    EXPECT_EQ(Scripts().size(), 1u);  // the reset only
    EXPECT_EQ(
        m_dialogs.messages,
        std::vector<std::string>{"Send File: The number of selected files must be less than 20"});
    m_dialogs.files.pop_back();
    m_pWin->ProcessPageTitle("BrowseFile");
    const std::vector<std::string> scripts = Scripts();
    ASSERT_EQ(scripts.size(), 21u);
    EXPECT_EQ(scripts[1], "AddFile('/tmp/f0 \\'x\\'.txt');");
    EXPECT_EQ(scripts[20], "AddFile('/tmp/f19 \\'x\\'.txt');");
    EXPECT_EQ(m_dialogs.messages.size(), 1u);
}

TEST_F(PageWindowTest, LanguageTextsComeOnlyFromTheHtmlFolder) {
    Write(m_strDir + "/html/en.txt", "a=\"One\"\r\nb=Two\nc=3");
    Write(m_strDir + "/secret.txt", "secret");
    m_pWin->ProcessPageTitle("LoadLangMsg,en.txt");
    EXPECT_EQ(Scripts(),
              std::vector<std::string>{"LoadLangMsgResponse(\"a=\\\"One\\\"b=Two\\nc=3\");"});
    for (const char* name :
         {"../../etc/passwd", "../secret.txt", "/etc/passwd", "..", "start/../../secret.txt"}) {
        m_pWin->ProcessPageTitle(wxString("LoadLangMsg,") + name);
        EXPECT_TRUE(Scripts().empty()) << name;
    }
    RunEvents(20);
    EXPECT_EQ(m_pParent->Take().size(), 6u);  // each still reaches the parent as kind 0
}

TEST_F(PageWindowTest, DocumentKeysAreShownAndForwarded) {
    m_pWin->ProcessPageTitle("DOCUMENT_KEY,1,65");
    m_pWin->ProcessPageTitle("DOCUMENT_KEY,0,66");
    RunEvents(50);
    EXPECT_EQ(m_dialogs.messages, (std::vector<std::string>{"Message: keydown", "Message: keyup"}));
    EXPECT_EQ(m_pParent->keys, (std::vector<std::string>{"down 65", "up 66"}));
}

TEST_F(PageWindowTest, ParticipantsWaitForTheFilePage) {
    for (int i = 1; i <= 120; ++i) m_pWin->AddParticipant(i, "guest", "guest", "p");
    m_pWin->AddParticipant(70000, "guest", "guest", "far");
    EXPECT_TRUE(m_pWin->RemoveParticipant(4464));
    EXPECT_FALSE(m_pWin->RemoveParticipant(999));
    EXPECT_TRUE(Scripts().empty());
    m_pWin->ProcessPageTitle("FilePageLoaded");
    std::vector<std::string> scripts = Scripts();
    ASSERT_EQ(scripts.size(), 14u);  // eleven session calls, three batches
    EXPECT_EQ(scripts[0], "Init(\"en-us\")");
    for (int batch = 1; batch <= 3; ++batch)
        EXPECT_NE(scripts[10 + batch].find(", " + std::to_string(batch) + ", 3)"),
                  std::string::npos);
    // Ready: straight to the page. Own id 0 is left out of a replacement.
    m_pWin->AddParticipant(70000, "guest", "guest", "n");
    m_pWin->RemoveParticipant(70000);
    m_pWin->ReplaceParticipants({{0, "me"}, {3, "a|b"}, {9, "c"}});
    m_pWin->ShowConfModeButton(true);
    m_pWin->SetPanelEnable(2, false, 7);
    m_pWin->SetHostRight(true);
    m_pWin->SetPresenterRight(false);
    EXPECT_EQ(
        Scripts(),
        (std::vector<std::string>{
            "AddParticipant(\"70000\", \"guest\", \"guest\", \"n\");",
            "RemoveParticipant(\"4464\");", "UpdateParticipantList(\"3|9\", \"a!@#b|c\", 1, 1)",
            "ShowConfModeButton(\"1\")", "setPanelEnable(\"5\", \"0\", \"-1\");",
            "setPanelEnable(\"2\", \"1\", \"7\");", "host_right(1)", "presenter_right(\"0\")"}));
}

TEST_F(PageWindowTest, AClearedListSendsNothingOnLoad) {
    m_pWin->AddParticipant(1, "guest", "guest", "a");
    m_pWin->ClearParticipant();
    m_pWin->ProcessPageTitle("FilePageLoaded");
    EXPECT_EQ(Scripts().size(), 11u);
}

TEST_F(PageWindowTest, ARefreshedPollListReachesThePageFromATimer) {
    m_pWin->RefreshPollList(3);
    EXPECT_TRUE(Scripts().empty());
    ASSERT_TRUE(
        RunEventsUntil([&] { return !CWebBrowserWinTestAccess::Scripts(*m_pWin).empty(); }, 10000));
    EXPECT_EQ(Scripts(), std::vector<std::string>{"RefreshPollList('3');"});
}

TEST_F(PageWindowTest, PollFilesAreImportedAndResultsExported) {
    m_dialogs.pollFile = wxString::FromUTF8(m_strDir + "/short.pol");
    Write(m_strDir + "/short.pol", "ab");
    m_pWin->ProcessPageTitle("ImportPollList");
    EXPECT_EQ(Scripts().size(), 1u);  // the reset only
    Write(m_strDir + "/lines.pol", "<poll q=\"1\">\r\n<a/>\r\n</poll>");
    m_dialogs.pollFile = wxString::FromUTF8(m_strDir + "/lines.pol");
    m_pWin->ProcessPageTitle("ImportPollList");
    EXPECT_EQ(Scripts().back(), "ImportPollListResponse(\"<poll q=\\\"1\\\"><a/><\\/poll>\");");
    m_dialogs.pollFile = wxString::FromUTF8(m_strDir + "/missing.pol");
    m_pWin->ProcessPageTitle("ImportPollList");
    EXPECT_EQ(m_dialogs.messages, std::vector<std::string>{"Message: Failed to open file " +
                                                           m_strDir + "/missing.pol"});
    m_dialogs.messages.clear();

    v7test::TempDir root;
    root.Write("tpl.htm",
               "\xEF\xBB\xBF<title>[Page Title]</title><h1>[Page Title]</h1>[Poll List]");
    v7test::TestServer server({root.Path(), false, {}});
    ASSERT_TRUE(server.Start()) << server.Error();
    m_pWin->SetServer(wxString::Format("127.0.0.1:%d", server.Port()));
    const std::string out = m_strDir + "/exportpoll.htm";
    m_dialogs.exportFile = wxString::FromUTF8(out);
    m_pWin->ProcessPageTitle(
        wxString::FromUTF8("ExportPoll,T\xC3\xA9,L!@#2M," + server.Url("/tpl.htm")));
    std::ifstream in(out, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "\xEF\xBB\xBF<title>T\xC3\xA9</title><h1>T\xC3\xA9</h1>L,M");
    // A template that is not there: the error, and no file.
    std::filesystem::remove(out);
    m_pWin->ProcessPageTitle("ExportPollAll,T,L," + server.Url("/none.htm"));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(m_dialogs.messages,
              std::vector<std::string>{"Message: Failed to get the export template"});
    EXPECT_EQ(m_dialogs.exportNames,
              (std::vector<std::string>{"exportpoll.htm", "exportpollall.htm"}));
    // Another host is never asked.
    m_pWin->ProcessPageTitle("ExportPoll,T,L,http://127.0.0.2:" + std::to_string(server.Port()) +
                             "/tpl.htm");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(server.Count("/tpl.htm"), 1);
}

// Each web view starts a web process of its own: a window makes its view with its first page.
TEST_F(PageWindowTest, TheWebViewComesWithTheFirstPage) {
    auto* win = new CWebBrowserWin(m_pParent, wxID_ANY, wxEmptyString);
    win->LoadPage(CWebBrowserWin::kPageNone);
    win->RunScript("SetConfMode(\"1\")");
    win->Reload();
    EXPECT_FALSE(win->ShowsLocalPage());
    EXPECT_TRUE(win->GetChildren().empty());
    EXPECT_EQ(CWebBrowserWinTestAccess::Scripts(*win).size(), 1u)
        << "kept, though no page takes it";
    win->LoadURL("about:blank");
    ASSERT_EQ(win->GetChildren().size(), 1u);
    wxWebView* view = win->GetWebView();
    EXPECT_EQ(win->GetChildren().front(), view);
    win->LoadURL("about:blank#again");
    EXPECT_EQ(win->GetChildren().size(), 1u);
    EXPECT_EQ(win->GetWebView(), view);
    win->Destroy();
}

TEST_F(PageWindowTest, PageKindsAndThePollLoop) {
    m_pWin->LoadPage(4);
    EXPECT_EQ(m_pWin->GetPageKind(), 4);
    RunEvents(200);
    EXPECT_EQ(U8(m_pWin->GetWebView()->GetCurrentURL()), "about:blank");
    for (int i = 0; i < 3; ++i) m_pWin->LoadPage(CWebBrowserWin::kPagePoll);
    EXPECT_TRUE(m_pWin->Polls().LoopRunning());
    EXPECT_EQ(m_pWin->Polls().LoopThreads(), 1u);
    EXPECT_EQ(CWebBrowserWinTestAccess::PageLoads(*m_pWin, CWebBrowserWin::kPagePoll), 3);
    // The window's end stops the loop with it.
    m_pParent->Destroy();
    m_pParent = new RecordingParent();
}

// ---- The pages on WebKitGTK --------------------------------------------------------------------

TEST_F(PageWindowTest, NamesArriveIntactInTheRealPage) {
    ASSERT_TRUE(LoadOurPage(CWebBrowserWin::kPageFile, "FilePageLoaded"));
    ASSERT_TRUE(m_pWin->IsPageReady());
    const std::vector<std::string> names = {"Quote \" here",
                                            "Apo ' here",
                                            "Back \\ slash",
                                            "</script><b>x</b>",
                                            "Line\xE2\x80\xA8"
                                            "sep",
                                            "Comma, and | bar"};
    for (size_t i = 0; i < names.size(); ++i) {
        m_pWin->AddParticipant(static_cast<int>(i + 1), "guest", "guest",
                               wxString::FromUTF8(names[i]));
        std::string echo;
        ASSERT_TRUE(
            Echoed("Send('Echo,' + Esc(ParticipantName(" + std::to_string(i + 1) + ")))", echo))
            << names[i];
        EXPECT_EQ(echo, "Echo[" + names[i] + "]");
    }
}

TEST_F(PageWindowTest, APageFromElsewhereGivesNoCommand) {
    v7test::TempDir root;
    root.Write(
        "page.htm",
        "<html><head><title>ChangeConfMode,3</title></head><body>"
        "<script>setTimeout(function () { document.title = 'ShowStartPanel'; }, 300);</script>"
        "</body></html>");
    v7test::TestServer server({root.Path(), false, {}});
    ASSERT_TRUE(server.Start()) << server.Error();
    m_pWin->LoadURL(server.Url("/page.htm"));
    ASSERT_TRUE(RunEventsUntil(
        [&] { return U8(m_pWin->GetWebView()->GetCurrentTitle()) == "ShowStartPanel"; }, 30000));
    RunEvents(300);
    EXPECT_TRUE(m_pWin->commands.empty());
    EXPECT_TRUE(m_pParent->Take().empty());
    // Our own page, the same commands: dispatched; "Help" and "Welcome to" are not.
    ASSERT_TRUE(LoadOurPage(CWebBrowserWin::kPageStart, "StartPageLoaded"));
    std::string echo;
    for (const char* title : {"Help", "Welcome to the meeting"}) {
        m_pWin->TakeCommands();
        m_pWin->RunScript(wxString("document.title = '") + title + "'");
        RunEvents(300);
        EXPECT_TRUE(m_pWin->commands.empty()) << title;
    }
    ASSERT_TRUE(Echoed("Send('ChangeConfMode,3')", echo));
    EXPECT_EQ(echo, "ChangeConfMode[3]");
    RunEvents(50);
    EXPECT_EQ(m_pParent->Take().back(), "28/3");
}

TEST_F(PageWindowTest, TheFilePageWithTwoUploadsInProgress) {
    ASSERT_TRUE(LoadOurPage(CWebBrowserWin::kPageFile, "FilePageLoaded"));
    m_pWin->ReplaceParticipants({{3, "Ada Lovelace"}, {9, "Grace Hopper"}, {12, "Alan Turing"}});
    m_pWin->AddFile(wxString::FromUTF8(m_strDir + "/minutes.odt"));
    m_pWin->AddFile(wxString::FromUTF8(m_strDir + "/slides.odp"));
    m_pWin->RunScript(
        "UpdateUploadFileProgress('1','1000','350');UpdateUploadFileProgress('2','4000','3000');");
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return std::count_if(
                       m_pWin->commands.begin(), m_pWin->commands.end(),
                       [](const std::string& c) { return c.rfind("AddUploadFile[", 0) == 0; }) == 2;
        },
        20000));
    // Not picked in this window: the page asked, nothing was queued.
    EXPECT_TRUE(meetingdesk::PageTransfersTestAccess::Uploads(m_pWin->Transfers()).empty());
    RunEvents(300);
    EXPECT_GT(
        page_test::SavePageSnapshot(m_pWin->GetWebView(), popup_test::ScreenshotPath("file-page")),
        8u);
}

TEST_F(PageWindowTest, ThePollPage) {
    m_pWin->SetServer("127.0.0.1:1");
    m_pWin->SetPresenter(true);
    ASSERT_TRUE(LoadOurPage(CWebBrowserWin::kPagePoll, "PollPageLoaded"));
    // Its first request: the poll list, from the service of the session.
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            return std::any_of(
                m_pWin->commands.begin(), m_pWin->commands.end(), [](const std::string& c) {
                    return c.rfind(
                               "GetPollListResponse[http://127.0.0.1:1/morvanex-idm/v7/polling/",
                               0) == 0;
                });
        },
        20000));
    m_pWin->RunScript(
        "GetPollListResponse('[{\"id\":17,\"title\":\"Lunch?\",\"state\":\"open\",\"votes\":4},"
        "{\"id\":23,\"title\":\"Next meeting\",\"state\":\"closed\",\"votes\":9}]');"
        "MsgBox('Network is unavailable');");
    RunEvents(300);
    EXPECT_GT(
        page_test::SavePageSnapshot(m_pWin->GetWebView(), popup_test::ScreenshotPath("poll-page")),
        8u);
}

}  // namespace
