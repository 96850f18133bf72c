#pragma once
// The room while the local user shares the desktop's work area: wxAppBar, a
// narrow window docked at the left screen edge whose strip other windows keep
// out of, borrowing the frame's menu bar and status bar and showing one of
// five layout views; wxTipWnd, the confirmation whose own area marks what will
// be seen; and the two windows that slide out of the way by themselves while
// the room is docked: wxFloatControlPanel (the side panel where the bar has no
// room for it) and wxAppBarTipWnd (the "You are sharing your screen" notice).

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <map>
#include <memory>

#include "popups/flywindow.h"
#include "platform/x11/desktop_bar.h"

class wxMenuBar;
class wxStatusBar;
class wxFrame;
class wxStaticText;
class wxStaticBitmap;
class wxCheckBox;
class wxButton;
class wxBitmapButtonEx;

class wxAppBar : public wxFlyWindow {
public:
    // The kinds of EVT_FRAME_APP_BAR it sends the frame (the value in the extra long).
    enum { kDismissed = 2, kReservedSpaceChanged = 5, kFullScreenApp = 6 };
    static constexpr int kFullScreenWatchId = 17552;
    static constexpr int kFullScreenWatchMs = 250;

    wxAppBar() = default;
    // Creates nothing (and reports it) when a window is missing; the data panel may be null.
    wxAppBar(wxFrame* frame, wxWindow* videoPanel, wxWindow* sidePanel, wxWindow* dataPanel,
             wxMenuBar* menuBar, wxStatusBar* statusBar, const wxString& title);
    ~wxAppBar() override;

    // Shown: the frame's menu bar and status bar move into the bar and its
    // strip is reserved. Hidden: the strip is freed and both go back.
    bool Show(bool show = true) override;
    void SwitchView(int id, bool force);
    void ShowCurrentView();
    void HideCurrentView();
    // Flips the switching views between the video and the side panel.
    void OnSwitchBtnCall();
    // The bar's width for the current view and the work area's height.
    wxSize GetAppBarSize();
    // The screen area beside the bar that is shared.
    wxRect GetShareRect();
    // A close request: the current view goes and the frame hears kind 2.
    bool Dismiss() override;
    // One look at the full-screen watch (its timer calls it).
    void WatchFullScreen();

    // The videos' height for a screen height: the table's rows, else the
    // table's own rule (height - 99 below 1024, height - 109 from there).
    static int AvailableHeight(int screenHeight);

    [[nodiscard]] bool IsMade() const { return m_pPanel != nullptr; }
    [[nodiscard]] int GetCurrentView() const { return m_nCurView; }
    [[nodiscard]] wxWindow* GetView(int id) const;
    [[nodiscard]] bool IsFullScreenApp() const { return m_bFullScreenApp; }
    // The milliseconds Show(false) waits before it returns (tests shorten it).
    void SetHideWaitMs(int ms) { m_nHideWaitMs = ms; }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void Reserve(int width, int height);
    void Send(int kind, long value);
    unsigned long XWindow();

    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    std::map<int, wxWindow*> m_Views;
    wxWindow* m_pVideoPanel = nullptr;
    wxWindow* m_pControlPanel = nullptr;
    wxWindow* m_pDataPanel = nullptr;
    wxFrame* m_pFrame = nullptr;
    wxMenuBar* m_pMenuBar = nullptr;
    wxFrame* m_pMenuBarFrame = nullptr;
    wxStatusBar* m_pStatusBar = nullptr;
    wxFrame* m_pOldFrame2 = nullptr;
    int m_nCurView = -1;
    std::map<int, int> m_AvailHeight;
    bool m_bFullScreenApp = false;
    wxPoint m_ptAppBar;
    wxSize m_szDefAppBar;
    std::unique_ptr<v7::platform::IDesktopBar> m_pDesktop;
    bool m_bRegistered = false;
    bool m_bBorrowed = false;
    wxTimer m_FullScreenWatch;
    int m_nHideWaitMs = 500;
};

