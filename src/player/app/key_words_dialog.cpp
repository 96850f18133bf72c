/*
 * Lets the user edit per-scene title, keywords and notes on a private chapter list loaded from the
 * recording's description. One ID, held as client text on the list items, links the scene list to
 * the scene nodes, while m_nMode picks the editor, the node's field and the edit map together.
 * Each keystroke goes into the node and into an edit map keyed by list positions. OK copies the
 * nodes into the XML elements, replays the maps on the chapter panels, then saves. The controls
 * must exist and be bound before the chapters are filled, because showing a chapter raises a page
 * change by hand.
 */
#include "app/key_words_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/chapter_fold_panel_bar.h"
#include "app/lumora_player_frame.h"
#include "app/player_prompts.h"
#include "document/chapter_navigation.h"
#include "document/info_xml.h"
#include "document/main_frame_helper.h"
#include "document/pl7_info_profile.h"
#include "pages/page_icons.h"
#include "util/player_helpers.h"
#include "v7_common/text_length_limit.h"

namespace {

// The function-local static is built on first use, so SetRunner works at any point of start-up. It
// is returned by reference so that SetRunner can assign to it.
KeyWordsDialog::Runner& DialogRunner() {
    static KeyWordsDialog::Runner runner;
    return runner;
}

// Null when no main frame handler is set or when the handler is some other class, so callers test
// the result.
LumoraPlayerFrame* MainFrame() {
    return dynamic_cast<LumoraPlayerFrame*>(player::GetMainFrameHandler());
}

// The decimal number of an item's client text, or -1.
long ClientId(wxItemContainer* items, int index) {
    // A list without a selection reports wxNOT_FOUND, which is negative and ends here. The sign is
    // tested before the cast to unsigned.
    if (index < 0 || static_cast<unsigned int>(index) >= items->GetCount()) return -1;
    auto* data =
        dynamic_cast<wxStringClientData*>(items->GetClientObject(static_cast<unsigned int>(index)));
    long id = -1;
    if (!data || !data->GetData().ToLong(&id, 10)) return -1;
    return id;
}

// "chapter,scene" back into its two numbers; false when either is none.
bool SplitEditKey(const wxString& key, long& chapter, long& scene) {
    // For "1,2" the comma is at 1, so Left gives "1" and Mid(2) gives "2". The outputs may be
    // partly written when the result is false.
    const int comma = key.Find(',');
    if (comma == wxNOT_FOUND) return false;
    return key.Left(comma).ToLong(&chapter, 10) && key.Mid(comma + 1).ToLong(&scene, 10);
}

}  // namespace

wxBEGIN_EVENT_TABLE(KeyWordsDialog, wxDialog)
    EVT_INIT_DIALOG(KeyWordsDialog::OnInitDialog)
    EVT_CLOSE(KeyWordsDialog::OnClose)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(KeyWordsDialog, wxDialog);

void KeyWordsDialog::SetRunner(Runner runner) { DialogRunner() = std::move(runner); }

// An empty runner counts as none, so SetRunner with an empty function brings ShowModal back.
int KeyWordsDialog::Run(KeyWordsDialog& dialog) {
    if (DialogRunner()) return DialogRunner()(dialog);
    return dialog.ShowModal();
}

// The chapter, scene and mode are stored before Create runs, because CreateControls and
// FillChapters read them to choose the first page, chapter and scene. When Create fails, the
// control pointers stay null.
KeyWordsDialog::KeyWordsDialog(int chapterId, int sceneId, int mode, wxWindow* parent,
                               wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
    : m_nChapterId(chapterId), m_nSceneId(sceneId), m_nMode(mode), m_nPreviousMode(mode) {
    if (!Create(parent, id, caption, pos, size, style))
        wxFAIL_MSG("Create(parent, id, caption, pos, size, style)");
}

// m_pTitleText is null for a dialog that was default-constructed or whose window could not be
// made. Otherwise the editor is a descendant window, destroyed only by the base class after this
// body has run.
KeyWordsDialog::~KeyWordsDialog() {
    // The editor loses its focus while the windows go: this dialog is gone by then.
    if (m_pTitleText)
        m_pTitleText->Unbind(wxEVT_KILL_FOCUS, &KeyWordsDialog::OnTitleKillFocus, this);
}

bool KeyWordsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos, const wxSize& size, long style) {
    // Command events from the controls stop at this dialog instead of climbing on to the parent
    // window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void KeyWordsDialog::OnInitDialog(wxInitDialogEvent&) {
    // The controls are filled by hand: no transfer of data to the window.
}

