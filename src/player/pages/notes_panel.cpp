#include "pages/notes_panel.h"

#include <wx/dcclient.h>

#include "app/player_ids.h"
#include "document/chapter_navigation.h"
#include "pages/page_events.h"

namespace player {

wxBEGIN_EVENT_TABLE(NotesPanel, wxPanel)
    EVT_INIT_DIALOG(NotesPanel::OnSkip<wxInitDialogEvent>)
    EVT_SIZE(NotesPanel::OnSkip<wxSizeEvent>)
    EVT_ERASE_BACKGROUND(NotesPanel::OnSkip<wxEraseEvent>)
    EVT_PAINT(NotesPanel::OnPaint)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(NotesPanel, wxPanel);

NotesPanel::NotesPanel(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style) {
    Create(parent, chapter, id, pos, size, style);
}

bool NotesPanel::Create(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos, const wxSize& size,
                        long style) {
    m_nShownIndex = -1;
    m_nCurrentSceneId = -1;
    m_nChapterIndex = chapter;
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    CreateControls();
    // The text reports its double clicks under this page's id.
    Bind(wxEVT_COMMAND_LEFT_DCLICK, &NotesPanel::OnTextDoubleClick, this, GetId());
    return true;
}

void NotesPanel::CreateControls() {
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pText = new CClickTextControl(this, kTextId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxEmptyString);
    m_pSizer->Add(m_pText, 1, wxEXPAND | wxALL, 5);
    SetSizer(m_pSizer);
    Layout();
}

void NotesPanel::ShowNote(const wxString& note) {
    // Shown as written: an "&" in a note is no mnemonic.
    m_pText->SetLabelText(note);
}

void NotesPanel::Reload() {
    m_notes.clear();
    const ScenesListNode* scenes = ChapterNodeManager::GetInstance()->GetChapterSceneNode(m_nChapterIndex);
    if (scenes) {
        for (const SceneNode& scene : scenes->GetScenes()) AddText(scene.strNotes);
        m_scenes = *scenes;
    } else {
        m_scenes = ScenesListNode();
    }
    if (!m_notes.empty()) ShowNote(m_notes[0]);
}

void NotesPanel::AddText(const wxString& note) { m_notes.push_back(note); }

void NotesPanel::SetSceneText(int index, const wxString& note) {
    if (index < 0 || index >= static_cast<int>(m_notes.size())) return;
    m_notes[index] = note;
    if (index == ChapterNodeManager::GetInstance()->GetCurrentSceneIndex()) {
        ShowNote(note);
        Layout();
    }
}

void NotesPanel::OnPlayTime(int ms) {
    const std::vector<SceneNode>& scenes = m_scenes.GetScenes();
    for (int i = 0; i < static_cast<int>(scenes.size()); ++i) {
        const long long start = scenes[i].nStartTime;
        const long long end = scenes[i].nEndTime;
        if (start <= ms && ms < end && i != m_nShownIndex) {
            if (i < static_cast<int>(m_notes.size())) ShowNote(m_notes[i]);
            m_pSizer->Layout();
            m_nShownIndex = i;
            m_nCurrentSceneId = static_cast<int>(scenes[i].nID);
            return;
        }
    }
}

void NotesPanel::OnTextDoubleClick(wxCommandEvent&) {
    PostToMainFrame(ID_MENU_EDIT_NOTES, m_nCurrentSceneId < 0 ? 0 : m_nCurrentSceneId);
}

void NotesPanel::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

}  // namespace player
