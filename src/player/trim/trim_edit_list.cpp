/*
 * Runs a scrolling list of time sections, where the selected row has editable start and end times
 * and the others show plain texts. The list window owns a panel and a scroll bar; the panel holds
 * the rows, the scroll offset and the selection, and moves the rows itself to scroll. An edit in a
 * row adjusts the other time's limits, the duration and the slider line, then queues an event to
 * the list. In the other direction, slider actions come in through the list and are written to the
 * selected row without such an event. Row indexes must match their place in the panel's vector,
 * and the Tab links between time controls must be mended whenever rows come or go.
 */
#include "trim/trim_edit_list.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

#include "controls/slider_line.h"

namespace {

const wxColour kSelectedColour(127, 193, 255);
const wxColour kUnselectedColour(255, 255, 255);
const wxColour kTopLineColour(229, 230, 230);
const wxColour kPanelColour(194, 198, 203);

// Negative lengths show as zero, and hours are not capped: 3725 gives "01:02:05" and 360000 gives
// "100:00:00".
wxString DurationText(int seconds) {
    if (seconds < 0) seconds = 0;
    return wxString::Format("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

}  // namespace

// ---- TrimEditCtrlItem ----

TrimEditCtrlItem::TrimEditCtrlItem(TrimEditListCtrlPanel* panel, int index)
    : wxPanel(), m_pPanel(panel), m_nIndex(index) {
    // Hiding before Create makes the window start out hidden, so the row does not flash at (0, 0)
    // before AddItem has placed it and shows it.
    Hide();
    Create(panel, wxID_ANY, wxPoint(0, 0), wxSize(panel->GetClientSize().GetWidth(), kRowHeight),
           wxWANTS_CHARS, "panel");
    // With this style the toolkit leaves the background to the paint handler, so OnPaint has to
    // fill the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pTitle = new wxStaticText(this, wxID_ANY, wxString::Format(_("Section %d"), index + 1),
                                wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_pStartLabel = new wxStaticText(this, wxID_ANY, _("Start:"), wxDefaultPosition, wxDefaultSize,
                                     0, "staticText");
    m_pDurationLabel = new wxStaticText(this, wxID_ANY, _("Duration:"), wxDefaultPosition,
                                        wxDefaultSize, 0, "staticText");
    m_pDurationValue = new wxStaticText(this, wxID_ANY, "00:00:00", wxDefaultPosition,
                                        wxDefaultSize, 0, "staticText");
    // Both time controls carry the same id, so the handlers below are bound on the control
    // objects; an id alone could not tell start from end.
    m_pStart = new TimeEditCtrl(this, kTrimTimeCtrlId, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "text");
    m_pEndLabel = new wxStaticText(this, wxID_ANY, _("End:"), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText");
    m_pEnd = new TimeEditCtrl(this, kTrimTimeCtrlId, wxEmptyString, wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "text");
    m_pStartText = new wxStaticText(this, wxID_ANY, "00:00:00", wxDefaultPosition, wxDefaultSize, 0,
                                    "staticText");
    m_pEndText = new wxStaticText(this, wxID_ANY, "00:00:00", wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    m_pLine = new SliderLine(this, kSliderKindThumb, 100, 0, 100, wxID_ANY);
    m_pLine->SetClickToSeek(false);
    m_pLine->SetFillSpan(true);
    m_pLine->SetLeftValue(0);
    m_pLine->SetRightValue(100);
    // Links start to end within the row. The link from this end to the following row's start is
    // made by the panel in AddItem.
    m_pStart->SetNextCtrl(m_pEnd);

    // Mouse events do not travel from a child to its parent, so a click on a label or on the line
    // would not select the row without these bindings.
    for (wxWindow* child :
         std::initializer_list<wxWindow*>{m_pTitle, m_pStartLabel, m_pEndLabel, m_pDurationLabel,
                                          m_pDurationValue, m_pStartText, m_pEndText, m_pLine})
        child->Bind(wxEVT_LEFT_DOWN, &TrimEditCtrlItem::OnClick, this);
    Bind(wxEVT_SIZE, &TrimEditCtrlItem::OnSize, this);
    Bind(wxEVT_PAINT, &TrimEditCtrlItem::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &TrimEditCtrlItem::OnEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &TrimEditCtrlItem::OnClick, this);
    Bind(wxEVT_KEY_DOWN, &TrimEditCtrlItem::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &TrimEditCtrlItem::OnFocus, this);
    m_pStart->Bind(TimeEditEventType(ID_TIME_EDIT_CHANGED), &TrimEditCtrlItem::OnStartChanged,
                   this);
    // Only the start control needs this: Tab enters a row from the previous row's end control,
    // while that row is still unselected and its time controls are hidden.
    m_pStart->Bind(TimeEditEventType(ID_TIME_EDIT_TABBED_IN), &TrimEditCtrlItem::OnTabbedIn, this);
    m_pEnd->Bind(TimeEditEventType(ID_TIME_EDIT_CHANGED), &TrimEditCtrlItem::OnEndChanged, this);
    // The sizes are taken before SetSelected hides the controls; Layout and SetSelected work from
    // these records, not from the current sizes.
    m_startSize = m_pStart->GetSize();
    m_endSize = m_pEnd->GetSize();
    SetSelected(false);
}

void TrimEditCtrlItem::SetIndex(int index) {
    m_nIndex = index;
    m_pTitle->SetLabel(wxString::Format(_("Section %d"), index + 1));
}

// Keeps the larger of the recorded and current size by area, so a control that was squeezed for a
// while gets its full size back on selection. For example, 70x22 (1540) does not replace 80x20
// (1600).
void TrimEditCtrlItem::RecordSizes() {
    const wxSize start = m_pStart->GetSize();
    const wxSize end = m_pEnd->GetSize();
    if (start.GetWidth() * start.GetHeight() > m_startSize.GetWidth() * m_startSize.GetHeight())
        m_startSize = start;
    if (end.GetWidth() * end.GetHeight() > m_endSize.GetWidth() * m_endSize.GetHeight())
        m_endSize = end;
}

// Switches the row between its editable and its plain look. It neither changes the panel's
// selection nor posts an event; SelectSection does both around it.
void TrimEditCtrlItem::SetSelected(bool selected) {
    RecordSizes();
    m_bSelected = selected;
    m_colour = selected ? kSelectedColour : kUnselectedColour;
    SetBackgroundColour(m_colour);
    // The static texts paint a background of their own and would stand out as patches if they kept
    // the old colour.
    for (wxWindow* child :
         std::initializer_list<wxWindow*>{m_pTitle, m_pStartLabel, m_pEndLabel, m_pDurationLabel,
                                          m_pDurationValue, m_pStartText, m_pEndText})
        child->SetBackgroundColour(m_colour);
    // The toolkit keeps a text control at least one line high, so an unselected row
    // hides its time controls behind the plain texts rather than shrinking them.
    if (selected) {
        m_pStart->SetSize(m_startSize);
        m_pEnd->SetSize(m_endSize);
        m_pStart->Show();
        m_pEnd->Show();
        m_pStartText->Hide();
        m_pEndText->Hide();
    } else {
        // The plain texts are refreshed from the controls at this moment, because SetStartSeconds
        // and SetEndSeconds leave them alone while the row is selected.
        m_pStartText->SetLabel(m_pStart->GetValue());
        m_pEndText->SetLabel(m_pEnd->GetValue());
        m_pStartText->Show();
        m_pEndText->Show();
        m_pStart->Hide();
        m_pEnd->Hide();
    }
    Refresh();
}

// Moves the line's left mark only; the time control and the duration are left for the caller to
// bring into step.
void TrimEditCtrlItem::SetSliderLeft(int value) {
    m_pLine->SetLeftValue(value);
    m_pLine->Refresh();
}

void TrimEditCtrlItem::SetSliderRight(int value) {
    m_pLine->SetRightValue(value);
    m_pLine->Refresh();
}

int TrimEditCtrlItem::GetSliderLeft() const { return static_cast<int>(m_pLine->GetLeftValue()); }
int TrimEditCtrlItem::GetSliderRight() const { return static_cast<int>(m_pLine->GetRightValue()); }
int TrimEditCtrlItem::SliderSpan() const { return m_pLine->GetMaximum() - m_pLine->GetMinimum(); }

// SetSeconds posts no change event, so OnStartChanged does not run: slider, duration and limits
// stay as they were until the caller sets them.
void TrimEditCtrlItem::SetStartSeconds(double seconds) {
    m_pStart->SetSeconds(seconds);
    if (!m_bSelected) m_pStartText->SetLabel(m_pStart->GetValue());
}

void TrimEditCtrlItem::SetEndSeconds(double seconds) {
    m_pEnd->SetSeconds(seconds);
    if (!m_bSelected) m_pEndText->SetLabel(m_pEnd->GetValue());
}

double TrimEditCtrlItem::GetStartSeconds() const { return m_pStart->GetSeconds(); }
double TrimEditCtrlItem::GetEndSeconds() const { return m_pEnd->GetSeconds(); }

void TrimEditCtrlItem::SetDurationText(int seconds) {
    m_pDurationValue->SetLabel(DurationText(seconds));
}

// Places title, fields and line for the given width. The recorded sizes stand in for the time
// controls, so the positions do not depend on what size a control has just now.
void TrimEditCtrlItem::Layout(int width) {
    m_pTitle->Move(kGap, kGap);
    const int titleRight = m_pTitle->GetPosition().x + m_pTitle->GetSize().GetWidth() - 1;
    wxWindow* row[] = {m_pStartLabel, m_pStart,         m_pEndLabel,
                       m_pEnd,        m_pDurationLabel, m_pDurationValue};
    // Six fields have five gaps between them.
    int sum = 5 * kGap;
    for (wxWindow* w : row)
        sum += (w == m_pStart ? m_startSize : w == m_pEnd ? m_endSize : w->GetSize()).GetWidth();
    // Starts at half the space left over, but at least one gap past the title. With width 800,
    // titleRight 80 and sum 500 the first term is 110; in a narrow row it turns negative and the
    // second term keeps the fields off the title.
    int x = std::max((width - titleRight - sum) / 2, titleRight + kGap);
    for (wxWindow* w : row) {
        const bool timeCtrl = w == m_pStart || w == m_pEnd;
        w->Move(x, timeCtrl ? 7 : 10);
        x += (w == m_pStart ? m_startSize
              : w == m_pEnd ? m_endSize
                            : w->GetSize())
                 .GetWidth() +
             kGap;
    }
    // Each plain text sits 5 pixels inside the place of the control it stands in for, at the same
    // height as the labels.
    m_pStartText->Move(m_pStart->GetPosition().x + 5, 10);
    m_pEndText->Move(m_pEnd->GetPosition().x + 5, 10);
    // Leaves 30 pixels on the left and 20 on the right; below a width of 50 the line gets width 0
    // instead of a negative one.
    m_pLine->SetSize(30, 35, std::max(0, width - 50), m_pLine->GetSize().GetHeight());
}

// Holds the row at its fixed height whatever height it is given. SetSize raises a further size
// event, and the comparison ends that chain once the size is right.
void TrimEditCtrlItem::OnSize(wxSizeEvent& event) {
    const int width = event.GetSize().GetWidth();
    if (GetSize() != wxSize(width, kRowHeight)) SetSize(width, kRowHeight);
    Layout(width);
}

// Left empty and without Skip so that no default erase runs; OnPaint covers the area anyway, and
// erasing first would flicker.
void TrimEditCtrlItem::OnEraseBackground(wxEraseEvent&) {}

void TrimEditCtrlItem::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_colour));
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
    // A selected row gets a white line just under the slider line, an unselected one a separator
    // along its top edge.
    if (m_bSelected) {
        const wxRect line = m_pLine->GetRect();
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawLine(line.GetLeft(), line.GetBottom() + 1, line.GetRight(), line.GetBottom() + 1);
    } else {
        dc.SetPen(wxPen(kTopLineColour));
        dc.DrawLine(0, 0, size.GetWidth(), 0);
    }
}

void TrimEditCtrlItem::SelectMe() {
    // The count SelectSection answers is for callers that go on with it.
    if (m_pPanel) (void)m_pPanel->SelectSection(m_nIndex);
}

// Skip lets the toolkit's own click handling go on after the selection, such as giving focus.
void TrimEditCtrlItem::OnClick(wxMouseEvent& event) {
    SelectMe();
    event.Skip();
}

void TrimEditCtrlItem::OnFocus(wxFocusEvent& event) {
    SelectMe();
    event.Skip();
}

void TrimEditCtrlItem::OnTabbedIn(wxCommandEvent&) {
    // The row's controls show once it is selected; the focus then goes where Tab meant.
    SelectMe();
    // If the start control already has the focus, its current field selection is left alone.
    if (wxWindow::FindFocus() != m_pStart) {
        m_pStart->SetFocus();
        m_pStart->SelectField(0);
    }
}

// Keys reach the row itself when it has the focus instead of a time control. They are replayed on
// the start control: first as key-down and, if no handler takes that, as a character. Copies are
// used because the event object has to name the new receiver.
void TrimEditCtrlItem::OnKeyDown(wxKeyEvent& event) {
    m_pStart->SetFocus();
    wxKeyEvent down(event);
    down.SetEventObject(m_pStart);
    if (m_pStart->GetEventHandler()->ProcessEvent(down)) return;
    wxKeyEvent character(event);
    character.SetEventType(wxEVT_CHAR);
    character.SetEventObject(m_pStart);
    // Whether a handler took the key changes nothing here.
    (void)m_pStart->GetEventHandler()->ProcessEvent(character);
}

// The slider values are read here, when the event is made, so callers must move the slider first.
// QueueEvent takes ownership of the event and delivers it later, after the calling handler has
// finished.
void TrimEditCtrlItem::PostTimeChanged(int type, int which) {
    TrimEditListCtrl* list = m_pPanel ? m_pPanel->GetList() : nullptr;
    if (!list) return;
    list->GetEventHandler()->QueueEvent(
        new TrimTimeChangedEvent(type, GetSliderLeft(), GetSliderRight(), m_nIndex, which));
}

// Brings the rest of the row into line with an edited start. The end is pulled along if the start
// has passed it: start 50 with end 40 gives end 50 and duration 0.
void TrimEditCtrlItem::OnStartChanged(wxCommandEvent& event) {
    event.Skip();
    // While the text is incomplete GetSeconds answers -1.0, which must not reach the limits or the
    // slider.
    if (!m_pStart->IsComplete()) return;
    // The outer limits are read before the SetRange calls and passed back in, so only the limit
    // between the two times moves.
    const int startMin = m_pStart->GetMin();
    const int endMax = m_pEnd->GetMax();
    const double start = m_pStart->GetSeconds();
    m_pEnd->SetRange(static_cast<int>(start), endMax);
    m_pStart->SetRange(startMin, static_cast<int>(m_pEnd->GetSeconds()));
    // SetSeconds posts no change event, so OnEndChanged is not set off and the two handlers cannot
    // call each other in a circle.
    if (start > m_pEnd->GetSeconds()) m_pEnd->SetSeconds(start);
    // Both times are cut to whole seconds before subtracting: 10.6 to 20.4 gives 20 - 10 = 10,
    // where cutting the difference 9.8 would give 9.
    SetDurationText(static_cast<int>(m_pEnd->GetSeconds()) - static_cast<int>(start));
    SetSliderLeft(
        player::SliderLineValue(start, SliderSpan(), static_cast<double>(endMax) - startMin));
    PostTimeChanged(ID_TRIM_START_CHANGED, 0);
}

// Mirror of OnStartChanged: here the start gives way. End 20 with start 35 gives start 20 and
// duration 0.
void TrimEditCtrlItem::OnEndChanged(wxCommandEvent& event) {
    event.Skip();
    if (!m_pEnd->IsComplete()) return;
    const int startMin = m_pStart->GetMin();
    const int endMax = m_pEnd->GetMax();
    const double end = m_pEnd->GetSeconds();
    m_pStart->SetRange(startMin, static_cast<int>(end));
    m_pEnd->SetRange(static_cast<int>(m_pStart->GetSeconds()), endMax);
    if (end < m_pStart->GetSeconds()) m_pStart->SetSeconds(end);
    SetDurationText(static_cast<int>(end) - static_cast<int>(m_pStart->GetSeconds()));
    SetSliderRight(
        player::SliderLineValue(end, SliderSpan(), static_cast<double>(endMax) - startMin));
    PostTimeChanged(ID_TRIM_END_CHANGED, 1);
}

// ---- TrimEditListCtrlPanel ----

TrimEditListCtrlPanel::TrimEditListCtrlPanel(TrimEditListCtrl* list, wxWindowID id,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxString& name)
    : wxScrolledWindow(list, id, pos, size, style, name), m_pList(list) {
    SetBackgroundColour(kPanelColour);
    Bind(wxEVT_ERASE_BACKGROUND, &TrimEditListCtrlPanel::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &TrimEditListCtrlPanel::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &TrimEditListCtrlPanel::OnWheel, this);
    Bind(wxEVT_LEFT_DOWN, &TrimEditListCtrlPanel::OnSkip, this);
    Bind(wxEVT_SHOW, &TrimEditListCtrlPanel::OnSkip, this);
    for (const wxEventType type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(wxEventTypeTag<wxScrollWinEvent>(type), &TrimEditListCtrlPanel::OnSkip, this);
}

void TrimEditListCtrlPanel::OnEraseBackground(wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    // Without a device context there is nothing to draw on.
    if (!dc) return;
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(wxBrush(kPanelColour));
    const wxSize size = GetClientSize();
    dc->DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
}

// Appends a row and returns it without selecting it. The panel is the row's parent window and so
// owns it; m_items only refers to it.
TrimEditCtrlItem* TrimEditListCtrlPanel::AddItem() {
    auto* item = new TrimEditCtrlItem(this, GetItemCount());
    // Rows sit at their scrolled positions, so taking the last row's bottom carries the offset
    // along. GetBottom is the last pixel inside the row, hence the + 1.
    const int y = m_items.empty() ? 0 : m_items.back()->GetRect().GetBottom() + 1;
    item->SetSize(0, y, GetClientSize().GetWidth(), TrimEditCtrlItem::kRowHeight);
    m_items.push_back(item);
    Renumber();
    // Comes after the push_back, since the layout measures the rows in m_items and may bring up
    // the scroll bar, which narrows the panel and its rows.
    m_pList->LayOut();
    item->Show();
    // Extends the Tab chain: the former last end control now leads to the new row's start.
    if (m_pTail) m_pTail->SetNextCtrl(item->GetStartCtrl());
    m_pTail = item->GetEndCtrl();
    return item;
}

// A clicked row passes its own index to SelectSection, so this must run after any change to
// m_items or a click would select the wrong row.
void TrimEditListCtrlPanel::Renumber() {
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->SetIndex(static_cast<int>(i));
}

// Answers null outside the list, which lets callers pass the selection straight in while it is -1.
TrimEditCtrlItem* TrimEditListCtrlPanel::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

// Taken as a difference between two row edges, so the scroll offset cancels out: three rows of 60
// at offset -40 span -40 to 139, giving 180.
int TrimEditListCtrlPanel::ContentHeight() const {
    if (m_items.empty()) return 0;
    return m_items.back()->GetRect().GetBottom() + 1 - m_items.front()->GetRect().GetTop();
}

int TrimEditListCtrlPanel::ContentWidth() const {
    int width = 0;
    for (const TrimEditCtrlItem* item : m_items)
        width = std::max(width, item->GetSize().GetWidth());
    return width;
}

// Scrolls by moving the rows. The offset is 0 at the top and negative further down. The thumb is
// not touched, so a caller that did not start from the scroll bar must call UpdateThumb
// afterwards.
void TrimEditListCtrlPanel::ScrollTo(int offset) {
    const int delta = offset - m_nOffset;
    m_nOffset = offset;
    if (delta == 0) return;
    for (TrimEditCtrlItem* item : m_items)
        item->Move(item->GetPosition().x, item->GetPosition().y + delta);
    Refresh();
}

// Answers 0 when nothing changes (same row or negative index), the row count when the index is
// past the end, and 1 after a new selection.
int TrimEditListCtrlPanel::SelectSection(int index) {
    if (index == m_nSelected || index < 0) return 0;
    if (index >= GetItemCount()) return GetItemCount();
    m_nPrevious = m_nSelected;
    // No row is selected at the start or right after a removal; GetItem then gives null and
    // nothing is deselected.
    if (TrimEditCtrlItem* old = GetItem(m_nSelected)) old->SetSelected(false);
    TrimEditCtrlItem* item = GetItem(index);
    item->SetSelected(true);
    m_nSelected = index;
    if (m_bKeepVisible) {
        // Content coordinates: the row's place with the offset taken away.
        const int top = item->GetPosition().y - m_nOffset;
        const int bottom = top + item->GetSize().GetHeight();
        const int height = GetClientSize().GetHeight();
        if (!player::IsRowFullyVisible(top, bottom, m_nOffset, height)) {
            // A row above the view is brought to the top edge, otherwise its bottom to the bottom
            // edge. With height 100 and a row from 120 to 180 at offset 0, the new offset is -(180
            // - 100) = -80.
            if (top < -m_nOffset)
                ScrollTo(-top);
            else
                ScrollTo(-(bottom - height));
            m_pList->UpdateThumb();
        }
    }
    // Queued, not sent directly, so listeners run later and find the new selection and scroll
    // position in place.
    m_pList->GetEventHandler()->QueueEvent(new wxCommandEvent(
        TrimListEventType(ID_TRIM_SELECTION_CHANGED), ID_TRIM_SELECTION_CHANGED));
    return 1;
}

// Removes a row, closes the gap, corrects the scroll offset and selects a neighbour. An index
// outside the list does nothing.
void TrimEditListCtrlPanel::RemoveSection(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    const size_t i = static_cast<size_t>(index);
    if (m_items.size() > 1) {
        TrimEditCtrlItem* next = i + 1 < m_items.size() ? m_items[i + 1] : nullptr;
        // Joins the previous row's end control to the row after the removed one, or to none. It
        // must happen before the erase, while i - 1 and i + 1 still name the neighbours, and it
        // keeps the chain from pointing at a destroyed control.
        if (i > 0) m_items[i - 1]->GetEndCtrl()->SetNextCtrl(next ? next->GetStartCtrl() : nullptr);
    }
    TrimEditCtrlItem* removed = m_items[i];
    // Read before Destroy, as the row must not be used after that.
    const int height = removed->GetSize().GetHeight();
    m_items.erase(m_items.begin() + index);
    removed->Destroy();
    // The reset also keeps the SelectSection call below from returning early: after removing
    // selected row 1 of 3, the row that takes over index 1 would otherwise count as already
    // selected.
    m_nSelected = m_nPrevious = -1;
    m_pTail = m_items.empty() ? nullptr : m_items.back()->GetEndCtrl();
    for (size_t k = i; k < m_items.size(); ++k)
        m_items[k]->Move(m_items[k]->GetPosition().x, m_items[k]->GetPosition().y - height);
    Renumber();
    const int panelHeight = GetClientSize().GetHeight();
    const int content = ContentHeight();
    // Content that fits goes back to the top. If it is longer but leaves a blank strip below the
    // last row, it is pulled down to the bottom edge: panel 200, content 240 and offset -100 end
    // at 140, so the offset becomes -40.
    if (content <= panelHeight)
        ScrollTo(0);
    else if (content + m_nOffset < panelHeight)
        ScrollTo(panelHeight - content);
    // The count SelectSection answers is for callers that go on with it.
    if (!m_items.empty()) (void)SelectSection(std::min(index, GetItemCount() - 1));
    m_pList->UpdateThumb();
    m_pList->LayOut();
    Refresh();
}

void TrimEditListCtrlPanel::OnSize(wxSizeEvent& event) {
    const int width = event.GetSize().GetWidth();
    // The rows keep their y, which holds the scroll offset; only the width follows the panel.
    for (TrimEditCtrlItem* item : m_items)
        item->SetSize(0, item->GetPosition().y, width, TrimEditCtrlItem::kRowHeight);
    Renumber();
    event.Skip();
}

void TrimEditListCtrlPanel::OnWheel(wxMouseEvent& event) {
    const int offset = player::ListOffsetFromWheel(m_nOffset, event.GetWheelRotation(),
                                                   ContentHeight(), GetClientSize().GetHeight());
    if (offset == m_nOffset) return;
    ScrollTo(offset);
    m_pList->UpdateThumb();
}

// ---- TrimEditListCtrl ----

player::ListScrollBottomState& TrimEditListCtrl::BottomState() {
    // One state for every list in the program, created on first use and kept from one scroll event
    // to the next.
    static player::ListScrollBottomState state;
    return state;
}

TrimEditListCtrl::TrimEditListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    m_pPanel = new TrimEditListCtrlPanel(this, wxID_ANY, wxPoint(0, 0), size, style, name);
    m_pScrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                   wxDefaultValidator, "scrollBar");
    // Starting values only; LayOut sets the real ones before it shows the bar.
    m_pScrollBar->SetScrollbar(0, 180, 100, 20);
    m_pScrollBar->Hide();
    Bind(wxEVT_SIZE, &TrimEditListCtrl::OnSize, this);
    m_pScrollBar->Bind(wxEVT_SCROLL_TOP, &TrimEditListCtrl::OnScroll, this);
    for (const wxEventType type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        if (type == wxEVT_SCROLL_TOP) continue;  // bound above
        m_pScrollBar->Bind(wxEventTypeTag<wxScrollEvent>(type), &TrimEditListCtrl::OnScroll, this);
    }
    Bind(TrimListEventType(ID_TRIM_SELECT_ITEM), &TrimEditListCtrl::OnSelectItem, this);
    Bind(TrimListEventType(ID_TRIM_START_CHANGED), &TrimEditListCtrl::OnStopTimeEvent, this);
    Bind(TrimListEventType(ID_TRIM_END_CHANGED), &TrimEditListCtrl::OnStopTimeEvent, this);
}

