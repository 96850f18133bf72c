// The main frame's command socket: the server thread, the dispatch of the
// driver's commands and the replies written back to it.
#include <wx/menu.h>
#include <wx/tokenzr.h>

#include "frame/side_panel/control_panel.h"
#include "app_bar.h"
#include "logic/core/conf_config.h"
#include "frame/data_panel/data_panel.h"
#include "main_frame.h"
#include "pipe_command.h"
#include "platform/net/command_socket.h"
#include "platform/x11/input_injection.h"
#include "platform/x11/window_key_sender.h"
#include "server_pipe_thread.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/device_switcher.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

namespace {
constexpr char kSource[] = "./main_frame_pipe";
constexpr int kNameTagToggle = -199;

std::string& SocketPathOverride() {
    static std::string path;
    return path;
}

bool InRange(int value, int first, int last) { return value >= first && value <= last; }

// Windows virtual keys of the slide-show and focus keys.
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
}  // namespace

void CMainFrame::SetCommandSocketPath(const std::string& path) { SocketPathOverride() = path; }

std::string CMainFrame::CommandSocketPath() {
    if (!SocketPathOverride().empty()) return SocketPathOverride();
    return v7::platform::CommandSocketServer::PathInRuntimeFolder(
        v7::platform::CommandSocketServer::kConferenceSocketName);
}

bool CMainFrame::CreateServerPipe() {
    auto socket = std::make_unique<v7::platform::CommandSocketServer>();
    const bool opened = socket->Open(CommandSocketPath(), [](int level, const std::string& text) {
        HxLogWrite(level, kSource, __LINE__, "%s", text.c_str());
    });
    if (!opened) return false;
    m_pCommandSocket = std::move(socket);
    auto thread = std::make_unique<wxServerPipeThread>(this, *m_pCommandSocket);
    if (thread->Start())
        m_pPipeThread = std::move(thread);
    else
        HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s",
                   "the command socket's server thread did not start");
    return true;
}

void CMainFrame::StopServerPipe() {
    // The thread goes first: it reads the socket until it has ended.
    if (m_pPipeThread) m_pPipeThread->StopAndJoin();
    m_pPipeThread.reset();
    if (m_pCommandSocket) m_pCommandSocket->Close();
}

bool CMainFrame::HasPipeClient() const { return m_pCommandSocket && m_pCommandSocket->HasClient(); }

void CMainFrame::WritePipe(const wxString& text) {
    // Replies go only to a connected client: without one there is nobody to tell.
    if (text.empty() || !HasPipeClient()) return;
    // Whole or not at all; a client that does not read loses the reply.
    if (!m_pCommandSocket->Send(text.utf8_string()))
        HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s",
                   "a reply to the command client was dropped");
}

void CMainFrame::NotifyPipe(int kind, int value, int flag) {
    // The presentation hands the participant (or the mode, the index, the
    // width) as the value and the state (or the height) as the flag; its
    // remote audio comes as 56.
    ReportPipeEvent(kind == 56 ? 31 : kind, value, flag);
}

void CMainFrame::ReportPipeEvent(int message, int id, int value) {
    int code = 0;
    bool named = false;
    switch (message) {
        case 14:
            code = 19501;
            named = true;
            break;
        case 12:
            code = 19502;
            named = true;
            break;
        case 15:
            code = 19503;
            named = true;
            break;
        case 30:
            code = 19508;
            named = true;
            break;
        case 31:
            code = 19509;
            named = true;
            break;
        case 7:
            code = 19507;
            named = true;
            break;
        case 26:
            WritePipe(wxString::Format("%d,%d", 19504, id));
            return;
        case 75:
            WritePipe(wxString::Format("%d,%d,%d", 19505, id, value));
            return;
        case 66:
            WritePipe(wxString::Format("%d,%d", 19506, id));
            return;
        case 65:
            WritePipe(wxString::Format("%d,%d", 19511, id));
            return;
        default:
            return;
    }
    if (!named || id != m_presentation.GetSelfId()) return;
    wxString name;
    if (std::shared_ptr<IUser> user = m_presentation.GetUser(id)) user->GetDisplayName(name);
    if (message == 7)
        WritePipe(wxString::Format("%d,%d,%s", code, id, name));
    else
        WritePipe(wxString::Format("%d,%d,%s,%d", code, id, name, value));
}

void CMainFrame::ReportUserList() { WritePipe(UserCollection::Instance()->GetSummary()); }

bool CMainFrame::StartHostLogin(const HostLoginRequest& request) { return RunHostLogin(request); }

bool CMainFrame::SendKeyToSlideShow(unsigned long window, int virtualKey) {
    return v7::platform::SendKeyToXWindow(window, virtualKey);
}

