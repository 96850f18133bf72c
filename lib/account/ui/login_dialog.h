#pragma once
// The dialog in which an author logs in to a server: pick a listed server or
// type one, choose how to log in, fill in company, user and password. OK runs
// the login through the session and closes the dialog only when it succeeded,
// after the server has become the session's default.

#include <wx/dialog.h>

#include <vector>

#include "config/server_config.h"  // LoginTypeEntry

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class CLoginSession;

class logindlg : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(logindlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum {
        ID_LOGIN_DIALOG = 10002,
        ID_SERVER_BOX = 10003,
        ID_COMPANY_BOX = 10004,
        ID_USER_BOX = 10005,
        ID_PASSWORD_BOX = 10006,
        ID_AUTO_LOGIN = 10008,
        ID_SSL = 10009,
        ID_LOGIN_WITH = 10031,
    };
    static constexpr int kSuccessPauseMs = 333;

    logindlg();
    logindlg(wxWindow* parent, const wxString& caption, const wxSize& size);
    ~logindlg() override;

    bool Create(wxWindow* parent, const wxString& caption, const wxSize& size);

    // Set by the session before it shows the dialog; not owned.
    CLoginSession* m_pSession = nullptr;

    void FillLoginTypes();
    void LoadCurrentServer();
    void UpdateLoginFields(bool emptyBoxes);
    void ShowHint(bool shown, const wxString& text, const wxColour& colour);

    // The controls, for the session's caller and for tests.
    wxComboBox* GetServerBox() const { return m_pServerBox; }
    wxChoice* GetLoginWithChoice() const { return m_pLoginWith; }
    wxStaticText* GetCompanyLabel() const { return m_pCompanyLabel; }
    wxTextCtrl* GetCompanyBox() const { return m_pCompanyBox; }
    wxStaticText* GetUserLabel() const { return m_pUserLabel; }
    wxTextCtrl* GetUserBox() const { return m_pUserBox; }
    wxStaticText* GetPasswordLabel() const { return m_pPasswordLabel; }
    wxTextCtrl* GetPasswordBox() const { return m_pPasswordBox; }
    wxCheckBox* GetAutoLoginBox() const { return m_pAutoLoginBox; }
    wxCheckBox* GetSslBox() const { return m_pSslBox; }
    wxStaticText* GetHintsLabel() const { return m_pHintsLabel; }
    wxStaticText* GetHintText() const { return m_pHintText; }
    // The control that was last given the keyboard focus by the dialog's rules.
    wxWindow* GetFocusTarget() const { return m_pFocusTarget; }

private:
    void CreateControls();
    void FocusOn(wxWindow* window);
    // Every field row shown, its box enabled (the rows of the plain login).
    void ShowAllFieldRows();
    // The company, user and password boxes emptied without a change event.
    void ClearFieldBoxes();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnServerPicked(wxCommandEvent& event);
    void OnServerTextChanged(wxCommandEvent& event);
    void OnLoginWith(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxStaticBitmap* m_pPicture = nullptr;
    wxComboBox* m_pServerBox = nullptr;
    wxChoice* m_pLoginWith = nullptr;
    wxStaticText* m_pCompanyLabel = nullptr;
    wxTextCtrl* m_pCompanyBox = nullptr;
    wxStaticText* m_pUserLabel = nullptr;
    wxTextCtrl* m_pUserBox = nullptr;
    wxStaticText* m_pPasswordLabel = nullptr;
    wxTextCtrl* m_pPasswordBox = nullptr;
    wxCheckBox* m_pAutoLoginBox = nullptr;
    wxCheckBox* m_pSslBox = nullptr;
    wxStaticText* m_pHintsLabel = nullptr;
    wxStaticText* m_pHintText = nullptr;

    std::vector<LoginTypeEntry> m_loginTypes;
    wxWindow* m_pFocusTarget = nullptr;
};
