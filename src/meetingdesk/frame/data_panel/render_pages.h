#pragma once
// The data area's pages whose picture the engine draws into a native child
// window: the slide page (an application share), the screen-share page and
// the second-video page. Each holds a render window, a floating toolbar that
// shows while the pointer rests at the right edge and hides a second after it
// left, and a full screen that the main frame carries out: the page asks with
// EVT_FAKE_FULL_SCREEN_REQUEST and follows the frame's EVT_FAKE_FULL_SCREEN_STATE.
// The slide and screen-share pages forward the local pointer and keys to the
// shared application or screen while the local user may control it.
// GUI thread only.

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/imaglist.h>
#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "conference_engine/engine_records.h"
#include "logic/mouse_keyboard_sender.h"

class MiscPanelPresentation;
class wxCameraStrip;
class wxBoxSizer;
class wxFrame;
class wxKeyEvent;
class wxMouseEvent;
class wxNavigationKeyEvent;
class wxProgress;
class wxSlider;
class wxStaticText;
class wxToolBar;

// Where the pointer is (screen coordinates) and which keys are held: the
// toolkit's answers unless a test installs its own. An empty function
// restores the toolkit's.
using PointerSource = std::function<wxPoint()>;
using KeyStateSource = std::function<bool(int keyCode)>;
void SetPointerSource(PointerSource source);
void SetKeyStateSource(KeyStateSource source);
wxPoint CurrentPointer();
bool IsKeyHeld(int keyCode);

// The window the engine draws into: grey with the empty picture until a
// picture covers it; the background is never erased under the engine's drawing.
class wxRenderer : public wxPanel {
public:
    wxRenderer() = default;
    wxRenderer(wxWindow* parent, wxWindowID id, long style, const wxString& name);
    bool Create(wxWindow* parent, wxWindowID id, long style, const wxString& name);
    // The native (X11) window the engine draws into; null before it exists.
    [[nodiscard]] void* GetNativeHandle();
    [[nodiscard]] const wxBitmap& GetBackground() const { return m_bmpBack; }

private:
    void OnPaint(wxPaintEvent& event);
    wxBitmap m_bmpBack;
    wxDECLARE_DYNAMIC_CLASS(wxRenderer);
};

// What the three pages share: render window, floating toolbar, full screen.
class wxFullScreenPage : public wxPanel {
public:
    enum { kToolHidden = 0, kToolShown = 2, kStepMs = 100, kHiddenStripWidth = 20 };

    ~wxFullScreenPage() override;

    // Asks the frame for full screen (or back); false when already so.
    virtual bool SetFullScreen(bool on);
    [[nodiscard]] bool IsFullScreen() const { return m_bFullScreen; }
    // Places the floating toolbar at the target's right edge and shows it, or hides it.
    void ShowToolbar(bool show);
    // One 100 ms step of the toolbar's auto-hide.
    virtual void ToolbarStep(bool panelShown);
    // A tool id as decimal text, acted on only when the tool is there and enabled.
    virtual void OnPipeCommand(const wxString& text);
    // Whether the pointer lies in the strip at the right edge that shows the toolbar.
    [[nodiscard]] bool IsMouseOverStrip() const;

    void SetPresentation(MiscPanelPresentation* presentation) { m_pPresentation = presentation; }
    [[nodiscard]] MiscPanelPresentation* GetPresentation() const { return m_pPresentation; }
    // The window that goes full screen: the render window here.
    [[nodiscard]] virtual wxWindow* GetFullScreenTarget() const;
    [[nodiscard]] wxRenderer* GetRenderer() const { return m_pRenderer; }
    [[nodiscard]] wxFrame* GetToolFrame() const { return m_pToolFrame; }
    [[nodiscard]] wxToolBar* GetToolBar() const { return m_pToolBar; }
    [[nodiscard]] const wxImageList& GetToolImages() const { return m_TabImages; }
    [[nodiscard]] int GetToolState() const { return m_iToolState; }
    [[nodiscard]] bool IsToolbarShown() const;
    [[nodiscard]] const wxColour& GetToolbarColour() const { return m_ToolColour; }
    // The strip cell a tool shows now; -1 for a tool that is not there.
    [[nodiscard]] int GetToolCell(int id) const;
    [[nodiscard]] int GetToolDisabledCell(int id) const;

protected:
    struct ToolSpec {
        int id;
        const char* label;
        int normal;
        int disabled;
        wxItemKind kind;
        const char* help;
    };

