// The owner-drawn list and its panel: the rows, the pool of row windows bound to the rows in
// view, the records waiting for a row, the feeder's ticks, selection and scrolling.
#include "controls/owner_draw_list.h"

#include <wx/dcclient.h>

#include <algorithm>

namespace player {

// The panel.

wxBEGIN_EVENT_TABLE(wxOwnerDrawPanel, wxScrolledWindow)
    EVT_ERASE_BACKGROUND(wxOwnerDrawPanel::OnEraseBackground)
    EVT_SIZE(wxOwnerDrawPanel::OnSkip<wxSizeEvent>)
    EVT_SCROLLWIN(wxOwnerDrawPanel::OnSkip<wxScrollWinEvent>)
    EVT_LEFT_DOWN(wxOwnerDrawPanel::OnSkip<wxMouseEvent>)
    EVT_SHOW(wxOwnerDrawPanel::OnSkip<wxShowEvent>)
    EVT_MOUSEWHEEL(wxOwnerDrawPanel::OnMouseWheel)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(wxOwnerDrawPanel, wxScrolledWindow);

wxOwnerDrawPanel::wxOwnerDrawPanel(wxOwnerDrawListCtrl* list, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxScrolledWindow(list, id, pos, size, style, name), m_pList(list) {
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    // The list scrolls the rows itself, by its own bar: the window's native bars
    // would only be laid out, at whatever small size the list has.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    // Ticks are queued from the feeder's thread but handled here on the GUI thread, so the handler
    // may touch rows and windows.
    Bind(EVT_LIST_FEEDER_TICK, &wxOwnerDrawPanel::OnFeederTick, this);
}

// The feeder's thread reads m_nPending and posts to this panel, so it is joined while both still
// exist.
wxOwnerDrawPanel::~wxOwnerDrawPanel() { StopFeeder(); }

const wxImage& wxOwnerDrawPanel::Background(OwnerDrawBackground kind) {
    static const wxImage normal(OwnerDrawBackgroundXpm(OwnerDrawBackground::Normal));
    static const wxImage hover(OwnerDrawBackgroundXpm(OwnerDrawBackground::Hover));
    static const wxImage selected(OwnerDrawBackgroundXpm(OwnerDrawBackground::Selected));
    switch (kind) {
        case OwnerDrawBackground::Hover:
            return hover;
        case OwnerDrawBackground::Selected:
            return selected;
        case OwnerDrawBackground::Normal:
            break;
    }
    return normal;
}

// An empty text is measured as a space, so that it still has a line's height and descent, and then
// reported with width 0.
void wxOwnerDrawPanel::Measure(const wxString& text, int& width, int& height, int& descent) const {
    const wxFont font = GetFont();
    GetTextExtent(text.empty() ? wxString(" ") : text, &width, &height, &descent, nullptr, &font);
    if (text.empty()) width = 0;
}

int wxOwnerDrawPanel::RowWidth() const { return GetClientSize().x - 2 * kOwnerDrawMargin; }

// Rows past the last image share it: with 5 images, row 7 gets the size of image 4. Without images
// the size stays 0 x 0.
wxSize wxOwnerDrawPanel::PictureSize(int index) const {
    wxSize size;
    if (m_pImages && m_pImages->GetImageCount() > 0) {
        // An image list without the image leaves the size as it was.
        (void)m_pImages->GetSize(std::min(index, m_pImages->GetImageCount() - 1), size.x, size.y);
    }
    return size;
}

int wxOwnerDrawPanel::GetContentHeight() const {
    if (m_rows.empty()) return 0;
    // GetBottom is the last pixel inside the row, hence the 1: a single row at y 20 with height
    // 100 ends at 119, and the content is 140 high.
    return m_rows.back()->GetRect().GetBottom() + 1 + kOwnerDrawSpacing;
}

void wxOwnerDrawPanel::LayOutList() {
    if (m_pList) m_pList->LayOutList();
}

// The record is always kept, but a row is made at once only while the rows do not yet fill the
// pool, or while the pool size is still unknown (-1). The other records wait for StartFeeder or
// for a call that needs their row.
void wxOwnerDrawPanel::AddScene(const OwnerDrawRecord& record) {
    m_records.push_back(record);
    CountPending();
    if (!m_bLazyAdding || m_nPoolSize < 0 || GetRowCount() < m_nPoolSize) {
        AddRow();
        LayOutList();
    }
}

// Makes the row for the first record that has none, so that m_rows[i] always belongs to
// m_records[i]. It does not lay the list out: callers do that once after adding, because the
// content has grown.
void wxOwnerDrawPanel::AddRow() {
    const int index = GetRowCount();
    if (index >= GetRecordCount()) return;
    auto row = std::make_unique<VirtualItem>(index, m_records[index]);
    row->SetLayout(RowWidth(), PictureSize(index),
                   [this](const wxString& text, int& w, int& h, int& descent) {
                       Measure(text, w, h, descent);
                   });
    const int y = m_rows.empty() ? kOwnerDrawSpacing
                                 : m_rows.back()->GetRect().GetBottom() + 1 + kOwnerDrawSpacing;
    row->SetPosition(wxPoint(kOwnerDrawMargin, y));
    m_rows.push_back(std::move(row));
    CountPending();
    const bool firstWindow = m_windows.empty();
    // The window AddWindow answers is reached through the pool.
    if (m_nPoolSize < 0 || GetWindowCount() < m_nPoolSize) (void)AddWindow();
    // Only a row that falls among the windows needs binding now.
    if (index < m_nFirstShown + GetWindowCount()) Rebind();
    // The pool size is worked out from a real window's height, so it can only be set once the
    // first window exists. UpdatePoolSize may call AddRow again; by then the pool is not empty, so
    // this branch is not taken a second time.
    if (firstWindow && !m_windows.empty()) UpdatePoolSize();
}

wxOwnerDrawPanelItem* wxOwnerDrawPanel::AddWindow() {
    // The panel is the window's parent and destroys it with itself; m_windows only refers to it.
    auto* window = new wxOwnerDrawPanelItem(this);
    m_windows.push_back(window);
    return window;
}

// Sets how many row windows are wanted and fills the pool up to that number, or to the number of
// rows if that is smaller. The pool only grows, so a list made lower keeps its windows.
void wxOwnerDrawPanel::UpdatePoolSize() {
    if (m_windows.empty()) return;
    const int rowHeight = m_windows.front()->GetSize().y;
    if (rowHeight <= 0) return;
    const int visible = std::max(0, GetClientSize().y);
    // One window more than fit, and another for a remainder, cover rows cut off at the top and
    // bottom: a view of 500 with windows 120 high gives 4 + 1 + 1 = 6.
    const int pool = visible / rowHeight + 1 + (visible % rowHeight ? 1 : 0);
    if (pool <= m_nPoolSize) return;
    m_nPoolSize = pool;
    // More windows fit: give them rows now rather than at the feeder's next tick.
    // The window AddWindow answers is reached through the pool.
    while (GetWindowCount() < std::min(m_nPoolSize, GetRowCount())) (void)AddWindow();
    if (m_bLazyAdding) {
        while (GetRowCount() < m_nPoolSize && GetRowCount() < GetRecordCount()) AddRow();
        // The window AddWindow answers is reached through the pool.
        while (GetWindowCount() < std::min(m_nPoolSize, GetRowCount())) (void)AddWindow();
    }
    Rebind();
}

// Binds the pool to consecutive rows from the first one in view, so window j shows row
// m_nFirstShown + j. It has to run after any change to the offset, the rows' places or the pool,
// because the windows do not follow the models by themselves.
void wxOwnerDrawPanel::Rebind() {
    // With an offset of -130 and rows 100 high, row 0 ends at 119 and is passed over; row 1 starts
    // at 140, and its window goes to y 10.
    const int viewTop = -m_nOffset;
    int first = 0;
    // The first row with a pixel at or below the top of the view.
    while (first < GetRowCount() && m_rows[first]->GetRect().GetBottom() < viewTop) ++first;
    m_nFirstShown = first;
    for (int j = 0; j < GetWindowCount(); ++j) {
        wxOwnerDrawPanelItem* window = m_windows[j];
        const int index = first + j;
        // Windows left over when there are fewer rows, as after Clear, are hidden and stay in the
        // pool.
        if (index >= GetRowCount()) {
            window->Hide();
            continue;
        }
        const VirtualItem& row = *m_rows[index];
        window->ShowRow(row, m_pImages);
        window->Move(row.GetRect().x, row.GetRect().y + m_nOffset);
        window->Show();
    }
}

// Renumbers the rows and stacks them again from the top after a removal or a change of height.
// Only the models change, so callers follow it with Rebind.
void wxOwnerDrawPanel::Restack() {
    int y = kOwnerDrawSpacing;
    for (int index = 0; index < GetRowCount(); ++index) {
        m_rows[index]->SetIndex(index);
        m_rows[index]->SetPosition(wxPoint(kOwnerDrawMargin, y));
        y = m_rows[index]->GetRect().GetBottom() + 1 + kOwnerDrawSpacing;
    }
}

void wxOwnerDrawPanel::StartFeeder() {
    // The old thread is joined before a new one starts, and the higher generation makes ticks it
    // left in the queue recognisable.
    StopFeeder();
    if (GetPendingCount() <= 0) return;
    // The callback runs on the feeder's thread, so it reads only the atomic count and not the
    // vectors, which the GUI thread changes.
    m_pFeeder = std::make_unique<ListFeeder>(
        this, ++m_nFeederGeneration, [this] { return m_nPending.load(); },
        m_pClock ? *m_pClock : SteadyListFeederClock());
    m_pFeeder->Start();
}

// A feeder whose thread has run out is still held until this call, so its last queued tick is
// still accepted.
void wxOwnerDrawPanel::StopFeeder() {
    if (!m_pFeeder) return;
    m_pFeeder->Stop();
    m_pFeeder.reset();
}

void wxOwnerDrawPanel::OnFeederTick(wxCommandEvent& event) {
    // A tick of a feeder stopped since (a Clear, a new feeder) adds nothing.
    if (!m_pFeeder || event.GetInt() != m_pFeeder->GetGeneration()) return;
    AddPendingRows(GetRowCount() + kOwnerDrawBatch);
}

// The count is the total number of rows wanted, not the number to add: a tick with 12 rows present
// asks for 52. It stops at the last record, and the list is laid out once for the whole batch.
void wxOwnerDrawPanel::AddPendingRows(int count) {
    bool added = false;
    while (GetRowCount() < count && GetRowCount() < GetRecordCount()) {
        AddRow();
        added = true;
    }
    if (added) LayOutList();
}

void wxOwnerDrawPanel::SetOwnerAndId(wxWindow* owner, int id) {
    m_pOwner = owner;
    m_nOwnerId = id;
}

// The picture's size affects a row's height, so every row is laid out again, then restacked, and
// only then bound to the windows. The list is laid out last, as the content height may have
// changed.
void wxOwnerDrawPanel::SetImageList(wxImageList* images) {
    m_pImages = images;
    const int width = RowWidth();
    for (int index = 0; index < GetRowCount(); ++index) {
        m_rows[index]->SetLayout(
            width, PictureSize(index),
            [this](const wxString& text, int& w, int& h, int& d) { Measure(text, w, h, d); });
    }
    Restack();
    Rebind();
    LayOutList();
}

// The pointer holds while rows are added, since each row has its own allocation, but ends when the
// row is removed or the list cleared.
VirtualItem* wxOwnerDrawPanel::GetItem(int index) const {
    if (index < 0 || index >= GetRowCount()) return nullptr;
    return m_rows[index].get();
}

// Null for a row that no window is bound to at present. The window may show another row after the
// next Rebind, so it should not be kept.
wxOwnerDrawPanelItem* wxOwnerDrawPanel::GetItemWindow(int index) const {
    if (index < 0 || index >= GetRowCount()) return nullptr;
    const int window = index - m_nFirstShown;
    if (window < 0 || window >= GetWindowCount()) return nullptr;
    return m_windows[window];
}

void wxOwnerDrawPanel::SelectItem(int index) {
    // A row still waiting is created first, along with those before it.
    if (index >= GetRowCount() && index < GetRecordCount()) AddPendingRows(index + 1);
    if (index < 0 || index >= GetRowCount() || index == m_nSelected) return;
    m_nPreviousSelected = m_nSelected;
    // The model keeps the selection for when the row is out of view; a window is updated only if
    // one is bound to the row.
    if (VirtualItem* old = GetItem(m_nSelected)) {
        old->SetSelected(false);
        if (wxOwnerDrawPanelItem* window = GetItemWindow(m_nSelected)) window->SetSelected(false);
    }
    m_nSelected = index;
    m_rows[index]->SetSelected(true);
    if (wxOwnerDrawPanelItem* window = GetItemWindow(index)) window->SetSelected(true);
    const wxRect& rect = m_rows[index]->GetRect();
    if (m_bKeepSelectionVisible &&
        !IsRowFullyVisible(rect.y, rect.GetBottom() + 1, m_nOffset, GetClientSize().y)) {
        // Puts the row 20 pixels below the top of the view: a row at y 500 gives an offset of
        // -480. ScrollTo leaves the thumb alone, so it is moved separately.
        ScrollTo(-(rect.y - kOwnerDrawSpacing));
        if (m_pList) m_pList->UpdateThumb();
    }
}

void wxOwnerDrawPanel::OnRowClicked(int index) {
    // Selecting the selected row again changes nothing, yet the owner is still told of the click.
    SelectItem(index);
    if (!m_pOwner) return;
    wxCommandEvent clicked(wxEVT_MENU, m_nOwnerId);
    clicked.SetEventObject(this);
    clicked.SetInt(m_nSelected);
    clicked.SetExtraLong(0);
    // The event is handled later: its int is the selection at the time of the click, while the
    // client data points to the member and shows the selection at the time of reading.
    clicked.SetClientData(&m_nSelected);
    wxPostEvent(m_pOwner, clicked);
}

void wxOwnerDrawPanel::RemoveItem(int index) {
    // Only a record that already has a row can be removed; an index among the waiting ones is
    // ignored.
    if (index < 0 || index >= GetRowCount()) return;
    m_rows.erase(m_rows.begin() + index);
    m_records.erase(m_records.begin() + index);
    // Keeps both selections on the same rows: with row 5 selected, removing row 3 makes it 4, and
    // removing row 5 leaves -1.
    const auto shift = [index](int& selection) {
        if (selection == index) {
            selection = -1;
        } else if (selection > index) {
            --selection;
        }
    };
    shift(m_nSelected);
    shift(m_nPreviousSelected);
    Restack();
    CountPending();
    // No gap is left below the last row, and a list that fits starts at the top.
    const int extra = GetContentHeight() - GetClientSize().y;
    // With content of 1000 and a view of 400, an offset of -650 becomes -600.
    m_nOffset = extra <= 0 ? 0 : std::max(m_nOffset, -extra);
    Rebind();
    LayOutList();
}

void wxOwnerDrawPanel::Clear() {
    // Stopped first, so that no further tick is posted while the rows go; ticks already queued
    // find no feeder and add nothing.
    StopFeeder();
    while (!m_rows.empty()) m_rows.pop_back();
    m_records.clear();
    CountPending();
    m_nSelected = -1;
    m_nPreviousSelected = -1;
    m_nOffset = 0;
    Rebind();
    LayOutList();
}

void wxOwnerDrawPanel::SetItemTitle(int index, const wxString& title) {
    // An index past the last record creates all waiting rows and then changes no title.
    AddPendingRows(index + 1);
    if (index < 0 || index >= GetRowCount()) return;
    m_rows[index]->SetTitle(title);
    // The record is changed along with the row so that the two stay alike.
    m_records[index].strTitle = title;
    if (wxOwnerDrawPanelItem* window = GetItemWindow(index)) window->SetTitle(title);
}

void wxOwnerDrawPanel::ApplySize(int width, int height) {
    const int oldWidth = GetClientSize().x;
    SetSize(width, height);
    // Line breaks and heights depend on the width alone here, so a change of height skips the
    // costly measuring of every row.
    if (GetClientSize().x != oldWidth) {
        const int rowWidth = RowWidth();
        for (int index = 0; index < GetRowCount(); ++index) {
            m_rows[index]->SetLayout(
                rowWidth, PictureSize(index),
                [this](const wxString& text, int& w, int& h, int& d) { Measure(text, w, h, d); });
        }
        Restack();
    }
    // This reads the new client height, so it comes after SetSize. It returns early when the pool
    // need not grow, hence the Rebind that follows.
    UpdatePoolSize();
    Rebind();
}

void wxOwnerDrawPanel::ScrollTo(int offset) {
    // An offset above 0 would open a gap above the first row.
    m_nOffset = std::min(0, offset);
    Rebind();
}

void wxOwnerDrawPanel::OnEraseBackground(wxEraseEvent& event) {
    const wxBrush fill{kOwnerDrawBorder};
    const wxSize size = GetClientSize();
    const auto paint = [&](wxDC& dc) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(fill);
        dc.DrawRectangle(0, 0, size.x, size.y);
    };
    // The event may come without a device context; the window's own is used then.
    if (wxDC* dc = event.GetDC()) {
        paint(*dc);
    } else {
        wxClientDC client(this);
        paint(client);
    }
}

void wxOwnerDrawPanel::OnMouseWheel(wxMouseEvent& event) {
    const int offset = ListOffsetFromWheel(m_nOffset, event.GetWheelRotation(), GetContentHeight(),
                                           GetClientSize().y);
    // Already at the end, or the content fits: nothing has to be bound again.
    if (offset == m_nOffset) return;
    ScrollTo(offset);
    if (m_pList) m_pList->UpdateThumb();
}

// The list.

wxBEGIN_EVENT_TABLE(wxOwnerDrawListCtrl, wxPanel)
    EVT_SIZE(wxOwnerDrawListCtrl::OnSize)
    EVT_SCROLL(wxOwnerDrawListCtrl::OnScroll)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(wxOwnerDrawListCtrl, wxPanel);

wxOwnerDrawListCtrl::wxOwnerDrawListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
    Create(parent, id, pos, size, style, name);
}

