#pragma once
// The desktop's answers to the login session: the login dialog, shown modally
// with the caption "Login", and the busy window with every top-level window
// disabled while a request runs.

#include "account/session/login_session.h"

class IAccountPrompts;

class CLoginDialogUi : public ILoginUi {
public:
    // `prompts` null: the process's (GetAccountPrompts()).
    explicit CLoginDialogUi(IAccountPrompts* prompts = nullptr) : m_pPrompts(prompts) {}

    int ShowLoginDialog(wxWindow* parent, CLoginSession& session) override;
    std::unique_ptr<ILoginBusyScope> BeginBusy(wxWindow* parent, const std::string& text) override;
    // Runs the request on a thread of its own and handles the toolkit's events
    // until it has ended (the busy scope keeps the user's input out meanwhile).
    void RunRequest(const std::function<void()>& request) override;

private:
    IAccountPrompts* m_pPrompts;
};

// Makes the session of every later login use the dialog (a program calls it
// once at start-up, on the GUI thread).
void InstallLoginDialogUi();
