/*
 * Docks the meeting room into a strip at the left screen edge while the desktop is shared.
 * wxAppBar takes the frame's menu bar and status bar, hosts one of several layout views, and tells
 * the frame about dismissal, strip changes and full-screen applications through EVT_FRAME_APP_BAR.
 * wxTipWnd asks for consent and passes the answer on to its parent. The two wxAniWindow classes
 * run small state machines from OnAniTimer, counting down and then sliding until 2 pixels are
 * left. The menu bar and status bar are shared by frame and bar, so Show(true) and Show(false)
 * must pair up, with m_bBorrowed recording who holds them.
 */
#include "frame/app_bar.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>

#include "frame/side_panel/control_panel.h"
#include "popups/bitmap_buttons.h"
#include "popups/layout_views.h"
#include "logic/frame_model.h"
#include "popups/program_folder.h"
#include "video_panel/video_panel.h"

// Last: the X headers' macros would clash with the names above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

constexpr long kBarStyle =
    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP;
constexpr long kTipStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxSTAY_ON_TOP;
// Without a window manager's frame: a parked window leaves exactly its own
// 2 pixels on the screen, not the frame's border and title around it.
constexpr long kSlidingStyle = wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxBORDER_NONE;
constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxBORDER_NONE;
constexpr int kAniPeriodMs = 100;
// Subtracted from the countdowns on each timer call, so it has to equal kAniPeriodMs for the
// delays to count in milliseconds: 10000 lasts 100 calls.
constexpr int kAniTick = 100;
constexpr int kBarWidth = 300;
constexpr int kBarMargin = 100;   // the screen width the bar leaves at least
constexpr int kTitleHeight = 32;  // a video window's title above its 4:3 picture
constexpr int kNoticeShownMs = 10000;

// The work area of the primary display.
wxRect DisplayWorkArea() { return wxDisplay(0u).GetClientArea(); }
wxRect DisplayScreen() { return wxDisplay(0u).GetGeometry(); }

// The menus of a bar narrower than their row shorten their titles with an
// ellipsis (GTK lays a menu bar out no narrower than its titles side by
// side); given back to the frame, the titles are whole again.
void ShortenMenuTitle(GtkWidget* item, bool shorten) {
    // A menu item without a plain label as its child, such as one holding an icon box, is left as
    // it is.
    GtkWidget* label = GTK_IS_BIN(item) ? gtk_bin_get_child(GTK_BIN(item)) : nullptr;
    if (label != nullptr && GTK_IS_LABEL(label))
        gtk_label_set_ellipsize(GTK_LABEL(label),
                                shorten ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
}

// The parameters follow GtkMenuShell's "insert" signal; GTK calls this through a cast pointer, so
// the list must not change on its own.
void OnMenuTitleInserted(GtkMenuShell* /*bar*/, GtkWidget* item, gint /*position*/,
                         gpointer /*data*/) {
    ShortenMenuTitle(item, true);
}

void ShortenMenuTitles(wxMenuBar* menuBar, bool shorten) {
    GtkWidget* bar = menuBar != nullptr ? menuBar->GetHandle() : nullptr;
    if (bar == nullptr || !GTK_IS_MENU_SHELL(bar)) return;
    // GTK hands over a new list whose items still belong to the menu bar, so only the list is
    // freed below.
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* item = items; item != nullptr; item = item->next)
        ShortenMenuTitle(GTK_WIDGET(item->data), shorten);
    g_list_free(items);
    // A menu the frame adds while the bar holds the menus is shortened too.
    g_signal_handlers_disconnect_by_func(bar, reinterpret_cast<gpointer>(OnMenuTitleInserted),
                                         nullptr);
    // The disconnect above runs on both paths: repeated shortening leaves one handler connected,
    // and restoring leaves none, so menus the frame adds later keep whole titles.
    if (shorten) g_signal_connect(bar, "insert", G_CALLBACK(OnMenuTitleInserted), nullptr);
}

// The ids whose width GetAppBarSize works out from the screen height, and whose views
// OnSwitchBtnCall expects to be a wxAppSwitchView. A new switching view has to be added in all
// three places.
bool IsSwitchView(int id) { return id == 10302 || id == 10304 || id == 10313; }
// The layouts for which wxFloatControlPanel shows itself. 10311 and 10312 have no entry in
// wxAppBar::m_Views, so GetView returns null for them and GetAppBarSize gives them width 0.
bool IsDockedLayout(int id) { return IsSwitchView(id) || id == 10311 || id == 10312; }

}  // namespace

// ---------------------------------------------------------------------------
// wxAppBar

