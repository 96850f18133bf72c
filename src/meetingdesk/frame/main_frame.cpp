#include "main_frame.h"

#include "frame/dialogs/host_login_dialog.h"

#include "frame/side_panel/control_panel.h"
#include "view_sel_popup.h"

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/hyperlink.h>
#include <wx/statusbr.h>

#include "conn_info_wnd.h"
#include "popups/chart_panel.h"
#include "frame/data_panel/data_panel.h"
#include "popups/custom_status_bar.h"
#include "popups/frame_window_events.h"
#include "dev_sel_wnd.h"
#include "frame/dialogs/exit_dialog.h"
#include "mode_change_wnd.h"
#include "popups/net_info_wnd.h"
#include "popups/open_record_dlg.h"
#include "popups/preview_wnd.h"
#include "popups/wait_wnd.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "popups/fly_message_box.h"
#include "popups/session_info_wnd.h"
#include "logic/auto_accept.h"
#include "logic/conf_mode_state.h"
#include "logic/frame_events.h"
#include "logic/user_collection.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/conf_state_holder.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame";

}  // namespace

wxString CMainFrame::BaseTitle() { return wxGetTranslation(wxT("Dravenholtium 7.0 - ")); }

CMainFrame::~CMainFrame() {
    m_statisticsTimer.Stop();
    // The hot keys' one target is this frame only after a successful Create.
    if (IsKeyHookInstalled()) m_keyboardHook.Uninstall();
    // No message is posted to a frame that goes.
    StopServerPipe();
    // The slide-show companion keeps the frame only as its notification
    // target, which it does not own: cleared before the frame goes.
    PPTP_SetNotifyEvent(nullptr);
    // The box goes with the frame's children, after this object: it must not call back.
    ForgetExitBox();
    DestroyPopups();
    // A login still asking posts nothing once the frame goes.
    m_pHostLogin.reset();
    // Detached from the menu bar, the layout menu is the frame's to delete.
    if (m_pLayoutMenu != nullptr && m_pLayoutMenu->GetMenuBar() == nullptr) delete m_pLayoutMenu;
    m_pLayoutMenu = nullptr;
}

void CMainFrame::RefreshLayout() {
    // The room's properties are asked for once while the request waits.
    if (m_bRoomInfoPending) return;
    m_bRoomInfoPending = true;
    wxQueueEvent(this, new wxCommandEvent(wxEVT_FRAME_START));
}

void CMainFrame::OnConfMsgNotification(wxConfMsgNotification& event) {
    // A dropped record is only released: it owns whatever it carries.
    if (m_bClosing) return;
    std::shared_ptr<IMessageArgs> record = event.GetArgs();
    if (!record) return;
    if (ConfStateHolder::Instance()->IsIgnoringNotifications()) return;
    if (m_bLeaveAfterRecording && record->GetId() != kMsgRecorderSavingStatus) return;
    DispatchToModels(record);
}

bool CMainFrame::StartConferenceController() {
    // A connection still running reads the controller that is about to be replaced.
    if (m_pConnInfoWnd) m_pConnInfoWnd->StopConnect();
    bool ok = ConfUIModelMediator::Instance()->StartController(this);
    m_presentation.Init(this, &m_model);
    return ok;
}

void CMainFrame::StopConferenceController() {
    // The connection thread reads the controller: it ends before the controller goes.
    if (m_pConnInfoWnd) m_pConnInfoWnd->StopConnect();
    m_presentation.Detach(0);
    ConfStateHolder::Instance()->Snapshot();
    ConfUIModelMediator::Instance()->StopController();
}

void CMainFrame::DispatchToModels(const std::shared_ptr<IMessageArgs>& record) {
    ConfUIModelMediator::Instance()->Dispatch(record.get());
}

