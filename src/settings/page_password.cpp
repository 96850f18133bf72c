#include "page_password.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "account/secret/text_scrambler.h"
#include "config/message_box.h"
#include "config/server_config.h"
#include "field_limit.h"
#include "page_busy.h"
#include "page_server.h"
#include "settings_dialog.h"
#include "settings_request.h"

namespace {

constexpr const char* kCaption = "Change Password";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
std::string Translated(const char* text) { return Utf8(wxGetTranslation(text)); }

void Tell(const wxString& text, const char* caption) {
    GetMessageBox().ShowMessage(Utf8(text), Translated(caption));
}

wxTextCtrl* AddRow(wxWindow* parent, wxSizer* grid, int id, const char* label, long style) {
    grid->Add(new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label)), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* field =
        new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1), style);
    LimitTyping(field, kServerFieldLength);
    grid->Add(field, 1, wxEXPAND | wxALL, 5);
    return field;
}

// The entry whose IP is exactly `ip`, or -1.
int FindListedServer(const wxString& ip) {
    const std::vector<ServerEntry>& servers = CServerConfig::GetInstance()->GetServerList();
    const std::string wanted = Utf8(ip);
    for (size_t i = 0; i < servers.size(); ++i) {
        if (servers[i].strIP == wanted) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

CPasswordPage::~CPasswordPage() {
    if (m_pPanel) {
        m_pPanel->Unbind(wxEVT_CHOICE, &CPasswordPage::OnChoiceServer, this, kIdPasswordServer);
        m_pPanel->Unbind(wxEVT_BUTTON, &CPasswordPage::OnButtonChangePasswordCommitClick, this,
                         kIdPasswordCommit);
    }
}

wxWindow* CPasswordPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPagePassword);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, _("Change password"));
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(panel, wxID_STATIC, _("Server")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    m_pServer = new wxChoice(panel, kIdPasswordServer, wxDefaultPosition, wxSize(200, -1));
    grid->Add(m_pServer, 1, wxEXPAND | wxALL, 5);
    m_pCompany = AddRow(panel, grid, kIdPasswordCompany, "Company", 0);
    m_pUser = AddRow(panel, grid, kIdPasswordUser, "Username", 0);
    m_pOld = AddRow(panel, grid, kIdPasswordOld, "Old password", wxTE_PASSWORD);
    m_pNew = AddRow(panel, grid, kIdPasswordNew, "New password", wxTE_PASSWORD);
    m_pRepeat = AddRow(panel, grid, kIdPasswordRepeat, "Repeat password", wxTE_PASSWORD);
    m_pCommit = new wxButton(panel, kIdPasswordCommit, _("Commit"));
    box->Add(m_pCommit, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    panel->Bind(wxEVT_CHOICE, &CPasswordPage::OnChoiceServer, this, kIdPasswordServer);
    panel->Bind(wxEVT_BUTTON, &CPasswordPage::OnButtonChangePasswordCommitClick, this,
                kIdPasswordCommit);
    return panel;
}

void CPasswordPage::Load() {
    const CServerConfig& config = *CServerConfig::GetInstance();
    const std::vector<ServerEntry>& servers = config.GetServerList();
    const int selected = config.GetDefault() - 1;
    m_pServer->Clear();
    for (size_t i = 0; i < servers.size(); ++i) {
        m_pServer->Append(wxString::FromUTF8(servers[i].strIP));
        if (static_cast<int>(i) == selected) {
            m_pCompany->ChangeValue(wxString::FromUTF8(servers[i].strCompany));
            m_pUser->ChangeValue(wxString::FromUTF8(servers[i].strUser));
            for (wxTextCtrl* field : {m_pOld, m_pNew, m_pRepeat}) field->ChangeValue(wxEmptyString);
            m_pServer->SetSelection(selected);
        }
    }
}

void CPasswordPage::AppendServer(const wxString& ip) { m_pServer->Append(ip); }

void CPasswordPage::RemoveServer(int index) {
    if (index >= 0 && static_cast<unsigned>(index) < m_pServer->GetCount()) {
        m_pServer->Delete(static_cast<unsigned>(index));
    }
}

void CPasswordPage::SelectServer(int index) {
    if (index >= 0 && static_cast<unsigned>(index) < m_pServer->GetCount()) {
        m_pServer->SetSelection(index);
    } else {
        m_pServer->SetSelection(wxNOT_FOUND);
    }
    OnChoicePasswordServerSelected(index);
}

void CPasswordPage::EnableControls(bool enable) {
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_pCommit, m_pServer, m_pCompany,
                                                              m_pUser, m_pOld, m_pNew, m_pRepeat}) {
        control->Enable(enable);
    }
}

