// The main frame's local media, popups and command states: the audio and video
// menu, the preview's controls, the enabling of menus and tools by the models,
// the role changes, the mode commands, the local windows and their auto-hide,
// the statistics timer, the network window and the hidden shortcuts.

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "conn_info_wnd.h"
#include "frame/side_panel/control_panel.h"
#include "app_bar.h"
#include "popups/custom_status_bar.h"
#include "frame/data_panel/data_panel.h"
#include "logic/core/conf_config.h"
#include "dev_sel_wnd.h"
#include "frame/dialogs/host_login_dialog.h"
#include "main_frame.h"
#include "view_sel_popup.h"
#include "mode_change_wnd.h"
#include "popups/net_info_wnd.h"
#include "popups/open_record_dlg.h"
#include "platform/process/child_program.h"
#include "platform/process/program_launcher.h"
#include "platform/x11/show_desktop.h"
#include "popups/preview_wnd.h"
#include "popups/session_info_wnd.h"
#include "logic/cmd_args.h"
#include "logic/conf_mode_state.h"
#include "logic/conf_state_holder.h"
#include "logic/participant_list_model.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/video_device_loader.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"
#include "popups/wait_wnd.h"

namespace {
constexpr char kSource[] = "./main_frame_local";
// The conference-mode command of the frame model.
constexpr int kChangeConfModeCommand = 9;
// The step of the volume menus.
constexpr int kVolumeStep = 10;
// The longest wait of RunProgram.
constexpr int kMaxProgramWaitMs = 60000;
// The window manager answers the show-desktop switch at once; a busy one is not
// waited for longer, since the GUI thread waits meanwhile.
constexpr int kDesktopAnswerMs = 1000;

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
}  // namespace

// ---- Menus ---------------------------------------------------------------

bool CMainFrame::HasItem(int id) const {
    const wxMenuBar* bar = FrameMenuBar();
    return bar != nullptr && bar->FindItem(id) != nullptr;
}

bool CMainFrame::IsItemChecked(int id) const {
    const wxMenuBar* bar = FrameMenuBar();
    const wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    return item != nullptr && item->IsCheckable() && item->IsChecked();
}

void CMainFrame::EnableItem(int id, bool enable) {
    wxMenuBar* bar = FrameMenuBar();
    if (bar == nullptr) return;
    // The mode and quality submenus are reached by their entries' ids (10110, 10120).
    if (bar->FindItem(id)) bar->Enable(id, enable);
}

void CMainFrame::EnableItemByState(int id, int state) {
    if (state == 5)
        EnableItem(id, true);
    else if (state == 4)
        EnableItem(id, false);
}

void CMainFrame::CheckItem(int id, bool check) {
    wxMenuBar* bar = FrameMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    if (item && item->IsCheckable()) item->Check(check);
}

void CMainFrame::IssueCommand(int id) {
    wxCommandEvent command(wxEVT_COMMAND_MENU_SELECTED, id);
    command.SetEventObject(this);
    GetEventHandler()->ProcessEvent(command);
}

void CMainFrame::OnLayoutSelection(wxCommandEvent& event) {
    if (event.GetId() < 0 ||
        event.GetId() > UIFrameHelper::ID_LAYOUT_LAST - UIFrameHelper::ID_LAYOUT_FIRST)
        return;
    IssueCommand(UIFrameHelper::ID_LAYOUT_FIRST + event.GetId());
}

void CMainFrame::SwitchLayoutByIndex(int index) {
    const int command = ConfUIModelMediator::Instance()->MapLayout(index);
    if (command == 0) return;
    if (!IsLocalUserPresenter()) m_presentation.RequestPresenter();
    IssueCommand(command);
}

void CMainFrame::OnHostLoginResult(wxCommandEvent& event) {
    if (event.GetInt() == 2) m_presentation.TakeHostControl();
}

bool CMainFrame::RunHostLogin(const HostLoginValues& values) {
    // A login that is still asking gives way to the new one.
    m_pHostLogin = std::make_unique<wxHostLoginThread>(this, values);
    if (m_pHostLogin->Run()) return true;
    m_pHostLogin.reset();
    return false;
}

void CMainFrame::EnableDataPageMenu(bool enable) {
    for (int id = ID_DATA_PAGE_FIRST; id <= 10706; ++id) EnableItem(id, enable);
    // The help and custom pages exist only when the conference switches them on.
    const meetingdesk::CSessionConfig& session = Session();
    if (session.GetShowHelpHtml()) EnableItem(10707, enable);
    if (session.GetShow3rdTable()) EnableItem(ID_DATA_PAGE_LAST, enable);
}

