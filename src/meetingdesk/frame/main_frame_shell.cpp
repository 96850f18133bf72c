// The main frame's shell: the table of its event bindings, its menu bar, the
// dispatch of the conference, options, help, panel and button commands, the
// room page, the connection states, the button checks the models report, the
// popups of invitations and control requests, the reset of the commands
// outside a conference, and the proxy credentials the connection asks for.

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/hyperlink.h>
#include <wx/tglbtn.h>

#include "account/secret/text_scrambler.h"
#include "conn_info_wnd.h"
#include "app_bar.h"
#include "popups/chart_panel.h"
#include "popups/custom_status_bar.h"
#include "popups/fold_splitter.h"
#include "popups/frame_window_events.h"
#include "view_sel_popup.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "frame/data_panel/data_panel.h"
#include "frame/dialogs/host_login_dialog.h"
#include "frame/dialogs/name_tag_dialogs.h"
#include "frame_questions.h"
#include "main_frame.h"
#include "mode_change_wnd.h"
#include "popups/open_record_dlg.h"
#include "popups/preview_wnd.h"
#include "popups/session_info_wnd.h"
#include "logic/auto_accept.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_mode_state.h"
#include "logic/conf_state_holder.h"
#include "logic/frame_events.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"
#include "v7_common/frame_menu_bar.h"
#include "v7_common/program_dir.h"

wxDEFINE_EVENT(wxEVT_FRAME_START, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_FRAME_MODEL_NOTIFY, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_PROXY_AUTH, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_SERVER_PIPE_EVT, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_CHANGE_PASSWORD_RESULT, wxCommandEvent);

namespace {
constexpr char kSource[] = "./main_frame_shell";
constexpr long kConfirmed = 2463;     // a sharing or presenter command already confirmed
constexpr int kNameTagToggle = -199;  // the pipe's toggle of the name labels
constexpr int kProxyDialogOk = 5100;

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

wxString FromArea(const char16_t* area, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count && area[i] != u'\0'; ++i)
        text.push_back(static_cast<wchar_t>(area[i]));
    return wxString(text);
}

int PackRgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

// Width in the low 16 bits, height in the high ones.
int CaptureSize(int width, int height) { return width | (height << 16); }

template <typename Event, typename Handler>
void Call(CMainFrame& frame, wxEvent& event, Handler handler) {
    (frame.*handler)(static_cast<Event&>(event));
}
}  // namespace

// ---- The dialogs' default launcher ---------------------------------------

void IFrameDialogs::ShowHostLoginDlg(wxWindow* /*parent*/) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "host login dialog not available");
}

void IFrameDialogs::ShowChangeHostDlg(wxWindow* /*parent*/, int localUserId) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "transfer-host dialog not available (user %d)",
               localUserId);
}

void IFrameDialogs::ShowChangePasswordDlg(wxWindow* /*parent*/) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "access-code dialog not available");
}

void IFrameDialogs::ShowAboutDlg(wxWindow* /*parent*/, const wxString& version,
                                 const wxString& load, const wxString& patch) {
    HxLogWriteText(kHxLogAction, kSource, __LINE__,
                   "about dialog not available: " + version + " " + load + " " + patch);
}

int IFrameDialogs::ShowProxyDlg(wxWindow* /*parent*/, wxString& /*user*/, wxString& /*password*/) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "proxy dialog not available");
    return wxID_CANCEL;
}

void CMainFrame::SetDialogs(std::unique_ptr<IFrameDialogs> dialogs) {
    m_pDialogs = dialogs ? std::move(dialogs) : std::make_unique<IFrameDialogs>();
}

// ---- The binding table -----------------------------------------------------

