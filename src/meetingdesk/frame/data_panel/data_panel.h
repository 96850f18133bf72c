#pragma once
// The data area of the conference room: a notebook of the start page, the
// shared document, the screen share, the second video, file transfer, polls
// and, when the conference parameters ask for them, help and a custom page.
// It is the view of the misc panel's model (IMiscView) and holds that model
// and its presentation, so the three live and die together. It marks and
// follows the page the presenter shows, hands the presenter's own page to the
// model, turns the web pages' commands into frame commands, feeds the file and
// poll pages their conference values and the offer windows their files.
// GUI thread only.

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>

#include "logic/misc_panel_model.h"
#include "logic/misc_panel_presentation.h"
#include "logic/misc_view.h"

class wxBookCtrlEvent;
class wxBoxSizer;
class wxNotebook;
class wxStartPage;
class wxFullScreenPage;
class wxSlidePage;
class wxScrSharePage;
class wx2ndVideoPage;
class wxFileTransPage;
class wxPollingPage;
class wxHelpPage;
class wxCustomPage;
class wxWebBrowserWinEvent;
class CWebBrowserWin;
class IScreenShareTip;
class ScreenSharingWatchTimer;

// Feeds the screen-share tip the participant list: each Wake (and each new
// tip) delivers it at the next tick and once more a tick later.
class LoadUserListTimer : public wxTimer {
public:
    static constexpr int kPeriodMs = 2000;
    LoadUserListTimer(MiscPanelModel* model, IScreenShareTip* tip) : m_pModel(model), m_pTip(tip) {}
    bool Start(int milliseconds = kPeriodMs, bool oneShot = wxTIMER_CONTINUOUS) override;
    void Stop() override;
    // Both flags: the list goes at the next tick and once more a tick later.
    void Wake() {
        m_bPending = true;
        m_bRepeat = true;
    }
    void SetTipWnd(IScreenShareTip* tip);
    void Notify() override;
    [[nodiscard]] bool IsPending() const { return m_bPending; }

private:
    MiscPanelModel* m_pModel;
    IScreenShareTip* m_pTip;
    bool m_bPending = false;
    bool m_bRepeat = false;
};

// The slide documents' context menu, built with the panel and shown nowhere.
class SlideDocMenu {
public:
    enum { ID_DELETE_DOCUMENT = 14010, ID_DELETE_ALL_DOCUMENTS = 14011 };
    SlideDocMenu();
    [[nodiscard]] wxMenu& GetMenu() { return m_menu; }

private:
    wxMenu m_menu;
};

class wxDataPanel : public wxPanel, public IMiscView {
public:
    enum PageIndex {
        eStartPage = 0,
        eSlidePage = 1,
        eScrSharePage = 2,
        e2ndVideoPage = 3,
        eFileTransPage = 4,
        ePollingPage = 5,
        eHelpPage = 6,
        eCustomPage = 7,
        eMaxCount = 8
    };
    enum {
        ID_NOTEBOOK = 14000,
        ID_TOOLBAR_TIMER = 14001,
        ID_FIRST_PAGE = 14050,
        ID_START_BROWSER = 14100,
        ID_FILE_BROWSER = 14500,
        ID_POLL_BROWSER = 14600,
        ID_FIRST_PAGE_MENU = 10701,
        kPageMenuItems = 8,  // Start to Other
        // The presenter's page is marked with this tab image.
        kPresenterImage = 9,
        kMaxFilePageSpeakers = 50
    };

