// The connection window: its coloured, time-stamped lines measured on the
// screen, the rewritten waiting line, lines while hidden, a second start while
// one runs, and its proxy step against the stand-in server and tinyproxy
// (the proxy dialog answered by the test, an auto-configuration script naming
// two proxies).

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "frame/conn_info_wnd.h"
#include "conn_server_script.h"
#include "logic/core/conf_config.h"
#include "frame/dialogs/host_login_dialog.h"
#include "net/http/http_curl.h"
#include "opr/opr_request.h"
#include "popup_test_env.h"
#include "popups/session_info_wnd.h"
#include "test_proxies.h"
#include "test_server.h"
#include "logic/conf_ui_model_mediator.h"
#include "window_grab.h"
#include "window_snapshot.h"

namespace {

// Each test drives a real connection window against a scripted local server and turns the event
// loop by hand, so what a run sends to the window is handled while the test pumps events or waits
// inside a call. The fixture rebuilds the configuration singletons over a temporary directory
// before each test, and tests then change the general settings in place to choose the proxy route.
// Proxy requests arrive at the window's parent frame, so a test that wants a different answer
// moves the window under another frame with its own handler. Results are read from three places:
// the window's log text, the settings in memory and general.ini on disk.
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

// The server is shared by the whole suite and reset in SetUp, while the windows and the temporary
// directory belong to one test. The windows are given up through Destroy, not delete.
class ConnWindowTest : public popup_test::PopupTest {
protected:
    static void SetUpTestSuite() {
        s_server = new v7test::TestServer();
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        PopupTest::SetUp();
        ASSERT_TRUE(s_server->Reset());
        meetingdesk::SetOprProtocolType(0);
        // This state is not held by the window: tests that start a second run call this again
        // before it.
        ResetConnSequenceState();
        m_strDir = wxFileName::CreateTempFileName("v7-md-connwnd").utf8_string();
        // CreateTempFileName leaves an empty file behind; it has to go before a directory can take
        // the same name.
        wxRemoveFile(wxString::FromUTF8(m_strDir));
        wxFileName::Mkdir(wxString::FromUTF8(m_strDir), 0700, wxPATH_MKDIR_FULL);
        // Released before the first Instance call, so that no setting of an earlier test survives
        // into this holder.
        meetingdesk::ConfigHolder::Release();
        const std::string path = m_strDir + "/session.ini";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Open and Read need it.
        std::ofstream(path)
            << "[Room]\nSessionID=room-5\nClientID=1001\nHostID=H1\nClientDisplayName=Ada\nServer="
            << Address() << "\n[Properties]\nConfMode=1\n";
        meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
        ASSERT_TRUE(holder->GetSession().Open(wxString::FromUTF8(path)));
        ASSERT_TRUE(holder->GetSession().Read());
        holder->GetGeneral().SetFilePath(wxString::FromUTF8(m_strDir + "/general.ini"));
        // The starting point is type 0; proxy tests switch to 2 for a typed host and port, or to 1
        // for the system's proxy.
        holder->GetGeneral().SetProxyUseType(0);
        m_pFrame = MakeParent();
        m_pLog = new wxSessionInfoWnd(m_pFrame, nullptr);
        m_pWnd = new wxConnInfoWnd();
        ASSERT_TRUE(m_pWnd->Create(m_pFrame));
        // Runs begin at once unless a test sets a longer delay to hold one back.
        m_pWnd->SetStartDelay(std::chrono::milliseconds(0));
    }
    void TearDown() override {
        // gtest calls TearDown even when an ASSERT ended SetUp early, so both window pointers may
        // still be null here.
        if (m_pWnd) {
            // The run is stopped while its window still exists; destroying first would leave it
            // reporting to a dead window.
            m_pWnd->StopConnect();
            m_pWnd->Destroy();
        }
        if (m_pLog) m_pLog->Destroy();
        // Destroy may only queue a top-level window for deletion. These events let it happen
        // before the singletons below are released.
        popup_test::RunEvents(50);
        ClearPendingConnRequests();
        ConfUIModelMediator::Release();
        meetingdesk::ConfigHolder::Release();
        wxFileName::Rmdir(wxString::FromUTF8(m_strDir), wxPATH_RMDIR_RECURSIVE);
        PopupTest::TearDown();
    }
    static std::string Address() { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    wxString Log() const { return m_pWnd->GetLogControl()->GetValue(); }

    static inline v7test::TestServer* s_server = nullptr;
    std::string m_strDir;
    wxFrame* m_pFrame = nullptr;
    wxSessionInfoWnd* m_pLog = nullptr;
    wxConnInfoWnd* m_pWnd = nullptr;
};

// Whether some pixel of the grab is within a few steps of the colour.
bool HasColour(const v7test::ScreenGrab& grab, const wxColour& colour) {
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            const uint8_t* p = grab.At(x, y);
            // The bytes widen to int, so the differences may be negative. A channel of 128 accepts
            // 120 to 136, which absorbs small drawing differences yet keeps green (0,128,0) apart
            // from olive (128,128,0).
            if (std::abs(p[0] - colour.Red()) <= 8 && std::abs(p[1] - colour.Green()) <= 8 &&
                std::abs(p[2] - colour.Blue()) <= 8)
                return true;
        }
    return false;
}

TEST_F(ConnWindowTest, TheLinesAreColouredByTheirTypeWithABlueTime) {
    m_pWnd->Show(true);
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return m_pWnd->IsShownOnScreen(); }, 5000));
    // Long runs of one letter, so that each colour fills many pixels.
    const char* texts[] = {"WWWWWWWW black", "WWWWWWWW green", "WWWWWWWW olive", "WWWWWWWW red",
                           "WWWWWWWW failure"};
    for (int type = 0; type <= 4; ++type) m_pWnd->AddLog(wxString::FromUTF8(texts[type]), type);
    for (int type = 0; type <= 4; ++type) {
        wxTextAttr style;
        const long at = Log().Find(wxString::FromUTF8(texts[type]));
        ASSERT_NE(at, wxNOT_FOUND);
        // Two characters into the text, so the style read is that of the message and not of its
        // boundary with the time stamp.
        ASSERT_TRUE(m_pWnd->GetLogControl()->GetStyle(at + 2, style));
        EXPECT_EQ(style.GetTextColour(), wxConnInfoWnd::ColourOf(type)) << type;
        // Searching backwards from the message finds the bracket that opens the same line's stamp;
        // one further is the first character inside it.
        ASSERT_TRUE(m_pWnd->GetLogControl()->GetStyle(Log().rfind(wxT('['), at) + 1, style));
        EXPECT_EQ(style.GetTextColour(), wxColour(0, 0, 255));
    }
    // The display is shared with other tests' windows, which may be shown over
    // this one at any time: raised again at every read, until the drawing is there.
    m_pWnd->SetTopMost(true);
    // The last entry is the time stamp's blue. Type 4 has no entry of its own here, its colour
    // being checked through the style above.
    const std::vector<wxColour> colours = {wxColour(0, 0, 0), wxColour(0, 128, 0),
                                           wxColour(128, 128, 0), wxColour(255, 0, 0),
                                           wxColour(0, 0, 255)};
    v7test::ScreenGrab grab;
    // The grab is captured by reference, so the last picture taken is still there for the checks
    // after the wait.
    auto allShown = [&] {
        m_pWnd->Raise();
        grab = v7test::GrabWindow(m_pWnd->GetLogControl());
        for (const wxColour& colour : colours)
            if (!HasColour(grab, colour)) return false;
        return true;
    };
    // The result is not asserted: on a timeout the loop below names exactly which colours are
    // missing.
    popup_test::RunEventsUntil(allShown, 10000);
    ASSERT_GT(grab.width, 0);
    for (const wxColour& colour : colours)
        EXPECT_TRUE(HasColour(grab, colour)) << colour.GetAsString().utf8_string();
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        m_pWnd, popup_test::ScreenshotPath("meetingdesk_connection_types")));
}