const std::vector<FrameBinding>& CMainFrame::Bindings() {
    using F = CMainFrame;
    using C = wxCommandEvent;
    static const std::vector<FrameBinding> kBindings = {
        {1, wxEVT_FRAME_START, wxID_ANY, wxID_ANY, "OnRoomInfo",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnRoomInfo); }},
        {2, wxEVT_CONF_MSG_NOTIFICATION, wxID_ANY, wxID_ANY, "OnConfMsgNotification",
         [](F& f, wxEvent& e) { Call<wxConfMsgNotification>(f, e, &F::OnConfMsgNotification); }},
        {3, wxEVT_FRAME_MODEL_NOTIFY, wxID_ANY, wxID_ANY, "OnRestartEvent",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnRestartEvent); }},
        {4, EVT_FRAME_APP_BAR, wxID_ANY, wxID_ANY, "OnAppBarEvent",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnAppBarEvent); }},
        {5, EVT_DATA_PANEL_PAGE_STATE, wxID_ANY, wxID_ANY, "OnDataPanelPageState",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnDataPanelPageState); }},
        {6, wxEVT_PROXY_AUTH, wxID_ANY, wxID_ANY, "OnProxyRequest",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnProxyRequest); }},
        {7, wxEVT_MENU, 10100, 10140, "OnConferenceMenu",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnConferenceMenu); }},
        {8, wxEVT_MENU, 10200, 10232, "OnShareCmd",
         [](F& f, wxEvent& e) { f.OnShareCmd(static_cast<C&>(e)); }},
        {9, wxEVT_MENU, 10300, 10313, "OnLayoutCmd",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnLayoutCmd); }},
        {10, wxEVT_MENU, 10320, 10320, "OnSecondDisplayMenu",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnSecondDisplayMenu); }},
        {11, wxEVT_MENU, 10701, 10713, "OnPanelCmd",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnPanelCmd); }},
        {12, wxEVT_MENU, 10400, 10411, "OnAudioVideoMenu",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnAudioVideoMenu); }},
        {13, wxEVT_MENU, 10001, 10001, "OnAudioVideoMenu",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnAudioVideoMenu); }},
        {14, wxEVT_MENU, 10501, 10513, "OnOptionsMenu",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnOptionsMenu); }},
        {15, wxEVT_MENU, 10600, 10602, "OnHelpMenu",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnHelpMenu); }},
        {16, wxEVT_SLIDER, 17060, 17061, "OnPreviewSlider",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnPreviewSlider); }},
        {17, wxEVT_NET_STATE_CLICKED, wxID_ANY, wxID_ANY, "OnNetworkInfoRequest",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnNetworkInfoRequest); }},
        {18, wxEVT_VIEW_SELECTED, wxID_ANY, wxID_ANY, "OnLayoutSelection",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnLayoutSelection); }},
        {19, wxEVT_TIMER, ID_STATISTICS_TIMER, ID_STATISTICS_TIMER, "OnStatisticsTimer",
         [](F& f, wxEvent& e) { Call<wxTimerEvent>(f, e, &F::OnStatisticsTimer); }},
        {20, EVT_DATA_PANEL_PAGE_CHANGED, ID_DATA_PAGE_CHANGED, ID_DATA_PAGE_CHANGED,
         "OnDataPageChanged", [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnDataPageChanged); }},
        {21, wxEVT_MENU, 13101, 13105, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {22, wxEVT_BUTTON, 19270, 19282, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {23, wxEVT_TOGGLEBUTTON, 17051, 17053, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {24, wxEVT_BUTTON, 17054, 17055, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {25, wxEVT_BUTTON, 17300, 17300, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {26, wxEVT_BUTTON, 17500, 17500, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {27, wxEVT_BUTTON, 17450, 17453, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {28, wxEVT_BUTTON, 17600, 17603, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {29, wxEVT_BUTTON, 17650, 17651, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {30, wxEVT_BUTTON, 17700, 17701, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {31, wxEVT_BUTTON, 17910, 17920, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {32, wxEVT_HYPERLINK, 18100, 18101, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        {33, wxEVT_BUTTON, 18120, 18120, "OnButtonCommand",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnButtonCommand); }},
        // Skipped, so that the handlers after the frame's see the command too.
        {34, wxEVT_MENU, ID_SET_AS_PRESENTER, ID_SET_AS_PRESENTER, "Skip",
         [](F&, wxEvent& e) { e.Skip(); }},
        {35, wxEVT_SPLITTER_FOLD_CHANGED, wxID_ANY, wxID_ANY, "OnFoldEvent",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnFoldEvent); }},
        {36, wxEVT_SERVER_PIPE_EVT, wxID_ANY, wxID_ANY, "OnServerPipeEvt",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnServerPipeEvt); }},
        {37, wxEVT_SIZE, wxID_ANY, wxID_ANY, "OnSizeOrMove",
         [](F& f, wxEvent& e) { f.OnSizeOrMove(e); }},
        {38, wxEVT_MOVE, wxID_ANY, wxID_ANY, "OnSizeOrMove",
         [](F& f, wxEvent& e) { f.OnSizeOrMove(e); }},
        {39, wxEVT_ICONIZE, wxID_ANY, wxID_ANY, "OnIconize",
         [](F& f, wxEvent& e) { Call<wxIconizeEvent>(f, e, &F::OnIconize); }},
        {40, wxEVT_CLOSE_WINDOW, wxID_ANY, wxID_ANY, "OnClose",
         [](F& f, wxEvent& e) { Call<wxCloseEvent>(f, e, &F::OnClose); }},
        {41, EVT_FAKE_FULL_SCREEN_REQUEST, wxID_ANY, wxID_ANY, "OnFakeFullScreenCmd",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnFakeFullScreenCmd); }},
        {42, EVT_HOST_LOGIN_RESULT, wxID_ANY, wxID_ANY, "OnHostLoginResult",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnHostLoginResult); }},
        {43, wxEVT_CHANGE_PASSWORD_RESULT, wxID_ANY, wxID_ANY, "OnHostLoginResult",
         [](F& f, wxEvent& e) { Call<C>(f, e, &F::OnHostLoginResult); }},
    };
    return kBindings;
}

void CMainFrame::BindHandlers() {
    for (const FrameBinding& row : Bindings())
        Bind(wxEventTypeTag<wxEvent>(row.type), &CMainFrame::OnBoundEvent, this, row.first,
             row.last);
    // The frame's fixed commands beside the table: the conference modes and
    // their menu states, the restore command, the mode change of the app bar
    // and the lost channel.
    Bind(wxEVT_MENU, &CMainFrame::OnModeChange, this, ID_MODE_HOST_CONTROL, ID_MODE_BOSS_SECRETARY);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnModeUpdateUI, this, ID_MODE_HOST_CONTROL,
         ID_MODE_BOSS_SECRETARY);
    Bind(wxEVT_MENU, &CMainFrame::OnRestoreFrame, this, ID_RESTORE_FRAME);
    Bind(EVT_FRAME_CONF_MODE_CHANGE, &CMainFrame::OnAppBarEvent, this);
    Bind(EVT_CHANNEL_LOST, &CMainFrame::OnChannelLost, this);
}

void CMainFrame::OnBoundEvent(wxEvent& event) {
    const int id = event.GetId();
    for (const FrameBinding& row : Bindings()) {
        if (row.type != event.GetEventType()) continue;
        if (row.first != wxID_ANY && (id < row.first || id > row.last)) continue;
        row.call(*this, event);
        return;
    }
    event.Skip();
}

// ---- Menus -------------------------------------------------------------------