void CPasswordPage::OnChoiceServer(wxCommandEvent& event) {
    OnChoicePasswordServerSelected(event.GetSelection());
}

void CPasswordPage::OnChoicePasswordServerSelected(int index) {
    const std::vector<ServerEntry>& servers = CServerConfig::GetInstance()->GetServerList();
    if (index < 0 || index >= static_cast<int>(servers.size())) return;
    m_pCompany->ChangeValue(wxString::FromUTF8(servers[index].strCompany));
    m_pUser->ChangeValue(wxString::FromUTF8(servers[index].strUser));
    for (wxTextCtrl* field : {m_pOld, m_pNew, m_pRepeat}) field->ChangeValue(wxEmptyString);
}

bool CPasswordPage::MissingField(wxTextCtrl* field, const char* word) {
    Tell(wxString::Format(wxGetTranslation("Please enter %s."), wxGetTranslation(word)), kCaption);
    field->SetFocus();
    return false;
}

void CPasswordPage::OnButtonChangePasswordCommitClick(wxCommandEvent&) {
    const wxString server =
        m_pServer->GetSelection() == wxNOT_FOUND ? wxString() : m_pServer->GetStringSelection();
    const wxString company = m_pCompany->GetValue();
    const wxString user = m_pUser->GetValue();
    const wxString oldPassword = m_pOld->GetValue();
    const wxString newPassword = m_pNew->GetValue();
    const wxString repeated = m_pRepeat->GetValue();

    // MissingField has told the user; its false is for callers that go on.
    if (company.empty()) return (void)MissingField(m_pCompany, "Company");
    if (user.empty()) return (void)MissingField(m_pUser, "Username");
    if (oldPassword.empty()) return (void)MissingField(m_pOld, "Old Password");
    if (newPassword.empty()) return (void)MissingField(m_pNew, "New Password");
    if (repeated.empty()) return (void)MissingField(m_pRepeat, "Repeat Password");
    if (newPassword != repeated) {
        Tell(wxGetTranslation("Passwords are not identical."), kCaption);
        m_pNew->SetFocus();
        return;
    }

    // The server list's "SSL" of that server puts the change on https.
    ServerEntry chosen;
    chosen.strIP = Utf8(server);
    int listed = -1;
    const CServerConfig& servers = *CServerConfig::GetInstance();
    const bool ssl = servers.FindServer(chosen, listed) &&
                     servers.GetServerList()[static_cast<size_t>(listed)].bSSL;
    const wxString scrambledOld = wxString::FromUTF8(ScramblePassword(Utf8(oldPassword)));
    const std::string scrambledNew = ScramblePassword(Utf8(newPassword));
    wxString reply;
    const bool sent = RunBusyRequest(&m_dialog, wxGetTranslation("Please wait..."), [&] {
        return m_dialog.GetSettingsRequest().ChangeUserPassword(
            server, company, user, scrambledOld, wxString::FromUTF8(scrambledNew), reply, ssl);
    });
    if (!sent) {
        Tell(wxGetTranslation("Can't connect to server: ") + server + wxGetTranslation("."),
             kCaption);
        return;
    }
    const SettingsReplyResult result =
        ReadSettingsReply(reply, "OnButtonChangePasswordCommitClick");
    if (result == SettingsReplyResult::kUnreadable) return;
    if (result == SettingsReplyResult::kRefused) {
        Tell(wxGetTranslation("Login failed, please check user id and password."), "Login");
        return;
    }

    // The server has the new password now: server.ini gets it at once, and a
    // file that cannot take it is reported after the success.
    bool stored = true;
    CServerConfig& config = *CServerConfig::GetInstance();
    const int index = m_pServer->GetSelection() == wxNOT_FOUND ? -1 : FindListedServer(server);
    if (index >= 0) {
        ServerEntry entry = config.GetServerList()[static_cast<size_t>(index)];
        entry.strPassword = scrambledNew;
        stored = config.SetServer(index, entry) && config.Save();
        // The Server page would otherwise write the old password back at OK.
        if (auto* serverPage = dynamic_cast<CServerPage*>(m_dialog.GetPage(kPageServer))) {
            serverPage->PasswordChanged(server, newPassword);
        }
    }
    Tell(wxGetTranslation("Change Password succeed."), "Login");
    if (!stored) ShowConfigSaveFailed(config.GetPath(), kCaption);
    for (wxTextCtrl* field : {m_pOld, m_pNew, m_pRepeat}) field->ChangeValue(wxEmptyString);
}
