#pragma once
// The conference client's main window: the menus (conference, sharing,
// conference mode, layout, quality, data pages, audio and video), the
// statistics timer, the hot-key target, the video, side and data panels in
// their layout views, and the conference side: the connection window, the
// session log window, the notifications' way to the models and the view
// operations. The local media (preview, device and network windows), the
// command states, the role changes, the app bar's capture and the simulated
// full screen are the frame's too.

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/dialogs/host_login_dialog.h"
#include "frame_lifecycle.h"
#include "logic/iframe_view.h"
#include "platform/net/command_socket.h"
#include "server_pipe_thread.h"
#include "slide_bridge/slide_bridge.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/keyboard_hook.h"
#include "logic/screen_share_timers.h"
#include "logic/ui_frame_helper.h"
#include "video_panel/video_panel.h"

class wxMenu;
class wxStatusBar;
class wxConfMsgNotification;
class IMessageArgs;
class wxConnInfoWnd;
class wxSessionInfoWnd;
class wxFMMsgDlg;
class wxPreviewWnd;
class wxNetInfoWnd;
class wxOpenRecordDlg;
class wxDevSelWnd;
class wxFMModeChange;
class wxAttachWnd;
class wxCustomStatusBar;
class wxDataPanel;
class wxControlPanel;
class IUser;
class wxHyperlinkEvent;
class wxBaseView;
class wxViewSelPopup;
class wxBoxSizer;
class wxIconizeEvent;
class wxAppBar;
class wxTipWnd;
class wxFloatControlPanel;
class wxAppBarTipWnd;
class wxKeyEvent;

// What the host login started from the command socket works with.
using HostLoginRequest = HostLoginValues;

// The room-information request (integer unused): the frame fills the room page.
wxDECLARE_EVENT(wxEVT_FRAME_START, wxCommandEvent);
// The frame model's restart notice.
wxDECLARE_EVENT(wxEVT_FRAME_MODEL_NOTIFY, wxCommandEvent);
// The connection sequence asks for the proxy's user name and password.
wxDECLARE_EVENT(wxEVT_PROXY_AUTH, wxCommandEvent);
// A message of the command pipe, posted by its server thread.
wxDECLARE_EVENT(wxEVT_SERVER_PIPE_EVT, wxCommandEvent);
// The access-code change's result (integer 2 when it was accepted).
wxDECLARE_EVENT(wxEVT_CHANGE_PASSWORD_RESULT, wxCommandEvent);

// The dialogs the frame opens. Each opens modally (or shows) its dialog; the
// default ones only log that the dialog is not available, so that a frame
// without them goes on unchanged. Tests answer them.
class IFrameDialogs {
public:
    virtual ~IFrameDialogs() = default;
    virtual void ShowHostLoginDlg(wxWindow* parent);
    virtual void ShowChangeHostDlg(wxWindow* parent, int localUserId);
    virtual void ShowChangePasswordDlg(wxWindow* parent);
    virtual void ShowAboutDlg(wxWindow* parent, const wxString& version, const wxString& load,
                              const wxString& patch);
    // The proxy's credentials: the modal result (5100 or 17452 for OK) and,
    // on OK, the user name and password entered.
    virtual int ShowProxyDlg(wxWindow* parent, wxString& user, wxString& password);
    // The sharing commands' file choice (empty when cancelled), their message
    // box (its answer) and the second camera's device dialog (5100 when a
    // device was chosen and opened as video channel 1).
    virtual wxString SelectFile(wxWindow* parent, const wxString& message, const wxString& filter);
    virtual int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption,
                               long style);
    virtual int SelectVideoDevice(wxWindow* parent);
};

class CMainFrame;
// One row of the frame's event bindings: the event type and id range ("any"
// is wxID_ANY twice) and the handler it reaches.
struct FrameBinding {
    int number;
    wxEventType type;
    int first;
    int last;
    const char* handler;
    void (*call)(CMainFrame& frame, wxEvent& event);
};