    wxFullScreenPage() = default;
    bool CreatePanel(wxWindow* parent, int pageId, const char* name);
    // Builds the floating frame with its toolbar from the strip; the WIN tool starts toggled.
    void BuildToolbar(const char* strip, int cells, const std::vector<ToolSpec>& tools);
    void SetToolCells(int id, int normal, int disabled);
    void SetToolText(int id, const wxString& label, const wxString& help);
    // Extra conditions for the toolbar to show on a step.
    [[nodiscard]] virtual bool MayShowToolbar() const { return true; }
    // The page's own steps after the frame moved the target.
    virtual void AfterFullScreenState(bool /*full*/) {}
    // Binds the full-screen state on the target and the page's resize.
    void BindFamilyEvents();
    void UnbindFamilyEvents();

    void OnFullScreenState(wxCommandEvent& event);
    void OnPageSize(wxSizeEvent& event);
    void OnToolFrameDestroy(wxWindowDestroyEvent& event);
    // Sends a command event for a tool through the page, so that it reaches the data panel.
    void SendToolCommand(int id, int value);
    // Hands a toolbar command on to the page's parent (the data panel).
    void ForwardToParent(wxCommandEvent& event);
    // A copy of the event to the page's parent.
    void PassToParent(const wxEvent& event);

    wxBoxSizer* m_pSizer = nullptr;
    wxRenderer* m_pRenderer = nullptr;
    wxFrame* m_pToolFrame = nullptr;
    wxBoxSizer* m_pToolSizer = nullptr;
    wxToolBar* m_pToolBar = nullptr;
    bool m_bFullScreen = false;
    MiscPanelPresentation* m_pPresentation = nullptr;
    int32_t m_iShowDelay = 500;
    int32_t m_iHideDelay = 1000;
    int32_t m_iShowDelayInit = 500;
    int32_t m_iHideDelayInit = 1000;
    int32_t m_iToolState = kToolShown;
    wxImageList m_TabImages;
    wxColour m_ToolColour;
    int m_iFullId = 0;
    int m_iWinId = 0;
    std::vector<int> m_enterIds;
    std::vector<int> m_leaveIds;
    wxWindow* m_pBoundTarget = nullptr;
    std::map<int, std::pair<int, int>> m_toolCells;  // tool id: normal and disabled cell
};

// Pointer and keys of a render window turned into the engine's input records
// by the page's RemoteInputCapture.
class wxRemoteInputPage : public wxFullScreenPage {
public:
    void SetInputSender(MouseKeyboardEventSender* sender) { m_pInputSender = sender; }
    [[nodiscard]] MouseKeyboardEventSender* GetInputSender() const { return m_pInputSender; }
    [[nodiscard]] uint16_t GetPendingNavKey() const { return m_capture.PendingNavigationKey(); }

    void OnRemoteMouse(wxMouseEvent& event);
    void OnRemoteKey(wxKeyEvent& event);
    void OnRemoteNavKey(wxNavigationKeyEvent& event);
    void OnRemoteKillFocus(wxFocusEvent& event);

protected:
    explicit wxRemoteInputPage(RemoteInputCapture::Share share) : m_capture(share) {}
    // Whether input goes to the shared side now.
    [[nodiscard]] bool InputActive() const;
    // The engine's shared picture and the view of it (or shared area) the
    // render window shows; false when the engine gives none.
    virtual bool GetShareRects(wxRect& picture, wxRect& view) = 0;
    void BindRemoteInput();
    void UnbindRemoteInput();
    static uint32_t KeyModifierBits();

    MouseKeyboardEventSender* m_pInputSender = nullptr;
    RemoteInputCapture m_capture;
};

class wxSlidePage : public wxRemoteInputPage {
public:
    enum { ID_RENDERER = 14200, ID_FULL = 14210, ID_WIN = 14211 };

    wxSlidePage() : wxRemoteInputPage(RemoteInputCapture::Share::kApplication) {}
    wxSlidePage(wxWindow* parent, wxWindow* pMouseEvtHandler);
    ~wxSlidePage() override;
    bool Create(wxWindow* parent, wxWindow* pMouseEvtHandler);
    void SetShareType(int type) { m_iShareType = type; }
    [[nodiscard]] int GetShareType() const { return m_iShareType; }
    void ToolbarStep(bool panelShown) override;

protected:
    // The shared picture's and the display's rectangles of the open application share.
    bool GetShareRects(wxRect& picture, wxRect& display) override;

private:
    void OnFullScreenTool(wxCommandEvent& event);

    wxWindow* m_pMouseEvtHandler = nullptr;
    int32_t m_iShareType = 0;
    wxDECLARE_DYNAMIC_CLASS(wxSlidePage);
};

class wxScrSharePage : public wxRemoteInputPage {
public:
    enum { ID_FULL = 14300, ID_FIT = 14301, ID_WIN = 14302, ID_CTRL = 14303 };