TrimEditCtrlItem* TrimEditListCtrl::AddSection() { return m_pPanel->AddItem(); }

TrimEditCtrlItem* TrimEditListCtrl::GetSelectedItem() const {
    return m_pPanel->GetItem(m_pPanel->GetSelection());
}

// The count SelectSection answers is for callers that go on with it.
void TrimEditListCtrl::OnSelectItem(wxCommandEvent& event) {
    (void)m_pPanel->SelectSection(event.GetInt());
}

// Rebuilt from the rows on each call. The result refers to a member, so a later call, including
// one through GetCutRanges or GetTotalSectionLength, overwrites what an earlier caller still
// holds.
const player::SectionMap& TrimEditListCtrl::GetSections() {
    std::vector<std::pair<double, double>> pairs;
    for (int i = 0; i < GetItemCount(); ++i) {
        const TrimEditCtrlItem* item = GetItem(i);
        // An incomplete time reads as -1.0 and counts as 0 here.
        pairs.emplace_back(std::max(0.0, item->GetStartSeconds()),
                           std::max(0.0, item->GetEndSeconds()));
    }
    m_sections = player::UnionOfSections(std::move(pairs));
    return m_sections;
}

int TrimEditListCtrl::GetTotalSectionLength() { return player::TotalSectionLength(GetSections()); }

