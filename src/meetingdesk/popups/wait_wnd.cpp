/*
 * Runs a wait window that counts nested waits, and a full-screen window that borrows another
 * window and later gives it back. The wait window registers itself in g_pWaitWnd when it is
 * created, and the WaitWnd functions reach it through that pointer and do nothing while it is
 * null. Each begin raises a counter and each end lowers it; the first begin shows the window, and
 * the last end or a time-out hides it. The full-screen window remembers the borrowed window's
 * former parent between Attach and Detach.
 */
#include "wait_wnd.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "program_folder.h"

namespace {

wxWaitWnd* g_pWaitWnd = nullptr;

// A function-local static is built on first use, so the probe can be set at any time. An empty
// probe counts as false, and IsKeyHeld then reads the real keyboard.
wxAttachWnd::KeyStateProbe& Probe() {
    static wxAttachWnd::KeyStateProbe s_probe;
    return s_probe;
}

bool IsKeyHeld(wxKeyCode key) { return Probe() ? Probe()(key) : wxGetKeyState(key); }

}  // namespace

// ---------------------------------------------------------------------------
// wxWaitWnd

wxWaitWnd* GetWaitWnd() { return g_pWaitWnd; }

wxWaitWnd::wxWaitWnd(wxWindow* parent, const wxString& title) {
    // A constructor has no result to return, so a failed Create is only asserted; the cast to void
    // keeps the variable used where asserts are compiled out.
    const bool created = Create(parent, title);
    wxASSERT_MSG(created, "Create(parent, title)");
    (void)created;
}

wxWaitWnd::~wxWaitWnd() {
    m_WaitTimer.Stop();
    // A second window whose Create was refused must not clear the pointer to the first one.
    if (g_pWaitWnd == this) g_pWaitWnd = nullptr;
}

