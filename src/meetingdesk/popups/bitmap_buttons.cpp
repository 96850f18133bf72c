/*
 * Makes push and toggle buttons whose looks are cut from one strip of frames lying side by side.
 * CutImageStrip fills a button's image list and GiveFrames hands the frames to the native button.
 * The toggle button goes further: it binds its own paint and mouse handlers, flips its value on
 * the press, sends the toggle event and draws the frame numbered by m_nState. A strip can be given
 * to Create or later to SetImages.
 */
#include "bitmap_buttons.h"

#include <wx/dcbuffer.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxBitmapButtonEx, wxBitmapButton);
wxIMPLEMENT_DYNAMIC_CLASS(wxBitmapToggleButtonEx, wxBitmapToggleButton);

// The strip's width is divided by `count`, and wxImageList::Add chops the wide bitmap into frames
// of that width: 100 pixels and 4 give frames of 25. The division rounds down, so 102 pixels also
// give 25 and the last 2 belong to no frame. An invalid strip, a count below 1 or a strip narrower
// than `count` pixels returns before `frames` is touched.
bool CutImageStrip(const wxBitmap& strip, int count, wxImageList& frames) {
    if (!strip.IsOk() || count <= 0) return false;
    const int width = strip.GetWidth() / count;
    if (width <= 0) return false;
    frames.Create(width, strip.GetHeight(), false, 1);
    frames.Add(strip);
    return frames.GetImageCount() > 0;
}

namespace {

// Frames 0 to 3 as the normal, pressed, hover and disabled pictures.
template <typename Button>
void GiveFrames(Button& button, const wxImageList& frames) {
    const int count = frames.GetImageCount();
    // A short strip falls back on frame 0: with two frames, pressed gets frame 1 while hover and
    // disabled get frame 0. The list must not be empty, which both SetImages methods check first.
    auto frame = [&](int n) { return frames.GetBitmap(n < count ? n : 0); };
    button.SetBitmapLabel(frame(0));
    button.SetBitmapPressed(frame(1));
    button.SetBitmapCurrent(frame(2));
    button.SetBitmapDisabled(frame(3));
}

// wxWindow::IsEnabled is already false when a parent is disabled, so no walk up the parents is
// needed.
bool IsEnabledWithParents(const wxWindow* window) { return window->IsEnabled(); }

}  // namespace

wxBitmapButtonEx::wxBitmapButtonEx(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const wxValidator& validator, const wxString& name) {
    // Called outside the assertion, whose condition is not evaluated where assertions are compiled
    // out; inside it, no button would be made there.
    const bool created = Create(parent, id, bitmap, pos, size, style, validator, name);
    wxASSERT_MSG(created, "Create(parent, id, bmp, pos, size, style, validator, name)");
    (void)created;
}

bool wxBitmapButtonEx::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                              const wxPoint& pos, const wxSize& size, long style,
                              const wxValidator& validator, const wxString& name) {
    // Made without a picture, since the whole uncut strip would otherwise become the label.
    if (!wxBitmapButton::Create(parent, id, wxNullBitmap, pos, size, style, validator, name)) {
        wxFAIL_MSG(
            "wxBitmapButton::Create(parent, id, wxNullBitmap, pos, size, style, validator, name)");
        return false;
    }
    // A strip given here is cut into four. For another count, pass an invalid bitmap and call
    // SetImages afterwards.
    if (bitmap.IsOk()) SetImages(bitmap, 4);
    return true;
}

bool wxBitmapButtonEx::SetImages(const wxBitmap& bitmap, int count) {
    wxCHECK_MSG(bitmap.IsOk(), false, "bmp.IsOk()");
    m_iFrames = 0;
    // wxCHECK_MSG evaluates its condition in every build, so the cut happens even where assertions
    // are off; it could not move into a wxASSERT.
    wxCHECK_MSG(CutImageStrip(bitmap, count, m_Images), false, "m_Images.GetImageCount()");
    m_iFrames = m_Images.GetImageCount();
    GiveFrames(*this, m_Images);
    return true;
}

wxBitmapToggleButtonEx::wxBitmapToggleButtonEx(wxWindow* parent, wxWindowID id,
                                               const wxBitmap& bitmap, const wxPoint& pos,
                                               const wxSize& size, long style,
                                               const wxValidator& validator, const wxString& name) {
    const bool created = Create(parent, id, bitmap, pos, size, style, validator, name);
    wxASSERT_MSG(created, "Create(parent, id, bmp, pos, size, style, validator, name)");
    (void)created;
}