void CMainFrame::CreateMenus() {
    const meetingdesk::CSessionConfig& session = Session();
    auto* bar = new wxMenuBar();

    m_pConfMenu = new wxMenu();
    m_pConfMenu->AppendCheckItem(ID_SPEAK, _("Speak"));
    m_pConfMenu->Check(ID_SPEAK, true);
    m_pConfMenu->Append(ID_PRESENT, _("Present"));
    m_pConfMenu->Append(ID_TAKE_HOST, _("Take Host Control..."));
    m_pConfMenu->Append(ID_TRANSFER_HOST, _("Transfer Host Control..."));
    m_pConfMenu->Enable(ID_TRANSFER_HOST, false);
    m_pConfMenu->AppendSeparator();
    m_pModeMenu = new wxMenu();
    m_pModeMenu->AppendRadioItem(ID_MODE_HOST_CONTROL, _("Host Control"));
    m_pModeMenu->AppendRadioItem(ID_MODE_INTERACTIVE, _("Interactive"));
    m_pModeMenu->AppendRadioItem(ID_MODE_BOSS_SECRETARY, _("Boss/Secretary"));
    m_pModeMenu->AppendRadioItem(ID_MODE_VIDEO_CONFERENCE, _("Video Conference"));
    for (int id : {ID_MODE_HOST_CONTROL, ID_MODE_INTERACTIVE, ID_MODE_BOSS_SECRETARY,
                   ID_MODE_VIDEO_CONFERENCE})
        m_pModeMenu->Enable(id, false);
    m_pConfMenu->AppendSubMenu(m_pModeMenu, _("Conference Mode"))->SetId(ID_CONF_MODE_MENU);
    if (session.IsZELSession()) {
        m_pConfMenu->AppendCheckItem(ID_FOLLOW_LAYOUT, _("Follow layout"));
        m_pConfMenu->Check(ID_FOLLOW_LAYOUT, true);
        m_pConfMenu->Enable(ID_FOLLOW_LAYOUT, false);
    }
    m_pQualityMenu = new wxMenu();
    m_pConfMenu->AppendSubMenu(m_pQualityMenu, _("Conference Quality"))->SetId(ID_QUALITY_MENU);
    m_pConfMenu->AppendSeparator();
    m_pConfMenu->AppendCheckItem(ID_CALL_ATTENTION, _("Call Attention"));
    m_pConfMenu->AppendCheckItem(ID_ENABLE_LABEL, _("Enable Label"));
    m_pConfMenu->AppendSeparator();
    m_pConfMenu->Append(ID_START_RECORDING, _("Start Recording"));
    m_pConfMenu->Append(ID_STOP_RECORDING, _("Stop Recording"));
    m_pConfMenu->Enable(ID_STOP_RECORDING, false);
    m_pConfMenu->AppendSeparator();
    m_pConfMenu->Append(ID_COPY_LINK, _("Copy Link"));
    m_pConfMenu->Append(ID_INVITE_MAIL, _("Invite by email..."));
    m_pConfMenu->Enable(ID_INVITE_MAIL, false);
    m_pConfMenu->Append(ID_ROOM_PASSWORD, _("Change Room Password..."));
    m_pConfMenu->Enable(ID_ROOM_PASSWORD, false);
    m_pConfMenu->AppendSeparator();
    m_pConfMenu->Append(ID_EXIT, _("Exit\tAlt-F4"));
    bar->Append(m_pConfMenu, _("Conference Control"));

    m_pShareMenu = new wxMenu();
    m_pDocShareMenu = new wxMenu();
    m_pDocShareMenu->Append(ID_SHARE_PPT, _("Share PPT..."));
    m_pDocShareMenu->Append(ID_SHARE_OTHERS, _("Share Others..."));
    m_pShareMenu->AppendSubMenu(m_pDocShareMenu, _("Document Share"))->SetId(ID_DOCUMENT_SHARE);
    m_pShareMenu->Append(ID_SCREEN_SHARE, _("Screen Share"));
    m_pSecondVideoMenu = new wxMenu();
    m_pSecondVideoMenu->Append(ID_OPEN_MEDIA_FILE, _("Open Media File..."));
    m_pSecondVideoMenu->Append(ID_ANOTHER_CAMERA, _("Open Another Camera..."));
    // The entry carries the id of its second item: enabling 10222 on the bar
    // finds the entry first and acts on the whole submenu.
    m_pShareMenu->AppendSubMenu(m_pSecondVideoMenu, _("Secondary Video"))->SetId(ID_ANOTHER_CAMERA);
    m_pShareMenu->Append(ID_TRANSFER_FILES, _("Transfer Files"));
    m_pShareMenu->Append(ID_POLL, _("Poll"));
    if (session.GetThirdVideo())
        m_pShareMenu->AppendCheckItem(ID_HOST_SECOND_VIDEO, _("Host's 2nd Video"));
    bar->Append(m_pShareMenu, _("Share"));

    m_pLayoutMenu = new wxMenu();
    struct Item {
        int id;
        const char* label;
    };
    static const Item kLayouts[] = {
        {10301, "Lecture  Alt+1"},         {10304, "2 Video + Slide  Alt+2"},
        {10313, "3 Video + Slide  Alt+3"}, {10302, "4 Video + Slide  Alt+4"},
        {10303, "Slide  Alt+0"},           {10305, "1 Video  Alt+5"},
        {10306, "2 Video  Alt+6"},         {10307, "4 Video  Alt+7"},
        {10308, "9 Video  Alt+8"},         {10309, "16 Video  Alt+9"},
        {10311, "1 + 5  Alt+q"},
    };
    // The Alt shortcuts are the hot keys' own: shown in the label, not bound as accelerators.
    for (const Item& item : kLayouts)
        m_pLayoutMenu->AppendCheckItem(item.id, wxGetTranslation(item.label));

    m_pDataPageMenu = new wxMenu();
    static const char* const kPages[] = {
        "Start",         "Document", "Screen Share", "Secondary Video",
        "File Transfer", "Poll",     "Help",         "Other"};
    for (int i = 0; i < 8; ++i) {
        const int id = ID_DATA_PAGE_FIRST + i;
        if (id == 10707 && !session.GetShowHelpHtml()) continue;
        if (id == 10708 && !session.GetShow3rdTable()) continue;
        m_pDataPageMenu->AppendRadioItem(id, wxGetTranslation(kPages[i]));
        if (id == 10702 || id == 10703) m_pDataPageMenu->Enable(id, false);
    }
    m_pDataPageMenu->AppendSeparator();
    m_pDataPageMenu->Append(ID_FULL_SCREEN_MENU,
                            wxGetTranslation(wxString::FromUTF8("全屏 (F11)")));
    m_pDataPageMenu->AppendCheckItem(
        ID_FOLD_MENU, wxGetTranslation(wxString::FromUTF8("隐藏参与者列表和聊天 (F12)")));
    m_pDataPageMenu->Append(ID_FULL_SCREEN_PPT, _("Full Screen PPT (F5)"));
    bar->Append(m_pDataPageMenu, _("Panel"));

    m_pAudioVideoMenu = new wxMenu();
    m_pAudioVideoMenu->AppendCheckItem(ID_SHOW_LOCAL_WINDOW, _("Show Local Window (F2)"));
    m_pAudioVideoMenu->AppendSeparator();
    m_pAudioVideoMenu->AppendCheckItem(ID_DISABLE_LOCAL_VIDEO, _("Disable Local Video"));
    m_pAudioVideoMenu->AppendCheckItem(ID_DISABLE_LOCAL_MIC, _("Disable Local Mic (F3)"));
    m_pAudioVideoMenu->AppendCheckItem(ID_MUTE_SPEAKER, _("Mute"));
    m_pAudioVideoMenu->AppendSeparator();
    // The Alt shortcuts are the hot keys' own: shown in the label only.
    m_pAudioVideoMenu->Append(ID_MIC_VOLUME_UP, _("+10% Mic Volume  Alt+Up"));
    m_pAudioVideoMenu->Append(ID_MIC_VOLUME_DOWN, _("-10% Mic Volume  Alt+Down"));
    m_pAudioVideoMenu->AppendSeparator();
    m_pAudioVideoMenu->Append(ID_SPEAKER_VOLUME_UP, _("+10% Speakers Volume  Alt+Right"));
    m_pAudioVideoMenu->Append(ID_SPEAKER_VOLUME_DOWN, _("-10% Speakers Volume  Alt+Left"));
    m_pAudioVideoMenu->AppendSeparator();
    m_pAudioVideoMenu->Append(ID_VIDEO_SETTINGS, _("Advance Video Settings..."));
    m_pAudioVideoMenu->Append(ID_AUDIO_SETTINGS, _("Advance Audio Settings..."));
    bar->Append(m_pAudioVideoMenu, _("Local Control"));

    m_pOptionsMenu = new wxMenu();
    m_pOptionsMenu->Append(ID_SETTINGS, _("Settings..."));
    m_pOptionsMenu->Append(ID_AV_SETTINGS, _("AV Settings..."));
    m_pOptionsMenu->AppendSeparator();
    auto* others = new wxMenu();
    // The session log's pages keep their shortcuts.
    others->Append(ID_SESSION_LOG_EVENTS, _("Show Conference Log") + "\tCtrl+Shift+E");
    others->Append(ID_SESSION_LOG_ATTENDANCE, _("Show Attendance") + "\tCtrl+Shift+A");
    others->Append(ID_SESSION_LOG_ROOM, _("Show Room Properties") + "\tCtrl+Shift+R");
    m_pOptionsMenu->AppendSubMenu(others, _("Others"))->SetId(ID_OPTIONS_OTHERS);
    bar->Append(m_pOptionsMenu, _("Options"));

    m_pHelpMenu = new wxMenu();
    const wxString simulator =
        wxString::FromUTF8(v7::common::GetProgramDir() + "/" + frame_lifecycle::kTestDriver);
    if (wxFileName::FileExists(simulator))
        m_pHelpMenu->Append(ID_SIMULATOR, wxString::FromUTF8("打开VEL模拟器"));
    m_pHelpMenu->Append(ID_ABOUT, _("About Dravenholtium7..."));
    bar->Append(m_pHelpMenu, _("Help"));
    v7::common::SetFrameMenuBar(*this, bar);

    // Size grip, tooltips, ellipsis at the end, full repaint on resize (0x10130).
    m_pStatusBar = new wxCustomStatusBar(
        this, wxID_ANY,
        wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE,
        "wxCustomStatusBar");
    m_pStatusBar->ShowExtraPane(false);
    SetStatusBar(m_pStatusBar);
    SetStatusText(_("Ready"), 0);
}

