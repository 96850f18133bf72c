#pragma once
// One participant's video in the video panel: a title row (the user's name
// and bit rate, four toggle buttons), the renderer child window the engine
// draws into, and an audio meter. A right click on the video opens a context
// menu with the same commands; a double click asks the frame to show the
// renderer alone in its fake full-screen window. The window sends nothing to
// the engine itself: every command goes through the video panel's
// presentation. It also holds what the window lists and the video models
// read and change: the key (user id << 16 | channel), the cell position, the
// own-window and highlight marks, the render lock, the name tag last
// applied, the stopwatch of how long it has been idle and the floating
// companion window. GUI thread only.

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cstdint>

class wxBitmapToggleButtonEx;
class wxBoxSizer;
class wxProgress;
class wxTitlePanel;
class VideoPanelPresentation;

class VideoWnd : public wxPanel {
public:
    // The title row's toggle buttons, their menu items and the name-tag timer.
    enum ToolId : int {
        ID_TOOL_AUDIO = 12200,
        ID_TOOL_VIDEO = 12201,
        ID_TOOL_LOCK = 12202,
        ID_TOOL_CLOSE = 12203,
        ID_MENU_AUDIO = 12250,
        ID_MENU_VIDEO = 12251,
        ID_MENU_LOCK = 12252,
        ID_MENU_CLOSE = 12253,
        ID_MENU_FULL_SCREEN = 12254,
        ID_MENU_HIDE = 12255,
        ID_MENU_LAST = 12258,
        // The lock entry the presentation shows for a locked user's video.
        ID_TOOL_LOCKED = ID_MENU_LOCK,
        ID_TAG_TIMER = 15115,
    };
    static constexpr int kMeterMax = 100;
    static constexpr int kTagRetryMs = 500;

    VideoWnd();
    VideoWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE | wxTAB_TRAVERSAL,
             const wxString& name = wxT("VideoWnd"));
    ~VideoWnd() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE | wxTAB_TRAVERSAL,
                const wxString& name = wxT("VideoWnd"));

    // ---- key and cell ---------------------------------------------------
    int32_t GetRenderId() const { return static_cast<int32_t>(m_nUserKey); }
    // Stores the key (the flag has no effect); a second camera's window
    // (channel 1 or more) has every tool and item disabled.
    void SetRenderId(int32_t key, bool flag = false);
    int GetUserId() const { return static_cast<int>(m_nUserKey >> 16); }
    int GetChannel() const { return static_cast<int>(m_nUserKey & 0xFFFFu); }
    // -1 while the window has no cell.
    int GetCellPos() const { return m_iPos; }
    void SetCellPos(int position) { m_iPos = position; }
    bool IsSelf() const { return m_bSelf; }
    void SetSelf(bool self) { m_bSelf = self; }

    // The presentation the panel gives at attach (not owned); sets the title
    // to the user's name with "[0 kbps]".
    void SetPresentation(VideoPanelPresentation* presentation);
    VideoPanelPresentation* GetPresentation() const { return m_pPresentation; }

    // ---- marks ----------------------------------------------------------
    bool IsActiveSpeaker() const { return m_bHighlight; }
    void SetActiveSpeaker(bool on) { m_bHighlight = on; }
    // The title bar's blink flag, the highlight's copy on the title.
    bool IsTitleMarked() const;
    void SetTitleMarked(bool on);
    // The render area's lock, which the lock toggle flips.
    bool IsRenderLocked() const { return m_bRenderLocked; }
    void SetRenderLocked(bool on) { m_bRenderLocked = on; }
    // The renderer is shown in the frame's fake full-screen window.
    bool IsFullScreen() const { return m_bFullScreen; }
    // Asks the frame to show the renderer alone (or to give it back); false
    // when the window is in that state already.
    bool SetFullScreen(bool on);

    // ---- title row, menu and meter ----------------------------------------
    // 12200-12202: the button (only while enabled) and its item; 12203 only
    // repaints the close button.
    void SetToolState(bool on, int id);
    // 12200-12202: the item's check, the state of record; 12203 the button.
    bool IsToolPressed(int id) const;
    void EnableTool(bool enable, int id);
    bool IsToolEnabled(int id) const;
    void ShowTool(bool show, int id);
    bool IsToolShown(int id) const;
    void DisableAllTools();
    void EnableViewItems();
    // The buttons follow the menu items (or are disabled with them).
    void SyncToolsFromMenu();
    // The items follow the buttons; the full-screen item's text the state.
    void UpdateMenuState();
    void UpdateToolTips();
    wxMenu& GetMenu() { return m_menu; }
    wxMenuItem* GetMenuItem(int id) const;
    wxBitmapToggleButtonEx* GetToolButton(int id) const;

    // level in 0-32767: level x 700 / 32767, at most 100; a negative level shows 0.
    void UpdateAudioMeter(int level);
    int GetMeterValue() const;
    // The title text (the name with the bit rate).
    void UpdateBps(const wxString& text);
    wxString GetTitleText() const;
    wxTitlePanel* GetTitleBar() const { return m_pTitle; }
    // The name tag the engine draws on the video; empty when cleared.
    void SetNameTag(const wxString& name) { m_strNameTag = name; }
    void ClearNameTag() { m_strNameTag.clear(); }
    const wxString& GetNameTag() const { return m_strNameTag; }
    // The name-tag retry: every 500 ms until the user's name is known.
    void StartRefreshTimer();
    bool IsRefreshTimerRunning() const { return m_Timer.IsRunning(); }
    wxTimer& GetRefreshTimer() { return m_Timer; }

    // The child the engine draws into, and its native handle: the X11
    // window id, or null while there is none.
    wxWindow* GetRenderer() const { return m_pRenderer; }
    void* GetRenderHandle() const;
    // Nothing on this toolkit takes the renderer over: true.
    bool RestoreWndProc();

    // Back to unused, as the pool keeps it: empty title, meter 0, no user,
    // no cell, no presentation, buttons 12200-12202 released, no name tag,
    // no marks; a renderer lent to the full-screen window comes back first.
    void Reset();

    // ---- stopwatch and floating companion ---------------------------------
    // Milliseconds since the stopwatch was last restarted.
    long GetShownTime() const { return m_IdleWatch.Time(); }
    void RestartStopWatch(long from = 0) { m_IdleWatch.Start(from); }
    wxTopLevelWindow* GetFloatingWindow() const { return m_pFloating; }
    void SetFloatingWindow(wxTopLevelWindow* window) { m_pFloating = window; }
    // Whether the floating companion asks to keep the program running: a
    // window shown on its own is not attached to the panel.
    bool IsFloating() const;