const player::SectionMap& TrimEditListCtrl::GetCutRanges() {
    m_cutRanges = player::CutRanges(GetSections(), m_nTotalLength);
    return m_cutRanges;
}

// Without a selected row both arguments stay untouched, so the caller must give them values
// beforehand.
void TrimEditListCtrl::GetSelectedSliderValues(int& left, int& right) const {
    const TrimEditCtrlItem* item = GetSelectedItem();
    if (!item) return;
    left = item->GetSliderLeft();
    right = item->GetSliderRight();
}

// Writes a slider action into the selected row. The setters used raise no time-changed event, so
// the action is not echoed back through the list. Kinds other than start and end are ignored.
void TrimEditListCtrl::OnSliderAction(const SliderActionRecord* record, int kind) {
    TrimEditCtrlItem* item = GetSelectedItem();
    if (!item || !record) return;
    const double time = std::max(0.0, record->dRangeValue);
    if (kind == kSliderActionStart) {
        item->SetSliderLeft(static_cast<int>(record->dValue));
        item->SetStartSeconds(time);
        item->SetDurationText(static_cast<int>(item->GetEndSeconds()) - static_cast<int>(time));
    } else if (kind == kSliderActionEnd) {
        item->SetSliderRight(static_cast<int>(record->dValue));
        item->SetEndSeconds(time);
        item->SetDurationText(static_cast<int>(time) - static_cast<int>(item->GetStartSeconds()));
    }
}

