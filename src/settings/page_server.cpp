#include "page_server.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "account/secret/text_scrambler.h"
#include "config/message_box.h"
#include "config/schedule_config.h"
#include "field_limit.h"
#include "page_busy.h"
#include "page_password.h"
#include "platform/core/log.h"
#include "settings_dialog.h"
#include "settings_request.h"

namespace {

constexpr const char* kLoginCaption = "Login";

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }
std::string Translated(const char* text) { return Utf8(wxGetTranslation(text)); }
wxString Trimmed(const wxString& text) { return wxString(text).Trim(true).Trim(false); }

void Tell(const wxString& text, const char* caption) {
    GetMessageBox().ShowMessage(Utf8(text), Translated(caption));
}

// A label and a control in one row of `sizer`.
wxStaticText* AddLabel(wxWindow* parent, wxSizer* row, const char* label) {
    auto* text = new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label));
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return text;
}

wxTextCtrl* AddTextRow(wxWindow* parent, wxSizer* grid, wxStaticText** label, const char* text,
                       int id, long style) {
    wxStaticText* made = AddLabel(parent, grid, text);
    if (label) *label = made;
    auto* field =
        new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1), style);
    LimitTyping(field, kServerFieldLength);
    grid->Add(field, 1, wxEXPAND | wxALL, 5);
    return field;
}

// Whether a field shows less of the stored text than there is: the toolkit cut it
// (at its length limit, or at a NUL character).
bool CutShort(const wxString& shown, const std::string& stored) {
    const wxString whole = Wide(stored);
    return shown.length() < whole.length() && whole.StartsWith(shown);
}

const char* UserLabelFor(const std::string& key) {
    if (key == "lms_user_username") return "Username";
    if (key == "lms_user_email") return "Email";
    return nullptr;
}

}  // namespace

CServerPage::~CServerPage() {
    if (!m_pPanel) return;
    m_pPanel->Unbind(wxEVT_COMBOBOX, &CServerPage::OnComboServer, this, kIdServerBox);
    m_pPanel->Unbind(wxEVT_TEXT, &CServerPage::OnComboServerTextUpdated, this, kIdServerBox);
    m_pPanel->Unbind(wxEVT_BUTTON, &CServerPage::OnButtonServerDeleteClick, this, kIdServerDelete);
    m_pPanel->Unbind(wxEVT_CHOICE, &CServerPage::OnChoiceLoginType, this, kIdServerLoginType);
    m_pPanel->Unbind(wxEVT_UPDATE_UI, &CServerPage::OnUpdateLoginType, this, kIdServerLoginType);
    m_pPanel->Unbind(wxEVT_BUTTON, &CServerPage::OnButtonRefreshLoginTypesClick, this,
                     kIdServerRefresh);
    m_pPanel->Unbind(wxEVT_CHECKBOX, &CServerPage::OnCheckAutoLoginClick, this, kIdServerAutoLogin);
    m_pPanel->Unbind(wxEVT_BUTTON, &CServerPage::OnButtonServerTestClick, this, kIdServerTest);
}

