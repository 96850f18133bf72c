#include "account/ui/login_dialog_services.h"

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {

class CWxBusyScope : public IBusyScope {
public:
    CWxBusyScope(wxWindow* parent, const wxString& text)
        : m_disabler(),  // first, so that the busy window itself stays enabled
          m_info(wxBusyInfoFlags().Parent(parent).Text(text)) {}

private:
    wxWindowDisabler m_disabler;
    wxBusyInfo m_info;
};

IAccountPrompts* g_pPrompts = nullptr;  // GUI thread only

}  // namespace

void CWxAccountPrompts::ShowError(wxWindow* parent, const wxString& text) {
    wxMessageBox(text, wxGetTranslation("Error"), wxOK | wxICON_ERROR, parent);
}

std::unique_ptr<IBusyScope> CWxAccountPrompts::BeginBusy(wxWindow* parent, const wxString& text) {
    return std::make_unique<CWxBusyScope>(parent, text);
}

IAccountPrompts& GetAccountPrompts() {
    static CWxAccountPrompts s_desktop;
    return g_pPrompts ? *g_pPrompts : s_desktop;
}

void SetAccountPrompts(IAccountPrompts* prompts) { g_pPrompts = prompts; }
