// The recording notice and the conference-mode chooser on the run's display:
// the links, the player and the file manager started as argument vectors by
// stub programs in a program folder of the test's own, and the mode page in
// its web view answering through its title, with the proxy handed over once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "logic/core/conf_config.h"
#include "frame/dialogs/web_browser_win.h"
#include "frame/mode_change_wnd.h"
#include "popups/open_record_dlg.h"
#include "page_snapshot.h"
#include "popup_test_env.h"
#include "test_paths.h"
#include "test_proxies.h"
#include "test_server.h"
#include "v7_common/program_dir.h"
#include "web_browser_win_test_access.h"
#include "window_snapshot.h"
#include "test_temp.h"

namespace {

using page_test::SavePageSnapshot;
using popup_test::RunEvents;
using popup_test::RunEventsUntil;

// The proxy addresses the page windows gave their web views since the log had `since`
// characters, one per hand-over as their log lines tell them ("system" for none).
std::vector<std::string> ProxyHandOvers(size_t since) {
    const std::string log = popup_test::LogText();
    const std::string mark = "mode page proxy: ";
    std::vector<std::string> out;
    for (size_t at = log.find(mark, since); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        out.push_back(log.substr(start, log.find_first_of("\r\n", start) - start));
    }
    return out;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A program folder of the case's own with the mode page and stub programs that
// write their arguments, one per line, into a file named after them.
class ProgramFolderTest : public popup_test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        std::string pattern = v7test::RunTempPath("v7-md-record-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
        m_strSavedProgramDir = v7::common::GetProgramDir();
        std::filesystem::create_directories(m_strDir + "/html/mode");
        std::filesystem::copy_file(m_strSavedProgramDir + "/html/mode/default.htm",
                                   m_strDir + "/html/mode/default.htm");
        v7::common::SetProgramDir(m_strDir);
    }
    void TearDown() override {
        PopupTest::TearDown();
        v7::common::SetProgramDir(m_strSavedProgramDir);
        meetingdesk::ConfigHolder::Release();
        std::error_code ignored;
        std::filesystem::remove_all(m_strDir, ignored);
    }
    void Stub(const std::string& name) {
        const std::string path = m_strDir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << path << ".args.tmp\"\nmv \"" << path << ".args.tmp\" \"" << path
                            << ".args\"\n";
        ::chmod(path.c_str(), 0755);
    }
    std::vector<std::string> ArgsOf(const std::string& name) {
        const std::string path = m_strDir + "/" + name + ".args";
        EXPECT_TRUE(RunEventsUntil([&] { return std::filesystem::exists(path); }, 10000))
            << name << " not started";
        std::vector<std::string> args = Lines(path);
        std::filesystem::remove(path);
        return args;
    }
    std::string m_strDir;
    std::string m_strSavedProgramDir;
};

class RecordNoticeTest : public ProgramFolderTest {};

TEST_F(RecordNoticeTest, TheLinksStartThePlayerAndTheFileManagerByArgumentVector) {
    wxFrame* frame = MakeParent();
    auto* notice = new wxOpenRecordDlg();
    ASSERT_TRUE(notice->Create(frame, "Recording"));
    const std::string folder = m_strDir + "/My \"Rec\" files";
    std::filesystem::create_directories(folder);
    notice->SetRecordInfo("Weekly 1 'final'.zyph", wxString::FromUTF8(folder));
    // An empty folder keeps the one known.
    notice->SetRecordInfo("Weekly 1 'final'.zyph", "");
    EXPECT_EQ(notice->GetRecordPath(), wxString::FromUTF8(folder));
    notice->ShowLink(true, wxOpenRecordDlg::ID_OPEN_FILE);
    notice->ShowLink(false, wxOpenRecordDlg::ID_OPEN_FOLDER);
    notice->ShowLink(true, 4711);
    notice->Show(true);
    RunEvents(50);
    EXPECT_TRUE(notice->GetFileLink()->IsShown());
    EXPECT_FALSE(notice->GetFolderLink()->IsShown());
    EXPECT_TRUE(v7test::SaveWindowSnapshot(notice, popup_test::ScreenshotPath("record-notice")));

    Stub("player");
    Stub("xdg-open");
    notice->OpenRecord();
    EXPECT_EQ(ArgsOf("player"), std::vector<std::string>{folder + "/Weekly 1 'final'.zyph"});
    notice->OpenFolder();
    EXPECT_EQ(ArgsOf("xdg-open"), std::vector<std::string>{folder});
    // Without the player the folder is shown.
    std::filesystem::remove(m_strDir + "/player");
    notice->OpenRecord();
    EXPECT_EQ(ArgsOf("xdg-open"), std::vector<std::string>{folder});
}

TEST_F(RecordNoticeTest, NoFileOrFolderStartsNothing) {
    wxFrame* frame = MakeParent();
    auto* notice = new wxOpenRecordDlg();
    ASSERT_TRUE(notice->Create(frame, "Recording"));
    Stub("player");
    Stub("xdg-open");
    notice->OpenRecord();
    notice->OpenFolder();
    EXPECT_EQ(popup_test::TakeAssertions(),
              (std::vector<std::string>{"!file.IsEmpty()", "!m_curRecordPath.IsEmpty()"}));
    RunEvents(200);
    EXPECT_FALSE(std::filesystem::exists(m_strDir + "/player.args"));
    EXPECT_FALSE(std::filesystem::exists(m_strDir + "/xdg-open.args"));
}

// The chooser's parent: the menu commands that reach it.
class ModeParent : public wxFrame {
public:
    ModeParent() : wxFrame(nullptr, wxID_ANY, "Main", wxPoint(20, 20), wxSize(400, 300)) {
        Bind(wxEVT_COMMAND_MENU_SELECTED,
             [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    }
    std::vector<int> commands;
};

class ModeChooserTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        wxFMModeChange::ResetProxyHandOver();
        m_pParent = new ModeParent();
        m_pParent->Show();
    }
    wxFMModeChange* Chooser() {
        auto* chooser = new wxFMModeChange();
        EXPECT_TRUE(chooser->Create(m_pParent));
        wxWebView* view = chooser->GetBrowser()->GetWebView();
        EXPECT_TRUE(RunEventsUntil(
            [view] { return !view->IsBusy() && view->GetCurrentURL().Contains("mode"); }, 20000));
        return chooser;
    }
    // Shows the chooser and runs the page's script; true once it hid.
    bool Pick(wxFMModeChange* chooser, const wxString& script) {
        chooser->Show(true);
        RunEvents(100);
        chooser->GetBrowser()->RunScript(script);
        return RunEventsUntil([chooser] { return !chooser->IsShown(); }, 10000);
    }
    ModeParent* m_pParent = nullptr;
};

TEST_F(ModeChooserTest, APickedModeBecomesTheFrameCommand) {
    meetingdesk::ConfigHolder::Instance()->GetGeneral().SetProxyUseType(0);
    meetingdesk::ConfigHolder::Instance()->GetSession().SetConfMode(1);
    const size_t logBefore = popup_test::LogText().size();
    wxFMModeChange* chooser = Chooser();
    EXPECT_EQ(chooser->GetClientSize(), wxSize(1000, 600));
    chooser->Show(true);
    RunEvents(300);
    EXPECT_FALSE(m_pParent->IsEnabled()) << "the parent waits while the chooser is shown";
    // The page marks the mode it was told, also when it was told while it still loaded.
    wxWebView* view = chooser->GetBrowser()->GetWebView();
    EXPECT_TRUE(RunEventsUntil(
        [view] {
            wxString current;
            return view->RunScript("var c = document.querySelector('.mode.current'); c ? c.id : ''",
                                   &current) &&
                   current == "mode1";
        },
        10000));
    // The page shows its four modes: far more than the background's colour.
    EXPECT_GT(SavePageSnapshot(chooser->GetBrowser()->GetWebView(),
                               popup_test::ScreenshotPath("mode-page")),
              8u);
    chooser->Show(false);
    EXPECT_TRUE(m_pParent->IsEnabled());

    struct Case {
        int mode;
        int command;
    };
    for (const Case c : {Case{0, 11000}, Case{1, 11002}, Case{3, 11004}, Case{4, 11003}}) {
        m_pParent->commands.clear();
        ASSERT_TRUE(
            Pick(chooser, wxString::Format("document.getElementById('mode%d').click()", c.mode)))
            << c.mode;
        RunEvents(50);
        EXPECT_EQ(m_pParent->commands, std::vector<int>{c.command}) << c.mode;
    }
    // Mode 2 does not exist: no command, and the chooser hides all the same.
    m_pParent->commands.clear();
    ASSERT_TRUE(Pick(chooser, "document.title = 'ChangeConfMode,2'"));
    RunEvents(100);
    EXPECT_TRUE(m_pParent->commands.empty());
    // Showing tells the page the mode; every command title was reset.
    const std::vector<wxString>& scripts =
        CWebBrowserWinTestAccess::Scripts(*chooser->GetBrowser());
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "SetConfMode(\"1\")"), scripts.end());
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "ResetTitle()"), scripts.end());
    EXPECT_TRUE(ProxyHandOvers(logBefore).empty()) << "no proxy for use type 0";
}