void CMainFrame::SetHiddenAccelerators() {
    wxAcceleratorEntry entries[2];
    entries[0].Set(wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT, WXK_BACK, ID_SIMULATOR);
    entries[1].Set(wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_SHIFT, WXK_RETURN, ID_PRIVILEGE_SWITCH);
    SetAcceleratorTable(wxAcceleratorTable(2, entries));
}

void CMainFrame::LendSessionLogKeys(wxWindow* window) {
    wxMenuBar* bar = GetMenuBar();
    if (window == nullptr || bar == nullptr) return;
    // The keys a menu bar gives work only in its own window: the Session
    // window takes the same keys from the menu items and hands their
    // commands back here.
    std::vector<wxAcceleratorEntry> entries;
    for (const int id : {ID_SESSION_LOG_EVENTS, ID_SESSION_LOG_ATTENDANCE, ID_SESSION_LOG_ROOM}) {
        const wxMenuItem* item = bar->FindItem(id);
        const std::unique_ptr<wxAcceleratorEntry> key(item != nullptr ? item->GetAccel() : nullptr);
        if (key) entries.emplace_back(key->GetFlags(), key->GetKeyCode(), id);
    }
    if (entries.empty()) return;
    window->SetAcceleratorTable(
        wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
    window->Bind(wxEVT_MENU, &CMainFrame::OnOptionsMenu, this, ID_SESSION_LOG_EVENTS,
                 ID_SESSION_LOG_ROOM);
}

void CMainFrame::OnPrivilegeSwitch(wxCommandEvent& /*event*/) {
    SetPrivilegeMode(!IsPrivilegeModeOn());
    m_bPrivilegeSwitch = IsPrivilegeModeOn();
    // Not translated: a switch for the support staff.
    SessionInfoAddLine(wxString::FromUTF8(m_bPrivilegeSwitch ? "开启Privilege" : "停止Privilege"),
                       0);
}

void CMainFrame::OnRestoreFrame(wxCommandEvent& /*event*/) {
    Maximize(true);
    Raise();
}

bool CMainFrame::RunProgram(const std::vector<std::string>& argv, int waitMs) {
    if (argv.empty() || argv.front().empty() || argv.front()[0] != '/') return false;
    if (waitMs == 0) {
        v7::platform::CProgramLauncher launcher;
        return launcher.Start(argv);
    }
    const int limit = waitMs < 0 ? kMaxProgramWaitMs : std::min(waitMs, kMaxProgramWaitMs);
    return v7::platform::RunProgramForOutput(argv, std::chrono::milliseconds(limit), 0).has_value();
}

void CMainFrame::ShowDesktop() {
    switch (v7::platform::ToggleShowingDesktop(std::chrono::milliseconds(kDesktopAnswerMs))) {
        case v7::platform::DesktopToggle::kAnswered:
            break;
        case v7::platform::DesktopToggle::kUnsupported:
            HxLogWrite(kHxLogAction, kSource, __LINE__, "%s",
                       "show desktop not supported by the window manager");
            break;
        case v7::platform::DesktopToggle::kUnanswered:
            HxLogWrite(kHxLogAction, kSource, __LINE__,
                       "show desktop: the window manager did not answer in %d ms",
                       kDesktopAnswerMs);
            break;
    }
}

void CMainFrame::HideAllWindows() {
    HideLocalWindows();
    if (m_pConnInfoWnd && m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(false);
    Show(false);
}

// ---- Popups ---------------------------------------------------------------

void CMainFrame::CreatePopups() {
    m_pPreviewWnd = new wxPreviewWnd(this);
    m_pNetInfoWnd = new wxNetInfoWnd();
    if (!m_pNetInfoWnd->Create(this, _("Network Information"))) {
        m_pNetInfoWnd->Destroy();
        m_pNetInfoWnd = nullptr;
    }
    m_pFFSAttachWnd = new wxAttachWnd(this, wxID_ANY, wxEmptyString);
    if (m_nDisplays >= 2) m_p2ndAttachWnd = new wxAttachWnd(this, wxID_ANY, wxEmptyString);
    CreateAppBar();
}

wxDevSelWnd* CMainFrame::EnsureDevSelWnd() {
    if (m_pDevSelWnd == nullptr) {
        m_pDevSelWnd = new wxDevSelWnd();
        if (!m_pDevSelWnd->Create(this)) {
            m_pDevSelWnd->Destroy();
            m_pDevSelWnd = nullptr;
        }
    }
    return m_pDevSelWnd;
}

wxFMModeChange* CMainFrame::EnsureModeChangeWnd() {
    if (m_pModeChange == nullptr) {
        m_pModeChange = new wxFMModeChange();
        if (!m_pModeChange->Create(this)) {
            m_pModeChange->Destroy();
            m_pModeChange = nullptr;
        }
    }
    return m_pModeChange;
}

wxOpenRecordDlg* CMainFrame::EnsureRecordDlg() {
    if (m_pRecordDlg == nullptr) {
        m_pRecordDlg = new wxOpenRecordDlg();
        if (!m_pRecordDlg->Create(this, _("Recording"))) {
            m_pRecordDlg->Destroy();
            m_pRecordDlg = nullptr;
        }
    }
    return m_pRecordDlg;
}

void CMainFrame::ShowRecordNotice(bool fileLink, bool folderLink) {
    wxOpenRecordDlg* notice = EnsureRecordDlg();
    if (notice == nullptr) return;
    wxString folder;
    wxString name;
    if (m_presentation.GetRecordingPath(folder, name)) notice->SetRecordInfo(name, folder);
    notice->ShowLink(fileLink, wxOpenRecordDlg::ID_OPEN_FILE);
    notice->ShowLink(folderLink, wxOpenRecordDlg::ID_OPEN_FOLDER);
    notice->Show(true);
}

void* CMainFrame::GetPreviewRenderHandle() {
    return m_pPreviewWnd ? m_pPreviewWnd->GetRenderHandle() : nullptr;
}

void CMainFrame::UpdateAudioMeterEvent(int level) {
    if (m_pPreviewWnd) m_pPreviewWnd->SetAudioMeter(level);
}

void CMainFrame::UpdateMicVolumeEvent(int volume) {
    if (m_pPreviewWnd == nullptr) {
        wxFAIL_MSG("m_pPreviewWnd");
        return;
    }
    m_pPreviewWnd->SetMicVolume(std::max(0, std::min(volume, 100)));
}

void CMainFrame::UpdateSpeakerVolumeEvent(int volume) {
    if (m_pPreviewWnd == nullptr) {
        wxFAIL_MSG("m_pPreviewWnd");
        return;
    }
    m_pPreviewWnd->SetSpeakerVolume(std::max(0, std::min(volume, 100)));
}

void CMainFrame::UpdateMicMuteEvent(bool on) {
    if (m_pPreviewWnd) m_pPreviewWnd->EnableMicrophone(on);
}

void CMainFrame::UpdateSpeakerMuteEvent(bool muted) {
    if (m_pPreviewWnd) m_pPreviewWnd->EnableSpeaker(!muted);
}

// ---- The audio and video menu and the preview -----------------------------

bool CMainFrame::NoMicrophone() {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    return media != nullptr && !media->IsMicrophoneAvailable();
}

void CMainFrame::SetLocalVideoSend(bool on) {
    m_presentation.EnableLocalVideo(on);
    CheckItem(ID_DISABLE_LOCAL_VIDEO, !on);
    if (m_pPreviewWnd) m_pPreviewWnd->EnableLocalVideoSend(on);
}

void CMainFrame::EnableMicrophone(bool on) {
    if (on && NoMicrophone()) {
        EnableItem(ID_DISABLE_LOCAL_MIC, false);
        if (m_pPreviewWnd) m_pPreviewWnd->EnableMicButton(false);
        return;
    }
    m_presentation.EnableLocalAudio(on);
    CheckItem(ID_DISABLE_LOCAL_MIC, !on);
    if (m_pPreviewWnd) m_pPreviewWnd->EnableMicrophone(on);
}

void CMainFrame::SetSpeakerOn(bool on) {
    m_presentation.SetSpeakerOn(on);
    CheckItem(ID_MUTE_SPEAKER, !on);
    if (m_pPreviewWnd) m_pPreviewWnd->EnableSpeaker(on);
}

void CMainFrame::OnAudioVideoMenu(wxCommandEvent& event) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    switch (event.GetId()) {
        case ID_SHOW_LOCAL_WINDOW:
            ShowLocalWindowsForUser(IsItemChecked(ID_SHOW_LOCAL_WINDOW));
            break;
        case ID_DISABLE_LOCAL_VIDEO:
            SetLocalVideoSend(!state->IsVideoSendOn());
            break;
        case ID_DISABLE_LOCAL_MIC:
            EnableMicrophone(!state->IsMicOn());
            break;
        case ID_MUTE_SPEAKER:
            SetSpeakerOn(!state->IsSpeakerOn());
            break;
        case ID_MIC_VOLUME_UP:
            UIFrameHelper::AdjustMicVolume(m_pPreviewWnd, &m_presentation, kVolumeStep);
            break;
        case ID_MIC_VOLUME_DOWN:
            UIFrameHelper::AdjustMicVolume(m_pPreviewWnd, &m_presentation, -kVolumeStep);
            break;
        case ID_SPEAKER_VOLUME_UP:
            UIFrameHelper::AdjustSpeakerVolume(m_pPreviewWnd, &m_presentation, kVolumeStep);
            break;
        case ID_SPEAKER_VOLUME_DOWN:
            UIFrameHelper::AdjustSpeakerVolume(m_pPreviewWnd, &m_presentation, -kVolumeStep);
            break;
        case ID_VIDEO_SETTINGS:
            m_presentation.ShowVideoDeviceSettings(GetHandle());
            break;
        case ID_AUDIO_SETTINGS:
            m_presentation.ShowAudioDeviceSettings();
            break;
        default:
            break;
    }
}

void CMainFrame::OnPreviewControl(wxCommandEvent& event) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    switch (event.GetId()) {
        case wxPreviewWnd::ID_SPEAKER_MUTE:
            SetSpeakerOn(!state->IsSpeakerOn());
            break;
        case wxPreviewWnd::ID_MIC_MUTE:
            EnableMicrophone(!state->IsMicOn());
            break;
        case wxPreviewWnd::ID_VIDEO_SEND:
            SetLocalVideoSend(!state->IsVideoSendOn());
            break;
        case wxPreviewWnd::ID_AUDIO_SETTING:
            m_presentation.ShowAudioDeviceSettings();
            break;
        case wxPreviewWnd::ID_VIDEO_SETTING:
            m_presentation.ShowVideoDeviceSettings(GetPreviewRenderHandle());
            break;
        default:
            event.Skip();
            break;
    }
}

