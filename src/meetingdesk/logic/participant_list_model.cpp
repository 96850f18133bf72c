#include "logic/participant_list_model.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "conference_engine/conference_controller.h"
#include "logic/core/conf_config.h"
#include "logic/core/message_args.h"
#include "platform/core/text_encoding.h"
#include "popups/session_log.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/message_custom.h"
#include "logic/user_collection.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "./ui_logic_layer/participant_list_model";
constexpr char kPresentationSource[] = "./ui_logic_layer/participant_list_presentation";

ConfUIModelMediator* Mediator() { return ConfUIModelMediator::Instance(); }
IConferenceCommand* Command() { return Mediator()->GetCommand(); }
int ConfMode() { return ConfStateHolder::Instance()->GetConfMode(); }
meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

bool g_bPrivilegeMode = false;

wxString NameOf(const std::shared_ptr<IUser>& user) {
    wxString name;
    if (user) user->GetDisplayName(name);
    return name;
}

// "<action>[<shown name>]" at level 3.
void LogNamed(const char* action, const std::shared_ptr<IUser>& user) {
    HxLogWrite(kHxLogAction, kSource, __LINE__, "%s[%s]", action, NameOf(user).utf8_str().data());
}

// The video panel locks the user's window.
void LockVideoWindow(int userId) {
    AbsCmdArgs args(ParticipantListModel::kLockVideoWindowCmd, userId);
    Mediator()->ForwardToModel(kVideoPanelModelId, &args);
}

}  // namespace

bool IsPrivilegeModeOn() { return g_bPrivilegeMode; }
void SetPrivilegeMode(bool on) { g_bPrivilegeMode = on; }

// ---- ZELHostChangeTrigger ---------------------------------------------------------

void ZELHostChangeTrigger::Notify() {
    if (m_nRounds >= kMaxRounds) {
        Stop();
        return;
    }
    if (m_pPresentation == nullptr) return;
    TAbsCmdArgs<std::tuple<int, bool>> args(ParticipantListModel::kHostChangedCmd, m_nUserId,
                                            m_bIsHost);
    Mediator()->ForwardToModel(kMiscPanelModelId, &args);
    m_pPresentation->HostChangedEvent(m_nUserId, m_bIsHost);
    // After the last announcement the timer stops at once: a host change in
    // the second that would follow must reach the panel, not a stopped round.
    if (++m_nRounds >= kMaxRounds) Stop();
}

// ---- ParticipantListModel ---------------------------------------------------------

ParticipantListModel::ParticipantListModel() {
    m_cooperation.Add(kPromoteUserCmd, this, &ParticipantListModel::OnPromoteUserCmd);
    Mediator()->RegisterModel(kParticipantListModelId, this);
}

ParticipantListModel::~ParticipantListModel() {
    Mediator()->UnregisterModel(kParticipantListModelId, this);
}

void ParticipantListModel::Detach() {
    m_pPresentation = nullptr;
    m_nControlRequests = 0;
    m_nSpeakRequests = 0;
    if (m_pTrigger) {
        m_pTrigger->Stop();
        m_pTrigger->SetPresentation(nullptr);
    }
}

bool ParticipantListModel::CheckCapability(int kind, int value) {
    IViewModel* frame = Mediator()->GetModel(kFrameModelId);
    return frame != nullptr && frame->CheckCapability(kind, value);
}

bool ParticipantListModel::IsBossView() { return ConfMode() == 3 && GetSelf()->IsBoss(); }

void ParticipantListModel::OnModeChanged(int /*mode*/) {
    if (m_pPresentation) m_pPresentation->SetBossViewEvent(IsBossView());
}

void ParticipantListModel::OnUsersStateChanged(int /*unused*/) {
    if (m_pPresentation) m_pPresentation->RefreshUserListEvent();
    UserCollection* users = UserCollection::Instance();
    const int speak = users->CountPendingSpeakRequests();
    const int control = users->CountPendingControlRequests();
    if (speak != m_nSpeakRequests) {
        m_nSpeakRequests = speak;
        // A new request to speak is the host's to answer.
        if (speak != 0 && m_pPresentation && GetSelf()->IsHost()) {
            m_pPresentation->RedrawUserListEvent();
            return;
        }
    }
    if (control != m_nControlRequests) {
        m_nControlRequests = control;
        if (control != 0 && m_pPresentation && GetSelf()->HasScreenControl())
            m_pPresentation->RedrawUserListEvent();
    }
    if (m_pPresentation) m_pPresentation->SetBossViewEvent(IsBossView());
}

