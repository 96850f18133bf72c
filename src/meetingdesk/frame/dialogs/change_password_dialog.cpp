#include "frame/dialogs/change_password_dialog.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "logic/core/conf_config.h"
#include "frame/dialogs/mail_view.h"
#include "opr/opr_request.h"
#include "popups/session_info_wnd.h"

namespace {

// The access-code change answers in the mail server's envelope: RetCode with its Desc.
bool ReadRetCode(const std::string& body, long* code) { return ParseMailReply(body, code); }
}  // namespace

std::string AccessCodeUrl(const AccessCodeValues& values, bool https) {
    std::string url = https ? "https://" : "http://";
    url += values.server.utf8_string();
    url += "/morvanex-idm/v7/ci/default.asp?functionid=change_conf_password&userid=" +
           LocalUrlEncode(values.userId);
    url += "&modulename=" + LocalUrlEncode(values.moduleName);
    url += "&moduletype=" + LocalUrlEncode(values.moduleType);
    url += "&confpwd=" + LocalUrlEncode(values.accessCode);
    return url;
}

int AccessCodeReplyOutcome(const std::string& body, wxString* text) {
    long code = 0;
    if (!ReadRetCode(body, &code)) {
        *text = _("Login failed.");
        return 1;
    }
    if (code == 1) {
        text->clear();
        return 2;
    }
    *text = _("Fail to change conference access code");
    return 1;
}

// ---- The worker ------------------------------------------------------------------------------

wxChangePasswordThread::wxChangePasswordThread(wxEvtHandler* owner, const AccessCodeValues& values)
    : m_values(values), m_worker(owner) {
    wxASSERT_MSG(owner != nullptr, "handler");
    m_values.server = wxString(values.server.wc_str());
    m_values.userId = wxString(values.userId.wc_str());
    m_values.moduleName = wxString(values.moduleName.wc_str());
    m_values.moduleType = wxString(values.moduleType.wc_str());
    m_values.accessCode = wxString(values.accessCode.wc_str());
    m_bUseProxy = LoginProxySettings(&m_proxy);
    // Made here: it copies the holder's settings on this thread.
    m_pProtocolRequest =
        std::make_unique<meetingdesk::COPRRequest>([this] { return m_worker.IsCancelled(); });
}

wxChangePasswordThread::~wxChangePasswordThread() = default;

bool wxChangePasswordThread::Run() {
    return m_worker.Run(wxEVT_CHANGE_PASSWORD_RESULT, [this] { return Entry(); });
}

void wxChangePasswordThread::Cancel() { m_worker.Cancel(); }

std::optional<LoginRequestResult> wxChangePasswordThread::Entry() {
    int type = meetingdesk::GetOprProtocolType();
    if (type == -1) {
        type = m_pProtocolRequest->GetProtocolType(m_values.server);
        // Only a protocol type is kept; a failed answer leaves it unknown.
        if (type >= 0 && type <= 3) meetingdesk::SetOprProtocolType(type);
    }
    if (m_worker.IsCancelled()) return std::nullopt;
    // The conference's SSL always means https.
    const bool https = m_values.ssl || type == 1 || type == 3;
    std::string body;
    std::string error;
    int status = 0;
    const bool ok = SendLoginFamilyRequest(
        AccessCodeUrl(m_values, https), m_bUseProxy, m_proxy,
        [this] { return m_worker.IsCancelled(); }, &body, &status, &error);
    return LoginFamilyResult(ok, status, error, body, &AccessCodeReplyOutcome);
}

// ---- The dialog ------------------------------------------------------------------------------

wxChangePasswordDlg::~wxChangePasswordDlg() { StopChange(); }

void wxChangePasswordDlg::StopChange() {
    if (!m_pThread) return;
    m_pThread->Cancel();
    m_pThread.reset();
}

bool wxChangePasswordDlg::Dismiss() {
    StopChange();
    return wxFakeDialog::Dismiss();
}

bool wxChangePasswordDlg::Create(wxWindow* parent) {
    if (!wxFakeDialog::Create(parent, wxID_ANY, _("Change Access Code"))) return false;
    SetBackgroundColour(wxColour(240, 240, 240));
    m_pHeaderPanel = CreateRequestHeader(this, _("New Access Code"), &m_pHeader);

    m_pCode = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    m_pCheck = CreateCheckMark(this, &m_CheckIcons);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("New Access Code:")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(m_pCode, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(m_pCheck, 0, wxALIGN_CENTER_VERTICAL);

    LayOutRequestDialog(this, m_pHeaderPanel, row, new wxButton(this, ID_OK, _("Ok")),
                        new wxButton(this, ID_CANCEL, _("Cancel")), wxSize(340, 140));
    Bind(wxEVT_BUTTON, &wxChangePasswordDlg::OnOk, this, ID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Dismiss(); }, ID_CANCEL);
    Bind(wxEVT_CHANGE_PASSWORD_RESULT, &wxChangePasswordDlg::OnResult, this);
    m_pCode->SetFocus();
    return true;
}

void wxChangePasswordDlg::OnOk(wxCommandEvent& /*event*/) {
    if (!IsEnabled()) return;
    const meetingdesk::CSessionConfig& session =
        meetingdesk::ConfigHolder::Instance()->GetSession();
    AccessCodeValues values{session.GetServer(),     session.GetHostID(), session.GetSessionID(),
                            session.GetModuleType(), session.GetSSL(),    m_pCode->GetValue()};
    StopChange();
    m_pThread = std::make_unique<wxChangePasswordThread>(this, values);
    if (!m_pThread->Run()) {
        m_pThread.reset();
        m_pHeader->SetLabel(_("Failed to change access code."));
        SessionInfoError("%s", _("Failed to change access code.").utf8_str().data());
        Disable();
        HideAfter(1000);
        return;
    }
    Disable();
}

void wxChangePasswordDlg::OnResult(wxCommandEvent& event) {
    if (IsBeingDeleted()) return;
    m_pThread.reset();
    if (ForwardGrantedRequest(*this, event)) return;
    m_nCheckImage = 1;
    if (m_CheckIcons.GetImageCount() > 1) m_pCheck->SetBitmap(m_CheckIcons.GetBitmap(1));
    m_pCheck->Show();
    m_pHeader->SetLabel(event.GetString());
    Enable();
    Layout();
}

wxChangePasswordDlg* ShowChangePasswordDlg(wxWindow* frame) {
    return ShowRequestDialog<wxChangePasswordDlg>(frame);
}