void CMainFrame::OnPreviewSlider(wxCommandEvent& event) {
    const int value = std::max(0, std::min(event.GetInt(), 100));
    if (event.GetId() == wxPreviewWnd::ID_SPEAKER_VOLUME)
        m_presentation.SetSpeakerVolume(value);
    else
        m_presentation.SetMicVolume(value);
}

// ---- Command states -------------------------------------------------------

void CMainFrame::EnableSideTool(int id, bool enable) {
    if (m_pControlPanel) m_pControlPanel->EnableTool(id, enable);
}

void CMainFrame::ShowSideTool(int id, bool show) {
    if (m_pControlPanel) m_pControlPanel->ShowTool(id, show);
}

void CMainFrame::CheckSideTool(int id, bool check) {
    if (m_pControlPanel) m_pControlPanel->CheckTool(id, check);
}

void CMainFrame::EnableDataPage(int index, bool enable) {
    if (m_pDataArea) m_pDataArea->EnableStartPanel(index, enable);
}

int CMainFrame::DataPageKind() const { return m_pDataArea ? m_pDataArea->GetShownPageKind() : 0; }

std::shared_ptr<IUser> CMainFrame::LocalUser() { return m_presentation.GetSelf(); }

unsigned CMainFrame::UserCount() { return m_presentation.GetUserCount(); }

