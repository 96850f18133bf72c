/*
 * Lets the user pick a conference mode on a local web page shown inside a tool window. Create
 * builds the window and its browser control and must succeed before the page can be used; Show
 * passes the current mode, and once the proxy settings, to that control. The page's answer returns
 * as a browser event, which OnPageEvent turns into a menu command before dismissing the window.
 */
#include "mode_change_wnd.h"

#include <wx/intl.h>

#include "account/secret/text_scrambler.h"
#include "logic/core/conf_config.h"
#include "popups/program_folder.h"

namespace {
// Shared by all windows of this class, not kept per window: after one hand-over, later windows
// skip it until ResetProxyHandOver clears the flag.
bool g_bProxyHandedOver = false;
}  // namespace

void wxFMModeChange::ResetProxyHandOver() { g_bProxyHandedOver = false; }
bool wxFMModeChange::WasProxyHandedOver() { return g_bProxyHandedOver; }

wxFMModeChange::~wxFMModeChange() {
    // A browser pointer that is set means Create got as far as its Bind, so the Unbind has a
    // match.
    if (m_pBrowser) Unbind(wxEVT_WEBBROWSERWIN, &wxFMModeChange::OnPageEvent, this);
}

bool wxFMModeChange::Create(wxWindow* parent) {
    // Cleared before the base Create, so that after a failure Show and the destructor find no
    // browser and skip it.
    m_pSizer = nullptr;
    m_pBrowser = nullptr;
    if (!wxFlyWindow::Create(parent, wxID_ANY, _("Select Conference Mode"), wxDefaultPosition,
                             wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW |
                                 wxSTAY_ON_TOP | wxRESIZE_BORDER,
                             "wxFMModeChange")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(parent, wxID_ANY, _(\"Select Conference Mode\"), wxDefaultPosition, "
            "wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP | "
            "wxRESIZE_BORDER, \"wxFMModeChange\")");
        return false;
    }
    SetBackgroundColour(wxColour(240, 240, 240));
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pBrowser = new CWebBrowserWin(this, ID_BROWSER, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, 0, "CWebBrowserWin");
    m_pSizer->Add(m_pBrowser, 1, wxEXPAND);
    SetSizer(m_pSizer);
    // The toolkit writes the language as "de_DE", while the page is given the hyphen form "de-DE".
    // A system language without a known name falls back to "en-US".
    wxString language = wxLocale::GetLanguageCanonicalName(wxLocale::GetSystemLanguage());
    if (language.empty()) language = "en_US";
    language.Replace("_", "-");
    m_pBrowser->SetLanguage(language);
    m_pBrowser->LoadURL("file://" + GetProgramFolder() + "/html/mode/default.htm");
    SetClientSize(1000, 600);
    Bind(wxEVT_WEBBROWSERWIN, &wxFMModeChange::OnPageEvent, this);
    return true;
}

// Keeps the parent disabled while this window is up and enables it again on hiding, before the
// window itself goes away.
bool wxFMModeChange::Show(bool show) {
    if (wxWindow* parent = GetParent()) parent->Enable(!show);
    meetingdesk::ConfigHolder* holder = meetingdesk::ConfigHolder::Instance();
    if (show) {
        Centre(wxBOTH);
        // Read from the session at each showing, so the page gets the mode in force now.
        if (m_pBrowser) m_pBrowser->SetConfMode(holder->GetSession().GetConfMode());
    }
    const meetingdesk::CGeneralConfig& general = holder->GetGeneral();
    // Other proxy types leave the flag false, so a later call can still hand the proxy over once
    // the settings change to type 1 or 2. The stored password is scrambled and has to be turned
    // back first.
    if (!g_bProxyHandedOver && m_pBrowser &&
        (general.GetProxyUseType() == 1 || general.GetProxyUseType() == 2)) {
        const std::string password = UnscramblePassword(general.GetProxyPassword().utf8_string());
        m_pBrowser->SetProxy(general.GetProxyServer(), general.GetProxyUserName(),
                             wxString::FromUTF8(password), general.GetProxyPort());
        g_bProxyHandedOver = true;
    }
    return wxFlyWindow::Show(show);
}

// The mapping is a table, not an offset: 3 gives 11004 and 4 gives 11003. Zero means no command,
// as for 2.
int wxFMModeChange::CommandOfMode(int value) {
    switch (value) {
        case 0:
            return 11000;
        case 1:
            return 11002;
        case 3:
            return 11004;
        case 4:
            return 11003;
        default:
            return 0;
    }
}

void wxFMModeChange::OnPageEvent(wxWebBrowserWinEvent& event) {
    if (event.GetInt() == wxWebBrowserWinEvent::kChangeConfMode) {
        // A value without a command, such as 2, sends nothing, yet the window is still dismissed,
        // as it is for every other page event. ProcessEvent runs the handlers at once, so they
        // finish before the dismissal.
        if (const int command = CommandOfMode(event.GetArgument())) {
            wxCommandEvent menu(wxEVT_COMMAND_MENU_SELECTED, command);
            menu.SetEventObject(this);
            GetEventHandler()->ProcessEvent(menu);
        }
    }
    Dismiss();
}
