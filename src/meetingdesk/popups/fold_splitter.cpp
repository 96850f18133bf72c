/*
 * Places two child panes on either side of a sash and lets the mouse drag or fold it. Split stores
 * the panes and the position, and SizeWindows turns the stored or the folded position into the
 * panes' rectangles. A size event refreshes the limits, clamps the position and sizes the panes,
 * in that order. A drag moves just a tracker line; the panes follow when the button is released.
 * The tracker is one static object shared by all splitters, so this code belongs on the GUI
 * thread.
 */
#include "popups/fold_splitter.h"

#include <wx/dcbuffer.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>

#include <algorithm>

wxDEFINE_EVENT(wxEVT_SPLITTER_FOLD_CHANGED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxSplitterWindowEx, wxWindow);

namespace {

// One drag at a time in the whole process: the tracker's position and the
// line window that shows it. The screen's device context of GTK 3 draws with
// cairo and cannot invert what is there, so the line is a window of its own,
// shown where the tracker is and hidden again by the second drawing there.
struct SashTracker {
    // Pointer coordinate of the last drag step, in the dragging splitter's client area. It may lie
    // outside the limits, since DrawSashTracker clamps it.
    int position = 0;
    wxPopupWindow* line = nullptr;
    bool shown = false;
    wxRect rect;
};

SashTracker& Tracker() {
    static SashTracker tracker;
    return tracker;
}

// Works without a line too. The pointer is cleared because the next drag makes a new window,
// perhaps under another top-level parent.
void HideTracker() {
    SashTracker& tracker = Tracker();
    if (tracker.line != nullptr) {
        tracker.line->Destroy();
        tracker.line = nullptr;
    }
    tracker.shown = false;
}

}  // namespace

wxSplitterWindowEx::wxSplitterWindowEx() { Init(); }

wxSplitterWindowEx::wxSplitterWindowEx(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name) {
    Init();
    if (!Create(parent, id, pos, size, style, name))
        wxFAIL_MSG_AT("Create(parent, id, pos, size, style, name)", __FILE__, __LINE__,
                      "wxSplitterWindowEx::wxSplitterWindowEx");
}

// The tracker outlives the splitter, so a drag in progress is cleaned up here. A splitter that is
// not dragging leaves the shared tracker alone.
wxSplitterWindowEx::~wxSplitterWindowEx() {
    if (m_bDragging) {
        if (HasCapture()) ReleaseMouse();
        HideTracker();
    }
}

void wxSplitterWindowEx::Init() {
    m_pFirst = m_pSecond = nullptr;
    m_bVertical = true;
    m_bFoldFirst = true;
    m_nSashPosition = m_nFoldedPosition = m_nMinPosition = m_nMaxPosition = 0;
    m_bFolded = m_bDragging = false;
    m_sashCursor = wxCursor(wxCURSOR_SIZEWE);
    m_foldCursor = wxCursor(wxCURSOR_HAND);
}

bool wxSplitterWindowEx::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                const wxSize& size, long style, const wxString& name) {
    Init();
    if (!wxWindow::Create(parent, id, pos, size, style, name)) {
        wxFAIL_MSG_AT("wxWindow::Create(parent, id, pos, size, style, name)", __FILE__, __LINE__,
                      "wxSplitterWindowEx::Create");
        return false;
    }
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ERASE_BACKGROUND, &wxSplitterWindowEx::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxSplitterWindowEx::OnPaint, this);
    Bind(wxEVT_SIZE, &wxSplitterWindowEx::OnSize, this);
    Bind(wxEVT_MOTION, &wxSplitterWindowEx::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DOWN, &wxSplitterWindowEx::OnMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &wxSplitterWindowEx::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DCLICK, &wxSplitterWindowEx::OnMouseEvent, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxSplitterWindowEx::OnMouseEvent, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxSplitterWindowEx::OnCaptureLost, this);
    return true;
}

bool wxSplitterWindowEx::SplitVertically(wxWindow* first, wxWindow* second, int sashPosition,
                                         bool foldFirst) {
    if (first == nullptr || second == nullptr) {
        wxFAIL_MSG_AT("p1st&&p2nd", __FILE__, __LINE__, "wxSplitterWindowEx::SplitVertically");
        return false;
    }
    return Split(first, second, sashPosition, foldFirst, true);
}