void KeyWordsDialog::CreateControls() {
    m_pGridSizer = new wxFlexGridSizer(0, 2, 0, 0);
    // Row 0 holds the two columns and column 1 the summary with the notebook. Extra space goes
    // there, while the button row keeps its height.
    m_pGridSizer->AddGrowableRow(0);
    m_pGridSizer->AddGrowableCol(1);
    SetSizer(m_pGridSizer);

    m_pLeftSizer = new wxBoxSizer(wxVERTICAL);
    // Each column fills its cell (an alignment beside wxEXPAND has no effect).
    m_pGridSizer->Add(m_pLeftSizer, 0, wxEXPAND | wxALL, 5);
    m_pChapterChoice = new wxChoice(this, ID_CHAPTER_CHOICE, wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, 0, wxDefaultValidator, "choice");
    m_pLeftSizer->Add(m_pChapterChoice, 0, wxEXPAND | wxALL, 5);
    m_pSceneList = new wxListBox(this, ID_SCENE_LIST, wxDefaultPosition, wxSize(150, 100), 0,
                                 nullptr, wxHSCROLL, wxDefaultValidator, "listBox");
    m_pLeftSizer->Add(m_pSceneList, 1, wxEXPAND | wxALL, 5);

    m_pRightSizer = new wxBoxSizer(wxVERTICAL);
    m_pGridSizer->Add(m_pRightSizer, 0, wxEXPAND | wxALL, 5);
    auto* label = new wxStaticText(this, wxID_STATIC, _("Chapter Summary"), wxDefaultPosition,
                                   wxDefaultSize, 0, "staticText");
    m_pRightSizer->Add(label, 0, wxEXPAND | wxALL, 5);
    m_pSummary = new wxRichTextCtrl(this, ID_SUMMARY, wxEmptyString, wxDefaultPosition,
                                    wxSize(100, 50), wxRE_MULTILINE | wxRE_READONLY | wxWANTS_CHARS,
                                    wxDefaultValidator, "text");
    m_pRightSizer->Add(m_pSummary, 0, wxEXPAND | wxALL, 5);
    m_pNotebook =
        new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    m_pRightSizer->Add(m_pNotebook, 1, wxEXPAND | wxALL, 5);
    // The notebook takes ownership of the image list, hence the release from the smart pointer.
    m_pNotebook->AssignImageList(player::MakePageImageList().release());
    // The pages must be added in the order of the Mode values: title 0, keywords 1, notes 2.
    // m_nMode is used directly as a page index, and OnPageChanged turns the page index back into a
    // mode.
    m_pTitleText = new wxTextCtrl(m_pNotebook, ID_TITLE_TEXT, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_MULTILINE, wxDefaultValidator, "text");
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)m_pNotebook->AddPage(m_pTitleText, _("Title"), false, 1);
    m_pKeywordsText =
        new wxTextCtrl(m_pNotebook, ID_KEYWORDS_TEXT, wxEmptyString, wxDefaultPosition,
                       wxDefaultSize, wxTE_MULTILINE, wxDefaultValidator, "text");
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)m_pNotebook->AddPage(m_pKeywordsText, _("Keywords"), false, 2);
    m_pNotesText = new wxTextCtrl(m_pNotebook, ID_NOTES_TEXT, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_MULTILINE, wxDefaultValidator, "text");
    // AddPage fails only for a page of another parent, and these are the book's own.
    (void)m_pNotebook->AddPage(m_pNotesText, _("Note"), false, 3);
    // The editors hold no more than the description's reader takes back, so a saved
    // text never makes the recording unreadable.
    for (wxTextCtrl* editor : {m_pTitleText, m_pKeywordsText, m_pNotesText})
        v7::common::LimitTextLength(*editor, player::PL7InfoProfile::kMaxSceneTextLength);
    // The notebook shows the editor of its selected page itself: an editor hidden by hand
    // would take its tab away with it on this toolkit.
    // The old selection it answers is not needed.
    if (m_nMode == kModeKeywords || m_nMode == kModeNotes)
        (void)m_pNotebook->ChangeSelection(m_nMode);
    m_nPreviousMode = m_nMode;

    // This spacer fills column 0 of the second row, so that the buttons land in column 1, under
    // the notebook.
    m_pGridSizer->Add(7, 8, 0, wxALIGN_CENTER | wxALL, 5);
    // The buttons have their own IDs instead of wxID_OK and wxID_CANCEL, so the sizer is told
    // their roles explicitly. Realize comes after both, as it places the buttons by role.
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, ID_OK_BUTTON, _("&OK"));
    ok->SetDefault();
    buttons->SetAffirmativeButton(ok);
    auto* cancel = new wxButton(this, ID_CANCEL_BUTTON, _("&Cancel"));
    buttons->SetCancelButton(cancel);
    buttons->Realize();
    m_pGridSizer->Add(buttons, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Cancel (and Escape) end the dialog.
    SetEscapeId(ID_CANCEL_BUTTON);

    // The handlers are attached before FillChapters, because ShowChapter sends a page change
    // itself and relies on OnPageChanged to answer it.
    m_pChapterChoice->Bind(wxEVT_CHOICE, &KeyWordsDialog::OnChapterChosen, this);
    m_pSceneList->Bind(wxEVT_LISTBOX, &KeyWordsDialog::OnSceneSelected, this);
    m_pNotebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &KeyWordsDialog::OnPageChanged, this);
    for (wxTextCtrl* editor : {m_pTitleText, m_pKeywordsText, m_pNotesText})
        editor->Bind(wxEVT_TEXT, &KeyWordsDialog::OnTextChanged, this);
    m_pTitleText->Bind(wxEVT_KILL_FOCUS, &KeyWordsDialog::OnTitleKillFocus, this);
    ok->Bind(wxEVT_BUTTON, &KeyWordsDialog::OnOK, this);

    // Last, since it writes to the choice, the scene list, the summary and the editors.
    FillChapters();
}

