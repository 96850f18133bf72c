#pragma once
// The Server page. Without the scheduler it edits the servers of server.ini:
// choosing one makes it the default, a login test against a typed address adds
// it, Delete removes one and writes server.ini at once, and "Login with" picks
// the management server or a learning-management login, which relabels and
// hides fields and switches the Password page off. With the scheduler it edits
// the scheduler's single server of schedule.ini and shows the Lumora ID.

#include <wx/event.h>
#include <wx/string.h>

#include <vector>

#include "config/server_config.h"
#include "settings_page.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class CPasswordPage;

enum ServerPageId : int {
    kIdServerRefresh = 10003,
    kIdServerLoginType = 10004,
    kIdServerBox = 10005,
    kIdServerDelete = 10006,
    kIdServerDescription = 10007,
    kIdServerAutoLogin = 10008,
    kIdServerSsl = 10009,
    kIdServerCompany = 10010,
    kIdServerUser = 10011,
    kIdServerPassword = 10012,
    kIdServerLumoraId = 10013,
    kIdServerTest = 10014,
    kIdServerLumoraTest = 10015,
};

// The first entry of "Login with": the management server itself.
inline constexpr char kManagementLogin[] = "Tumblevorn";

class CServerPage : public ISettingsPage {
public:
    explicit CServerPage(CSettingsDialog& dialog) : m_dialog(dialog) {}
    ~CServerPage() override;

    PageKind GetKind() const override { return kPageServer; }
    wxWindow* Build(wxWindow* parent) override;
    void Load() override;
    void Save(const SettingsSaveContext& context) override;
    // The login types, once the dialog is built.
    void AfterFirstLoad() override { RefreshLoginTypes(); }

    // The handlers, also delivered by the page itself and the Password page.
    void OnComboServerSelected(int index);
    void OnChoiceLoginTypeSelected(bool byUser);
    void RefreshLoginTypes();
    // The Password page changed the password of `ip` on the server.
    void PasswordChanged(const wxString& ip, const wxString& plainPassword);

    // The scheduler's Lumora ID field and its Test button (shown with S on).
    wxTextCtrl* GetLumoraIdField() const { return m_pLumoraId; }
    wxComboBox* GetServerBox() const { return m_pServerBox; }
    wxTextCtrl* GetCompanyField() const { return m_pCompany; }

private:
    void OnComboServer(wxCommandEvent& event);
    void OnComboServerTextUpdated(wxCommandEvent& event);
    void OnButtonServerDeleteClick(wxCommandEvent& event);
    void OnChoiceLoginType(wxCommandEvent& event);
    void OnUpdateLoginType(wxUpdateUIEvent& event);
    void OnButtonRefreshLoginTypesClick(wxCommandEvent& event);
    void OnCheckAutoLoginClick(wxCommandEvent& event);
    void OnButtonServerTestClick(wxCommandEvent& event);

    CPasswordPage* PasswordPage() const;
    // Shows, hides, enables a field and its label by a field kind.
    static void ApplyFieldKind(wxStaticText* label, wxWindow* field, int kind);
    void ShowAllFields();
    // Writes server.ini now; a failure is reported.
    void SaveServersNow();
    // Notes whether the fields cut a value of the server just shown (`index`).
    void NoteValueCutShort(int index, const ServerEntry& entry);

    CSettingsDialog& m_dialog;
    wxPanel* m_pPanel = nullptr;
    wxComboBox* m_pServerBox = nullptr;
    wxButton* m_pDelete = nullptr;
    wxChoice* m_pLoginType = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxCheckBox* m_pAutoLogin = nullptr;
    wxCheckBox* m_pSsl = nullptr;
    wxStaticText* m_pCompanyLabel = nullptr;
    wxTextCtrl* m_pCompany = nullptr;
    wxStaticText* m_pUserLabel = nullptr;
    wxTextCtrl* m_pUser = nullptr;
    wxStaticText* m_pPasswordLabel = nullptr;
    wxTextCtrl* m_pPassword = nullptr;
    wxTextCtrl* m_pLumoraId = nullptr;
    // Entry k is position k+1 of "Login with".
    std::vector<LoginTypeEntry> m_loginTypes;
    // The server shown whose stored value is longer than its field holds (the
    // toolkit keeps 64 Ki characters of a one-line field), or -1, and what the
    // server box showed of its address: saved from the fields, it would come back
    // cut, or as a new server under the cut address, so it is left as stored.
    int m_nCutServer = -1;
    wxString m_strCutServerShown;
};
