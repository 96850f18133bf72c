// The invitation mail dialog: the input check as a table, the request the
// stand-in server receives, the server's answers and faults in the tips line,
// and the close on the timer after a success.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "frame/dialogs/mail_view.h"
#include "net/http/http_curl.h"
#include "popup_test_env.h"
#include "test_server.h"
#include "window_snapshot.h"

namespace {

// wxDateTime takes the day first; this helper lets the tests write year, month, day.
wxDateTime Date(int year, wxDateTime::Month month, int day) { return wxDateTime(day, month, year); }
// The date is the same for every value, so comparing two of them compares just the time of day.
wxDateTime Time(int hour, int minute, int second) {
    return wxDateTime(1, wxDateTime::Jan, 2000, hour, minute, second);
}

struct CheckCase {
    const char* input;  // UTF-8
    // Empty when the input is accepted.
    const char* warning;
};

TEST(MailInputTest, TheCheckAsATable) {
    const CheckCase cases[] = {
        {"a@b.com; c@d.org", ""},
        {"user@example", "Warning : Please input correct email address!"},
        {"a@b.c", ""},
        {"a@b.com\xEF\xBC\x8C"
         "c@d.org",
         ""},  // full-width comma between two addresses
        {"a@b\xEF\xBC\x8E"
         "com",
         ""},  // full-width full stop in the domain
        {"a@b\xE3\x80\x82"
         "com",
         ""},  // ideographic full stop in the domain
        {"a@b.com\xEF\xBC\x9B"
         "c@d.org",
         ""},  // full-width semicolon
        {"", "Warning : Please input email address!"},
        {"a b@c.com", ""},  // blanks are removed before the check
        {"a@b.com,,c@d.org", "Warning : Please input correct email address!"},
        {"@b.com", "Warning : Please input correct email address!"},
    };
    for (const CheckCase& c : cases) {
        MailTimes times;
        EXPECT_EQ(CheckMailInput(wxString::FromUTF8(c.input), Date(2015, wxDateTime::Jan, 14),
                                 Time(9, 5, 0), Time(10, 0, 0), &times),
                  wxString(c.warning))
            << c.input;
    }
    MailTimes times;
    // An end equal to the start is refused, as is one before it in the next check; the end must be
    // later.
    EXPECT_EQ(CheckMailInput(wxT("a@b.com"), Date(2015, wxDateTime::Jan, 14), Time(9, 5, 0),
                             Time(9, 5, 0), &times),
              wxT("Warning : Please input correct date time !"));
    EXPECT_EQ(CheckMailInput(wxT("a@b.com"), Date(2015, wxDateTime::Jan, 14), Time(10, 0, 0),
                             Time(9, 0, 0), &times),
              wxT("Warning : Please input correct date time !"));
    // The last second of the day is still a valid end. ASSERT is used because the checks below
    // read the times that only an accepted input fills in.
    ASSERT_EQ(CheckMailInput(wxT("a@b.com"), Date(2015, wxDateTime::Dec, 31), Time(9, 5, 0),
                             Time(23, 59, 59), &times),
              wxString());
    // The month is counted from 0, as in wxDateTime::Month, so 31 December becomes 2015-11-31.
    // Hours, minutes and seconds have no leading zeros.
    EXPECT_EQ(times.date, wxT("2015-11-31"));
    EXPECT_EQ(times.start, wxT("9:5:0"));
    EXPECT_EQ(times.end, wxT("23:59:59"));
}

TEST(MailInputTest, ReplyForms) {
    // A value no reply here carries, so the first check shows that the parser really wrote the
    // code.
    long code = -7;
    EXPECT_TRUE(ParseMailReply("<VelMsg><RetCode>1</RetCode><Desc>x</Desc></VelMsg>", &code));
    EXPECT_EQ(code, 1);
    // Blanks around the number are accepted, and Desc may be empty but has to be there.
    EXPECT_TRUE(ParseMailReply("<VelMsg><RetCode> 0 </RetCode><Desc/></VelMsg>", &code));
    EXPECT_EQ(code, 0);
    // Refused in turn: no text, another root element, no Desc, no RetCode, a code that is not a
    // number, a root in lower case, and a document that is not closed.
    for (const char* bad :
         {"", "<html><body>x</body></html>", "<VelMsg><RetCode>1</RetCode></VelMsg>",
          "<VelMsg><Desc>x</Desc></VelMsg>", "<VelMsg><RetCode>one</RetCode><Desc/></VelMsg>",
          "<velmsg><RetCode>1</RetCode><Desc/></velmsg>", "<VelMsg><RetCode>1</RetCode>"})
        EXPECT_FALSE(ParseMailReply(bad, &code)) << bad;
}

class MailViewTest : public popup_test::PopupTest {
protected:
    // One server serves the whole suite; SetUp resets it before each test, so counts and rules do
    // not carry over.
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
        SetupServer("{}");
    }
    void TearDown() override {
        // Destroy only marks a top-level window for deletion, and the event loop deletes it later.
        // The events run next give it that chance before the base class tears down.
        if (m_pView) m_pView->Destroy();
        popup_test::RunEvents(50);
        PopupTest::TearDown();
    }
    static void SetupServer(const std::string& json) {
        HttpCurl curl;
        curl.SetProxyUseType(0);
        std::string response, error;
        int status = 0;
        // ASSERT leaves only this function and not the calling test, and it can be used here
        // because the function returns void.
        ASSERT_TRUE(curl.Post(s_server->Url("/__account/setup"), json, response, status, error) &&
                    status == 200);
    }
    MailView* MakeView() {
        m_pView = new MailView(nullptr);
        InviteMailInfo info;
        info.server = wxString::Format(wxT("127.0.0.1:%d"), s_server->Port());
        info.moduleName = wxT("room 7");
        info.userId = wxT("host-1");
        m_pView->SetInviteMailInfo(info);
        // Fixed values in all three pickers make the request predictable: the golden text in the
        // first test below is built from them.
        m_pView->GetDatePicker()->SetValue(Date(2015, wxDateTime::Jan, 14));
        m_pView->GetStartPicker()->SetValue(Time(9, 5, 0));
        m_pView->GetEndPicker()->SetValue(Time(10, 30, 0));
        EXPECT_TRUE(v7test::ShowUntilMapped(*m_pView));
        return m_pView;
    }
    void PressOk(const wxString& addresses) {
        m_pView->GetMailTo()->SetValue(addresses);
        // The click goes straight to the button's handler, which finishes before ProcessEvent
        // returns. A check right after PressOk therefore sees what the handler did, before any
        // answer from the server is handled.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(m_pView->GetOk());
        m_pView->GetOk()->GetEventHandler()->ProcessEvent(click);
    }
    bool WaitForTips(const wxString& text) {
        return popup_test::RunEventsUntil([&] { return m_pView->GetTips()->GetLabel() == text; },
                                          45000);
    }

