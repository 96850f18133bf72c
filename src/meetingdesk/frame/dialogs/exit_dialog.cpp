#include "frame/dialogs/exit_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <utility>

#include "participant_list/user_panel.h"
#include "logic/user_collection.h"

namespace {
wxExitDialog::Opener& CurrentOpener() {
    static wxExitDialog::Opener opener;
    return opener;
}

// The users minus the first whose id is excludeId.
CandidateList Without(const CandidateList& users, int excludeId) {
    CandidateList list = users;
    auto own =
        std::find_if(list.begin(), list.end(), [excludeId](const std::shared_ptr<IUser>& user) {
            return user && user->GetId() == excludeId;
        });
    if (own != list.end()) list.erase(own);
    return list;
}

std::vector<IUser*> RawList(const CandidateList& users) {
    std::vector<IUser*> raw;
    for (const auto& user : users)
        if (user) raw.push_back(user.get());
    return raw;
}

int FirstSelected(wxUserPanel* panel) {
    std::vector<int> ids;
    return panel != nullptr && panel->GetSelected(ids) > 0 && !ids.empty() ? ids.front() : -1;
}

// `source` only for a dialog that stays open after posting (the frame answers
// "Yes" through it); the others are gone by the time the event is handled.
void PostButton(wxWindow* target, int id, int chosen, wxObject* source = nullptr) {
    if (target == nullptr) return;
    auto* event = new wxCommandEvent(wxEVT_BUTTON, id);
    event->SetInt(chosen);
    event->SetEventObject(source);
    wxQueueEvent(target, event);
}
}  // namespace

wxExitDialog::Opener wxExitDialog::SetOpener(Opener opener) {
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

bool wxExitDialog::Open(wxWindow* frame, bool mayHandOver) {
    const Opener& opener = CurrentOpener();
    if (!opener) return false;
    opener(frame, mayHandOver);
    return true;
}

wxSize ExitDialogSize(int longestLineWidth, int lineHeight, int lines, int buttons,
                      bool panelShown) {
    const int width = std::max(longestLineWidth + 62, 80 * buttons + 70);
    int height = std::max(150, std::max(32, lineHeight * lines) + 44);
    if (panelShown) height += wxExitDialog::kPanelHeight;
    return wxSize(width, height);
}

wxString LongestLine(const wxString& message, int* lines) {
    const wxArrayString parts = wxSplit(message, '\n', '\0');
    wxString longest;
    for (const wxString& part : parts)
        if (part.length() > longest.length()) longest = part;
    if (lines) *lines = std::max<int>(1, static_cast<int>(parts.size()));
    longest.Replace(wxT("\r"), wxEmptyString);
    return longest;
}

bool wxExitDialog::Create(wxWindow* parent, bool isHost) {
    if (!wxFakeDialog::Create(parent, wxID_ANY, _("Confirm Exit"))) return false;
    m_bHost = isHost;
    SetBackgroundColour(wxColour(240, 240, 240));
    m_pMessagePanel = new wxPanel(this, wxID_ANY);
    m_pMessagePanel->SetBackgroundColour(*wxWHITE);
    m_pIcon = new wxStaticBitmap(
        m_pMessagePanel, wxID_ANY,
        wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX, wxSize(32, 32)));
    const wxString text =
        isHost
            ? _("You are the host of this session. Transfer host rights will allow the session to continue while "
                "you exit the conference.\r\nClick 'Yes' to transfer host rights or 'No' to end the conference "
                "session.")
            : _("Do you want to exit this session?");
    wxString shown = text;
    shown.Replace(wxT("\r"), wxEmptyString);
    m_pMessage = new wxStaticText(m_pMessagePanel, wxID_ANY, shown);
    m_pYes = new wxButton(this, ID_YES, _("Yes"));
    m_pNo = new wxButton(this, ID_NO, _("No"));
    m_pOk = new wxButton(this, ID_OK, _("OK"));
    m_pCancel = new wxButton(this, ID_CANCEL, _("Cancel"));
    if (!isHost) {
        m_pYes->Hide();
        m_pNo->Hide();
        m_pOk->SetLabel(_("Yes"));
        m_pCancel->SetLabel(_("No"));
        m_pOk->SetDefault();
        m_pOk->SetFocus();
    } else {
        m_pOk->Hide();
        m_pYes->SetDefault();
        m_pYes->SetFocus();
        m_pUserPanel = new wxUserPanel(this, wxID_ANY);
        m_pUserPanel->Hide();
    }
    for (int id = ID_YES; id <= ID_CANCEL; ++id)
        Bind(wxEVT_BUTTON, &wxExitDialog::OnButton, this, id);
    Bind(wxEVT_LEFT_DCLICK, &wxExitDialog::OnDoubleClick, this);
    m_pMessagePanel->Bind(wxEVT_LEFT_DCLICK, &wxExitDialog::OnDoubleClick, this);

    int lines = 1;
    const wxString longest = LongestLine(text, &lines);
    wxClientDC dc(m_pMessage);
    dc.SetFont(m_pMessage->GetFont());
    const wxSize extent = dc.GetTextExtent(longest);
    SetClientSize(ExitDialogSize(extent.x, extent.y, lines, isHost ? 3 : 2, false));
    Arrange();
    CentreOnScreen();
    return true;
}