unsigned CMainFrame::ParticipantListCount() { return UserCollection::Instance()->GetUserCount(); }

bool CMainFrame::IsLocalUserPresenter() {
    std::shared_ptr<IUser> self = LocalUser();
    return self && self->IsPresenter();
}

bool CMainFrame::IsCustomSession() const { return Session().IsZELSession(); }

void CMainFrame::UpdateToolState(int index, int flag) {
    std::shared_ptr<IUser> self = LocalUser();
    const bool host = self && self->IsHost();
    if (index == 1) {
        ShowSideTool(kToolPresent, flag != 0);
        if (!flag) {
            EnableItem(ID_PRESENT, false);
            return;
        }
        if (IsCustomSession()) ShowSideTool(kToolCustomSession, false);
        const bool mayPresent = !(self && self->IsPresenter());
        EnableSideTool(kToolPresent, mayPresent);
        EnableItem(ID_PRESENT, mayPresent);
        if (IsCustomSession() && host) ShowSideTool(kToolCustomSession, true);
    } else if (index == 5) {
        ShowSideTool(kToolAttention, flag != 0);
        if (flag) {
            if (IsCustomSession()) ShowSideTool(kToolCustomSession, false);
            EnableSideTool(kToolAttention, host);
            if (IsCustomSession() && host) ShowSideTool(kToolCustomSession, true);
        }
        EnableItem(ID_CALL_ATTENTION, flag != 0);
    }
}

