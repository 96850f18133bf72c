#pragma once
// "Change Access Code": the host gives the conference a new access code; a
// worker sends the server's change request and posts one
// wxEVT_CHANGE_PASSWORD_RESULT (integer: 0 the proxy wants credentials, 1
// refused or failed with the text, 2 accepted). Nothing is stored locally.
// The dialog cancels its worker when it closes.

#include <wx/imaglist.h>
#include <wx/string.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "frame/dialogs/host_login_dialog.h"
#include "popups/flywindow.h"

class wxButton;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

wxDECLARE_EVENT(wxEVT_CHANGE_PASSWORD_RESULT, wxCommandEvent);

struct AccessCodeValues {
    wxString server;
    wxString userId;
    wxString moduleName;
    wxString moduleType;
    bool ssl = false;
    wxString accessCode;
};

// The change URL for the scheme chosen.
std::string AccessCodeUrl(const AccessCodeValues& values, bool https);
// The outcome of a change reply: 2 accepted only for RetCode 1; 1 with "Fail
// to change conference access code" for another readable RetCode; 1 with
// "Login failed." for a reply that does not read.
int AccessCodeReplyOutcome(const std::string& body, wxString* text);

namespace meetingdesk {
class COPRRequest;
}

class wxChangePasswordThread {
public:
    // Takes the proxy settings here, on the GUI thread.
    wxChangePasswordThread(wxEvtHandler* owner, const AccessCodeValues& values);
    ~wxChangePasswordThread();  // cancels and joins
    wxChangePasswordThread(const wxChangePasswordThread&) = delete;
    wxChangePasswordThread& operator=(const wxChangePasswordThread&) = delete;

    bool Run();
    void Cancel();

private:
    std::optional<LoginRequestResult> Entry();

    AccessCodeValues m_values;
    bool m_bUseProxy = false;
    ProxySettings m_proxy;
    std::unique_ptr<meetingdesk::COPRRequest> m_pProtocolRequest;
    LoginRequestWorker m_worker;  // last: joined before the values it reads go
};

class wxChangePasswordDlg : public wxFakeDialog {
public:
    enum { ID_OK = 17700, ID_CANCEL = 17701 };

    wxChangePasswordDlg() = default;
    ~wxChangePasswordDlg() override;
    bool Create(wxWindow* parent);
    bool Dismiss() override;

    wxStaticText* GetHeader() const { return m_pHeader; }
    wxTextCtrl* GetCodeField() const { return m_pCode; }
    int GetCheckImage() const { return m_nCheckImage; }

private:
    void OnOk(wxCommandEvent& event);
    void OnResult(wxCommandEvent& event);
    void StopChange();

    wxPanel* m_pHeaderPanel = nullptr;
    wxStaticText* m_pHeader = nullptr;
    wxTextCtrl* m_pCode = nullptr;
    wxStaticBitmap* m_pCheck = nullptr;
    wxImageList m_CheckIcons;
    int m_nCheckImage = -1;
    std::unique_ptr<wxChangePasswordThread> m_pThread;
};

// "Change Access Code" over the frame, centred and shown (menu 10137).
wxChangePasswordDlg* ShowChangePasswordDlg(wxWindow* frame);
