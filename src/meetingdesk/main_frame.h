#pragma once
// The conference client's main window: the menus (conference mode, layout,
// quality, session log), the statistics timer, the hot-key target, plain
// panels where the video, participant and document panels will sit, and the
// conference side: the connection window, the session log window, the
// notifications' way to the models and the view operations that entering and
// leaving a conference use. Operations whose windows do not exist yet keep
// empty bodies.

#include <wx/frame.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <vector>

#include "iframe_view.h"
#include "slide_bridge.h"
#include "ui_logic_layer/frame_model.h"
#include "ui_logic_layer/frame_presentation.h"
#include "ui_logic_layer/keyboard_hook.h"
#include "ui_logic_layer/ui_frame_helper.h"

class wxMenu;
class wxStatusBar;
class wxConfMsgNotification;
class IMessageArgs;
class wxConnInfoWnd;
class wxSessionInfoWnd;
class wxFMMsgDlg;

// Posted to the frame to lay its panels out again once the queued work is done.
wxDECLARE_EVENT(EVT_MAIN_FRAME_REFRESH_LAYOUT, wxCommandEvent);

// The layout popup until the panels bring the real one: keeps what it was told.
class CLayoutPopupPlaceholder : public IViewSelPopup {
public:
    void SetAvailableViews(const std::vector<int>& positions) override { m_available = positions; }
    int SetHitCounts(const std::vector<int>& positions) override {
        m_hitCounts = positions;
        return static_cast<int>(m_hitCounts.size());
    }
    const std::vector<int>& GetAvailable() const { return m_available; }
    const std::vector<int>& GetHitCounts() const { return m_hitCounts; }

private:
    std::vector<int> m_available;
    std::vector<int> m_hitCounts;
};

class CMainFrame : public wxFrame, public IFrameView, public IVelPPTPresentationEvent, public IExtraPaneBar {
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
    };

    CMainFrame() = default;
    ~CMainFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    // First start (restart false) or a restart after a restart order: starts
    // the controller and, after the reconnection delay of the room last known,
    // the connection with value.
    void StartConference(bool restart, int value);
    // The participants known, which spread a large room's reconnections.
    void SetParticipantCount(int count) { m_nParticipantCount = count; }
    // Esc leaves the simulated full screen, else the real one; true when the
    // key was used up.
    bool HandleKey(int keyCode);
    // The simulated full screen of a video window or data page.
    void ShowFFSAttachWnd(wxWindow* window, bool show);
    [[nodiscard]] bool IsSimulatedFullScreen() const { return m_bSimulatedFullScreen; }

    wxMenu* GetModeMenu() const { return m_pModeMenu; }
    wxMenu* GetLayoutMenu() const { return m_pLayoutMenu; }
    wxMenu* GetQualityMenu() const { return m_pQualityMenu; }
    const CLayoutPopupPlaceholder& GetLayoutPopup() const { return m_layoutPopup; }
    const std::map<int, wxString>& GetQualityLabels() const { return m_qualityLabels; }
    [[nodiscard]] int GetStatisticsTicks() const { return m_nStatisticsTicks; }
    [[nodiscard]] bool IsExtraPaneShown() const { return m_bExtraPane; }
    // The hot-key values that reached the frame, oldest first.
    const std::vector<int>& GetHotKeys() const { return m_hotKeys; }

    // IExtraPaneBar
    void ShowExtraPane(bool show) override;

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
    [[nodiscard]] int GetSlideShowReleaseCountdown() const { return m_nSlideShowRelease; }
    [[nodiscard]] const wxString& GetVideoInfo() const { return m_strVideoInfo; }
    // The caption without the conference title.
    static wxString BaseTitle();

    // IFrameView
    void ShowConnectStatus(const ChannelConnectionPara& channel) override;
    // One line per channel state in the connection window: connecting,
    // connected or failed, with the channel, server, port and transport.
    void ShowConnectStatus(const ConnectionParaAdvisor& channel) override;
    void UpdateToolState(int index, int flag) override;
    void SetCheckState(int index, int state) override;
    void SetCommandState(int index, int state) override;
    void* GetPreviewRenderHandle() override { return nullptr; }
    void ShowLocalWnds(bool) override {}
    void UpdateHostControlMenu(int mode) override;
    void UpdateAudioMeterEvent(int) override {}
    void ParticpantEnterEvent(int userId, const wxString& text) override;
    void ParticpantLeaveEvent(int userId, const wxString& text) override;
    void UpdateMicVolumeEvent(int) override {}
    void UpdateSpeakerVolumeEvent(int) override {}
    void UpdateMicMuteEvent(bool) override {}
    void UpdateSpeakerMuteEvent(bool) override {}
    void UnusedOperation15(int) override {}
    void UnusedOperation16(int) override {}
    void UnusedOperation17(int) override {}
    void UnusedOperation18(int) override {}
    void BuildCaptureSizeMenu(int value) override;
    void OnEnterConferenceResult(bool ok, const wxString& text) override;
    // Shows the text in a box; answering it (or its countdown) ends the client.
    void ShowExitMessage(const wxString& text) override;
    void ExitQuietly() override;
    void OnGainPresenter() override {}
    void OnLosePresenter() override {}
    void OnGainHost() override {}
    void OnLoseHost() override {}
    void SetVideoInfo(const wxString& title, const wxString& detail) override;
    void ShowNotice(const wxString& text) override;
    void ShowInvitation(int kind, const wxString& text, int userId) override;
    // Posts one layout refresh; while it waits, further calls add nothing, and
    // once it was handled the next call posts again.
    void RefreshLayout() override;
    void ExitBigConferenceView() override;
    void RefreshModeMenu() override {}
    void SetViewCommand(int) override {}
    void OpenShareView(const wxString&) override {}
    void ReturnToAppBar() override {}
    void CloseShareView(bool flag) override;
    wxRect GetShareRect(int) override { return wxRect(); }
    void ShowQuality(const wxString&) override {}
    void ShowStatusNotice(int, const wxString&, const wxString&) override {}
    void ShowRecordNotice(bool, bool) override {}
    void SetMicWasOffForMedia(bool off) override { m_bMicWasOffForMedia = off; }
    bool WasMicOffForMedia() override { return m_bMicWasOffForMedia; }
    void EnableMicrophone(bool) override {}
    void RebuildCaptureSizeMenu() override { BuildCaptureSizeMenu(0); }
    void OnPresenterChanged(int, bool) override {}
    wxRect GetShareWindowRect() override { return GetShareRect(0); }
    bool IsHostSecondVideoOn() override;
    bool IsAppBarKind1() override { return m_nAppBarState == 1; }
    // No pipe client on this platform yet: the report is only logged.
    void NotifyPipe(int kind, int value, bool flag) override;
    void OnConferenceRestart() override;
    bool IsFollowLayout() override;
    void SendParticipantSummary() override {}
    void StartConnection(int value) override;

    // IVelPPTPresentationEvent
    void OnSlideShowEnd(int flag) override;