namespace {
// The menu item of each command-state index that is enabled for 5 and
// disabled for 4.
int MenuOfIndex(int index) {
    switch (index) {
        case 8:
            return CMainFrame::ID_TAKE_HOST;
        case 12:
            return CMainFrame::ID_ROOM_PASSWORD;
        case 13:
            return CMainFrame::ID_COPY_LINK;
        case 14:
            return CMainFrame::ID_INVITE_MAIL;
        case 15:
            return CMainFrame::ID_QUALITY_MENU;
        case 23:
            return CMainFrame::ID_CONF_MODE_MENU;
        case 25:
            return CMainFrame::ID_SHARE_PPT;
        case 26:
            return CMainFrame::ID_SHARE_OTHERS;
        default:
            return 0;
    }
}
}  // namespace

void CMainFrame::SetCommandState(int index, int state) {
    ConfStateHolder* holder = ConfStateHolder::Instance();
    switch (index) {
        case 0:
            if (state == 0 || state == 1) {
                EnableSideTool(kToolSpeak, state == 0);
                EnableItem(ID_SPEAK, state == 0);
            }
            return;
        case 1:
            if (state == 5 || state == 4) {
                EnableSideTool(kToolPresent, state == 5);
                EnableItem(ID_PRESENT, state == 5);
            }
            return;
        case 2:
            EnableItem(ID_DISABLE_LOCAL_VIDEO, state != 4);
            if (m_pPreviewWnd) m_pPreviewWnd->EnableLocalVideoButton(state != 4);
            return;
        case 3: {
            const bool enable = state != 4 && !NoMicrophone();
            EnableItem(ID_DISABLE_LOCAL_MIC, enable);
            if (m_pPreviewWnd) m_pPreviewWnd->EnableMicButton(enable);
            return;
        }
        case 4:
            EnableItem(ID_MUTE_SPEAKER, state != 4);
            if (m_pPreviewWnd) m_pPreviewWnd->EnableSpeakerButton(state != 4);
            return;
        case 5:
            if (state == 0 || state == 5 || state == 1 || state == 4) {
                const bool enable = state == 0 || state == 5;
                EnableSideTool(kToolAttention, enable);
                EnableItem(ID_CALL_ATTENTION, enable);
            }
            return;
        case 7:
            if (state == 0) EnableItem(10703, true);
            if (state == 0 || state == 5) {
                EnableItem(ID_SCREEN_SHARE, true);
                EnableDataPage(2, true);
            } else if (state == 1 || state == 4) {
                EnableItem(ID_SCREEN_SHARE, false);
                EnableDataPage(2, false);
                if (state == 4) {
                    std::shared_ptr<IUser> self = LocalUser();
                    if ((self && self->IsSharingScreen()) || holder->IsAppShareOn() ||
                        holder->m_nLocalScreenShareState == 2)
                        EnableItem(10703, true);
                }
            }
            return;
        case 9:
            if (state == 5)
                EnableItem(ID_TRANSFER_HOST, UserCount() > 1);
            else if (state == 4)
                EnableItem(ID_TRANSFER_HOST, false);
            return;
        case 24:
            EnableSharing(state == 5);
            return;
        case 27:
            if (state == 5) {
                EnableItem(ID_DOCUMENT_SHARE, true);
                EnableDataPage(1, true);
                EnableItem(10702, true);
                return;
            }
            EnableItem(ID_DOCUMENT_SHARE, false);
            EnableDataPage(1, false);
            if (holder->m_nLocalScreenShareState != 2 && !holder->IsAppShareOn()) return;
            EnableItem(10702, true);
            if (holder->IsAppShareOn() && holder->GetAppShareUserId() != m_presentation.GetSelfId())
                EnableDataPage(1, true);
            return;
        case 28:
            EnableItem(ID_TRANSFER_FILES, state == 5);
            return;
        case 29:
            EnableItem(ID_POLL, state == 5);
            return;
        case 30:
            if (HasItem(ID_START_RECORDING)) EnableItem(ID_START_RECORDING, state == 5);
            return;
        case 32:
            if (HasItem(ID_FOLLOW_LAYOUT)) EnableItem(ID_FOLLOW_LAYOUT, state == 5);
            return;
        default:
            break;
    }
    if (index == 12) {
        // The access code is the host's to change.
        std::shared_ptr<IUser> self = LocalUser();
        EnableItem(ID_ROOM_PASSWORD, state == 5 && self && self->IsHost());
        return;
    }
    if (const int id = MenuOfIndex(index)) EnableItemByState(id, state);
}

