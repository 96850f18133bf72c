#include "flywindow.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <climits>

#include "log_engine.h"

wxDEFINE_EVENT(wxEVT_FAKE_DIALOG_REFUSED, wxCommandEvent);

// ---------------------------------------------------------------------------
// wxFlyWindow

wxFlyWindow::wxFlyWindow() = default;

wxFlyWindow::~wxFlyWindow() {
    m_HideTimer.Stop();
    m_pAutoCloseTimer.reset();
}

bool wxFlyWindow::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
    if (!wxFrame::Create(parent, id, title, pos, size, style, name)) {
        wxFAIL_MSG("wxFrame::Create(parent, id, title, pos, size, style, name)");
        return false;
    }
    const int timerId = wxWindow::NewControlId();
    m_HideTimer.SetOwner(this, timerId);
    Bind(wxEVT_TIMER, &wxFlyWindow::OnHideTimer, this, timerId);
    Bind(wxEVT_CLOSE_WINDOW, &wxFlyWindow::OnCloseEvent, this);
    Bind(wxEVT_SHOW, &wxFlyWindow::OnShowEvent, this);
    return true;
}

bool wxFlyWindow::Show(bool show) {
    // The window manager decides which window looks active on this platform;
    // a tool window (wxFRAME_TOOL_WINDOW) is the hint that keeps the main
    // window's caption active where the manager honours it.
    const bool result = wxFrame::Show(show);
    if (show) Raise();
    return result;
}

bool wxFlyWindow::Dismiss() { return Show(false); }

void wxFlyWindow::OnShowEvent(wxShowEvent& event) {
    // The toolkit takes the X server's notice that the window was mapped as a show, even
    // when the window was hidden again before the notice was read (a popup hidden within
    // moments of its show on a busy display). It would count the hidden window as shown,
    // and every later Show(true) would do nothing: the hide stands.
    auto* widget = static_cast<GtkWidget*>(GetHandle());
    if (event.IsShown() && widget && !gtk_widget_get_visible(widget)) {
        wxFrame::Show(false);
        return;
    }
    event.Skip();
}

bool wxFlyWindow::HideAfter(unsigned ms) {
    if (!IsShown()) return false;
    if (ms <= 20) return Show(false);
    if (m_HideTimer.IsRunning()) m_HideTimer.Stop();
    m_HideTimer.StartOnce(static_cast<int>(std::min<unsigned>(ms, INT_MAX)));
    return true;
}

void wxFlyWindow::OnHideTimer(wxTimerEvent& event) {
    if (event.GetId() == m_HideTimer.GetId()) {
        Show(false);
    } else {
        event.Skip();
    }
}

bool wxFlyWindow::SetTopMost(bool on) {
    const long style = GetWindowStyleFlag();
    SetWindowStyleFlag(on ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP));
    return ((GetWindowStyleFlag() & wxSTAY_ON_TOP) != 0) == on;
}

void wxFlyWindow::OnCloseWindow() { Dismiss(); }

void wxFlyWindow::OnCloseEvent(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        // The application is going: a popup that only hid would keep it alive.
        Destroy();
        return;
    }
    OnCloseWindow();
}

void wxFlyWindow::SetAutoCloseTimer(std::unique_ptr<HxAutoCloseTimer> timer) {
    m_pAutoCloseTimer.reset();
    m_pAutoCloseTimer = std::move(timer);
}

// ---------------------------------------------------------------------------
// wxFakeDialog

int wxFakeDialog::ms_ShownCount = 0;
int wxFakeDialog::ms_FreezedCount = 0;
wxFakeDialog* wxFakeDialog::ms_pCurrent = nullptr;

wxFakeDialog::~wxFakeDialog() {
    // A dialog destroyed with its parent, without a hide first.
    if (m_bCounted) Uncount();
    if (ms_pCurrent == this) ms_pCurrent = nullptr;
}

bool wxFakeDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
    style &= ~(wxSTAY_ON_TOP | wxFRAME_FLOAT_ON_PARENT);
    style |= parent ? wxFRAME_FLOAT_ON_PARENT : wxSTAY_ON_TOP;
    if (!wxFlyWindow::Create(parent, id, title, pos, size, style, name)) {
        wxFAIL_MSG("wxFlyWindow::Create(parent, id, title, pos, size, style, name)");
        return false;
    }
    return true;
}

void wxFakeDialog::Uncount() {
    m_bCounted = false;
    --ms_ShownCount;
    wxASSERT_MSG(ms_ShownCount >= 0, "wxFakeDialog::ms_ShownCount>=0");
    if (ms_ShownCount < 0) ms_ShownCount = 0;
    wxWindow* parent = GetParent();
    if (!parent) return;
    --ms_FreezedCount;
    wxASSERT_MSG(ms_FreezedCount >= 0, "wxFakeDialog::ms_FreezedCount>=0");
    if (ms_FreezedCount < 0) ms_FreezedCount = 0;
    if (ms_FreezedCount == 0 && !parent->IsBeingDeleted()) parent->Enable(true);
}

bool wxFakeDialog::Show(bool show) {
    if (show) {
        if (m_bCounted) return wxFlyWindow::Show(true);
        if (m_bRefused) return false;
        if (ms_ShownCount >= 1) {
            OnShowRefused();
            // Nobody sees a refused dialog, so nobody may be answered for: it
            // never counts down, and it goes instead of piling up hidden.
            m_bRefused = true;
            Dismiss();
            return false;
        }
        ++ms_ShownCount;
        m_bCounted = true;
        ms_pCurrent = this;
        if (wxWindow* parent = GetParent()) {
            if (++ms_FreezedCount == 1) parent->Enable(false);
        }
        return wxFlyWindow::Show(true);
    }
    if (m_bCounted) Uncount();
    return wxFlyWindow::Show(false);
}

