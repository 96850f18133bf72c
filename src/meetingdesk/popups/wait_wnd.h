#pragma once
// The client's one wait window (a spinning picture and one line of text, shown
// once however deeply waits nest) and the full-screen host that lends itself
// to another window.

#include <wx/animate.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <functional>

#include "flywindow.h"

class wxWaitWnd : public wxFlyWindow {
public:
    static constexpr int kWaitTimerId = 17350;

    wxWaitWnd(wxWindow* parent, const wxString& title);
    ~wxWaitWnd() override;

    bool Create(wxWindow* parent, const wxString& title);
    bool Show(bool show = true) override;

    // Shows the window on the first of nested waits; a time-out above 20 ms
    // hides it even when the action never ends.
    void BeginWaiting(bool disableParent, int timeoutMs);
    // Hides the window when the last wait ends.
    void EndWaiting();
    void SetText(const wxString& text);

    [[nodiscard]] wxAnimationCtrl* GetAnimation() const { return m_pAnimation; }
    [[nodiscard]] wxString GetText() const { return m_pText ? m_pText->GetLabel() : wxString(); }

private:
    void OnWaitTimer(wxTimerEvent& event);

    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    wxAnimationCtrl* m_pAnimation = nullptr;
    wxStaticText* m_pText = nullptr;
    int m_iWaitCounter = 0;
    wxTimer m_WaitTimer;
};

wxWaitWnd* GetWaitWnd();
void WaitWndBegin(const wxString& text, bool disableParent, int timeoutMs);
void WaitWndSetText(const wxString& text);
void WaitWndEnd(const wxString& text);

class wxAttachWnd : public wxFlyWindow {
public:
    wxAttachWnd(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxString& name = "wxAttachWnd");

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxString& name = "wxAttachWnd");

    // Borrows `window`, shows it inside itself full screen. False when it is
    // the attached one already; null only detaches.
    bool Attach(wxWindow* window);
    // Gives the attached window back to its former parent and leaves full screen.
    bool Detach();
    // Hides, unless the system's close shortcut (Alt+F4) is held.
    bool Dismiss() override;

    [[nodiscard]] wxWindow* GetAttached() const { return m_pAttached; }

    // How the close shortcut is read; the tests hold keys through it.
    using KeyStateProbe = std::function<bool(wxKeyCode)>;
    static void SetKeyStateProbe(KeyStateProbe probe);

private:
    void FitToDisplay();
    void OnDisplayChanged(wxDisplayChangedEvent& event);

    wxWindow* m_pAttached = nullptr;
    wxWindow* m_pFormerParent = nullptr;
};
