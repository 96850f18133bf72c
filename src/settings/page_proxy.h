#pragma once
// The Proxy page: how the suite's programs reach the network, directly,
// through the desktop's proxy or through a proxy given by hand. The values live
// in general.ini, or with the scheduler in schedule.ini (/Proxy); the dialog
// hands the saved ones to its own requests (RememberProxySettings).

#include <wx/event.h>
#include <wx/string.h>

#include "settings_page.h"

class wxPanel;
class wxRadioButton;
class wxTextCtrl;

enum ProxyPageId : int {
    kIdProxyNone = 10025,
    kIdProxySystem = 10026,
    kIdProxyCustom = 10027,
    kIdProxyServer = 10028,
    kIdProxyPort = 10029,
    kIdProxyUsername = 10030,
    kIdProxyPassword = 10031,
};

// The desktop's http proxy: host (empty for none) and port.
struct SystemProxy {
    wxString strHost;
    int nPort = 0;
};

// The port as the C library's strtol reads the text: leading blanks, a sign,
// the leading digits; 0 without digits, clamped to the int range.
int ReadProxyPort(const wxString& text);

class CProxyPage : public ISettingsPage {
public:
    CProxyPage();
    ~CProxyPage() override;

    PageKind GetKind() const override { return kPageProxy; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;

    // 0 no proxy, 1 the system's, 2 the manual one: the checked button, the
    // later one when several report checked.
    int GetChosenKind() const;
    // The desktop's proxy as the page reads it (CGetSystemProxy by default).
    static SystemProxy ReadSystemProxy();

private:
    void OnRadioProxyClick(wxCommandEvent& event);
    void ShowKind(int kind, bool fromStored);

    wxPanel* m_pPanel = nullptr;
    wxRadioButton* m_pNone = nullptr;
    wxRadioButton* m_pSystem = nullptr;
    wxRadioButton* m_pCustom = nullptr;
    wxTextCtrl* m_pServer = nullptr;
    wxTextCtrl* m_pPort = nullptr;
    wxTextCtrl* m_pUsername = nullptr;
    wxTextCtrl* m_pPassword = nullptr;
};
