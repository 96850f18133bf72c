#include "main_frame.h"
#include "controls/view_sel_popup.h"

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/hyperlink.h>
#include <wx/statusbr.h>

#include "conn_info_wnd.h"
#include "controls/chart_panel.h"
#include "data_panel/data_panel.h"
#include "controls/custom_status_bar.h"
#include "controls/frame_window_events.h"
#include "dev_sel_wnd.h"
#include "dialogs/exit_dialog.h"
#include "mode_change_wnd.h"
#include "net_info_wnd.h"
#include "open_record_dlg.h"
#include "preview_wnd.h"
#include "wait_wnd.h"
#include "core/conf_config.h"
#include "core/conferece_notification_receiver.h"
#include "core/message_args.h"
#include "fly_message_box.h"
#include "session_info_wnd.h"
#include "ui_logic_layer/auto_accept.h"
#include "ui_logic_layer/conf_mode_state.h"
#include "ui_logic_layer/frame_events.h"
#include "ui_logic_layer/user_collection.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "util/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame";
// How long an unanswered exit message stays before the client ends by itself.
constexpr int kExitMessageSeconds = 30;

wxString FromArea(const char16_t* area, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count && area[i] != u'\0'; ++i) text.push_back(static_cast<wchar_t>(area[i]));
    return wxString(text);
}

}  // namespace

wxString CMainFrame::BaseTitle() { return wxGetTranslation(wxT("Dravenholtium 7.0 - ")); }

CMainFrame::~CMainFrame() {
    // The slide-show companion keeps the frame only as its notification
    // target, which it does not own: cleared before the frame goes.
    PPTP_SetNotifyEvent(nullptr);
    // The box goes with the frame's children, after this object: it must not call back.
    ForgetExitBox();
    DestroyPopups();
    // Detached from the menu bar, the layout menu is the frame's to delete.
    if (m_pLayoutMenu != nullptr && m_pLayoutMenu->GetMenuBar() == nullptr) delete m_pLayoutMenu;
    m_pLayoutMenu = nullptr;
}

wxDEFINE_EVENT(EVT_MAIN_FRAME_REFRESH_LAYOUT, wxCommandEvent);

