#include "page_proxy.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "config/general_config.h"
#include "config/schedule_config.h"
#include "field_limit.h"
#include "net/http/get_system_proxy.h"
#include "settings_dialog.h"

namespace {

constexpr int kTextLength = 50;
constexpr int kPortLength = 5;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString Wide(const std::string& text) { return wxString::FromUTF8(text); }
wxString Trimmed(const wxString& text) { return wxString(text).Trim(true).Trim(false); }

// The stored /Proxy values of the mode's file.
struct StoredProxy {
    int nUseType = 0;
    wxString strServer;
    int nPort = 0;
    wxString strUsername;
    wxString strPassword;
};

template <typename Config>
StoredProxy StoredFrom(const Config& config) {
    return {config.GetProxyUseType(), Wide(config.GetProxyServer()), config.GetProxyPort(),
            Wide(config.GetProxyUsername()), Wide(config.GetProxyPassword())};
}

StoredProxy Stored() {
    return GetSettingsMode().bScheduler ? StoredFrom(*CScheduleConfig::GetInstance())
                                        : StoredFrom(*CGeneralConfig::GetInstance());
}

template <typename Config>
void StoreInto(Config& config, const StoredProxy& values) {
    // False only while the file is closed, which this mode meant: nothing of it is written then.
    (void)config.SetProxyUseType(values.nUseType);
    (void)config.SetProxyServer(Utf8(values.strServer));
    (void)config.SetProxyPort(values.nPort);
    (void)config.SetProxyUsername(Utf8(values.strUsername));
    (void)config.SetProxyPassword(Utf8(values.strPassword));
}

wxTextCtrl* AddField(wxWindow* parent, wxSizer* grid, int id, const char* label, int length,
                     long style) {
    grid->Add(new wxStaticText(parent, wxID_STATIC, wxGetTranslation(label)), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* field =
        new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1), style);
    LimitTyping(field, length);
    grid->Add(field, 1, wxEXPAND | wxALL, 5);
    return field;
}

}  // namespace