    wxScrSharePage() : wxRemoteInputPage(RemoteInputCapture::Share::kScreen) {}
    explicit wxScrSharePage(wxWindow* parent);
    ~wxScrSharePage() override;
    bool Create(wxWindow* parent);
    // Un-toggles the request-control tool and enables or disables it.
    void EnableControlRequest(bool enable);
    void SetControlRequestToggle(bool on);
    // Both at once.
    void SetRequestTool(bool toggled, bool enabled);
    [[nodiscard]] bool IsRequestToggled() const;
    [[nodiscard]] bool IsRequestEnabled() const;
    void OnPipeCommand(const wxString& text) override;

protected:
    // The displayed picture's size and the shared area of the screen share viewed.
    bool GetShareRects(wxRect& picture, wxRect& shared) override;

private:
    void OnToolCommand(wxCommandEvent& event);
    wxDECLARE_DYNAMIC_CLASS(wxScrSharePage);
};

class wx2ndVideoPage : public wxFullScreenPage {
public:
    enum {
        ID_SEEK = 14400,
        ID_VOLUME = 14401,
        ID_LEVEL = 14402,
        ID_FULL = 14410,
        ID_WIN = 14411,
        ID_PLAY = 14412,
        ID_STOP = 14413,
        ID_OPEN = 14414,
        ID_VIDEO = 14415,
        ID_AUDIO = 14416,
        ID_MUTE = 14417
    };

    wx2ndVideoPage() = default;
    explicit wx2ndVideoPage(wxWindow* parent);
    ~wx2ndVideoPage() override;
    bool Create(wxWindow* parent);

    bool SetFullScreen(bool on) override;
    [[nodiscard]] wxWindow* GetFullScreenTarget() const override;
    void OnPipeCommand(const wxString& text) override;

    // The engine's second-video state: kind 0 both, 1 video only, 2 audio only.
    void UpdateState(int kind, bool isFile, bool running);
    // The camera buttons show while a second camera runs whose camera the
    // local user may steer (his own, or anybody's for the host).
    void UpdateCameraStrip();
    [[nodiscard]] wxCameraStrip* GetCameraStrip() const { return m_pCameraStrip; }
    void ResetToIdle();
    void ResetPlayback();
    void TogglePause();
    void SetPosition(double seconds);
    void SetDuration(const wxString& text);
    void EnableOpen(bool enable);
    [[nodiscard]] bool GetToolChecked(int id) const;
    [[nodiscard]] bool IsPausedByUser() const { return m_bPaused; }
    [[nodiscard]] bool IsSwitching() const { return m_bSwitching; }
    void SetSwitching(bool on) { m_bSwitching = on; }
    [[nodiscard]] bool IsFileMode() const { return m_bFileMode; }
    [[nodiscard]] bool IsRunning() const { return m_bRunning; }

    [[nodiscard]] wxPanel* GetShowPanel() const { return m_pShowPanel; }
    [[nodiscard]] wxPanel* GetSeekPanel() const { return m_pSeekPanel; }
    [[nodiscard]] wxSlider* GetSeekSlider() const { return m_pSeekSlider; }
    [[nodiscard]] wxSlider* GetVolumeSlider() const { return m_pVolumeSlider; }
    [[nodiscard]] wxProgress* GetLevelGauge() const { return m_pLevelGauge; }
    [[nodiscard]] wxStaticText* GetTimeText() const { return m_pTimeText; }

    // "H:MM:SS" of a position, "00:00:00" below one second.
    static wxString FormatPosition(double seconds);

protected:
    bool MayShowToolbar() const override;
    void AfterFullScreenState(bool full) override;

private:
    void ApplyVisibility();
    void ShowTime(double seconds);
    void SetPlayTool(bool pause);
    void OnToolCommand(wxCommandEvent& event);
    void OnRendererDClick(wxMouseEvent& event);
    void OnSlider(wxCommandEvent& event);

    wxPanel* m_pShowPanel = nullptr;
    wxBoxSizer* m_pShowSizer = nullptr;
    wxPanel* m_pSeekPanel = nullptr;
    wxBoxSizer* m_pSeekSizer = nullptr;
    wxSlider* m_pSeekSlider = nullptr;
    wxStaticText* m_pTimeText = nullptr;
    wxBoxSizer* m_pVolumeSizer = nullptr;
    wxProgress* m_pLevelGauge = nullptr;
    wxSlider* m_pVolumeSlider = nullptr;
    wxCameraStrip* m_pCameraStrip = nullptr;
    bool m_bFileMode = false;
    bool m_bRunning = false;
    bool m_bPaused = false;
    wxString m_strPos;
    wxString m_strDuration;
    bool m_bSwitching = false;
    wxDECLARE_DYNAMIC_CLASS(wx2ndVideoPage);
};
