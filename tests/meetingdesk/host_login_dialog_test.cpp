// The host login, the access-code change and the proxy dialog against the
// stand-in server: the requests as the server logged them, the replies as a
// table of outcomes, what the program log holds, the dialogs' texts and
// icons, a dialog closed while its worker asks, and screenshots.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <string>
#include <vector>

#include "account/secret/text_scrambler.h"
#include "conn_server_script.h"
#include "logic/core/conf_config.h"
#include "frame/dialogs/change_password_dialog.h"
#include "frame/dialogs/host_login_dialog.h"
#include "net/http/http_curl.h"
#include "opr/opr_request.h"
#include "popup_test_env.h"
#include "test_server.h"
#include "window_snapshot.h"

namespace {

using conn_test::kManagementPath;

// Looks the session up through the holder on each call, so no test keeps a reference from one
// configuration to the next.
meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// The reply a login needs to be accepted: a RetCode of 1 and both records, the first with SSLType
// and NTAuth, the second with UserID and IsScheduler. The first ">1<" in the text is the RetCode,
// which the outcome table relies on when it swaps that value for another.
std::string TwoRecords() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VelMsg><RetCode>1</RetCode><Desc>ok</Desc><Records>"
           "<Record Index=\"0\"><SSLType>0</SSLType><NTAuth>0</NTAuth></Record>"
           "<Record Index=\"1\"><UserID>u-9</UserID><IsScheduler>1</IsScheduler></Record></Records></VelMsg>";
}

// A reply with a code and a description but no records. With code "1" it is a success for the
// access-code change, yet a failure for the login, which wants the records as well.
std::string Plain(const std::string& retCode) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VelMsg><RetCode>" + retCode +
           "</RetCode><Desc>d</Desc></VelMsg>";
}

// Collects the one result a worker posts.
class ResultSink : public wxEvtHandler {
public:
    // Takes both result events through one handler, so the same sink serves the login worker and
    // the access-code worker. The handler runs when the test pumps events, which is why the
    // callers wait on count instead of reading code at once.
    ResultSink() {
        Bind(EVT_HOST_LOGIN_RESULT, &ResultSink::OnResult, this);
        Bind(wxEVT_CHANGE_PASSWORD_RESULT, &ResultSink::OnResult, this);
    }
    int count = 0;
    // Starts at a value that is none of the outcomes 0, 1 and 2, so a result that never came
    // cannot pass for one that did.
    int code = -1;
    wxString text;

private:
    void OnResult(wxCommandEvent& event) {
        ++count;
        code = event.GetInt();
        text = event.GetString();
    }
};