// ---- Command dispatch ----------------------------------------------------------

void CMainFrame::OnConferenceMenu(wxCommandEvent& event) {
    const int id = event.GetId();
    switch (id) {
        case ID_SPEAK:
            m_presentation.ToggleHand();
            SetCommandState(0, 1);  // until the engine answers
            return;
        case ID_PRESENT:
            if (event.GetExtraLong() != kConfirmed && General().GetFMRPFlag(4)) {
                wxCommandEvent command(event);
                command.SetExtraLong(4);
                new wxFMRP(
                    this, command,
                    _("This operation will take Presenter's right. \nAll participants will follow your "
                      "presentation and layout?"));
            } else {
                m_presentation.RequestPresenter();
            }
            return;
        case ID_TAKE_HOST:
            m_pDialogs->ShowHostLoginDlg(this);
            return;
        case ID_TRANSFER_HOST:
            m_pDialogs->ShowChangeHostDlg(this, m_presentation.GetSelfId());
            return;
        case ID_HOT_KEY:
            OnKeyHookEvent(event);
            return;
        case 10121:
        case 10122:
        case 10123:
        case 10124:
        case 10125:
        case 10127:
            OnCaptureSizeCommand(id);
            return;
        case ID_CALL_ATTENTION:
            m_presentation.ToggleAttention();
            SetCommandState(5, 1);
            return;
        case ID_ENABLE_LABEL:
            OnNameTagCommand(event);
            return;
        case ID_START_RECORDING:
        case ID_PAUSE_RECORDING:
        case ID_STOP_RECORDING:
            OnRecordingMenu(id);
            return;
        case ID_COPY_LINK:
            CopyLink2Clip();
            return;
        case ID_INVITE_MAIL:
            InviteByOutlook();
            return;
        case ID_ROOM_PASSWORD: {
            // Only the host may change the access code: nothing is sent otherwise.
            std::shared_ptr<IUser> self = LocalUser();
            if (self && self->IsHost()) m_pDialogs->ShowChangePasswordDlg(this);
            return;
        }
        case 10138:
            m_presentation.EnableVideoSession(!ConfStateHolder::Instance()->m_bSessionVideoEnabled);
            return;
        case 10139:
            m_presentation.EnableAudioSession(!ConfStateHolder::Instance()->m_bSessionAudioEnabled);
            return;
        case ID_EXIT:
            Close();
            return;
        default:
            return;
    }
}