void CMainFrame::EnableSharing(bool enable) {
    ConfStateHolder* holder = ConfStateHolder::Instance();
    std::shared_ptr<IUser> self = LocalUser();
    const bool presenter = self && self->IsPresenter();
    const bool speaking = self && self->IsSpeaking();
    int page = 1;
    auto closeAll = [&] {
        EnableItem(ID_ANOTHER_CAMERA, false);
        EnableDataPage(3, false);
        EnableItem(ID_SCREEN_SHARE, false);
        EnableDataPage(2, false);
        EnableItem(ID_DOCUMENT_SHARE, false);
        enable = false;
        page = 1;
    };
    if (enable && (speaking || presenter)) {
        const bool sharing = holder->IsAppShareOn() || holder->m_nLocalScreenShareState == 1 ||
                             holder->m_nLocalScreenShareState == 2;
        if (!sharing) {
            EnableItem(ID_DOCUMENT_SHARE, true);
            EnableDataPage(1, true);
            EnableItem(ID_SCREEN_SHARE, true);
            EnableDataPage(2, true);
        }
        EnableItem(ID_ANOTHER_CAMERA, true);
        page = 3;
    } else if (enable) {
        closeAll();
    } else {
        if (presenter) return;
        closeAll();
    }
    EnableDataPage(page, enable);
    EnableItem(ID_TRANSFER_FILES, enable);
    EnableDataPage(4, enable);
    EnableItem(ID_POLL, enable);
    EnableDataPage(5, enable);
}

// ---- Role changes and modes -------------------------------------------------

void CMainFrame::ApplyModeMenuRules() {
    ConfModeStateContext context;
    context.SetMode(ConfStateHolder::Instance()->GetConfMode());
    context.UpdateMenu(m_pModeMenu, m_pViewSelPopup, 0);
    context.UpdateMenu(m_pLayoutMenu, m_pViewSelPopup, 1);
}

void CMainFrame::RoleMenus() {
    std::shared_ptr<IUser> self = LocalUser();
    LocalRoles roles;
    if (self) {
        roles.bBoss = self->IsBoss();
        roles.bHost = self->IsHost();
        roles.bPresenter = self->IsPresenter();
    }
    UIFrameHelper::ShowLayoutMenu(FrameMenuBar(), m_pLayoutMenu,
                                  ConfStateHolder::Instance()->GetConfMode(), roles, this);
    ApplyModeMenuRules();
}

void CMainFrame::OnLosePresenter() {
    if (m_pFloatPanel) m_pFloatPanel->AutoHide();
    ShowExtraPane(false);
    RoleMenus();
    SetCommandState(1, 5);
    if (m_nAppBarState == 1 && m_nAppBarSubState == 1 && m_pSlideShowWnd != nullptr) {
        m_pSlideShowWnd->Raise();
        m_pSlideShowWnd->Show(true);
    }
    if (m_pViewSelPopup) m_pViewSelPopup->Hide();
}

void CMainFrame::OnGainHost() {
    EnableItem(ID_END_CONFERENCE, true);
    SetCommandState(8, 4);
    for (int index : {9, 5, 10, 11, 12, 15, 23, 13}) SetCommandState(index, 5);
    SetCommandState(14, meetingdesk::ConfigHolder::Instance()->GetGeneral().GetOutlook() ? 5 : 4);
    RoleMenus();
    ConfStateHolder* holder = ConfStateHolder::Instance();
    const bool sharing = holder->m_nLocalScreenShareState == 2 ||
                         holder->m_nLocalScreenShareState == 1 || holder->IsAppShareOn();
    std::shared_ptr<IUser> self = LocalUser();
    if (!sharing && self && (self->IsPresenter() || self->IsSpeaking())) EnableSharing(true);
    if (IsCustomSession()) ShowSideTool(kToolCustomSession, true);
    if (HasItem(ID_ENABLE_LABEL)) EnableItem(ID_ENABLE_LABEL, true);
    EnableHostSecondVideo();
}

void CMainFrame::OnLoseHost() {
    EnableItem(ID_END_CONFERENCE, false);
    SetCommandState(8, 5);
    for (int index : {9, 5, 10, 11, 12, 15, 23, 13, 14}) SetCommandState(index, 4);
    RoleMenus();
    StopHostSecondVideo();
    if (IsCustomSession()) {
        ShowSideTool(kToolCustomSession, false);
        if (m_pModeChange) m_pModeChange->Dismiss();
    }
    if (HasItem(ID_ENABLE_LABEL)) EnableItem(ID_ENABLE_LABEL, false);
}

void CMainFrame::RefreshModeMenu() {
    UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
    RoleMenus();
}