class CMainFrame : public wxFrame,
                   public IFrameView,
                   public IVelPPTPresentationEvent,
                   public IExtraPaneBar {
public:
    enum {
        ID_STATISTICS_TIMER = 15100,
        ID_HOT_KEY = KeyboardHook::kFrameCommandId,
        ID_MODE_HOST_CONTROL = 11000,
        ID_MODE_INTERACTIVE = 11002,
        ID_MODE_VIDEO_CONFERENCE = 11003,
        ID_MODE_BOSS_SECRETARY = 11004,
        ID_FOLLOW_LAYOUT = 10106,
        ID_HOST_SECOND_VIDEO = 10232,
        ID_ACCEPT_SCREEN_CONTROL = 10210,
        ID_SESSION_LOG_EVENTS = 10511,
        ID_SESSION_LOG_ATTENDANCE = 10512,
        ID_SESSION_LOG_ROOM = 10513,
        ID_CONNECTION_BUTTON = 17300,
        ID_END_CONFERENCE = 10100,
        ID_SPEAK = 10101,
        ID_PRESENT = 10102,
        ID_TAKE_HOST = 10103,
        ID_TRANSFER_HOST = 10104,
        ID_CONF_MODE_MENU = 10110,
        ID_QUALITY_MENU = 10120,
        ID_CALL_ATTENTION = 10130,
        ID_ENABLE_LABEL = 10131,
        ID_START_RECORDING = 10132,
        ID_COPY_LINK = 10135,
        ID_INVITE_MAIL = 10136,
        ID_ROOM_PASSWORD = 10137,
        ID_DOCUMENT_SHARE = 10200,
        ID_SHARE_PPT = 10201,
        ID_SHARE_OTHERS = 10202,
        ID_SCREEN_SHARE = 10210,
        ID_ANOTHER_CAMERA = 10222,
        ID_TRANSFER_FILES = 10230,
        ID_POLL = 10231,
        ID_SECOND_DISPLAY = 10320,
        ID_SHOW_LOCAL_WINDOW = 10400,
        ID_DISABLE_LOCAL_VIDEO = 10401,
        ID_DISABLE_LOCAL_MIC = 10403,
        ID_MUTE_SPEAKER = 10404,
        ID_MIC_VOLUME_UP = 10405,
        ID_MIC_VOLUME_DOWN = 10406,
        ID_SPEAKER_VOLUME_UP = 10407,
        ID_SPEAKER_VOLUME_DOWN = 10408,
        ID_VIDEO_SETTINGS = 10409,
        ID_AUDIO_SETTINGS = 10410,
        ID_AUDIO_VIDEO_LAST = 10411,
        ID_SIMULATOR = 10600,
        ID_DATA_PAGE_FIRST = 10701,
        ID_DATA_PAGE_LAST = 10708,
        ID_PRIVILEGE_SWITCH = 10712,
        ID_DATA_PAGE_CHANGED = 14000,
        ID_RESTORE_FRAME = 5206,
        ID_SET_AS_PRESENTER = 13057,
        ID_PAUSE_RECORDING = 10133,
        ID_STOP_RECORDING = 10134,
        ID_EXIT = 10140,
        ID_OPEN_MEDIA_FILE = 10221,
        ID_FULL_SCREEN_MENU = 10709,
        ID_FOLD_MENU = 10710,
        ID_FULL_SCREEN_PPT = 10711,
        ID_SETTINGS = 10501,
        ID_AV_SETTINGS = 10502,
        ID_OPTIONS_OTHERS = 10510,
        ID_HELP_PAGE = 10601,
        ID_ABOUT = 10602,
    };
    // Samples of the app bar's notifications and the data panel's page states.
    enum {
        kAppBarShow = 0,
        kAppBarToFrame = 1,
        kAppBarEndShare = 2,
        kAppBarMoved = 5,
        kAppBarSizeMode = 6
    };
    enum {
        kToolSpeak = 13101,
        kToolPresent = 13102,
        kToolAttention = 13104,
        kToolCustomSession = 13105
    };
    static constexpr int kLocalWindowsAutoHideTicks = 8;
    static constexpr long long kLossWarningIntervalMs = 5000;

    CMainFrame() = default;
    ~CMainFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);

    // ---- The frame's shell: bindings, menus, command dispatch ----
    // The 43 bindings that Create makes, in their order.
    static const std::vector<FrameBinding>& Bindings();
    // The dialogs the frame opens; null gives back the default ones.
    void SetDialogs(std::unique_ptr<IFrameDialogs> dialogs);
    IFrameDialogs& Dialogs() { return *m_pDialogs; }
    // Puts the conference commands back to their state outside a conference.
    void ResetCommandStates();
    // Checks the capture-size item of index 16-22 or the next lower one the
    // menu holds (10121 when none).
    static void CheckCaptureSizeMenuItem(wxMenu* menu, int index, bool check);
    // The room-information page of the session log window.
    void OnRoomInfo(wxCommandEvent& event);
    void OnConferenceMenu(wxCommandEvent& event);
    void OnOptionsMenu(wxCommandEvent& event);
    void OnHelpMenu(wxCommandEvent& event);
    void OnPanelCmd(wxCommandEvent& event);
    void OnProxyRequest(wxCommandEvent& event);
    // Whether the command pipe was made (its server comes with the pipe commands).
    [[nodiscard]] bool HasServerPipe() const { return m_bServerPipe; }
    [[nodiscard]] bool IsKeyHookInstalled() const {
        return m_keyboardHook.GetTarget() == static_cast<const wxEvtHandler*>(this);
    }
    // Whether the hot keys come from the whole display (else from the client's windows only).
    [[nodiscard]] bool IsKeyHookListening() const { return m_keyboardHook.IsListening(); }
    [[nodiscard]] int GetTransport() const { return m_iTransport; }
    [[nodiscard]] wxAttachWnd* Get2ndDisplayAttachWnd() const { return m_p2ndAttachWnd; }
    wxMenu* GetConfMenu() const { return m_pConfMenu; }
    wxMenu* GetShareMenu() const { return m_pShareMenu; }
    wxMenu* GetPanelMenu() const { return m_pDataPageMenu; }
    wxMenu* GetHelpMenu() const { return m_pHelpMenu; }
    // First start (restart false) or a restart after a restart order: starts
    // the controller and, after the reconnection delay of the room counted at
    // the last restart request, the connection with value. Always true.
    bool StartConference(bool restart, int value);
    // The participants counted at the last restart request, which spread a
    // large room's reconnections; never reset.
    void SetParticipantCount(int count) { m_iRestartUserCount = count; }
    [[nodiscard]] int GetRestartUserCount() const { return m_iRestartUserCount; }

    // ---- The conference's life: restart, companion programs, invitation,
    // presenting, recording and the exit ----
    // A restart notice: int 1 leaves and starts again, anything else only
    // reports its text as a session error.
    void OnRestartEvent(wxCommandEvent& event);
    // After the settings program: restarts when the transport in use was
    // switched off or a preferred one switched on.
    void OnSettingsDone();
    // The conference link on the clipboard, built anew at every copy.
    void CopyLink2Clip();
    void InviteByOutlook();
    // Wennicaster's exit code; 0 when it is missing or cannot run. The access
    // code travels on an inherited pipe, never on the command line.
    int RunWennicaster(bool accessCodeGiven, bool ssl, const std::vector<wxString>& texts);
    // The fallback invitation through the server's mail dialog.
    void InviteByServerMail();
    // The stored access code deciphered with the suite's text cipher.
    static wxString DecryptAccessCode(const wxString& code);
    // Slot 34's work: the app bar and, after the tip or at once, the slide show.
    void StartPresenting(const wxString& path);
    // The one-shot start timer's callback.
    bool StartSlideShow(const wxString& path);
    [[nodiscard]] const wxString& GetTipFile() const { return m_strTipFile; }
    [[nodiscard]] bool IsTipPending() const { return m_bTipDeferred; }
    // The slide show's rectangle, centred in the presenting area.
    [[nodiscard]] const wxRect& GetSlideRect() const { return m_rcAppShare; }
    // The final shut-down, in its eight steps; true.
    bool ExitApplication();
    // Ends the local user's part in the conference and saves the view settings.
    void LeaveConference();
    [[nodiscard]] bool IsExitAfterRecording() const { return m_bLeaveAfterRecording; }
    // Where the frame's companion programs, its invitation mail and the exit
    // dialog's candidates go; a frame without them logs and goes on.
    void SetLifecycleHooks(FrameLifecycleHooks hooks) { m_hooks = std::move(hooks); }
    FrameLifecycleHooks& LifecycleHooks() { return m_hooks; }
    // Esc leaves the simulated full screen, else the real one; true when the
    // key was used up.
    bool HandleKey(int keyCode);
    // The application's key filter: Esc (27) leaves full screen (true when
    // there was one to leave); every other key false.
    bool OnEscapeKey(int keyCode);
    // A key release of one of the client's windows, for the hot keys while the
    // display-wide hook cannot run.
    bool PostFocusKey(const wxKeyEvent& event);
    // A hot key (command 10105, the key's code as its integer).
    void OnKeyHookEvent(wxCommandEvent& event);

    // ---- The command socket ----
    // Where the frame's command socket is made (empty: the user's runtime folder).
    static void SetCommandSocketPath(const std::string& path);
    // Ends the server thread (joined) and closes the socket; the exit calls it.
    void StopServerPipe();
    [[nodiscard]] bool HasPipeClient() const;
    // Writes one reply to the connected client (dropped without one).
    void WritePipe(const wxString& text);
    // The reply of a conference message (number, participant or value, value).
    void ReportPipeEvent(int message, int id, int value);
    // The participant summary (19510).
    void ReportUserList();
    // The X window of the running slide show (PPTP_Init's), 0 for none.
    void SetSlideShowXWindow(unsigned long window) { m_nSlideShowXWindow = window; }
    // The simulated full screen of a video window or data page: the window
    // lent to the attach window, which covers the display. False only when
    // there is no attach window.
    bool ShowFFSAttachWnd(wxWindow* window, bool show);
    [[nodiscard]] bool IsSimulatedFullScreen() const { return m_bSimulatedFullScreen; }
    // The video panel on the second display; false (and nothing changes) with one display.
    bool Show2ndDisplayAttachWnd(bool show);
    [[nodiscard]] bool IsOnSecondDisplay() const { return m_b2ndDisplay; }
    void SetDisplayCount(int count) { m_nDisplays = count; }
    // The local user's own application share goes to the engine's controller.
    bool StartOwnShareControl();
    // Hides the layout views, the local windows, the connection window and the frame.
    void HideAllWindows();
    // Flips the window manager's show-desktop switch, where it has one, and waits
    // a little for the window manager to carry it out.
    void ShowDesktop();
    // The preview (follow value 0) or the session log (1) at the bottom right
    // of the frame or the shown app bar; the other one hidden. (The view
    // operation ShowLocalWnds also arms the auto-hide.)
    void ShowLocalWindows(bool show);
    // The same at the user's own command: the window he opens stays until he
    // closes it, whatever the auto-hide of the windows shown by themselves.
    void ShowLocalWindowsForUser(bool show);
    void ShowNetInfoWindow(bool show);
    // Menu command id at once.
    void IssueCommand(int id);
    // The layout of an engine layout number; the presenter role is asked for
    // first. A number without a layout does nothing.
    void SwitchLayoutByIndex(int index);
    // The layout popup at the bottom left of the frame or the shown app bar,
    // unless it is shown already; the local windows go.
    void ShowLayoutPopup();
    // The data-page menu (10701-10708) by enable; 10707 and 10708 only when
    // their pages are switched on.
    void EnableDataPageMenu(bool enable);
    // The menus of an enabled or disabled sharing.
    void EnableSharing(bool enable);
    // The audio and video menu's three switches.
    void SetLocalVideoSend(bool on);
    void SetSpeakerOn(bool on);
    // Ctrl+Alt+Shift+Backspace (10600) and Ctrl+Alt+Shift+Enter (10712).
    void SetHiddenAccelerators();
    // The session log's page keys of the Options menu also work while the
    // Session window, a window of its own, has the keyboard focus.
    void LendSessionLogKeys(wxWindow* window);
    // The work of one statistics tick.
    void OnStatisticsTick();
    // The timer's ticks stop (tests tick by hand).
    void StopStatisticsTimer() { m_statisticsTimer.Stop(); }
    // Starts a program of the suite by argument vector (no shell); with
    // waitMs, waits for it at most that long. False when it did not start.
    bool RunProgram(const std::vector<std::string>& argv, int waitMs);
    // The app bar's kind (1 slide show, 2 another application) with sub-state 1.
    void SetAppBar(int state, int subState) {
        m_nAppBarState = state;
        m_nAppBarSubState = subState;
    }
    [[nodiscard]] int GetAppBarSubState() const { return m_nAppBarSubState; }
    [[nodiscard]] const wxRect& GetAppShareRect() const { return m_rcAppShare; }
    [[nodiscard]] const wxRect& GetSavedAppShareRect() const { return m_rcAppShareSaved; }
    void SetSlideShowWindow(wxWindow* window) { m_pSlideShowWnd = window; }
    void SetTipDeferred(bool on) { m_bTipDeferred = on; }
    [[nodiscard]] int GetLocalWndsFollow() const { return m_nLocalWndsFollow; }
    void SetLocalWndsFollow(int value) { m_nLocalWndsFollow = value; }
    [[nodiscard]] bool IsPrivilegeSwitchOn() const { return m_bPrivilegeSwitch; }

    wxMenu* GetModeMenu() const { return m_pModeMenu; }
    wxMenu* GetAudioVideoMenu() const { return m_pAudioVideoMenu; }
    [[nodiscard]] wxPreviewWnd* GetPreviewWnd() const { return m_pPreviewWnd; }
    [[nodiscard]] wxNetInfoWnd* GetNetInfoWnd() const { return m_pNetInfoWnd; }
    [[nodiscard]] wxOpenRecordDlg* GetRecordDlg() const { return m_pRecordDlg; }
    [[nodiscard]] wxDevSelWnd* GetDevSelWnd() const { return m_pDevSelWnd; }
    [[nodiscard]] wxFMModeChange* GetModeChangeWnd() const { return m_pModeChange; }
    [[nodiscard]] wxAttachWnd* GetFFSAttachWnd() const { return m_pFFSAttachWnd; }
    [[nodiscard]] wxCustomStatusBar* GetCustomStatusBar() const { return m_pStatusBar; }
    [[nodiscard]] wxWindow* GetVideoPanel() const { return m_pVideoPanel; }
    [[nodiscard]] wxWindow* GetDataPanel() const { return m_pDataPanel; }
    [[nodiscard]] wxDataPanel* GetDataArea() const { return m_pDataArea; }
    // Made on first use and kept.
    wxDevSelWnd* EnsureDevSelWnd();
    wxFMModeChange* EnsureModeChangeWnd();
    wxOpenRecordDlg* EnsureRecordDlg();
    wxMenu* GetLayoutMenu() const { return m_pLayoutMenu; }
    wxMenu* GetQualityMenu() const { return m_pQualityMenu; }
    [[nodiscard]] wxViewSelPopup* GetLayoutPopup() const { return m_pViewSelPopup; }
    const std::map<int, wxString>& GetQualityLabels() const { return m_qualityLabels; }
    [[nodiscard]] bool IsExtraPaneShown() const { return m_bExtraPane; }

    // IExtraPaneBar
    void ShowExtraPane(bool show) override;

    // ---- Layouts: fourteen views over the video, side and data panels ----
    // Shows the layout's view (again, when forced); while presenting with the
    // app bar the bar's view changes instead. The id is stored either way.
    void SwitchView(int id, bool force);
    // The app bar takes the place of the frame (show) or gives it back,
    // waiting at most ten rounds for the work area to follow.
    void ShowAppBar(bool show);
    // Between presenting with the app bar (present mode 1) and in the frame (2).
    bool TogglePresentMode();
    // Ends the simulated full screen, else the real one; false when neither was on.
    bool LeaveFullScreen();
    // Whether the window coming back from the simulated full screen is a running screen
    // share's that the current layout has no data area for.
    [[nodiscard]] bool ShareNeedsDataLayout(const wxWindow* former) const;
    // The follow value of the local window on screen (0 the preview, 1 the session log); -1 none.
    [[nodiscard]] int ShownLocalWindow() const;
    void FoldViews(bool fold, bool updateMenu);
    // A layout command: id 10300-10313, integer 100 when the conference ordered it.
    void OnLayoutCmd(wxCommandEvent& event);
    // Stores the popup's hit counts in general.ini.
    void SaveViewHitCounts();
    static bool LayoutHasDataArea(int id);
    static bool LayoutHasFoldablePanel(int id);
    [[nodiscard]] int GetCurLayout() const { return m_iCurLayout; }
    [[nodiscard]] int GetPresentMode() const { return m_nAppBarSubState; }
    void SetPresentMode(int mode) { m_nAppBarSubState = mode; }
    [[nodiscard]] const std::map<int, wxBaseView*>& GetViews() const { return m_views; }
    [[nodiscard]] wxControlPanel* GetControlPanel() const { return m_pControlPanel; }
    [[nodiscard]] wxBoxSizer* GetMainSizer() const { return m_pMainSizer; }
    [[nodiscard]] int GetAppBarDockState() const { return m_iAppBarState; }

    // From now on only recorder-saving notices reach the models, so that a
    // running recording is saved before the frame closes.
    void SetLeaveAfterRecording(bool on) { m_bLeaveAfterRecording = on; }
    // The final tear-down: no notification reaches the models any more.
    void SetClosing() { m_bClosing = true; }

    // Starts the engine's controller with the frame as the sink of its
    // notifications and binds the presentation to the frame; false when the
    // controller cannot start.
    bool StartConferenceController();
    // Detaches the presentation, keeps only what a restart needs of the
    // conference state and releases the controller.
    void StopConferenceController();
    FramePresentation& GetPresentation() { return m_presentation; }
    FrameModel& GetModel() { return m_model; }
    // Destroys the popups that exist (the connection thread ends first).
    void DestroyPopups();

    [[nodiscard]] wxConnInfoWnd* GetConnInfoWnd() const { return m_pConnInfoWnd; }
    [[nodiscard]] wxSessionInfoWnd* GetSessionInfoWnd() const { return m_pSessionInfoWnd; }
    [[nodiscard]] wxFMMsgDlg* GetExitBox() const { return m_pExitBox; }
    [[nodiscard]] const wxString& GetExitText() const { return m_strExitText; }
    [[nodiscard]] bool IsClosing() const { return m_bClosing; }
    [[nodiscard]] int GetAppBarState() const { return m_nAppBarState; }
    void SetAppBarState(int state) { m_nAppBarState = state; }
    [[nodiscard]] const wxString& GetVideoInfo() const { return m_strVideoInfo; }
    // The caption without the conference title.
    static wxString BaseTitle();

    // IFrameView
    void ShowConnectStatus(const ChannelConnectionPara& channel) override;
    // One line per channel state in the connection window: connecting,
    // connected or failed, with the channel, server, port and transport.
    void ShowConnectStatus(const ConnectionParaAdvisor& channel) override;
    void UpdateToolState(int index, int flag) override;
    void UpdateButtonCheck(int index, int state) override;
    void SetCommandState(int index, int state) override;
    void* GetPreviewRenderHandle() override;
    // Follow value 0, the local windows, then the auto-hide armed by show.
    void ShowLocalWnds(bool show) override;
    void UpdateHostControlMenu(int mode) override;
    void UpdateAudioMeterEvent(int level) override;
    void ParticpantEnterEvent(int userId, const wxString& text) override;
    void ParticpantLeaveEvent(int userId, const wxString& text) override;
    // The engine's volumes (0-100) on the preview's sliders.
    void UpdateMicVolumeEvent(int volume) override;
    void UpdateSpeakerVolumeEvent(int volume) override;
    void UpdateMicMuteEvent(bool on) override;
    void UpdateSpeakerMuteEvent(bool muted) override;
    void UnusedOperation15(int) override {}
    void UnusedOperation16(int) override {}
    void UnusedOperation17(int) override {}
    void UnusedOperation18(int) override {}
    void BuildCaptureSizeMenu(int value) override;
    void OnEnterConferenceResult(bool ok, const wxString& text) override;
    // Shows the text in a box; answering it (or its countdown) ends the client.
    void EndWithMessage(const wxString& text) override;
    void ExitQuietly() override;
    // Slot 23: the local user was granted the presenter role.
    void OnGainPresenter() override { OnBecomePresenter(); }
    void OnLosePresenter() override;
    void OnGainHost() override;
    void OnLoseHost() override;
    void SetVideoInfo(const wxString& title, const wxString& detail) override;
    void ShowNotice(const wxString& text) override;
    void ShowInviteRequest(int kind, const wxString& text, int userId) override;
    // Slot 30, the room-information request: posts one request to fill the
    // session window's room page; while it waits, further calls add nothing,
    // and once it was handled the next call posts again.
    void RefreshLayout() override;
    void ExitBigConferenceView() override;
    void RefreshModeMenu() override;
    // The layout the conference ordered.
    void ChangeLayout(int id) override;
    void OpenShareView(const wxString& path) override { StartPresenting(path); }
    // Between the slide show's full view (sub-state 1) and the app bar (2).
    void ReturnToAppBar() override { TogglePresentMode(); }
    void CloseShareView(bool flag) override;
    // The screen beside the app bar, where the shared picture is taken.
    wxRect GetShareRect(int flag) override;
    // The conference quality in the log and on the room page.
    void ShowConferenceQuality(const wxString& text) override;
    // The recording state on the status bar; a finished recording is offered.
    void UpdateRecordState(int state, const wxString& path, const wxString& name) override;
    void ShowRecordNotice(bool fileLink, bool folderLink) override;
    void SetMicWasOffForMedia(bool off) override { m_bMicWasOffForMedia = off; }
    bool WasMicOffForMedia() override { return m_bMicWasOffForMedia; }
    void EnableMicrophone(bool on) override;
    void RebuildCaptureSizeMenu() override { BuildCaptureSizeMenu(0); }
    // "<name> is presenter" on the app bar's tip window.
    void ShowPresenterTip(int userId, bool flag) override;
    wxRect GetShareWindowRect() override {
        return m_nAppBarState == 1 ? m_rcAppShareSaved : GetShareRect(0);
    }
    bool IsHostSecondVideoOn() override;
    bool IsAppBarKind1() override { return m_nAppBarState == 1; }
    // The presentation's conference messages for the command client.
    void NotifyPipe(int kind, int value, int flag) override;
    void RestartConference() override;
    bool IsFollowLayout() override;
    void SendParticipantSummary() override { ReportUserList(); }
    void StartConnection(int value) override;

    // IVelPPTPresentationEvent
    void OnSlideShowEnd(int flag) override;

    // ---- Sharing: the Share and Panel menus and presenting ----
    void OnBecomePresenter();
    // Ends presenting; false when nothing was shared.
    bool StopPresenting(bool followWithTimer);
    // What a participant's command left until the role is granted.
    void SetPendingScreenShare(int value);
    void SetPendingPage(int page, int layout);
    [[nodiscard]] const int* GetPendingScreenShare() const { return m_pPendingScreenShare.get(); }
    [[nodiscard]] const std::pair<int, int>* GetPendingPage() const { return m_pPendingPage.get(); }
    // The participant the local user (or AutoAccept for the host) allowed to
    // control the screen; the next screen share for that id hands it over once.
    void GrantScreenControl(int userId);
    [[nodiscard]] wxAppBar* GetAppBarWindow() const { return m_pAppBar; }
    [[nodiscard]] wxTipWnd* GetTipWnd() const { return m_pTipWnd; }
    [[nodiscard]] wxFloatControlPanel* GetFloatControlPanel() const { return m_pFloatPanel; }
    [[nodiscard]] wxAppBarTipWnd* GetAppBarTipWnd() const { return m_pAppBarTip; }
    // The frame's menu bar, also while the app bar holds it.
    [[nodiscard]] wxMenuBar* FrameMenuBar() const;

    // Window overrides: the popups and the floating panel follow the frame.
    bool Enable(bool enable = true) override;
    bool ShowFullScreen(bool show, long style = wxFULLSCREEN_ALL) override;

