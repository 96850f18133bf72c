// Editing a poll in the main window: showing and storing questions, the answer
// rows, the completeness hints, adding, deleting and moving questions, and the
// rules that enable menu items, tools and controls.
#include "quizcraft_frame.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// None leaves the switch and yields an empty text, which CheckAnswers uses to clear the hint line.
wxString HintText(AnswerHint hint) {
    switch (hint) {
        case AnswerHint::NoQuestion:
            return _("Please provide question.");
        case AnswerHint::TooFewAnswers:
            return _("Please provide at least 2 answers.");
        case AnswerHint::Duplicated:
            return _("Duplicated answers.");
        case AnswerHint::None:
            break;
    }
    return wxString();
}

// The values are the image indexes given to the list's InsertItem and SetItemImage, so their order
// is tied to the pictures in the list. kNotJudged marks a new row until CheckQuestion first judges
// its record.
enum StatePicture { kComplete = 0, kIncomplete = 1, kNotJudged = 2 };

}  // namespace

// Returns -1 when nothing is selected and also while there is no list, so callers need one test
// for both.
long Quizcraft::SelectedRow() const {
    if (!m_pQuestionList) return -1;
    return m_pQuestionList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Moves the selection from code. The list's own events are muted by m_bSelecting, and the two row
// handlers are then called directly: the old question is stored while the controls still hold it,
// and only then is the new one shown. An index outside the list changes nothing.
void Quizcraft::SelectRow(long index) {
    if (index < 0 || index >= m_pQuestionList->GetItemCount()) return;
    const long current = SelectedRow();
    m_bSelecting = true;
    if (current >= 0 && current != index)
        m_pQuestionList->SetItemState(current, 0, wxLIST_STATE_SELECTED);
    m_pQuestionList->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                  wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_bSelecting = false;
    m_pQuestionList->EnsureVisible(index);
    if (current >= 0 && current != index) RowDeselected(current);
    // A row that is already selected is shown again when m_nShown differs. DeleteQuestion,
    // MoveQuestion and RefreshQuestionList set m_nShown to -1 to get this effect.
    if (current != index || m_nShown != index) RowSelected(index);
}

// Going from row 2 to row 5 through SelectRow stores row 2 twice, here and in RowDeselected; the
// controls do not change in between, so the second store writes the same content.
void Quizcraft::RowSelected(long index) {
    // The question in the controls goes back to its record first, even when
    // the list reported no deselection for it.
    if (m_nShown >= 0 && m_nShown != index && m_nShown < static_cast<long>(m_questions.size()))
        StoreQuestion(m_nShown);
    m_nShown = index;
    ShowQuestion(index);
}

void Quizcraft::RowDeselected(long index) {
    // The controls keep the question's content but are disabled until a row is
    // selected again, so nothing typed now can be lost.
    if (index == m_nShown && index < static_cast<long>(m_questions.size())) StoreQuestion(index);
}

void Quizcraft::OnListctrlSelected(wxListEvent& event) {
    if (!m_bSelecting) RowSelected(event.GetIndex());
}

void Quizcraft::OnListctrlDeselected(wxListEvent& event) {
    if (!m_bSelecting) RowDeselected(event.GetIndex());
}

// Copies a record into the controls and m_rows. m_rows must be filled before ShowAnswers, which
// takes the visible rows and their texts from it. ChangeValue sends no text event, so the handlers
// for typing do not run halfway through.
void Quizcraft::ShowQuestion(long index) {
    if (index < 0 || index >= static_cast<long>(m_questions.size())) return;
    const PollQuestion& q = m_questions[index];
    m_pQuestionText->ChangeValue(q.question);
    // Any value other than 1 counts as single answer, as PollQuestion defines it.
    const bool single = q.AnswerMode != 1;
    m_pMultipleAnswers->SetValue(!single);
    m_pSingleAnswer->SetValue(single);
    m_pIdentifyRespondent->SetValue(q.VoteMode != 1);
    m_rows.Show(q.answers);
    ShowAnswers(single);
    // Showing writes the texts into the controls, and every text write counts
    // as a change.
    MarkModified();
    CheckAnswers();
}

void Quizcraft::ShowAnswers(bool single) {
    SetAnswerPictures(single);
    SyncAnswerRows();
    LayoutAnswers();
    // The focus goes where typing is expected next. With three answers, rows 0 to 3 are in use and
    // row 3 is empty, so it gets the focus; with ten answers EmptyRow gives -1 and row 9 gets it.
    // Testing InUse for 0 first keeps the index from becoming -1.
    const int empty = m_rows.EmptyRow();
    if (m_pQuestionText->IsEmpty() || m_rows.InUse() == 0)
        m_pQuestionText->SetFocus();
    else
        m_answerRows[empty >= 0 ? empty : m_rows.InUse() - 1].text->SetFocus();
}

// Hidden rows get their picture too, because OnAnswerTextUpdated later reveals a row without
// choosing pictures again.
void Quizcraft::SetAnswerPictures(bool single) {
    wxImageList& pictures = single ? *m_pSingleImages : *m_pMultipleImages;
    for (int n = 0; n < AnswerRows::kRows; ++n) {
        m_answerRows[n].picture->SetBitmap(pictures.GetBitmap(n));
        if (m_rows.IsInUse(n)) m_answerRows[n].picture->Refresh();
    }
}

void Quizcraft::SyncAnswerRows() {
    for (int n = 0; n < AnswerRows::kRows; ++n) {
        AnswerRow& row = m_answerRows[n];
        // This runs while the user types, so only a differing text is written: rewriting the field
        // in use would disturb its caret.
        if (row.text->GetValue() != m_rows.Text(n)) row.text->ChangeValue(m_rows.Text(n));
        const bool inUse = m_rows.IsInUse(n);
        row.picture->Show(inUse);
        row.text->Show(inUse);
        row.remove->Show(inUse);
    }
}

void Quizcraft::LayoutAnswers() {
    m_pAnswerSizer->Layout();
    m_pEditPanel->Layout();
}

// Writes the controls into record `index`, so the caller must pass the question they currently
// hold. The result tells whether the question is complete, not whether it was stored: an
// incomplete one is stored as well. A negative index means there is nothing to store and counts as
// success.
bool Quizcraft::StoreQuestion(long index) {
    if (index < 0) return true;
    if (index >= static_cast<long>(m_questions.size())) return false;
    PollQuestion& q = m_questions[index];
    q.question = m_pQuestionText->GetValue();
    q.AnswerMode = m_pMultipleAnswers->GetValue() ? 1 : 0;
    q.VoteMode = m_pIdentifyRespondent->GetValue() ? 0 : 1;
    // Collect appends the answers kept aside, so of 12 answers the two beyond the rows survive
    // editing. If one of the ten is cleared, 11 are stored.
    q.answers = m_rows.Collect();
    // What the rows show now matches the record, empty rows left out.
    return CheckQuestion(index);
}

// Judges the stored record, not the controls; text still being typed counts only after
// StoreQuestion. The row's question text and picture are refreshed along the way.
bool Quizcraft::CheckQuestion(long index) {
    if (index < 0 || index >= static_cast<long>(m_questions.size())) return false;
    const PollQuestion& q = m_questions[index];
    m_pQuestionList->SetItem(index, 2, q.question);
    const bool complete = IsQuestionComplete(q);
    SetStateImage(index, complete ? kComplete : kIncomplete);
    return complete;
}

// The loop goes on after a failure so that each row's picture is brought up to date. `failing`
// ends as the last incomplete index: with 1 and 4 incomplete it is 4. It is left untouched when
// the result is true.
bool Quizcraft::CheckAllQuestions(long& failing) {
    bool all = true;
    for (long i = 0; i < static_cast<long>(m_questions.size()); ++i) {
        if (!CheckQuestion(i)) {
            all = false;
            failing = i;
        }
    }
    return all;
}

// Unlike CheckQuestion, this judges what the controls and m_rows hold now. The note about answers
// kept aside is added to the hint but does not affect the result.
bool Quizcraft::CheckAnswers() {
    const AnswerHint hint = m_rows.Judge(m_pQuestionText->GetValue());
    wxString text = HintText(hint);
    const size_t kept = m_rows.KeptAside().size();
    if (kept > 0) {
        if (!text.empty()) text += "  ";
        text += wxString::Format(
            wxPLURAL("Only ten answers can be edited; %d more answer is kept as it is.",
                     "Only ten answers can be edited; %d more answers are kept as they are.", kept),
            static_cast<int>(kept));
    }
    // Comparing first avoids a new layout on keystrokes that leave the hint as it was.
    if (m_pHint->GetLabel() != text) {
        m_pHint->SetLabel(text);
        m_pEditPanel->Layout();
    }
    return hint == AnswerHint::None;
}

void Quizcraft::SetStateImage(long row, int image) { m_pQuestionList->SetItemImage(row, image); }

void Quizcraft::OnQuestionTextUpdated(wxCommandEvent&) {
    MarkModified();
    CheckAnswers();
}

void Quizcraft::OnAnswerTextUpdated(wxCommandEvent& event) {
    // The ten text fields have consecutive ids from ID_ANSWER_TEXT, so the difference is the row
    // number.
    const int n = event.GetId() - ID_ANSWER_TEXT;
    if (n < 0 || n >= AnswerRows::kRows) return;
    MarkModified();
    // m_rows must take the new text before CheckAnswers, which judges the answers from there.
    const bool revealed = m_rows.SetText(n, m_answerRows[n].text->GetValue());
    CheckAnswers();
    if (revealed) {
        SyncAnswerRows();
        LayoutAnswers();
    }
}

void Quizcraft::OnRemoveAnswerClick(wxCommandEvent& event) {
    RemoveAnswerRow(event.GetId() - ID_ANSWER_REMOVE);
}

void Quizcraft::RemoveAnswerRow(int row) {
    if (!m_rows.IsInUse(row)) return;
    m_rows.Remove(row);
    SyncAnswerRows();
    LayoutAnswers();
    MarkModified();
    CheckAnswers();
}

// The hint is cleared directly, since CheckAnswers would ask for a question text.
void Quizcraft::ResetAnswerRows() {
    m_rows.Reset();
    SyncAnswerRows();
    LayoutAnswers();
    m_pHint->SetLabel(wxString());
}

// Only the pictures change here; AnswerMode itself is read from the radio button when
// StoreQuestion runs.
void Quizcraft::OnSingleAnswerSelected(wxCommandEvent&) {
    MarkModified();
    SetAnswerPictures(true);
}

void Quizcraft::OnMultipleAnswersSelected(wxCommandEvent&) {
    MarkModified();
    SetAnswerPictures(false);
}

void Quizcraft::OnIdentifyRespondentClick(wxCommandEvent&) { MarkModified(); }

void Quizcraft::NewQuestion() {
    // The record must exist before the row is selected, because ShowQuestion ignores an index
    // beyond m_questions.
    m_questions.push_back(PollQuestion());
    MarkModified();
    const long row = static_cast<long>(m_questions.size()) - 1;
    m_pQuestionList->InsertItem(row, wxString(), kNotJudged);
    m_pQuestionList->SetItem(row, 1, wxString::Format("Q%ld:", row + 1));
    SelectRow(row);
    // Selecting the row has just judged the blank question; its complaint is removed until the
    // user types.
    m_pHint->SetLabel(wxString());
}

void Quizcraft::DeleteQuestion() {
    if (m_pPrompts->MessageBox(_("Delete the selected question?"), _("Confirm"),
                               wxOK | wxCANCEL | wxICON_QUESTION, this) != wxOK)
        return;
    const long i = SelectedRow();
    if (i < 0) return;
    // The deleted question is not stored first.
    m_nShown = -1;
    m_bSelecting = true;
    m_pQuestionList->DeleteItem(i);
    m_bSelecting = false;
    m_questions.erase(m_questions.begin() + i);
    // With no question left, the controls return to the defaults of a new PollQuestion, and the
    // empty poll counts as unmodified.
    if (m_questions.empty()) {
        m_pQuestionText->ChangeValue(wxString());
        ResetAnswerRows();
        m_pSingleAnswer->SetValue(false);
        m_pMultipleAnswers->SetValue(true);
        SetAnswerPictures(false);
        m_pIdentifyRespondent->SetValue(true);
        m_bModified = false;
        return;
    }
    RenumberQuestions();
    // Deleting row 3 selects row 2; deleting row 0 selects the row that moved into its place. The
    // poll is marked as modified through ShowQuestion, not here.
    SelectRow(i > 0 ? i - 1 : 0);
}

// Expects `from` to be the question in the controls, which is stored before any index shifts.
// Storing also judges it, so the picture read next is current.
void Quizcraft::MoveQuestion(long from, long to) {
    StoreQuestion(from);
    const int image = [&] {
        wxListItem item;
        item.SetId(from);
        item.SetMask(wxLIST_MASK_IMAGE);
        return m_pQuestionList->GetItem(item) ? item.GetImage() : static_cast<int>(kNotJudged);
    }();
    const wxString label = m_pQuestionList->GetItemText(from, 1);
    const wxString text = m_pQuestionList->GetItemText(from, 2);
    // Otherwise RowSelected could store the controls into whichever question now has the old
    // index.
    m_nShown = -1;
    m_bSelecting = true;
    m_pQuestionList->DeleteItem(from);
    m_pQuestionList->InsertItem(to, wxString(), image);
    m_pQuestionList->SetItem(to, 1, label);
    m_pQuestionList->SetItem(to, 2, text);
    m_bSelecting = false;
    RenumberQuestions();
    PollQuestion moved = std::move(m_questions[from]);
    m_questions.erase(m_questions.begin() + from);
    // `to` counts positions after the removal, in the list as in the vector: moving 1 to 2 in A,
    // B, C gives A, C and then A, C, B. Both must agree before SelectRow shows the record.
    m_questions.insert(m_questions.begin() + to, std::move(moved));
    SelectRow(to);
    MarkModified();
}

void Quizcraft::MoveQuestionUp() {
    const long i = SelectedRow();
    if (i > 0) MoveQuestion(i, i - 1);
}

void Quizcraft::MoveQuestionDown() {
    const long i = SelectedRow();
    if (i >= 0 && i + 1 < m_pQuestionList->GetItemCount()) MoveQuestion(i, i + 1);
}

void Quizcraft::RenumberQuestions() {
    for (long i = 0; i < m_pQuestionList->GetItemCount(); ++i)
        m_pQuestionList->SetItem(i, 1, wxString::Format("Q%ld: ", i + 1));
}

void Quizcraft::RefreshQuestionList() {
    // The controls may still hold a question of the previous poll, which must not be stored into
    // the new one.
    m_nShown = -1;
    m_bSelecting = true;
    m_pQuestionList->DeleteAllItems();
    m_bSelecting = false;
    for (long i = 0; i < static_cast<long>(m_questions.size()); ++i) {
        // Rows start with the complete picture without being judged; CheckQuestion sets the real
        // one when a question is stored or the poll is saved.
        m_pQuestionList->InsertItem(i, wxString(), kComplete);
        m_pQuestionList->SetItem(i, 1, wxString::Format("Q%ld: ", i + 1));
        m_pQuestionList->SetItem(i, 2, m_questions[i].question);
    }
    if (!m_questions.empty()) SelectRow(0);
}

void Quizcraft::OnNewClick(wxCommandEvent&) { NewQuestion(); }
void Quizcraft::OnDeleteClick(wxCommandEvent&) { DeleteQuestion(); }
void Quizcraft::OnMoveUpClick(wxCommandEvent&) { MoveQuestionUp(); }
void Quizcraft::OnMoveDownClick(wxCommandEvent&) { MoveQuestionDown(); }

void Quizcraft::OnSaveUpdate(wxUpdateUIEvent& event) {
    event.Enable(m_bModified && m_pQuestionList->GetItemCount() > 0);
}

void Quizcraft::OnDeleteUpdate(wxUpdateUIEvent& event) { event.Enable(HasSelection()); }

void Quizcraft::OnMoveUpUpdate(wxUpdateUIEvent& event) { event.Enable(SelectedRow() > 0); }

// The same condition as in MoveQuestionDown; keep the two in step.
void Quizcraft::OnMoveDownUpdate(wxUpdateUIEvent& event) {
    const long i = SelectedRow();
    event.Enable(i >= 0 && i + 1 < m_pQuestionList->GetItemCount());
}

void Quizcraft::OnEditorUpdate(wxUpdateUIEvent& event) {
    // Only a selected question can be edited: the list's selection is what
    // decides where the controls' content is stored.
    event.Enable(HasSelection());
}