void CMainFrame::SendPipeCommand(int id, int value) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    command.SetInt(value);
    GetEventHandler()->ProcessEvent(command);
}

void CMainFrame::OnServerPipeEvt(wxCommandEvent& event) {
    // After the exit nothing more is done; the message goes unread.
    if (m_bClosing) return;
    const PipeCommand parsed = ParsePipeCommand(event.GetString());
    const wxString& text = parsed.text;
    const wxArrayString& fields = parsed.fields;
    const int command = parsed.number;
    // By number only: a message may carry a password.
    HxLogWrite(kHxLogAction, kSource, __LINE__, "pipe command %d", command);

    auto menuItem = [](wxMenu* menu, int id) -> wxMenuItem* {
        return menu != nullptr ? menu->FindItem(id) : nullptr;
    };
    auto enabledIn = [&](wxMenu* menu, int id) {
        wxMenuItem* item = menuItem(menu, id);
        return item != nullptr && item->IsEnabled();
    };

    if (InRange(command, 10101, 10104) || InRange(command, 10121, 10127) ||
        InRange(command, 10130, 10132) || InRange(command, 10134, 10140) || command == 11000 ||
        InRange(command, 11002, 11004)) {
        if (!enabledIn(m_pConfMenu, command)) return;
        if (InRange(command, 10121, 10127)) {
            wxMenuItem* item = menuItem(m_pConfMenu, command);
            if (item->IsCheckable()) item->Check(true);
        }
        SendPipeCommand(command, command == ID_ENABLE_LABEL ? kNameTagToggle : 0);
        return;
    }
    if (command == 10201 || command == 10202 || command == 10210 ||
        InRange(command, 10220, 10222) || command == 10230 || command == 10231) {
        if (enabledIn(m_pShareMenu, command)) SendPipeCommand(command, 0);
        return;
    }
    if (InRange(command, 10301, 10309) || command == 10311 || command == 10313) {
        wxMenuBar* bar = FrameMenuBar();
        if (bar == nullptr || bar->FindMenu(_("Layout")) == wxNOT_FOUND) return;
        if (enabledIn(m_pLayoutMenu, command)) SendPipeCommand(command, 0);
        return;
    }
    if (command == ID_SHOW_LOCAL_WINDOW) {
        m_nLocalWndsFollow = 0;
        ShowLocalWindowsForUser(!IsItemChecked(ID_SHOW_LOCAL_WINDOW));
        return;
    }
    if (command == 10401 || InRange(command, 10403, 10410) || command == 10501 ||
        command == 10502 || InRange(command, 10511, 10513) || command == 10601 ||
        command == 10602) {
        SendPipeCommand(command, 0);
        return;
    }
    if (InRange(command, 10701, 10707) || InRange(command, 10709, 10711)) {
        if (!enabledIn(m_pDataPageMenu, command)) return;
        int value = 0;
        if (command == ID_FOLD_MENU) {
            wxMenuItem* item = menuItem(m_pDataPageMenu, command);
            const bool now = !item->IsChecked();
            if (item->IsCheckable()) item->Check(now);
            value = now ? 1 : 0;
        }
        SendPipeCommand(command, value);
        return;
    }
    if (InRange(command, 13050, 13060) || InRange(command, 13062, 13065)) {
        if (m_pControlPanel != nullptr) m_pControlPanel->ParseRemoteCmd(text);
        return;
    }
    if (command == 14210 || command == 14211 || command == 14300 || command == 14302 ||
        command == 14303 || InRange(command, 14410, 14417) || command == 18700) {
        if (m_pDataArea != nullptr) {
            m_pDataArea->OnPipeCommand(text);
        }
        return;
    }
    if (command == 16500 || command == 16501) {
        const bool listed =
            InRange(m_iCurLayout, 10301, 10304) || InRange(m_iCurLayout, 10311, 10313);
        if (m_pFloatPanel != nullptr && listed) {
            m_pFloatPanel->OnRemoteCmd(text);
        }
        return;
    }
    if (InRange(command, 17500, 17502)) {
        OnPipeDeviceSwitch(command);
        return;
    }
    if (InRange(command, 18500, 18505)) {
        static constexpr int kKeys[] = {kVkHome, kVkEnd, kVkNext, kVkPrior, kVkUp, kVkDown};
        if (m_nAppBarState != 1 || m_nSlideShowXWindow == 0) return;
        const int key = kKeys[command - 18500];
        if (!SendKeyToSlideShow(m_nSlideShowXWindow, key))
            HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s",
                       "the slide show's window took no key");
        return;
    }
    if (command == 18506 || command == 18606) {
        if (m_nAppBarState == (command == 18506 ? 1 : 2) && m_pAppBar != nullptr)
            m_pAppBar->Dismiss();
        return;
    }
    if (InRange(command, 18600, 18605)) {
        static constexpr int kKeys[] = {kVkNext, kVkPrior, kVkUp, kVkDown, kVkLeft, kVkRight};
        v7::platform::InputEntry down;
        down.type = v7::platform::InputEntry::kKeyboard;
        down.virtualKey = static_cast<uint16_t>(kKeys[command - 18600]);
        v7::platform::InputEntry up = down;
        up.flags = v7::platform::InputEntry::kKeyUp;
        v7::platform::CurrentInputInjector().Send({down, up});
        return;
    }
    if (command == 19000) {
        OnPipeHostLogin(text);
        return;
    }
    if (command == 19001) {
        std::shared_ptr<IUser> self = m_presentation.GetSelf();
        if (self && !self->IsPresenter()) {
            m_presentation.RequestPresenter();
        }
        return;
    }
    if (command == 19014) {
        ReportUserList();
        return;
    }
    if (InRange(command, 19002, 19016)) OnPipeParticipantCommand(command, fields);
}

