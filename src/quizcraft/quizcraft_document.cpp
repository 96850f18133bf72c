// The main window's document flows: open a poll file, save the poll, and close
// the window with a chance to save.
#include "quizcraft_frame.h"

#include "poll_file.h"

#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

namespace {

// Neither the filter nor the default name goes through the catalogue.
const char* const kPollFilter = "Poll files(*.pol)|*.pol|All Files(*.*)|*.*";
const char* const kDefaultName = "poll.pol";

}  // namespace

void Quizcraft::ShowDocumentName() {
    m_pStatusBar->SetStatusText(m_strFileName);
    SetTitle(_("Quizcraft") + " - " + m_strFileName);
}

bool Quizcraft::SavePoll() {
    if (!m_bModified) return true;
    const long selected = SelectedRow();
    if (selected >= 0) StoreQuestion(selected);

    long failing = -1;
    if (!CheckAllQuestions(failing)) {
        SelectRow(failing);
        m_pPrompts->MessageBox(_("Cannot save, please complete the quesion and answers."),
                               _("Error"), wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    // The fields take no longer text, but a file holding one would not open again:
    // the question is shown and nothing is written.
    const long tooLong = FirstQuestionTooLong(m_questions);
    if (tooLong >= 0) {
        SelectRow(tooLong);
        const wxString text = wxString::Format(
            _("Cannot save, the question or an answer is longer than %d characters."),
            static_cast<int>(kMaxPollTextLength));
        m_pPrompts->MessageBox(text, _("Error"), wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    if (m_strFileName.empty()) {
        const wxString path =
            m_pPrompts->ChooseFile(this, _("Please provide a name for POL file"), kDefaultName,
                                   kPollFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (path.empty()) return false;
        m_strFileName = path;
    }
    if (!SavePollFile(m_questions, m_strFileName)) {
        // The file name stays, so the next save tries the same file again.
        m_pPrompts->MessageBox(_("Failed to save."), _("Error"), wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    m_bModified = false;
    ShowDocumentName();
    return true;
}

void Quizcraft::OpenPoll(bool fileChosen) {
    if (m_bModified) {
        const int answer = m_pPrompts->MessageBox(_("Modification has not been saved. Save?"),
                                                  _("Confirm"), wxYES_NO | wxICON_QUESTION, this);
        // Unsaved edits are given up only once another poll has replaced them:
        // a failed save, a cancelled dialog or an unreadable file keeps them.
        if (answer == wxYES && !SavePoll()) return;
    }
    if (!fileChosen) {
        const wxString path =
            m_pPrompts->ChooseFile(this, _("Please choose a POL file"), wxString(), kPollFilter,
                                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (path.empty()) return;
        m_strFileName = path;
    }
    if (!LoadPollFile(m_strFileName, m_questions)) {
        m_strFileName.clear();
        m_pPrompts->MessageBox(_("Failed to open, invalid poll file."), _("Error"),
                               wxOK | wxICON_ERROR, nullptr);
        return;
    }
    m_bModified = false;
    RefreshQuestionList();
    ShowDocumentName();
}

void Quizcraft::OpenStartupFile(const wxString& path) {
    m_strFileName = path;
    OpenPoll(true);
}

void Quizcraft::OnOpenClick(wxCommandEvent&) { OpenPoll(false); }

void Quizcraft::OnSaveClick(wxCommandEvent&) { SavePoll(); }

void Quizcraft::OnCloseWindow(wxCloseEvent& event) {
    if (m_bModified && m_pQuestionList->GetItemCount() > 0) {
        const int answer = m_pPrompts->MessageBox(_("Save changes?"), _("Confirm"),
                                                  wxYES_NO | wxCANCEL | wxCENTRE, this);
        // The window closes on Yes only when the poll reached its file.
        const bool keepOpen = answer == wxCANCEL || (answer == wxYES && !SavePoll());
        if (keepOpen && event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    Destroy();
}
