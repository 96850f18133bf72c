// The main frame's conference life: starting and restarting the conference,
// the settings program and the device tester, the conference link and the
// e-mail invitation, the test driver, presenting with a slide show, the
// recording menu, and the sequences that end the frame: leaving, ending the
// conference, handing the host role over, waiting for the recording to be
// saved, and the final shut-down.

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>

#include "account/secret/text_cipher.h"
#include "conn_info_wnd.h"
#include "frame/side_panel/control_panel.h"
#include "app_bar.h"
#include "popups/custom_status_bar.h"
#include "view_sel_popup.h"
#include "logic/core/conf_config.h"
#include "frame/data_panel/data_panel.h"
#include "frame/dialogs/exit_dialog.h"
#include "frame/dialogs/mail_view.h"
#include "popups/fly_message_box.h"
#include "popups/layout_views.h"
#include "main_frame.h"
#include "opr/opr_request.h"
#include "popups/open_record_dlg.h"
#include "platform/process/child_program.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/misc_panel_model.h"
#include "logic/screen_share.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"
#include "popups/log_engine.h"
#include "v7_common/program_dir.h"

namespace {
constexpr char kSource[] = "./main_frame_lifecycle";
// The exit lines are the frame's own.
constexpr char kExitSource[] = "frame_main";
// The settings program and the device tester are the user's to finish; the
// inviter only hands the invitation over.
constexpr auto kInteractiveProgramLimit = std::chrono::hours(4);
constexpr auto kInviterLimit = std::chrono::minutes(3);
// The exit message answers itself after these seconds.
constexpr int kEndMessageSeconds = 10;
constexpr int kSlideShowStartMs = 1500;
constexpr int kLayoutTimerMs = 1500;
constexpr int kPresentingLayout = 10304;
constexpr int kRecordingMenuPosition = 11;
constexpr int kDataModelId = 4;

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}
meetingdesk::CGeneralConfig& General() {
    return meetingdesk::ConfigHolder::Instance()->GetGeneral();
}

// Overwrites the text's characters where they lie, then empties it.
void WipeText(wxString& text) {
    for (size_t i = 0; i < text.length(); ++i) text[i] = wxT('\0');
    text.clear();
}

std::string ProgramPath(const char* name) { return v7::common::GetProgramDir() + "/" + name; }

bool ProgramExists(const std::string& path) {
    return wxFileName::IsFileExecutable(wxString::FromUTF8(path));
}

std::u16string ToUtf16(const wxString& text) {
    std::u16string out;
    for (wchar_t c : text.ToStdWstring()) {
        const auto code = static_cast<char32_t>(c);
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}
}  // namespace

// ---- Hooks' defaults -----------------------------------------------------------

namespace {
std::optional<int> RunAndWait(const FrameLifecycleHooks& hooks,
                              const std::vector<std::string>& argv, const std::string* secret,
                              std::chrono::milliseconds limit) {
    if (hooks.runAndWait) return hooks.runAndWait(argv, secret);
    std::optional<v7::platform::ProgramOutput> run;
    if (secret != nullptr) {
        v7::platform::ProgramSecret handed{frame_lifecycle::kAccessCodeVariable, *secret};
        run = v7::platform::RunProgramForOutput(argv, handed, limit, 0);
    } else {
        run = v7::platform::RunProgramForOutput(argv, limit, 0);
    }
    if (!run) return std::nullopt;
    return run->nExitCode;
}

int MessageBox(const FrameLifecycleHooks& hooks, wxWindow* parent, const wxString& text,
               const wxString& caption, long style) {
    if (hooks.messageBox) return hooks.messageBox(parent, text, caption, style);
    return wxMessageBox(text, caption, style, parent);
}
}  // namespace

// ---- Starting and restarting -----------------------------------------------