void CMainFrame::OnCaptureSizeCommand(int id) {
    int size = 0;
    switch (id) {
        case 10121:
            size = CaptureSize(320, 240);
            break;
        case 10122:
            size = CaptureSize(640, 480);
            break;
        case 10123:
            size = CaptureSize(1280, 720);
            break;
        case 10124:
            size = CaptureSize(1920, 1080);
            break;
        case 10125:
            size = CaptureSize(800, 600);
            break;
        default:
            size = CaptureSize(960, 720);
            break;
    }
    Session().UpdateCurrentAndMax(UIFrameHelper::IndexFromCaptureSize(size));
    if (m_iCurLayout >= UIFrameHelper::ID_LAYOUT_FIRST)
        m_iCurLayout = UIFrameHelper::AdjustLayoutForSize(size, m_iCurLayout);
    m_presentation.ChangeCaptureSize(size, m_iCurLayout);
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
    ConfModeStateContext context;
    context.SetMode(ConfStateHolder::Instance()->GetConfMode());
    context.UpdateMenu(m_pLayoutMenu, m_pViewSelPopup, 1);
}

void CMainFrame::OnNameTagCommand(wxCommandEvent& event) {
    const int value = event.GetInt();
    auto off = [this] {
        m_presentation.ShowNameTag(0, PackRgb(255, 0, 0), PackRgb(255, 255, 255), 255);
    };
    if (value == kNameTagToggle) {
        if (!IsItemChecked(ID_ENABLE_LABEL)) {
            CheckItem(ID_ENABLE_LABEL, true);
            OpenNameTagChooser();
        } else {
            CheckItem(ID_ENABLE_LABEL, false);
            off();
        }
    } else if (value == 0) {
        off();
    } else if (value == kNameTagCancelled) {
        CheckItem(ID_ENABLE_LABEL, false);
    } else {
        OpenNameTagChooser();
    }
}

void CMainFrame::OpenNameTagChooser() {
    wxColour fore;
    wxColour back;
    int alpha = 255;
    General().GetNameTag(&fore, &back, &alpha);
    // Shown at once; it destroys itself when answered.
    auto* chooser = new wxFMNameTagClrSel();
    if (!chooser->Create(&m_presentation, this, fore, back, alpha)) chooser->Destroy();
}

void CMainFrame::OnOptionsMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_SESSION_LOG_EVENTS:
        case ID_SESSION_LOG_ATTENDANCE:
        case ID_SESSION_LOG_ROOM:
            HxLogWrite(kHxLogAction, kSource, __LINE__, "session log page %d shown", event.GetId());
            m_nLocalWndsFollow = 1;
            if (m_pSessionInfoWnd) {
                if (event.GetId() == ID_SESSION_LOG_EVENTS)
                    m_pSessionInfoWnd->ShowEventsPage();
                else if (event.GetId() == ID_SESSION_LOG_ATTENDANCE)
                    m_pSessionInfoWnd->ShowAttendancePage();
                else
                    m_pSessionInfoWnd->ShowRoomPage();
            }
            ShowLocalWindowsForUser(true);
            return;
        case ID_SETTINGS:
            RunSettingsProgram();
            return;
        case ID_AV_SETTINGS:
            RunDeviceTester();
            return;
        default:
            HxLogWrite(kHxLogAction, kSource, __LINE__, "options command %d", event.GetId());
            return;
    }
}

void CMainFrame::OnHelpMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_SIMULATOR:
            RunTestDriver();
            return;
        case ID_HELP_PAGE:
            if (m_pDataArea) m_pDataArea->SelectPage(6);
            return;
        case ID_ABOUT: {
            meetingdesk::CVersionConfig& version =
                meetingdesk::ConfigHolder::Instance()->GetVersion();
            version.Read();
            m_pDialogs->ShowAboutDlg(nullptr, version.GetConfVersion(), version.GetConfLoad(),
                                     version.GetConfPatch());
            return;
        }
        default:
            return;
    }
}