bool wxSplitterWindowEx::SplitHorizontally(wxWindow* first, wxWindow* second, int sashPosition,
                                           bool foldFirst) {
    if (first == nullptr || second == nullptr) {
        wxFAIL_MSG_AT("p1st&&p2nd", __FILE__, __LINE__, "wxSplitterWindowEx::SplitHorizontally");
        return false;
    }
    return Split(first, second, sashPosition, foldFirst, false);
}

// Can be called again to move the sash, as the layout views do on resizing. The fold state stays:
// a folded splitter uses the new position once it is unfolded.
bool wxSplitterWindowEx::Split(wxWindow* first, wxWindow* second, int sashPosition, bool foldFirst,
                               bool vertical) {
    m_bVertical = vertical;
    m_bFoldFirst = foldFirst;
    m_sashCursor = wxCursor(vertical ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS);
    UpdateLimits();
    // A pane that a sizer elsewhere still holds leaves it.
    for (wxWindow* pane : {first, second})
        if (wxSizer* holder = pane->GetContainingSizer()) holder->Detach(pane);
    // SizeWindows skips panes that have another parent, so the move comes before it.
    if (first->GetParent() != this) first->Reparent(this);
    if (second->GetParent() != this) second->Reparent(this);
    m_pFirst = first;
    m_pSecond = second;
    m_nSashPosition = sashPosition;
    SizeWindows();
    first->Show(true);
    second->Show(true);
    return true;
}

int wxSplitterWindowEx::Extent() const {
    const wxSize client = GetClientSize();
    return m_bVertical ? client.x : client.y;
}

// A client 600 long gives a maximum of 596 and a folded position of 0 or 596, depending on the
// side. A client of length 0 gives a maximum of -4.
void wxSplitterWindowEx::UpdateLimits() {
    const int extent = Extent();
    m_nMinPosition = 0;
    m_nMaxPosition = extent - kSashWidth;
    m_nFoldedPosition = m_bFoldFirst ? 0 : extent - kSashWidth;
}

// Keeps room for the best size of both panes. With a length of 600 and best widths of 100 and 150
// the range is 100 to 446, so 50 becomes 100 and 500 becomes 446.
int wxSplitterWindowEx::AdjustSashPosition(int position) const {
    int low = m_nMinPosition, high = m_nMaxPosition;
    if (m_pFirst != nullptr && m_pSecond != nullptr) {
        const wxSize first = m_pFirst->GetBestSize(), second = m_pSecond->GetBestSize();
        low += m_bVertical ? first.x : first.y;
        high -= m_bVertical ? second.x : second.y;
    }
    // The panes do not both fit: the current position stays, and std::clamp, undefined for a
    // reversed range, is not reached.
    if (low > high) return m_nSashPosition;
    return std::clamp(position, low, high);
}

// At 600 wide with the sash at 200, the first pane gets 200 and the second 396, starting at 204.
// Folded to 0, the first gets no width and the second 596. Folding does not touch m_nSashPosition,
// so unfolding brings it back.
void wxSplitterWindowEx::SizeWindows() {
    if (m_pFirst == nullptr || m_pSecond == nullptr) return;
    // A pane that has since moved to another parent is no longer this splitter's to size.
    if (m_pFirst->GetParent() != this || m_pSecond->GetParent() != this) return;
    const int p = m_bFolded ? m_nFoldedPosition : m_nSashPosition;
    const wxSize client = GetClientSize();
    // A window not laid out yet has no room: no pane gets a negative size.
    auto room = [](int n) { return std::max(n, 0); };
    if (m_bVertical) {
        m_pFirst->SetSize(0, 0, room(p), room(client.y));
        m_pSecond->SetSize(p + kSashWidth, 0, room(client.x - p - kSashWidth), room(client.y));
    } else {
        m_pFirst->SetSize(0, 0, room(client.x), room(p));
        m_pSecond->SetSize(0, p + kSashWidth, room(client.x), room(client.y - p - kSashWidth));
    }
}

// The clamped position replaces the stored one: a sash pushed back by a small window does not
// return when the window grows.
void wxSplitterWindowEx::OnSize(wxSizeEvent& /*event*/) {
    UpdateLimits();
    m_nSashPosition = AdjustSashPosition(m_nSashPosition);
    SizeWindows();
}

void wxSplitterWindowEx::OnEraseBackground(wxEraseEvent& /*event*/) {}

void wxSplitterWindowEx::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(161, 199, 249)));
    dc.DrawRectangle(GetClientRect());
}

int wxSplitterWindowEx::MouseCoordinate(const wxMouseEvent& event) const {
    return m_bVertical ? event.GetX() : event.GetY();
}