bool CMainFrame::StartConference(bool restart, int value) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "StartConference restart=%d value=%d",
               restart ? 1 : 0, value);
    if (m_pConnInfoWnd && !m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(true);
    const int count = m_iRestartUserCount;
    int delay = 2;
    if (count > 50) {
        delay = ReconnectDelaySeconds(count);
        const wxString wait = wxString(_("Please wait ")) << delay << _(" seconds");
        SetStatusText(wait, 0);
        if (m_pConnInfoWnd) m_pConnInfoWnd->AddLog(wait, 2);
    }
    if (!StartConferenceController())
        HxLogWrite(kHxLogExit, kSource, __LINE__, "%s", "StartConferenceController failed");
    m_presentation.StartOprDelayed(delay, value);
    return true;
}

void CMainFrame::OnRestartEvent(wxCommandEvent& event) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "restart notice %d", event.GetInt());
    m_iRestartUserCount = static_cast<int>(UserCollection::Instance()->GetUserCount());
    if (event.GetInt() != 1) {
        SessionInfoError("%s", event.GetString().utf8_str().data());
        return;
    }
    ConfStateHolder* state = ConfStateHolder::Instance();
    state->SetIgnoreNotifications(true);
    LeaveConference();
    if (m_pVideoPanel) m_pVideoPanel->Start();
    if (m_pControlPanel) m_pControlPanel->AttachPresentation();
    if (m_pDataArea) m_pDataArea->BindPresentation();
    StartConference(true, 1);
    state->SetIgnoreNotifications(false);
}

void CMainFrame::RestartConference() {
    wxCommandEvent restart(wxEVT_FRAME_MODEL_NOTIFY, 0);
    restart.SetInt(1);
    OnRestartEvent(restart);
    SetTitle(BaseTitle() + Session().GetTitle());
}

void CMainFrame::OnSettingsDone() {
    meetingdesk::CGeneralConfig& general = General();
    if (!general.ReloadTransport()) return;
    if (!frame_lifecycle::TransportNeedsRestart(general.GetUseUDP(), general.GetUseTCP(),
                                                general.GetUseHTTP(), m_iTransport)) {
        HxLogWrite(kHxLogAction, kSource, __LINE__, "transport %d kept after the settings",
                   m_iTransport);
        return;
    }
    if (ConfStateHolder::Instance()->IsAppShareOn()) StopPresenting(false);
    wxCommandEvent restart(wxEVT_FRAME_MODEL_NOTIFY, 0);
    restart.SetInt(1);
    OnRestartEvent(restart);
}

// ---- Companion programs ----------------------------------------------------

void CMainFrame::ReportMissingProgram() {
    const wxString text =
        _("Cannot find the installed software component.\n\nPlease install this program again.");
    MessageBox(m_hooks, nullptr, text, _("Fatal Error"), wxOK | wxICON_ERROR);
    SessionInfoError("%s", text.utf8_str().data());
}

void CMainFrame::RunSettingsProgram() {
    const std::string path = ProgramPath(frame_lifecycle::kSettingsProgram);
    if (!ProgramExists(path)) {
        ReportMissingProgram();
        return;
    }
    const std::optional<int> code =
        RunAndWait(m_hooks, {path, "-c", "-pconference", "-vp"}, nullptr, kInteractiveProgramLimit);
    HxLogWrite(kHxLogAction, kSource, __LINE__, "settings ended: %d", code.value_or(-1));
    OnSettingsDone();
}