void CMainFrame::RefreshLayout() {
    if (m_bLayoutRefreshPending) return;
    m_bLayoutRefreshPending = true;
    wxQueueEvent(this, new wxCommandEvent(EVT_MAIN_FRAME_REFRESH_LAYOUT));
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

void CMainFrame::OnRefreshLayout(wxCommandEvent& /*event*/) {
    m_bLayoutRefreshPending = false;
    Layout();
}

bool CMainFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, title, pos, size, style)) return false;
    CreateMenus();
    CreatePanels();
    CreateViews();
    // Size grip, tooltips, ellipsis at the end, full repaint on resize (0x10130).
    m_pStatusBar = new wxCustomStatusBar(this, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END |
                                                             wxFULL_REPAINT_ON_RESIZE, "wxCustomStatusBar");
    m_pStatusBar->ShowExtraPane(false);
    SetStatusBar(m_pStatusBar);
    SetStatusText(_("Ready"), 0);
    m_nDisplays = static_cast<int>(wxDisplay::GetCount());

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnStatisticsTimer, this, ID_STATISTICS_TIMER);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnHotKey, this, ID_HOT_KEY);
    Bind(EVT_MAIN_FRAME_REFRESH_LAYOUT, &CMainFrame::OnRefreshLayout, this);
    Bind(wxEVT_CONF_MSG_NOTIFICATION, &CMainFrame::OnConfMsgNotification, this);
    Bind(EVT_FRAME_CONF_MODE_CHANGE, &CMainFrame::OnAppBarEvent, this);
    Bind(EVT_FRAME_APP_BAR, &CMainFrame::OnAppBarEvent, this);
    Bind(EVT_CHANNEL_LOST, &CMainFrame::OnChannelLost, this);
    Bind(wxEVT_BUTTON, &CMainFrame::OnConnectionButton, this, ID_CONNECTION_BUTTON);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnSessionLogPage, this, ID_SESSION_LOG_EVENTS,
         ID_SESSION_LOG_ROOM);

    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnAudioVideoMenu, this, ID_SHOW_LOCAL_WINDOW, ID_AUDIO_VIDEO_LAST);
    Bind(wxEVT_TOGGLEBUTTON, &CMainFrame::OnPreviewControl, this, wxPreviewWnd::ID_SPEAKER_MUTE,
         wxPreviewWnd::ID_VIDEO_SEND);
    Bind(wxEVT_BUTTON, &CMainFrame::OnPreviewControl, this, wxPreviewWnd::ID_AUDIO_SETTING,
         wxPreviewWnd::ID_VIDEO_SETTING);
    Bind(wxEVT_COMMAND_SLIDER_UPDATED, &CMainFrame::OnPreviewSlider, this, wxPreviewWnd::ID_SPEAKER_VOLUME,
         wxPreviewWnd::ID_MIC_VOLUME);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnModeChange, this, ID_MODE_HOST_CONTROL, ID_MODE_BOSS_SECRETARY);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnModeUpdateUI, this, ID_MODE_HOST_CONTROL, ID_MODE_BOSS_SECRETARY);
    Bind(EVT_DATA_PANEL_PAGE_STATE, &CMainFrame::OnDataPanelPageState, this);
    Bind(EVT_DATA_PANEL_PAGE_CHANGED, &CMainFrame::OnDataPageChanged, this, ID_DATA_PAGE_CHANGED);
    Bind(EVT_FAKE_FULL_SCREEN_REQUEST, &CMainFrame::OnFakeFullScreenCmd, this);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnSecondDisplayMenu, this, ID_SECOND_DISPLAY);
    Bind(wxEVT_HYPERLINK, &CMainFrame::OnRecordNoticeLink, this, wxOpenRecordDlg::ID_OPEN_FILE,
         wxOpenRecordDlg::ID_OPEN_FOLDER);
    Bind(wxEVT_NET_STATE_CLICKED, &CMainFrame::OnNetworkInfoRequest, this);
    Bind(wxEVT_BUTTON, &CMainFrame::OnButtonCommand, this, wxCustomStatusBar::ID_LAYOUT_BUTTON);
    Bind(wxEVT_BUTTON, &CMainFrame::OnButtonCommand, this, wxCustomStatusBar::ID_RECORD_BUTTON,
         wxCustomStatusBar::ID_PREVIEW_BUTTON);
    Bind(wxEVT_SIZE, &CMainFrame::OnSizeOrMove, this);
    Bind(wxEVT_MOVE, &CMainFrame::OnSizeOrMove, this);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnRestoreFrame, this, ID_RESTORE_FRAME);
    Bind(EVT_LAYOUT_POPUP_SELECTED, &CMainFrame::OnLayoutSelection, this);
    Bind(EVT_HOST_LOGIN_RESULT, &CMainFrame::OnHostLoginResult, this);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnSimulator, this, ID_SIMULATOR);
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnPrivilegeSwitch, this, ID_PRIVILEGE_SWITCH);
    Bind(wxEVT_COMMAND_MENU_SELECTED, [](wxCommandEvent& event) { event.Skip(); }, ID_SET_AS_PRESENTER);
    SetHiddenAccelerators();

    m_pSessionInfoWnd = new wxSessionInfoWnd(this, GetStatusBar());
    m_pConnInfoWnd = new wxConnInfoWnd();
    if (!m_pConnInfoWnd->Create(this)) {
        m_pConnInfoWnd->Destroy();
        m_pConnInfoWnd = nullptr;
    }
    PPTP_SetNotifyEvent(this);
    CreatePopups();

    UIFrameHelper::FillCaptureSizeLabels(m_qualityLabels);
    UIFrameHelper::BuildCaptureSizeMenu(m_pQualityMenu, m_qualityLabels);
    m_keyboardHook.Install();
    m_keyboardHook.SetTarget(this, ID_HOT_KEY);
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
    UIFrameHelper::ShowLayoutMenu(GetMenuBar(), m_pLayoutMenu, ConfStateHolder::Instance()->GetConfMode(),
                                  LocalRoles{}, this);
    m_statisticsTimer.SetOwner(this, ID_STATISTICS_TIMER);
    m_statisticsTimer.Start(1000, wxTIMER_CONTINUOUS);
    return true;
}