bool CMainFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style) {
    // 1-2: the displays, and the title with the room's.
    m_nDisplays = CountDisplays();
    m_strTitlePrefix = title;
    const wxString fullTitle =
        title + meetingdesk::ConfigHolder::Instance()->GetSession().GetTitle();
    // 3-4: the window.
    if (!CreateFrameWindow(parent, id, fullTitle, pos, size, style)) {
        wxFAIL_MSG("wxFrame::Create(parent, id, Title, pos, size, style)");
        return false;
    }
    SetMinSize(wxSize(800, 600));
    // 5: menus and status bar, accelerators, panels, views, fly windows.
    CreateMenus();
    SetHiddenAccelerators();
    CreatePanels();
    CreateViews();
    m_pSessionInfoWnd = new wxSessionInfoWnd(this, GetStatusBar());
    LendSessionLogKeys(m_pSessionInfoWnd);
    CreatePopups();
    m_pConnInfoWnd = new wxConnInfoWnd();
    if (!m_pConnInfoWnd->Create(this)) {
        m_pConnInfoWnd->Destroy();
        m_pConnInfoWnd = nullptr;
    }
    if (IsCustomSession()) EnsureModeChangeWnd();
    PPTP_SetNotifyEvent(this);
    // 6: the command pipe; without it the frame goes on.
    m_bServerPipe = CreateServerPipe();
    // 7: the bindings.
    BindHandlers();
    // 8: the commands as outside a conference.
    ResetCommandStates();
    // 9: the capture sizes.
    UIFrameHelper::FillCaptureSizeLabels(m_qualityLabels);
    UIFrameHelper::BuildCaptureSizeMenu(m_pQualityMenu, m_qualityLabels);
    // 10: the hot keys.
    m_keyboardHook.Install();
    m_keyboardHook.SetTarget(this, ID_HOT_KEY);
    // 11: the layouts the popup offers.
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
    UIFrameHelper::ShowLayoutMenu(GetMenuBar(), m_pLayoutMenu,
                                  ConfStateHolder::Instance()->GetConfMode(), LocalRoles{}, this);
    m_statisticsTimer.SetOwner(this, ID_STATISTICS_TIMER);
    m_statisticsTimer.Start(1000, wxTIMER_CONTINUOUS);
    return true;
}

int CMainFrame::CountDisplays() { return static_cast<int>(wxDisplay::GetCount()); }

bool CMainFrame::CreateFrameWindow(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style) {
    return wxFrame::Create(parent, id, title, pos, size, style, "frame");
}

void CMainFrame::CreatePanels() {
    // The video, participant and data panels; the layout views place them.
    m_pVideoPanel = CreateVideoPanel();
    m_pControlPanel = new wxControlPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL, "wxControlPanel");
    m_pControlPanel->Hide();
    m_pDataArea = new wxDataPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  "wxDataPanel");
    m_pDataArea->Hide();
    m_pDataPanel = m_pDataArea;
}

bool CMainFrame::HandleKey(int keyCode) { return OnEscapeKey(keyCode); }

void CMainFrame::ShowExtraPane(bool show) {
    m_bExtraPane = show;
    if (m_pStatusBar) m_pStatusBar->ShowExtraPane(show);
}

void CMainFrame::BuildCaptureSizeMenu(int /*value*/) {
    UIFrameHelper::BuildCaptureSizeMenu(m_pQualityMenu, m_qualityLabels);
}

void CMainFrame::ShowNotice(const wxString& text) { SessionInfoAddLine(text, 0); }

void CMainFrame::ExitBigConferenceView() {
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
}

bool CMainFrame::IsHostSecondVideoOn() {
    wxMenuBar* bar = FrameMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(ID_HOST_SECOND_VIDEO) : nullptr;
    return item != nullptr && item->IsEnabled() && item->IsChecked();
}

bool CMainFrame::IsFollowLayout() {
    wxMenuBar* bar = FrameMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(ID_FOLLOW_LAYOUT) : nullptr;
    if (item == nullptr || !item->IsEnabled()) return true;
    return item->IsChecked();
}

void CMainFrame::OnStatisticsTimer(wxTimerEvent& /*event*/) { OnStatisticsTick(); }

void CMainFrame::OnClose(wxCloseEvent& event) {
    // The user's close goes to the exit dialog, which decides; the hand-over
    // is offered to a host with somebody to hand over to.
    if (event.CanVeto() && !m_bClosing) {
        std::shared_ptr<IUser> self = LocalUser();
        const bool mayHandOver = self && self->IsHost() && ParticipantListCount() >= 2;
        if (wxExitDialog::Open(this, mayHandOver)) {
            event.Veto();
            return;
        }
    }
    // The final exit: no more notifications, hot keys or statistics.
    if (!m_bClosing) {
        ExitApplication();
        return;
    }
    event.Skip();
}

bool FilterKeyForFrame(CMainFrame* frame, wxEvent& event) {
    if (frame != nullptr && event.GetEventType() == wxEVT_KEY_UP) {
        frame->PostFocusKey(static_cast<wxKeyEvent&>(event));
        return false;
    }
    if (frame == nullptr || event.GetEventType() != wxEVT_KEY_DOWN) return false;
    return frame->HandleKey(static_cast<wxKeyEvent&>(event).GetKeyCode());
}