void CMainFrame::RunDeviceTester() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    // The tester needs the devices: nothing is paused or closed for a tester
    // that is not there.
    const std::string path = ProgramPath(frame_lifecycle::kDeviceTester);
    if (!ProgramExists(path)) {
        ReportMissingProgram();
        return;
    }
    bool paused = false;
    if (IsRecordingRunning() && !IsRecorderIdle() && !m_bRecordingPaused) {
        IssueCommand(ID_PAUSE_RECORDING);
        paused = m_bRecordingPaused;
    }
    if (!General().Save())
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s",
                   "general.ini not saved before the device tester");
    const bool videoBefore = state->IsVideoDeviceStarted();
    const bool audioBefore = state->IsAudioDeviceStarted();
    m_presentation.DisableLocalVideo();
    m_presentation.DisableLocalAudio();
    const std::optional<int> code = RunAndWait(m_hooks, {path}, nullptr, kInteractiveProgramLimit);
    HxLogWrite(kHxLogAction, kSource, __LINE__, "device tester ended: %d", code.value_or(-1));
    General().ReadConfig();
    m_presentation.StartLocalVideo(true);
    m_presentation.StartLocalAudio(true);
    // The recording this command paused goes on, whether or not the audio
    // device came back: a paused recording left behind would record nothing.
    if (paused && m_bRecordingPaused) IssueCommand(ID_PAUSE_RECORDING);
    if (!videoBefore && state->IsVideoDeviceStarted()) SetLocalVideoSend(true);
    std::shared_ptr<IUser> self = LocalUser();
    if (!audioBefore && state->IsAudioDeviceStarted() && self && self->IsSpeaking())
        EnableMicrophone(true);
    VideoDeviceUseList* devices = VideoDeviceUseList::Instance();
    devices->RemoveKind(0);
    if (state->IsVideoDeviceStarted())
        devices->Add(std::make_unique<VideoDeviceUseEntry>(0, General().GetVideoCaptureDeviceId()));
}

void CMainFrame::RunTestDriver() {
    const std::string path = ProgramPath(frame_lifecycle::kTestDriver);
    if (!ProgramExists(path)) {
        const wxString text = wxString::FromUTF8(path) + wxString::FromUTF8(" 文件不存在");
        ShowFlyMessageBoxModal(true, 10, ID_FLY_YES, nullptr, text, _("Information"), wxYES);
        return;
    }
    wxString host;
    int port = 0;
    frame_lifecycle::LogServerOrDefault(&host, &port);
    const std::vector<std::string> argv{path,
                                        frame_lifecycle::TestDriverArgument(Session(), host, port)};
    const bool started = m_hooks.startDetached ? m_hooks.startDetached(argv) : RunProgram(argv, 0);
    if (!started)
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s", "the test driver did not start");
}

// ---- Link and invitation -----------------------------------------------------

void CMainFrame::CopyLink2Clip() {
    // Built at every copy: a restart may have brought a new session.
    const wxString link = frame_lifecycle::ConferenceLink(Session());
    wxClipboard* clipboard = wxClipboard::Get();
    if (clipboard == nullptr || !clipboard->Open()) {
        wxFAIL_MSG("(wxClipboard::Get())->Open()");
        return;
    }
    clipboard->SetData(new wxTextDataObject(link));
    clipboard->Close();
}

wxString CMainFrame::DecryptAccessCode(const wxString& code) {
    CTextCipher cipher;
    std::string plain = cipher.Decrypt(code.utf8_string());
    // The buffer's length, as the stored form allows; the whole deciphered
    // text is wiped afterwards, not only the part kept.
    const size_t length = std::min<size_t>(std::min<size_t>(plain.find('\0'), plain.size()), 1023);
    wxString text = wxString::FromUTF8(plain.data(), length);
    std::fill(plain.begin(), plain.end(), '\0');
    return text;
}

int CMainFrame::RunWennicaster(bool accessCodeGiven, bool ssl, const std::vector<wxString>& texts) {
    const std::string path = ProgramPath(frame_lifecycle::kInviter);
    if (!ProgramExists(path)) return 0;
    // The access code goes on an inherited pipe; the command line, which
    // every local user reads, holds it empty.
    const std::vector<std::string> argv =
        frame_lifecycle::WennicasterArguments(path, accessCodeGiven, ssl, texts, false);
    std::string code = texts.size() > 4 ? texts[4].utf8_string() : std::string();
    const std::optional<int> result =
        RunAndWait(m_hooks, argv, accessCodeGiven ? &code : nullptr, kInviterLimit);
    std::fill(code.begin(), code.end(), '\0');
    HxLogWrite(kHxLogAction, kSource, __LINE__, "wennicaster: %d", result.value_or(-1));
    return result.value_or(0);
}