TEST_F(ModeChooserTest, TheProxyIsHandedOverOnceAndItsPasswordOnlyAsCredentials) {
    const std::string password = "pa55 \"word\"";
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    for (int type : {1, 2}) {
        wxFMModeChange::ResetProxyHandOver();
        general.SetProxyUseType(type);
        general.SetProxyServer("proxy.example");
        general.SetProxyPort(3128);
        general.SetProxyUserName("ada");
        general.SetProxyPassword(wxString::FromUTF8(ScramblePassword(password)));
        const std::string logBefore = popup_test::LogText();
        wxFMModeChange* first = Chooser();
        first->Show(true);
        RunEvents(50);
        first->Show(false);
        first->Show(true);
        RunEvents(50);
        first->Show(false);
        CWebBrowserWin* browser = first->GetBrowser();
        EXPECT_EQ(ProxyHandOvers(logBefore.size()),
                  std::vector<std::string>{"http://proxy.example:3128"})
            << type;
        EXPECT_TRUE(CWebBrowserWinTestAccess::HasProxyCredentials(*browser));
        for (const wxString& script : CWebBrowserWinTestAccess::Scripts(*browser))
            EXPECT_EQ(script.utf8_string().find("pa55"), std::string::npos) << script;
        // Another chooser of the same run is not given it again.
        const size_t logAfterFirst = popup_test::LogText().size();
        wxFMModeChange* second = Chooser();
        second->Show(true);
        RunEvents(50);
        second->Show(false);
        EXPECT_TRUE(ProxyHandOvers(logAfterFirst).empty());
        EXPECT_TRUE(wxFMModeChange::WasProxyHandedOver());
        const std::string log = popup_test::LogText();
        EXPECT_EQ(log.find("pa55"), std::string::npos);
        EXPECT_EQ(log.find("pa55", logBefore.size()), std::string::npos);
        first->Destroy();
        second->Destroy();
        RunEvents(50);
    }
}