private:
    void Init();
    void Renderer();
    void BuildMenu();
    void OnTimer(wxTimerEvent& event);
    void OnToolClicked(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnFakeFullScreenState(wxCommandEvent& event);
    void OnRendererDClick(wxMouseEvent& event);
    void OnRendererRightDown(wxMouseEvent& event);
    void OnRendererSize(wxSizeEvent& event) { event.Skip(); }
    void SetRemoteAudio(bool on);
    void SetRemoteVideo(bool on);
    void CloseClicked();
    // Takes the renderer back from the full-screen window, telling the frame.
    void ReclaimRenderer();

    wxBoxSizer* m_pMainSizer = nullptr;
    wxBoxSizer* m_pTitleSizer = nullptr;
    wxBoxSizer* m_pToolSizer = nullptr;
    wxTitlePanel* m_pTitle = nullptr;
    wxBitmapToggleButtonEx* m_pBtnAudio = nullptr;
    wxBitmapToggleButtonEx* m_pBtnVideo = nullptr;
    wxBitmapToggleButtonEx* m_pBtnLock = nullptr;
    wxBitmapToggleButtonEx* m_pBtnClose = nullptr;
    wxWindow* m_pRenderer = nullptr;
    wxProgress* m_pAudioScale = nullptr;
    // The context menu; its items belong to it.
    wxMenuItem* m_pMenuAudio = nullptr;
    wxMenuItem* m_pMenuVideo = nullptr;
    wxMenuItem* m_pMenuLock = nullptr;
    wxMenuItem* m_pMenuClose = nullptr;
    wxMenuItem* m_pMenuFullScreen = nullptr;
    wxMenuItem* m_pMenuHide = nullptr;  // never appended: owned here
    wxMenu m_menu;
    uint32_t m_nUserKey = 0;
    bool m_bFullScreen = false;
    wxStopWatch m_IdleWatch;
    bool m_bHighlight = false;
    VideoPanelPresentation* m_pPresentation = nullptr;
    int m_iPos = -1;
    intptr_t m_nOldWndProc = 0;
    wxTimer m_Timer;

    bool m_bSelf = false;
    bool m_bRenderLocked = false;
    bool m_bLockEntryShown = false;
    wxString m_strNameTag;
    wxTopLevelWindow* m_pFloating = nullptr;
    wxDECLARE_DYNAMIC_CLASS(VideoWnd);
};
