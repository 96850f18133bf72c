/*
 * Builds and drives a pane made of a black render window over a toolbar. Create makes the panel's
 * own window first and the two children after it; until then the child pointers are null and the
 * forwarding methods do nothing. Calls from the playback side go to the toolbar or the render
 * window, and ShowPlaying goes to both. The second panel class only paints a fixed text.
 */
#include "app/small_video_panel.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "playback/video_render_wnd.h"

namespace {

// Sunken children from the sixth Windows version on and everywhere else.
long ChildStyle() {
#ifdef __WXMSW__
    int major = 0;
    // The family it answers is not used, only the version written through `major`.
    (void)wxGetOsVersion(&major);
    // Older Windows versions get no sunken border; both children are given the same style.
    if (major < 6) return wxTAB_TRAVERSAL;
#endif
    return wxTAB_TRAVERSAL | wxBORDER_SUNKEN;
}

}  // namespace

// The counter is shared by all panes and never goes back, so render window ids are not reused: the
// first pane gets 10501, the second 10502.
int wxSmallVideoPanel::s_nNextRenderId = wxSmallVideoPanel::kFirstRenderWindowId;

wxIMPLEMENT_DYNAMIC_CLASS(wxSmallVideoPanel, wxPanel);

wxBEGIN_EVENT_TABLE(wxSmallVideoPanel, wxPanel)
    EVT_INIT_DIALOG(wxSmallVideoPanel::OnInitSkip)
    EVT_WINDOW_CREATE(wxSmallVideoPanel::OnCreateSkip)
    EVT_WINDOW_DESTROY(wxSmallVideoPanel::OnDestroySkip)
    EVT_SIZE(wxSmallVideoPanel::OnSizeSkip)
    EVT_PAINT(wxSmallVideoPanel::OnPaint)
wxEND_EVENT_TABLE()

wxSmallVideoPanel::wxSmallVideoPanel() = default;

wxSmallVideoPanel::wxSmallVideoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style) {
    // A constructor cannot return the failure, so it is only asserted; the object then remains
    // without children.
    if (!Create(parent, id, pos, size, style)) wxFAIL_MSG("Create(parent, id, pos, size, style)");
}

bool wxSmallVideoPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style) {
    if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
    // No erase handler: the theme's background, without an erase event for every paint
    // of the slider inside (see LumoraPlayerFrame's constructor).
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    // The children need an existing parent window, so they are made only after the base class has
    // succeeded.
    CreateControls();
    return true;
}

void wxSmallVideoPanel::CreateControls() {
    const long style = ChildStyle();
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    // The panel owns the sizer from here on; m_pSizer is only a borrowed pointer for later
    // layouts.
    SetSizer(m_pSizer);
    m_pRenderWnd =
        new VideoRenderWnd(this, s_nNextRenderId++, wxDefaultPosition, wxDefaultSize, style);
    // Proportion 1 gives the render window all height left over, while the toolbar below, with 0,
    // keeps its own.
    m_pSizer->Add(m_pRenderWnd, 1, wxEXPAND | wxALL, 0);
    m_pRenderWnd->SetBackgroundColour(wxColour(0, 0, 0, 255));
    m_pToolBar = new PlayerToolBar(this, kToolBarId, wxDefaultPosition,
                                   wxSize(-1, PlayerToolBar::kHeight), style);
    m_pSizer->Add(m_pToolBar, 0, wxEXPAND | wxALL, 0);
}

void wxSmallVideoPanel::OnPaint(wxPaintEvent& event) {
    // Nothing of the panel's own is drawn (see LumoraPlayerFrame::OnPaint).
    event.Skip();
}

void wxSmallVideoPanel::ShowToolBar(bool show) {
    if (!m_pToolBar) return;
    if (show) {
        m_pToolBar->Show();
        // Runs the update handlers at once, so the buttons are current when the bar appears
        // instead of after the next idle pass.
        m_pToolBar->UpdateWindowUI();
    } else {
        m_pToolBar->Hide();
    }
    // A sizer skips hidden items, so this new layout hands the bar's height to the render window,
    // or takes it back.
    if (m_pSizer) m_pSizer->Layout();
}