wxAppBar::wxAppBar(wxFrame* frame, wxWindow* videoPanel, wxWindow* sidePanel, wxWindow* dataPanel,
                   wxMenuBar* menuBar, wxStatusBar* statusBar, const wxString& title) {
    if (frame == nullptr || videoPanel == nullptr || sidePanel == nullptr || menuBar == nullptr ||
        statusBar == nullptr) {
        wxFAIL_MSG("pVP&&pCP&&menubar&&statusbar");
        // m_pPanel stays null, so IsMade() is false and Show and SwitchView return without
        // touching the other members.
        return;
    }
    m_pDesktop = v7::platform::MakeDesktopBar();
    const v7::platform::BarRect area = m_pDesktop->WorkArea();
    // Fixed once here; SwitchView puts the bar back at this point each time it changes the width.
    m_ptAppBar = wxPoint(area.x, area.y);
    m_szDefAppBar = wxSize(kBarWidth, area.height);
    if (!wxFlyWindow::Create(frame, wxID_ANY, title, m_ptAppBar, m_szDefAppBar, kBarStyle,
                             "wxAppBar")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(parent, wxID_ANY, title, m_ptAppBar, m_szDefAppBar, "
            "(0x20000000|0x0800|0x1000|0x0004|0x8000), L\"wxAppBar\")");
        return;
    }
    m_pFrame = frame;
    m_pVideoPanel = videoPanel;
    m_pControlPanel = sidePanel;
    m_pDataPanel = dataPanel;
    m_pMenuBar = menuBar;
    // Both home frames are noted before anything is borrowed. Once the bar is shown, the menu
    // bar's frame and the status bar's parent are the bar itself and could no longer tell where to
    // return them.
    m_pMenuBarFrame = menuBar->GetFrame();
    m_pStatusBar = statusBar;
    m_pOldFrame2 = dynamic_cast<wxFrame*>(statusBar->GetParent());
    if (m_pOldFrame2 == nullptr) wxFAIL_MSG("m_pOldFrame2");
    // The same rows as kRows in AvailableHeight. GetAppBarSize looks here first, so a change to
    // one table has to be made in the other too.
    m_AvailHeight = {{600, 501}, {720, 621},  {768, 669},  {800, 701}, {864, 765},
                     {900, 801}, {1024, 915}, {1050, 941}, {1080, 971}};
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pPanel->SetSizer(m_pSizer);
    // The views are children of m_pPanel and share one sizer. A sizer gives hidden windows no
    // space, so with one view shown at a time that view fills the panel.
    auto add = [this](int id, wxWindow* view) {
        view->Hide();
        m_pSizer->Add(view, 1, wxEXPAND, 0);
        m_Views[id] = view;
    };
    add(10301, new wxApp1_S(m_pPanel, wxID_ANY, videoPanel, sidePanel, dataPanel));
    add(10302, new wxApp4_S(m_pPanel, wxID_ANY, videoPanel, sidePanel, dataPanel));
    add(10303, new wxApp0_S(m_pPanel, wxID_ANY, videoPanel, sidePanel, dataPanel));
    add(10304, new wxApp2_S(m_pPanel, wxID_ANY, videoPanel, sidePanel, dataPanel));
    add(10313, new wxApp3_S(m_pPanel, wxID_ANY, videoPanel, sidePanel, dataPanel));

    // A dock of the window manager: no caption to drag it by, kept out of
    // the other windows' way once its strip is reserved.
    GtkWidget* widget = GetHandle();
    if (widget != nullptr && GTK_IS_WINDOW(widget)) {
        gtk_window_set_type_hint(GTK_WINDOW(widget), GDK_WINDOW_TYPE_HINT_DOCK);
        // Makes sure the X window exists: before that XWindow() returns 0 and there would be no
        // window id to register.
        gtk_widget_realize(widget);
    }
    m_bRegistered = m_pDesktop->Register(XWindow());
    // Goes to the desktop directly, not through wxAppBar::Reserve, so the frame gets no event
    // while the bar is still being built.
    if (m_bRegistered) m_pDesktop->Reserve(0, 0);
    m_FullScreenWatch.SetOwner(this, kFullScreenWatchId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { WatchFullScreen(); }, kFullScreenWatchId);
    m_FullScreenWatch.Start(kFullScreenWatchMs, wxTIMER_CONTINUOUS);
}

wxAppBar::~wxAppBar() {
    m_FullScreenWatch.Stop();
    // Whatever was borrowed goes home before the bar's children go, unless
    // home is going too (then both go with the bar).
    if (m_bBorrowed && !(m_pFrame != nullptr && m_pFrame->IsBeingDeleted())) {
        ShortenMenuTitles(m_pMenuBar, false);
        SetMenuBar(nullptr);
        SetStatusBar(nullptr);
        if (m_pMenuBarFrame != nullptr) m_pMenuBarFrame->SetMenuBar(m_pMenuBar);
        if (m_pOldFrame2 != nullptr && m_pStatusBar != nullptr) {
            m_pStatusBar->Reparent(m_pOldFrame2);
            m_pOldFrame2->SetStatusBar(m_pStatusBar);
        }
    }
    if (m_pDesktop && m_bRegistered) m_pDesktop->Unregister();
}

