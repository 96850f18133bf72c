#pragma once
// The host's proof: "Host Login" asks for the host password, a worker sends
// the server's login request and the outcome comes back as one
// EVT_HOST_LOGIN_RESULT (integer: 0 the proxy wants credentials, 1 refused or
// failed with the text, 2 accepted); an accepted login goes on to the frame,
// which asks for host control. And "Proxy Server Authentication...", which the
// frame shows when a proxy answers 407 during a connection.
//
// The workers are joined by their owners: a dialog that closes cancels its
// worker first (the request ends within about a second), so no result ever
// reaches a window that is gone.

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "popups/frame_window_events.h"
#include "frame/dialogs/login_request_worker.h"
#include "popups/flywindow.h"
#include "net/http/proxy_settings.h"

class wxButton;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// ---- What the login and the access-code change share ------------------------------

// The text in the user's local code page, URL-encoded: letters and digits
// stay, a blank becomes "+", every other byte "%XX".
std::string LocalUrlEncode(const wxString& text);
// The user's proxy as the login requests use it (only for use types 1 and 2;
// the password in clear). Read on the GUI thread.
bool LoginProxySettings(ProxySettings* settings);

// One GET of the login family: the URL logged with its secrets masked, the
// proxy applied, `abort` asked about once a second. Fills the status, the
// body and the error text (UTF-8) as the request gave them.
bool SendLoginFamilyRequest(const std::string& url, bool useProxy, const ProxySettings& proxy,
                            const std::function<bool()>& abort, std::string* body, int* status,
                            std::string* error);

// ---- The login --------------------------------------------------------------------

// One login reply, read from its UTF-8 bytes.
class LoginResultXml {
public:
    virtual ~LoginResultXml() = default;
    // False when the document does not read: no VelMsg root, RetCode missing
    // or not a decimal integer, Desc missing; for a RetCode other than 0 also
    // a missing first or second Record, an Index other than 0 and 1, Index 0
    // without SSLType and NTAuth integers, Index 1 without UserID.
    bool Parse(const std::string& body);

    int retCode = 0;
    wxString desc;
    int sslType = 0;
    int ntAuth = 0;
    wxString userId;
    bool isScheduler = false;
    bool hasRecords = false;
};

// The outcome of a login reply: 2 accepted only for RetCode 1 with both
// records; 1 with "Login failed, invalid password." for RetCode 0; 1 with
// "Login failed." for every other reply (other codes, unreadable documents).
int LoginReplyOutcome(const std::string& body, wxString* text);

// What the frame's pipe command and the dialog hand the login.
struct HostLoginValues {
    wxString server;
    wxString company;
    wxString hostName;
    wxString password;
    bool ssl = false;
};

// The login URL; the password scrambled (an empty one stays empty).
std::string HostLoginUrl(const HostLoginValues& values);

class wxHostLoginThread {
public:
    // Takes the proxy settings here, on the GUI thread.
    wxHostLoginThread(wxEvtHandler* owner, const HostLoginValues& values);
    ~wxHostLoginThread();  // cancels and joins
    wxHostLoginThread(const wxHostLoginThread&) = delete;
    wxHostLoginThread& operator=(const wxHostLoginThread&) = delete;

    // Starts the one login; false when it could not start.
    bool Run();
    // No result is posted any more and the request ends within about a second.
    void Cancel();
    [[nodiscard]] bool IsRunning() const { return m_worker.IsRunning(); }

private:
    std::optional<LoginRequestResult> Entry();

    HostLoginValues m_values;
    bool m_bUseProxy = false;
    ProxySettings m_proxy;
    LoginRequestWorker m_worker;  // last: joined before the values it reads go
};

class wxHostLoginDlg : public wxFakeDialog {
public:
    enum { ID_OK = 17750, ID_CANCEL = 17751 };

    wxHostLoginDlg() = default;
    ~wxHostLoginDlg() override;
    bool Create(wxWindow* parent);
    bool Dismiss() override;

