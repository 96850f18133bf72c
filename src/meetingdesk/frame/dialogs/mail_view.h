#pragma once
// The invitation mail: the user types the recipients' addresses, the date and
// the start and end times of the conference; the organisation's server sends
// the mails. The request runs on a worker thread; the tips line shows how it
// went and the dialog closes itself two seconds after a success.

#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/timectrl.h>
#include <wx/timer.h>

#include <atomic>
#include <string>
#include <thread>

class wxStaticText;
class wxTextCtrl;
class wxButton;

struct InviteMailInfo {
    wxString server;      // the conference parameter Server
    wxString moduleName;  // the conference parameter SessionID
    wxString userId;      // the conference parameter HostID
    bool secure = false;  // the server speaks https (protocol type 1 or 3)
    int proxyKind =
        0;  // 0 no proxy set on the request; 1 to 5 HTTP 1.0, SOCKS4, SOCKS5, SOCKS4A, SOCKS5h
    wxString proxyServer;
    wxString proxyUserName;
    wxString proxyPassword;  // in clear, in memory only
    int proxyPort = 0;
};

// The information from the configuration: the conference parameters, the
// protocol type the client learned, and the manual proxy of general.ini when
// its use type is 2 (the kind stays 0).
InviteMailInfo MakeInviteMailInfo();

// The three texts the request carries: year-month-day with the month counted
// from 0, and hour:minute:second, all without leading zeros.
struct MailTimes {
    wxString date;
    wxString start;
    wxString end;
};

// The check of the input: the warning to show, empty when it passes (then
// `times` holds the texts).
wxString CheckMailInput(const wxString& emailList, const wxDateTime& date, const wxDateTime& start,
                        const wxDateTime& end, MailTimes* times);
// Whether one address (after the separators were read) has the form name@host.domain.
bool IsMailAddress(const wxString& address);
// The request's address.
std::string BuildInviteMailUrl(const InviteMailInfo& info, const wxString& emailList,
                               const MailTimes& times);
// True for a reply VelMsg with a numeric RetCode and a Desc; `code` the RetCode.
bool ParseMailReply(const std::string& body, long* code);

class MailView : public wxDialog {
public:
    enum {
        ID_DIALOG = 10000,
        ID_MAIL_TO = 10001,
        ID_START_DATE = 10004,
        ID_START_TIME = 10005,
        ID_END_TIME = 10006
    };
    enum { kSending = 1, kFailure = 2, kSuccess = 3 };
    static constexpr int kRequestTimeout = 30;
    static constexpr int kCloseDelayMs = 2000;

    MailView() = default;
    MailView(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxT("Mail"),
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    ~MailView() override;
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxT("Mail"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);

    void SetInviteMailInfo(const InviteMailInfo& info) { m_info = info; }
    bool CheckInput();

    wxTextCtrl* GetMailTo() const { return m_pMailTo; }
    wxDatePickerCtrl* GetDatePicker() const { return m_pDate; }
    wxTimePickerCtrl* GetStartPicker() const { return m_pStart; }
    wxTimePickerCtrl* GetEndPicker() const { return m_pEnd; }
    wxStaticText* GetTips() const { return m_pTips; }
    wxButton* GetOk() const { return m_pOk; }
    wxButton* GetCancel() const { return m_pCancel; }

private:
    // Ends the dialog with OK, once the worker is done.
    void ExpireTimer();
    void CreateControls();
    void OnOK(wxCommandEvent& event);
    void OnThreadEvent(wxThreadEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void SendMail();
    void JoinWorker();
    void Finish(int code);

    InviteMailInfo m_info;
    wxString m_strEmailList;
    MailTimes m_times;
    wxColour m_tipsColour;
    wxTimer m_timer;
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};

    wxTextCtrl* m_pMailTo = nullptr;
    wxDatePickerCtrl* m_pDate = nullptr;
    wxTimePickerCtrl* m_pStart = nullptr;
    wxTimePickerCtrl* m_pEnd = nullptr;
    wxStaticText* m_pTips = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MailView);
};

// Shows the mail dialog modally over `parent` with the information; its result.
int MailViewRunner(wxWindow* parent, const InviteMailInfo& info);
