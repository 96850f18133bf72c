// TitlePanel, the "Title" page of a chapter's notebook: the chapter's scenes as a list of
// numbered titles with their durations, filled by TitleListNodeVisitor. It follows the
// playing time, plays a title the user selects and asks the frame to edit a title the user
// double-clicks.
#pragma once

#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <map>

#include "document/scene_node.h"

namespace player {

class TitlePanel;

// Hands every scene of a list, numbered from 1, to a title page.
class TitleListNodeVisitor : public IASInfoVisitor {
public:
    explicit TitleListNodeVisitor(TitlePanel* panel) : m_pPanel(panel) {}
    bool Visit(ScenesListNode& scenes) override;

private:
    TitlePanel* m_pPanel;  // not owned
};

class TitlePanel : public wxPanel {
public:
    static constexpr int kPageId = 10112;
    static constexpr int kListBoxId = 10113;

    TitlePanel() = default;
    TitlePanel(wxWindow* parent, int chapter, wxWindowID id = kPageId,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, int chapter, wxWindowID id = kPageId,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL);

    void Reload();
    void SyncToTime(int ms);
    // "n title (Duration: d)", or "n Scene (Duration: d)" without a title.
    void AddTitle(int number, const wxString& title, const wxString& duration, int sceneId);
    // Keeps the item's number and duration.
    void SetTitleText(int index, const wxString& title);

    wxListBox* GetListBox() const { return m_pListBox; }
    int GetChapterIndex() const { return m_nChapter; }

private:
    void CreateControls();
    void OnSelected(wxCommandEvent& event);
    void OnDoubleClick(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    template <typename Event>
    void OnSkip(Event& event) {
        event.Skip();
    }

    wxBoxSizer* m_pSizer = nullptr;
    wxListBox* m_pListBox = nullptr;
    ScenesListNode m_scenes;
    int m_nChapter = -1;
    int m_nLastSelected = -1;
    std::map<int, int> m_sceneIds;  // list index to scene ID

    wxDECLARE_DYNAMIC_CLASS(TitlePanel);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player