void CMainFrame::InviteByOutlook() {
    const meetingdesk::CSessionConfig& session = Session();
    const wxString link = frame_lifecycle::InvitationLink(session);
    wxString code = session.GetAccessCode();
    const bool given = !code.empty();
    if (given) code = DecryptAccessCode(code);
    std::vector<wxString> texts{session.GetHostName(),
                                session.GetHostName(),
                                session.GetTitle(),
                                session.GetDescription(),
                                code,
                                link,
                                session.GetServer(),
                                _("Web Conference"),
                                session.GetHostCompany()};
    bool done = false;
    for (;;) {
        const int result = RunWennicaster(given, session.GetSSL(), texts);
        if (result == frame_lifecycle::kInviteDone) {
            done = true;
            break;
        }
        if (result == frame_lifecycle::kInviteOutlookNotRunning) {
            const int answer =
                MessageBox(m_hooks, this, _("Please start Microsft Outlook. Outlook started?"),
                           _("Question"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
            if (answer == wxYES) continue;
            break;
        }
        MessageBox(m_hooks, this, _("Failed to create an email invitation in Outlook."), _("Error"),
                   wxOK | wxICON_ERROR);
        break;
    }
    // The deciphered code lives no longer than the inviter's runs.
    WipeText(code);
    WipeText(texts[4]);
    if (!done && !session.IsZELSession()) InviteByServerMail();
}

void CMainFrame::InviteByServerMail() {
    const InviteMailInfo info = MakeInviteMailInfo();
    if (m_hooks.runInviteMail)
        m_hooks.runInviteMail(this, info);
    else
        MailViewRunner(this, info);
}

// ---- Presenting --------------------------------------------------------------

void CMainFrame::StartPresenting(const wxString& path) {
    if (!LayoutHasDataArea(m_iCurLayout)) {
        SwitchView(kPresentingLayout, false);
        if (m_pLayoutMenu && m_pLayoutMenu->FindItem(kPresentingLayout))
            m_pLayoutMenu->Check(kPresentingLayout, true);
    }
    EnableItem(ID_FULL_SCREEN_MENU, false);
    m_nAppBarSubState = 1;
    m_nAppBarState = path.empty() ? 2 : 1;
    if (m_pDataArea) m_pDataArea->SetShareType(m_nAppBarState);
    const bool tip = General().GetTipWnd();
    if (m_pAppBarTip) m_pAppBarTip->SetAllowShow(!tip);
    ShowAppBar(true);
    SwitchView(m_iCurLayout, true);
    if (tip) {
        m_strTipFile = path;
        m_bTipDeferred = true;
    } else {
        wxWeakRef<CMainFrame> self(this);
        auto* timer = new BeginCaptureTimer(
            [self](const wxString& file) {
                if (self) self->StartSlideShow(file);
            },
            path);
        timer->StartOnce(kSlideShowStartMs);
    }
    EnableDataPageMenu(true);
}

bool CMainFrame::StartSlideShow(const wxString& path) {
    if (m_bClosing) return false;
    if (!path.empty()) {
        const wxString title = BaseTitle() + path;
        const wxRect area = GetShareRect(0);
        m_rcAppShare = m_rcAppShareSaved = area;
        unsigned long window = 0;
        int w = 0;
        int h = 0;
        const std::u16string caption = ToUtf16(title);
        const std::u16string file = ToUtf16(path);
        if (!PPTP_Init(caption.c_str(), file.c_str(), area.y, area.x, area.width, area.height,
                       &window, &w, &h)) {
            HxLogWriteText(kHxLogFailure, kSource, __LINE__, "slide show not started: " + path);
            StopPresenting(true);
            return false;
        }
        PPTP_SetNotifyEvent(this);
        // The command socket's slide keys go to the show's window.
        SetSlideShowXWindow(window);
        ConfStateHolder::Instance()->m_bSlideShow = false;
        const int shownW = std::min(w, area.width);
        const int shownH = std::min(h, area.height);
        const int left = area.x + std::max(0, (area.width - shownW) / 2);
        const int top = area.y + std::max(0, (area.height - shownH) / 2);
        m_rcAppShare = wxRect(left, top, shownW, shownH);
        if (m_pDataPageMenu && m_pDataPageMenu->FindItem(ID_FULL_SCREEN_PPT))
            m_pDataPageMenu->Enable(ID_FULL_SCREEN_PPT, true);
    }
    m_presentation.StartRegionShare(!path.empty());
    std::shared_ptr<IUser> self = LocalUser();
    StartExitShareTimer(self && self->IsPresenter() ? 1 : 0, m_iCurLayout, kLayoutTimerMs);
    return true;
}

// ---- Recording ---------------------------------------------------------------

bool CMainFrame::RecordStep(RecordAction action) {
    switch (action) {
        case RecordAction::kStart:
            return m_presentation.StartRecording();
        case RecordAction::kPause:
            return m_presentation.PauseRecording();
        case RecordAction::kResume:
            return m_presentation.ResumeRecording();
        case RecordAction::kStop:
            return m_presentation.StopRecording();
    }
    return false;
}

bool CMainFrame::IsRecordingRunning() { return m_presentation.IsRecording(); }

bool CMainFrame::IsRecorderIdle() { return m_presentation.QueryRecorderState(); }

void CMainFrame::OnRecordingMenu(int id) {
    if (m_pConfMenu == nullptr) return;
    auto report = [this](const wxString& text, const wxString& caption, long icon) {
        ShowFlyMessageBox(this, text, caption, wxOK | icon);
    };
    const size_t position =
        std::min<size_t>(kRecordingMenuPosition, m_pConfMenu->GetMenuItemCount());
    switch (id) {
        case ID_START_RECORDING: {
            if (!ConfStateHolder::Instance()->IsAudioDeviceStarted()) {
                report(
                    _("Cannot start recording, you must have an audio input device to start recording."),
                    _("Information"), wxICON_INFORMATION);
                return;
            }
            if (!RecordStep(RecordAction::kStart)) {
                report(_("Failed to start recording"), _("Error"), wxICON_ERROR);
                return;
            }
            wxString folder;
            wxString name;
            m_presentation.GetRecordingPath(folder, name);
            if (m_pConfMenu->FindItem(ID_START_RECORDING)) m_pConfMenu->Destroy(ID_START_RECORDING);
            if (m_pConfMenu->FindItem(ID_PAUSE_RECORDING) == nullptr)
                m_pConfMenu->Insert(position, ID_PAUSE_RECORDING, _("Pause Record"), wxEmptyString,
                                    wxITEM_NORMAL);
            m_pConfMenu->Enable(ID_STOP_RECORDING, true);
            m_bRecordingPaused = false;
            UpdateRecordState(1, folder, name);
            return;
        }
        case ID_PAUSE_RECORDING: {
            if (m_pConfMenu->FindItem(ID_PAUSE_RECORDING) == nullptr) return;
            if (m_bRecordingPaused) {
                if (!RecordStep(RecordAction::kResume)) {
                    report(_("Failed to resume recording"), _("Error"), wxICON_ERROR);
                    return;
                }
                m_pConfMenu->SetLabel(ID_PAUSE_RECORDING, _("Pause Record"));
                UpdateRecordState(1, wxString(), wxString());
            } else {
                if (!RecordStep(RecordAction::kPause)) {
                    report(_("Failed to pause recording"), _("Error"), wxICON_ERROR);
                    return;
                }
                m_pConfMenu->SetLabel(ID_PAUSE_RECORDING, _("Resume Recording"));
                UpdateRecordState(2, wxString(), wxString());
            }
            m_bRecordingPaused = !m_bRecordingPaused;
            return;
        }
        case ID_STOP_RECORDING: {
            if (!RecordStep(RecordAction::kStop)) {
                report(_("Failed to stop recording"), _("Error"), wxICON_ERROR);
                return;
            }
            m_bRecordingPaused = false;
            if (m_pConfMenu->FindItem(ID_PAUSE_RECORDING)) m_pConfMenu->Destroy(ID_PAUSE_RECORDING);
            if (m_pConfMenu->FindItem(ID_START_RECORDING) == nullptr)
                m_pConfMenu->Insert(
                    std::min<size_t>(kRecordingMenuPosition, m_pConfMenu->GetMenuItemCount()),
                    ID_START_RECORDING, _("Start Recording"), wxEmptyString, wxITEM_NORMAL);
            m_pConfMenu->Enable(ID_STOP_RECORDING, false);
            UpdateRecordState(3, wxString(), wxString());
            return;
        }
        default:
            return;
    }
}

void CMainFrame::StopRecordingForExit() {
    m_bLeaveAfterRecording = true;
    // A recording that cannot be stopped sends no saved notice: the exit
    // cannot wait for one.
    if (!RecordStep(RecordAction::kStop)) {
        HxLogWrite(kHxLogExit, kExitSource, __LINE__, "%s",
                   "StopRecording failed, exiting at once");
        FinishExit();
    }
}

// ---- Ending ------------------------------------------------------------------

std::vector<std::shared_ptr<IUser>> CMainFrame::ExitCandidates() { return CurrentParticipants(); }

bool CMainFrame::OnLifecycleButton(wxCommandEvent& event) {
    const int value = event.GetInt();
    switch (event.GetId()) {
        case ID_CONNECTION_BUTTON:
            OnConnectionButton(event);
            return true;
        case wxExitDialog::ID_YES: {
            // "Yes" of the exit dialog: the host picks whom to hand the host
            // role to. Only a host with company has anybody to offer.
            auto* dialog = dynamic_cast<wxExitDialog*>(event.GetEventObject());
            if (dialog == nullptr) return true;
            std::shared_ptr<IUser> self = LocalUser();
            CandidateList users;
            if (self && self->IsHost() && ParticipantListCount() >= 2) users = ExitCandidates();
            dialog->SetCandidates(&users, m_presentation.GetSelfId());
            return true;
        }
        case wxExitDialog::ID_NO:  // end the conference for everyone
            if (IsRecordingRunning()) {
                m_bLeaveAfterRecording = true;
                const bool stopped = RecordStep(RecordAction::kStop);
                m_presentation.EndConference();
                HxLogWrite(kHxLogExit, kExitSource, __LINE__, "%s", "Exit3: 录制结束后退出会议");
                if (!stopped) FinishExit();
            } else {
                m_presentation.EndConference();
                HxLogWrite(kHxLogHostEnded, kExitSource, __LINE__, "%s", "主席结束会议");
                FinishExit();
            }
            return true;
        case wxExitDialog::ID_OK:  // leave: -1, or hand the host role to this id first
            if (value == -1) {
                HxLogWrite(kHxLogUserLeft, kExitSource, __LINE__, "%s", "用户主动退会");
                m_presentation.EndConference();
            } else {
                HxLogWrite(kHxLogExit, kExitSource, __LINE__, "%s", "Exit6: 转移主席退会");
                m_presentation.TransferHost(value);
            }
            if (!IsRecordingRunning())
                FinishExit();
            else
                StopRecordingForExit();
            return true;
        case wxChangeHostDlg::ID_OK:
            if (value > 0) m_presentation.TransferHost(value);
            return true;
        case wxOpenRecordDlg::ID_OPEN_FILE:
        case wxOpenRecordDlg::ID_OPEN_FOLDER:
            if (m_pRecordDlg) {
                if (event.GetId() == wxOpenRecordDlg::ID_OPEN_FILE)
                    m_pRecordDlg->OpenRecord();
                else
                    m_pRecordDlg->OpenFolder();
            }
            if (m_bLeaveAfterRecording) FinishExit();
            return true;
        case wxOpenRecordDlg::ID_OK:
            if (m_bLeaveAfterRecording) {
                HxLogWrite(kHxLogExit, kExitSource, __LINE__, "%s", "Exit7: 录制结束后退出会议");
                FinishExit();
            }
            return true;
        case wxTipWnd::ID_ACCEPT: {
            if (m_pAppBarTip) {
                m_pAppBarTip->SetAllowShow(true);
                m_pAppBarTip->Show(true);
            }
            if (m_pTipWnd) General().SetTipWnd(!m_pTipWnd->GetCheck()->GetValue());
            m_bTipDeferred = false;
            if (m_pTipWnd && m_pTipWnd->IsShown()) m_pTipWnd->Show(false);
            StartSlideShow(m_strTipFile);
            return true;
        }
        case wxTipWnd::ID_NO:
            m_bTipDeferred = false;
            StopPresenting(true);
            return true;
        default:
            return false;
    }
}

void CMainFrame::EndWithMessage(const wxString& text) {
    HxLogWriteText(kHxLogAction, kSource, __LINE__, "ShowExitMessage: " + text);
    // A second exit while the first message waits adds nothing.
    if (m_pExitBox != nullptr || m_bClosing) return;
    const bool recording = IsRecordingRunning();
    if (recording)
        m_bLeaveAfterRecording = true;
    else
        ConfStateHolder::Instance()->SetIgnoreNotifications(true);
    SessionInfoAddLine(text, 0);
    m_strExitText = text;
    if (m_pConnInfoWnd && m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(false);
    wxFMMsgDlg* box = ShowFlyMessageBox(this, text, _("Information"), wxOK | wxICON_INFORMATION);
    if (recording) {
        // The exit follows the saved recording, not the answer.
        if (box != nullptr && !box->WasRefused())
            box->StartAutoClose(kEndMessageSeconds, ID_FLY_OK, false);
        StopRecordingForExit();
        return;
    }
    if (box == nullptr || box->WasRefused()) {
        FinishExit();
        return;
    }
    m_pExitBox = box;
    // Run before the box's own button handler, which then destroys the box.
    box->Bind(wxEVT_BUTTON, &CMainFrame::OnExitBoxButton, this);
    box->Bind(wxEVT_DESTROY, &CMainFrame::OnExitBoxDestroyed, this);
    box->StartAutoClose(kEndMessageSeconds, ID_FLY_OK, false);
}

void CMainFrame::ExitQuietly() {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s", "ExitQuietly");
    if (IsRecordingRunning()) {
        StopRecordingForExit();
        return;
    }
    ConfStateHolder::Instance()->SetIgnoreNotifications(true);
    // Not from inside the notification that asked for it.
    CallAfter(&CMainFrame::FinishExit);
}

void CMainFrame::FinishExit() {
    if (m_bClosing) return;
    ExitApplication();
}

bool CMainFrame::ReadAgcFactor(float* agcFactor) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    if (media == nullptr) return false;
    *agcFactor = media->GetAgcFactor();
    return true;
}

bool CMainFrame::ReadAudioTuning(float* agcFactor, float* agcDefault, int* audioDelay,
                                 float* aecRatio) {
    IConferenceMedia* media = ConfUIModelMediator::Instance()->GetMedia();
    int32_t delay = 0;
    if (media == nullptr || !media->GetAudioTuning(agcFactor, agcDefault, &delay, aecRatio))
        return false;
    *audioDelay = delay;
    return true;
}

void CMainFrame::LeaveConference() {
    ConfStateHolder* state = ConfStateHolder::Instance();
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    if (state->IsAppShareOn()) {
        if (state->GetAppShareUserId() == m_presentation.GetSelfId()) {
            StopPresenting(false);
        } else if (auto* misc = dynamic_cast<MiscPanelModel*>(mediator->GetModel(kDataModelId))) {
            misc->CloseAppShareViewerNtf(state->GetAppShareUserId());
        }
    }
    if (state->m_nLocalScreenShareState == 2) m_presentation.StopScreenShare();
    LeaveFullScreen();
    // The view settings: the media engine's gain and, after an entry, its
    // whole tuning, the layout popup's counts; general.ini is saved.
    meetingdesk::CGeneralConfig& general = General();
    float agcFactor = 0;
    if (ReadAgcFactor(&agcFactor)) general.SetAGCFactor(agcFactor);
    float agcDefault = 0;
    int audioDelay = 0;
    float aecRatio = 0;
    if (state->HasEnteredConference() &&
        ReadAudioTuning(&agcFactor, &agcDefault, &audioDelay, &aecRatio))
        general.SetAudioTuning(agcFactor, agcDefault, audioDelay, aecRatio);
    if (m_pViewSelPopup) {
        const std::vector<int> counts = m_pViewSelPopup->GetHitCounts();
        for (size_t i = 0; i < counts.size(); ++i) general.SetViewHitFreq(i, counts[i]);
    }
    if (!general.Save())
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s", "general.ini not saved on leaving");
    if (m_pControlPanel) m_pControlPanel->DetachPresentation();
    if (m_pDataArea) m_pDataArea->Shutdown();
    if (m_pVideoPanel) m_pVideoPanel->Stop();
    // The connection thread reads the controller: it ends before the controller goes.
    if (m_pConnInfoWnd) m_pConnInfoWnd->StopConnect();
    m_presentation.Detach(0);
    state->Snapshot();
    m_bRecordingPaused = false;
    ResetCommandStates();
    VideoDeviceUseList::Instance()->Clear();
    mediator->StopController();
}

void CMainFrame::ScheduleDestroy() { Destroy(); }

bool CMainFrame::ExitApplication() {
    if (m_bExitRan) return true;
    m_bExitRan = true;
    m_bClosing = true;
    m_keyboardHook.Uninstall();
    // No command of the test driver is read from now on; what it sent is dropped.
    StopServerPipe();
    m_statisticsTimer.Stop();
    // The data panel's timers stop, and the status bar no longer follows the frame's size.
    if (m_pDataArea) m_pDataArea->StopTimers();
    if (m_pStatusBar) m_pStatusBar->StopFollowingSize();
    ConfStateHolder::Instance()->SetIgnoreNotifications(true);
    SetEvtHandlerEnabled(false);
    HideLocalWindows();
    if (m_pConnInfoWnd && m_pConnInfoWnd->IsShown()) m_pConnInfoWnd->Show(false);
    if (m_pFloatPanel && m_pFloatPanel->IsShown()) m_pFloatPanel->Hide();
    if (m_pDataArea) m_pDataArea->ShowScreenShareTipWnd(false);
    StopPresenting(false);
    Hide();
    LeaveConference();
    m_presentation.Detach(0);
    ConfUIModelMediator::Instance()->StopController();
    // The views hold the panels as children while they show them: the panels
    // come home first, so that only the views go.
    for (wxWindow* panel : {static_cast<wxWindow*>(m_pVideoPanel),
                            static_cast<wxWindow*>(m_pControlPanel), m_pDataPanel}) {
        if (panel == nullptr || panel->GetParent() == this) continue;
        if (wxSizer* holder = panel->GetContainingSizer()) holder->Detach(panel);
        panel->Hide();
        panel->Reparent(this);
    }
    for (auto& [id, view] : m_views) view->Destroy();
    m_views.clear();
    ClearPendingConnRequests();
    if (m_pConnInfoWnd) m_pConnInfoWnd->StopConnect();
    if (m_hooks.exited) m_hooks.exited();
    ScheduleDestroy();
    return true;
}