void CMainFrame::EnableHostSecondVideo() {
    if (HasItem(ID_HOST_SECOND_VIDEO) && ConfStateHolder::Instance()->GetConfMode() != 3)
        EnableItem(ID_HOST_SECOND_VIDEO, true);
}

void CMainFrame::StopHostSecondVideo() {
    if (IsItemChecked(ID_HOST_SECOND_VIDEO)) {
        VideoDeviceLoader loader;
        VideoDeviceSelector selector(&loader);
        selector.CloseChannel(1);
        selector.SetChannelControl(0);
        CheckItem(ID_HOST_SECOND_VIDEO, false);
    }
    if (HasItem(ID_HOST_SECOND_VIDEO)) EnableItem(ID_HOST_SECOND_VIDEO, false);
}

void CMainFrame::OnModeUpdateUI(wxUpdateUIEvent& event) {
    ConfModeStateContext context;
    context.SetMode(ConfStateHolder::Instance()->GetConfMode());
    context.UpdateMenu(m_pModeMenu, m_pViewSelPopup, 0);
    event.Skip();
}

void CMainFrame::OnModeChange(wxCommandEvent& event) {
    int mode = 0;
    switch (event.GetId()) {
        case ID_MODE_HOST_CONTROL:
            mode = 0;
            break;
        case ID_MODE_INTERACTIVE:
            mode = 1;
            break;
        case ID_MODE_VIDEO_CONFERENCE:
            mode = 4;
            break;
        case ID_MODE_BOSS_SECRETARY:
            mode = 3;
            break;
        default:
            return;  // 11001 has no mode
    }
    HxLogWrite(kHxLogAction, kSource, __LINE__, "切换到场景[%d]", mode);
    ConfStateHolder::Instance()->SetConfMode(mode);
    if (mode == 3) {
        StopHostSecondVideo();
    } else {
        UIFrameHelper::ReloadConfLayoutMenu(m_pLayoutMenu, m_pViewSelPopup);
        std::shared_ptr<IUser> self = LocalUser();
        if (self && self->IsHost()) EnableHostSecondVideo();
    }
    AbsCmdArgs args(kChangeConfModeCommand, mode);
    m_presentation.ExecuteCommand(&args);
    if (m_pDataArea) m_pDataArea->OnConfModeChanged(mode);
}

// ---- Local windows ----------------------------------------------------------

void CMainFrame::PlaceLocalWindow(wxWindow* window) {
    wxRect area;
    if (IsAppBarShown()) {
        area = AppBarClientRect();
    } else {
        area = wxRect(ClientToScreen(wxPoint(0, 0)), GetClientSize());
    }
    const wxSize size = window->GetSize();
    window->Move(area.x + area.width - size.x - 2, area.y + area.height - size.y);
}

void CMainFrame::HideLocalWindow(wxWindow* window) {
    if (window == nullptr || !window->IsShown()) return;
    const wxRect covered = window->GetScreenRect();
    window->Show(false);
    // What lay beneath is painted at once: the data area's web pages
    // would otherwise leave the place blank until their next drawing.
    if (!IsShown()) return;
    const wxRect area(ScreenToClient(covered.GetTopLeft()), covered.GetSize());
    Refresh(true, &area);
    Update();
}

void CMainFrame::ShowLocalWindows(bool show) {
    if (m_pPreviewWnd == nullptr || m_pSessionInfoWnd == nullptr) return;
    wxWindow* shown =
        m_nLocalWndsFollow == 1 ? static_cast<wxWindow*>(m_pSessionInfoWnd) : m_pPreviewWnd;
    wxWindow* other =
        shown == m_pPreviewWnd ? static_cast<wxWindow*>(m_pSessionInfoWnd) : m_pPreviewWnd;
    CheckItem(ID_SHOW_LOCAL_WINDOW, show && m_nLocalWndsFollow != 1);
    HideLocalWindow(other);
    if (show) PlaceLocalWindow(shown);
    if (m_pViewSelPopup) m_pViewSelPopup->Hide();
    if (show)
        shown->Show(true);
    else
        HideLocalWindow(shown);
}

void CMainFrame::ShowLocalWindowsForUser(bool show) {
    ShowLocalWindows(show);
    m_nUserLocalWnd = show ? m_nLocalWndsFollow : -1;
}

wxWindow* CMainFrame::UserLocalWindow() const {
    wxWindow* window = m_nUserLocalWnd == 0   ? static_cast<wxWindow*>(m_pPreviewWnd)
                       : m_nUserLocalWnd == 1 ? static_cast<wxWindow*>(m_pSessionInfoWnd)
                                              : nullptr;
    return window != nullptr && window->IsShown() ? window : nullptr;
}