TEST_F(ConnWindowTest, TheWaitingLineIsRewrittenAndHiddenLinesStillReachTheSessionLog) {
    m_pWnd->Show(true);
    // ProcessEvent runs the handler before it returns, so the log can be read straight after a
    // post. The kind travels as the event id; the value is the line type for kLog and on or off
    // for kOverwriteMark.
    auto post = [&](int kind, int value, const char* text = "", long number = 0) {
        wxCommandEvent event(wxEVT_CONN_STATUS, kind);
        event.SetInt(value);
        event.SetExtraLong(number);
        event.SetString(wxString::FromUTF8(text));
        m_pWnd->GetEventHandler()->ProcessEvent(event);
    };
    post(ConnStatus::kLog, 0, "Reconnecting to server...");
    post(ConnStatus::kOverwriteMark, 1);
    // The number fills the %ds of the text. With the mark on, 17 replaces 2 and 32 replaces 17,
    // leaving a single waiting line.
    for (long s : {2L, 17L, 32L}) post(ConnStatus::kLog, 3, "Waiting for Network (%ds)", s);
    // Cleared before the next line, which would otherwise replace the 32-second one.
    post(ConnStatus::kOverwriteMark, 0);
    post(ConnStatus::kLog, 1, "Found the best conference server.");
    const wxString log = Log();
    // Three lines remain: reconnecting, waiting (32s) and found. Plain appending would give five,
    // and a first waiting line that replaced the one before the mark would give two.
    EXPECT_EQ(log.Freq(wxT('\n')), 3) << log;
    EXPECT_NE(log.Find(wxT("Waiting for Network (32s)")), wxNOT_FOUND) << log;
    EXPECT_EQ(log.Find(wxT("(2s)")), wxNOT_FOUND) << log;
    EXPECT_GT(log.Find(wxT("Found the best conference server.")), log.Find(wxT("(32s)")));

    m_pWnd->Show(false);
    m_pWnd->AddLog(wxT("while hidden"), 0);
    EXPECT_EQ(Log().Find(wxT("while hidden")), wxNOT_FOUND);
    EXPECT_NE(m_pLog->GetEventsLog()->GetValue().Find(wxT("while hidden")), wxNOT_FOUND);
}