bool wxFakeDialog::Dismiss() {
    if (ms_pCurrent == this) ms_pCurrent = nullptr;
    const bool result = Destroy();
    if (IsShown() || m_bCounted) Show(false);
    return result;
}

bool wxFakeDialog::OnShowRefused() {
    wxWindow* parent = GetParent();
    if (!parent) return false;
    wxCommandEvent event(wxEVT_FAKE_DIALOG_REFUSED, GetId());
    event.SetEventObject(this);
    return parent->GetEventHandler()->ProcessEvent(event);
}

bool CloseCurrentFakeDialog() {
    wxFakeDialog* current = wxFakeDialog::GetCurrent();
    return current ? current->Dismiss() : false;
}

// ---------------------------------------------------------------------------
// wxAniWindow

wxAniWindow::~wxAniWindow() { m_AniTimer.Stop(); }

bool wxAniWindow::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
    m_iShowDelay = m_iHideDelay = 500;
    m_iShowCountdown = m_iHideCountdown = 500;
    m_iState = 2;
    if (!wxFlyWindow::Create(parent, id, title, pos, size, style, name)) {
        wxFAIL_MSG("wxFlyWindow::Create(parent, id, title, pos, size, style, name)");
        return false;
    }
    // A sliding window parks with 2 pixels on the screen. The window manager
    // keeps a tenth of an ordinary window on the screen whatever the program
    // asks; a dock is placed exactly where it asks, and still takes the keys.
    if (auto* widget = static_cast<GtkWidget*>(GetHandle());
        widget != nullptr && GTK_IS_WINDOW(widget))
        gtk_window_set_type_hint(GTK_WINDOW(widget), GDK_WINDOW_TYPE_HINT_DOCK);
    m_AniTimer.SetOwner(this, kAnimationTimerId);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnAniTimer(); }, kAnimationTimerId);
    return true;
}

bool wxAniWindow::EnableAnimation(bool on, int periodMs) {
    if (on) {
        m_AniTimer.Start(periodMs, wxTIMER_CONTINUOUS);
    } else {
        m_AniTimer.Stop();
    }
    return m_AniTimer.IsRunning() == on;
}

bool wxAniWindow::IsMouseInside() {
    wxRect rect = GetClientRect();
    rect.Inflate(1, 1);
    rect.SetPosition(ClientToScreen(rect.GetPosition()));
    return rect.Contains(wxGetMousePosition());
}

// ---------------------------------------------------------------------------
// HxAutoCloseTimer

HxAutoCloseTimer::HxAutoCloseTimer(wxWindow* target, int seconds, int commandId)
    : m_pTarget(target), m_iSecondsLeft(seconds), m_iCommandId(commandId) {
    if (m_pTarget) {
        m_strTitle = m_pTarget->GetLabel();
        m_pTarget->Bind(wxEVT_CLOSE_WINDOW, &HxAutoCloseTimer::OnTargetClosedOrShown, this);
        m_pTarget->Bind(wxEVT_SHOW, &HxAutoCloseTimer::OnTargetClosedOrShown, this);
    }
    Start(1000, wxTIMER_CONTINUOUS);
    HxLogWrite(kHxLogDetail, "HxAutoCloseTimer", 15, "启动程序自动执行功能:%s:[命令=%d]",
               static_cast<const char*>(m_strTitle.utf8_str()), commandId);
    Notify();
}

HxAutoCloseTimer::~HxAutoCloseTimer() {
    Stop();
    if (m_pTarget) {
        m_pTarget->Unbind(wxEVT_CLOSE_WINDOW, &HxAutoCloseTimer::OnTargetClosedOrShown, this);
        m_pTarget->Unbind(wxEVT_SHOW, &HxAutoCloseTimer::OnTargetClosedOrShown, this);
    }
}

void HxAutoCloseTimer::Notify() {
    if (m_bFinished) return;
    if (m_pTarget && m_iSecondsLeft > 0) {
        m_pTarget->SetLabel(
            m_strTitle + wxString::Format(wxGetTranslation(wxString::FromUTF8("(%d秒后自动终止)")),
                                          m_iSecondsLeft));
        --m_iSecondsLeft;
        return;
    }
    Finish(m_iSecondsLeft == 0);
}

void HxAutoCloseTimer::Finish(bool fire) {
    // The click below hides the target, which ends the countdown a second
    // time from inside; the loop is asked to exit once.
    if (m_bFinished) return;
    m_bFinished = true;
    Stop();
    wxEventLoopBase* loop = m_pLoop;
    if (fire && m_pTarget) {
        wxCommandEvent click(wxEVT_BUTTON, m_iCommandId);
        click.SetEventObject(m_pTarget);
        click.SetExtraLong(1);
        HxLogWrite(kHxLogDetail, "HxAutoCloseTimer", 65, "程序自动执行命令:[%d]", m_iCommandId);
        m_pTarget->GetEventHandler()->ProcessEvent(click);
    }
    if (loop) loop->ScheduleExit(0);  // set only while RunLoop runs it
}

void HxAutoCloseTimer::RunLoop(wxEventLoopBase* loop) {
    if (!loop) return;
    if (m_bFinished) return;  // finished at creation (a countdown of 0)
    wxWeakRef<HxAutoCloseTimer> self(this);
    m_pLoop = loop;
    loop->Run();
    if (self) m_pLoop = nullptr;
}

void HxAutoCloseTimer::OnTargetClosedOrShown(wxEvent& event) {
    Finish(false);
    event.Skip();
}