void CMainFrame::OnPipeDeviceSwitch(int command) {
    if (command == 17500) {
        AudioPlaybackSwitcher playback;
        playback.SetTarget(&m_presentation);
        playback.Switch();
    } else if (command == 17501) {
        AudioCaptureSwitcher capture;
        capture.SetTarget(&m_presentation);
        capture.Switch();
        if (capture.IsSwitched()) EnableMicrophone(true);
    } else {
        VideoDevSwitcher camera;
        camera.SetTarget(&m_presentation);
        camera.Switch();
        if (camera.IsSwitched()) SetLocalVideoSend(true);
    }
}

void CMainFrame::OnPipeHostLogin(const wxString& text) {
    const size_t pos = text.find(',');
    if (pos == wxString::npos) {
        wxOnAssert(__FILE__, __LINE__, "CMainFrame::OnServerPipeEvt", "pos != wxString::npos",
                   "No Data or Not a comma separated !!!");
        return;
    }
    wxString password = text.Mid(pos + 1);
    password.Trim(true).Trim(false);
    const meetingdesk::CSessionConfig& session =
        meetingdesk::ConfigHolder::Instance()->GetSession();
    HostLoginRequest request{session.GetServer(), session.GetHostCompany(), session.GetHostName(),
                             password, session.GetSSL()};
    if (!StartHostLogin(request))
        SessionInfoError("%s", wxGetTranslation("Login Failed.").utf8_str().data());
}

void CMainFrame::OnPipeParticipantCommand(int command, const wxArrayString& fields) {
    if (fields.size() < 2) return;
    std::shared_ptr<IUser> target = m_presentation.GetUserByName(fields[1]);
    // Nobody of that name: nothing is sent, not even to id 0.
    if (!target || !target->IsValid() || target->GetId() == 0) return;
    const int id = target->GetId();
    std::shared_ptr<IUser> self = m_presentation.GetSelf();
    const bool host = self && self->IsHost();
    const bool presenter = self && self->IsPresenter();
    ConfCommandHelper helper;
    // The helper sends the command; its answer is the engine's, which nobody waits for.
    switch (command) {
        case 19002:
            if (presenter || host) (void)helper.CommandSlot3(id);
            return;
        case 19003:
            if (host) (void)helper.CommandSlot1(id);
            return;
        case 19004:
            if (host) (void)helper.CommandSlot17(id);
            return;
        case 19005:
            if ((host || presenter) && target->IsSpeaking()) (void)helper.CommandSlot4Checked(id);
            return;
        case 19006:
            if (host) (void)helper.CommandSlot8(id);
            return;
        case 19007:
            if (host) (void)helper.CommandSlot5(id);
            return;
        case 19008:
            if (host) (void)helper.CommandSlot2(id);
            return;
        case 19009:
            if (host && !target->IsSpeaking()) (void)helper.CommandSlot13(id);
            return;
        case 19010:
            if (host && !target->IsPresenter()) (void)helper.CommandSlot10(id);
            return;
        case 19011:
            if (host || presenter) (void)helper.CommandSlot66(id, true);
            return;
        case 19012:
            if (host || presenter) (void)helper.CommandSlot66(id, false);
            return;
        case 19013:
            if (host && !target->IsPresenter()) (void)helper.CommandSlot6(id);
            return;
        case 19015:
            if (fields.size() >= 3) helper.SendStringList(id, fields[2]);
            return;
        case 19016:
            if (IConferenceCommand* engine = ConfUIModelMediator::Instance()->GetCommand())
                engine->RequestScreenControl(id);
            return;
        default:
            return;
    }
}