// One server runs for the whole suite and is reset before each test. The static helpers script it,
// run a worker to its result and read back its request log; they all use s_server, so they work
// only between the suite's setup and teardown.
class LoginTest : public popup_test::PopupTest {
protected:
    static void SetUpTestSuite() {
        // One port for http and https.
        s_server = new v7test::TestServer({std::string(), /*https=*/true, {}});
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
        HttpCurl::SetCaFile(s_server->CaFile());
    }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        PopupTest::SetUp();
        // Clears what the former test left on the shared server. The exact request counts below,
        // such as 0 after an empty password and 3 after two code changes, hold only from a fresh
        // log.
        ASSERT_TRUE(s_server->Reset());
        // A protocol type that is already set keeps an access-code change from asking the server
        // for it first; the test of that question sets -1 itself.
        meetingdesk::SetOprProtocolType(0);
        Session().SetServer(wxString::FromUTF8(Address()));
        Session().SetSSL(false);
        Session().SetHostCompany(wxT("A & B"));
        Session().SetHostName(wxT("Ada"));
        Session().SetHostID(wxT("H 1"));
        Session().SetSessionID(wxT("M1"));
        meetingdesk::ConfigHolder::Instance()->GetGeneral().SetProxyUseType(0);
    }
    static std::string Address() { return "127.0.0.1:" + std::to_string(s_server->Port()); }
    // Scripts a reply with status 200 for one functionid. The extra text is spliced into the JSON
    // rule as it stands, so it has to begin with a comma, as in `, "times": 1`.
    static bool Reply(const std::string& function, const std::string& body,
                      const std::string& extra = std::string()) {
        return conn_test::ScriptFunction(*s_server, kManagementPath, function, body, 200, extra);
    }
    // One login through the worker; the sink's result.
    static void Login(ResultSink& sink, const wxString& password, bool ssl = false) {
        HostLoginValues values{wxString::FromUTF8(Address()), wxT("A & B"), wxT("Ada"), password,
                               ssl};
        // The worker object lives in this helper, so the wait below keeps it in scope until its
        // result has arrived. A failed ASSERT leaves only the helper, not the test; the caller
        // then goes on with code still at -1 and fails its own check.
        wxHostLoginThread thread(&sink, values);
        ASSERT_TRUE(thread.Run());
        ASSERT_TRUE(popup_test::RunEventsUntil([&] { return sink.count > 0; }, 20000));
    }
    static void ChangeCode(ResultSink& sink, const wxString& code, bool ssl = false) {
        // The space in the host ID and the hyphen in the module type are characters the query has
        // to encode; the protocol test expects them as "H+1" and "dravenholtium%2Dav".
        AccessCodeValues values{wxString::FromUTF8(Address()), wxT("H 1"), wxT("M1"),
                                wxT("dravenholtium-av"),       ssl,        code};
        wxChangePasswordThread thread(&sink, values);
        ASSERT_TRUE(thread.Run());
        ASSERT_TRUE(popup_test::RunEventsUntil([&] { return sink.count > 0; }, 20000));
    }
    // Returns the query of the latest logged request whose functionid begins with the given name,
    // or an empty string if there is none. The name must be spelled as it went over the wire, and
    // functionid must be the first parameter.
    static std::string LastQuery(const std::string& function) {
        const std::string log = s_server->Log(kManagementPath);
        const std::string key = "\"query\": \"functionid=" + function;
        const size_t at = log.rfind(key);
        if (at == std::string::npos) return std::string();
        // Skips the ten characters of `"query": "`, so the result starts at "functionid=" and ends
        // before the closing quote.
        const size_t start = at + 10;
        return log.substr(start, log.find('"', start) - start);
    }

    static inline v7test::TestServer* s_server = nullptr;
};

TEST_F(LoginTest, TheLoginRequestAsTheServerSeesIt) {
    ASSERT_TRUE(Reply("login", TwoRecords()));
    ResultSink sink;
    Login(sink, wxT("pw 1"));
    EXPECT_EQ(sink.code, 2);
    const std::string query = LastQuery("login");
    // The password is scrambled first and URL-encoded second. The expected text is built with the
    // program's own two functions, so this checks their order and the parameters around them, not
    // the scrambling itself. The company "A & B" must arrive as "A+%26+B", or its ampersand would
    // split the parameter.
    EXPECT_EQ(query, "functionid=login&usertype=author&username=Ada&password=" +
                         HttpCurl::UrlEncode(ScramblePassword("pw 1")) + "&groupid=A+%26+B");
    EXPECT_EQ(s_server->Log(kManagementPath).find("\"tls\": true"), std::string::npos);
    EXPECT_EQ(HostLoginUrl({wxT("srv"), wxT("c"), wxT("h"), wxT("p"), true})
                  .rfind("https://srv/morvanex-idm/v7/ci/", 0),
              0u);
    EXPECT_EQ(
        HostLoginUrl({wxT("srv"), wxT("c"), wxT("h"), wxT("p"), false}).rfind("http://srv/", 0),
        0u);
    // Neither the password nor its scrambled form is in the program log, nor
    // the rest of the query: the request is logged by its address alone.
    const std::string log = popup_test::LogText();
    // Three spellings are looked for, since a log line could carry the password as typed,
    // scrambled, or scrambled and encoded.
    EXPECT_EQ(log.find("pw 1"), std::string::npos);
    EXPECT_EQ(log.find(ScramblePassword("pw 1")), std::string::npos);
    EXPECT_EQ(log.find(HttpCurl::UrlEncode(ScramblePassword("pw 1"))), std::string::npos);
    EXPECT_EQ(log.find("username=Ada"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(kManagementPath) + "?..."), std::string::npos) << log;
}