bool wxOwnerDrawListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style, const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    m_pPanel = new wxOwnerDrawPanel(this, wxID_ANY, wxDefaultPosition, size, style, name);
    // Both children belong to this window, which destroys them. The thumb values set here last
    // until LayOutList puts in the real size.
    m_pScrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                   wxDefaultValidator, "scrollBar");
    m_pScrollBar->SetScrollbar(0, 50, kListScrollRange, 20);
    m_pScrollBar->Hide();
    return true;
}

ListScrollBottomState& wxOwnerDrawListCtrl::BottomState() {
    static ListScrollBottomState state;
    return state;
}

// Missing texts stay empty and those after the third are ignored. Create must have made the panel,
// as for the other calls passed on to it.
void wxOwnerDrawListCtrl::AddScene(const wxArrayString& texts) {
    OwnerDrawRecord record;
    if (texts.size() > 0) record.strRightText = texts[0];
    if (texts.size() > 1) record.strDescription = texts[1];
    if (texts.size() > 2) record.strTitle = texts[2];
    m_pPanel->AddScene(record);
}

void wxOwnerDrawListCtrl::StartFeeder() { m_pPanel->StartFeeder(); }

void wxOwnerDrawListCtrl::SetOwnerAndId(wxWindow* owner, int id) {
    m_pPanel->SetOwnerAndId(owner, id);
}