// Returns 0 when there is no GTK widget, when it is not realized yet, or when GDK runs on a
// backend other than X11.
unsigned long wxAppBar::XWindow() {
    GtkWidget* widget = GetHandle();
    if (widget == nullptr) return 0;
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
    return static_cast<unsigned long>(gdk_x11_window_get_xid(window));
}

// Each table row equals what the rule gives, for example 768 - 99 = 669 and 1080 - 109 = 971; a
// height of 1200 is not listed and gives 1091. The result is not clamped: a height below 99 turns
// negative, which the minimum width in GetAppBarSize absorbs.
int wxAppBar::AvailableHeight(int screenHeight) {
    static const std::map<int, int> kRows = {{600, 501},  {720, 621},  {768, 669},
                                             {800, 701},  {864, 765},  {900, 801},
                                             {1024, 915}, {1050, 941}, {1080, 971}};
    const auto found = kRows.find(screenHeight);
    if (found != kRows.end()) return found->second;
    return screenHeight < 1024 ? screenHeight - 99 : screenHeight - 109;
}

// The width follows m_nCurView, not the window's present size. The switching views stack 4, 2 or 3
// cells of a title plus a 4:3 picture in the available height. On a 1920x1080 screen view 10304
// gets 971 / 2 = 485 per cell and (485 - 32) * 4 / 3 = 604 wide; view 10302 comes to 280 and is
// raised to 300. The screen limit is applied last, so it wins over the minimum: a 350 pixel screen
// gives 250. Before the first SwitchView the width is 0.
wxSize wxAppBar::GetAppBarSize() {
    if (!m_pDesktop) return wxSize();
    const v7::platform::BarRect screen = m_pDesktop->Screen();
    const int height = m_pDesktop->WorkArea().height;
    int width = 0;
    switch (m_nCurView) {
        case 10301:
        case 10303:
            width = kBarWidth;
            break;
        case 10302:
        case 10304:
        case 10313: {
            const int rows = m_nCurView == 10302 ? 4 : m_nCurView == 10304 ? 2 : 3;
            const auto found = m_AvailHeight.find(screen.height);
            const int avail =
                found != m_AvailHeight.end() ? found->second : AvailableHeight(screen.height);
            const int cell = avail / rows;
            int computed = (cell - kTitleHeight) * 4 / 3;
            computed = std::max(computed, kBarWidth);
            computed = std::min(computed, screen.width - kBarMargin);
            if (computed > 0) {
                width = computed;
            } else {
                wxFAIL_MSG("newwidth>0");
            }
            break;
        }
        default:
            break;
    }
    return wxSize(width, height);
}

// With view 10304 on a 1920x1080 screen and a taskbar 40 high, the result is x 604, width 1316,
// height 1040. While another application is full screen the bar has stepped aside, so the whole
// screen counts. Without a desktop object the rectangle is empty.
wxRect wxAppBar::GetShareRect() {
    if (!m_pDesktop) return wxRect();
    const v7::platform::BarRect screen = m_pDesktop->Screen();
    if (m_bFullScreenApp) return wxRect(0, 0, screen.width, screen.height);
    const int barWidth = GetAppBarSize().x;
    return wxRect(barWidth, 0, screen.width - barWidth,
                  screen.height - m_pDesktop->TaskbarHeight());
}

void wxAppBar::Send(int kind, long value) {
    if (m_pFrame == nullptr) return;
    wxCommandEvent event(EVT_FRAME_APP_BAR, GetId());
    event.SetEventObject(this);
    event.SetInt(kind);
    event.SetExtraLong(value);
    // Handlers run before this returns, so a frame that resizes the bar in its handler re-enters
    // DoSetSize and Reserve.
    m_pFrame->GetEventHandler()->ProcessEvent(event);
}

void wxAppBar::Reserve(int width, int height) {
    if (!m_pDesktop || !m_bRegistered) return;
    if (m_pDesktop->Reserve(width, height)) Send(kReservedSpaceChanged, 0);
}