TEST_F(LoginTest, TheRepliesAsATableOfOutcomes) {
    struct Case {
        const char* name;
        std::string rule;  // a whole rule, or empty for none
        int code;
        const char* text;
    };
    // Writes the whole rule by hand because Reply always answers with status 200, and the proxy
    // case needs 407. Quote turns the body into a JSON string, as the XML has quotation marks of
    // its own.
    auto rule = [](const std::string& body, int status = 200) {
        return std::string(R"({"path": ")") + kManagementPath +
               R"(", "params": {"functionid": "login"}, "status": )" + std::to_string(status) +
               R"(, "body": )" + v7test::TestServer::Quote(body) + "}";
    };
    // Code 2 is an accepted login, 1 a failed one and 0 a proxy that wants credentials. The two
    // cases with records and another RetCode replace the first ">1<", so they differ from the
    // accepted reply in that value alone and show that the records do not make up for it.
    const std::vector<Case> cases = {
        {"accepted with both records", rule(TwoRecords()), 2, ""},
        {"1 without records", rule(Plain("1")), 1, "Login failed."},
        {"0", rule(Plain("0")), 1, "Login failed, invalid password."},
        {"-1 with records", rule(TwoRecords().replace(TwoRecords().find(">1<"), 3, ">-1<")), 1,
         "Login failed."},
        {"2 with records", rule(TwoRecords().replace(TwoRecords().find(">1<"), 3, ">2<")), 1,
         "Login failed."},
        {"not XML", rule("<html>oops</html>"), 1, "Login failed."},
        {"the proxy wants credentials", rule("auth", 407), 0, "Proxy authentication required."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the former case's rule and log, so only this case's rule can answer.
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(s_server->Script(c.rule));
        ResultSink sink;
        Login(sink, wxT("secret"));
        EXPECT_EQ(sink.count, 1);
        EXPECT_EQ(sink.code, c.code);
        EXPECT_EQ(sink.text, wxString::FromUTF8(c.text));
    }
    // A refused connection: the request's own text.
    {
        // Starting a server and stopping it again yields a port that was just free, where a
        // connection is refused. The shared server stays up for the other tests.
        v7test::TestServer gone;
        ASSERT_TRUE(gone.Start());
        const int port = gone.Port();
        gone.Stop();
        ResultSink sink;
        HostLoginValues values{wxString::Format(wxT("127.0.0.1:%d"), port), wxT("c"), wxT("h"),
                               wxT("secret"), false};
        wxHostLoginThread thread(&sink, values);
        ASSERT_TRUE(thread.Run());
        ASSERT_TRUE(popup_test::RunEventsUntil([&] { return sink.count > 0; }, 20000));
        EXPECT_EQ(sink.code, 1);
        // Only the beginning is compared, as the rest of the text depends on the error the request
        // met.
        EXPECT_TRUE(sink.text.StartsWith(wxT("Request failed"))) << sink.text;
    }
}

TEST_F(LoginTest, ASlowLoginIsTimedInTheLog) {
    // A login that takes a second or more is logged with its time; a quick one is not.
    // The quick one has no stall at all: on a loaded machine a login the server holds
    // for 0.9 s was seen to take over a second.
    for (const auto& [seconds, logged] :
         std::vector<std::pair<double, bool>>{{1.2, true}, {0.0, false}}) {
        SCOPED_TRACE(seconds);
        ASSERT_TRUE(s_server->Reset());
        ASSERT_TRUE(Reply("login", TwoRecords(),
                          R"(, "fault": {"stall": )" + std::to_string(seconds) + "}"));
        // The log grows through the whole run, so only what this round adds is searched; otherwise
        // the quick login would find the slow one's line.
        const size_t before = popup_test::LogText().size();
        ResultSink sink;
        Login(sink, wxT("secret"));
        EXPECT_EQ(sink.code, 2);
        const std::string added = popup_test::LogText().substr(before);
        const size_t at = added.find("Login Tm=");
        EXPECT_EQ(at != std::string::npos, logged) << added;
        if (at != std::string::npos) {
            // "Login Tm=" has nine characters, so the number begins at at + 9, and stoi stops at
            // the first character that is not a digit. A stall of 1.2 s must give at least 1200;
            // the upper bound catches a time in a wrong unit.
            const int ms = std::stoi(added.substr(at + 9));
            EXPECT_GE(ms, 1200);
            EXPECT_LT(ms, 10000);
        }
    }
}