TEST_F(ConnWindowTest, ASecondStartWhileOneRunsChangesNothing) {
    ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(m_pFrame));
    conn_test::ScriptGoodStreamChoice(*s_server, Address());
    // The long delay holds the first run at its start, so it is surely still running at the second
    // call and adds no lines between the two readings of the log.
    m_pWnd->SetStartDelay(std::chrono::minutes(5));
    m_pWnd->Show(true);
    ASSERT_TRUE(m_pWnd->StartConnect(false, 0));
    m_pWnd->AddLog(wxT("kept"), 0);
    const wxString before = Log();
    EXPECT_FALSE(m_pWnd->StartConnect(false, 1));
    EXPECT_EQ(Log(), before);
    EXPECT_TRUE(m_pWnd->IsConnecting());
    // The stop has to cut the five-minute delay short, and the run counts as ended as soon as the
    // call returns.
    m_pWnd->StopConnect();
    EXPECT_FALSE(m_pWnd->IsConnecting());
}

// The frame's part of a proxy request: the real dialog, answered by the test
// with the account, its result stored as the frame stores it.
void AnswerProxyDialogs(wxFrame* frame, wxConnInfoWnd* wnd, const wxString& account,
                        const wxString& password, bool cancel, int* shown) {
    // The lambda copies its captures, the counter's address among them, so the caller's int must
    // outlive any request sent to this frame.
    frame->Bind(wxEVT_PROXY_AUTH, [=](wxCommandEvent&) {
        ++*shown;
        // RunProxyDlg blocks in a modal loop, so the answer must come from a timer set up
        // beforehand, which fires inside that loop.
        wxTimer* timer = new wxTimer();
        timer->Bind(wxEVT_TIMER, [=](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxProxyDlg*>(window);
                // A tick may come before the dialog is up and modal; the timer repeats, so the
                // next tick tries again.
                if (dialog == nullptr || !dialog->IsModal()) continue;
                // Stopped before answering, so that no later tick answers the same dialog twice.
                timer->Stop();
                if (cancel) {
                    dialog->EndModal(wxProxyDlg::kResultCancel);
                    return;
                }
                dialog->GetAccountField()->SetValue(account);
                dialog->GetPasswordField()->SetValue(password);
                EXPECT_TRUE(dialog->GetOk()->IsEnabled());
                // Sent through the dialog's own handler, so that its real OK path runs, rather
                // than ending the modal loop directly.
                wxCommandEvent click(wxEVT_BUTTON, wxProxyDlg::ID_OK);
                dialog->GetEventHandler()->ProcessEvent(click);
                return;
            }
        });
        timer->Start(50);
        wxString user;
        wxString secret;
        const int result = RunProxyDlg(frame, user, secret);
        // Also covers a dialog that closed without the timer's answer. The timer is deleted here,
        // outside its own handler.
        timer->Stop();
        delete timer;
        // After a cancel nothing is stored and the wait is not lifted from here.
        if (result != wxProxyDlg::kResultOk) return;
        // Stored before the wait is lifted: a run released first could try the proxy again without
        // the account.
        EXPECT_TRUE(StoreProxyAccount(user, secret));
        wnd->SetProxyWait(false);
    });
}