void CMainFrame::CreateMenus() {
    auto* bar = new wxMenuBar();
    auto* conference = new wxMenu();
    conference->Append(ID_END_CONFERENCE, _("End Conference for All"));
    conference->Append(ID_SPEAK, _("Speak"));
    conference->Append(ID_PRESENT, _("Present"));
    conference->Append(ID_TAKE_HOST, _("Take Host Control..."));
    conference->Append(ID_TRANSFER_HOST, _("Transfer Host Control..."));
    conference->Append(ID_CALL_ATTENTION, _("Call Attention"));
    conference->AppendCheckItem(ID_ENABLE_LABEL, _("Enable Label"));
    conference->Append(ID_START_RECORDING, _("Start Recording"));
    conference->Append(ID_COPY_LINK, _("Copy Link"));
    conference->Append(ID_INVITE_MAIL, _("Invite by email..."));
    conference->Append(ID_ROOM_PASSWORD, _("Change Room Password..."));
    conference->AppendSeparator();
    conference->AppendCheckItem(ID_FOLLOW_LAYOUT, _("Follow layout"));
    conference->Check(ID_FOLLOW_LAYOUT, true);
    conference->AppendCheckItem(ID_HOST_SECOND_VIDEO, _("Host's 2nd Video"));
    conference->AppendSeparator();
    conference->Append(ID_SESSION_LOG_EVENTS, _("Session Log") + "\tCtrl+Shift+E");
    conference->Append(ID_SESSION_LOG_ATTENDANCE, _("Attendance") + "\tCtrl+Shift+A");
    conference->Append(ID_SESSION_LOG_ROOM, _("Room Information") + "\tCtrl+Shift+R");
    conference->AppendSeparator();
    conference->Append(wxID_EXIT, _("Exit"));
    bar->Append(conference, _("Conference"));

    auto* sharing = new wxMenu();
    sharing->Append(ID_DOCUMENT_SHARE, _("Document Share"));
    sharing->Append(ID_SHARE_PPT, _("Share PPT..."));
    sharing->Append(ID_SHARE_OTHERS, _("Share Others..."));
    sharing->Append(ID_SCREEN_SHARE, _("Screen Share"));
    sharing->Append(ID_ANOTHER_CAMERA, _("Open Another Camera..."));
    sharing->Append(ID_TRANSFER_FILES, _("Transfer Files"));
    sharing->Append(ID_POLL, _("Poll"));
    bar->Append(sharing, _("Sharing"));

    m_pModeMenu = new wxMenu();
    m_pModeMenu->AppendRadioItem(ID_MODE_HOST_CONTROL, _("Host Control"));
    m_pModeMenu->AppendRadioItem(ID_MODE_INTERACTIVE, _("Interactive"));
    m_pModeMenu->AppendRadioItem(ID_MODE_BOSS_SECRETARY, _("Boss/Secretary"));
    m_pModeMenu->AppendRadioItem(ID_MODE_VIDEO_CONFERENCE, _("Video Conference"));
    bar->Append(m_pModeMenu, _("Conference Mode"));

    m_pQualityMenu = new wxMenu();
    bar->Append(m_pQualityMenu, _("Conference Quality"));

    m_pLayoutMenu = new wxMenu();
    struct Item {
        int id;
        const char* label;
    };
    static const Item kLayouts[] = {
        {10301, "Lecture  Alt+1"}, {10304, "2 Video + Slide  Alt+2"}, {10313, "3 Video + Slide  Alt+3"},
        {10302, "4 Video + Slide  Alt+4"}, {10303, "Slide  Alt+0"}, {10305, "1 Video  Alt+5"},
        {10306, "2 Video  Alt+6"}, {10307, "4 Video  Alt+7"}, {10308, "9 Video  Alt+8"},
        {10309, "16 Video  Alt+9"}, {10311, "1 + 5  Alt+q"},
    };
    // The Alt shortcuts are the hot keys' own: shown in the label, not bound as accelerators.
    for (const Item& item : kLayouts) m_pLayoutMenu->AppendCheckItem(item.id, wxGetTranslation(item.label));

    m_pDataPageMenu = new wxMenu();
    static const char* const kPages[] = {"Start", "Document", "Screen Share", "Secondary Video",
                                         "File Transfer", "Poll", "Help", "Other"};
    // The data panel checks the item of the page it shows.
    for (int i = 0; i < 8; ++i) m_pDataPageMenu->AppendRadioItem(ID_DATA_PAGE_FIRST + i, wxGetTranslation(kPages[i]));
    m_pDataPageMenu->AppendSeparator();
    m_pDataPageMenu->AppendCheckItem(ID_SECOND_DISPLAY, _("Show Video on Second Display"));
    bar->Append(m_pDataPageMenu, _("Data Pages"));

    m_pAudioVideoMenu = new wxMenu();
    m_pAudioVideoMenu->AppendCheckItem(ID_SHOW_LOCAL_WINDOW, _("Show Local Window (F2)"));
    m_pAudioVideoMenu->AppendCheckItem(ID_DISABLE_LOCAL_VIDEO, _("Disable Local Video"));
    m_pAudioVideoMenu->AppendCheckItem(ID_DISABLE_LOCAL_MIC, _("Disable Local Mic (F3)"));
    m_pAudioVideoMenu->AppendCheckItem(ID_MUTE_SPEAKER, _("Mute"));
    m_pAudioVideoMenu->AppendSeparator();
    // The Alt shortcuts are the hot keys' own: shown in the label only.
    m_pAudioVideoMenu->Append(ID_MIC_VOLUME_UP, _("+10% Mic Volume  Alt+Up"));
    m_pAudioVideoMenu->Append(ID_MIC_VOLUME_DOWN, _("-10% Mic Volume  Alt+Down"));
    m_pAudioVideoMenu->Append(ID_SPEAKER_VOLUME_UP, _("+10% Speakers Volume  Alt+Right"));
    m_pAudioVideoMenu->Append(ID_SPEAKER_VOLUME_DOWN, _("-10% Speakers Volume  Alt+Left"));
    m_pAudioVideoMenu->AppendSeparator();
    m_pAudioVideoMenu->Append(ID_VIDEO_SETTINGS, _("Advance Video Settings..."));
    m_pAudioVideoMenu->Append(ID_AUDIO_SETTINGS, _("Advance Audio Settings..."));
    bar->Append(m_pAudioVideoMenu, _("Audio and Video"));
    SetMenuBar(bar);
    Bind(wxEVT_COMMAND_MENU_SELECTED, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
}

void CMainFrame::CreatePanels() {
    // Plain stand-ins where the video and participant panels go, and the data
    // panel; the layout views place them.
    auto addPanel = [&](const wxString& label, const wxColour& colour, const wxString& name) -> wxWindow* {
        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_SIMPLE,
                                  name);
        panel->SetBackgroundColour(colour);
        auto* inner = new wxBoxSizer(wxVERTICAL);
        auto* text = new wxStaticText(panel, wxID_ANY, label);
        // Readable on the dark video panel as on the light ones.
        const bool dark = colour.Red() + colour.Green() + colour.Blue() < 384;
        text->SetForegroundColour(dark ? *wxWHITE : *wxBLACK);
        inner->Add(text, 0, wxALL, 8);
        panel->SetSizer(inner);
        panel->Hide();
        return panel;
    };
    m_pVideoPanel = CreateVideoPanel();
    m_pControlPanel = addPanel(_("Participants"), wxColour(0xEE, 0xEE, 0xF4), "wxControlPanel");
    m_pDataArea = new wxDataPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "wxDataPanel");
    m_pDataArea->Hide();
    m_pDataPanel = m_pDataArea;
    Bind(wxEVT_COMMAND_MENU_SELECTED, &CMainFrame::OnDataPageMenu, this, ID_DATA_PAGE_FIRST, ID_DATA_PAGE_LAST);
}

