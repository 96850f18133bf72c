#pragma once
// The base of every popup of the conference client: a top-level frame that
// behaves like a tool popup. wxFakeDialog looks modal without a modal loop,
// wxAniWindow carries the sliding panels' animation timer, and HxAutoCloseTimer
// counts a popup down in its title and clicks one of its buttons at zero.

#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>

class HxAutoCloseTimer;

// Sent synchronously to the parent of a fake dialog that was refused because
// another one is shown; the id is the refused dialog's.
wxDECLARE_EVENT(wxEVT_FAKE_DIALOG_REFUSED, wxCommandEvent);

class wxFlyWindow : public wxFrame {
public:
    wxFlyWindow();
    ~wxFlyWindow() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = "wxFlyWindow");

    bool Show(bool show = true) override;

    // What the close box and the Close buttons do; hides by default.
    virtual bool Dismiss();
    // Hides the shown window after `ms` (at once for 20 or less); false while hidden.
    virtual bool HideAfter(unsigned ms);
    // Keeps the window above the others, or lets it go back among them.
    virtual bool SetTopMost(bool on);
    // The close event of the window; calls Dismiss by default.
    virtual void OnCloseWindow();

    [[nodiscard]] bool IsHideTimerRunning() const { return m_HideTimer.IsRunning(); }
    [[nodiscard]] HxAutoCloseTimer* GetAutoCloseTimer() const { return m_pAutoCloseTimer.get(); }

protected:
    // Replaces the countdown (the old one is deleted first).
    void SetAutoCloseTimer(std::unique_ptr<HxAutoCloseTimer> timer);

private:
    void OnHideTimer(wxTimerEvent& event);
    void OnCloseEvent(wxCloseEvent& event);
    void OnShowEvent(wxShowEvent& event);

    wxTimer m_HideTimer;
    std::unique_ptr<HxAutoCloseTimer> m_pAutoCloseTimer;
};

class wxFakeDialog : public wxFlyWindow {
public:
    wxFakeDialog() = default;
    ~wxFakeDialog() override;

    // The style loses wxSTAY_ON_TOP and wxFRAME_FLOAT_ON_PARENT; a dialog with
    // a parent floats on it, one without stays on top.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW |
                             wxTAB_TRAVERSAL,
                const wxString& name = "wxFakeDialog");

    // At most one fake dialog is shown; the parent is disabled while one over it
    // is. A refused dialog answers nothing and destroys itself.
    bool Show(bool show = true) override;
    // Destroys the dialog (deferred to idle time).
    bool Dismiss() override;
    virtual bool OnShowRefused();

    [[nodiscard]] bool WasRefused() const { return m_bRefused; }

    [[nodiscard]] static wxFakeDialog* GetCurrent() { return ms_pCurrent; }

private:
    void Uncount();

    bool m_bCounted = false;  // this dialog is one of ms_ShownCount
    bool m_bRefused = false;

    static int ms_ShownCount;
    static int ms_FreezedCount;
    static wxFakeDialog* ms_pCurrent;
};

// Dismisses the fake dialog shown last; false when there is none.
bool CloseCurrentFakeDialog();

class wxAniWindow : public wxFlyWindow {
public:
    static constexpr int kAnimationTimerId = 17550;

    wxAniWindow() = default;
    ~wxAniWindow() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_FRAME_STYLE, const wxString& name = "wxAniWindow");

    bool EnableAnimation(bool on, int periodMs);
    virtual bool IsMouseInside();
    virtual void OnAniTimer() = 0;

    [[nodiscard]] bool IsAnimating() const { return m_AniTimer.IsRunning(); }

protected:
    wxTimer m_AniTimer;
    int m_iShowCountdown = 500;
    int m_iHideCountdown = 500;
    int m_iShowDelay = 500;
    int m_iHideDelay = 500;
    int m_iHomeX = 0;
    int m_iHomeY = 0;
    int m_iState = 2;
};

class HxAutoCloseTimer : public wxTimer {
public:
    // Starts at once; the title shows the countdown from the start. Create it
    // after the target is shown: a show, hide or close of the target ends it.
    HxAutoCloseTimer(wxWindow* target, int seconds, int commandId);
    ~HxAutoCloseTimer() override;

    void Notify() override;
    // Stops; with `fire`, clicks the command button of the target (extra long 1
    // marks the automatic click). Ends the loop of RunLoop.
    void Finish(bool fire);
    // Runs the loop until the countdown finishes.
    void RunLoop(wxEventLoopBase* loop);

    [[nodiscard]] int GetSecondsLeft() const { return m_iSecondsLeft; }
    [[nodiscard]] bool IsFinished() const { return m_bFinished; }

private:
    void OnTargetClosedOrShown(wxEvent& event);

    wxEventLoopBase* m_pLoop = nullptr;
    wxWeakRef<wxWindow> m_pTarget;  // not owned; cleared when the target goes first
    wxString m_strTitle;
    int m_iSecondsLeft;
    int m_iCommandId;
    bool m_bFinished = false;
};