void ParticipantListModel::SetPresentation(IViewPresentation* presentation) {
    m_pPresentation = dynamic_cast<ParticipantListPresentation*>(presentation);
    if (m_pTrigger) m_pTrigger->SetPresentation(m_pPresentation);
}

void ParticipantListModel::ParticipantEnterNtf(int userId) {
    // The look-up may load the newcomer into the collection.
    std::shared_ptr<IUser> user = UserCollection::Instance()->GetUserById(userId);
    if (m_pPresentation) m_pPresentation->UserEnteredEvent(user);
}

void ParticipantListModel::ParticipantExitNtf(int /*userId*/) {
    if (m_pPresentation) m_pPresentation->RefreshUserListEvent();
}

void ParticipantListModel::ChatNtf(const ChatMsg& chat) {
    if (m_pPresentation)
        m_pPresentation->ReceiveChatEvent(chat.GetSenderId(), chat.GetChatKind(), chat.GetText());
}

void ParticipantListModel::ModeratorChangedNtf(int userId, bool isHost) {
    if (Session().IsZELSession()) {
        if (!m_pTrigger) {
            m_pTrigger = std::make_unique<ZELHostChangeTrigger>(m_pPresentation, userId, isHost);
            m_pTrigger->Start(ZELHostChangeTrigger::kIntervalMs, wxTIMER_CONTINUOUS);
            return;
        }
        if (m_pTrigger->IsRunning()) {
            m_pTrigger->Replace(userId, isHost);
            return;
        }
    }
    if (m_pPresentation) m_pPresentation->HostChangedEvent(userId, isHost);
}

void ParticipantListModel::RefreshBossView() {
    if (m_pPresentation && IsBossView()) m_pPresentation->SetBossViewEvent(true);
}

bool ParticipantListModel::SetPresenter(int userId) {
    return ConfCommandHelper().CommandSlot3(userId);
}
bool ParticipantListModel::InviteToPresent(int userId) {
    return ConfCommandHelper().CommandSlot10(userId);
}
bool ParticipantListModel::SetHost(int userId) { return ConfCommandHelper().CommandSlot1(userId); }
bool ParticipantListModel::RevokeSpeak(int userId) {
    return ConfCommandHelper().CommandSlot4Checked(userId);
}
bool ParticipantListModel::SetParticipant(int userId) {
    return ConfCommandHelper().CommandSlot5(userId);
}
bool ParticipantListModel::SetCoHost(int userId) {
    return ConfCommandHelper().CommandSlot2(userId);
}
bool ParticipantListModel::EnableRecording(int userId) {
    return ConfCommandHelper().CommandSlot8(userId);
}
bool ParticipantListModel::InviteToSpeak(int userId) {
    return ConfCommandHelper().CommandSlot13(userId);
}
bool ParticipantListModel::AllowSpeak(int userId) {
    return ConfCommandHelper().CommandSlot4On(userId);
}
bool ParticipantListModel::SetBoss(int userId) { return ConfCommandHelper().CommandSlot6(userId); }

bool ParticipantListModel::RestoreOriginalUserNameNtf(int userId, const wxString& name) {
    if (!name.empty() || userId != GetSelfId())
        return ConfCommandHelper().SendStringList(userId, name);
    const wxString configured = Session().GetClientDisplayName();
    // An empty name asks the engine to restore the original one, which it
    // answers with this very notification: without a configured name there
    // is nothing to restore, and sending would go round for ever.
    if (configured.empty()) {
        HxLogWrite(kHxLogAction, kSource, __LINE__, "%s",
                   "RestoreOriginalUserName: no configured display name");
        return false;
    }
    return ConfCommandHelper().SendStringList(userId, configured);
}

bool ParticipantListModel::KickOut(int userId) {
    if (m_pPresentation) {
        std::shared_ptr<IUser> user = m_pPresentation->GetUser(userId);
        if (user->IsValid())
            HxLogWrite(kHxLogAction, kSource, __LINE__, "将[%s]剔除会议室",
                       NameOf(user).utf8_str().data());
    }
    return ConfCommandHelper().CommandSlot17(userId);
}