wxButton* wxExitDialog::GetButton(int id) const {
    switch (id) {
        case ID_YES:
            return m_pYes;
        case ID_NO:
            return m_pNo;
        case ID_OK:
            return m_pOk;
        case ID_CANCEL:
            return m_pCancel;
        default:
            return nullptr;
    }
}

void wxExitDialog::Arrange() {
    // Buttons along the bottom right, the message (or the list) above them.
    const wxSize client = GetClientSize();
    const int buttonHeight = m_pOk->GetBestSize().y;
    const int bottom = client.y - buttonHeight - 8;
    int x = client.x - 8;
    for (wxButton* button : {m_pCancel, m_pOk, m_pNo, m_pYes}) {
        if (!button->IsShown()) continue;
        const int width = std::max(75, button->GetBestSize().x);
        x -= width;
        button->SetSize(x, bottom, width, buttonHeight);
        x -= 6;
    }
    const int areaHeight = bottom - 8;
    if (m_pUserPanel != nullptr && m_pUserPanel->IsShown())
        m_pUserPanel->SetSize(0, 0, client.x, areaHeight);
    if (m_pMessagePanel->IsShown()) {
        m_pMessagePanel->SetSize(0, 0, client.x, areaHeight);
        const wxSize text = m_pMessage->GetBestSize();
        int lines = 1;
        const wxString longest = LongestLine(m_pMessage->GetLabel(), &lines);
        wxClientDC dc(m_pMessage);
        dc.SetFont(m_pMessage->GetFont());
        const int w = dc.GetTextExtent(longest).x;
        const int iconX = std::max(0, (client.x - w - 37) / 2);
        m_pIcon->SetSize(iconX, (areaHeight - 32) / 2, 32, 32);
        m_pMessage->SetSize(iconX + 42, (areaHeight - text.y) / 2, text.x, text.y);
    }
}

void wxExitDialog::SetCandidates(const CandidateList* users, int excludeId) {
    if (!m_bHost || users == nullptr || m_pUserPanel == nullptr) return;
    m_candidates.insert(m_candidates.end(), users->begin(), users->end());
    m_candidates = Without(m_candidates, excludeId);
    m_list = RawList(m_candidates);
    m_pUserPanel->SetUserList(&m_list);
    if (!m_list.empty()) m_pUserPanel->SetSelection(0);
}

void wxExitDialog::Choose() {
    if (m_pUserPanel != nullptr && m_pUserPanel->IsShown())
        m_nChosenId = FirstSelected(m_pUserPanel);
}

void wxExitDialog::PostChoice(int id) {
    PostButton(GetParent(), id, m_nChosenId);
    Dismiss();
}

