#pragma once
// The Password page: changes the user's password on one of the servers of
// server.ini. The server agrees or refuses (change_user_password); an agreed
// password is stored in server.ini at once. The page has no values of its own
// to save; the Server page keeps its server choice in step with the server box
// and disables it while a learning-management login is chosen there.

#include <wx/event.h>
#include <wx/string.h>

#include "settings_page.h"

class wxButton;
class wxChoice;
class wxPanel;
class wxTextCtrl;

enum PasswordPageId : int {
    kIdPasswordServer = 10017,
    kIdPasswordCompany = 10018,
    kIdPasswordUser = 10019,
    kIdPasswordOld = 10020,
    kIdPasswordNew = 10021,
    kIdPasswordRepeat = 10022,
    kIdPasswordCommit = 10023,
};

inline constexpr int kServerFieldLength = 50;

class CPasswordPage : public ISettingsPage {
public:
    explicit CPasswordPage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~CPasswordPage() override;

    PageKind GetKind() const override { return kPagePassword; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;

    // What the Server page does to this page.
    void AppendServer(const wxString& ip);
    void RemoveServer(int index);
    // Selects the server (when the choice holds it) and fills the page from it.
    void SelectServer(int index);
    void EnableControls(bool enable);

    // The server choice's selection handler (index from 0).
    void OnChoicePasswordServerSelected(int index);

private:
    void OnChoiceServer(wxCommandEvent& event);
    void OnButtonChangePasswordCommitClick(wxCommandEvent& event);
    // "Please enter %s." for an empty field; false.
    bool MissingField(wxTextCtrl* field, const char* word);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxChoice* m_pServer = nullptr;
    wxTextCtrl* m_pCompany = nullptr;
    wxTextCtrl* m_pUser = nullptr;
    wxTextCtrl* m_pOld = nullptr;
    wxTextCtrl* m_pNew = nullptr;
    wxTextCtrl* m_pRepeat = nullptr;
    wxButton* m_pCommit = nullptr;
};
