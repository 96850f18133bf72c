#include "app/chapter_fold_panel_bar.h"

#include <gtk/gtk.h>
#include <wx/clntdata.h>
#include <wx/intl.h>
#include <wx/splitter.h>

#include <algorithm>
#include <vector>

#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/sync_scenes_keywords_command.h"
#include "controls/owner_draw_list.h"
#include "document/chapter_navigation.h"
#include "document/main_frame_helper.h"
#include "pages/keywords_panel.h"
#include "pages/notes_panel.h"
#include "pages/player_note_book_panel.h"
#include "pages/title_panel.h"
#include "pages/video_scenes_panel.h"

namespace {

player::ChapterNodeManager* Navigator() { return player::ChapterNodeManager::GetInstance(); }

LumoraPlayerFrame* MainFrame() {
    return dynamic_cast<LumoraPlayerFrame*>(player::GetMainFrameHandler());
}

int PlayTimeId(int position) { return ID_CMD_CHAPTER_PLAY_TIME + position; }

// The selector, which takes thousands of chapters at once. The toolkit adds each item to
// the GTK box's list while the box holds it, and the box's menu then brings a reference
// of each of its rows up to date: n items cost n * n (2,000 chapters took most of a
// second). Filled with its list taken off the box, the menu is made once from the whole.
class ChapterSelector : public wxChoice {
public:
    explicit ChapterSelector(wxWindow* parent) {
        if (!Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                    wxDefaultValidator, "choice"))
            wxFAIL_MSG(
                "Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "
                "\"choice\")");
    }

    // The items become labels, each with its chapter's ID as its client data.
    void Fill(const wxArrayString& labels, const std::vector<int>& ids) {
        // No choice is reported for the box's list going and coming back.
        GTKDisableEvents();
        GtkComboBox* box = GTK_COMBO_BOX(m_widget);
        GtkTreeModel* model = gtk_combo_box_get_model(box);
        g_object_ref(model);
        gtk_combo_box_set_model(box, nullptr);
        m_pFilling = GTK_LIST_STORE(model);
        Clear();
        std::vector<wxClientData*> data;
        data.reserve(ids.size());
        for (int id : ids) data.push_back(new wxStringClientData(wxString::Format("%d", id)));
        // Append answers the new item's position, and fails only by assertion.
        if (!labels.empty()) (void)Append(labels, data.data());
        m_pFilling = nullptr;
        gtk_combo_box_set_model(box, model);
        g_object_unref(model);
        FitRowsToWidest(labels);
        GTKEnableEvents();
        InvalidateBestSize();
    }