// Sizes set while the base class is still creating the window pass straight through, because
// m_pPanel does not exist yet. A dimension given as -1 keeps its present value in the reservation:
// width 604 with height -1 reserves 604 by the current height.
void wxAppBar::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    // A size given (not a move alone) is reserved first.
    if (IsMade() && (width >= 0 || height >= 0)) {
        const wxSize now = GetSize();
        Reserve(width >= 0 ? width : now.x, height >= 0 ? height : now.y);
    }
    wxFlyWindow::DoSetSize(x, y, width, height, sizeFlags);
}

bool wxAppBar::Show(bool show) {
    if (!IsMade()) return false;
    if (show) {
        if (m_pFrame != nullptr) SetTitle(m_pFrame->GetTitle());
        // A second Show(true) skips the borrowing but still lays out the panel and renews the
        // reservation.
        if (!m_bBorrowed) {
            // A wxMenuBar can be attached to one frame at a time, so the owner lets go before the
            // bar takes it; the way back below keeps the same order.
            if (m_pMenuBarFrame != nullptr) m_pMenuBarFrame->SetMenuBar(nullptr);
            SetMenuBar(m_pMenuBar);
            ShortenMenuTitles(m_pMenuBar, true);
            if (m_pOldFrame2 != nullptr) m_pOldFrame2->SetStatusBar(nullptr);
            m_pStatusBar->Reparent(this);
            SetStatusBar(m_pStatusBar);
            m_bBorrowed = true;
        }
        // Comes after the two bars have moved in, since they take their space out of the client
        // area.
        m_pPanel->SetSize(GetClientSize());
        const bool shown = wxFlyWindow::Show(true);
        const wxSize size = GetAppBarSize();
        Reserve(size.x, size.y);
        return shown;
    }
    // A width of 0 frees the strip while the window still exists on the screen. The wait at the
    // end blocks the GUI thread, and it is spent even when the bar was already hidden.
    Reserve(0, GetSize().y);
    const bool hidden = wxFlyWindow::Show(false);
    if (m_bBorrowed) {
        // Also disconnects the insert handler, which would otherwise go on shortening menus added
        // after the frame has its menu bar back.
        ShortenMenuTitles(m_pMenuBar, false);
        SetMenuBar(nullptr);
        SetStatusBar(nullptr);
        if (m_pMenuBarFrame != nullptr) m_pMenuBarFrame->SetMenuBar(m_pMenuBar);
        if (m_pOldFrame2 != nullptr) {
            m_pStatusBar->Reparent(m_pOldFrame2);
            m_pOldFrame2->SetStatusBar(m_pStatusBar);
        }
        m_bBorrowed = false;
    }
    m_pPanel->SetSize(GetClientSize());
    // The window manager hands the strip back before the frame takes its place again.
    if (m_nHideWaitMs > 0) wxMilliSleep(m_nHideWaitMs);
    return hidden;
}

wxWindow* wxAppBar::GetView(int id) const {
    const auto found = m_Views.find(id);
    return found == m_Views.end() ? nullptr : found->second;
}

// Brings back what HideCurrentView hid and fits it to the client area, without resizing the bar or
// telling the video and side panels. An unknown id, such as the initial -1, does nothing.
void wxAppBar::ShowCurrentView() {
    wxWindow* view = GetView(m_nCurView);
    if (view == nullptr) return;
    view->Show(true);
    const wxRect client = GetClientRect();
    if (auto* base = dynamic_cast<wxBaseView*>(view))
        base->AdjustLayout(client.x, client.y, client.width, client.height);
}

void wxAppBar::HideCurrentView() {
    if (wxWindow* view = GetView(m_nCurView)) view->Show(false);
}

// With force the same id runs through the whole sequence again, which lays the view out anew after
// a change of screen size.
void wxAppBar::SwitchView(int id, bool force) {
    if (!IsMade()) return;
    if (!force && id == m_nCurView) return;
    HideCurrentView();
    // Set between the two steps that depend on it: HideCurrentView needs the old id, GetAppBarSize
    // the new one.
    m_nCurView = id;
    const wxSize size = GetAppBarSize();
    // Passes through DoSetSize, so the new strip is reserved before the window takes its new size.
    SetSize(m_ptAppBar.x, m_ptAppBar.y, size.x, size.y);
    if (wxWindow* view = GetView(id)) {
        view->Show(true);
        m_pPanel->SetSize(GetClientSize());
        const wxRect client = GetClientRect();
        if (auto* base = dynamic_cast<wxBaseView*>(view))
            base->AdjustLayout(client.x, client.y, client.width, client.height);
        // The panels are kept as plain windows; one of another type is simply not told about the
        // layout change.
        if (auto* video = dynamic_cast<wxVideoPanel*>(m_pVideoPanel)) {
            video->BeginSwitchSet();
            video->SwitchSet(id);
            video->EndSwitchSet(id);
        }
        if (auto* side = dynamic_cast<wxControlPanel*>(m_pControlPanel)) side->SwitchSet(id);
    }
    m_pSizer->Layout();
}