    static inline v7test::TestServer* s_server = nullptr;
    // Stays null in a test that makes no view of its own, and TearDown allows for that.
    MailView* m_pView = nullptr;
};

TEST_F(MailViewTest, TheServerReceivesTheGoldenRequestAndTheDialogEndsOnItsTimer) {
    MakeView();
    EXPECT_EQ(m_pView->GetTips()->GetLabel(), wxT("Tips:"));
    popup_test::RunEventsUntil([&] { return m_pView->IsShownOnScreen(); }, 5000);
    popup_test::RunEvents(200);
    ASSERT_TRUE(v7test::SaveWindowSnapshot(m_pView, popup_test::ScreenshotPath("mail_view_idle")));
    PressOk(wxT("a@b.com; c@d.org"));
    // Both buttons are off while the request is under way, so it can be neither sent twice nor
    // cancelled halfway.
    EXPECT_FALSE(m_pView->GetOk()->IsEnabled());
    EXPECT_FALSE(m_pView->GetCancel()->IsEnabled());
    ASSERT_TRUE(WaitForTips(wxT("Send mail success.")));
    EXPECT_EQ(m_pView->GetTips()->GetForegroundColour(), wxColour(29, 152, 66));
    popup_test::RunEvents(200);
    ASSERT_TRUE(
        v7test::SaveWindowSnapshot(m_pView, popup_test::ScreenshotPath("mail_view_success")));
    const std::string log = s_server->Log("/morvanex-idm/v7/ci/default.asp");
    // Punctuation is percent-encoded, even the underscore, hyphen and full stop, and a blank
    // becomes a plus: "room 7" is room+7. The date is 2015-0-14, since January is month 0.
    const std::string golden =
        "/morvanex-idm/v7/ci/default.asp?functionid=send%5Finvite%5Femail&userid=host%2D1&modulename=room+7"
        "&moduletype=dravenholtium&emaillist=a%40b%2Ecom%3B+c%40d%2Eorg&startdate=2015%2D0%2D14"
        "&starttime=9%3A5%3A0&endtime=10%3A30%3A0&timezone=0";
    EXPECT_NE(log.find(golden), std::string::npos) << log;
    // The dialog ends with OK when its timer expires, once: it hides once and stays hidden.
    auto hides = std::make_shared<int>(0);
    m_pView->Bind(wxEVT_SHOW, [hides](wxShowEvent& event) {
        if (!event.IsShown()) ++*hides;
        // Skip passes the event on, so that counting it does not keep other handlers from getting
        // it.
        event.Skip();
    });
    ASSERT_TRUE(popup_test::RunEventsUntil([&] { return !m_pView->IsShown(); }, 30000));
    // Leaves time for a second hide, which the count of 1 would then reveal.
    popup_test::RunEvents(200);
    EXPECT_EQ(*hides, 1);
    EXPECT_EQ(m_pView->GetReturnCode(), wxID_OK);
    EXPECT_FALSE(m_pView->IsShown());
}