// The pixel format is ignored. The size is remembered only when there is a render window to
// receive it, so the stored value matches what that window was given.
void wxSmallVideoPanel::SetVideoSize(int width, int height, int) {
    if (!m_pRenderWnd) return;
    m_lastVideoSize = wxSize(width, height);
    m_pRenderWnd->OnVideoSize(width, height);
}
void wxSmallVideoPanel::SetSliderRange(double low, double high) {
    if (m_pToolBar) m_pToolBar->SetSliderRange(low, high);
}
void wxSmallVideoPanel::SetPosition(double seconds, bool normalPlaying, bool lastPicture) {
    if (m_pToolBar) m_pToolBar->SetPosition(seconds, normalPlaying, lastPicture);
}
void wxSmallVideoPanel::SetTimeText(const wxString& text) {
    if (m_pToolBar) m_pToolBar->SetTimeText(text);
}
void wxSmallVideoPanel::ShowPlaying() {
    if (m_pToolBar) m_pToolBar->ShowPlaying();
    // False only without a renderer, and then there is nothing to show.
    if (m_pRenderWnd) (void)m_pRenderWnd->SetRendererOption(true);
}
void wxSmallVideoPanel::ShowPaused() {
    if (m_pToolBar) m_pToolBar->ShowPaused();
}
void wxSmallVideoPanel::ShowStopped() {
    if (m_pToolBar) m_pToolBar->ShowStopped();
}
void wxSmallVideoPanel::TogglePlayImages() {
    if (m_pToolBar) m_pToolBar->TogglePlayImages();
}
void wxSmallVideoPanel::EnableNextScene(bool enable) {
    if (m_pToolBar) m_pToolBar->EnableNextScene(enable);
}
void wxSmallVideoPanel::EnablePreviousScene(bool enable) {
    if (m_pToolBar) m_pToolBar->EnablePreviousScene(enable);
}
void wxSmallVideoPanel::SetVolume(int percent) {
    if (m_pToolBar) m_pToolBar->SetVolume(percent);
}
void wxSmallVideoPanel::ShowPicture(const wxString& path) {
    if (m_pRenderWnd) m_pRenderWnd->ShowPicture(path);
}
void wxSmallVideoPanel::RefreshPane() {
    // The sizer is made in CreateControls, so its presence shows that the pane was built.
    if (m_pSizer) Refresh(true);
}
void wxSmallVideoPanel::SetRendererOption(int option) {
    // False only without a renderer, and then there is nothing to show.
    if (m_pRenderWnd) (void)m_pRenderWnd->SetRendererOption(option != 0);
}
void wxSmallVideoPanel::RepaintVideo() {
    // Passing false repaints without erasing the background first, which would flicker between
    // pictures.
    if (m_pRenderWnd) m_pRenderWnd->Refresh(false);
}

VideoPanel::VideoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
    Bind(wxEVT_INIT_DIALOG, &VideoPanel::OnSkip, this);
    Bind(wxEVT_PAINT, &VideoPanel::OnPaint, this);
    Bind(wxEVT_SIZE, &VideoPanel::OnSkip, this);
}

VideoPanel::~VideoPanel() {
    // Each Unbind names the same event, method and object as its Bind in the constructor; a
    // binding added there needs its counterpart here.
    Unbind(wxEVT_INIT_DIALOG, &VideoPanel::OnSkip, this);
    Unbind(wxEVT_PAINT, &VideoPanel::OnPaint, this);
    Unbind(wxEVT_SIZE, &VideoPanel::OnSkip, this);
}

void VideoPanel::OnPaint(wxPaintEvent&) {
    const wxRect client = GetClientRect();
    // A paint handler must create a wxPaintDC, or Windows keeps sending paint events for the same
    // area.
    wxPaintDC dc(this);
    dc.SetTextForeground(*wxRED);
    // The point is the text's top left corner, so in a 200 by 100 client area the text starts at
    // 100, 50 and is not centred.
    dc.DrawText("This is Video Panel!", client.width / 2, client.height / 2);
}