void CMainFrame::OnButtonCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    if (OnLifecycleButton(event)) return;
    switch (id) {
        case 13101:
            m_presentation.ToggleHand();
            SetCommandState(0, 1);
            return;
        case 13102:
            IssueCommand(ID_PRESENT);
            return;
        case 13103:
            return;
        case 13104:
            m_presentation.ToggleAttention();
            SetCommandState(5, 1);
            return;
        case 13105:
            if (m_pModeChange) m_pModeChange->Show(true);
            return;
        case wxPreviewWnd::ID_SPEAKER_MUTE:
        case wxPreviewWnd::ID_MIC_MUTE:
        case wxPreviewWnd::ID_VIDEO_SEND:
        case wxPreviewWnd::ID_AUDIO_SETTING:
        case wxPreviewWnd::ID_VIDEO_SETTING:
            OnPreviewControl(event);
            return;
        case wxCustomStatusBar::ID_LAYOUT_BUTTON:
            ShowLayoutPopup();
            return;
        case wxCustomStatusBar::ID_RECORD_BUTTON:
            if (wxOpenRecordDlg* notice = EnsureRecordDlg()) notice->Show(true);
            return;
        case wxCustomStatusBar::ID_SESSION_BUTTON:
        case wxCustomStatusBar::ID_PREVIEW_BUTTON: {
            const int follow = id == wxCustomStatusBar::ID_SESSION_BUTTON ? 1 : 0;
            wxWindow* window =
                follow == 1 ? static_cast<wxWindow*>(m_pSessionInfoWnd) : m_pPreviewWnd;
            if (window != nullptr && window->IsShown()) {
                ShowLocalWindowsForUser(false);
            } else {
                m_nLocalWndsFollow = follow;
                ShowLocalWindowsForUser(true);
            }
            return;
        }
        default:
            HxLogWrite(kHxLogAction, kSource, __LINE__, "button %d", id);
            return;
    }
}

void CMainFrame::OnRoomInfo(wxCommandEvent& /*event*/) {
    if (m_pSessionInfoWnd == nullptr) return;
    m_bRoomInfoPending = false;
    m_pSessionInfoWnd->GetRoomList()->DeleteAllItems();
    const meetingdesk::CSessionConfig& session = Session();
    wxString mode;
    switch (session.GetConfMode()) {
        case 0:
            mode = _("Host Control");
            break;
        case 1:
            mode = _("Interactive");
            break;
        case 3:
            mode = _("Boss/Secretary");
            break;
        case 4:
            mode = _("Video Conference");
            break;
        default:
            break;
    }
    static const char* const kQualities[] = {"640x480", "800x600", "960x720", "1280x720",
                                             "1920x1080"};
    const int quality = session.GetVideoQuality();
    const wxString qualityText = quality >= 0 && quality <= 4 ? kQualities[quality] : "960x720";
    m_pSessionInfoWnd->AddRoomRow(_("Company: "), session.GetHostCompany());
    m_pSessionInfoWnd->AddRoomRow(_("Creator: "), session.GetHostName());
    m_pSessionInfoWnd->AddRoomRow(_("Room Title: "), session.GetTitle());
    m_pSessionInfoWnd->AddRoomRow(_("Room Description: "), session.GetDescription());
    m_pSessionInfoWnd->AddRoomRow(_("Max Users: "), wxString::Format("%d", session.GetMaxUser()));
    m_pSessionInfoWnd->AddRoomRow(_("Max Speakers: "),
                                  wxString::Format("%d", session.GetMaxSpeaker()));
    m_pSessionInfoWnd->AddRoomRow(_("Conference Mode: "), mode);
    m_pSessionInfoWnd->AddRoomRow(_("Conference Quality: "), qualityText);
    m_pSessionInfoWnd->AddRoomRow(_("Start Mode: "),
                                  session.GetStartMode() != 0 ? _("Host Only") : _("Anyone"));
}

// ---- View operations -------------------------------------------------------------

void CMainFrame::ShowConnectStatus(const ChannelConnectionPara& channel) {
    ShowConnectStatus(ConnectionParaAdvisor(ConnectionParaAdvisor::kConnecting, &channel, 0));
}

void CMainFrame::ShowConnectStatus(const ConnectionParaAdvisor& channel) {
    if (m_bClosing) return;
    const ChannelConnectionPara& para = channel.GetPara();
    const wxString name =
        wxGetTranslation(ConnectionParaAdvisor::GetChannelTypeName(channel.GetChannelType()));
    wxString text;
    int kind = 0;
    switch (channel.GetResult()) {
        case ConnectionParaAdvisor::kConnected:
            text = name + _(" channel connected.");
            kind = 1;
            break;
        case ConnectionParaAdvisor::kFailed:
            text = _("Failed to connect ") + name + _(" channel.");
            kind = 3;
            break;
        case ConnectionParaAdvisor::kConnecting: {
            m_iTransport = para.protocol;
            // Over UDP each channel has a port of its own after the record's.
            const int port = para.port + (para.protocol == 0 ? channel.GetChannelType() - 1 : 0);
            const wxString server = FromArea(para.server, std::size(para.server));
            if (server.empty()) return;
            text = name + _(" Connecting to ") + server + ":" + wxString::Format("%d", port) + " " +
                   ConnectionParaAdvisor::GetProtocolName(static_cast<unsigned>(para.protocol)) +
                   " ...";
            break;
        }
        default:
            text = _("Connection failed.");
            kind = 3;
            break;
    }
    HxLogWriteText(kHxLogConnection, kSource, __LINE__, text);
    wxLogNull quiet;
    if (m_pConnInfoWnd)
        m_pConnInfoWnd->AddLog(text, kind);
    else
        SessionInfoAddLine(text, kind);
}

