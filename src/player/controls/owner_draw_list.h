// wxOwnerDrawListCtrl: a vertical list of drawn rows, each with a coloured title band, a
// thumbnail from an image list, a title, a right-hand text and a description of one or more
// lines. Built for long lists: every row is a light model (VirtualItem), but only as many row
// windows (wxOwnerDrawPanelItem) exist as fit into the visible height, and scrolling binds
// those windows to other rows. Rows beyond the first screenful are added in batches on the
// GUI thread as a feeder thread (list_feeder.h) ticks. At most one row is selected; a click
// on a row tells the owner with a menu command event.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/scrolwin.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "controls/list_feeder.h"
#include "controls/list_scrolling.h"
#include "controls/owner_draw_backgrounds.h"

namespace player {

// The texts of one row as handed to AddScene.
struct OwnerDrawRecord {
    wxString strRightText;
    wxString strDescription;
    wxString strTitle;
};

// The places inside a row of a given width, shared by the row model and the row window.
struct OwnerDrawRowLayout {
    struct Line {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        wxString text;
    };
    wxSize thumbnail;  // the picture scaled by 0.8; 0 x 0 without one
    wxPoint thumbnailAt;
    std::vector<Line> lines;
    wxSize minimum;
    int nHeight = 0;  // the row's own height
};

// Measures a text in the list's font: width, height and descent.
using OwnerDrawMeasure =
    std::function<void(const wxString& text, int& width, int& height, int& descent)>;

OwnerDrawRowLayout LayOutOwnerDrawRow(int width, const wxSize& picture, const wxString& description,
                                      const OwnerDrawMeasure& measure);

// The title a row shows: "N. title" when it ends at least 30 pixels left of rightTextX, else
// the longest beginning of it that does followed by "..."; "N. Scene N" without a title.
wxString OwnerDrawRowTitle(int index, const wxString& title, int rightTextX,
                           const std::function<int(const wxString&)>& textWidth);

// The colours of a row.
inline const wxColour kOwnerDrawBandSelected(0, 132, 169);
inline const wxColour kOwnerDrawBandPlain(141, 153, 160);
inline const wxColour kOwnerDrawBorder(128, 135, 139);

// Distances of the list, in pixels.
inline constexpr int kOwnerDrawMargin =
    10;  // left of every row; rows are the width minus twice this
inline constexpr int kOwnerDrawSpacing =
    20;  // above the first row, between rows and below the last
inline constexpr int kOwnerDrawBandHeight = 15;
inline constexpr int kOwnerDrawBatch = 40;     // rows per feeder tick
inline constexpr int kOwnerDrawTitleGap = 30;  // between the title and the right-hand text

// One row of the list, whether shown or not.
class VirtualItem {
public:
    VirtualItem(int index, const OwnerDrawRecord& record);
    virtual ~VirtualItem() = default;

    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    const wxString& GetRightText() const { return m_strRightText; }
    void SetRightText(const wxString& text) { m_strRightText = text; }
    const wxString& GetDescription() const { return m_strDescription; }
    const wxString& GetTitle() const { return m_strTitle; }
    void SetTitle(const wxString& title) { m_strTitle = title; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool selected) { m_bSelected = selected; }

    // Place and size in the panel's content (before the offset).
    const wxRect& GetRect() const { return m_rect; }
    void SetPosition(const wxPoint& at) { m_rect.SetPosition(at); }
    // Lays the row out for the width and the picture's size; never below its minimum.
    void SetLayout(int width, const wxSize& picture, const OwnerDrawMeasure& measure);

private:
    int m_nIndex;
    wxString m_strRightText;
    wxString m_strDescription;
    wxString m_strTitle;
    bool m_bSelected = false;
    wxRect m_rect;
    OwnerDrawRowLayout m_layout;
};

class wxOwnerDrawPanel;

// A window that shows one row at a time.
class wxOwnerDrawPanelItem : public wxPanel {
public:
    wxOwnerDrawPanelItem() = default;
    explicit wxOwnerDrawPanelItem(wxOwnerDrawPanel* parent);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                const wxString& name = "panel");

    // Shows the row: its index, texts and thumbnail (image index of the image list, or the
    // last image beyond it), unselected unless the row is.
    void ShowRow(const VirtualItem& row, wxImageList* images);
    int GetRowIndex() const { return m_nIndex; }
    void SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }
    void SetHover(bool hover);
    bool IsHover() const { return m_bHover; }
    void SetRightText(const wxString& text);
    void SetTitle(const wxString& title);
    const wxString& GetTitle() const { return m_strTitle; }

    // What the title band shows and where the right-hand text starts, as drawn.
    wxString GetShownTitle() const;
    int GetRightTextX() const;
    // The row as drawn, into dc of the window's size.
    void DrawRow(wxDC& dc);

private:
    void ApplyLayout(int width);
    int TextWidth(const wxString& text) const;
    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    int m_nIndex = -1;
    wxString m_strRightText;
    wxString m_strDescription;
    wxString m_strTitle;
    bool m_bSelected = false;
    bool m_bHover = false;
    int m_nImage = -1;                 // the image list's picture the thumbnail was made of
    wxImageList* m_pImages = nullptr;  // not owned
    wxBitmap m_thumbnail;
    OwnerDrawRowLayout m_layout;
    wxBitmap m_backgrounds[3];  // normal, hover, selected, scaled to the window
    wxSize m_backgroundSize;

    wxDECLARE_DYNAMIC_CLASS(wxOwnerDrawPanelItem);
    wxDECLARE_EVENT_TABLE();
};