// For views outside IsSwitchView this is a silent no-op; a missing view or one of the wrong type
// is reported as a programming error.
void wxAppBar::OnSwitchBtnCall() {
    if (!IsSwitchView(m_nCurView)) return;
    const auto found = m_Views.find(m_nCurView);
    if (found == m_Views.end()) {
        wxFAIL_MSG("iter != m_Views.end()");
        return;
    }
    auto* view = dynamic_cast<wxAppSwitchView*>(found->second);
    if (view == nullptr) {
        wxFAIL_MSG("pView");
        return;
    }
    view->OnSwitchBtn();
}

// The bar itself stays shown here and keeps the borrowed bars and its strip; Show(false) is what
// returns them.
bool wxAppBar::Dismiss() {
    HideCurrentView();
    Send(kDismissed, 0);
    return true;
}

void wxAppBar::WatchFullScreen() {
    if (!m_pDesktop) return;
    bool full = false;
    // A false result means nothing to act on: the stored state stays and the frame hears nothing.
    if (!m_pDesktop->PollFullScreen(full)) return;
    // Stored before the event goes out, so a handler that calls GetShareRect already gets the
    // rectangle for the new state.
    m_bFullScreenApp = full;
    // Only a bar on the screen steps aside or comes back: the toolkit's raise
    // maps a hidden window, and a bar nobody asked for would cover the frame.
    if (IsShown()) {
        if (full)
            Lower();
        else
            Raise();
    }
    Send(kFullScreenApp, full ? 1 : 0);
}

// ---------------------------------------------------------------------------
// wxTipWnd