// Loads the dialog's own chapter list from the description and offers each chapter in the choice.
// When the description is not loaded or cannot be read, the user gets a message and the dialog
// stays open with empty lists.
void KeyWordsDialog::FillChapters() {
    player::PL7InfoProfile* info = player::PL7InfoProfile::GetInstance();
    if (!info->IsLoaded()) {
        ShowMessage(kPlayerError, _("Can not load image list!"));
        return;
    }
    if (!m_chapters.LoadFrom(info->FindNode("Info/Recording/Chapter"))) {
        // Drops whatever was read before the failure, so that WriteScenesToDocument finds no
        // scenes to write on OK.
        m_chapters.Clear();
        ShowMessage(kPlayerError, _("Can not load image list!"));
        return;
    }
    int n = 0;
    for (const player::ChapterNode& chapter : m_chapters.GetChapters()) {
        // The label counts positions from 1, while the client text keeps the chapter's ID. A first
        // chapter with ID 7 reads "Chapter 1" and carries "7".
        const int item = m_pChapterChoice->Append(
            wxString::Format(_("Chapter %d"), ++n),
            new wxStringClientData(wxString::Format("%d", chapter.GetId())));
        if (chapter.GetId() == m_nChapterId) m_pChapterChoice->SetSelection(item);
    }
    // Setting the selection of a wxChoice from code sends no event, so the chapter is shown by an
    // explicit call. An ID that matches no chapter shows nothing.
    if (m_chapters.GetCount() > 0) ShowChapter(m_nChapterId);
}

// The title editor answers for kModeTitle and for any other value, as the title field does in
// SceneText. The two switches must stay in step, or a text would go into the wrong field.
wxTextCtrl* KeyWordsDialog::Editor(int mode) const {
    switch (mode) {
        case kModeKeywords:
            return m_pKeywordsText;
        case kModeNotes:
            return m_pNotesText;
        default:
            return m_pTitleText;
    }
}