void wxOwnerDrawListCtrl::SetImageList(wxImageList* images) { m_pPanel->SetImageList(images); }

void wxOwnerDrawListCtrl::SelectItem(int index) { m_pPanel->SelectItem(index); }

// Unlike the calls around it, this one may be made before Create and then answers -1.
int wxOwnerDrawListCtrl::GetSelection() const { return m_pPanel ? m_pPanel->GetSelection() : -1; }

void wxOwnerDrawListCtrl::AddPendingRows(int count) { m_pPanel->AddPendingRows(count); }

wxOwnerDrawPanelItem* wxOwnerDrawListCtrl::GetItemWindow(int index) const {
    return m_pPanel->GetItemWindow(index);
}

void wxOwnerDrawListCtrl::RemoveItem(int index) { m_pPanel->RemoveItem(index); }

void wxOwnerDrawListCtrl::Clear() { m_pPanel->Clear(); }

void wxOwnerDrawListCtrl::SetSceneTitle(int index, const wxString& title) {
    m_pPanel->SetItemTitle(index, title);
}

void wxOwnerDrawListCtrl::LayOutList() {
    // A size event can arrive before Create has made both children.
    if (!m_pPanel || !m_pScrollBar) return;
    const wxSize size = GetClientSize();
    const int barWidth = m_pScrollBar->GetBestSize().x;
    ListScrollLayout layout;
    // A panel that grows its pool adds rows, and the content may then need the bar after all.
    for (int pass = 0; pass < 2; ++pass) {
        const int content = m_pPanel->GetContentHeight();
        layout = LayOutScrolledList(size.x, size.y, content, barWidth);
        m_pPanel->Move(layout.panel.GetPosition());
        // Narrowing the panel for the bar can change the rows' heights, and a larger pool can add
        // rows. ApplySize does not call back into LayOutList, so the loop ends after two passes at
        // most.
        m_pPanel->ApplySize(layout.panel.width, layout.panel.height);
        if (m_pPanel->GetContentHeight() == content) break;
    }
    // A list lower than the bar's shortest length shows no bar: GTK cannot lay
    // a scroll bar out in less.
    if (!layout.bScrollBar || layout.scrollBar.height < m_pScrollBar->GetBestSize().y) {
        m_pScrollBar->Hide();
        // Without a bar the rows go back to the top.
        if (m_pPanel->GetOffset() != 0) m_pPanel->ScrollTo(0);
        return;
    }
    m_pScrollBar->SetSize(layout.scrollBar);
    // The thumb keeps its position and gets the new size, which also serves as the page.
    m_pScrollBar->SetScrollbar(m_pScrollBar->GetThumbPosition(), layout.nThumbSize,
                               kListScrollRange, layout.nThumbSize);
    m_pScrollBar->Show();
}

void wxOwnerDrawListCtrl::UpdateThumb() {
    if (!m_pPanel || !m_pScrollBar) return;
    m_pScrollBar->SetThumbPosition(ListThumbFromOffset(
        m_pPanel->GetOffset(), m_pPanel->GetContentHeight(), m_pPanel->GetClientSize().y));
}

void wxOwnerDrawListCtrl::OnSize(wxSizeEvent&) { LayOutList(); }

void wxOwnerDrawListCtrl::OnScroll(wxScrollEvent& event) {
    if (event.GetOrientation() != wxVERTICAL || !m_pPanel) return;
    // Passing the current offset lets a move that merely leaves the bottom return it unchanged,
    // and the test below then skips the scroll.
    const int offset = ListOffsetFromThumb(
        event.GetPosition(), m_pScrollBar->GetThumbSize(), m_pPanel->GetContentHeight(),
        m_pPanel->GetClientSize().y, m_pPanel->GetOffset(), BottomState());
    if (offset != m_pPanel->GetOffset()) m_pPanel->ScrollTo(offset);
}

}  // namespace player
