#include "account/ui/login_dialog_ui.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <atomic>
#include <thread>

#include "account/ui/login_dialog.h"
#include "account/ui/login_dialog_services.h"

namespace {

class CLoginBusyScope : public ILoginBusyScope {
public:
    explicit CLoginBusyScope(std::unique_ptr<IBusyScope> scope) : m_pScope(std::move(scope)) {}

private:
    std::unique_ptr<IBusyScope> m_pScope;
};

}  // namespace

int CLoginDialogUi::ShowLoginDialog(wxWindow* parent, CLoginSession& session) {
    auto* dialog = new logindlg(parent, wxGetTranslation("Login"), wxSize(400, 300));
    dialog->m_pSession = &session;
    const int result = dialog->ShowModal();
    dialog->Destroy();
    return result;
}

std::unique_ptr<ILoginBusyScope> CLoginDialogUi::BeginBusy(wxWindow* parent,
                                                           const std::string& text) {
    IAccountPrompts& prompts = m_pPrompts ? *m_pPrompts : GetAccountPrompts();
    return std::make_unique<CLoginBusyScope>(prompts.BeginBusy(parent, wxString::FromUTF8(text)));
}

void CLoginDialogUi::RunRequest(const std::function<void()>& request) {
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        request();
        ended = true;
    });
    // The request ends by itself within the session's time limit.
    while (!ended) {
        if (wxTheApp != nullptr) {
            wxTheApp->Yield(true);
        }
        wxMilliSleep(10);
    }
    worker.join();
}

void InstallLoginDialogUi() {
    static CLoginDialogUi s_ui;
    SetLoginUi(&s_ui);
}