// ---- The conference side's view operations ------------------------------------------

void CMainFrame::DestroyPopups() {
    DestroyAppBar();
    // Lent windows go back before the attach windows go.
    for (wxAttachWnd** attach : {&m_pFFSAttachWnd, &m_p2ndAttachWnd}) {
        if (*attach == nullptr) continue;
        (*attach)->Detach();
        (*attach)->Destroy();
        *attach = nullptr;
    }
    m_bSimulatedFullScreen = false;
    auto destroy = [](auto*& popup) {
        if (popup == nullptr) return;
        popup->Destroy();
        popup = nullptr;
    };
    destroy(m_pPreviewWnd);
    destroy(m_pNetInfoWnd);
    destroy(m_pRecordDlg);
    destroy(m_pDevSelWnd);
    destroy(m_pModeChange);
    destroy(m_pViewSelPopup);
    if (m_pConnInfoWnd) {
        m_pConnInfoWnd->StopConnect();
        m_pConnInfoWnd->Destroy();
        m_pConnInfoWnd = nullptr;
    }
    if (m_pSessionInfoWnd) {
        m_pSessionInfoWnd->Destroy();
        m_pSessionInfoWnd = nullptr;
    }
}

void CMainFrame::StartConnection(int value) {
    if (!m_pConnInfoWnd) return;
    const bool ssl = meetingdesk::ConfigHolder::Instance()->GetSession().GetSSL() == 1;
    if (!m_pConnInfoWnd->StartConnect(ssl, value))
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "StartConnect refused, value=%d", value);
}

void CMainFrame::OnExitBoxButton(wxCommandEvent& event) {
    event.Skip();
    if (event.GetId() != ID_FLY_OK || m_pExitBox == nullptr) return;
    ForgetExitBox();
    CallAfter(&CMainFrame::FinishExit);
}

void CMainFrame::OnExitBoxDestroyed(wxWindowDestroyEvent& event) {
    event.Skip();
    // Closed without an answer: the client ends all the same.
    if (m_pExitBox == nullptr || event.GetEventObject() != m_pExitBox) return;
    ForgetExitBox();
    CallAfter(&CMainFrame::FinishExit);
}

void CMainFrame::ForgetExitBox() {
    if (m_pExitBox == nullptr) return;
    m_pExitBox->Unbind(wxEVT_BUTTON, &CMainFrame::OnExitBoxButton, this);
    m_pExitBox->Unbind(wxEVT_DESTROY, &CMainFrame::OnExitBoxDestroyed, this);
    m_pExitBox = nullptr;
}

void CMainFrame::SetVideoInfo(const wxString& title, const wxString& detail) {
    if (m_pPreviewWnd) m_pPreviewWnd->SetTitle(title, detail);
    // The preview's title shows it; the frame keeps it for whoever asks.
    m_strVideoInfo = detail.empty() ? title : title + " " + detail;
}

void CMainFrame::CloseShareView(bool flag) {
    // Ends the shared view and leaves the app bar.
    StopPresenting(flag);
    m_nSlideShowRelease = 0;
}

void CMainFrame::OnSlideShowEnd(int flag) {
    if (flag == 0) m_nSlideShowRelease = 2;
}

void CMainFrame::OnChannelLost(wxCommandEvent& event) {
    HxLogWriteText(kHxLogFailure, kSource, __LINE__,
                   wxString::Format("channel %d lost: ", event.GetInt()) + event.GetString());
    if (m_bClosing) return;
    // Without the channel the conference cannot go on: the user is told and the client ends.
    wxString text = event.GetString();
    text.Trim(true);
    EndWithMessage(text);
}

void CMainFrame::OnConnectionButton(wxCommandEvent& event) {
    // The exit lines are the frame's own; 1: the connection sequence gave up by itself.
    HxLogWrite(kHxLogExit, "frame_main", __LINE__, "%s",
               event.GetInt() == 1 ? "Exit2: 程序自动取消网络连接" : "Exit2: 用户取消网络连接");
    FinishExit();
}

void CMainFrame::ClearPendingConnRequests() {
    // The stream-server cores stop their probes; the sequence's waits end.
    ::ClearPendingConnRequests();
    if (m_pConnInfoWnd) m_pConnInfoWnd->RequestStop();
}