TEST_F(ConnWindowTest,
       AProxyAskingForCredentialsGetsThemFromTheDialogAndGeneralIniKeepsThemScrambled) {
    v7test::TinyProxy proxy;
    ASSERT_TRUE(proxy.Start("ada", "pw-7")) << proxy.Error();
    // Requests for these paths that lack a Via header are dropped. A proxy adds that header, so
    // reaching kStarted shows that the traffic went through tinyproxy and not directly.
    for (const char* path : {conn_test::kManagementPath, conn_test::kMediaPath})
        ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + path +
                                     R"(", "no_request_header": "via", "fault": {"drop": true}})"));
    ASSERT_TRUE(conn_test::ScriptGoodStreamChoice(*s_server, Address()));
    ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(m_pFrame));
    General().SetProxyUseType(2);
    General().SetProxyServer("127.0.0.1");
    General().SetProxyPort(proxy.Port());
    int shown = 0;
    AnswerProxyDialogs(m_pFrame, m_pWnd, wxT("ada"), wxT("pw-7"), false, &shown);
    m_pWnd->Show(true);
    ASSERT_TRUE(m_pWnd->StartConnect(false, 0));
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return m_pWnd->GetLastOutcome() == wxConnThread::kStarted; }, 30000))
        << Log();
    // One dialog is enough: the stored account serves the rest of the run.
    EXPECT_EQ(shown, 1);
    // No Save is called in this test, so the account must have reached the file in the course of
    // answering the dialog and running. The name is readable there, while the password can only be
    // had back through UnscramblePassword.
    std::ifstream in(m_strDir + "/general.ini");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("ada"), std::string::npos);
    EXPECT_EQ(file.find("pw-7"), std::string::npos);
    EXPECT_EQ(UnscramblePassword(General().GetProxyPassword().utf8_string()), "pw-7");
    EXPECT_EQ(popup_test::LogText().find("pw-7"), std::string::npos);
    EXPECT_NE(Log().Find(wxT("Found the best conference server.")), wxNOT_FOUND) << Log();

    // A cancelled dialog leaves the thread waiting until the stop.
    m_pWnd->StopConnect();
    // With the account emptied, the proxy has to ask again.
    General().SetProxyUserName(wxString());
    General().SetProxyPassword(wxString());
    wxFrame* other = MakeParent();
    // The first frame still carries the handler that answers with the account; under the new one
    // the request meets the cancelling handler.
    m_pWnd->Reparent(other);
    int cancelled = 0;
    AnswerProxyDialogs(other, m_pWnd, wxString(), wxString(), true, &cancelled);
    ResetConnSequenceState();
    ASSERT_TRUE(m_pWnd->StartConnect(false, 0));
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return cancelled == 1; }, 20000));
    // Time for the run to move on if the cancel had wrongly released it; it must still be waiting
    // afterwards.
    popup_test::RunEvents(500);
    EXPECT_TRUE(m_pWnd->IsConnecting());
    EXPECT_TRUE(m_pWnd->IsProxyWait());
    m_pWnd->RequestStop();
    // Events are pumped between RequestStop and StopConnect so that the run's closing line can
    // arrive in the log.
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return Log().Find(wxT("No server is available.")) != wxNOT_FOUND; }, 10000));
    m_pWnd->StopConnect();
    m_pWnd->Reparent(m_pFrame);
}