// Returns a reference into the node, so that the same choice of field serves for showing a text
// and for storing a typed one.
wxString& KeyWordsDialog::SceneText(player::SceneNode& scene, int mode) {
    switch (mode) {
        case kModeKeywords:
            return scene.strKeywords;
        case kModeNotes:
            return scene.strNotes;
        default:
            return scene.strTitle;
    }
}

// Rebuilds the scene list and summary for a chapter ID, not a list position. The chapter is found
// before anything is cleared, so an unknown ID leaves the dialog as it was.
void KeyWordsDialog::ShowChapter(int chapterId) {
    player::ChapterNode* chapter = nullptr;
    for (player::ChapterNode& candidate : m_chapters.GetChapters()) {
        if (candidate.GetId() == chapterId) {
            chapter = &candidate;
            break;
        }
    }
    if (!chapter) return;
    m_pSceneList->Clear();
    m_pSummary->Clear();

    // The duration is in milliseconds. 3725000 gives 1 hour, then 3725 % 3600 = 125 seconds, which
    // is 2 minutes, and 3725 % 60 = 5 seconds: "01:02:05".
    const unsigned long duration = chapter->nDuration;
    const wxString time = wxString::Format("%02d:%02d:%02d", static_cast<int>(duration / 3600000),
                                           static_cast<int>((duration / 1000 % 3600) / 60),
                                           static_cast<int>(duration / 1000 % 60));
    const wxColour blue(0, 0, 255);
    m_pSummary->BeginBold();
    m_pSummary->BeginTextColour(*wxBLACK);
    m_pSummary->WriteText(_("Duration: "));
    m_pSummary->EndTextColour();
    m_pSummary->EndBold();
    m_pSummary->BeginTextColour(blue);
    m_pSummary->WriteText(time);
    m_pSummary->EndTextColour();
    m_pSummary->Newline();
    m_pSummary->BeginBold();
    m_pSummary->BeginTextColour(*wxBLACK);
    m_pSummary->WriteText(_("Scenes: "));
    m_pSummary->EndTextColour();
    m_pSummary->EndBold();
    m_pSummary->BeginTextColour(blue);
    m_pSummary->WriteText(wxString::Format("%d", chapter->GetSceneCount()));
    m_pSummary->EndTextColour();
    m_pSummary->Newline();

    // Points into m_chapters, so that list must not be reloaded or cleared while a chapter is
    // shown.
    m_pShownScenes = &chapter->GetScenes();
    int i = 0;
    for (player::SceneNode& scene : m_pShownScenes->GetScenes()) {
        const bool preselected =
            (m_nSceneId != 0 || i > 0) && static_cast<int>(scene.nID) == m_nSceneId;
        // The editor gets its text here, before the page change sent below. In title mode that
        // event relabels the selected scene from the title editor, which would otherwise still
        // hold a title from the chapter shown before.
        if (preselected || (m_nSceneId == 0 && i == 0))
            Editor(m_nMode)->ChangeValue(SceneText(scene, m_nMode));
        const wxString label =
            scene.strTitle.empty() ? wxString::Format("Scene %d", i + 1) : scene.strTitle;
        const int item =
            m_pSceneList->Append(label, new wxStringClientData(wxString::Format("%d", scene.nID)));
        if (static_cast<int>(scene.nID) == m_nSceneId) m_pSceneList->SetSelection(item);
        ++i;
    }
    // A scene ID of 0 asks for the first scene, whatever that scene's own ID is.
    if (m_pSceneList->GetCount() > 0 && m_nSceneId == 0) m_pSceneList->SetSelection(0);

    // The editor of the mode, with the selected scene's text.
    // The old selection it answers is not needed.
    if (m_pNotebook->GetSelection() != m_nMode) (void)m_pNotebook->ChangeSelection(m_nMode);
    // ChangeSelection sends no event, and it is skipped when the page is already right. The event
    // is therefore made by hand, so that OnPageChanged runs in both cases. Old and new page are
    // both m_nMode.
    wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, m_pNotebook->GetId(), m_nMode, m_nMode);
    changed.SetEventObject(m_pNotebook);
    m_pNotebook->GetEventHandler()->ProcessEvent(changed);
}