class wxTipWnd : public wxFlyWindow {
public:
    enum { ID_CHECK = 17901, ID_ACCEPT = 17910, ID_NO = 17920 };

    wxTipWnd() = default;
    wxTipWnd(wxWindow* frame, const wxString& title, const wxString& name = "wxTipWnd");

    void SetLabel(const wxString& text) override;
    // Showing clears the check box and makes the accept button the default.
    bool Show(bool show = true) override;
    // As if the user had pressed No.
    bool Dismiss() override;
    // The placement of the controls for the current client size.
    void ApplyLayout();

    [[nodiscard]] wxStaticBitmap* GetIcon() const { return m_pIcon; }
    [[nodiscard]] wxStaticText* GetText() const { return m_pText; }
    [[nodiscard]] wxCheckBox* GetCheck() const { return m_pCheck; }
    [[nodiscard]] wxButton* GetAcceptButton() const { return m_pAcceptBtn; }
    [[nodiscard]] wxButton* GetNoButton() const { return m_pNoBtn; }

private:
    void OnButton(wxCommandEvent& event);
    void FitText();

    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticText* m_pText = nullptr;
    wxCheckBox* m_pCheck = nullptr;
    wxButton* m_pAcceptBtn = nullptr;
    wxButton* m_pNoBtn = nullptr;
};

// The animation states of the sliding windows.
enum { kAniParked = 0, kAniShown = 2, kAniSliding = 3, kAniHeld = 5 };

class wxFloatControlPanel : public wxAniWindow {
public:
    static constexpr int kWidth = 300;
    static constexpr int kSlideStep = 40;

    wxFloatControlPanel() = default;
    wxFloatControlPanel(wxWindow* frame, wxWindow* sidePanel, const wxString& title);

    void ApplyLayout(int layoutId);
    // Parks the shown window at the edge with 2 pixels left on the screen.
    void AutoHide();
    // "16500" holds the window where it is shown, "16501" lets it go again.
    void OnRemoteCmd(const wxString& text);
    bool ShowFullScreen(bool on, long style = wxFULLSCREEN_ALL) override;
    void OnAniTimer() override;

    [[nodiscard]] int GetState() const { return m_iState; }
    [[nodiscard]] bool IsPeek() const { return m_bPeek; }
    [[nodiscard]] wxPoint GetShownPoint() const { return wxPoint(m_iHomeX, m_iHomeY); }

private:
    // Where the panel's top goes: below the menu bar of the window that
    // shows it, so that no part of the panel covers the menus.
    [[nodiscard]] int TopBelowMenuBar() const;

    wxPanel* m_pPanel = nullptr;
    wxBoxSizer* m_pSizer = nullptr;
    wxWindow* m_pCP = nullptr;
    wxWindow* m_pFrame = nullptr;
    bool m_bFullHeight = false;
    bool m_bPeek = false;
};

class wxAppBarTipWnd : public wxAniWindow {
public:
    enum { ID_STOP = 19550 };
    static constexpr int kSlideStep = 8;

    wxAppBarTipWnd() = default;
    wxAppBarTipWnd(wxAppBar* appBar, wxTipWnd* tipWnd) { Create(appBar, tipWnd); }
    bool Create(wxAppBar* appBar, wxTipWnd* tipWnd);

    void SetTitle(const wxString& text) override;
    bool Show(bool show = true) override;
    void OnAniTimer() override;

    void SetAllowShow(bool allow) { m_bAllowShow = allow; }
    [[nodiscard]] bool IsShowAllowed() const { return m_bAllowShow; }
    [[nodiscard]] int GetState() const { return m_iState; }
    [[nodiscard]] wxStaticText* GetText() const { return m_pText; }

private:
    void OnStop(wxCommandEvent& event);

    wxBoxSizer* m_pSizer = nullptr;
    wxStaticText* m_pText = nullptr;
    wxBitmapButtonEx* m_pCloseBtn = nullptr;
    wxAppBar* m_pAppBar = nullptr;
    wxTipWnd* m_pTipWnd = nullptr;
    bool m_bAllowShow = false;
};