class wxOwnerDrawListCtrl;

// The rows: models, the pool of row windows, the records waiting for a row and the feeder.
class wxOwnerDrawPanel : public wxScrolledWindow {
public:
    wxOwnerDrawPanel() = default;
    wxOwnerDrawPanel(wxOwnerDrawListCtrl* list, wxWindowID id, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name);
    ~wxOwnerDrawPanel() override;

    void AddScene(const OwnerDrawRecord& record);
    void StartFeeder();
    void StopFeeder();
    void SetOwnerAndId(wxWindow* owner, int id);
    void SetImageList(wxImageList* images);
    wxImageList* GetImageList() const { return m_pImages; }
    void SelectItem(int index);
    int GetSelection() const { return m_nSelected; }
    void AddPendingRows(int count);
    wxOwnerDrawPanelItem* GetItemWindow(int index) const;
    VirtualItem* GetItem(int index) const;
    void RemoveItem(int index);
    // Removes every row, empties the records still waiting and stops the feeder, so that
    // rows handed in afterwards are all that the list shows.
    void Clear();
    // The title of a row, created first when it is still waiting.
    void SetItemTitle(int index, const wxString& title);

    // The row a window showed was clicked.
    void OnRowClicked(int index);

    // Sizes the panel and its rows to width x height, growing the pool when more fit.
    void ApplySize(int width, int height);
    // Moves the view to an offset (0 or negative) and binds the windows to the rows there.
    void ScrollTo(int offset);
    int GetOffset() const { return m_nOffset; }
    int GetContentHeight() const;

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    int GetPendingCount() const { return m_nPending.load(); }
    int GetWindowCount() const { return static_cast<int>(m_windows.size()); }
    int GetPoolSize() const { return m_nPoolSize; }
    int GetFirstShownRow() const { return m_nFirstShown; }
    bool IsFeeding() const { return m_pFeeder != nullptr; }
    void SetLazyAdding(bool lazy) { m_bLazyAdding = lazy; }
    bool IsLazyAdding() const { return m_bLazyAdding; }
    // The clock of the feeders started from now on (not owned); null for the steady clock.
    void SetFeederClock(IListFeederClock* clock) { m_pClock = clock; }
    // The three background pictures rows draw (built once).
    static const wxImage& Background(OwnerDrawBackground kind);
    void Measure(const wxString& text, int& width, int& height, int& descent) const;

private:
    void AddRow();
    wxOwnerDrawPanelItem* AddWindow();
    void UpdatePoolSize();
    void Rebind();
    void Restack();
    void CountPending() { m_nPending = GetRecordCount() - GetRowCount(); }
    wxSize PictureSize(int index) const;
    int RowWidth() const;
    void LayOutList();
    void OnFeederTick(wxCommandEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    template <typename Event>
    void OnSkip(Event& event) {
        event.Skip();
    }
    void OnMouseWheel(wxMouseEvent& event);

    wxOwnerDrawListCtrl* m_pList = nullptr;
    std::vector<wxOwnerDrawPanelItem*> m_windows;  // the pool, child windows
    std::vector<std::unique_ptr<VirtualItem>> m_rows;
    std::vector<OwnerDrawRecord> m_records;  // every record handed in; rows are the first ones
    std::atomic<int> m_nPending{0};          // records without a row, read by the feeder
    int m_nSelected = -1;
    int m_nPreviousSelected = -1;
    int m_nOffset = 0;
    bool m_bKeepSelectionVisible = true;
    bool m_bLazyAdding = true;
    int m_nPoolSize = -1;
    int m_nFirstShown = 0;
    wxWindow* m_pOwner = nullptr;
    int m_nOwnerId = 0;
    wxImageList* m_pImages = nullptr;  // not owned
    IListFeederClock* m_pClock = nullptr;
    int m_nFeederGeneration = 0;
    std::unique_ptr<ListFeeder> m_pFeeder;

    wxDECLARE_DYNAMIC_CLASS(wxOwnerDrawPanel);
    wxDECLARE_EVENT_TABLE();
};

class wxOwnerDrawListCtrl : public wxPanel {
public:
    wxOwnerDrawListCtrl() = default;
    wxOwnerDrawListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxBORDER_NONE | wxTAB_TRAVERSAL,
                        const wxString& name = "panel");
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE | wxTAB_TRAVERSAL,
                const wxString& name = "panel");

    wxOwnerDrawPanel* GetPanel() const { return m_pPanel; }
    wxScrollBar* GetScrollBar() const { return m_pScrollBar; }

    // The texts right-hand text, description and title.
    void AddScene(const wxArrayString& texts);
    void StartFeeder();
    void SetOwnerAndId(wxWindow* owner, int id);
    void SetImageList(wxImageList* images);
    void SelectItem(int index);
    int GetSelection() const;
    void AddPendingRows(int count);
    wxOwnerDrawPanelItem* GetItemWindow(int index) const;
    void RemoveItem(int index);
    void Clear();
    void SetSceneTitle(int index, const wxString& title);
    // Whether rows beyond the first screenful come through the feeder.
    bool IsLazyAdding() const { return m_pPanel && m_pPanel->IsLazyAdding(); }

    // Places the panel and the scroll bar for the list's size and the rows' height.
    void LayOutList();
    // The thumb follows the panel's offset.
    void UpdateThumb();

    // One at-bottom state for every owner-drawn list.
    static ListScrollBottomState& BottomState();

private:
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollEvent& event);

    wxOwnerDrawPanel* m_pPanel = nullptr;
    wxScrollBar* m_pScrollBar = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxOwnerDrawListCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace player