    // While the list is off the box, the toolkit's steps go to the list itself.
    unsigned int GetCount() const override {
        if (!m_pFilling) return wxChoice::GetCount();
        return static_cast<unsigned int>(
            gtk_tree_model_iter_n_children(GTK_TREE_MODEL(m_pFilling), nullptr));
    }

protected:
    void GTKInsertComboBoxTextItem(unsigned int n, const wxString& text) override {
        if (!m_pFilling) {
            wxChoice::GTKInsertComboBoxTextItem(n, text);
            return;
        }
        GtkTreeIter row;
        gtk_list_store_insert_with_values(m_pFilling, &row, static_cast<gint>(n), m_stringCellIndex,
                                          static_cast<const char*>(text.utf8_str()), -1);
    }
    void DoClear() override {
        if (!m_pFilling) {
            wxChoice::DoClear();
            return;
        }
        gtk_list_store_clear(m_pFilling);
        m_clientData.Clear();
    }

private:
    // GTK sizes the box to its widest row by measuring every row at each layout pass,
    // which with thousands of chapters takes seconds at an opening. The renderers take the
    // size of the widest label here, measured once as GTK would, and the box's view of
    // its chosen row is sized by that row alone.
    void FitRowsToWidest(const wxArrayString& labels) {
        if (GtkWidget* view = gtk_bin_get_child(GTK_BIN(m_widget)); view && GTK_IS_CELL_VIEW(view))
            gtk_cell_view_set_fit_model(GTK_CELL_VIEW(view), labels.empty());
        size_t widest = 0;
        int widestWidth = -1;
        for (size_t i = 0; i < labels.size(); ++i) {
            const int width = GetTextExtent(labels[i]).x;
            if (width > widestWidth) {
                widestWidth = width;
                widest = i;
            }
        }
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(m_widget));
        for (GList* cell = cells; cell; cell = cell->next) {
            GtkCellRenderer* renderer = GTK_CELL_RENDERER(cell->data);
            gtk_cell_renderer_set_fixed_size(renderer, -1, -1);
            if (labels.empty() || !GTK_IS_CELL_RENDERER_TEXT(renderer)) continue;
            g_object_set(renderer, "text", static_cast<const char*>(labels[widest].utf8_str()),
                         nullptr);
            int minimumWidth = 0, width = 0, minimumHeight = 0, height = 0;
            gtk_cell_renderer_get_preferred_width(renderer, m_widget, &minimumWidth, &width);
            gtk_cell_renderer_get_preferred_height_for_width(renderer, m_widget, width,
                                                             &minimumHeight, &height);
            gtk_cell_renderer_set_fixed_size(renderer, width, height);
        }
        g_list_free(cells);
    }

    GtkListStore* m_pFilling = nullptr;  // the box's list while it is filled off the box
};

}  // namespace

wxBEGIN_EVENT_TABLE(ChapterFoldPanelBar, wxPanel)
    EVT_SIZE(ChapterFoldPanelBar::OnSize)
    EVT_MENU_RANGE(ID_WORK_ITEM_FIRST, ID_WORK_ITEM_LAST, ChapterFoldPanelBar::OnCommandRange)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(ChapterFoldPanelBar, wxPanel);

ChapterFoldPanelBar::ChapterFoldPanelBar(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style) {
    if (!wxPanel::Create(parent, id, pos, size, style, "panel"))
        wxFAIL_MSG("wxPanel::Create(parent, id, pos, size, style, \"panel\")");
    m_pSelector = new ChapterSelector(this);
    m_pSelector->SetMinSize(wxSize(0, 24));
    m_pSelector->Bind(wxEVT_CHOICE, &ChapterFoldPanelBar::OnChapterChosen, this);
    m_pSelector->Hide();
    Navigator()->AddChapterListener(this, kNavigatorEventId);
}

ChapterFoldPanelBar::~ChapterFoldPanelBar() {
    // Nothing reaches this bar any more: neither rebuilds nor play times.
    Navigator()->RemoveChapterListener(this);
    for (const auto& [position, panel] : m_panels)
        Navigator()->RemoveVideoSink(PlayTimeId(position));
    m_commands.Clear();
}

player::PlayerNoteBookPanel* ChapterFoldPanelBar::GetPanel(int position) const {
    const auto found = m_panels.find(position);
    return found == m_panels.end() ? nullptr : found->second;
}

void ChapterFoldPanelBar::ForgetCommand(int position) { m_commands.Remove(PlayTimeId(position)); }

player::PlayerNoteBookPanel* ChapterFoldPanelBar::AddChapterPanel(int position) {
    const wxSize client = GetClientSize();
    const wxRect selector = m_pSelector->GetRect();
    const int bottom = selector.y + selector.height - 1;
    auto* panel = new player::PlayerNoteBookPanel(
        this, position, wxID_ANY, wxPoint(selector.x, bottom + kPanelGap),
        wxSize(client.x, std::max(1, client.y - bottom - kPanelGap)), 0);
    panel->Hide();
    m_panels[position] = panel;
    const int id = PlayTimeId(position);
    auto* sync =
        new SyncScenesKeywordsToVideoCommand(panel->GetScenesPage(), panel->GetTitlePage(),
                                             panel->GetNotesPage(), panel->GetKeywordsPage());
    // An id that holds a command keeps it; this one is not needed then.
    if (!m_commands.Register(id, sync)) delete sync;
    Navigator()->AddVideoSink(this, id);
    panel->ReloadPages();
    // The old selection it answers is not needed.
    (void)panel->SetSelection(0);
    panel->Refresh();
    panel->Update();
    panel->Show();
    return panel;
}