void CMainFrame::UpdateButtonCheck(int index, int state) {
    if (state != 2 && state != 3) return;
    const bool pressed = state == 2;
    switch (index) {
        case 0:
            CheckSideTool(kToolSpeak, pressed);
            CheckItem(ID_SPEAK, pressed);
            if (!pressed && IsHostSecondVideoOn()) {
                CheckItem(ID_HOST_SECOND_VIDEO, false);
                IssueCommand(ID_HOST_SECOND_VIDEO);
            }
            return;
        case 2:
            SetLocalVideoSend(!pressed);
            return;
        case 3:
            EnableMicrophone(!pressed);
            return;
        case 5:
            CheckSideTool(kToolAttention, pressed);
            CheckItem(ID_CALL_ATTENTION, pressed);
            return;
        case 31:
            if (HasItem(ID_ENABLE_LABEL)) CheckItem(ID_ENABLE_LABEL, pressed);
            return;
        default:
            break;
    }
    if (index < 16 || index > 22 || !pressed) return;
    CheckCaptureSizeMenuItem(m_pQualityMenu, index, true);
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
    std::shared_ptr<IUser> self = LocalUser();
    if (ConfStateHolder::Instance()->GetConfMode() == 3 && self && self->IsBoss() &&
        !self->IsHost()) {
        ConfModeStateContext context;
        context.SetMode(3);
        context.UpdateMenu(m_pLayoutMenu, m_pViewSelPopup, 1);
    }
}

void CMainFrame::CheckCaptureSizeMenuItem(wxMenu* menu, int index, bool check) {
    static const int kItems[] = {10121, 10122, 10125, 10127, 10126, 10123, 10124};
    if (menu == nullptr || index < 16 || index > 22) return;
    int id = 10121;
    for (int i = index; i >= 16; --i) {
        if (menu->FindItem(kItems[i - 16]) != nullptr) {
            id = kItems[i - 16];
            break;
        }
    }
    wxMenuItem* item = menu->FindItem(id);
    if (item != nullptr && item->IsCheckable()) item->Check(check);
}

void CMainFrame::ShowPresenterTip(int userId, bool flag) {
    if (!flag || m_pControlPanel == nullptr) return;
    std::shared_ptr<IUser> user = m_presentation.GetUser(userId);
    wxString name;
    if (user) user->GetDisplayName(name);
    if (m_pAppBarTip != nullptr) m_pAppBarTip->SetTitle(name + _(" is presenter"));
}

void CMainFrame::ShowInviteRequest(int kind, const wxString& text, int userId) {
    switch (kind) {
        case 0:
            new wxFMInviteToPresenter(this);
            return;
        case 1:
            new wxFMInviteToSpeaker(this);
            return;
        case 2:
            break;
        default:
            return;
    }
    // Accepting hands the local mouse and keyboard over: only the host's
    // request is answered without asking, whatever AutoAccept says.
    if (IsAutoAcceptOn()) {
        std::shared_ptr<IUser> requester = m_presentation.GetUser(userId);
        if (requester && requester->IsHost()) {
            NoteAutoAccepted(AutoAnswered::kControlRequest, userId);
            GrantScreenControl(userId);
            auto* accept =
                new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, ID_ACCEPT_SCREEN_CONTROL);
            accept->SetEventObject(this);
            accept->SetInt(userId);
            if (ConfStateHolder::Instance()->GetConfMode() == 3) accept->SetExtraLong(kConfirmed);
            wxQueueEvent(this, accept);
            return;
        }
        const wxString name = ParticipantLabel(userId);
        SessionInfoAddLine(
            wxString::Format(_("Request of %s to control this computer is asked: AutoAccept "
                               "answers only the host's"),
                             name),
            1);
        HxLogWrite(kHxLogAction, kSource, __LINE__, "AutoAccept:[kind=2, id=%d, name=%s] asked",
                   userId, name.utf8_str().data());
    }
    auto* ask = new wxFMReqScrShare(this, text, userId);
    ask->onAccept = [this](int requester) { GrantScreenControl(requester); };
}

void CMainFrame::ChangeLayout(int id) { SwitchView(id, false); }

void CMainFrame::ShowConferenceQuality(const wxString& text) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "会议质量：%s", text.utf8_str().data());
    if (m_pSessionInfoWnd) m_pSessionInfoWnd->SetRoomValue(_("Conference Quality: "), text);
}

void CMainFrame::UpdateRecordState(int state, const wxString& path, const wxString& name) {
    if (m_pStatusBar) m_pStatusBar->SetRecordState(state, wxString());
    if (path.empty() || name.empty()) return;
    wxOpenRecordDlg* notice = EnsureRecordDlg();
    if (notice == nullptr) return;
    notice->SetRecordInfo(name, path);
    notice->ShowLink(true, wxOpenRecordDlg::ID_OPEN_FILE);
    notice->ShowLink(true, wxOpenRecordDlg::ID_OPEN_FOLDER);
    notice->Show(true);
}

void CMainFrame::UpdateHostControlMenu(int mode) {
    // The mode's rules: its item checked (and the items open to the host
    // only), and the layouts the mode offers; Boss/Secretary keeps the
    // layout menu to its own refresh.
    ConfModeStateContext context;
    context.SetMode(mode);
    context.UpdateMenu(m_pModeMenu, m_pViewSelPopup, 0);
    if (ConfStateHolder::Instance()->GetConfMode() != 3)
        context.UpdateMenu(m_pLayoutMenu, m_pViewSelPopup, 1);
    if (IsFullScreen()) ShowFullScreen(false, wxFULLSCREEN_ALL);
    if (m_pConfMenu == nullptr) return;
    const bool secretary = mode == 3;
    if (m_pConfMenu->FindItem(ID_TAKE_HOST))
        m_pConfMenu->SetLabel(
            ID_TAKE_HOST, secretary ? _("Take secretary control...") : _("Take Host Control..."));
    if (m_pConfMenu->FindItem(ID_TRANSFER_HOST))
        m_pConfMenu->SetLabel(ID_TRANSFER_HOST, secretary ? _("Transfer secretary Control...")
                                                          : _("Transfer Host Control..."));
}

void CMainFrame::ParticpantEnterEvent(int userId, const wxString& text) {
    HxLogWriteText(kHxLogAction, kSource, __LINE__,
                   wxString::Format("participant %d entered: ", userId) + text);
    if (m_pSessionInfoWnd == nullptr) {
        wxFAIL_MSG("m_pSessionInfoWnd");
        return;
    }
    m_pSessionInfoWnd->AddAttendance(text, _("Enter"));
    std::shared_ptr<IUser> self = LocalUser();
    if (self && self->IsHost() && UserCount() > 1) EnableItem(ID_TRANSFER_HOST, true);
}

