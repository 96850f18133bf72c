#include "pages/video_scenes_panel.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "document/chapter_navigation.h"
#include "pages/page_events.h"

namespace player {

wxBEGIN_EVENT_TABLE(VideoScenesPanel, wxPanel)
    EVT_MENU_RANGE(11000, 12000, VideoScenesPanel::OnCommandRange)
    EVT_SIZE(VideoScenesPanel::OnSize)
    EVT_PAINT(VideoScenesPanel::OnPaint)
    EVT_INIT_DIALOG(VideoScenesPanel::OnSkip<wxInitDialogEvent>)
    EVT_ERASE_BACKGROUND(VideoScenesPanel::OnSkip<wxEraseEvent>)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(VideoScenesPanel, wxPanel);

VideoScenesPanel::VideoScenesPanel(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style) {
    Create(parent, chapter, id, pos, size, style);
}

VideoScenesPanel::~VideoScenesPanel() {
    // The rows draw from the image list: they go first.
    DestroyChildren();
}

bool VideoScenesPanel::Create(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                              const wxSize& size, long style) {
    m_nChapter = chapter;
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    CreateControls();
    return true;
}

void VideoScenesPanel::CreateControls() {
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pList = new wxOwnerDrawListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
    m_pList->GetPanel()->SetOwnerAndId(this, kRowClickedId);
    m_pSizer->Add(m_pList, 1, wxEXPAND | wxALL, 5);
    SetSizer(m_pSizer);
    Layout();
}

void VideoScenesPanel::Reload() {
    m_pList->Clear();
    m_nLastSelected = -1;
    m_rowScenes.clear();
    const ScenesListNode* scenes =
        ChapterNodeManager::GetInstance()->GetChapterSceneNode(m_nChapter);
    if (!scenes) {
        m_scenes = ScenesListNode();
        return;
    }
    m_scenes = *scenes;
    ScenesListNodeVisitor visitor(m_pList, m_pImages);
    // The visit's answer only says whether the scenes were accepted; the list shows what it got.
    (void)visitor.Visit(m_scenes);
    m_rowScenes = visitor.GetRowScenes();
    if (m_pList->IsLazyAdding()) m_pList->StartFeeder();
}

int VideoScenesPanel::RowOfScene(int scene) const {
    const auto found = std::find(m_rowScenes.begin(), m_rowScenes.end(), scene);
    return found == m_rowScenes.end() ? -1 : static_cast<int>(found - m_rowScenes.begin());
}

void VideoScenesPanel::SyncToTime(int ms) {
    const std::vector<SceneNode>& scenes = m_scenes.GetScenes();
    for (int i = 0; i < static_cast<int>(scenes.size()); ++i) {
        const long long start = scenes[i].nStartTime;
        const long long end = scenes[i].nEndTime;
        if (start <= ms && ms < end && i != m_nLastSelected) {
            const int row = RowOfScene(i);
            if (row >= 0) m_pList->SelectItem(row);
            m_nLastSelected = i;
            break;
        }
    }
    ChapterNodeManager::GetInstance()->UpdateCurrentScene(m_nChapter, ms);
}

void VideoScenesPanel::SetSceneTitle(int index, const wxString& title) {
    const int row = RowOfScene(index);
    if (row >= 0) m_pList->SetSceneTitle(row, title);
}

void VideoScenesPanel::OnCommandRange(wxCommandEvent& event) {
    if (event.GetId() != kRowClickedId) return;
    const int row = m_pList->GetSelection();
    const int scene =
        row >= 0 && row < static_cast<int>(m_rowScenes.size()) ? m_rowScenes[row] : -1;
    if (scene < 0 || scene == m_nLastSelected) return;
    PostPlayScene(m_nChapter, scene);
    m_nLastSelected = scene;
}

void VideoScenesPanel::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (m_pList) m_pList->Refresh(true);
}

void VideoScenesPanel::OnPaint(wxPaintEvent& event) {
    wxPaintDC dc(this);
    event.Skip();
}

}  // namespace player