void CMainFrame::ShowLocalWnds(bool show) {
    // A window the user opened is not taken away by one shown by itself.
    if (show && UserLocalWindow() != nullptr) return;
    m_nUserLocalWnd = -1;
    m_nLocalWndsFollow = 0;
    ShowLocalWindows(show);
    m_bLocalAutoHideArmed = show;
}

void CMainFrame::HideLocalWindows() {
    HideLocalWindow(m_pPreviewWnd);
    HideLocalWindow(m_pSessionInfoWnd);
    CheckItem(ID_SHOW_LOCAL_WINDOW, false);
}

void CMainFrame::OnSizeOrMove(wxEvent& event) {
    if (!IsAppBarShown()) {
        if (m_pPreviewWnd && m_pPreviewWnd->IsShown()) PlaceLocalWindow(m_pPreviewWnd);
        if (m_pSessionInfoWnd && m_pSessionInfoWnd->IsShown()) PlaceLocalWindow(m_pSessionInfoWnd);
    }
    if (event.GetEventType() == wxEVT_SIZE) Layout();
    event.Skip();
}

// ---- Statistics -----------------------------------------------------------

void CMainFrame::ReadNetworkInfo(int32_t figures[7]) {
    m_presentation.GetNetworkInfo(&figures[0], &figures[1], &figures[2], &figures[3], &figures[4],
                                  &figures[5], &figures[6]);
}

long long CMainFrame::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CMainFrame::OnStatisticsTick() {
    int32_t f[7] = {0, 0, 0, 0, 0, 0, 0};
    ReadNetworkInfo(f);
    if (m_pStatusBar) m_pStatusBar->SetNetState(f[4], f[5], f[6]);
    if (f[5] > 30 || f[6] > 30) {
        const long long now = NowMs();
        // The first high reading only starts the clock.
        if (m_llLossClock < 0) {
            m_llLossClock = now;
        } else if (now - m_llLossClock > kLossWarningIntervalMs) {
            HxLogWrite(kHxLogConnection, kSource, __LINE__, "丢包率[上传:%lf, 下载:%lf]",
                       static_cast<double>(f[6]), static_cast<double>(f[5]));
            m_llLossClock = now;
        }
    }
    if (m_pNetInfoWnd) m_pNetInfoWnd->SetNetInfo(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    if (m_bLocalAutoHideArmed && --m_nLocalAutoHide <= 0) {
        // What the user opened himself stays.
        if (UserLocalWindow() == nullptr) {
            m_nLocalWndsFollow = 0;
            HideLocalWindows();
            // One that showed by itself and was hidden by a full screen stays hidden after it.
            if (m_nUserLocalWnd < 0) m_nLocalWndBeforeFullScreen = -1;
        }
        m_bLocalAutoHideArmed = false;
        m_nLocalAutoHide = kLocalWindowsAutoHideTicks;
    }
    // The slide show that ended by itself is closed two ticks later.
    if (m_nSlideShowRelease > 0 && --m_nSlideShowRelease == 0) CloseShareView(true);
    if (m_bTipDeferred) {
        ShowTipWindow();
        m_bTipDeferred = false;
    }
    if (m_nAppBarGuard > 0) --m_nAppBarGuard;
}

void CMainFrame::ShowTipWindow() {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "tip window");
    if (m_pTipWnd == nullptr) return;
    // At the bottom right of the screen, 5 pixels in.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxSize size = m_pTipWnd->GetSize();
    m_pTipWnd->Move(screen.GetRight() - size.x - 5, screen.GetBottom() - size.y - 5);
    m_pTipWnd->Show(true);
}

void CMainFrame::ShowNetInfoWindow(bool show) {
    if (m_pNetInfoWnd == nullptr) return;
    m_pNetInfoWnd->Show(show);
}

void CMainFrame::OnNetworkInfoRequest(wxCommandEvent& /*event*/) { ShowNetInfoWindow(true); }

// ---- Window overrides -------------------------------------------------------

bool CMainFrame::Enable(bool enable) {
    if (m_pPreviewWnd) m_pPreviewWnd->Enable(enable);
    if (m_pSessionInfoWnd) m_pSessionInfoWnd->Enable(enable);
    if (m_pFloatPanel) m_pFloatPanel->Enable(enable);
    return wxFrame::Enable(enable);
}

bool CMainFrame::ShowFullScreen(bool show, long style) {
    if (m_pFloatPanel) m_pFloatPanel->ShowFullScreen(show);
    return wxFrame::ShowFullScreen(show, style);
}