protected:
    // Ends the client (ExitApplication) once an ending command, the answered
    // exit message or the saved recording asks for it.
    virtual void FinishExit();
    // The recording as the menu and the exit drive it: the presentation's.
    virtual bool RecordStep(RecordAction action);
    virtual bool IsRecordingRunning();
    // True when the recording is paused or there is no recorder.
    virtual bool IsRecorderIdle();
    // The exit dialog's host-transfer candidates: the conference's participants.
    virtual std::vector<std::shared_ptr<IUser>> ExitCandidates();
    // The last step of the exit: the toolkit destroys the frame later.
    virtual void ScheduleDestroy();
    // The local user as the menus look at it; the presentation's.
    virtual std::shared_ptr<IUser> LocalUser();
    // The users the presentation counts.
    virtual unsigned UserCount();
    // The entries of the participant list, which the close handler reads.
    virtual unsigned ParticipantListCount();
    // The seven network figures of the presentation.
    virtual void ReadNetworkInfo(int32_t figures[7]);
    // Milliseconds of a steady clock.
    virtual long long NowMs();
    // Where the slide show is placed; PPTP_PosChange.
    virtual bool PositionSlideShow(const wxRect& area, int* width, int* height);
    // The desktop's work area and the display's size (_NET_WORKAREA).
    virtual wxRect WorkArea();
    virtual wxSize DisplaySize();
    // One round of the app bar's wait for the work area: 100 ms.
    virtual void WaitRound();
    // The sharing commands' waits for the app bar to go (one round).
    virtual void WaitFor(int ms);
    // Stops the own application share's capture while its layout changes.
    virtual void PauseShareCapture();
    // Whether the engine's media interface reports no microphone.
    bool NoMicrophone();
    // Hands a notification that passed the frame's filters to the models.
    virtual void DispatchToModels(const std::shared_ptr<IMessageArgs>& record);
    void OnConfMsgNotification(wxConfMsgNotification& event);

    // The command socket and its server thread; false when the socket cannot
    // be made (the frame goes on without it).
    virtual bool CreateServerPipe();
    [[nodiscard]] static std::string CommandSocketPath();
    // Starts the host login's worker; false when it cannot start.
    virtual bool StartHostLogin(const HostLoginRequest& request);
    // A key press and release sent to the slide show's window.
    virtual bool SendKeyToSlideShow(unsigned long window, int virtualKey);
    // The displays the toolkit reports (wxDisplay).
    virtual int CountDisplays();
    // The toolkit's window of the frame, named "frame".
    virtual bool CreateFrameWindow(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style);