wxWindow* CServerPage::Build(wxWindow* parent) {
    const bool scheduler = GetSettingsMode().bScheduler;
    const SettingsPageInfo& info = GetPageInfo(kPageServer);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, _("Server settings"));
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    auto* serverRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(serverRow, 0, wxEXPAND | wxALL, 0);
    AddLabel(panel, serverRow, "Server");
    m_pServerBox = new wxComboBox(panel, kIdServerBox, wxEmptyString, wxDefaultPosition,
                                  wxSize(150, -1), 0, nullptr, wxCB_DROPDOWN);
    serverRow->Add(m_pServerBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pDelete = new wxButton(panel, kIdServerDelete, _("Delete"));
    m_pDelete->Enable(false);
    m_pDelete->Show(!scheduler);
    serverRow->Add(m_pDelete, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* loginRow = new wxBoxSizer(wxHORIZONTAL);
    box->Add(loginRow, 0, wxEXPAND | wxALL, 0);
    wxStaticText* loginLabel = AddLabel(panel, loginRow, "Login with");
    m_pLoginType = new wxChoice(panel, kIdServerLoginType);
    m_pLoginType->Append(kManagementLogin);
    m_pLoginType->SetSelection(0);
    loginRow->Add(m_pLoginType, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* refresh = new wxButton(panel, kIdServerRefresh, _("Refresh"));
    refresh->Hide();
    loginRow->Add(refresh, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    if (scheduler) {
        loginLabel->Hide();
        m_pLoginType->Hide();
    }

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    box->Add(grid, 0, wxEXPAND | wxALL, 0);
    AddLabel(panel, grid, "Description");
    m_pDescription = new wxTextCtrl(panel, kIdServerDescription, wxEmptyString, wxDefaultPosition,
                                    wxSize(200, 50), wxTE_MULTILINE);
    grid->Add(m_pDescription, 1, wxEXPAND | wxALL, 5);

    m_pAutoLogin = new wxCheckBox(panel, kIdServerAutoLogin, _("Auto login"));
    box->Add(m_pAutoLogin, 0, wxALIGN_LEFT | wxALL, 5);
    m_pSsl = new wxCheckBox(panel, kIdServerSsl, _("Use SSL"));
    m_pSsl->Hide();
    box->Add(m_pSsl, 0, wxALIGN_LEFT | wxALL, 5);
    box->Add(new wxStaticLine(panel, wxID_STATIC), 0, wxEXPAND | wxALL, 5);

    auto* fields = new wxFlexGridSizer(2, 0, 0);
    fields->AddGrowableCol(1);
    box->Add(fields, 0, wxEXPAND | wxALL, 0);
    m_pCompany = AddTextRow(panel, fields, &m_pCompanyLabel, "Company", kIdServerCompany, 0);
    m_pUser = AddTextRow(panel, fields, &m_pUserLabel, "Userid", kIdServerUser, 0);
    m_pPassword =
        AddTextRow(panel, fields, &m_pPasswordLabel, "Password", kIdServerPassword, wxTE_PASSWORD);
    wxStaticText* lumoraLabel = nullptr;
    m_pLumoraId = AddTextRow(panel, fields, &lumoraLabel, "Lumora ID", kIdServerLumoraId, 0);
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_pUserLabel, m_pUser, m_pPasswordLabel, m_pPassword}) {
        window->Show(!scheduler);
    }
    lumoraLabel->Show(scheduler);
    m_pLumoraId->Show(scheduler);

    auto* test = new wxButton(panel, kIdServerTest, _("Test"));
    test->Show(!scheduler);
    box->Add(test, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* lumoraTest = new wxButton(panel, kIdServerLumoraTest, _("Test"));
    lumoraTest->Show(scheduler);
    box->Add(lumoraTest, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    panel->Bind(wxEVT_COMBOBOX, &CServerPage::OnComboServer, this, kIdServerBox);
    panel->Bind(wxEVT_TEXT, &CServerPage::OnComboServerTextUpdated, this, kIdServerBox);
    panel->Bind(wxEVT_BUTTON, &CServerPage::OnButtonServerDeleteClick, this, kIdServerDelete);
    panel->Bind(wxEVT_CHOICE, &CServerPage::OnChoiceLoginType, this, kIdServerLoginType);
    panel->Bind(wxEVT_UPDATE_UI, &CServerPage::OnUpdateLoginType, this, kIdServerLoginType);
    panel->Bind(wxEVT_BUTTON, &CServerPage::OnButtonRefreshLoginTypesClick, this, kIdServerRefresh);
    panel->Bind(wxEVT_CHECKBOX, &CServerPage::OnCheckAutoLoginClick, this, kIdServerAutoLogin);
    panel->Bind(wxEVT_BUTTON, &CServerPage::OnButtonServerTestClick, this, kIdServerTest);
    return panel;
}

CPasswordPage* CServerPage::PasswordPage() const {
    return dynamic_cast<CPasswordPage*>(m_dialog.GetPage(kPagePassword));
}

void CServerPage::Load() {
    const bool scheduler = GetSettingsMode().bScheduler;
    const CServerConfig& config = *CServerConfig::GetInstance();
    const std::vector<ServerEntry>& servers = config.GetServerList();
    const int selected = config.GetDefault() - 1;
    m_pServerBox->Clear();
    for (size_t i = 0; i < servers.size(); ++i) {
        const ServerEntry& entry = servers[i];
        m_pServerBox->Append(Wide(entry.strIP));
        if (static_cast<int>(i) != selected) continue;
        m_pDescription->ChangeValue(Wide(entry.strDescription));
        m_pAutoLogin->SetValue(entry.bAutoLogin);
        m_pSsl->SetValue(entry.bSSL);
        m_pCompany->ChangeValue(Wide(entry.strCompany));
        if (!scheduler) {
            m_pUser->ChangeValue(Wide(entry.strUser));
            m_pPassword->ChangeValue(Wide(UnscramblePassword(entry.strPassword)));
        }
    }
    if (selected >= 0 && selected < static_cast<int>(servers.size())) {
        m_pServerBox->SetSelection(selected);
        OnComboServerSelected(selected);
    }
    if (scheduler) {
        const CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
        m_pAutoLogin->SetValue(false);
        m_pAutoLogin->Enable(false);
        m_pServerBox->Append(Wide(schedule.GetIP()));
        m_pServerBox->SetSelection(static_cast<int>(m_pServerBox->GetCount()) - 1);
        m_pDescription->ChangeValue(Wide(schedule.GetDescription()));
        m_pSsl->SetValue(schedule.GetSSL());
        m_pCompany->ChangeValue(Wide(schedule.GetCompany()));
    }
    if (m_pServerBox->GetCount() > 0 && !scheduler) m_pDelete->Enable(true);
}

void CServerPage::OnComboServer(wxCommandEvent& event) {
    OnComboServerSelected(event.GetSelection());
}

void CServerPage::OnComboServerSelected(int index) {
    if (GetSettingsMode().bScheduler) return;
    CServerConfig& config = *CServerConfig::GetInstance();
    const std::vector<ServerEntry>& servers = config.GetServerList();
    if (index < 0 || index >= static_cast<int>(servers.size())) {
        m_nCutServer = -1;
        RefreshLoginTypes();
        m_pLoginType->SetSelection(0);
        OnChoiceLoginTypeSelected(false);
        return;
    }
    const ServerEntry entry = servers[static_cast<size_t>(index)];
    m_pDescription->ChangeValue(Wide(entry.strDescription));
    m_pAutoLogin->SetValue(entry.bAutoLogin);
    m_pSsl->SetValue(entry.bSSL);
    m_pCompany->ChangeValue(Wide(entry.strCompany));
    m_pUser->ChangeValue(Wide(entry.strUser));
    m_loginTypes = entry.loginTypes;
    m_pPassword->ChangeValue(Wide(UnscramblePassword(entry.strPassword)));
    NoteValueCutShort(index, entry);
    // The position is one of the box's, so within the list.
    (void)config.SetDefault(index + 1);
    m_pDelete->Enable(true);

    m_pLoginType->Clear();
    m_pLoginType->Append(kManagementLogin);
    const wxString type = Wide(entry.strType);
    const std::string lowered = Utf8(type.Lower());
    for (size_t k = 0; k < m_loginTypes.size(); ++k) {
        m_pLoginType->Append(wxGetTranslation(Wide(m_loginTypes[k].strDisplayName)));
        if (m_loginTypes[k].strKey == lowered) m_pLoginType->SetSelection(static_cast<int>(k) + 1);
    }
    if (type == kManagementLogin) m_pLoginType->SetSelection(0);
    OnChoiceLoginTypeSelected(false);

    if (CPasswordPage* password = PasswordPage()) password->SelectServer(index);
}

void CServerPage::NoteValueCutShort(int index, const ServerEntry& entry) {
    m_nCutServer = -1;
    const struct {
        const char* szName;
        wxString shown;
        std::string stored;
    } fields[] = {
        {"address", m_pServerBox->GetValue(), entry.strIP},
        {"description", m_pDescription->GetValue(), entry.strDescription},
        {"company", m_pCompany->GetValue(), entry.strCompany},
        {"user", m_pUser->GetValue(), entry.strUser},
        {"password", m_pPassword->GetValue(), UnscramblePassword(entry.strPassword)},
    };
    for (const auto& field : fields) {
        if (!CutShort(field.shown, field.stored)) continue;
        m_nCutServer = index;
        m_strCutServerShown = m_pServerBox->GetValue();
        V7_LOG_WARN(
            "settings",
            "the %s of server %s (%s characters) is longer than the Server page holds (%s shown); the page "
            "leaves that server in server.ini as it was",
            field.szName, std::to_string(index + 1).c_str(),
            std::to_string(Wide(field.stored).length()).c_str(),
            std::to_string(field.shown.length()).c_str());
        return;
    }
}

void CServerPage::RefreshLoginTypes() {
    if (GetSettingsMode().bScheduler) return;
    const wxString remembered = m_pLoginType->GetStringSelection();
    m_loginTypes.clear();
    m_pLoginType->Clear();
    m_pLoginType->Append(kManagementLogin);
    if (remembered == kManagementLogin) m_pLoginType->SetSelection(0);
    m_loginTypes = CServerConfig::GetLoginTypes();
    for (size_t k = 0; k < m_loginTypes.size(); ++k) {
        const wxString name = wxGetTranslation(Wide(m_loginTypes[k].strDisplayName));
        m_pLoginType->Append(name);
        if (name == remembered) m_pLoginType->SetSelection(static_cast<int>(k) + 1);
    }
}

void CServerPage::ApplyFieldKind(wxStaticText* label, wxWindow* field, int kind) {
    const bool shown = kind != LoginTypeEntry::kFieldHidden;
    label->Show(shown);
    field->Show(shown);
    field->Enable(kind == LoginTypeEntry::kFieldShown);
}

void CServerPage::ShowAllFields() {
    for (wxWindow* window : std::initializer_list<wxWindow*>{
             m_pCompanyLabel, m_pCompany, m_pUserLabel, m_pUser, m_pPasswordLabel, m_pPassword}) {
        window->Show(true);
        window->Enable(true);
    }
}

void CServerPage::OnChoiceLoginType(wxCommandEvent&) { OnChoiceLoginTypeSelected(true); }

void CServerPage::OnChoiceLoginTypeSelected(bool byUser) {
    m_pCompanyLabel->SetLabel(_("Company"));
    m_pUserLabel->SetLabel(_("Userid"));
    m_pPasswordLabel->SetLabel(_("Password"));
    const int selected = m_pLoginType->GetSelection();
    CPasswordPage* password = PasswordPage();
    if (selected >= 1 && static_cast<size_t>(selected) <= m_loginTypes.size()) {
        const LoginTypeEntry& type = m_loginTypes[static_cast<size_t>(selected) - 1];
        if (type.company.strLabelKey == "lms_company_school")
            m_pCompanyLabel->SetLabel(_("School"));
        ApplyFieldKind(m_pCompanyLabel, m_pCompany, type.company.nKind);
        if (const char* label = UserLabelFor(type.user.strLabelKey))
            m_pUserLabel->SetLabel(wxGetTranslation(label));
        ApplyFieldKind(m_pUserLabel, m_pUser, type.user.nKind);
        ApplyFieldKind(m_pPasswordLabel, m_pPassword, type.password.nKind);
        if (password) password->EnableControls(false);
    } else {
        ShowAllFields();
        if (password) password->EnableControls(true);
    }
    if (byUser) {
        wxTextCtrl* first = m_pCompany;
        for (wxTextCtrl* field : {m_pCompany, m_pUser, m_pPassword}) {
            field->ChangeValue(wxEmptyString);
        }
        for (wxTextCtrl* field : {m_pCompany, m_pUser, m_pPassword}) {
            if (field->IsShown() && field->IsEnabled()) {
                first = field;
                break;
            }
        }
        first->SetFocus();
    }
    m_pPanel->Layout();
}

void CServerPage::OnUpdateLoginType(wxUpdateUIEvent& event) { event.Enable(true); }

void CServerPage::OnComboServerTextUpdated(wxCommandEvent& event) {
    event.Skip();
    if (GetSettingsMode().bScheduler || m_pServerBox->GetSelection() != wxNOT_FOUND) return;
    const wxString typed = m_pServerBox->GetValue();
    for (wxTextCtrl* field : {m_pCompany, m_pUser, m_pPassword, m_pDescription})
        field->ChangeValue(wxEmptyString);
    m_pAutoLogin->SetValue(false);
    m_pSsl->SetValue(false);
    if (m_pLoginType->GetStringSelection() == kManagementLogin) return;
    RefreshLoginTypes();
    m_pLoginType->SetSelection(0);
    m_pCompanyLabel->SetLabel(_("Company"));
    ShowAllFields();
    if (CPasswordPage* password = PasswordPage()) password->EnableControls(true);
    m_pPanel->Layout();
    if (m_pServerBox->GetValue() != typed) m_pServerBox->ChangeValue(typed);
    m_pServerBox->SetInsertionPointEnd();
}

void CServerPage::OnButtonRefreshLoginTypesClick(wxCommandEvent&) { RefreshLoginTypes(); }

void CServerPage::OnCheckAutoLoginClick(wxCommandEvent&) {
    if (!m_pAutoLogin->GetValue()) {
        m_pPassword->ChangeValue(wxEmptyString);
        return;
    }
    const std::vector<ServerEntry>& servers = CServerConfig::GetInstance()->GetServerList();
    const int selected = m_pServerBox->GetSelection();
    if (selected >= 0 && selected < static_cast<int>(servers.size())) {
        m_pPassword->ChangeValue(
            Wide(UnscramblePassword(servers[static_cast<size_t>(selected)].strPassword)));
    }
}

void CServerPage::SaveServersNow() {
    CServerConfig& config = *CServerConfig::GetInstance();
    if (!config.Save()) ShowConfigSaveFailed(config.GetPath(), "Server");
}

void CServerPage::OnButtonServerDeleteClick(wxCommandEvent&) {
    const int selected = m_pServerBox->GetSelection();
    if (selected == wxNOT_FOUND) return;
    CServerConfig& config = *CServerConfig::GetInstance();
    if (!config.RemoveServer(selected)) return;
    m_pServerBox->Delete(static_cast<unsigned>(selected));
    CPasswordPage* password = PasswordPage();
    if (password) password->RemoveServer(selected);

    const int next = config.GetDefault() - 1;
    if (next >= 0 && static_cast<unsigned>(next) < m_pServerBox->GetCount()) {
        m_pServerBox->SetSelection(next);
    } else {
        // Nothing left: the box and the fields empty, as for a new address.
        m_pServerBox->SetSelection(wxNOT_FOUND);
        m_pServerBox->ChangeValue(wxEmptyString);
        for (wxTextCtrl* field : {m_pCompany, m_pUser, m_pPassword, m_pDescription}) {
            field->ChangeValue(wxEmptyString);
        }
        m_pAutoLogin->SetValue(false);
    }
    OnComboServerSelected(next);
    if (password) password->SelectServer(next);
    SaveServersNow();
    m_pDelete->Enable(config.GetCount() >= 1 && !GetSettingsMode().bScheduler);
}

void CServerPage::OnButtonServerTestClick(wxCommandEvent&) {
    const wxString server = m_pServerBox->GetValue();
    wxString company = m_pCompany->GetValue();
    const wxString user = m_pUser->GetValue();
    const wxString plainPassword = m_pPassword->GetValue();

    wxString type = kManagementLogin;
    bool companyRequired = true;
    bool userRequired = true;
    bool passwordRequired = true;
    const int selected = m_pLoginType->GetSelection();
    if (selected >= 1 && static_cast<size_t>(selected) <= m_loginTypes.size()) {
        const LoginTypeEntry& entry = m_loginTypes[static_cast<size_t>(selected) - 1];
        type = Wide(entry.strKey);
        companyRequired = entry.company.nKind == LoginTypeEntry::kFieldShown;
        userRequired = entry.user.nKind == LoginTypeEntry::kFieldShown;
        passwordRequired = entry.password.nKind == LoginTypeEntry::kFieldShown;
        if (!companyRequired) company = type;
    }

    const auto missing = [](wxWindow* field, const char* word) {
        Tell(wxString::Format(wxGetTranslation("Please enter %s."), wxGetTranslation(word)),
             kLoginCaption);
        field->SetFocus();
    };
    if (server.empty()) return missing(m_pServerBox, "Server");
    if (companyRequired && company.empty()) return missing(m_pCompany, "Company");
    if (userRequired && user.empty()) return missing(m_pUser, "Username");
    if (passwordRequired && plainPassword.empty()) return missing(m_pPassword, "Password");

    const std::string password = ScramblePassword(Utf8(plainPassword));
    wxString reply;
    const bool sent =
        RunBusyRequest(&m_dialog, wxGetTranslation("Connecting to server , please wait..."), [&] {
            return m_dialog.GetSettingsRequest().Login(server, company, user, Wide(password), reply,
                                                       type, m_pSsl->GetValue());
        });
    if (!sent) {
        Tell(wxGetTranslation("Can't connect to server: ") + server + wxGetTranslation("."),
             kLoginCaption);
        return;
    }
    const SettingsReplyResult result = ReadSettingsReply(reply, "OnButtonServerTestClick");
    if (result == SettingsReplyResult::kUnreadable) return;
    if (result == SettingsReplyResult::kRefused) {
        GetMessageBox().ShowError(Translated("Login failed, please check user id and password."),
                                  Translated(kLoginCaption));
        return;
    }

    ServerEntry entry;
    entry.strName = entry.strIP = Utf8(server);
    entry.strDescription = Utf8(m_pDescription->GetValue());
    entry.bAutoLogin = m_pAutoLogin->GetValue();
    entry.bSSL = m_pSsl->GetValue();
    entry.strCompany = Utf8(company);
    entry.strUser = Utf8(user);
    entry.strPassword = password;
    entry.strType = Utf8(type);
    entry.loginTypes = m_loginTypes;
    entry.nLoginTypeCount = static_cast<int>(m_loginTypes.size());
    CServerConfig& config = *CServerConfig::GetInstance();
    if (config.AddServer(entry)) {
        m_pServerBox->Append(server);
        const int last = static_cast<int>(m_pServerBox->GetCount()) - 1;
        m_pServerBox->SetSelection(last);
        OnComboServerSelected(last);
        if (CPasswordPage* passwordPage = PasswordPage()) {
            passwordPage->AppendServer(server);
            passwordPage->SelectServer(last);
        }
        // The position is one of the box's, so within the list.
        (void)config.SetDefault(config.GetCount());
    } else if (m_pServerBox->GetSelection() != wxNOT_FOUND) {
        // The position is one of the box's, so within the list.
        (void)config.SetDefault(m_pServerBox->GetSelection() + 1);
    }
    Tell(wxGetTranslation("Login succeed."), kLoginCaption);
}

void CServerPage::PasswordChanged(const wxString& ip, const wxString& plainPassword) {
    const int selected = m_pServerBox->GetSelection();
    if (selected != wxNOT_FOUND && m_pServerBox->GetString(static_cast<unsigned>(selected)) == ip) {
        m_pPassword->ChangeValue(plainPassword);
    }
}

void CServerPage::Save(const SettingsSaveContext&) {
    const wxString text = Trimmed(m_pServerBox->GetValue());
    if (GetSettingsMode().bScheduler) {
        if (text.empty()) return;
        CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
        // False only while the file is closed, which this mode meant: nothing of it is written
        // then.
        (void)schedule.SetName(Utf8(text));
        (void)schedule.SetIP(Utf8(text));
        (void)schedule.SetDescription(Utf8(Trimmed(m_pDescription->GetValue())));
        (void)schedule.SetCompany(Utf8(Trimmed(m_pCompany->GetValue())));
        (void)schedule.SetSSL(m_pSsl->GetValue());
        return;
    }
    if (text.empty()) return;
    if (m_nCutServer >= 0 && text == Trimmed(m_strCutServerShown)) {
        // Still the server whose value the fields cut: nothing of it is taken from them.
        V7_LOG_WARN(
            "settings",
            "server %s holds a value longer than the Server page holds; it was left as it was",
            std::to_string(m_nCutServer + 1).c_str());
        return;
    }

    ServerEntry entry;
    entry.strName = entry.strIP = Utf8(text);
    entry.strDescription = Utf8(Trimmed(m_pDescription->GetValue()));
    entry.strCompany = Utf8(Trimmed(m_pCompany->GetValue()));
    entry.strUser = Utf8(Trimmed(m_pUser->GetValue()));
    entry.bAutoLogin = m_pAutoLogin->GetValue();
    // A password is taken as typed: blanks may belong to it.
    const wxString plainPassword = m_pPassword->GetValue();
    entry.strPassword =
        plainPassword.empty() ? std::string() : ScramblePassword(Utf8(plainPassword));
    entry.bSSL = m_pSsl->GetValue();
    const int selected = m_pLoginType->GetSelection();
    if (selected >= 1 && static_cast<size_t>(selected) <= m_loginTypes.size()) {
        entry.strType = m_loginTypes[static_cast<size_t>(selected) - 1].strKey;
        if (entry.strCompany.empty()) entry.strCompany = entry.strType;
    } else {
        entry.strType = kManagementLogin;
    }
    entry.loginTypes = m_loginTypes;
    entry.nLoginTypeCount = static_cast<int>(m_loginTypes.size());

    CServerConfig& config = *CServerConfig::GetInstance();
    CPasswordPage* password = PasswordPage();
    int found = -1;
    if (config.FindServer(entry, found)) {
        // The entry FindServer found: its position and its IP are the list's own.
        (void)config.SetServer(found, entry);
        // The box is searched without regard to letter case.
        const int position = m_pServerBox->FindString(text, false);
        if (position != wxNOT_FOUND) {
            m_pServerBox->SetSelection(position);
            OnComboServerSelected(position);
            if (password) password->SelectServer(position);
            // The position is one of the box's, so within the list.
            (void)config.SetDefault(position + 1);
        }
    } else if (config.AddServer(entry)) {
        m_pServerBox->Append(text);
        const int last = static_cast<int>(m_pServerBox->GetCount()) - 1;
        m_pServerBox->SetSelection(last);
        OnComboServerSelected(last);
        if (password) {
            password->AppendServer(text);
            password->SelectServer(last);
        }
        // The position is one of the box's, so within the list.
        (void)config.SetDefault(config.GetCount());
    }
}