void CMainFrame::StartConference(bool restart, int value) {
    HxLogWrite(3, kSource, __LINE__, "StartConference restart=%d value=%d", restart ? 1 : 0, value);
    if (m_pConnInfoWnd && !m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(true);
    int delay = 2;
    if (m_nParticipantCount > 50) {
        delay = ReconnectDelaySeconds(m_nParticipantCount);
        const wxString wait = wxString(_("Please wait ")) << delay << _(" seconds");
        SetStatusText(wait, 0);
        if (m_pConnInfoWnd) m_pConnInfoWnd->AddLog(wait, 0);
    }
    if (!StartConferenceController())
        HxLogWrite(5, kSource, __LINE__, "%s", "StartConferenceController failed");
    m_presentation.StartOprDelayed(delay, value);
}

bool CMainFrame::HandleKey(int keyCode) {
    if (keyCode != WXK_ESCAPE) return false;
    return LeaveFullScreen();
}

void CMainFrame::ShowExtraPane(bool show) {
    m_bExtraPane = show;
    if (m_pStatusBar) m_pStatusBar->ShowExtraPane(show);
}

void CMainFrame::OnButtonCommand(wxCommandEvent& event) {
    // The layout choice, the finished recording's offer and the two local
    // windows come with the frame's command dispatch; until then the frame
    // notes which button asked.
    m_buttonCommands.push_back(event.GetId());
    HxLogWrite(3, kSource, __LINE__, "status bar button %d", event.GetId());
}


void CMainFrame::BuildCaptureSizeMenu(int /*value*/) {
    UIFrameHelper::BuildCaptureSizeMenu(m_pQualityMenu, m_qualityLabels);
}

void CMainFrame::ShowNotice(const wxString& text) { SessionInfoAddLine(text, 0); }

void CMainFrame::ExitBigConferenceView() { UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup); }