TEST_F(ModeChooserTest, NoProxyIsHandedOverForOtherProxyUseTypes) {
    meetingdesk::CGeneralConfig& general = meetingdesk::ConfigHolder::Instance()->GetGeneral();
    for (int type : {0, 3}) {
        wxFMModeChange::ResetProxyHandOver();
        general.SetProxyUseType(type);
        general.SetProxyServer("proxy.example");
        general.SetProxyPort(3128);
        general.SetProxyUserName("ada");
        general.SetProxyPassword(wxString::FromUTF8(ScramblePassword("secret")));
        const size_t logBefore = popup_test::LogText().size();
        wxFMModeChange* chooser = Chooser();
        chooser->Show(true);
        RunEvents(50);
        chooser->Show(false);
        // Neither an address nor credentials: nothing was handed over.
        EXPECT_TRUE(ProxyHandOvers(logBefore).empty()) << type;
        EXPECT_FALSE(CWebBrowserWinTestAccess::HasProxyCredentials(*chooser->GetBrowser())) << type;
        EXPECT_FALSE(wxFMModeChange::WasProxyHandedOver()) << type;
        chooser->Destroy();
        RunEvents(50);
    }
}

// The page's own transfers through an authenticating proxy on loopback: the
// credentials answer the proxy's request for them. (The web engine keeps the
// credentials of its network session for the whole process, so one run shows
// one answer.)
TEST_F(ModeChooserTest, TheProxysCredentialsAnswerItsRequestForThem) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start("ada", "pa55word")) << proxy.Error();
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_TRUE(server.Script(R"({"path": "/page", "content_type": "text/html",
                                  "body": "<html><head><title>Proxied</title></head><body>page</body></html>"})"));
    auto* browser = new CWebBrowserWin(m_pParent, wxID_ANY, wxEmptyString);
    browser->SetProxy("127.0.0.1", "ada", "pa55word", proxy.Port());
    wxWebView* view = browser->GetWebView();
    view->LoadURL(wxString::FromUTF8(server.Url("/page")));
    EXPECT_TRUE(RunEventsUntil([view] { return view->GetCurrentTitle() == "Proxied"; }, 20000));
    EXPECT_EQ(server.Count("/page"), 1);
    // The proxy carried it: the request without credentials and the one with them.
    EXPECT_GE(proxy.RequestCount(), 1);
    for (const wxString& script : CWebBrowserWinTestAccess::Scripts(*browser))
        EXPECT_EQ(script.utf8_string().find("pa55word"), std::string::npos) << script;
    EXPECT_EQ(popup_test::LogText().find("pa55word"), std::string::npos);
    browser->Destroy();
    RunEvents(50);
}

