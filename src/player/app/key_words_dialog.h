#pragma once
// KeyWordsDialog: the "Edit" dialog in which the user edits the title, keywords and notes of
// the scenes of any chapter. Typing marks the document changed at once; OK writes the texts
// into the description's Scene elements, pushes the edits into the open chapter panels and
// saves info.xml; Cancel drops the dialog's values.

#include <wx/dialog.h>

#include <functional>
#include <map>

#include "document/chapter_node.h"

class wxBookCtrlEvent;
class wxBoxSizer;
class wxChoice;
class wxFlexGridSizer;
class wxListBox;
class wxNotebook;
class wxRichTextCtrl;
class wxTextCtrl;

class KeyWordsDialog : public wxDialog {
public:
    // Which text is edited.
    enum Mode : int { kModeTitle = 0, kModeKeywords = 1, kModeNotes = 2 };
    enum ControlId : int {
        ID_DIALOG = 10036,
        ID_CHAPTER_CHOICE = 10037,
        ID_SCENE_LIST = 10038,
        ID_SUMMARY = 10039,
        ID_NOTEBOOK = 10040,
        ID_KEYWORDS_TEXT = 10041,
        ID_NOTES_TEXT = 10043,
        ID_TITLE_TEXT = 10044,
        ID_OK_BUTTON = 5100,
        ID_CANCEL_BUTTON = 5101,
    };
    static constexpr long kStyle =
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    // How the frame runs the dialog: ShowModal unless a test gives its own way.
    using Runner = std::function<int(KeyWordsDialog&)>;
    static void SetRunner(Runner runner);
    static int Run(KeyWordsDialog& dialog);

    KeyWordsDialog() = default;
    ~KeyWordsDialog() override;
    // sceneId only preselects a scene (0: the first one).
    KeyWordsDialog(int chapterId, int sceneId, int mode, wxWindow* parent,
                   wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 500),
                   long style = kStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    void CreateControls();
    void FillChapters();
    void ShowChapter(int chapterId);

    wxChoice* GetChapterChoice() const { return m_pChapterChoice; }
    wxListBox* GetSceneList() const { return m_pSceneList; }
    wxRichTextCtrl* GetSummary() const { return m_pSummary; }
    wxNotebook* GetNotebook() const { return m_pNotebook; }
    wxTextCtrl* GetTitleText() const { return m_pTitleText; }
    wxTextCtrl* GetKeywordsText() const { return m_pKeywordsText; }
    wxTextCtrl* GetNotesText() const { return m_pNotesText; }
    int GetMode() const { return m_nMode; }
    using EditMap = std::map<wxString, wxString>;
    const EditMap& GetKeywordsEdits() const { return m_keywordsEdits; }
    const EditMap& GetNotesEdits() const { return m_notesEdits; }
    const EditMap& GetTitlesEdits() const { return m_titlesEdits; }
    bool AreTitlesChanged() const { return m_bTitlesChanged; }

private:
    wxTextCtrl* Editor(int mode) const;
    // The scene's text of that mode.
    static wxString& SceneText(player::SceneNode& scene, int mode);
    player::SceneNode* FindShownScene(int sceneId);
    // The client ID of the selected scene item, or nothing with false.
    bool SelectedSceneId(int& id) const;
    void RelabelSelectedScene();
    void WriteScenesToDocument();
    void PushEditsToPanels();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnClose(wxCloseEvent& event) { event.Skip(); }
    void OnChapterChosen(wxCommandEvent& event);
    void OnSceneSelected(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnTitleKillFocus(wxFocusEvent& event);
    void OnOK(wxCommandEvent& event);

    wxFlexGridSizer* m_pGridSizer = nullptr;
    wxBoxSizer* m_pLeftSizer = nullptr;
    wxBoxSizer* m_pRightSizer = nullptr;
    wxChoice* m_pChapterChoice = nullptr;
    wxListBox* m_pSceneList = nullptr;
    wxTextCtrl* m_pKeywordsText = nullptr;
    wxTextCtrl* m_pNotesText = nullptr;
    wxTextCtrl* m_pTitleText = nullptr;
    wxNotebook* m_pNotebook = nullptr;
    wxRichTextCtrl* m_pSummary = nullptr;
    player::ChapterNodeList m_chapters;
    player::ScenesListNode* m_pShownScenes = nullptr;  // in m_chapters
    int m_nChapterId = -1;
    int m_nSceneId = 0;
    int m_nMode = kModeTitle;
    int m_nPreviousMode = kModeTitle;
    bool m_bTitlesChanged = false;
    EditMap m_keywordsEdits;
    EditMap m_notesEdits;
    EditMap m_titlesEdits;

    wxDECLARE_DYNAMIC_CLASS(KeyWordsDialog);
    wxDECLARE_EVENT_TABLE();
};
