#pragma once
// The poll editor's main window: the question list on the left, the editing
// panel for the selected question on the right, and the document flows (open,
// save, close) around them.

#include "answer_rows.h"
#include "poll_question.h"
#include "quizcraft_ids.h"
#include "quizcraft_prompts.h"

#include <wx/frame.h>
#include <wx/imaglist.h>

#include <array>
#include <memory>
#include <vector>

class wxBitmapButton;
class wxBoxSizer;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxRadioButton;
class wxSplitterWindow;
class wxStaticBitmap;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxToolBar;
struct QuizcraftImages;

// The controls of one answer row; they are shown and hidden together.
struct AnswerRow {
    wxBoxSizer* sizer = nullptr;
    wxStaticBitmap* picture = nullptr;
    wxTextCtrl* text = nullptr;
    wxBitmapButton* remove = nullptr;
};

class Quizcraft : public wxFrame {
public:
    Quizcraft();
    Quizcraft(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 700),
              long style = wxDEFAULT_FRAME_STYLE);
    ~Quizcraft() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 700),
                long style = wxDEFAULT_FRAME_STYLE);

    // Who answers the window's questions; the toolkit's dialogs until replaced.
    void SetPrompts(std::unique_ptr<QuizcraftPrompts> prompts);

    // Start-up with a file named on the command line.
    void OpenStartupFile(const wxString& path);

    // Document flows. SavePoll returns true when the poll is on disk afterwards
    // (saved now, or nothing to save).
    bool SavePoll();
    void OpenPoll(bool fileChosen);

    // Editing operations.
    void ShowQuestion(long index);
    bool StoreQuestion(long index);
    bool CheckQuestion(long index);
    bool CheckAllQuestions(long& failing);
    bool CheckAnswers();
    void NewQuestion();
    void DeleteQuestion();
    void MoveQuestionUp();
    void MoveQuestionDown();
    void RefreshQuestionList();
    void RenumberQuestions();
    void ResetAnswerRows();
    void RemoveAnswerRow(int row);

    // State, read by tests and the enabling rules.
    [[nodiscard]] bool IsModified() const { return m_bModified; }
    [[nodiscard]] const wxString& GetFileName() const { return m_strFileName; }
    [[nodiscard]] const PollQuestions& GetQuestions() const { return m_questions; }
    [[nodiscard]] const AnswerRows& GetAnswerRows() const { return m_rows; }
    [[nodiscard]] long SelectedRow() const;
    // Selects a list row as a click would: the question shown so far is stored
    // and the selected one is shown.
    void SelectRow(long index);

private:
    void Init();
    void CreateControls();
    void CreateMenus();
    void CreateToolbar(const QuizcraftImages& images);
    void CreateEditPanel(const QuizcraftImages& images);
    void MarkModified() { m_bModified = true; }
    void ShowAnswers(bool single);
    void SetAnswerPictures(bool single);
    void SyncAnswerRows();
    void LayoutAnswers();
    void SetStateImage(long row, int image);
    void ShowDocumentName();
    void MoveQuestion(long from, long to);
    void RowSelected(long index);
    void RowDeselected(long index);
    [[nodiscard]] bool HasSelection() const { return SelectedRow() >= 0; }

    void OnCloseWindow(wxCloseEvent& event);
    void OnOpenClick(wxCommandEvent& event);
    void OnSaveClick(wxCommandEvent& event);
    void OnSaveUpdate(wxUpdateUIEvent& event);
    void OnExitClick(wxCommandEvent& event);
    void OnNewClick(wxCommandEvent& event);
    void OnDeleteClick(wxCommandEvent& event);
    void OnDeleteUpdate(wxUpdateUIEvent& event);
    void OnMoveUpClick(wxCommandEvent& event);
    void OnMoveUpUpdate(wxUpdateUIEvent& event);
    void OnMoveDownClick(wxCommandEvent& event);
    void OnMoveDownUpdate(wxUpdateUIEvent& event);
    void OnAboutClick(wxCommandEvent& event);
    void OnListctrlSelected(wxListEvent& event);
    void OnListctrlDeselected(wxListEvent& event);
    void OnQuestionTextUpdated(wxCommandEvent& event);
    void OnSingleAnswerSelected(wxCommandEvent& event);
    void OnMultipleAnswersSelected(wxCommandEvent& event);
    void OnIdentifyRespondentClick(wxCommandEvent& event);
    void OnEditorUpdate(wxUpdateUIEvent& event);
    void OnAnswerTextUpdated(wxCommandEvent& event);
    void OnRemoveAnswerClick(wxCommandEvent& event);

    std::unique_ptr<QuizcraftPrompts> m_pPrompts;

    wxToolBar* m_pToolBar;
    wxSplitterWindow* m_pSplitter;
    wxListCtrl* m_pQuestionList;
    wxPanel* m_pEditPanel;
    wxTextCtrl* m_pQuestionText;
    wxBoxSizer* m_pAnswerSizer;
    std::array<AnswerRow, AnswerRows::kRows> m_answerRows;
    wxRadioButton* m_pSingleAnswer;
    wxRadioButton* m_pMultipleAnswers;
    wxCheckBox* m_pIdentifyRespondent;
    wxStaticText* m_pHint;
    wxStatusBar* m_pStatusBar;
    std::unique_ptr<wxImageList> m_pStateImages;
    std::unique_ptr<wxImageList> m_pSingleImages;
    std::unique_ptr<wxImageList> m_pMultipleImages;

    wxString m_strFileName;
    bool m_bModified;
    PollQuestions m_questions;
    AnswerRows m_rows;  // the working answers of the shown question
    // The question whose content the editing controls hold, or -1. It stays set
    // while the list has no selection (the controls are then disabled), and is
    // stored again before another question is shown.
    long m_nShown;
    // Set while the window changes the list's selection itself, so that the
    // list's own notifications do not store or show a second time.
    bool m_bSelecting;

    wxDECLARE_EVENT_TABLE();
};