void wxExitDialog::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_YES: {
            m_pMessagePanel->Hide();
            m_pYes->Hide();
            m_pNo->Hide();
            if (m_pUserPanel) m_pUserPanel->Show();
            m_pOk->SetLabel(_("OK"));
            m_pOk->Show();
            m_pOk->SetDefault();
            m_pOk->SetFocus();
            m_pCancel->SetLabel(_("Cancel"));
            SetTitle(_("Transfer host control to"));
            SetClientSize(350, 350);
            Arrange();
            CentreOnScreen();
            // The frame answers with the candidates (SetCandidates).
            PostButton(GetParent(), ID_YES, m_nChosenId, this);
            return;
        }
        case ID_NO:
            PostChoice(ID_NO);
            return;
        case ID_OK:
            Choose();
            PostChoice(ID_OK);
            return;
        case ID_CANCEL:
            PostChoice(ID_CANCEL);
            return;
        default:
            event.Skip();
    }
}

void wxExitDialog::OnDoubleClick(wxMouseEvent& /*event*/) {
    Choose();
    PostChoice(ID_OK);
}

wxExitDialog* CreateExitDialog(wxWindow* parent, bool isHost) {
    auto* dialog = new wxExitDialog();
    if (!dialog->Create(parent, isHost)) {
        dialog->Destroy();
        return nullptr;
    }
    dialog->Show();
    return dialog;
}

void InstallExitDialog() {
    wxExitDialog::SetOpener(
        [](wxWindow* frame, bool mayHandOver) { CreateExitDialog(frame, mayHandOver); });
}

// ---- The transfer dialog -------------------------------------------------------------------

bool wxChangeHostDlg::Create(wxWindow* parent, const wxString& title) {
    if (!wxFakeDialog::Create(parent, wxID_ANY, title)) return false;
    auto* panel = new wxPanel(this, wxID_ANY);
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_pUserPanel = new wxUserPanel(panel, wxID_ANY);
    box->Add(m_pUserPanel, 1, wxEXPAND | wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pOk = new wxButton(panel, ID_OK, _("Ok"));
    m_pCancel = new wxButton(panel, ID_CANCEL, _("Cancel"));
    row->Add(m_pOk, 0, wxALL, 4);
    row->Add(m_pCancel, 0, wxALL, 4);
    box->Add(row, 0, wxALIGN_RIGHT);
    panel->SetSizer(box);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND);
    SetSizer(outer);
    Bind(wxEVT_BUTTON, &wxChangeHostDlg::OnButton, this, ID_OK, ID_CANCEL);
    m_pOk->SetFocus();
    return true;
}

void wxChangeHostDlg::SetData(const CandidateList* users, int ownId) {
    wxASSERT_MSG(users != nullptr, "pUsers");
    if (users == nullptr) return;
    m_candidates = Without(*users, ownId);
    m_list = RawList(m_candidates);
    m_pUserPanel->SetUserList(&m_list);
    if (!m_list.empty()) m_pUserPanel->SetSelection(0);
}

void wxChangeHostDlg::OnButton(wxCommandEvent& event) {
    m_nChosenId = event.GetId() == ID_OK ? FirstSelected(m_pUserPanel) : -1;
    PostButton(GetParent(), event.GetId(), m_nChosenId);
    Dismiss();
}

wxChangeHostDlg* ShowChangeHostDlg(wxWindow* parent, const CandidateList* users, int ownId) {
    auto* dialog = new wxChangeHostDlg();
    if (!dialog->Create(parent, _("Transfer Host Control"))) {
        dialog->Destroy();
        return nullptr;
    }
    dialog->SetData(users, ownId);
    dialog->SetSize(350, 350);
    dialog->CentreOnScreen();
    dialog->Show();
    return dialog;
}

CandidateList CurrentParticipants() {
    CandidateList users;
    UserCollection* collection = UserCollection::Instance();
    const unsigned count = collection->GetUserCount();
    for (unsigned i = 0; i < count; ++i)
        if (auto user = collection->GetUserAt(static_cast<int>(i))) users.push_back(user);
    return users;
}