bool wxBitmapToggleButtonEx::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                    const wxPoint& pos, const wxSize& size, long style,
                                    const wxValidator& validator, const wxString& name) {
    m_nState = kNormal;
    // The native toggle button needs a picture to be made; a blank one of the
    // button's size stands in until the strip is given.
    const wxSize blankSize(size.x > 0 ? size.x : 16, size.y > 0 ? size.y : 16);
    if (!wxBitmapToggleButton::Create(parent, id, wxBitmap(blankSize), pos, size, style, validator,
                                      name)) {
        wxFAIL_MSG(
            "wxToggleButton::Create(parent, id, wxEmptyString, pos, size, style, validator, name)");
        return false;
    }
#ifdef __WXGTK3__
    // The button paints its frames itself: the theme's padding and border
    // would only ask for more room than the frame, which GTK complains of
    // whenever the button is laid out at the frame's own size. Without the
    // theme's transition too: it would take the padding from the theme's
    // down to none over a fifth of a second, and a button laid out meanwhile
    // is narrower than its padding.
    GTKApplyCssStyle(
        "* { padding: 0; border-width: 0; min-width: 0; min-height: 0; transition: none; }");
#endif
    if (bitmap.IsOk()) SetImages(bitmap, 4);
    Bind(wxEVT_ERASE_BACKGROUND, &wxBitmapToggleButtonEx::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &wxBitmapToggleButtonEx::OnPaint, this);
    Bind(wxEVT_MOTION, &wxBitmapToggleButtonEx::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &wxBitmapToggleButtonEx::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &wxBitmapToggleButtonEx::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &wxBitmapToggleButtonEx::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &wxBitmapToggleButtonEx::OnMouse, this);
    return true;
}

bool wxBitmapToggleButtonEx::SetImages(const wxBitmap& bitmap, int count) {
    wxCHECK_MSG(bitmap.IsOk(), false, "bmp.IsOk()");
    // Stays zero until the new frames are in, so that DoDrawImage draws nothing if the cut fails,
    // whatever m_Images then holds. An invalid bitmap has already returned above and leaves the
    // current frames in use.
    m_iFrames = 0;
    wxCHECK_MSG(CutImageStrip(bitmap, count, m_Images), false, "m_Images.GetImageCount()");
    m_iFrames = m_Images.GetImageCount();
    GiveFrames(*this, m_Images);
    return true;
}

// Sets the value from code. SetValue sends no wxEVT_TOGGLEBUTTON, so handlers of that event hear
// only of presses, through OnMouse. A button disabled by itself or through a parent keeps its
// value.
void wxBitmapToggleButtonEx::SetToggleState(bool on) {
    if (!IsEnabledWithParents(this) || GetValue() == on) return;
    SetValue(on);
    m_nState = on ? kPressed : kNormal;
    Refresh();
}

bool wxBitmapToggleButtonEx::Enable(bool enable) {
    // kNormal is provisional even for a button that is on: OnPaint takes the state from the value
    // again once the button is enabled. kDisabled lasts, because OnPaint leaves m_nState alone
    // until then.
    m_nState = enable ? kNormal : kDisabled;
    return wxBitmapToggleButton::Enable(enable);
}

void wxBitmapToggleButtonEx::DoDrawImage(wxDC& dc, const wxPoint& offset) {
    // m_nState doubles as the frame number. A state past the last frame draws nothing, without the
    // fallback to frame 0 that GiveFrames has.
    if (m_iFrames <= 0 || m_nState >= m_iFrames) return;
    m_Images.Draw(m_nState, dc, m_nState == kPressed ? offset.x : 0,
                  m_nState == kPressed ? offset.y : 0, wxIMAGELIST_DRAW_NORMAL);
}

void wxBitmapToggleButtonEx::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    // The value decides here, so a SetValue made elsewhere shows at the next paint even if
    // m_nState was not updated with it.
    if (IsEnabledWithParents(this)) m_nState = GetValue() ? kPressed : kNormal;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    // The background goes in first, so that it shows through transparent parts of the frame and
    // where no frame is drawn.
    dc.DrawRectangle(GetClientRect());
    DoDrawImage(dc, wxPoint(0, 0));
}

// The value flips on the press itself; the native button never sees the press,
// so it does not flip a second time.
void wxBitmapToggleButtonEx::OnMouse(wxMouseEvent& event) {
    if (!IsEnabledWithParents(this)) return;
    const bool inside = GetClientRect().Contains(event.GetPosition());
    const bool on = GetValue();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW) {
        m_nState = on ? kPressed : kNormal;
    } else if (type == wxEVT_MOTION || type == wxEVT_LEFT_UP) {
        m_nState = on ? kPressed : (inside ? kHover : kNormal);
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // A quick second press arrives as a double click instead of a second left-down, so both
        // flip the value: from off, two fast presses go to on and back to off. Without the double
        // click the second press would be lost.
        const bool now = !on;
        SetValue(now);
        m_nState = now ? kPressed : (inside ? kHover : kNormal);
        Refresh();
        wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, GetId());
        toggled.SetEventObject(this);
        toggled.SetInt(now ? 1 : 0);
        // Sent after the value, state and repaint are settled, and nothing is changed afterwards,
        // so a handler has the last word: if it calls SetToggleState(false) to refuse a press, the
        // button stays off.
        GetEventHandler()->ProcessEvent(toggled);
        return;
    }
    Refresh();
}