protected:
    // Ends the client once the exit message was answered or the exit is quiet.
    virtual void FinishExit();
    // Hands a notification that passed the frame's filters to the models.
    virtual void DispatchToModels(const std::shared_ptr<IMessageArgs>& record);
    void OnConfMsgNotification(wxConfMsgNotification& event);

private:
    void CreateMenus();
    void CreatePanels();
    void OnStatisticsTimer(wxTimerEvent& event);
    void OnHotKey(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnRefreshLayout(wxCommandEvent& event);
    // The app-bar notifications the models send (2 ends the local share).
    void OnAppBarEvent(wxCommandEvent& event);
    void OnChannelLost(wxCommandEvent& event);
    void OnExitBoxButton(wxCommandEvent& event);
    void OnExitBoxDestroyed(wxWindowDestroyEvent& event);
    void ForgetExitBox();
    void OnConnectionButton(wxCommandEvent& event);
    void OnSessionLogPage(wxCommandEvent& event);
    void EnableItem(int id, bool enable);
    void EnableItemByState(int id, int state);

    wxMenu* m_pModeMenu = nullptr;
    wxMenu* m_pLayoutMenu = nullptr;   // owned by the menu bar while shown, else by the frame
    wxMenu* m_pQualityMenu = nullptr;
    std::map<int, wxString> m_qualityLabels;  // menu key -> label
    CLayoutPopupPlaceholder m_layoutPopup;
    wxTimer m_statisticsTimer;
    int m_nStatisticsTicks = 0;
    KeyboardHook m_keyboardHook;
    std::vector<int> m_hotKeys;
    bool m_bSimulatedFullScreen = false;
    bool m_bExtraPane = false;
    bool m_bMicWasOffForMedia = false;
    bool m_bClosing = false;
    bool m_bLayoutRefreshPending = false;
    bool m_bLeaveAfterRecording = false;
    // The model outlives the presentation that points at it.
    FrameModel m_model;
    FramePresentation m_presentation;
    int m_nParticipantCount = 0;
    int m_nAppBarState = 0;          // 0 none, 1 slide show, 2 another application
    int m_nSlideShowRelease = 0;     // ticks until the ended slide show is closed
    wxConnInfoWnd* m_pConnInfoWnd = nullptr;        // a top-level child of the frame
    wxSessionInfoWnd* m_pSessionInfoWnd = nullptr;  // a top-level child of the frame
    wxFMMsgDlg* m_pExitBox = nullptr;               // destroys itself when answered
    wxString m_strExitText;
    wxString m_strVideoInfo;
};

// The application's event filter rule: a key-down event goes to the frame's
// key handling first; true when the frame used it up.
bool FilterKeyForFrame(CMainFrame* frame, wxEvent& event);