bool CMainFrame::IsHostSecondVideoOn() {
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(ID_HOST_SECOND_VIDEO) : nullptr;
    return item != nullptr && item->IsEnabled() && item->IsChecked();
}

bool CMainFrame::IsFollowLayout() {
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(ID_FOLLOW_LAYOUT) : nullptr;
    if (item == nullptr || !item->IsEnabled()) return true;
    return item->IsChecked();
}

void CMainFrame::OnStatisticsTimer(wxTimerEvent& /*event*/) {
    ++m_nStatisticsTicks;
    OnStatisticsTick();
}

void CMainFrame::OnHotKey(wxCommandEvent& event) {
    m_hotKeys.push_back(event.GetInt());
    HxLogWrite(3, kSource, __LINE__, "hot key %d", event.GetInt());
}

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
    m_bClosing = true;
    m_statisticsTimer.Stop();
    m_keyboardHook.Uninstall();
    StopVideoPanel();
    StopConferenceController();
    SaveViewHitCounts();
    DestroyPopups();
    event.Skip();
}

bool FilterKeyForFrame(CMainFrame* frame, wxEvent& event) {
    if (frame == nullptr || event.GetEventType() != wxEVT_KEY_DOWN) return false;
    return frame->HandleKey(static_cast<wxKeyEvent&>(event).GetKeyCode());
}

// ---- The conference side's view operations ------------------------------------------

void CMainFrame::DestroyPopups() {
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
        HxLogWrite(4, kSource, __LINE__, "StartConnect refused, value=%d", value);
}