TEST_F(LoginTest, TheAccessCodeChangeAsksTheProtocolOnceAndEncodesTheCode) {
    // With -1 the type is not known yet, so the first change asks for it. The answer 1 is kept,
    // and the second round sends its change straight away: 2 requests and then 1, the 3 counted
    // below.
    meetingdesk::SetOprProtocolType(-1);
    ASSERT_TRUE(Reply("get_protocol_type", Plain("1")));
    ASSERT_TRUE(Reply("change_conf_password", Plain("1")));
    for (int round = 0; round < 2; ++round) {
        ResultSink sink;
        ChangeCode(sink, wxT("a&b"));
        EXPECT_EQ(sink.code, 2);
    }
    const std::string log = s_server->Log(kManagementPath);
    ASSERT_EQ(s_server->Count(kManagementPath), 3);
    // The log holds each query as it was sent: the question has its underscores encoded as %5F,
    // while the change's name has them plain. The two searches have to differ in the same way.
    const size_t ask = log.find("functionid=get%5Fprotocol%5Ftype");
    const size_t change = log.find("functionid=change_conf_password");
    ASSERT_NE(ask, std::string::npos);
    ASSERT_NE(change, std::string::npos);
    // Three requests in all: one protocol question, before both changes.
    EXPECT_LT(log.rfind("get%5Fprotocol%5Ftype"), change);
    // Type 1 puts the change on https.
    EXPECT_EQ(meetingdesk::GetOprProtocolType(), 1);
    EXPECT_NE(log.find("\"tls\": true"), std::string::npos);
    EXPECT_NE(LastQuery("change_conf_password").find("&confpwd=a%26b"), std::string::npos);
    EXPECT_NE(LastQuery("change_conf_password")
                  .find("userid=H+1&modulename=M1&moduletype=dravenholtium%2Dav"),
              std::string::npos)
        << LastQuery("change_conf_password");
    // The code is never in the program log: the request is logged without its query.
    EXPECT_EQ(popup_test::LogText().find("a%26b"), std::string::npos);
    EXPECT_EQ(popup_test::LogText().find("confpwd"), std::string::npos);
    EXPECT_NE(popup_test::LogText().find(std::string(kManagementPath) + "?..."), std::string::npos);

    // With SSL the change is on https whatever the type says.
    ASSERT_TRUE(s_server->Reset());
    // Type 0 and an empty log leave the ssl flag as the only reason for a TLS request here.
    meetingdesk::SetOprProtocolType(0);
    ASSERT_TRUE(Reply("change_conf_password", Plain("1")));
    ResultSink sink;
    ChangeCode(sink, wxT("x"), true);
    EXPECT_EQ(sink.code, 2);
    EXPECT_NE(s_server->Log(kManagementPath).find("\"tls\": true"), std::string::npos);
}