void CMainFrame::ParticpantLeaveEvent(int userId, const wxString& text) {
    HxLogWriteText(kHxLogAction, kSource, __LINE__,
                   wxString::Format("participant %d left: ", userId) + text);
    if (m_pSessionInfoWnd == nullptr) {
        wxFAIL_MSG("m_pSessionInfoWnd");
        return;
    }
    m_pSessionInfoWnd->AddAttendance(text, _("Leave"));
    std::shared_ptr<IUser> self = LocalUser();
    if (self && self->IsHost() && UserCount() < 2) EnableItem(ID_TRANSFER_HOST, false);
}

int CMainFrame::FirstLayout() {
    const meetingdesk::CGeneralConfig& general = General();
    int layout = 10301;
    if (general.GetRememberLastView())
        layout = UIFrameHelper::ID_LAYOUT_FIRST + general.GetLastView();
    const int tier = Session().GetVideoQuality();
    if (!ConfCommandDistributor::IsLayoutAllowed(layout, tier)) {
        layout = ConfCommandDistributor::ClampSharedLayout(layout, tier);
        // The largest multi-video layout the size option allows.
        for (int id = 10310; id >= 10305 && !ConfCommandDistributor::IsLayoutAllowed(layout, tier);
             --id)
            layout = id;
    }
    return layout;
}

void CMainFrame::OnEnterConferenceResult(bool ok, const wxString& text) {
    if (!ok) {
        // The connection window stays, with its Close button, until the user closes it.
        if (m_pConnInfoWnd) {
            if (!m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(true);
            m_pConnInfoWnd->SetCancelable(true, false);
            m_pConnInfoWnd->AddLog(text, 4);
        } else {
            SessionInfoAddLine(text, 4);
        }
        return;
    }
    if (m_pConnInfoWnd && m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(false);
    SetStatusText(text.empty() ? wxString(_("In conference")) : text, 0);
    SessionInfoAddLine(_("Entered the conference."), 1);
    const int layout = FirstLayout();
    std::shared_ptr<IUser> self = LocalUser();
    if (self && self->IsHost()) SwitchView(layout, false);
    // A participant who is no host has no layout yet: the conference's view
    // stays as the models know it (they size the videos by it).
    if (m_iCurLayout >= UIFrameHelper::ID_LAYOUT_FIRST) {
        ConfStateHolder::Instance()->SetViewId(m_iCurLayout);
        wxMenuItem* item = m_pLayoutMenu ? m_pLayoutMenu->FindItem(m_iCurLayout) : nullptr;
        if (item && item->IsCheckable()) item->Check(true);
    }
    EnableDataPageMenu(LayoutHasDataArea(m_iCurLayout));
}

void CMainFrame::ResetCommandStates() {
    if (m_pConfMenu && m_pConfMenu->FindItem(ID_END_CONFERENCE))
        m_pConfMenu->Enable(ID_END_CONFERENCE, false);
    static const int kStates[][2] = {{9, 4},  {0, 0}, {10, 4}, {11, 4}, {12, 4}, {15, 4},
                                     {13, 4}, {9, 4}, {23, 4}, {5, 4},  {25, 5}};
    for (const auto& pair : kStates) SetCommandState(pair[0], pair[1]);
    if (m_pDataPanel && m_pDataPageMenu) {
        for (int id : {10702, 10703})
            if (m_pDataPageMenu->FindItem(id)) m_pDataPageMenu->Enable(id, true);
    }
    if (m_pConfMenu) {
        if (m_pConfMenu->FindItem(ID_PAUSE_RECORDING)) m_pConfMenu->Destroy(ID_PAUSE_RECORDING);
        if (m_pConfMenu->FindItem(ID_STOP_RECORDING)) m_pConfMenu->Enable(ID_STOP_RECORDING, false);
        if (m_pConfMenu->FindItem(ID_START_RECORDING) == nullptr) {
            const size_t position = std::min<size_t>(11, m_pConfMenu->GetMenuItemCount());
            m_pConfMenu->Insert(position, ID_START_RECORDING, _("Start Recording"), wxEmptyString,
                                wxITEM_NORMAL);
        }
        if (m_pConfMenu->FindItem(ID_ENABLE_LABEL)) m_pConfMenu->Enable(ID_ENABLE_LABEL, false);
    }
    ShowSideTool(kToolCustomSession, false);
    UpdateRecordState(0, wxString(), wxString());
    UIFrameHelper::RemoveMenu(GetMenuBar(), _("Layout"));
    ShowExtraPane(false);
    if (m_pDataPageMenu && m_pDataPageMenu->FindItem(ID_FULL_SCREEN_PPT))
        m_pDataPageMenu->Enable(ID_FULL_SCREEN_PPT, false);
    if (m_pShareMenu && m_pShareMenu->FindItem(ID_HOST_SECOND_VIDEO)) {
        m_pShareMenu->Check(ID_HOST_SECOND_VIDEO, false);
        m_pShareMenu->Enable(ID_HOST_SECOND_VIDEO, false);
    }
}

void CMainFrame::OnProxyRequest(wxCommandEvent& /*event*/) {
    wxString user;
    wxString password;
    const int result = m_pDialogs->ShowProxyDlg(this, user, password);
    if (result != kProxyDialogOk && result != ID_FLY_OK) return;
    if (!StoreProxyAccount(user, password))
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s",
                   "general.ini not saved after the proxy dialog");
    if (m_pConnInfoWnd) m_pConnInfoWnd->SetProxyWait(false);
}