bool wxWaitWnd::Create(wxWindow* parent, const wxString& title) {
    if (g_pWaitWnd) {
        wxFAIL_MSG("Only One Waiting Window can be Created!!!");
        return false;
    }
    m_iWaitCounter = 0;
    if (!wxFlyWindow::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxFRAME_TOOL_WINDOW, "wxWaitWnd")) {
        wxFAIL_MSG(
            "wxFlyWindow::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, "
            "wxCAPTION | wxFRAME_TOOL_WINDOW, \"wxWaitWnd\")");
        return false;
    }
    // Set only once the base window exists: a failed Create leaves the pointer null, and another
    // try stays possible.
    g_pWaitWnd = this;
    Centre(wxBOTH);

    m_pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_pPanel->SetBackgroundColour(*wxWHITE);
    m_pSizer = new wxBoxSizer(wxHORIZONTAL);
    // This spacer and the one after the text share the free width, which keeps the picture and the
    // text centred as a pair.
    m_pSizer->AddStretchSpacer();
    m_pAnimation = new wxAnimationCtrl(m_pPanel, wxID_ANY, wxNullAnimation, wxDefaultPosition,
                                       wxDefaultSize, wxBORDER_NONE);
    m_pAnimation->SetBackgroundColour(*wxWHITE);
    const wxString file = GetConferenceImageFolder() + "icon/wait.gif";
    // The picture is optional: when the file is absent or cannot be loaded, the control stays
    // empty and the text still works.
    if (wxFileName::FileExists(file) && m_pAnimation->LoadFile(file, wxANIMATION_TYPE_ANY)) {
        m_pAnimation->SetMinSize(m_pAnimation->GetAnimation().GetSize());
    }
    m_pSizer->Add(m_pAnimation, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    m_pText = new wxStaticText(m_pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    m_pSizer->Add(m_pText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    m_pSizer->AddStretchSpacer();
    m_pPanel->SetSizer(m_pSizer);
    m_pSizer->Fit(m_pPanel);

    SetClientSize(300, 100);
    m_WaitTimer.SetOwner(this, kWaitTimerId);
    Bind(wxEVT_TIMER, &wxWaitWnd::OnWaitTimer, this, kWaitTimerId);
    return true;
}

bool wxWaitWnd::Show(bool show) {
    Centre(wxBOTH);
    if (wxWindow* parent = GetParent()) parent->Enable(!show);
    // Null until Create has built the controls.
    if (m_pAnimation) {
        if (show) {
            m_pAnimation->Play();
        } else {
            m_pAnimation->Stop();
        }
    }
    return wxFlyWindow::Show(show);
}

void wxWaitWnd::BeginWaiting(bool disableParent, int timeoutMs) {
    if (m_iWaitCounter < 0) m_iWaitCounter = 0;
    ++m_iWaitCounter;
    wxASSERT_MSG(m_iWaitCounter > 0, "m_iWaitCounter>0");
    if (disableParent && GetParent()) GetParent()->Enable(false);
    // Only the first wait shows the window and sets the time-out. For begin, begin, end, end the
    // counter goes 1, 2, 1, 0: the second begin's timeoutMs is ignored, and the window hides at
    // the last end.
    if (m_iWaitCounter != 1) return;
    Show(true);
    // With 20 or less, zero and negative values included, no timer starts and the window stays
    // until the last end.
    if (timeoutMs > 20) {
        if (m_WaitTimer.IsRunning()) m_WaitTimer.Stop();
        m_WaitTimer.StartOnce(timeoutMs);
    }
}

void wxWaitWnd::EndWaiting() {
    // An end without its begin (a status report of a save nobody waited for)
    // must not swallow the next begin.
    if (m_iWaitCounter > 0) --m_iWaitCounter;
    if (m_iWaitCounter > 0) return;
    // The parent is enabled before this window hides, so that it can take the activation back.
    if (GetParent()) GetParent()->Enable(true);
    Show(false);
    if (m_WaitTimer.IsRunning()) m_WaitTimer.Stop();
}

void wxWaitWnd::SetText(const wxString& text) {
    if (!m_pText) return;
    // An empty text is measured as one space, so the label keeps the height of a line.
    m_pText->SetLabel(text);
    // The label does not resize itself: give it the room of the new text.
    wxSize size = m_pText->GetTextExtent(text.empty() ? wxString(" ") : text);
    size.IncTo(m_pText->GetBestSize());
    m_pText->SetMinSize(size);
    m_pText->Refresh();
    if (m_pSizer) m_pPanel->Layout();
}

// Once the counter is back at 0, a late end of a wait that timed out only hides the window again;
// it cannot push the counter below zero.
void wxWaitWnd::OnWaitTimer(wxTimerEvent& event) {
    if (event.GetId() == kWaitTimerId) {
        Dismiss();
        // The waits that timed out are given up, so the next one shows the
        // window again.
        m_iWaitCounter = 0;
    }
    event.Skip();
}

void WaitWndBegin(const wxString& text, bool disableParent, int timeoutMs) {
    if (!g_pWaitWnd) return;
    g_pWaitWnd->BeginWaiting(disableParent, timeoutMs);
    g_pWaitWnd->SetText(text);
}

void WaitWndSetText(const wxString& text) {
    if (g_pWaitWnd) g_pWaitWnd->SetText(text);
}

void WaitWndEnd(const wxString& text) {
    if (!g_pWaitWnd) return;
    // The text changes even when outer waits go on, so the end of an inner wait leaves its text on
    // show.
    g_pWaitWnd->SetText(text);
    g_pWaitWnd->EndWaiting();
}

// ---------------------------------------------------------------------------
// wxAttachWnd

void wxAttachWnd::SetKeyStateProbe(KeyStateProbe probe) { Probe() = std::move(probe); }

wxAttachWnd::wxAttachWnd(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
    const bool created = Create(parent, id, title, pos, size, style, name);
    wxASSERT_MSG(created, "Create(parent, id, title, pos, size, style, name)");
    (void)created;
}

bool wxAttachWnd::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
    m_pAttached = nullptr;
    m_pFormerParent = nullptr;
    if (!wxFlyWindow::Create(parent, id, title, pos, size, style, name)) {
        wxFAIL_MSG("wxFlyWindow::Create(parent, id, title, pos, size, style, name)");
        return false;
    }
    Bind(wxEVT_DISPLAY_CHANGED, &wxAttachWnd::OnDisplayChanged, this);
    return true;
}

void wxAttachWnd::FitToDisplay() {
    SetSize(wxDisplay(0u).GetGeometry().GetSize());
    if (m_pAttached) m_pAttached->SetSize(GetClientRect());
}

// With another window attached, that one is given back first and the new one takes its place. The
// result of that Detach counts only when the argument is null.
bool wxAttachWnd::Attach(wxWindow* window) {
    if (window && window == m_pAttached) return false;
    bool result = true;
    if (m_pAttached || !window) result = Detach();
    if (!window) return result;
    SetSize(wxDisplay(0u).GetGeometry().GetSize());
    m_pAttached = window;
    // Read before Reparent, which makes this window the parent. The former parent is kept as a
    // plain pointer, so it must still exist when Detach uses it.
    m_pFormerParent = window->GetParent();
    window->Reparent(this);
    window->SetSize(GetClientRect());
    window->Show(true);
    return ShowFullScreen(true, wxFULLSCREEN_ALL);
}

bool wxAttachWnd::Detach() {
    if (m_pAttached) {
        // Hidden before it goes back, so it does not suddenly appear in its former parent; whoever
        // lent it has to show it again.
        m_pAttached->Show(false);
        if (m_pFormerParent) m_pAttached->Reparent(m_pFormerParent);
        m_pAttached = nullptr;
        m_pFormerParent = nullptr;
    }
    // Also runs when nothing was attached, so Detach can be used just to leave full screen.
    return ShowFullScreen(false, wxFULLSCREEN_ALL);
}

bool wxAttachWnd::Dismiss() {
    // Both keys must be down to refuse; Alt or F4 alone still lets the window hide.
    if (IsKeyHeld(WXK_ALT) && IsKeyHeld(WXK_F4)) return false;
    return Show(false);
}

void wxAttachWnd::OnDisplayChanged(wxDisplayChangedEvent& event) {
    // A change of resolution would otherwise leave this window and the borrowed one at the old
    // size.
    FitToDisplay();
    event.Skip();
}