private:
    friend struct CMainFrameTestAccess;

    void CreateMenus();
    void BindHandlers();
    void OnBoundEvent(wxEvent& event);
    void OnServerPipeEvt(wxCommandEvent& event);
    void OnNameTagCommand(wxCommandEvent& event);
    void OnCaptureSizeCommand(int id);
    void OpenNameTagChooser();
    void OnShareCmd(wxCommandEvent& event);
    void StartScreenShareWith(int value);
    bool BusyWithOtherAppShare();
    void AskToReplace(int kind, const wxString& text);
    bool NeedsConfirmation(wxCommandEvent& event);
    void ChooseAndShare(const wxString& message, bool media);
    void TakeAndQueue(int id);
    void TakePresenterRole();
    void LeavePresentModeFor(int waitMs);
    void SelectDataPage(int index);
    void SendLayoutToAll();
    void StartExitShareTimer(int kind, int value, int ms);
    void CreateAppBar();
    void DestroyAppBar();
    // The layout entering the conference starts with: the last one when it
    // is remembered, kept inside the session's size option.
    int FirstLayout();
    void CreatePanels();
    // The video panel and its part in layout switches, fake full screen and
    // the close.
    wxVideoPanel* CreateVideoPanel();
    void VideoSwitchBegin();
    void VideoSwitchSet(int id);
    void VideoSwitchEnd(int id);
    void VideoRelayout();
    void StopVideoPanel();
    void CreateViews();
    void OnFoldEvent(wxCommandEvent& event);
    void OnFoldMenu(wxCommandEvent& event);
    void OnFullScreenMenu(wxCommandEvent& event);
    void OnIconize(wxIconizeEvent& event);
    void OnStatisticsTimer(wxTimerEvent& event);
    void ToggleSlideShowFullScreen();
    [[nodiscard]] bool OwnAppShareRuns();
    void SendPipeCommand(int id, int value);
    void OnPipeDeviceSwitch(int command);
    void OnPipeHostLogin(const wxString& text);
    void OnPipeParticipantCommand(int command, const wxArrayString& fields);
    void OnClose(wxCloseEvent& event);
    // The app-bar notifications the models send (2 ends the local share).
    void OnAppBarEvent(wxCommandEvent& event);
    void OnChannelLost(wxCommandEvent& event);
    void OnExitBoxButton(wxCommandEvent& event);
    void OnExitBoxDestroyed(wxWindowDestroyEvent& event);
    void ForgetExitBox();
    // The connection window's button (17300): the user or the connection
    // sequence gave up connecting; the client exits.
    void OnConnectionButton(wxCommandEvent& event);
    // The recording menu (10132-10134), the ending buttons and the tip answers.
    void OnRecordingMenu(int id);
    bool OnLifecycleButton(wxCommandEvent& event);
    // The exit's seventh step drops the connection requests still waiting.
    void ClearPendingConnRequests();
    void RunSettingsProgram();
    void RunDeviceTester();
    void ReportMissingProgram();
    void RunTestDriver();
    void StopRecordingForExit();
    void StartSlideShowSteps(const wxString& path);
    void EnableItem(int id, bool enable);
    void EnableItemByState(int id, int state);
    void CheckItem(int id, bool check);
    [[nodiscard]] bool HasItem(int id) const;
    [[nodiscard]] bool IsItemChecked(int id) const;
    void CreatePopups();
    void OnAudioVideoMenu(wxCommandEvent& event);
    void OnPreviewControl(wxCommandEvent& event);
    void OnPreviewSlider(wxCommandEvent& event);
    void OnModeChange(wxCommandEvent& event);
    void OnModeUpdateUI(wxUpdateUIEvent& event);
    void OnDataPanelPageState(wxCommandEvent& event);
    void OnDataPageChanged(wxCommandEvent& event);
    void OnFakeFullScreenCmd(wxCommandEvent& event);
    void OnSecondDisplayMenu(wxCommandEvent& event);
    void OnNetworkInfoRequest(wxCommandEvent& event);
    void OnButtonCommand(wxCommandEvent& event);
    void OnSizeOrMove(wxEvent& event);
    void OnLayoutSelection(wxCommandEvent& event);
    void OnHostLoginResult(wxCommandEvent& event);
    // The host login without its dialog (the command pipe's password): one
    // worker at a time, its result reaching OnHostLoginResult; false when it
    // could not start.
    bool RunHostLogin(const HostLoginValues& values);
    void OnRestoreFrame(wxCommandEvent& event);
    void OnPrivilegeSwitch(wxCommandEvent& event);
    // The side panel's tools (13101 speak, 13102 present, 13104 attention,
    // 13105 the custom session's mode) and the data panel's pages (1
    // document, 2 screen share, 3 secondary video, 4 file transfer, 5 poll).
    void EnableSideTool(int id, bool enable);
    void ShowSideTool(int id, bool show);
    void CheckSideTool(int id, bool check);
    void EnableDataPage(int index, bool enable);
    // The data panel's page on show (1 the document page), 0 without a panel.
    [[nodiscard]] int DataPageKind() const;
    // The app bar's client area on the screen.
    [[nodiscard]] wxRect AppBarClientRect() const;
    [[nodiscard]] bool IsAppBarShown() const;
    void PlaceLocalWindow(wxWindow* window);
    // Hides one local window and paints the frame's part it covered.
    void HideLocalWindow(wxWindow* window);
    void HideLocalWindows();
    // The local window the user opened himself while it is shown, else null.
    [[nodiscard]] wxWindow* UserLocalWindow() const;
    // The media engine's gain and its four audio tuning values; false without
    // a media engine that reports them (nothing is stored then).
    bool ReadAgcFactor(float* agcFactor);
    bool ReadAudioTuning(float* agcFactor, float* agcDefault, int* audioDelay, float* aecRatio);
    void ApplyModeMenuRules();
    void RoleMenus();
    void EnableHostSecondVideo();
    void StopHostSecondVideo();
    void PlaceCapture();
    void Recapture(bool full);
    void ShowTipWindow();
    void MovePointerToDataPanel();
    [[nodiscard]] bool IsLocalUserPresenter();
    [[nodiscard]] bool IsCustomSession() const;

    wxMenu* m_pConfMenu = nullptr;
    wxMenu* m_pShareMenu = nullptr;
    wxMenu* m_pDocShareMenu = nullptr;
    wxMenu* m_pSecondVideoMenu = nullptr;
    wxMenu* m_pOptionsMenu = nullptr;
    wxMenu* m_pHelpMenu = nullptr;
    std::unique_ptr<IFrameDialogs> m_pDialogs = std::make_unique<IFrameDialogs>();
    std::unique_ptr<wxHostLoginThread> m_pHostLogin;  // joined before the frame goes
    wxString m_strTitlePrefix;
    int m_iTransport = -1;
    bool m_bServerPipe = false;
    wxMenu* m_pModeMenu = nullptr;
    wxMenu* m_pAudioVideoMenu = nullptr;
    wxMenu* m_pDataPageMenu = nullptr;
    wxMenu* m_pLayoutMenu = nullptr;  // owned by the menu bar while shown, else by the frame
    wxMenu* m_pQualityMenu = nullptr;
    std::map<int, wxString> m_qualityLabels;    // menu key -> label
    wxViewSelPopup* m_pViewSelPopup = nullptr;  // a top-level child of the frame
    std::map<int, wxBaseView*> m_views;         // children of the frame
    wxBoxSizer* m_pMainSizer = nullptr;
    wxControlPanel* m_pControlPanel = nullptr;  // a child of the frame
    int m_iCurLayout = -1;
    int m_iAppBarState = 2;
    bool m_bLocalShownBeforeIconize = false;
    PendingTimers m_layoutTimers;
    std::unique_ptr<v7::platform::CommandSocketServer> m_pCommandSocket;
    std::unique_ptr<wxServerPipeThread> m_pPipeThread;
    unsigned long m_nSlideShowXWindow = 0;
    wxTimer m_statisticsTimer;
    KeyboardHook m_keyboardHook;
    bool m_bSimulatedFullScreen = false;
    bool m_bLayoutEndsFullScreen = false;  // a layout command ends the simulated full screen
    int m_nLocalWndBeforeFullScreen = -1;  // the follow value of the local window it hid; -1 none
    bool m_bExtraPane = false;
    bool m_bMicWasOffForMedia = false;
    bool m_bClosing = false;
    bool m_bRoomInfoPending = false;  // a room-information request waits
    bool m_bLeaveAfterRecording = false;
    // The model outlives the presentation that points at it.
    FrameModel m_model;
    FramePresentation m_presentation;
    int m_iRestartUserCount = 0;
    bool m_bRecordingPaused = false;
    bool m_bExitRan = false;
    wxString m_strTipFile;  // the slide file waiting for the tip window's answer
    FrameLifecycleHooks m_hooks;
    int m_nAppBarState = 0;       // 0 none, 1 slide show, 2 another application
    int m_nSlideShowRelease = 0;  // ticks until the ended slide show is closed
    int m_nAppBarSubState = 1;    // present mode: 1 with the app bar, 2 in the frame, 0 none
    int m_nAppBarGuard = 0;       // ticks while the app bar's resizes are ignored
    wxRect m_rcAppShare;          // the current capture rectangle
    wxRect m_rcAppShareSaved;
    wxWindow* m_pSlideShowWnd = nullptr;  // the slide show's window, not owned
    bool m_bTipDeferred = false;
    int m_nLocalWndsFollow = 0;  // 0 the preview follows, 1 the session log
    bool m_bLocalAutoHideArmed = false;
    int m_nLocalAutoHide = kLocalWindowsAutoHideTicks;
    int m_nUserLocalWnd = -1;      // the follow value of the window the user opened; -1 none
    long long m_llLossClock = -1;  // when the last loss warning was written; -1 none yet
    int m_nDisplays = 1;
    bool m_b2ndDisplay = false;
    bool m_bPrivilegeSwitch = false;
    wxVideoPanel* m_pVideoPanel = nullptr;  // a child of the frame
    wxWindow* m_pDataPanel = nullptr;       // the data panel's place, a child of the frame
    wxDataPanel* m_pDataArea = nullptr;     // the data panel in that place
    wxAppBar* m_pAppBar = nullptr;          // a top-level child of the frame
    wxTipWnd* m_pTipWnd = nullptr;          // a top-level child of the frame
    wxFloatControlPanel* m_pFloatPanel =
        nullptr;  // top-level without parent: the frame destroys them
    wxAppBarTipWnd* m_pAppBarTip = nullptr;
    std::unique_ptr<int> m_pPendingScreenShare;
    std::unique_ptr<std::pair<int, int>> m_pPendingPage;
    std::set<int> m_screenControlGrants;
    wxCustomStatusBar* m_pStatusBar = nullptr;
    wxPreviewWnd* m_pPreviewWnd = nullptr;  // top-level windows the frame destroys
    wxNetInfoWnd* m_pNetInfoWnd = nullptr;
    wxOpenRecordDlg* m_pRecordDlg = nullptr;
    wxDevSelWnd* m_pDevSelWnd = nullptr;
    wxFMModeChange* m_pModeChange = nullptr;
    wxAttachWnd* m_pFFSAttachWnd = nullptr;
    wxAttachWnd* m_p2ndAttachWnd = nullptr;
    wxConnInfoWnd* m_pConnInfoWnd = nullptr;        // a top-level child of the frame
    wxSessionInfoWnd* m_pSessionInfoWnd = nullptr;  // a top-level child of the frame
    wxFMMsgDlg* m_pExitBox = nullptr;               // destroys itself when answered
    wxString m_strExitText;
    wxString m_strVideoInfo;
};

// The application's event filter rule: a key-down event goes to the frame's
// key handling first; true when the frame used it up.
bool FilterKeyForFrame(CMainFrame* frame, wxEvent& event);