// False means that nothing is selected. An item whose client text is no number still gives true,
// with an id of -1.
bool KeyWordsDialog::SelectedSceneId(int& id) const {
    const int selection = m_pSceneList->GetSelection();
    if (selection == wxNOT_FOUND) return false;
    id = static_cast<int>(ClientId(m_pSceneList, selection));
    return true;
}

// Searches only the chapter on show and gives null before the first one is shown. The node belongs
// to m_chapters.
player::SceneNode* KeyWordsDialog::FindShownScene(int sceneId) {
    if (!m_pShownScenes) return nullptr;
    for (player::SceneNode& scene : m_pShownScenes->GetScenes()) {
        if (static_cast<int>(scene.nID) == sceneId) return &scene;
    }
    return nullptr;
}

// Copies the title editor's text, not the node's, to the selected list item, so it may run only
// while that editor holds the selected scene's title. An empty title leaves the present label,
// which keeps the item readable.
void KeyWordsDialog::RelabelSelectedScene() {
    const int selection = m_pSceneList->GetSelection();
    if (selection == wxNOT_FOUND || m_pTitleText->GetValue().empty()) return;
    m_pSceneList->SetString(static_cast<unsigned int>(selection), m_pTitleText->GetValue());
}

// With nothing chosen ClientId gives -1, which is passed on as the chapter ID.
void KeyWordsDialog::OnChapterChosen(wxCommandEvent&) {
    ShowChapter(static_cast<int>(ClientId(m_pChapterChoice, m_pChapterChoice->GetSelection())));
}

// Makes the new page's mode current and loads the selected scene's text into its editor.
// ShowChapter sends this event too, with an unchanged page.
void KeyWordsDialog::OnPageChanged(wxBookCtrlEvent& event) {
    m_nPreviousMode = m_nMode;
    const int page = event.GetSelection();
    // Besides the three pages this stops wxNOT_FOUND, so m_nMode stays a valid page index.
    if (page < kModeTitle || page > kModeNotes) return;
    m_nMode = page;
    int id = 0;
    if (!SelectedSceneId(id)) return;
    // Coming from the title page, the list takes over the title just typed. The title editor still
    // holds it, since each mode has an editor of its own.
    if (m_nPreviousMode == kModeTitle) RelabelSelectedScene();
    if (player::SceneNode* scene = FindShownScene(id))
        Editor(m_nMode)->ChangeValue(SceneText(*scene, m_nMode));
}

// The text is put in with ChangeValue, which sends no wxEVT_TEXT. SetValue would run OnTextChanged
// and record the mere showing of a scene as an edit.
void KeyWordsDialog::OnSceneSelected(wxCommandEvent&) {
    int id = 0;
    if (!SelectedSceneId(id)) return;
    if (player::SceneNode* scene = FindShownScene(id))
        Editor(m_nMode)->ChangeValue(SceneText(*scene, m_nMode));
}

// Runs for each change the user types. The text goes into the scene node at once, so switching
// scenes, pages or chapters loses nothing, and into an edit map for the panels.
void KeyWordsDialog::OnTextChanged(wxCommandEvent&) {
    const wxString text = Editor(m_nMode)->GetValue();
    // Remembered for OnOK, which rebuilds the chapter menu only after a title was touched.
    if (m_nMode == kModeTitle) m_bTitlesChanged = true;
    int id = 0;
    // Without a selected scene the text has no owner: no node, no edit map and no modified flag
    // changes.
    if (!SelectedSceneId(id)) return;
    if (LumoraPlayerFrame* frame = MainFrame()) frame->SetModified(true);
    if (m_pShownScenes) {
        for (player::SceneNode& scene : m_pShownScenes->GetScenes()) {
            if (static_cast<int>(scene.nID) == id) SceneText(scene, m_nMode) = text;
        }
    }
    // The key holds list positions, not IDs: the third scene of the second chapter is "1,2".
    // PushEditsToPanels splits it again and passes both numbers to the panel bar.
    const wxString key =
        wxString::Format("%d,%d", m_pChapterChoice->GetSelection(), m_pSceneList->GetSelection());
    EditMap& edits = m_nMode == kModeKeywords ? m_keywordsEdits
                     : m_nMode == kModeNotes  ? m_notesEdits
                                              : m_titlesEdits;
    // A later keystroke overwrites the entry, so each scene keeps just its latest text per mode.
    edits[key] = text;
}