void ChapterFoldPanelBar::RemoveChapterPanel(int position) {
    if (!m_panels.empty()) {
        const auto found = m_panels.find(position);
        if (found != m_panels.end()) {
            found->second->Destroy();
            m_panels.erase(found);
        }
    }
    m_panels.erase(position);
}

void ChapterFoldPanelBar::DestroyAllPanels() {
    for (const auto& [position, panel] : m_panels) panel->Destroy();
    m_panels.clear();
}

void ChapterFoldPanelBar::ShowOnly(int position) {
    for (const auto& [at, panel] : m_panels) panel->Hide();
    player::PlayerNoteBookPanel* panel = GetPanel(position);
    if (!panel) panel = AddChapterPanel(position);
    panel->Show();
}

void ChapterFoldPanelBar::OnChapterChosen(wxCommandEvent& event) {
    event.Skip();
    const int selection = m_pSelector->GetSelection();
    if (selection == wxNOT_FOUND) return;
    ShowOnly(selection);
    if (wxEvtHandler* frame = player::GetMainFrameHandler()) {
        const int item = ChapterItemId(selection);
        if (item < 0) return;
        wxCommandEvent play(wxEVT_MENU, item);
        play.SetInt(0);
        wxPostEvent(frame, play);
    }
}

void ChapterFoldPanelBar::SelectChapter(int chapterId) {
    for (unsigned int i = 0; i < m_pSelector->GetCount(); ++i) {
        auto* data = dynamic_cast<wxStringClientData*>(m_pSelector->GetClientObject(i));
        long id = -1;
        if (!data || !data->GetData().ToLong(&id, 10)) id = -1;
        if (id == chapterId) {
            m_pSelector->SetSelection(static_cast<int>(i));
            break;
        }
    }
    const int selection = m_pSelector->GetSelection();
    if (selection == wxNOT_FOUND) return;
    ShowOnly(selection);
}

void ChapterFoldPanelBar::FillSelector() {
    m_chapters = Navigator()->GetChapterList();
    wxArrayString labels;
    std::vector<int> ids;
    labels.reserve(m_chapters.GetCount());
    ids.reserve(m_chapters.GetCount());
    for (const player::ChapterNode& chapter : m_chapters.GetChapters()) {
        labels.Add(wxString::Format(_("Chapter %d"), static_cast<int>(ids.size()) + 1));
        ids.push_back(chapter.GetId());
    }
    static_cast<ChapterSelector*>(m_pSelector)->Fill(labels, ids);
}

void ChapterFoldPanelBar::FitOuterSash(player::PlayerNoteBookPanel* panel) {
    LumoraPlayerFrame* frame = MainFrame();
    if (!frame || !panel || !frame->GetOuterSplitter()) return;
    int width = 0;
    if (player::VideoScenesPanel* scenes = panel->GetScenesPage()) {
        if (wxWindow* row = scenes->GetList()->GetItemWindow(0)) width = row->GetSize().x;
    }
    frame->GetOuterSplitter()->SetSashPosition(std::max(width, kMinOuterSash), true);
    frame->Refresh();
}

void ChapterFoldPanelBar::LayOutForCount(player::PlayerNoteBookPanel* panel) {
    if (m_pSelector->GetCount() > 1) {
        m_pSelector->Show();
        return;
    }
    if (panel) {
        const wxSize size = panel->GetSize();
        panel->SetSize(0, 0, size.x, size.y + m_pSelector->GetSize().y + kPanelGap);
    }
    m_pSelector->Hide();
}