void CMainFrame::ShowConnectStatus(const ChannelConnectionPara& channel) {
    ShowConnectStatus(ConnectionParaAdvisor(ConnectionParaAdvisor::kConnecting, &channel, 0));
}

void CMainFrame::ShowConnectStatus(const ConnectionParaAdvisor& channel) {
    const ChannelConnectionPara& para = channel.GetPara();
    const wxString server = FromArea(para.server, std::size(para.server));
    const wxString transport = ConnectionParaAdvisor::GetProtocolName(static_cast<unsigned>(para.protocol));
    wxString name = ConnectionParaAdvisor::GetChannelTypeName(channel.GetChannelType());
    if (channel.GetChannelType() == 0) name.clear();
    const wxString prefix = name.empty() ? wxString() : wxString::Format(_("%s channel: "), wxGetTranslation(name));
    wxString text;
    int type = 0;
    switch (channel.GetResult()) {
        case ConnectionParaAdvisor::kConnected:
            text = wxString::Format(_("Connected to %s:%d (%s)."), server, para.port, transport);
            type = 1;
            break;
        case ConnectionParaAdvisor::kFailed:
            text = wxString::Format(_("Could not connect to %s:%d (%s)."), server, para.port, transport);
            type = 3;
            break;
        default:
            text = wxString::Format(_("Connecting to %s:%d (%s)..."), server, para.port, transport);
            break;
    }
    if (m_pConnInfoWnd)
        m_pConnInfoWnd->AddLog(prefix + text, type);
    else
        SessionInfoAddLine(prefix + text, type);
}