void KeyWordsDialog::OnTitleKillFocus(wxFocusEvent& event) {
    // Skipped so that the text control's own focus handling still runs.
    event.Skip();
    if (m_nMode == kModeTitle) RelabelSelectedScene();
}

// Copies the three texts of every scene in every chapter into its XML element, edited or not. It
// fills child elements that are already there, and a scene without an element is passed over.
void KeyWordsDialog::WriteScenesToDocument() {
    for (player::ChapterNode& chapter : m_chapters.GetChapters()) {
        for (player::SceneNode& scene : chapter.GetScenes().GetScenes()) {
            wxXmlNode* element = scene.GetElement();
            if (!element) continue;
            for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
                // Text and comment nodes can stand between the elements, and they are no fields.
                if (child->GetType() != wxXML_ELEMENT_NODE) continue;
                const wxString& name = child->GetName();
                if (name == "Keywords") {
                    player::SetElementText(child, scene.strKeywords);
                } else if (name == "Notes") {
                    player::SetElementText(child, scene.strNotes);
                } else if (name == "Title") {
                    player::SetElementText(child, scene.strTitle);
                }
            }
        }
    }
}

// Replays the recorded edits on the open chapter panels. Without a main frame or a chapter bar
// there is nothing to update, and the edits still reach the document through
// WriteScenesToDocument.
void KeyWordsDialog::PushEditsToPanels() {
    LumoraPlayerFrame* frame = MainFrame();
    auto* bar = frame ? dynamic_cast<ChapterFoldPanelBar*>(frame->GetChapterFoldBar()) : nullptr;
    if (!bar) return;
    // The member function pointer lets one loop serve all three maps. A key that does not split
    // into two numbers is skipped.
    const auto push = [&](const EditMap& edits,
                          void (ChapterFoldPanelBar::*update)(int, int, const wxString&)) {
        for (const auto& [key, text] : edits) {
            long chapter = -1;
            long scene = -1;
            if (SplitEditKey(key, chapter, scene))
                (bar->*update)(static_cast<int>(chapter), static_cast<int>(scene), text);
        }
    };
    push(m_keywordsEdits, &ChapterFoldPanelBar::UpdateSceneKeywords);
    push(m_notesEdits, &ChapterFoldPanelBar::UpdateSceneNotes);
    push(m_titlesEdits, &ChapterFoldPanelBar::UpdateSceneTitle);
}

// The order matters: the XML elements get their texts first, so that the reload and the save that
// follow work on the edited description.
void KeyWordsDialog::OnOK(wxCommandEvent&) {
    WriteScenesToDocument();
    PushEditsToPanels();
    player::ChapterNodeManager::GetInstance()->Reload();
    LumoraPlayerFrame* frame = MainFrame();
    if (frame && m_bTitlesChanged) frame->RebuildChapterMenu();
    // A failed save is reported, but the dialog closes all the same and the edits stay in the
    // document in memory. The frame's prompts are used when there is a frame, a plain message box
    // otherwise.
    if (!player::PL7InfoProfile::GetInstance()->Save()) {
        if (frame) {
            // An OK box: the answer says nothing.
            (void)frame->GetPrompts().MessageBox(this, _("Save Failed!"), "Message",
                                                 wxOK | wxCENTRE);
        } else {
            // An OK box: the answer says nothing.
            (void)wxMessageBox(_("Save Failed!"), "Message", wxOK | wxCENTRE, this);
        }
    }
    // Not vetoed: the dialog closes.
    (void)Close(false);
}