TEST_F(LoginTest, TheAccessCodeRepliesAsATable) {
    struct Case {
        const char* retCode;
        int code;
        const char* text;
    };
    // A number other than 1 is a refusal of the change and gets its own text, whereas a code that
    // is no number, or is empty, gets the general failure text.
    const Case cases[] = {{"1", 2, ""},
                          {"0", 1, "Fail to change conference access code"},
                          {"3", 1, "Fail to change conference access code"},
                          {"abc", 1, "Login failed."},
                          {"", 1, "Login failed."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retCode);
        wxString text;
        EXPECT_EQ(AccessCodeReplyOutcome(Plain(c.retCode), &text), c.code);
        EXPECT_EQ(text, wxString::FromUTF8(c.text));
    }
    wxString text;
    // A RetCode of 1 is not enough by itself: this reply lacks the XML declaration and the Desc
    // that Plain writes, and it counts as a failure.
    EXPECT_EQ(AccessCodeReplyOutcome("<VelMsg><RetCode>1</RetCode></VelMsg>", &text), 1);
}

TEST_F(LoginTest, TheHostLoginDialogShowsTheRefusalAndHandsAnAcceptanceToTheFrame) {
    wxFrame* frame = MakeParent();
    int forwarded = 0;
    // Adds 1 only for an accepted login, so a refusal passed on to the frame would not end the
    // last wait.
    frame->Bind(EVT_HOST_LOGIN_RESULT,
                [&](wxCommandEvent& event) { forwarded += event.GetInt() == 2; });
    wxHostLoginDlg* dialog = ShowHostLoginDlg(frame);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHeader()->GetLabel(), wxT("User Authentication"));
    // Sends the button event to the dialog directly and returns once it is handled, so the state
    // right after the click can be checked before any result is processed.
    auto press = [&] {
        wxCommandEvent click(wxEVT_BUTTON, wxHostLoginDlg::ID_OK);
        dialog->GetEventHandler()->ProcessEvent(click);
    };
    // An empty password sends nothing.
    press();
    EXPECT_EQ(dialog->GetCheckImage(), 1);
    EXPECT_EQ(s_server->Count(kManagementPath), 0);

    // The refusal is good for one answer, so it cannot answer the second press, which is meant to
    // meet the acceptance scripted later.
    ASSERT_TRUE(Reply("login", Plain("0"), R"(, "times": 1)"));
    dialog->GetPassword()->SetValue(wxT("wrong"));
    press();
    // The dialog is disabled while its worker asks, and this has to be checked before events run.
    // Being enabled again is then the sign that the reply has been handled.
    EXPECT_FALSE(dialog->IsEnabled());
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return dialog->IsEnabled(); }, 20000));
    EXPECT_EQ(dialog->GetHeader()->GetLabel(), wxT("Login failed, invalid password."));
    EXPECT_EQ(dialog->GetCheckImage(), 1);
    popup_test::RunEvents(200);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        dialog, popup_test::ScreenshotPath("meetingdesk_host_login_refused")));

    ASSERT_TRUE(Reply("login", TwoRecords()));
    dialog->GetPassword()->SetValue(wxT("right"));
    press();
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return forwarded == 1; }, 20000));
    popup_test::RunEvents(100);
    // The accepted login also closes the dialog, so the pointer is not used after the last press.
    EXPECT_EQ(popup_test::ShownFakeDialogs(), 0);
}