void CMainFrame::OnEnterConferenceResult(bool ok, const wxString& text) {
    if (ok) {
        if (m_pConnInfoWnd && m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(false);
        SetStatusText(text.empty() ? wxString(_("In conference")) : text, 0);
        SessionInfoAddLine(_("Entered the conference."), 1);
        return;
    }
    // The connection window stays, with its Close button, until the user closes it.
    if (m_pConnInfoWnd) {
        if (!m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(true);
        m_pConnInfoWnd->AddLog(text, 4);
        m_pConnInfoWnd->SetCancelable(true, false);
    } else {
        SessionInfoAddLine(text, 4);
    }
}

void CMainFrame::ShowExitMessage(const wxString& text) {
    HxLogWriteText(3, kSource, __LINE__, "ShowExitMessage: " + text);
    SessionInfoAddLine(text, 3);
    // A second exit while the first message waits adds nothing.
    if (m_pExitBox != nullptr || m_bClosing) return;
    m_strExitText = text;
    if (m_pConnInfoWnd && m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(false);
    wxFMMsgDlg* box = ShowFlyMessageBox(this, text, wxGetTranslation(wxT("Dravenholtium 7")), wxOK | wxICON_INFORMATION);
    if (box == nullptr || box->WasRefused()) {
        FinishExit();
        return;
    }
    m_pExitBox = box;
    // Run before the box's own button handler, which then destroys the box.
    box->Bind(wxEVT_BUTTON, &CMainFrame::OnExitBoxButton, this);
    box->Bind(wxEVT_DESTROY, &CMainFrame::OnExitBoxDestroyed, this);
    box->StartAutoClose(kExitMessageSeconds, ID_FLY_OK, false);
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

void CMainFrame::ExitQuietly() {
    HxLogWrite(3, kSource, __LINE__, "%s", "ExitQuietly");
    // Not from inside the notification that asked for it.
    CallAfter(&CMainFrame::FinishExit);
}

void CMainFrame::FinishExit() {
    if (m_bClosing) return;
    Close(true);
}

void CMainFrame::ParticpantEnterEvent(int userId, const wxString& text) {
    HxLogWriteText(3, kSource, __LINE__, wxString::Format("participant %d entered: ", userId) + text);
    if (m_pSessionInfoWnd) m_pSessionInfoWnd->AddAttendance(text, "Enter");
}

void CMainFrame::ParticpantLeaveEvent(int userId, const wxString& text) {
    HxLogWriteText(3, kSource, __LINE__, wxString::Format("participant %d left: ", userId) + text);
    if (m_pSessionInfoWnd) m_pSessionInfoWnd->AddAttendance(text, "Leave");
}

void CMainFrame::OnConferenceRestart() {
    SetTitle(BaseTitle() + meetingdesk::ConfigHolder::Instance()->GetSession().GetTitle());
}

void CMainFrame::SetVideoInfo(const wxString& title, const wxString& detail) {
    if (m_pPreviewWnd) m_pPreviewWnd->SetTitle(title, detail);
    // The preview's title shows it; the frame keeps it for whoever asks.
    m_strVideoInfo = detail.empty() ? title : title + " " + detail;
}

void CMainFrame::ShowInvitation(int kind, const wxString& text, int userId) {
    if (kind < 0 || kind > 2) return;
    if (kind == 2 && IsAutoAcceptOn()) {
        NoteAutoAccepted(AutoAnswered::kControlRequest, userId);
        auto* accept = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, ID_ACCEPT_SCREEN_CONTROL);
        accept->SetInt(userId);
        if (ConfStateHolder::Instance()->GetConfMode() == 3) accept->SetExtraLong(2463);
        wxQueueEvent(this, accept);
        return;
    }
    // The question windows come with the popups; until then the invitation is
    // noted. The invitations to present and to speak come without a text.
    if (!text.empty())
        SessionInfoAddLine(text, 1);
    else if (kind == 0)
        SessionInfoAddLine(_("You are invited to present"), 1);
    else if (kind == 1)
        SessionInfoAddLine(_("You are invited to speak"), 1);
}

void CMainFrame::NotifyPipe(int kind, int value, bool flag) {
    HxLogWrite(3, kSource, __LINE__, "NotifyPipe kind=%d value=%d flag=%d", kind, value, flag ? 1 : 0);
    m_pipeReplies.emplace_back(kind, value);
}

void CMainFrame::CloseShareView(bool /*flag*/) {
    // Ends the shared view and leaves the app bar.
    m_nAppBarState = 0;
    m_nSlideShowRelease = 0;
}

void CMainFrame::OnSlideShowEnd(int flag) {
    if (flag == 0) m_nSlideShowRelease = 2;
}

void CMainFrame::OnChannelLost(wxCommandEvent& event) {
    HxLogWriteText(4, kSource, __LINE__, wxString::Format("channel %d lost: ", event.GetInt()) + event.GetString());
    if (m_bClosing) return;
    // Without the channel the conference cannot go on: the user is told and the client ends.
    wxString text = event.GetString();
    text.Trim(true);
    ShowExitMessage(text);
}

void CMainFrame::OnConnectionButton(wxCommandEvent& /*event*/) {
    HxLogWrite(3, kSource, __LINE__, "%s", "用户取消连接");
    FinishExit();
}

void CMainFrame::OnSessionLogPage(wxCommandEvent& event) {
    HxLogWrite(3, kSource, __LINE__, "session log page %d shown", event.GetId());
    if (!m_pSessionInfoWnd) return;
    switch (event.GetId()) {
        case ID_SESSION_LOG_EVENTS: m_pSessionInfoWnd->ShowEventsPage(); break;
        case ID_SESSION_LOG_ATTENDANCE: m_pSessionInfoWnd->ShowAttendancePage(); break;
        default: m_pSessionInfoWnd->ShowRoomPage(); break;
    }
    m_pSessionInfoWnd->Show(true);
    m_pSessionInfoWnd->Raise();
}

void CMainFrame::UpdateHostControlMenu(int mode) {
    // The mode's rules: its item checked (and the items open to the host
    // only), and the layouts the mode offers; Boss/Secretary keeps the
    // layout menu to its own refresh.
    ConfModeStateContext context;
    context.SetMode(mode);
    context.UpdateMenu(m_pModeMenu, m_pViewSelPopup, 0);
    if (mode != 3) context.UpdateMenu(m_pLayoutMenu, m_pViewSelPopup, 1);
}