bool ParticipantListModel::RequestControl(int userId) {
    if (IsPrivilegeModeOn() && GetSelf()->IsHost()) {
        SessionInfoAddLine(wxT("Send Privilege"), 0);
        HxLogWrite(kHxLogAction, kSource, __LINE__, "Send Privilege:[id=%d, name=%s]", userId,
                   NameOf(GetUser(userId)).utf8_str().data());
        if (userId > 0 && userId <= 0xFFFF)
            CustomMessage::Send(kCustomScreenShareRequest, static_cast<uint16_t>(userId), nullptr,
                                0);
        return false;
    }
    IConferenceCommand* command = Command();
    return command != nullptr && command->RequestScreenControl(userId) >= 0;
}

bool ParticipantListModel::SendChat(int userId, const wxString& text) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    const std::u16string wide = v7::platform::Utf8ToUtf16(text.utf8_string());
    return command->SendChat(userId, wide.c_str(), static_cast<int32_t>(wide.size())) >= 0;
}

bool ParticipantListModel::ActivateUser(int userId) {
    UserCollection* users = UserCollection::Instance();
    if (ConfMode() != 3) {
        std::shared_ptr<IUser> target = users->GetUserById(userId);
        std::shared_ptr<IUser> self = users->GetSelf();
        if (target->IsRequestingToSpeak()) {
            if (!self->IsHost()) return true;
            LogNamed("允许发言", target);
            return AllowSpeak(userId);
        }
        if (target->IsSpeaking() && self->IsPresenter()) {
            LogNamed("锁定视频窗口", target);
            LockVideoWindow(userId);
            return true;
        }
        if (!target->IsSpeaking() && self->IsHost()) {
            HxLogWrite(kHxLogAction, kSource, __LINE__, "邀请[%s]发言",
                       NameOf(target).utf8_str().data());
            return InviteToSpeak(userId);
        }
        return false;
    }

    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    std::shared_ptr<IUser> self = GetSelf();
    std::shared_ptr<IUser> target = GetUser(userId);
    const int own = GetSelfId();
    if (self->IsHost() && !self->IsBoss()) {
        // The secretary lets the boss know whom he activated.
        std::shared_ptr<IUser> boss = users->GetBoss();
        if (boss->IsValid()) {
            uint8_t payload[4];
            for (int i = 0; i < 4; ++i)
                payload[i] = static_cast<uint8_t>(static_cast<uint32_t>(userId) >> (8 * i));
            CustomMessage::Send(kCustomNoEffect, static_cast<uint16_t>(boss->GetId()), payload,
                                sizeof(payload));
        }
        if (!target->IsSpeaking()) {
            LogNamed("允许发言", target);
            AllowSpeak(userId);
        }
    } else if (self->IsHost() && self->IsBoss()) {
        if (!target->IsSpeaking()) {
            LogNamed("允许发言", target);
            AllowSpeak(userId);
        }
        if (userId == own) {
            LogNamed("锁定视频窗口", target);
            LockVideoWindow(userId);
        }
    } else if (self->IsBoss()) {
        LogNamed("锁定视频窗口", target);
        LockVideoWindow(userId);
    }
    if (userId != own) {
        const ParticipantViewOrder orders[] = {
            {0, 1, static_cast<uint16_t>(userId), {0, 0}, 0},
            {7, 2, static_cast<uint16_t>(userId), {0, 0}, 100},
            {6, 3, static_cast<uint16_t>(userId), {0, 0}, 101},
        };
        for (const ParticipantViewOrder& order : orders) command->SetViewOrder(&order);
    }
    return true;
}

bool ParticipantListModel::AllowSpeakExclusively(int userId) {
    UserCollection* users = UserCollection::Instance();
    if (users->CountSpeakers() <= 1) return AllowSpeak(userId);
    // Every other speaking non-boss user, each once.
    UserPtrVector all;
    users->GetAllUsers(all);
    for (const IUser* user : all)
        if (user->IsSpeaking() && !user->IsBoss() && user->GetId() != userId)
            RevokeSpeak(user->GetId());
    AllowSpeak(userId);
    return true;
}