// Fits panel and scroll bar to the window and the content height. Resizing the panel also resizes
// the rows, through its own size handler.
void TrimEditListCtrl::LayOut() {
    const wxSize size = GetClientSize();
    const int content = m_pPanel->ContentHeight();
    const int barWidth = std::max(1, m_pScrollBar->GetBestSize().GetWidth());
    const player::ListScrollLayout layout =
        player::LayOutScrolledList(size.GetWidth(), size.GetHeight(), content, barWidth);
    m_pPanel->SetSize(layout.panel);
    if (!layout.bScrollBar) {
        m_pScrollBar->Hide();
        if (m_pPanel->ContentWidth() > size.GetWidth()) m_pPanel->Move(0, 0);
        return;
    }
    m_pScrollBar->SetSize(layout.scrollBar);
    // The thumb keeps its position here; matching it to the offset is left to UpdateThumb. Passing
    // the thumb size as page size makes a page step as long as the thumb.
    m_pScrollBar->SetScrollbar(m_pScrollBar->GetThumbPosition(), layout.nThumbSize,
                               player::kListScrollRange, layout.nThumbSize);
    m_pScrollBar->Show();
}

// Carries the panel's offset over to the bar, the opposite direction to OnScroll.
void TrimEditListCtrl::UpdateThumb() {
    const int position = player::ListThumbFromOffset(
        m_pPanel->GetOffset(), m_pPanel->ContentHeight(), m_pPanel->GetClientSize().GetHeight());
    m_pScrollBar->SetThumbPosition(position);
}

void TrimEditListCtrl::OnSize(wxSizeEvent&) { LayOut(); }

void TrimEditListCtrl::OnScroll(wxScrollEvent& event) {
    if (event.GetOrientation() != wxVERTICAL) return;
    const int offset = player::ListOffsetFromThumb(
        event.GetPosition(), m_pScrollBar->GetThumbSize(), m_pPanel->ContentHeight(),
        m_pPanel->GetClientSize().GetHeight(), m_pPanel->GetOffset(), BottomState());
    // No UpdateThumb here: the bar is the source of this movement, and setting the thumb back from
    // the offset could disturb a drag.
    m_pPanel->ScrollTo(offset);
}
