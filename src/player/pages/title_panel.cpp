#include "pages/title_panel.h"

#include <wx/clntdata.h>
#include <wx/dcclient.h>
#include <wx/intl.h>

#include <algorithm>

#include "util/player_ids.h"
#include "document/chapter_navigation.h"
#include "pages/page_events.h"
#include "util/player_helpers.h"

namespace player {

bool TitleListNodeVisitor::Visit(ScenesListNode& scenes) {
    if (!m_pPanel) return false;
    int number = 1;
    for (const SceneNode& scene : scenes.GetScenes()) {
        const int duration = scene.DurationSeconds();
        m_pPanel->AddTitle(number++, scene.strTitle, FormatPlayTime(duration),
                           static_cast<int>(scene.nID));
    }
    return true;
}

wxBEGIN_EVENT_TABLE(TitlePanel, wxPanel)
    EVT_SIZE(TitlePanel::OnSize)
    EVT_PAINT(TitlePanel::OnPaint)
    EVT_INIT_DIALOG(TitlePanel::OnSkip<wxInitDialogEvent>)
    EVT_ERASE_BACKGROUND(TitlePanel::OnSkip<wxEraseEvent>)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(TitlePanel, wxPanel);

TitlePanel::TitlePanel(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style) {
    Create(parent, chapter, id, pos, size, style);
}

bool TitlePanel::Create(wxWindow* parent, int chapter, wxWindowID id, const wxPoint& pos,
                        const wxSize& size, long style) {
    m_nChapter = chapter;
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    CreateControls();
    return true;
}

void TitlePanel::CreateControls() {
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pListBox = new wxListBox(this, kListBoxId, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_HSCROLL, wxDefaultValidator, "listBox");
    m_pListBox->Bind(wxEVT_LISTBOX, &TitlePanel::OnSelected, this);
    m_pListBox->Bind(wxEVT_LISTBOX_DCLICK, &TitlePanel::OnDoubleClick, this);
    m_pSizer->Add(m_pListBox, 1, wxEXPAND | wxALL, 5);
    SetSizer(m_pSizer);
    Layout();
}

void TitlePanel::Reload() {
    m_pListBox->Clear();
    m_sceneIds.clear();
    m_nLastSelected = -1;
    const ScenesListNode* scenes =
        ChapterNodeManager::GetInstance()->GetChapterSceneNode(m_nChapter);
    if (!scenes) {
        m_scenes = ScenesListNode();
        return;
    }
    m_scenes = *scenes;
    TitleListNodeVisitor visitor(this);
    // The visit's answer only says whether the scenes were accepted; the list shows what it got.
    (void)visitor.Visit(m_scenes);
}

void TitlePanel::AddTitle(int number, const wxString& title, const wxString& duration,
                          int sceneId) {
    const wxString label =
        title.empty() ? wxString::Format(_("%d Scene (Duration: %s)"), number, duration)
                      : wxString::Format("%d ", number) + title + " (Duration: " + duration + ")";
    const int index = m_pListBox->Append(label, new wxStringClientData(duration));
    m_sceneIds[index] = sceneId;
}

void TitlePanel::SetTitleText(int index, const wxString& title) {
    if (index < 0 || index >= static_cast<int>(m_pListBox->GetCount())) return;
    wxString label = wxString::Format("%d ", index + 1) + title;
    if (auto* duration = dynamic_cast<wxStringClientData*>(m_pListBox->GetClientObject(index))) {
        label += " (Duration: " + duration->GetData() + ")";
    }
    m_pListBox->SetString(index, label);
}

void TitlePanel::SyncToTime(int ms) {
    const std::vector<SceneNode>& scenes = m_scenes.GetScenes();
    for (int i = 0; i < static_cast<int>(scenes.size()); ++i) {
        const long long start = scenes[i].nStartTime;
        const long long end = scenes[i].nEndTime;
        if (start <= ms && ms < end && i != m_nLastSelected) {
            if (i < static_cast<int>(m_pListBox->GetCount())) m_pListBox->SetSelection(i);
            m_nLastSelected = i;
            break;
        }
    }
}

void TitlePanel::OnSelected(wxCommandEvent&) {
    const int selection = m_pListBox->GetSelection();
    if (selection == wxNOT_FOUND || selection == m_nLastSelected) return;
    m_nLastSelected = selection;
    PostPlayScene(m_nChapter, selection);
}

void TitlePanel::OnDoubleClick(wxCommandEvent& event) {
    const auto found = m_sceneIds.find(event.GetInt());
    PostToMainFrame(ID_MENU_EDIT_TITLE, found == m_sceneIds.end() ? 0 : found->second);
}

void TitlePanel::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (m_pListBox) {
        const wxSize client = GetClientSize();
        m_pListBox->SetSize(std::max(1, client.x - 10), std::max(1, client.y));
    }
}

void TitlePanel::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

}  // namespace player