int ReadProxyPort(const wxString& text) {
    const std::string narrow = Utf8(text);
    errno = 0;
    const long value = std::strtol(narrow.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

CProxyPage::CProxyPage() = default;

CProxyPage::~CProxyPage() {
    if (m_pPanel) {
        for (int id : {kIdProxyNone, kIdProxySystem, kIdProxyCustom}) {
            m_pPanel->Unbind(wxEVT_RADIOBUTTON, &CProxyPage::OnRadioProxyClick, this, id);
        }
    }
}

SystemProxy CProxyPage::ReadSystemProxy() {
    std::string host;
    int port = 0;
    std::string bypass;
    std::string script;
    CGetSystemProxy().GetProxy(host, port, bypass, script);
    return {Wide(host), port};
}

wxWindow* CProxyPage::Build(wxWindow* parent) {
    const SettingsPageInfo& info = GetPageInfo(kPageProxy);
    auto* panel =
        new wxPanel(parent, info.nPanelId, wxDefaultPosition, wxDefaultSize, info.nPanelStyle);
    m_pPanel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, _("Proxy settings"));
    top->Add(box, 0, wxEXPAND | wxALL, 5);

    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    box->Add(kinds, 0, wxEXPAND | wxALL, 0);
    m_pNone = new wxRadioButton(panel, kIdProxyNone, _("No Proxy"), wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP);
    m_pSystem = new wxRadioButton(panel, kIdProxySystem, _("Use System Proxy"));
    m_pCustom = new wxRadioButton(panel, kIdProxyCustom, _("Custom Proxy"));
    for (wxRadioButton* button : {m_pNone, m_pSystem, m_pCustom}) {
        kinds->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }

    auto* inner = new wxStaticBoxSizer(wxVERTICAL, panel, _("Proxy"));
    box->Add(inner, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    inner->Add(grid, 0, wxEXPAND | wxALL, 0);
    m_pServer = AddField(panel, grid, kIdProxyServer, "Server", kTextLength, 0);
    m_pPort = AddField(panel, grid, kIdProxyPort, "Port", kPortLength, 0);
    m_pUsername = AddField(panel, grid, kIdProxyUsername, "Username", kTextLength, 0);
    m_pPassword = AddField(panel, grid, kIdProxyPassword, "Password", kTextLength, wxTE_PASSWORD);

    for (int id : {kIdProxyNone, kIdProxySystem, kIdProxyCustom}) {
        panel->Bind(wxEVT_RADIOBUTTON, &CProxyPage::OnRadioProxyClick, this, id);
    }
    return panel;
}

int CProxyPage::GetChosenKind() const {
    if (m_pCustom->GetValue()) return 2;
    if (m_pSystem->GetValue()) return 1;
    return 0;
}

void CProxyPage::Load() {
    const StoredProxy stored = Stored();
    int kind = stored.nUseType;
    if (GetSettingsMode().bScheduler) {
        // The scheduler runs as a service, which has no desktop proxy.
        if (kind == 1) kind = 0;
        m_pSystem->Enable(false);
    }
    if (kind >= 0 && kind <= 2) ShowKind(kind, false);
}

void CProxyPage::OnRadioProxyClick(wxCommandEvent&) { ShowKind(GetChosenKind(), true); }

// Loading shows the stored values as they are; a click refills the fields from
// the stored values of the mode's file, a manual port of 0 as empty.
void CProxyPage::ShowKind(int kind, bool fromStored) {
    const StoredProxy stored = Stored();
    switch (kind) {
        case 2: {
            m_pCustom->SetValue(true);
            m_pServer->ChangeValue(stored.strServer);
            if (fromStored && stored.nPort <= 0) {
                m_pPort->ChangeValue(wxEmptyString);
            } else {
                m_pPort->ChangeValue(wxString::Format("%d", stored.nPort));
            }
            m_pUsername->ChangeValue(stored.strUsername);
            m_pPassword->ChangeValue(stored.strPassword);
            for (wxTextCtrl* field : {m_pServer, m_pPort, m_pUsername, m_pPassword})
                field->Enable(true);
            if (fromStored && stored.strServer.empty()) m_pServer->SetFocus();
            break;
        }
        case 1: {
            m_pSystem->SetValue(true);
            const SystemProxy system = ReadSystemProxy();
            m_pServer->ChangeValue(system.strHost);
            m_pPort->ChangeValue(system.strHost.empty() ? wxString()
                                                        : wxString::Format("%d", system.nPort));
            m_pServer->Enable(false);
            m_pPort->Enable(false);
            m_pUsername->ChangeValue(stored.strUsername);
            m_pPassword->ChangeValue(stored.strPassword);
            m_pUsername->Enable(true);
            m_pPassword->Enable(true);
            if (fromStored && stored.strUsername.empty()) m_pUsername->SetFocus();
            break;
        }
        default:
            m_pNone->SetValue(true);
            for (wxTextCtrl* field : {m_pServer, m_pPort, m_pUsername, m_pPassword}) {
                field->ChangeValue(wxEmptyString);
                field->Enable(false);
            }
            break;
    }
}

void CProxyPage::Save(const SettingsSaveContext&) {
    StoredProxy values;
    values.nUseType = GetChosenKind();
    values.strServer = Trimmed(m_pServer->GetValue());
    values.nPort = ReadProxyPort(Trimmed(m_pPort->GetValue()));
    values.strUsername = Trimmed(m_pUsername->GetValue());
    // A password is taken as typed: blanks may belong to it.
    values.strPassword = m_pPassword->GetValue();
    if (values.nUseType == 1) {
        // The desktop's proxy is shown, never stored.
        values.strServer.clear();
        values.nPort = 0;
    }
    if (GetSettingsMode().bScheduler) {
        StoreInto(*CScheduleConfig::GetInstance(), values);
    } else {
        StoreInto(*CGeneralConfig::GetInstance(), values);
    }
}
