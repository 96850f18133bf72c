#pragma once
// What the account dialogs ask of the desktop while they work: an error box,
// and a busy indication with every top-level window disabled while a request
// blocks the GUI thread. Tests put their own answers in place, so that no test
// waits for a person.

#include <wx/string.h>

#include <memory>

class wxWindow;

// Ends the busy indication when destroyed.
class IBusyScope {
public:
    virtual ~IBusyScope() = default;
};

class IAccountPrompts {
public:
    virtual ~IAccountPrompts() = default;
    // A modal box with the caption "Error" (translated), an OK button and the
    // error icon, over `parent`.
    virtual void ShowError(wxWindow* parent, const wxString& text) = 0;
    // Disables every top-level window and shows `text` over `parent` until the
    // returned scope ends.
    virtual std::unique_ptr<IBusyScope> BeginBusy(wxWindow* parent, const wxString& text) = 0;
};

// The desktop's own boxes and busy window.
class CWxAccountPrompts : public IAccountPrompts {
public:
    void ShowError(wxWindow* parent, const wxString& text) override;
    std::unique_ptr<IBusyScope> BeginBusy(wxWindow* parent, const wxString& text) override;
};

// The prompts the dialogs use when none is given: CWxAccountPrompts unless a
// program or test has put another in place (not owned; null restores it).
IAccountPrompts& GetAccountPrompts();
void SetAccountPrompts(IAccountPrompts* prompts);
