#pragma once
// The conference client's main window in its first form: the menus (conference
// mode, layout, quality), the statistics timer, the hot-key target and plain
// panels where the video, participant and document panels will sit. The view
// operations that the presentation calls are here with empty bodies where the
// conference side fills them later.

#include <wx/frame.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <vector>

#include "iframe_view.h"
#include "ui_logic_layer/frame_presentation.h"
#include "ui_logic_layer/keyboard_hook.h"
#include "ui_logic_layer/ui_frame_helper.h"

class wxMenu;
class wxStatusBar;
class wxConfMsgNotification;
class IMessageArgs;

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

class CMainFrame : public wxFrame, public IFrameView, public IExtraPaneBar {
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

    // IFrameView
    void ShowConnectStatus(const ChannelConnectionPara& channel) override;
    void UpdateToolState(int, int) override {}
    void SetCheckState(int, int) override {}
    void SetCommandState(int, int) override {}
    void* GetPreviewRenderHandle() override { return nullptr; }
    void ShowLocalWnds(bool) override {}
    void UpdateHostControlMenu(int) override {}
    void UpdateAudioMeterEvent(int) override {}
    void ParticpantEnterEvent(int, const wxString&) override {}
    void ParticpantLeaveEvent(int, const wxString&) override {}
    void UpdateMicVolumeEvent(int) override {}
    void UpdateSpeakerVolumeEvent(int) override {}
    void UpdateMicMuteEvent(bool) override {}
    void UpdateSpeakerMuteEvent(bool) override {}
    void UnusedOperation15(int) override {}
    void UnusedOperation16(int) override {}
    void UnusedOperation17(int) override {}
    void UnusedOperation18(int) override {}
    void BuildCaptureSizeMenu(int value) override;
    void OnEnterConferenceResult(bool, const wxString&) override {}
    void ShowExitMessage(const wxString&) override {}
    void ExitQuietly() override {}
    void OnGainPresenter() override {}
    void OnLosePresenter() override {}
    void OnGainHost() override {}
    void OnLoseHost() override {}
    void SetVideoInfo(const wxString&, const wxString&) override {}
    void ShowNotice(const wxString& text) override;
    void ShowInvitation(int, const wxString&, int) override {}
    // Posts one layout refresh; while it waits, further calls add nothing, and
    // once it was handled the next call posts again.
    void RefreshLayout() override;
    void ExitBigConferenceView() override;
    void RefreshModeMenu() override {}
    void SetViewCommand(int) override {}
    void OpenShareView(const wxString&) override {}
    void ReturnToAppBar() override {}
    void CloseShareView(bool) override {}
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
    bool IsAppBarKind1() override { return false; }
    void NotifyPipe(int, int, bool) override {}
    void OnConferenceRestart() override {}
    bool IsFollowLayout() override;
    void SendParticipantSummary() override {}
    void StartConnection(int) override {}

protected:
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
    FramePresentation m_presentation;
    int m_nParticipantCount = 0;
};

// The application's event filter rule: a key-down event goes to the frame's
// key handling first; true when the frame used it up.
bool FilterKeyForFrame(CMainFrame* frame, wxEvent& event);