TEST_F(MailViewTest, EveryFailureShowsTheFailureAndEnablesTheButtons) {
    struct Fault {
        const char* setup;
        // Null when the setup alone brings about the failure; otherwise a rule for how the server
        // treats the request.
        const char* rule;
    };
    // The server refuses, answers without a Desc, answers with a web page, or drops the
    // connection. The user sees the same text for all four.
    const Fault faults[] = {
        {R"({"retcodes": {"send_invite_email": 0}})", nullptr},
        {R"({"malformed": {"send_invite_email": "no_desc"}})", nullptr},
        {R"({"malformed": {"send_invite_email": "html"}})", nullptr},
        {"{}", R"({"path": "/morvanex-idm/v7/ci/default.asp", "fault": {"drop": true}})"},
    };
    // One dialog goes through all the faults, which also shows that it can send again after each
    // failure.
    MakeView();
    for (const Fault& fault : faults) {
        ASSERT_TRUE(s_server->Reset());
        SetupServer(fault.setup);
        if (fault.rule) {
            ASSERT_TRUE(s_server->Script(fault.rule));
        }
        PressOk(wxT("a@b.com"));
        // From the second round on, the failure text of the round before may still stand. The wait
        // therefore also asks for the OK button, which the handler disabled during PressOk and
        // which comes back only with the result.
        ASSERT_TRUE(popup_test::RunEventsUntil(
            [&] {
                return m_pView->GetOk()->IsEnabled() &&
                       m_pView->GetTips()->GetLabel() == wxT("Error : Send mail failure!");
            },
            45000))
            << fault.setup;
        EXPECT_EQ(m_pView->GetTips()->GetForegroundColour(), *wxRED);
        EXPECT_TRUE(m_pView->GetOk()->IsEnabled());
        EXPECT_TRUE(m_pView->GetCancel()->IsEnabled());
        EXPECT_TRUE(m_pView->IsShown());
        // Reset starts the count anew in each round, so 1 means that a failed request is not
        // repeated by itself.
        EXPECT_EQ(s_server->Count("/morvanex-idm/v7/ci/default.asp"), 1);
    }
    // No failure starts the close that follows a success: the dialog stays for another try.
    popup_test::RunEvents(MailView::kCloseDelayMs + 1000);
    EXPECT_TRUE(m_pView->IsShown());
}

TEST_F(MailViewTest, InputWarningsSendNothing) {
    MakeView();
    PressOk(wxEmptyString);
    EXPECT_EQ(m_pView->GetTips()->GetLabel(), wxT("Warning : Please input email address!"));
    PressOk(wxT("user@example"));
    EXPECT_EQ(m_pView->GetTips()->GetLabel(), wxT("Warning : Please input correct email address!"));
    EXPECT_EQ(m_pView->GetTips()->GetForegroundColour(), *wxRED);
    // Sets the end to the start time of 9:05, so the addresses pass and only the times are wrong.
    m_pView->GetEndPicker()->SetValue(Time(9, 5, 0));
    PressOk(wxT("a@b.com"));
    EXPECT_EQ(m_pView->GetTips()->GetLabel(), wxT("Warning : Please input correct date time !"));
    EXPECT_TRUE(m_pView->GetOk()->IsEnabled());
    // Gives a request started by mistake time to reach the server before the count is read.
    popup_test::RunEvents(100);
    EXPECT_EQ(s_server->Count("/morvanex-idm/v7/ci/default.asp"), 0);
}

TEST_F(MailViewTest, TheRunnerShowsTheDialogModallyAndGivesItsResult) {
    InviteMailInfo info;
    info.server = wxString::Format(wxT("127.0.0.1:%d"), s_server->Port());
    // The runner does not return until the dialog is closed, so the click is queued beforehand and
    // runs inside the dialog's own event loop.
    wxTheApp->CallAfter([] {
        auto* view = dynamic_cast<MailView*>(wxGetActiveWindow() ? wxGetActiveWindow() : nullptr);
        // The active window may be null or another one, for example when no window manager gives
        // focus, so the top-level windows are searched as well.
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<MailView*>(window)) view = found;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetTitle(), wxT("Mail"));
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        // Cancel ends the modal loop, and its id becomes the runner's result.
        view->GetCancel()->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(MailViewRunner(nullptr, info), wxID_CANCEL);
}

}  // namespace