void ParticipantListModel::OnPromoteUserCmd(AbsCmdArgs* args) {
    if (args == nullptr) return;
    const int userId = args->GetValue();
    std::shared_ptr<IUser> target = GetUser(userId);
    if (ConfMode() == 3) {
        if (GetSelf()->IsPresenter())
            SetPresenter(userId);
        else if (!target->IsPresenter())
            InviteToPresent(userId);
        else if (!target->IsSpeaking())
            AllowSpeakExclusively(userId);
    } else if (!target->IsSpeaking()) {
        AllowSpeak(userId);
    }
}

// ---- ParticipantListPresentation --------------------------------------------------

void ParticipantListPresentation::ReloadUserListEvent() {
    if (GetView()) GetView()->ReloadUserList();
}
void ParticipantListPresentation::ReceiveChatEvent(int senderId, int privateFlag,
                                                   const wxString& text) {
    if (GetView()) GetView()->ReceiveChat(senderId, privateFlag, text);
}
void ParticipantListPresentation::RefreshUserListEvent() {
    if (GetView()) GetView()->RefreshUserList();
}
void ParticipantListPresentation::RedrawUserListEvent() {
    if (GetView()) GetView()->RedrawUserList();
}
void ParticipantListPresentation::HostChangedEvent(int userId, bool isHost) {
    if (GetView()) GetView()->HostChangedEvent(userId, isHost);
}
void ParticipantListPresentation::SetBossViewEvent(bool on) {
    if (GetView()) GetView()->SetBossView(on);
}

void ParticipantListPresentation::LogAction(const char* action, int userId) {
    HxLogWrite(kHxLogAction, kPresentationSource, __LINE__, "%s[%s]", action,
               NameOf(GetUser(userId)).utf8_str().data());
}

// Each user action: its log line, then the model's operation.
#define V7_USER_ACTION(Operation, text)                                \
    bool ParticipantListPresentation::Operation(int userId) {          \
        LogAction(text, userId);                                       \
        return GetModel() != nullptr && GetModel()->Operation(userId); \
    }
V7_USER_ACTION(InviteToSpeak, "邀请发言")
V7_USER_ACTION(SetPresenter, "设为主讲人")
V7_USER_ACTION(InviteToPresent, "邀请主讲")
V7_USER_ACTION(SetHost, "设为主席")
V7_USER_ACTION(RevokeSpeak, "取消发言")
V7_USER_ACTION(SetParticipant, "设为参会者")
V7_USER_ACTION(SetCoHost, "设为副主席")
V7_USER_ACTION(KickOut, "剔除")
V7_USER_ACTION(AllowSpeak, "允许发言")
V7_USER_ACTION(SetBoss, "设为首长")
V7_USER_ACTION(ActivateUser, "激活")
V7_USER_ACTION(EnableRecording, "允许录制")
#undef V7_USER_ACTION

bool ParticipantListPresentation::RequestPresenter() {
    HxLogWrite(kHxLogAction, kPresentationSource, __LINE__, "%s", "获取主讲人权限");
    return GetModel() != nullptr && GetModel()->RequestPresenter();
}

bool ParticipantListPresentation::TakeHostControl() {
    HxLogWrite(kHxLogAction, kPresentationSource, __LINE__, "%s", "获取主席权限");
    return GetModel() != nullptr && GetModel()->TakeHostControl();
}

bool ParticipantListPresentation::RaiseHand() {
    HxLogWrite(kHxLogAction, kPresentationSource, __LINE__, "%s", "举手");
    return GetModel() != nullptr && GetModel()->RaiseHand();
}

bool ParticipantListPresentation::LowerHand() {
    HxLogWrite(kHxLogAction, kPresentationSource, __LINE__, "%s", "放下");
    return GetModel() != nullptr && GetModel()->LowerHand();
}

bool ParticipantListPresentation::SendChat(int userId, const wxString& text) {
    return GetModel() != nullptr && GetModel()->SendChat(userId, text);
}

bool ParticipantListPresentation::RequestControl(int userId) {
    LogAction("请求远程控制", userId);
    if (GetModel() != nullptr) GetModel()->RequestControl(userId);
    return false;
}

bool ParticipantListPresentation::SetUserName(int userId, const wxString& name) {
    HxLogWrite(kHxLogAction, kPresentationSource, __LINE__, "修改名字[%d %s]", userId,
               name.utf8_str().data());
    return GetModel() != nullptr && GetModel()->RestoreOriginalUserNameNtf(userId, name);
}
