#include "account/ui/login_dialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "account/session/login_session.h"

namespace {

constexpr char kTumblevorn[] = "Tumblevorn";
const wxColour kHintRed(255, 0, 0);
const wxColour kHintGreen(0, 192, 0);

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string ToUtf8(const wxString& text) { return std::string(text.utf8_str()); }

// The built-in picture at the top: 280 x 70.
wxBitmap CreateLoginPicture() {
    wxBitmap picture(280, 70, 24);
    wxMemoryDC dc(picture);
    dc.GradientFillLinear(wxRect(0, 0, 280, 70), wxColour(20, 70, 140), wxColour(90, 160, 230),
                          wxEAST);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(wxFontInfo(18).Family(wxFONTFAMILY_SWISS).Bold()));
    dc.DrawText("Pellinord", 16, 12);
    dc.SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)));
    dc.DrawText(wxGetTranslation("Login"), 18, 46);
    dc.SelectObject(wxNullBitmap);
    return picture;
}

// How a login type shows one field row.
void ApplyFieldKind(wxWindow* label, wxWindow* box, int kind) {
    label->Show(kind != 2);
    box->Show(kind != 2);
    box->Enable(kind != 0 && kind != 2);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(logindlg, wxDialog);

wxBEGIN_EVENT_TABLE(logindlg, wxDialog)
    EVT_INIT_DIALOG(logindlg::OnInitDialog)
    EVT_COMBOBOX(ID_SERVER_BOX, logindlg::OnServerPicked)
    EVT_TEXT(ID_SERVER_BOX, logindlg::OnServerTextChanged)
    EVT_CHOICE(ID_LOGIN_WITH, logindlg::OnLoginWith)
    EVT_BUTTON(wxID_OK, logindlg::OnOK)
wxEND_EVENT_TABLE()

logindlg::logindlg() = default;

logindlg::logindlg(wxWindow* parent, const wxString& caption, const wxSize& size) {
    Create(parent, caption, size);
}

logindlg::~logindlg() = default;

bool logindlg::Create(wxWindow* parent, const wxString& caption, const wxSize& size) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(
            parent, ID_LOGIN_DIALOG, caption, wxDefaultPosition, size,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL)) {
        return false;
    }
    CreateControls();
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);  // the fitted size is also the minimum
    }
    Centre(wxBOTH);
    return true;
}

void logindlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* panel = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND | wxALL, 5);

    m_pPicture = new wxStaticBitmap(this, wxID_STATIC, CreateLoginPicture());
    panel->Add(m_pPicture, 0, wxEXPAND | wxALL, 5);
    panel->Add(
        new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxEXPAND | wxALL, 5);

    auto* fieldBox = new wxBoxSizer(wxHORIZONTAL);
    fieldBox->SetMinSize(wxSize(280, 180));
    panel->Add(fieldBox, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 15);
    fieldBox->Add(grid, 0, wxALL, 0);
    auto addLabel = [&](wxStaticText* label) {
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    auto addInput = [&](wxWindow* input) {
        grid->Add(input, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    addLabel(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Server")));
    m_pServerBox = new wxComboBox(this, ID_SERVER_BOX, wxEmptyString, wxDefaultPosition,
                                  wxSize(200, -1), 0, nullptr, wxCB_DROPDOWN);
    addInput(m_pServerBox);
    addLabel(new wxStaticText(this, wxID_STATIC, wxGetTranslation("Login with")));
    m_pLoginWith = new wxChoice(this, ID_LOGIN_WITH);
    addInput(m_pLoginWith);
    grid->Add(5, 5, 0, wxALL, 0);
    grid->Add(5, 5, 0, wxALL, 0);
    m_pCompanyLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Company"));
    addLabel(m_pCompanyLabel);
    m_pCompanyBox = new wxTextCtrl(this, ID_COMPANY_BOX);
    addInput(m_pCompanyBox);
    m_pUserLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Userid"));
    addLabel(m_pUserLabel);
    m_pUserBox = new wxTextCtrl(this, ID_USER_BOX);
    addInput(m_pUserBox);
    m_pPasswordLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Password"));
    addLabel(m_pPasswordLabel);
    m_pPasswordBox = new wxTextCtrl(this, ID_PASSWORD_BOX, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxTE_PASSWORD);
    addInput(m_pPasswordBox);

    panel->Add(
        new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
        wxEXPAND | wxALL, 5);

    auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
    panel->Add(checkRow, 0, wxEXPAND | wxALL, 0);
    m_pAutoLoginBox = new wxCheckBox(this, ID_AUTO_LOGIN, wxGetTranslation("Auto Login"));
    checkRow->Add(m_pAutoLoginBox, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pSslBox = new wxCheckBox(this, ID_SSL, wxGetTranslation("SSL"));
    m_pSslBox->Hide();  // its value travels with the entry; nothing shows it
    checkRow->Add(m_pSslBox, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
    panel->Add(hintRow, 0, wxEXPAND | wxALL, 0);
    m_pHintsLabel = new wxStaticText(this, wxID_STATIC, wxGetTranslation("Hints:"));
    m_pHintsLabel->SetFont(
        wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    hintRow->Add(m_pHintsLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_pHintText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    hintRow->Add(m_pHintText, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, wxGetTranslation("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
    top->Add(1, 1, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void logindlg::FocusOn(wxWindow* window) {
    m_pFocusTarget = window;
    window->SetFocus();
}

void logindlg::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    if (!m_pSession) {
        FillLoginTypes();
        ShowHint(false, wxEmptyString, kHintRed);
        return;
    }
    const std::vector<ServerEntry>& servers = m_pSession->GetServerList();
    for (const ServerEntry& entry : servers) {
        m_pServerBox->Append(FromUtf8(entry.strIP));
    }
    const int index = m_pSession->GetDefaultIndex();
    if (!servers.empty() && index >= 0 && index < static_cast<int>(servers.size())) {
        m_pServerBox->SetSelection(index);
    }
    FillLoginTypes();
    LoadCurrentServer();
    ShowHint(false, wxEmptyString, kHintRed);
}

void logindlg::FillLoginTypes() {
    m_pLoginWith->Clear();
    m_pLoginWith->Append(kTumblevorn);
    if (m_pSession) {
        m_loginTypes = m_pSession->GetLoginTypes();
    }
    for (const LoginTypeEntry& type : m_loginTypes) {
        m_pLoginWith->Append(FromUtf8(type.strDisplayName));
    }
    if (m_pLoginWith->GetSelection() == wxNOT_FOUND) {
        m_pLoginWith->SetSelection(0);
    }
}

void logindlg::LoadCurrentServer() {
    if (!m_pSession) {
        return;
    }
    ServerEntry& entry = m_pSession->GetCurrentEntry();
    const int n = m_pServerBox->GetSelection();
    const std::vector<ServerEntry>& servers = m_pSession->GetServerList();
    if (n == wxNOT_FOUND || n >= static_cast<int>(servers.size())) {
        const std::string ip = entry.strIP;
        entry = ServerEntry();
        entry.strIP = ip;
    } else {
        entry = servers[n];
    }

    m_pLoginWith->SetSelection(0);
    for (size_t i = 0; i < m_loginTypes.size(); ++i) {
        if (wxString::FromUTF8(entry.strType).CmpNoCase(FromUtf8(m_loginTypes[i].strKey)) == 0) {
            m_pLoginWith->SetSelection(static_cast<int>(i) + 1);
        }
    }
    m_pCompanyBox->ChangeValue(FromUtf8(entry.strCompany));
    m_pUserBox->ChangeValue(FromUtf8(entry.strUser));
    if (entry.bAutoLogin) {
        m_pPasswordBox->ChangeValue(FromUtf8(entry.strPassword));
    } else {
        m_pPasswordBox->ChangeValue(wxEmptyString);
        FocusOn(m_pPasswordBox);
    }
    m_pAutoLoginBox->SetValue(entry.bAutoLogin);
    m_pSslBox->SetValue(entry.bSSL);
    UpdateLoginFields(false);
}

void logindlg::UpdateLoginFields(bool emptyBoxes) {
    m_pCompanyLabel->SetLabel(wxGetTranslation("Company"));
    m_pUserLabel->SetLabel(wxGetTranslation("Userid"));
    m_pPasswordLabel->SetLabel(wxGetTranslation("Password"));
    wxWindow* focus = nullptr;
    const int selection = m_pLoginWith->GetSelection();
    if (selection > 0 && selection - 1 < static_cast<int>(m_loginTypes.size())) {
        const LoginTypeEntry& type = m_loginTypes[selection - 1];
        if (type.company.strLabelKey == "lms_company_school") {
            m_pCompanyLabel->SetLabel(wxGetTranslation("School"));
        }
        ApplyFieldKind(m_pCompanyLabel, m_pCompanyBox, type.company.nKind);
        if (type.user.strLabelKey == "lms_user_username") {
            m_pUserLabel->SetLabel(wxGetTranslation("Username"));
        } else if (type.user.strLabelKey == "lms_user_email") {
            m_pUserLabel->SetLabel(wxGetTranslation("Email"));
        }
        ApplyFieldKind(m_pUserLabel, m_pUserBox, type.user.nKind);
        ApplyFieldKind(m_pPasswordLabel, m_pPasswordBox, type.password.nKind);
        const std::pair<int, wxWindow*> rows[] = {{type.company.nKind, m_pCompanyBox},
                                                  {type.user.nKind, m_pUserBox},
                                                  {type.password.nKind, m_pPasswordBox}};
        for (const auto& [kind, box] : rows) {
            if (kind != 0 && kind != 2) {
                focus = box;
                break;
            }
        }
    } else {
        ShowAllFieldRows();
        focus = m_pCompanyBox;
    }
    if (emptyBoxes) {
        ClearFieldBoxes();
        FocusOn(focus ? focus : m_pCompanyBox);
    }
    Layout();
}

void logindlg::ShowAllFieldRows() {
    for (wxWindow* label :
         {static_cast<wxWindow*>(m_pCompanyLabel), static_cast<wxWindow*>(m_pUserLabel),
          static_cast<wxWindow*>(m_pPasswordLabel)}) {
        label->Show();
    }
    for (wxTextCtrl* box : {m_pCompanyBox, m_pUserBox, m_pPasswordBox}) {
        box->Show();
        box->Enable();
    }
}

void logindlg::ClearFieldBoxes() {
    m_pCompanyBox->ChangeValue(wxEmptyString);
    m_pUserBox->ChangeValue(wxEmptyString);
    m_pPasswordBox->ChangeValue(wxEmptyString);
}

void logindlg::OnServerPicked(wxCommandEvent&) { LoadCurrentServer(); }

void logindlg::OnServerTextChanged(wxCommandEvent& event) {
    if (m_pServerBox->GetSelection() != wxNOT_FOUND) {
        return;
    }
    ClearFieldBoxes();
    if (m_pLoginWith->GetStringSelection() != kTumblevorn) {
        m_pLoginWith->SetSelection(0);
        m_pCompanyLabel->SetLabel(wxGetTranslation("Company"));
        m_pUserLabel->SetLabel(wxGetTranslation("Userid"));
        m_pPasswordLabel->SetLabel(wxGetTranslation("Password"));
        ShowAllFieldRows();
        Layout();
        m_pServerBox->ChangeValue(event.GetString());
        m_pServerBox->SetInsertionPointEnd();
    }
}

void logindlg::OnLoginWith(wxCommandEvent& event) {
    UpdateLoginFields(event.GetSelection() != wxNOT_FOUND);
}

void logindlg::OnOK(wxCommandEvent&) {
    if (!m_pSession) {
        return;
    }
    std::string type = kTumblevorn;
    bool companyRequired = true;
    bool userRequired = true;
    bool passwordRequired = true;
    const int n = m_pLoginWith->GetSelection();
    if (n > 0 && n - 1 < static_cast<int>(m_loginTypes.size())) {
        const LoginTypeEntry& loginType = m_loginTypes[n - 1];
        type = loginType.strKey;
        companyRequired = loginType.company.nKind == 1;
        userRequired = loginType.user.nKind == 1;
        passwordRequired = loginType.password.nKind == 1;
        if (!companyRequired) {
            m_pCompanyBox->ChangeValue(FromUtf8(loginType.strKey));
        }
    }

    ServerEntry& entry = m_pSession->GetCurrentEntry();
    entry.strType = type;
    // Each field goes into the entry in turn; the first required one left
    // empty stops the login with its hint.
    const auto take = [this](std::string& field, const wxTextEntry* box, bool required,
                             const wxString& hint) {
        field = ToUtf8(box->GetValue());
        if (field.empty() && required) {
            ShowHint(true, hint, kHintRed);
            return false;
        }
        return true;
    };
    if (!take(entry.strIP, m_pServerBox, true,
              wxGetTranslation("Please provide server name or IP.")) ||
        !take(entry.strCompany, m_pCompanyBox, companyRequired,
              wxGetTranslation("Please provide Company.")) ||
        !take(entry.strUser, m_pUserBox, userRequired, wxGetTranslation("Please provide User.")) ||
        !take(entry.strPassword, m_pPasswordBox, passwordRequired,
              wxGetTranslation("Please provide Password."))) {
        return;
    }
    entry.bAutoLogin = m_pAutoLoginBox->GetValue();
    entry.bSSL = m_pSslBox->GetValue();

    const bool ok = m_pSession->DialogLogin();
    m_pSession->SetLoggedIn(ok);
    if (!ok) {
        ShowHint(true, FromUtf8(m_pSession->GetResultText()), kHintRed);
        return;
    }

    ShowHint(true, FromUtf8(m_pSession->GetResultText()), kHintGreen);
    std::vector<ServerEntry>& servers = m_pSession->GetServerList();
    const std::string serverText = ToUtf8(m_pServerBox->GetValue());
    int found = wxNOT_FOUND;
    for (size_t i = 0; i < servers.size(); ++i) {
        if (servers[i].strIP == serverText) {
            found = static_cast<int>(i);
            m_pServerBox->SetSelection(found);
            break;
        }
    }
    entry.strType = ToUtf8(m_pLoginWith->GetStringSelection());
    if (found == wxNOT_FOUND) {
        servers.push_back(entry);
        m_pServerBox->SetSelection(m_pServerBox->Append(FromUtf8(entry.strIP)));
        m_pSession->SetDefaultIndex(static_cast<int>(servers.size()) - 1);
    } else {
        m_pSession->SetDefaultIndex(found);
        servers[found] = entry;
    }
    Update();
    wxMilliSleep(kSuccessPauseMs);  // the green result stays in sight a moment
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

void logindlg::ShowHint(bool shown, const wxString& text, const wxColour& colour) {
    m_pHintText->SetForegroundColour(colour);
    m_pHintText->SetLabel(text);
    // A long hint breaks into lines within the dialog's width, and the dialog grows to
    // show all of them.
    const int room = GetClientSize().GetWidth() - m_pHintsLabel->GetBestSize().GetWidth() - 12;
    if (room > 0) m_pHintText->Wrap(room);
    m_pHintsLabel->Show(shown);
    m_pHintText->Show(shown);
    Layout();
    if (shown && GetSizer()) {
        const wxSize needed = GetSizer()->GetMinSize();
        const wxSize client = GetClientSize();
        if (needed.GetHeight() > client.GetHeight())
            SetClientSize(client.GetWidth(), needed.GetHeight());
        Layout();
    }
}