    wxDataPanel();
    wxDataPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "wxDataPanel");
    ~wxDataPanel() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = "wxDataPanel");
    void BindPresentation();
    void StopTimers();
    void Shutdown();

    // The frame's operations.
    void SetPres(int page);
    void ClearPageMarks();
    void ShowScreenShareTipWnd(bool show);
    void SetShareType(int type);
    bool SelectPage(int index);
    [[nodiscard]] wxWindow* GetPage(int index) const;
    // Pages 1-3; null for any other index.
    [[nodiscard]] wxFullScreenPage* GetFullScreenPage(int index) const;
    [[nodiscard]] bool IsPageFullScreen(int index) const;
    void LeaveFullScreenExcept(int index);
    // Whether the window is the one the screen-share page shows full screen.
    [[nodiscard]] bool IsScreenShareTarget(const wxWindow* window) const;
    void EnableStartPanel(int kind, bool enable);
    void ActivateSecondVideo(int viewId);
    void DeactivateSecondVideo(int viewId);
    // After a layout change: the slide page's toolbar shows while that page is the one
    // on screen and no application is shared, as when the page is picked.
    void UpdateSlideTools();
    void OnPipeCommand(const wxString& text);
    void SetNoPresenterSync(bool on) { m_bNoPresenterSync = on; }

    // IMiscView.
    int GetShownPageKind() override;
    void* GetRenderParent(int kind) override;
    void LoadWebBrowserEvent(int value) override;
    int ShowPage(int kind) override;
    int GetPanelHandleEvent(int kind) override;
    void OnGainPresenterEvent() override;
    void OnLosePresenterEvent() override;
    void OnPresenterTabItemChanged(int item) override;
    int ViewSlot9(int /*value*/) override { return 0; }
    int ViewSlot10() override { return 0; }
    int ViewSlot11(int /*value*/) override { return 0; }
    int ViewSlot12() override { return 0; }
    void DrawScreenShare(const void* /*picture*/, int /*length*/, int /*first*/,
                         int /*second*/) override {}
    void OnScreenShareFlushed() override;
    void OnScreenShareStarted() override;
    void OnParticipantsStateChanged() override;
    void OnScreenShareStopped() override;
    void OnScreenHolderChanged(bool flag) override;
    int ViewSlot19(int /*value*/) override { return 0; }
    int ViewSlot20() override { return 0; }
    bool RenderSecondVideo(const tagSecondEyeVideoData* /*frame*/) override { return false; }
    void ShowSecondVideo(int a, int b, int own) override;
    void OnSecondVideoStopped(int value) override;
    void StopSecondVideoOnPanel() override;
    // The seek slider's range.
    void SetSecondVideoDuration(int low, int high) override;
    void SetSecondVideoDurationText(const wxString& text) override;
    void SetSecondVideoProgress(int seconds) override;
    void SetSecondVideoMeter(float level) override;
    // The volume saved across a stop, else the one given.
    void SetSecondVideoSpeakerVolume(int value) override;
    void SetSecondVideoPlayerState(int state) override;
    void ReceiveFile(int userId, const wxString& sender, int fileId, int size,
                     const wxString& fileName, const wxString& url) override;
    void FileProgress(int userId, int value, int secondValue) override;
    void FileCancelled(int userId, int fileId) override;
    void AddFileTransferUser(int userId, const wxString& name) override;
    void RemoveFileTransferUser(int userId, const wxString& name) override;
    void PollVote(int voterId, int pollId) override;
    void OnConfModeChanged(int mode) override;
    // The slide share ended.
    void OnAppShareClosed(int userId) override;
    void ShowRemoteShare() override;
    void OnShareFlushed() override;
    // The slide page full screen, or back.
    void SetFullAppShareView(bool on) override;
    void OnHostChanged(int userId, bool isHost) override;
    void OnMarkerEnded() override;
    void SetFileTransferUsers(const std::vector<FileTransferUser>& users) override;

    // The handlers.
    void OnPageEvent(wxWebBrowserWinEvent& event);
    void OnPageTool(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnSecondVideoSlider(wxCommandEvent& event);
    void OnToolbarTimer(wxTimerEvent& event);
    void OnFullScreenState(wxCommandEvent& event);
    // The page (1-3) whose full-screen window has the id; -1 when none has.
    [[nodiscard]] int PageOfFullScreenTarget(int targetId) const;

    // What tests and the frame read.
    [[nodiscard]] wxNotebook* GetNotebook() const { return m_pTab; }
    [[nodiscard]] CWebBrowserWin* GetBrowser(int index) const;
    [[nodiscard]] int GetPresPage() const { return m_iPresPage; }
    [[nodiscard]] bool IsFollowingPresenter() const { return m_bFollowPresenter; }
    [[nodiscard]] int GetShareType() const { return m_iShareType; }
    [[nodiscard]] LoadUserListTimer* GetLoadUserListTimer() const { return m_pLoadUserListTimer; }
    [[nodiscard]] ScreenSharingWatchTimer* GetWatchTimer() const { return m_pWatchTimer; }
    [[nodiscard]] IScreenShareTip* GetScreenShareTip() const { return m_pScrShareTipWnd; }
    [[nodiscard]] wxTimer& GetToolbarTimer() { return m_Timer; }
    [[nodiscard]] SlideDocMenu& GetDocMenu() { return m_DocMenu; }
    [[nodiscard]] MiscPanelModel& GetModel() { return m_Model; }
    [[nodiscard]] MiscPanelPresentation& GetPresentation() { return m_Presentation; }
    [[nodiscard]] wxImageList& GetTabIcons() { return m_TabIcons; }
    [[nodiscard]] wxFileTransPage* GetFileTransPage() const { return m_pFileTransPage; }
    [[nodiscard]] int GetSavedVolume() const { return m_iSavedVolume; }

private:
    void Init();
    bool CreateControls();
    // A menu command (or another command) processed here, so that it travels up to the frame.
    void SendCommand(int id, int value);
    void SendAppBarEvent(int kind, bool toParent);
    void StartInputFlush();
    void StopInputFlush();
    void CheckPageMenu(int page);
    void SaveSecondVideoVolume();
    // Whether the user sees the panel or one of its pages full screen.
    [[nodiscard]] bool IsOnScreen() const;

    wxBoxSizer* m_pSizer = nullptr;
    wxNotebook* m_pTab = nullptr;
    wxStartPage* m_pStartPage = nullptr;
    wxSlidePage* m_pSlidePage = nullptr;
    wxScrSharePage* m_pScrSharePage = nullptr;
    wx2ndVideoPage* m_p2ndVideoPage = nullptr;
    wxFileTransPage* m_pFileTransPage = nullptr;
    wxPollingPage* m_pPollingPage = nullptr;
    wxHelpPage* m_pHelpPage = nullptr;
    wxCustomPage* m_pCustomPage = nullptr;
    MiscPanelPresentation m_Presentation;
    MiscPanelModel m_Model;
    wxImageList m_TabIcons;
    int32_t m_iPresPage = -1;
    bool m_bFollowPresenter = true;
    SlideDocMenu m_DocMenu;
    ScreenSharingWatchTimer* m_pWatchTimer = nullptr;
    bool m_bHostUiShown = false;
    int16_t m_iConfMode = -1;
    int16_t m_bFirstHostCheck = 1;
    IScreenShareTip* m_pScrShareTipWnd = nullptr;
    bool m_bNoPresenterSync = false;
    bool m_bForwardPageState = false;
    int32_t m_iSavedVolume = -1;
    wxTimer m_Timer;
    int32_t m_iShareType = 0;
    LoadUserListTimer* m_pLoadUserListTimer = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxDataPanel);
    wxDECLARE_EVENT_TABLE();
};