// Outside a drag the events come from the sash, since the panes receive their own. A double click
// arrives as down, up, double click, up: the first pair is a short drag, then Fold runs, and the
// last up finds no drag to end.
void wxSplitterWindowEx::OnMouseEvent(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const int coordinate = MouseCoordinate(event);
    if (type == wxEVT_LEAVE_WINDOW) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
    } else if (type == wxEVT_MOTION) {
        SetCursor(m_bFolded ? m_foldCursor : m_sashCursor);
        if (event.LeftIsDown() && m_bDragging) {
            // Takes the old line away before the new one is shown. At the first move of a drag
            // there is no line yet, so this call shows one at the start and the next call moves
            // it.
            DrawSashTracker(Tracker().position);
            DrawSashTracker(coordinate);
            Tracker().position = coordinate;
        }
    } else if (type == wxEVT_LEFT_DOWN) {
        if (m_bFolded) {
            Fold(false, true);
        } else if (!m_bDragging) {
            // With the capture, moves and the release arrive even when the pointer is over a pane
            // or outside the window.
            CaptureMouse();
            m_bDragging = true;
            Tracker().position = AdjustSashPosition(coordinate);
        }
    } else if (type == wxEVT_LEFT_UP) {
        if (m_bDragging) {
            EndDrag();
            m_nSashPosition = AdjustSashPosition(coordinate);
            SizeWindows();
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        Fold(true, true);
    }
}

void wxSplitterWindowEx::EndDrag() {
    if (HasCapture()) ReleaseMouse();
    m_bDragging = false;
    // What the drag drew goes with it.
    HideTracker();
}

// The capture is already gone, so ReleaseMouse is not called. The drag is dropped and the sash
// keeps its position.
void wxSplitterWindowEx::OnCaptureLost(wxMouseCaptureLostEvent& /*event*/) {
    if (m_bDragging) {
        m_bDragging = false;
        HideTracker();
    }
}

// The event is queued and wxQueueEvent takes ownership of it, so handlers run later, with the
// panes already sized.
bool wxSplitterWindowEx::Fold(bool fold, bool notify) {
    if (fold == m_bFolded) return false;
    m_bFolded = fold;
    SizeWindows();
    if (notify) {
        auto* event = new wxCommandEvent(wxEVT_SPLITTER_FOLD_CHANGED, GetId());
        event->SetEventObject(this);
        event->SetInt(fold ? 1 : 0);
        wxQueueEvent(GetEventHandler(), event);
    }
    return true;
}

void wxSplitterWindowEx::DrawSashTracker(int position) {
    const int p = AdjustSashPosition(position);
    const wxRect client = GetClientRect();
    wxPoint from, to;
    if (m_bVertical) {
        from = wxPoint(p, client.y);
        to = wxPoint(p, client.y + client.height - 1);
    } else {
        from = wxPoint(client.x, p);
        to = wxPoint(client.x + client.width - 1, p);
    }
    from = ClientToScreen(from);
    to = ClientToScreen(to);
    const wxRect line(from, wxSize(to.x - from.x + 1, to.y - from.y + 1));
    SashTracker& tracker = Tracker();
    // A second drawing of the same line takes it away, as inverting twice would.
    if (tracker.shown && tracker.rect == line) {
        tracker.line->Hide();
        tracker.shown = false;
        return;
    }
    if (tracker.line == nullptr) {
        tracker.line = new wxPopupWindow(wxGetTopLevelParent(this), wxBORDER_NONE);
        tracker.line->SetBackgroundColour(*wxBLACK);
    }
    tracker.line->SetSize(line);
    tracker.line->Show(true);
    tracker.line->Raise();
    tracker.rect = line;
    tracker.shown = true;
}

wxWindow* wxSplitterWindowEx::GetTrackerWindow() {
    const SashTracker& tracker = Tracker();
    return tracker.shown ? tracker.line : nullptr;
}

// Adds along the split and takes the larger across it: panes of 100x50 and 150x80 need 254x80 side
// by side, or 150x134 one above the other.
wxSize wxSplitterWindowEx::DoGetBestSize() const {
    if (m_pFirst == nullptr || m_pSecond == nullptr) return wxSize(0, 0);
    const wxSize first = m_pFirst->GetEffectiveMinSize(), second = m_pSecond->GetEffectiveMinSize();
    if (m_bVertical) return wxSize(first.x + second.x + kSashWidth, std::max(first.y, second.y));
    return wxSize(std::max(first.x, second.x), first.y + second.y + kSashWidth);
}