TEST_F(LoginTest, ADialogClosedWhileItsWorkerAsksGetsNothing) {
    wxFrame* frame = MakeParent();
    int forwarded = 0;
    // Both handlers count every result whatever its code, since a closed dialog must pass on
    // nothing at all, not even a failure.
    frame->Bind(EVT_HOST_LOGIN_RESULT, [&](wxCommandEvent&) { ++forwarded; });
    frame->Bind(wxEVT_CHANGE_PASSWORD_RESULT, [&](wxCommandEvent&) { ++forwarded; });
    ASSERT_TRUE(Reply("login", TwoRecords(), R"(, "fault": {"stall": 5})"));
    ASSERT_TRUE(Reply("change_conf_password", Plain("1"), R"(, "fault": {"stall": 5})"));
    wxHostLoginDlg* login = ShowHostLoginDlg(frame);
    login->GetPassword()->SetValue(wxT("pw"));
    wxCommandEvent ok(wxEVT_BUTTON, wxHostLoginDlg::ID_OK);
    login->GetEventHandler()->ProcessEvent(ok);
    // Waits until the server has logged the request, so the cancel below falls within the 5 s
    // stall and not before the worker has asked.
    ASSERT_TRUE(
        popup_test::RunEventsUntil([&] { return s_server->Count(kManagementPath) >= 1; }, 10000));
    // The fixed waits after this point take 6.2 s. If closing each dialog also waited out its 5 s
    // stall, the total would be about 16 s and overrun the limit of 15 s at the end.
    const auto start = std::chrono::steady_clock::now();
    wxCommandEvent cancel(wxEVT_BUTTON, wxHostLoginDlg::ID_CANCEL);
    login->GetEventHandler()->ProcessEvent(cancel);
    popup_test::RunEvents(200);

    wxChangePasswordDlg* change = ShowChangePasswordDlg(frame);
    ASSERT_NE(change, nullptr);
    change->GetCodeField()->SetValue(wxT("c"));
    wxCommandEvent changeOk(wxEVT_BUTTON, wxChangePasswordDlg::ID_OK);
    change->GetEventHandler()->ProcessEvent(changeOk);
    ASSERT_TRUE(
        popup_test::RunEventsUntil([&] { return s_server->Count(kManagementPath) >= 2; }, 10000));
    change->Dismiss();
    // Runs events for longer than the 5 s stall, so a late result would still be delivered and
    // counted.
    popup_test::RunEvents(6000);
    EXPECT_EQ(forwarded, 0);
    // The workers were ended, not waited out.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count(),
              15000);
}

TEST_F(LoginTest, TheAccessCodeDialogAndTheProxyDialog) {
    wxFrame* frame = MakeParent();
    ASSERT_TRUE(Reply("change_conf_password", Plain("0")));
    wxChangePasswordDlg* dialog = ShowChangePasswordDlg(frame);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHeader()->GetLabel(), wxT("New Access Code"));
    dialog->GetCodeField()->SetValue(wxT("1234"));
    wxCommandEvent click(wxEVT_BUTTON, wxChangePasswordDlg::ID_OK);
    dialog->GetEventHandler()->ProcessEvent(click);
    // The check image turns to 1 when the refusal is shown, so it serves as the signal that the
    // reply has arrived.
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return dialog->GetCheckImage() == 1; }, 20000));
    EXPECT_EQ(dialog->GetHeader()->GetLabel(), wxT("Fail to change conference access code"));
    // The dialog stays open and usable after a refusal, so another code can be tried.
    EXPECT_TRUE(dialog->IsEnabled());
    popup_test::RunEvents(200);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        dialog, popup_test::ScreenshotPath("meetingdesk_access_code_refused")));
    dialog->Dismiss();
    popup_test::RunEvents(100);

    // A stack object, unlike the two dialogs above that come from Show functions: its destructor
    // removes it when the test ends, and nothing calls Destroy on it.
    wxProxyDlg proxy;
    ASSERT_TRUE(proxy.Create(frame));
    proxy.Show();
    popup_test::RunEvents(200);
    EXPECT_FALSE(proxy.GetOk()->IsEnabled());
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        &proxy, popup_test::ScreenshotPath("meetingdesk_proxy_dialog_empty")));
    // SetValue sends the text event before it returns, so the button's state can be checked on the
    // next line without running events. The account alone enables OK; no password has been typed.
    proxy.GetAccountField()->SetValue(wxT("ada"));
    EXPECT_TRUE(proxy.GetOk()->IsEnabled());
    popup_test::RunEvents(100);
    EXPECT_TRUE(v7test::SaveWindowSnapshot(
        &proxy, popup_test::ScreenshotPath("meetingdesk_proxy_dialog_typed")));
    // Emptying the field must disable OK again, which shows that the button follows the text and
    // does not merely switch on once.
    proxy.GetAccountField()->SetValue(wxString());
    EXPECT_FALSE(proxy.GetOk()->IsEnabled());
    EXPECT_EQ(proxy.GetClientSize(), wxSize(280, 200));
    proxy.Hide();
}

}  // namespace