wxTipWnd::wxTipWnd(wxWindow* frame, const wxString& title, const wxString& name) {
    if (!wxFlyWindow::Create(frame, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kTipStyle,
                             name)) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, "
            "(0x20000000|0x0800|0x1000|0x0400|0x8000), name)");
        return;
    }
    const wxColour grey(221, 221, 221);
    SetBackgroundColour(grey);
    wxBitmap icon;
    icon.LoadFile(GetConferenceImageFolder() + "icon/tip_info_big.png", wxBITMAP_TYPE_PNG);
    m_pIcon = new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize,
                                 wxBORDER_NONE, "staticBitmap");
    m_pIcon->SetBackgroundColour(grey);
    m_pText = new wxStaticText(
        this, wxID_ANY,
        _("This function is going to share the work area of your current desktop,\nwhich is the rectangle area "
          "taking by this message window. \nAnything displayed in this area will be seen by all other "
          "participants.\n\nDo you want to continue?"),
        wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "staticText");
    wxFont font = m_pText->GetFont();
    font.SetPointSize(14);
    m_pText->SetFont(font);
    FitText();
    m_pCheck = new wxCheckBox(this, ID_CHECK, _("Don't show this message next time"),
                              wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    m_pAcceptBtn = new wxButton(this, ID_ACCEPT, _("Accept and Continue"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    m_pNoBtn = new wxButton(this, ID_NO, _("No"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    // Bound only after the last control exists: ApplyLayout tests m_pText alone and then uses the
    // icon, the check box and both buttons.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        ApplyLayout();
        event.Skip();
    });
    Bind(wxEVT_BUTTON, &wxTipWnd::OnButton, this, ID_ACCEPT);
    Bind(wxEVT_BUTTON, &wxTipWnd::OnButton, this, ID_NO);
}

// Replaces the message, not the window's caption. The text has to be measured before the layout,
// which centres by its size.
void wxTipWnd::SetLabel(const wxString& text) {
    if (m_pText == nullptr) return;
    m_pText->SetLabel(text);
    FitText();
    ApplyLayout();
}

void wxTipWnd::FitText() {
    // Measured in its own font: the label's best size may still be the old font's.
    wxClientDC dc(m_pText);
    dc.SetFont(m_pText->GetFont());
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetMultiLineTextExtent(m_pText->GetLabel(), &width, &height);
    m_pText->SetSize(width + 4, height + 4);
}

// The icon and text are centred in the upper third, the check box starts at that third, and the
// buttons follow 100 pixels below it. For a 1200x600 client area, a 64x64 icon and a 600x120 text,
// left is (1200 - 600 - 64 - 100) / 2 = 218, the icon goes to (218, 68), the text to (382, 40) and
// the check box to (382, 200).
void wxTipWnd::ApplyLayout() {
    if (m_pText == nullptr) return;
    const wxSize client = GetClientSize();
    const int third = client.y / 3;
    const wxSize icon = m_pIcon->GetSize();
    const wxSize text = m_pText->GetSize();
    const int left = (client.x - text.x - icon.x - 100) / 2;
    m_pIcon->Move(left, (third - icon.y) / 2);
    m_pText->Move(left + icon.x + 100, (third - text.y) / 2);
    m_pCheck->Move(left + icon.x + 100, third);
    const int buttonsY = third + m_pCheck->GetSize().y + 100;
    const int acceptX = (client.x - m_pNoBtn->GetSize().x - m_pAcceptBtn->GetSize().x - 10) / 2;
    m_pAcceptBtn->Move(acceptX, buttonsY);
    m_pNoBtn->Move(acceptX + m_pAcceptBtn->GetSize().x + 10, buttonsY);
}

bool wxTipWnd::Show(bool show) {
    if (show && m_pCheck != nullptr) {
        m_pCheck->SetValue(false);
        m_pAcceptBtn->SetDefault();
    }
    return wxFlyWindow::Show(show);
}

// The made-up click goes straight to the parent and does not pass through OnButton, so the window
// is hidden here first, in the same order as for a real click.
bool wxTipWnd::Dismiss() {
    wxCommandEvent click(wxEVT_BUTTON, ID_NO);
    click.SetEventObject(m_pNoBtn != nullptr ? static_cast<wxObject*>(m_pNoBtn) : this);
    Show(false);
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(click);
    return true;
}

void wxTipWnd::OnButton(wxCommandEvent& event) {
    // Hidden before the event travels on, so the frame acts on the answer with this window already
    // told to go.
    Show(false);
    // On to the frame, which reads the check box and starts or drops the sharing.
    event.Skip();
}

// ---------------------------------------------------------------------------
// wxFloatControlPanel

wxFloatControlPanel::wxFloatControlPanel(wxWindow* frame, wxWindow* sidePanel,
                                         const wxString& title) {
    // Having no parent, the window is not destroyed together with the frame's children.
    if (!wxAniWindow::Create(nullptr, wxID_ANY, title, wxPoint(0, 0), wxDefaultSize, kSlidingStyle,
                             "wxFloatControlPanel")) {
        wxFAIL_MSG(
            "wxAniWindow::Create(0, wxID_ANY, title, wxPoint(0, 0), wxDefaultSize, (0x8000|0x0004), "
            "L\"wxFloatControlPanel\")");
        return;
    }
    m_pFrame = frame;
    m_pCP = sidePanel;
    if (m_pCP == nullptr) {
        wxFAIL_MSG("m_pCP");
        // m_pSizer stays null, and ApplyLayout then returns at once.
        return;
    }
    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
    m_pSizer = new wxBoxSizer(wxVERTICAL);
    m_pPanel->SetSizer(m_pSizer);
    m_pSizer->Fit(m_pPanel);
    SetSize(kWidth, DisplayWorkArea().height);
    // The window has no parent: the side panel's tool commands go on to the frame from here.
    auto forward = [this](wxCommandEvent& event) {
        if (m_pFrame != nullptr) m_pFrame->GetEventHandler()->ProcessEvent(event);
        event.Skip();
    };
    Bind(wxEVT_MENU, forward, 13101, 13105);
    Bind(wxEVT_MENU, forward, 10103);
}

int wxFloatControlPanel::TopBelowMenuBar() const {
    const wxRect screen = m_bFullHeight ? DisplayScreen() : DisplayWorkArea();
    // The window that shows the room's menu bar now: the frame, or the app
    // bar that borrowed it. The panel starts below that bar.
    auto* frame = dynamic_cast<wxFrame*>(m_pFrame);
    wxMenuBar* bar = frame != nullptr ? frame->GetMenuBar() : nullptr;
    // The frame has no menu bar while wxAppBar holds it, so the shown bar among the frame's
    // children is looked up instead.
    if (frame != nullptr && bar == nullptr) {
        for (wxWindow* child : frame->GetChildren()) {
            auto* appBar = dynamic_cast<wxAppBar*>(child);
            if (appBar != nullptr && appBar->IsShown() && appBar->GetMenuBar() != nullptr) {
                frame = appBar;
                bar = appBar->GetMenuBar();
            }
        }
    }
    if (frame == nullptr || bar == nullptr || !frame->IsShown() || frame->IsFullScreen())
        return screen.y;
    // The client area starts just under the menu bar, so its origin is the first free row. It is
    // kept on the screen: with a work area starting at 27, an origin of 80 stays 80 and one of 10
    // becomes 27. At the lower limit the panel still has a height of 1.
    const int top = frame->ClientToScreen(wxPoint(0, 0)).y;
    return std::max(screen.y, std::min(top, screen.GetBottom()));
}

void wxFloatControlPanel::ApplyLayout(int layoutId) {
    if (m_pSizer == nullptr) return;
    // False takes the side panel out of the sizer without deleting it; it has to survive to be
    // placed in another layout.
    m_pSizer->Clear(false);
    if (IsDockedLayout(layoutId)) {
        const wxRect screen = m_bFullHeight ? DisplayScreen() : DisplayWorkArea();
        m_iHomeY = TopBelowMenuBar();
        // GetBottom() is the last row inside the rectangle, hence the + 1: a screen of 1080 rows
        // from 0 with the top at 80 gives 1000.
        const int height = screen.GetBottom() + 1 - m_iHomeY;
        SetSize(m_iHomeX, m_iHomeY, kWidth, height);
        m_iState = kAniShown;
        // During this first showing the mouse does not hold the panel: OnAniTimer ignores it while
        // m_bPeek is set, so the panel counts down and slides away even under the pointer. Parking
        // clears the flag.
        m_bPeek = true;
        // A view that held the side panel lets it go first.
        if (wxSizer* holder = m_pCP->GetContainingSizer()) holder->Detach(m_pCP);
        m_pCP->Reparent(m_pPanel);
        m_pSizer->Add(m_pCP, 1, wxEXPAND | wxALL, 0);
        m_pCP->Show(true);
        m_pPanel->SetSize(GetClientSize());
        m_pSizer->Layout();
        EnableAnimation(true, kAniPeriodMs);
        Show(true);
    } else {
        EnableAnimation(false, kAniPeriodMs);
        m_pSizer->Layout();
        Show(false);
    }
}

void wxFloatControlPanel::AutoHide() {
    if (!IsShown()) return;
    m_iShowCountdown = m_iShowDelay;
    m_iState = kAniParked;
    m_bPeek = false;
    // A width of 300 gives x = -298, which leaves columns 0 and 1 visible as the target for the
    // mouse.
    Move(2 - GetSize().x, GetPosition().y);
}

void wxFloatControlPanel::OnRemoteCmd(const wxString& text) {
    long number = 0;
    wxString trimmed = text;
    // Text that is not a whole number is ignored, as is any number other than the two below.
    if (!trimmed.Trim().Trim(false).ToLong(&number)) return;
    if (number == 16500) {
        Move(m_iHomeX, m_iHomeY);
        // OnAniTimer returns at once in this state, so neither the countdown nor the mouse moves
        // the panel until 16501 arrives.
        m_iState = kAniHeld;
    } else if (number == 16501) {
        Move(m_iHomeX, m_iHomeY);
        m_iState = kAniShown;
    }
}

// Does not enter the toolkit's full-screen mode; it only stretches the panel over the whole
// display or back to the work area. The flag is set first because TopBelowMenuBar reads it. The x
// position is kept, so a parked panel stays parked.
bool wxFloatControlPanel::ShowFullScreen(bool on, long /*style*/) {
    m_bFullHeight = on;
    const wxRect screen = on ? DisplayScreen() : DisplayWorkArea();
    m_iHomeY = on ? screen.y : TopBelowMenuBar();
    SetSize(GetPosition().x, m_iHomeY, kWidth, screen.GetBottom() + 1 - m_iHomeY);
    return true;
}

void wxFloatControlPanel::OnAniTimer() {
    if (m_iState == 4 || m_iState == kAniHeld) return;
    // Under the mouse a shown panel stays and a sliding one jumps home at once, while a parked one
    // first waits out m_iShowDelay. Returning here leaves the hide countdown where it was, so
    // hovering pauses it and does not restart it.
    if (IsMouseInside() && !m_bPeek) {
        if (m_iState == kAniParked) {
            m_iShowCountdown -= kAniTick;
            if (m_iShowCountdown > 0) return;
            m_iShowCountdown = m_iShowDelay;
        }
        m_iState = kAniShown;
        Move(m_iHomeX, m_iHomeY);
        Raise();
        return;
    }
    if (m_iState == kAniSliding) {
        const int parked = 2 - GetSize().x;
        int x = GetPosition().x - kSlideStep;
        // The last step is cut to the parked position. From x = 0 with width 300, seven steps of
        // 40 reach -280 and the eighth would reach -320, so it stops at -298.
        if (x <= parked) {
            x = parked;
            m_iState = kAniParked;
            m_bPeek = false;
        }
        Move(x, GetPosition().y);
    } else if (m_iState == kAniShown) {
        m_iHideCountdown -= kAniTick;
        if (m_iHideCountdown <= 0) {
            m_iHideCountdown = m_iHideDelay;
            m_iState = kAniSliding;
        }
    }
}

// ---------------------------------------------------------------------------
// wxAppBarTipWnd

bool wxAppBarTipWnd::Create(wxAppBar* appBar, wxTipWnd* tipWnd) {
    // Cleared first so that a failed Create leaves null pointers, which OnStop and SetTitle test
    // for.
    m_pSizer = nullptr;
    m_pText = nullptr;
    m_pCloseBtn = nullptr;
    m_pAppBar = nullptr;
    m_pTipWnd = nullptr;
    if (appBar == nullptr) {
        wxFAIL_MSG("pAppBar");
        return false;
    }
    if (!wxAniWindow::Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             kSlidingStyle, "wxAppBarTipWnd")) {
        wxFAIL_MSG(
            "wxAniWindow::Create(0, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, "
            "(0x0004|0x8000), L\"wxAppBarTipWnd\")");
        return false;
    }
    SetBackgroundColour(wxColour(240, 240, 240));
    m_pSizer = new wxBoxSizer(wxHORIZONTAL);
    m_pText = new wxStaticText(this, wxID_ANY, _("You are sharing your screen"), wxDefaultPosition,
                               wxDefaultSize, 0, "staticText");
    m_pSizer->Add(m_pText, 1, wxEXPAND | wxALL, 5);
    wxBitmap strip;
    strip.LoadFile(GetConferenceImageFolder() + "button/close.png", wxBITMAP_TYPE_PNG);
    m_pCloseBtn = new wxBitmapButtonEx(this, ID_STOP, strip);
    m_pCloseBtn->SetToolTip(_("Stop Sharing"));
    m_pSizer->Add(m_pCloseBtn, 0, wxLEFT | wxRIGHT | wxALIGN_CENTER, 5);
    SetSizer(m_pSizer);
    m_pSizer->Fit(this);
    m_pAppBar = appBar;
    m_pTipWnd = tipWnd;
    // Takes effect with the next Show(true), which copies it into the countdown.
    m_iHideDelay = kNoticeShownMs;
    Bind(wxEVT_BUTTON, &wxAppBarTipWnd::OnStop, this, ID_STOP);
    return true;
}

void wxAppBarTipWnd::OnStop(wxCommandEvent& /*event*/) {
    Show(false);
    // Dismiss sends kDismissed to the frame, so the close button ends in the same place as closing
    // the bar.
    if (m_pAppBar != nullptr) m_pAppBar->Dismiss();
}

void wxAppBarTipWnd::SetTitle(const wxString& text) {
    if (m_pText == nullptr) return;
    m_pText->SetLabel(text);
    if (m_pSizer != nullptr) m_pSizer->Fit(this);
    // The new text changes the width, so a visible notice is shown again to centre it. This also
    // brings back a parked notice and starts its full display time anew.
    if (IsShown()) Show(true);
}

bool wxAppBarTipWnd::Show(bool show) {
    EnableAnimation(false, kAniPeriodMs);
    // m_bAllowShow starts out false, so Show(true) acts as a hide until SetAllowShow(true) has
    // been called.
    if (!m_bAllowShow) show = false;
    if (show) {
        m_iShowCountdown = m_iShowDelay;
        m_iHideCountdown = m_iHideDelay;
        m_iState = kAniShown;
        const wxRect screen = DisplayScreen();
        // Centred at the top edge: a notice 200 wide on a 1920 screen goes to x = 860. That point
        // is stored as home, where the mouse brings a parked notice back to.
        Move(screen.x + (screen.width - GetSize().x) / 2, screen.y);
        const wxPoint at = GetPosition();
        m_iHomeX = at.x;
        m_iHomeY = at.y;
        EnableAnimation(true, kAniPeriodMs);
    }
    return wxAniWindow::Show(show);
}

// Same cycle as the floating side panel, but upwards and without the peek phase, so the mouse
// holds the notice from its first showing. With a height of 30 the parked y is -28: steps of 8
// reach -24, and the fourth is cut from -32 to -28.
void wxAppBarTipWnd::OnAniTimer() {
    if (IsMouseInside()) {
        if (m_iState == kAniParked) {
            m_iShowCountdown -= kAniTick;
            if (m_iShowCountdown > 0) return;
            m_iShowCountdown = m_iShowDelay;
        }
        m_iState = kAniShown;
        Move(m_iHomeX, m_iHomeY);
        return;
    }
    if (m_iState == kAniSliding) {
        const int parked = 2 - GetSize().y;
        int y = GetPosition().y - kSlideStep;
        if (y <= parked) {
            y = parked;
            m_iState = kAniParked;
        }
        Move(GetPosition().x, y);
    } else if (m_iState == kAniShown) {
        m_iHideCountdown -= kAniTick;
        if (m_iHideCountdown < 1) {
            m_iHideCountdown = m_iHideDelay;
            m_iState = kAniSliding;
        }
    }
}