void ChapterFoldPanelBar::RebuildAll() {
    // The commands of the panels there are, by their positions: none outlives its pages.
    for (const auto& [position, panel] : m_panels) ForgetCommand(position);
    DestroyAllPanels();
    FillSelector();
    // The chapter shown is the one the frame acts on: the navigator's current one, the
    // first before any is current. Only its notebook is made now; every other one when
    // its chapter is first shown, so that a recording of thousands of chapters opens
    // as fast as one of a few.
    const int count = static_cast<int>(m_chapters.GetCount());
    const int current = Navigator()->GetCurrentChapterIndex();
    const int shown = current >= 0 && current < count ? current : 0;
    if (m_pSelector->GetCount() > 0) m_pSelector->SetSelection(shown);
    player::PlayerNoteBookPanel* panel = count > 0 ? AddChapterPanel(shown) : nullptr;
    if (panel) {
        FitOuterSash(panel);
        ShowOnly(shown);
    }
    LayOutForCount(panel);
}

void ChapterFoldPanelBar::RefreshChapter(int position) {
    if (position < 0) {
        RebuildAll();
        return;
    }
    ForgetCommand(position);
    RemoveChapterPanel(position);
    FillSelector();
    player::PlayerNoteBookPanel* panel = nullptr;
    if (position < static_cast<int>(m_chapters.GetCount())) {
        panel = AddChapterPanel(position);
        m_pSelector->SetSelection(position);
    }
    if (panel) {
        FitOuterSash(panel);
        ShowOnly(position);
    }
    LayOutForCount(panel);
}

void ChapterFoldPanelBar::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_pSelector) return;
    const wxSize size = event.GetSize();
    const wxRect selector = m_pSelector->GetRect();
    const int width = size.x - 2 * selector.x;
    m_pSelector->SetSize(std::max(1, size.x - 5), selector.height);
    // Under the selector, or in its place when there is only one chapter.
    const int below = std::max(1, size.y - selector.height - selector.y - (kPanelGap - 1));
    for (const auto& [position, panel] : m_panels) {
        if (m_pSelector->GetCount() <= 1) {
            panel->SetSize(0, 0, std::max(1, width), below + selector.height + kPanelGap);
            m_pSelector->Hide();
        } else {
            panel->SetSize(std::max(1, width), below);
            m_pSelector->Show();
        }
    }
}

void ChapterFoldPanelBar::OnCommandRange(wxCommandEvent& event) {
    if (event.GetId() == kNavigatorEventId) {
        RefreshChapter(event.GetInt());
        return;
    }
    // An id with no command is one this bar does not handle.
    (void)m_commands.Run(event.GetId(), event);
}

void ChapterFoldPanelBar::UpdateSceneKeywords(int position, int scene, const wxString& text) {
    if (position < 0) return;
    if (player::PlayerNoteBookPanel* panel = GetPanel(position))
        panel->GetKeywordsPage()->SetSceneText(scene, text);
}

void ChapterFoldPanelBar::UpdateSceneNotes(int position, int scene, const wxString& text) {
    if (position < 0) return;
    if (player::PlayerNoteBookPanel* panel = GetPanel(position))
        panel->GetNotesPage()->SetSceneText(scene, text);
}

void ChapterFoldPanelBar::UpdateSceneTitle(int position, int scene, const wxString& text) {
    if (position < 0) return;
    if (player::PlayerNoteBookPanel* panel = GetPanel(position)) {
        panel->GetTitlePage()->SetTitleText(scene, text);
        panel->GetScenesPage()->SetSceneTitle(scene, text);
    }
}

bool ChapterChangedEvent::Execute(wxCommandEvent& event) {
    if (!m_pBar) return true;
    const int id = event.GetInt();
    m_pBar->SelectChapter(id);
    const int position = Navigator()->FindChapterIndexById(id);
    if (position != -1) Navigator()->SetCurrentChapterIndex(position);
    return true;
}

bool ChapterEditCommand::Execute(wxCommandEvent& event) {
    event.Skip();
    if (LumoraPlayerFrame* frame = MainFrame()) frame->SetModified(true);
    return true;
}
