#include "pages/scene_text_page.h"

#include <wx/dcclient.h>

#include "document/chapter_navigation.h"
#include "pages/page_events.h"

namespace player {

wxBEGIN_EVENT_TABLE(SceneTextPage, wxPanel)
    EVT_INIT_DIALOG(SceneTextPage::OnSkip<wxInitDialogEvent>)
    EVT_SIZE(SceneTextPage::OnSkip<wxSizeEvent>)
    EVT_ERASE_BACKGROUND(SceneTextPage::OnSkip<wxEraseEvent>)
    EVT_PAINT(SceneTextPage::OnPaint)
wxEND_EVENT_TABLE()

wxIMPLEMENT_ABSTRACT_CLASS(SceneTextPage, wxPanel);

bool SceneTextPage::CreatePage(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style, int textId) {
    m_nShownIndex = -1;
    m_nCurrentSceneId = -1;
    m_nChapterIndex = chapter;
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pText = new CClickTextControl(this, textId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    0, wxEmptyString);
    m_pSizer->Add(m_pText, 1, wxEXPAND | wxALL, 5);
    SetSizer(m_pSizer);
    Layout();
    // The text reports its double clicks under this page's id.
    Bind(wxEVT_COMMAND_LEFT_DCLICK, &SceneTextPage::OnTextDoubleClick, this, GetId());
    return true;
}

void SceneTextPage::ShowText(const wxString& text) {
    // Shown as written: an "&" in the text is no mnemonic.
    m_pText->SetLabelText(text);
}

void SceneTextPage::Reload() {
    m_texts.clear();
    const ScenesListNode* scenes =
        ChapterNodeManager::GetInstance()->GetChapterSceneNode(m_nChapterIndex);
    if (scenes) {
        for (const SceneNode& scene : scenes->GetScenes()) AddText(SceneText(scene));
        m_scenes = *scenes;
    } else {
        m_scenes = ScenesListNode();
    }
    if (!m_texts.empty()) ShowText(m_texts[0]);
}

void SceneTextPage::AddText(const wxString& text) { m_texts.push_back(text); }

void SceneTextPage::SetSceneText(int index, const wxString& text) {
    if (index < 0 || index >= static_cast<int>(m_texts.size())) return;
    m_texts[index] = text;
    if (index == ChapterNodeManager::GetInstance()->GetCurrentSceneIndex()) {
        ShowText(text);
        Layout();
    }
}

void SceneTextPage::OnPlayTime(int ms) {
    const std::vector<SceneNode>& scenes = m_scenes.GetScenes();
    for (int i = 0; i < static_cast<int>(scenes.size()); ++i) {
        const long long start = scenes[i].nStartTime;
        const long long end = scenes[i].nEndTime;
        if (start <= ms && ms < end && i != m_nShownIndex) {
            if (i < static_cast<int>(m_texts.size())) ShowText(m_texts[i]);
            m_pSizer->Layout();
            m_nShownIndex = i;
            m_nCurrentSceneId = static_cast<int>(scenes[i].nID);
            return;
        }
    }
}

void SceneTextPage::OnTextDoubleClick(wxCommandEvent&) {
    PostToMainFrame(EditCommandId(), m_nCurrentSceneId < 0 ? 0 : m_nCurrentSceneId);
}

void SceneTextPage::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

}  // namespace player
