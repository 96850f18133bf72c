#pragma once
// Where the main frame's close goes: the exit dialog, which asks whether to
// leave or end the conference and, for a host with others present, offers
// the host role to another participant first; and the transfer dialog, which
// hands the host role over without leaving. Both only collect the choice and
// post it to their parent as a button command whose integer is the chosen
// participant's id (-1 for none); the frame carries it out.
//
// The frame reaches the exit dialog through an opener; without one it closes
// at once. InstallExitDialog makes CreateExitDialog the opener.

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

#include "popups/flywindow.h"

class IUser;
class wxButton;
class wxPanel;
class wxStaticBitmap;
class wxStaticText;
class wxUserPanel;

using CandidateList = std::vector<std::shared_ptr<IUser>>;

// The exit dialog's size from its message: the widest line's width and the
// line height in the text's font, the number of lines and of buttons, and
// whether the participant list is shown below the message.
wxSize ExitDialogSize(int longestLineWidth, int lineHeight, int lines, int buttons,
                      bool panelShown);
// The line with the most characters (lines end at line feeds) and the number of lines.
wxString LongestLine(const wxString& message, int* lines);

class wxExitDialog : public wxFakeDialog {
public:
    enum { ID_YES = 17600, ID_NO = 17601, ID_OK = 17602, ID_CANCEL = 17603 };
    static constexpr int kPanelHeight = 150;

    // frame: the main frame; mayHandOver: the host may hand the host role over before leaving.
    using Opener = std::function<void(wxWindow* frame, bool mayHandOver)>;
    // Replaces the opener (an empty one: none); returns the one it had.
    static Opener SetOpener(Opener opener);
    // Opens the dialog; false when there is none (the caller then closes at once).
    static bool Open(wxWindow* frame, bool mayHandOver);

    wxExitDialog() = default;
    bool Create(wxWindow* parent, bool isHost);

    // Host mode only: the candidates without the one whose id is excludeId,
    // given to the list with its first row selected. Null: nothing. The frame
    // calls it on "Yes" (17600), whose event object is the dialog.
    void SetCandidates(const CandidateList* users, int excludeId);

    bool IsHostMode() const { return m_bHost; }
    int GetChosenId() const { return m_nChosenId; }
    const CandidateList& GetCandidates() const { return m_candidates; }
    wxUserPanel* GetUserPanel() const { return m_pUserPanel; }
    wxPanel* GetMessagePanel() const { return m_pMessagePanel; }
    wxStaticText* GetMessage() const { return m_pMessage; }
    wxButton* GetButton(int id) const;

private:
    void OnButton(wxCommandEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void PostChoice(int id);
    void Arrange();
    void Choose();

    bool m_bHost = false;
    int m_nChosenId = -1;
    CandidateList m_candidates;
    std::vector<IUser*> m_list;  // the panel's view of m_candidates
    wxPanel* m_pMessagePanel = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticText* m_pMessage = nullptr;
    wxUserPanel* m_pUserPanel = nullptr;
    wxButton* m_pYes = nullptr;
    wxButton* m_pNo = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
};

// "Confirm Exit" over the parent, shown. isHost: the user is host and others are present.
wxExitDialog* CreateExitDialog(wxWindow* parent, bool isHost);
// Makes CreateExitDialog the frame's exit dialog.
void InstallExitDialog();

class wxChangeHostDlg : public wxFakeDialog {
public:
    enum { ID_OK = 17650, ID_CANCEL = 17651 };

    wxChangeHostDlg() = default;
    bool Create(wxWindow* parent, const wxString& title);
    // The candidates without the one whose id is ownId; null leaves the list empty.
    void SetData(const CandidateList* users, int ownId);

    int GetChosenId() const { return m_nChosenId; }
    const CandidateList& GetCandidates() const { return m_candidates; }
    wxUserPanel* GetUserPanel() const { return m_pUserPanel; }
    wxButton* GetOk() const { return m_pOk; }
    wxButton* GetCancel() const { return m_pCancel; }

private:
    void OnButton(wxCommandEvent& event);

    int m_nChosenId = -1;
    CandidateList m_candidates;
    std::vector<IUser*> m_list;
    wxUserPanel* m_pUserPanel = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
};

// "Transfer Host Control" over the parent with the users minus ownId, 350 x 350, centred, shown.
wxChangeHostDlg* ShowChangeHostDlg(wxWindow* parent, const CandidateList* users, int ownId);
// The current participants of the conference, as shared references.
CandidateList CurrentParticipants();
