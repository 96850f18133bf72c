#include "controls/slider_button.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "controls/skin_pictures.h"
#include "controls/slider_events.h"
#include "controls/slider_line.h"

namespace {
constexpr int kImmediateEventMs = 150;
constexpr int kTrailingEventMs = 300;
}  // namespace

SliderButton::SliderButton(int kind, const wxBitmap& bitmap) : m_nKind(kind) {
    const wxBitmap image = bitmap.IsOk() ? bitmap : LoadSliderImage("sliderblock_t.png");
    m_normal = m_pressed = m_disabled = image;
}

SliderButton::SliderButton(wxWindow* parent, int kind, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style)
    : m_nKind(kind) {
    m_normal = m_pressed = m_disabled = LoadSliderImage("sliderblock_t.png");
    if (!Create(parent, id, pos, size, style)) wxFAIL_MSG("Create(parent, id, pos, size, style)");
}

bool SliderButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style) {
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    Init();
    return true;
}

SliderButton::~SliderButton() {
    if (HasCapture()) ReleaseMouse();
}

void SliderButton::Init() {
    m_pTimer = std::make_unique<SliderTimer>(this, ID_SLIDER_MARKER_PRESSED);
    m_stopWatch.Restart();
    TakeImageSize(m_normal);
    Bind(wxEVT_LEFT_DOWN, &SliderButton::OnLeftDown, this);
    // A press soon after the last release is a double click to the toolkit.
    Bind(wxEVT_LEFT_DCLICK, &SliderButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &SliderButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &SliderButton::OnMotion, this);
    Bind(wxEVT_SIZE, &SliderButton::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &SliderButton::OnEraseBackground, this);
    Bind(wxEVT_PAINT, &SliderButton::OnPaint, this);
    Bind(wxEVT_TIMER, &SliderButton::OnTimer, this, ID_SLIDER_MARKER_PRESSED);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &SliderButton::OnCaptureLost, this);
}

void SliderButton::TakeImageSize(const wxBitmap& image) {
    if (!image.IsOk()) return;
    const wxSize size(image.GetWidth(), image.GetHeight());
    if (GetSize() != size) SetSize(size);
}

void SliderButton::SetNormalImage(const wxBitmap& image) {
    m_normal = image;
    if (!image.IsOk() || !GetHandle()) return;
    TakeImageSize(image);
    Refresh();
    Update();
}

void SliderButton::SetPressedImage(const wxBitmap& image) {
    m_pressed = image;
    if (!image.IsOk() || !GetHandle()) return;
    TakeImageSize(image);
    Refresh();
    Update();
}

const wxBitmap& SliderButton::GetCurrentImage() const {
    if (!IsEnabled()) return m_disabled;
    return m_bPressed ? m_pressed : m_normal;
}

void SliderButton::OnLeftDown(wxMouseEvent&) {
    m_bPressed = true;
    m_lastMouse = wxGetMousePosition();
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void SliderButton::OnMotion(wxMouseEvent& event) {
    if (!m_bPressed) return;
    if (!event.LeftIsDown()) {
        Release(false);
        return;
    }
    if (!HasCapture()) CaptureMouse();
    const wxPoint mouse = wxGetMousePosition();
    const wxRect screen = GetScreenRect();
    const int anchor = GetAnchorX();
    // Motion beyond the edge the thumb is held at is not gathered up: moving back
    // starts to count once the mouse is over the thumb again.
    if ((m_bHeldRight && mouse.x >= screen.GetRight() + 1) ||
        (m_bHeldLeft && mouse.x <= screen.GetLeft())) {
        m_lastMouse = mouse;
    }
    int x = mouse.x - m_lastMouse.x + anchor;
    if (m_nKind == kSliderKindThumb) {
        m_bHeldLeft = m_bHeldRight = false;
        if (x <= m_nLeftLimit) {
            x = m_nLeftLimit;
            m_bHeldLeft = true;
        } else if (x >= m_nRightLimit) {
            x = m_nRightLimit;
            m_bHeldRight = true;
        }
    }
    m_lastMouse = mouse;
    if (m_pAction) m_pAction->OnThumbMoved(wxPoint(x, 0));
    if (m_pLine && m_pLine->GetValue() >= m_pLine->GetMaximum()) {
        m_pLine->SetPixelPosition(m_pLine->GetSize().GetWidth() - 2);
        int right = m_pLine->GetPosition().x + m_pLine->GetSize().GetWidth();
        if (m_pLine->IsThumbMode()) right = right - GetSize().GetWidth() + 1;
        MoveAnchoredX(right);
    } else {
        MoveAnchoredX(x);
    }
    if (m_stopWatch.ElapsedMs() <= kImmediateEventMs && HasCapture()) {
        m_pTimer->StartOnceVia(kTrailingEventMs);
    } else {
        PostSliderEvent(GetParent(), ID_SLIDER_VALUE_CHANGED, 1);
        m_bSentDuringDrag = true;
        m_stopWatch.Restart();
    }
}

void SliderButton::OnLeftUp(wxMouseEvent&) {
    if (m_bPressed) Release(true);
}

void SliderButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is taken again at the next motion while the button is held.
}

void SliderButton::Release(bool buttonUp) {
    m_bPressed = false;
    m_bHeldLeft = m_bHeldRight = false;
    if (buttonUp) m_pTimer->StopVia();
    if (m_bSentDuringDrag) {
        PostSliderEvent(GetParent(), ID_SLIDER_VALUE_CHANGED, 0);
        m_bSentDuringDrag = false;
    }
    if (HasCapture()) ReleaseMouse();
    Refresh();
}

void SliderButton::DoEnable(bool enable) {
    wxPanel::DoEnable(enable);
    if (!enable) LetGo();
}

void SliderButton::LetGo() {
    if (m_bPressed) Release(true);
}

void SliderButton::OnTimer(wxTimerEvent&) {
    PostSliderEvent(GetParent(), ID_SLIDER_VALUE_CHANGED, 1);
}

void SliderButton::OnSize(wxSizeEvent& event) {
    if (m_normal.IsOk() && event.GetSize().GetHeight() != m_normal.GetHeight())
        TakeImageSize(m_normal);
}

void SliderButton::Draw(wxDC& dc) {
    const wxBitmap& image = GetCurrentImage();
    if (!image.IsOk()) return;
    TakeImageSize(image);
    wxBitmap offscreen(image.GetWidth(), image.GetHeight());
    {
        wxMemoryDC memory(offscreen);
        memory.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK));
        memory.Clear();
        memory.DrawBitmap(image, 0, 0, true);
    }
    dc.DrawBitmap(offscreen, 0, 0, false);
}

void SliderButton::OnEraseBackground(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) {
        Draw(*dc);
    } else {
        wxClientDC client(this);
        Draw(client);
    }
}

void SliderButton::OnPaint(wxPaintEvent& event) {
    // The picture is drawn with the background (OnEraseBackground); GTK ends the paint
    // without a paint DC.
    event.Skip();
}