TEST_F(ConnWindowTest, AnAutoConfigurationScriptsProxiesAreTriedInTurn) {
    v7test::TinyProxy asking;
    ASSERT_TRUE(asking.Start("ada", "pw-7")) << asking.Error();
    v7test::TinyProxy open;
    ASSERT_TRUE(open.Start()) << open.Error();
    // The test server hands out the script itself. Quote makes the JavaScript, which has quotation
    // marks of its own, a valid JSON string.
    ASSERT_TRUE(s_server->Script(
        R"({"path": "/proxy.pac", "content_type": "application/x-ns-proxy-autoconfig", "body": )" +
        v7test::TestServer::Quote("function FindProxyForURL(url, host) { return \"PROXY " +
                                  asking.Address() + "; PROXY " + open.Address() + "\"; }") +
        "}"));
    for (const char* path : {conn_test::kManagementPath, conn_test::kMediaPath})
        ASSERT_TRUE(s_server->Script(std::string(R"({"path": ")") + path +
                                     R"(", "no_request_header": "via", "fault": {"drop": true}})"));
    ASSERT_TRUE(conn_test::ScriptGoodStreamChoice(*s_server, Address()));
    General().SetProxyUseType(1);
    const std::string pac = "http://" + Address() + "/proxy.pac";
    // The first function reports no fixed proxy, only the script's address; the second turns that
    // script into the list of proxies for a URL.
    m_pWnd->SetProxySource(
        {[pac](std::string& host, int& port, std::string& bypass, std::string& pacUrl) {
             host.clear();
             port = 0;
             bypass.clear();
             pacUrl = pac;
             return true;
         },
         [pac](const std::string& url) {
             HttpCurl curl;
             // Type 0 for this client, so that fetching the script does not itself depend on a
             // proxy.
             curl.SetProxyUseType(0);
             return curl.BuildProxyList(url, pac);
         }});
    int cancelled = 0;
    AnswerProxyDialogs(m_pFrame, m_pWnd, wxString(), wxString(), true, &cancelled);
    ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(m_pFrame));
    // The checks follow with no event loop between, so the proxy trial, dialogs included, has to
    // be finished when StartConnect returns.
    ASSERT_TRUE(m_pWnd->StartConnect(false, 0));
    // The first proxy's dialog was cancelled: the second one served.
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(General().GetProxyServer(), "127.0.0.1");
    EXPECT_EQ(General().GetProxyPort(), open.Port());
    // The settings in memory name the proxy that served, but the use type stays 1.
    EXPECT_EQ(General().GetProxyUseType(), 1);
    EXPECT_FALSE(m_pWnd->IsProxyWait());
    EXPECT_GT(open.RequestCount(), 0);
    m_pWnd->StopConnect();

    // Answered, the first proxy serves; general.ini keeps the user's choice
    // of the system's proxy, not the trial's.
    wxFrame* other = MakeParent();
    m_pWnd->Reparent(other);
    int answered = 0;
    AnswerProxyDialogs(other, m_pWnd, wxT("ada"), wxT("pw-7"), false, &answered);
    // Emptied so that the port checked below can only come from the second run.
    General().SetProxyServer(wxString());
    General().SetProxyPort(0);
    ResetConnSequenceState();
    ASSERT_TRUE(m_pWnd->StartConnect(false, 0));
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(General().GetProxyPort(), asking.Port());
    std::ifstream in(m_strDir + "/general.ini");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("ProxyUseType=1"), std::string::npos) << file;
    // Looks for the digits anywhere in the file, so the trial's port may not turn up under any
    // key.
    EXPECT_EQ(file.find(std::to_string(asking.Port())), std::string::npos) << file;
    EXPECT_EQ(file.find("pw-7"), std::string::npos);
    m_pWnd->StopConnect();
    m_pWnd->Reparent(m_pFrame);
}

// The system's proxy, found for the run, is what the run's values name, while general.ini
// keeps the proxy the user typed.
TEST_F(ConnWindowTest, TheSystemsProxyIsTheRunsAndTheUsersOwnStaysInTheFile) {
    ASSERT_TRUE(conn_test::ScriptGoodStreamChoice(*s_server, Address()));
    General().SetProxyUseType(1);
    General().SetProxyServer(wxT("mine.proxy"));
    General().SetProxyPort(8080);
    // A fixed host and port with no script address, so the second function, which would evaluate a
    // script, is left empty.
    m_pWnd->SetProxySource(
        {[](std::string& host, int& port, std::string& bypass, std::string& pacUrl) {
             host = "system.proxy";
             port = 3128;
             bypass.clear();
             pacUrl.clear();
             return true;
         },
         {}});
    ASSERT_TRUE(ConfUIModelMediator::Instance()->StartController(m_pFrame));
    m_pWnd->Show(true);
    ASSERT_TRUE(m_pWnd->StartConnect(false, 0));
    ASSERT_TRUE(popup_test::RunEventsUntil(
        [&] { return m_pWnd->GetLastOutcome() == wxConnThread::kStarted; }, 30000))
        << Log();
    EXPECT_EQ(General().GetProxyServer(), "system.proxy");
    EXPECT_EQ(General().GetProxyPort(), 3128);
    m_pWnd->StopConnect();

    // As the frame saves it when it leaves.
    ASSERT_TRUE(General().Save());
    std::ifstream in(m_strDir + "/general.ini");
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The getters have just returned system.proxy and 3128, yet Save writes the typed pair. The
    // line ending in the search pins the whole value: a port of 80801 would not match.
    EXPECT_NE(file.find("ProxyServer=mine.proxy\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("ProxyPort=8080\r\n"), std::string::npos) << file;
    // Set by hand, the user's proxy is the one named again.
    General().SetProxyPort(8081);
    // Only the port was set, yet the host comes back too: one change by hand drops the run's proxy
    // as a whole.
    EXPECT_EQ(General().GetProxyServer(), "mine.proxy");
    EXPECT_EQ(General().GetProxyPort(), 8081);
}

}  // namespace