// The proxy's address from the settings: only its host and port, whatever else was typed
// with it, and no credentials typed with the host in the log.
TEST_F(ModeChooserTest, TheProxyAddressIsTheHostAlone) {
    const struct {
        const char* server;
        const char* uri;
    } cases[] = {
        {"proxy.test", "http://proxy.test:8080"},
        {"user:s3cret@proxy.test", "http://proxy.test:8080"},
        {"http://user:s3cret@proxy.test/path", "http://proxy.test:8080"},
        {"", ""},  // none: the system's
    };
    auto* browser = new CWebBrowserWin(m_pParent, wxID_ANY, wxEmptyString);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        const size_t logBefore = popup_test::LogText().size();
        browser->SetProxy(c.server, "ada", "pa55word", 8080);
        EXPECT_EQ(ProxyHandOvers(logBefore), std::vector<std::string>{*c.uri ? c.uri : "system"});
    }
    EXPECT_EQ(popup_test::LogText().find("s3cret"), std::string::npos);
    browser->Destroy();
    RunEvents(50);
}

// The title channel: commands split at "|", fields at ",", with their escapes.
class TitleProbe : public CWebBrowserWin {
public:
    explicit TitleProbe(wxWindow* parent) : CWebBrowserWin(parent, 18300, wxEmptyString) {}
    wxString OnPageCommand(const wxString& command, const std::vector<wxString>& fields) override {
        std::vector<std::string> entry{command.utf8_string()};
        for (const wxString& field : fields) entry.push_back(field.utf8_string());
        commands.push_back(entry);
        return "ok";
    }
    std::vector<std::vector<std::string>> commands;
};

TEST_F(ModeChooserTest, ATitleSplitsIntoCommandsAndFields) {
    auto* probe = new TitleProbe(m_pParent);
    using Commands = std::vector<std::vector<std::string>>;
    probe->ProcessPageTitle("A,1,2|B");
    probe->ProcessPageTitle("X,a!@#2b!@#1c");
    probe->ProcessPageTitle("@@@");
    EXPECT_EQ(probe->commands, (Commands{{"A", "1", "2"}, {"B"}, {"X", "a,b|c"}}));
    const std::vector<wxString>& scripts = CWebBrowserWinTestAccess::Scripts(*probe);
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "ResetTitle()"), 2);
}

}  // namespace