    wxStaticText* GetHeader() const { return m_pHeader; }
    wxTextCtrl* GetPassword() const { return m_pPassword; }
    wxButton* GetOk() const { return m_pOk; }
    // 0 accepted, 1 refused, -1 none shown yet.
    int GetCheckImage() const { return m_nCheckImage; }
    wxStaticBitmap* GetCheckIcon() const { return m_pCheck; }

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnResult(wxCommandEvent& event);
    void ShowCheck(int image);
    void StopLogin();

    wxPanel* m_pHeaderPanel = nullptr;
    wxStaticText* m_pHeader = nullptr;
    wxTextCtrl* m_pCompany = nullptr;
    wxTextCtrl* m_pHostName = nullptr;
    wxTextCtrl* m_pPassword = nullptr;
    wxStaticBitmap* m_pCheck = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    wxImageList m_CheckIcons;
    int m_nCheckImage = -1;
    std::unique_ptr<wxHostLoginThread> m_pThread;
};

// "Host Login" over the frame, centred and shown (menu 10103).
wxHostLoginDlg* ShowHostLoginDlg(wxWindow* frame);
// The check icons' strip cut into 20 x 20 images with a mask.
bool LoadPasswordCheckIcons(wxImageList* list);

// What the host-login and access-code dialogs are built of.
// The blue band at the top with its text, which *label receives.
wxPanel* CreateRequestHeader(wxWindow* parent, const wxString& text, wxStaticText** label);
// The check mark beside the field, hidden until it has something to say; the icons are loaded into
// *icons.
wxStaticBitmap* CreateCheckMark(wxWindow* parent, wxImageList* icons);
// The header, the dialog's fields and Ok and Cancel at the right, one under the other.
void LayOutRequestDialog(wxWindow* dialog, wxPanel* header, wxSizer* fields, wxButton* ok,
                         wxButton* cancel, const wxSize& clientSize);
// A granted request (code 2) closes the dialog and goes on to its parent as an event of the
// result's type; true when it was one.
bool ForwardGrantedRequest(wxFakeDialog& dialog, const wxCommandEvent& result);

// The dialog created over the frame, centred and shown; null when it could not be created.
template <typename Dialog>
Dialog* ShowRequestDialog(wxWindow* frame) {
    auto* dialog = new Dialog();
    if (!dialog->Create(frame)) {
        dialog->Destroy();
        return nullptr;
    }
    dialog->CentreOnParent();
    dialog->Show(true);
    return dialog;
}

// ---- The proxy's credentials ---------------------------------------------------------

class wxProxyDlg : public wxDialog {
public:
    enum { ID_ACCOUNT = 18300, ID_OK = 17452, ID_CANCEL = 17453 };
    enum { kResultOk = 5100, kResultCancel = 5101 };

    wxProxyDlg() = default;
    bool Create(wxWindow* parent);

    wxString GetAccount() const;
    wxString GetPassword() const;
    wxTextCtrl* GetAccountField() const { return m_pAccount; }
    wxTextCtrl* GetPasswordField() const { return m_pPassword; }
    wxButton* GetOk() const { return m_pOk; }

private:
    void OnAccountChanged(wxCommandEvent& event);

    wxTextCtrl* m_pAccount = nullptr;
    wxTextCtrl* m_pPassword = nullptr;
    wxButton* m_pOk = nullptr;
};

// Shows the proxy dialog modally; its result (5100 Ok, 5101 Cancel) and, on
// Ok, the texts entered.
int RunProxyDlg(wxWindow* parent, wxString& account, wxString& password);
// Stores the account as ProxyUserName and the password scrambled (an empty
// one empty) as ProxyPassword, and saves general.ini; false when it could not
// be saved. The clear password is wiped from the caller's text.
bool StoreProxyAccount(const wxString& account, wxString& password);
