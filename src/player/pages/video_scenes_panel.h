// VideoScenesPanel, the "Scene" page of a chapter's notebook: the chapter's scenes as
// thumbnails with start time, duration and title in an owner-drawn list. It highlights the
// scene that is playing and asks the frame to play a scene the user clicks.
#pragma once

#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

#include "controls/owner_draw_list.h"
#include "document/scene_node.h"

namespace player {

class VideoScenesPanel : public wxPanel {
public:
    static constexpr int kPageId = 10110;
    static constexpr int kRowClickedId = 11151;

    VideoScenesPanel() = default;
    VideoScenesPanel(wxWindow* parent, int chapter, wxWindowID id = kPageId,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
    ~VideoScenesPanel() override;
    bool Create(wxWindow* parent, int chapter, wxWindowID id = kPageId,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_SUNKEN | wxTAB_TRAVERSAL);

    // Shows the scenes of the page's chapter as the navigator holds them now.
    void Reload();
    // Highlights the scene that holds the playing time (ms) and tells the navigator.
    void SyncToTime(int ms);
    // The title of the scene at that position in the chapter.
    void SetSceneTitle(int index, const wxString& title);

    wxOwnerDrawListCtrl* GetList() const { return m_pList; }
    wxImageList* GetImageList() const { return m_pImages.get(); }
    int GetChapterIndex() const { return m_nChapter; }
    // The scene each row shows (scenes without a picture have none).
    const std::vector<int>& GetRowScenes() const { return m_rowScenes; }

private:
    void CreateControls();
    int RowOfScene(int scene) const;
    void OnCommandRange(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    template <typename Event>
    void OnSkip(Event& event) {
        event.Skip();
    }

    wxOwnerDrawListCtrl* m_pList = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    std::unique_ptr<wxImageList> m_pImages;  // the list's thumbnails
    ScenesListNode m_scenes;
    std::vector<int> m_rowScenes;
    int m_nLastSelected = -1;  // a scene's position in the chapter
    int m_nChapter = -1;

    wxDECLARE_DYNAMIC_CLASS(VideoScenesPanel);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player
