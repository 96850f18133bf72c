#include "ui_logic_layer/message_visitor_imp.h"

#include <wx/event.h>

#include <cstring>

#include "core/conf_config.h"
#include "ui_logic_layer/auto_accept.h"
#include "ui_logic_layer/black_list.h"
#include "ui_logic_layer/conf_command_helper.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/frame_model.h"
#include "ui_logic_layer/frame_presentation.h"
#include "ui_logic_layer/message_custom.h"
#include "ui_logic_layer/participant_list_model.h"
#include "ui_logic_layer/ui_frame_helper.h"
#include "ui_logic_layer/user_collection.h"
#include "ui_logic_layer/view_model.h"
#include "util/log_engine.h"

namespace {

constexpr char kSource[] = "./ui_logic_layer/message_visitor_imp";

uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t ReadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Has the frame (the mediator's event sink) run a menu command now; without a
// sink nothing is sent.
void RunMenuCommand(ConfUIModelMediator* mediator, int commandId, int value = 0) {
    wxEvtHandler* sink = mediator != nullptr ? mediator->GetEventSink() : nullptr;
    if (sink == nullptr) return;
    wxCommandEvent event(wxEVT_MENU, commandId);
    event.SetInt(value);
    sink->ProcessEvent(event);
}

meetingdesk::CSessionConfig& Session() { return meetingdesk::ConfigHolder::Instance()->GetSession(); }

// The registered frame model, looked up afresh on every call; null when none is.
FrameModel* FindFrameModel(ConfUIModelMediator* mediator) {
    return mediator != nullptr ? dynamic_cast<FrameModel*>(mediator->GetModel(kFrameModelId)) : nullptr;
}

ParticipantListModel* FindListModel(ConfUIModelMediator* mediator) {
    return mediator != nullptr ? dynamic_cast<ParticipantListModel*>(mediator->GetModel(kParticipantListModelId))
                               : nullptr;
}

// The video panel and misc panel models as far as their common base goes;
// their own operations are called where those models exist.
AbsViewModel* FindPanelModel(ConfUIModelMediator* mediator, int id) {
    return mediator != nullptr ? dynamic_cast<AbsViewModel*>(mediator->GetModel(id)) : nullptr;
}

void InvalidateUsers() { UserCollection::Instance()->Invalidate(); }

// The local user's id as the engine has it; 0 without a controller.
int OwnUserId(ConfUIModelMediator* mediator) {
    IConferenceController* controller = mediator != nullptr ? mediator->GetController() : nullptr;
    int32_t id = 0;
    if (controller == nullptr || controller->GetOwnId(&id) < 0) return 0;
    return id & 0xFFFF;
}

// The attention state comes on or goes off for the local user. A participant
// who neither hosts nor presents loses his microphone while it is on; the
// host's and the presenter's attention button (5) follows it.
void ApplyAttention(ConfUIModelMediator* mediator, FrameModel& frame, bool on) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    const std::shared_ptr<IUser> self = frame.GetSelf();
    const bool host = self->IsHost();
    const bool presenter = self->IsPresenter();
    if (!host && !presenter) {
        if (IConferenceMedia* media = mediator->GetMedia()) media->EnableLocalAudio(on ? 0 : 1);
        state->m_nAttentionState = on ? 2 : 0;
        frame.UpdateButtonState(5, on ? 2 : 0);
        // The own meter's drop to 0 comes with the video panel model.
        return;
    }
    if (on) {
        state->m_nAttentionState = 2;
        frame.UpdateButtonState(5, 2);
        if (host) frame.UpdateButtonState(5, 5);
    } else if (host && presenter) {
        frame.UpdateButtonState(5, 3);
        state->m_nAttentionState = 0;
        frame.UpdateButtonState(5, 0);
    } else if (presenter) {
        state->m_nAttentionState = 0;
        frame.UpdateButtonState(5, 3);
    } else {
        state->m_nAttentionState = 0;
        frame.UpdateButtonState(5, 0);
        frame.UpdateButtonState(5, 3);
    }
}

}  // namespace

bool ParseLoginHeader(const uint8_t* bytes, size_t length, LoginHeaderFields& out) {
    if (bytes == nullptr || length < kLoginHeaderSize) return false;
    LoginHeaderFields fields;
    fields.wRotationSource = ReadU16(bytes + 0);
    fields.wVideoRotationMode = ReadU16(bytes + 2);
    fields.dwCaptureSize = ReadU32(bytes + 4);
    fields.wOwnUserId = ReadU16(bytes + 10);
    fields.dwLoginValue = ReadU32(bytes + 12);
    fields.wLayoutMessageId = ReadU16(bytes + 16);
    fields.nLoginInfoValue = static_cast<int16_t>(ReadU16(bytes + 18));
    fields.bCommandFlag = bytes[20] != 0;
    out = fields;
    return true;
}

AbsMessageVisitor::~AbsMessageVisitor() {
    delete m_pNext;
    m_pNext = nullptr;
}

void AbsMessageVisitor::Visit(IMessageArgs* record) {
    if (record == nullptr) return;
    if (record->GetId() == m_nMessageId) {
        OnAction(record);
        return;
    }
    if (m_pNext != nullptr) m_pNext->Visit(record);
}

IMessageArgsVisitor* AbsMessageVisitor::SetNext(IMessageArgsVisitor* next) {
    m_pNext = next;
    return next;
}

IMessageArgsVisitor* BuildMessageVisitorChain(ConfUIModelMediator* mediator) {
    IMessageArgsVisitor* head = nullptr;
    IMessageArgsVisitor* tail = nullptr;
#define V7_APPEND_VISITOR(position, id, Class)              \
    {                                                       \
        IMessageArgsVisitor* visitor = new Class(mediator, id); \
        if (head == nullptr)                                \
            head = visitor;                                 \
        else                                                \
            tail->SetNext(visitor);                         \
        tail = visitor;                                     \
    }
    V7_MESSAGE_VISITOR_CHAIN(V7_APPEND_VISITOR)
#undef V7_APPEND_VISITOR
    return head;
}

// ---- Session ------------------------------------------------------------------

void ChannelMessageVisitor::OnAction(IMessageArgs* record) {
    const auto* channel = dynamic_cast<const ChannelConnectionMsgArg*>(record);
    if (channel == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->ChannelConnectionNtf(channel->GetAdvisor());
}

void EnterConferneceMessageVisitor::OnAction(IMessageArgs* record) {
    const auto* entry = dynamic_cast<const EnterConferenceMsgArg*>(record);
    if (entry == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    if (frame == nullptr) return;
    // The video panel's preparation and the misc panel's share of the entry
    // come with those models.
    if (!frame->EnterConferenceNtf(entry)) return;
    ConfStateHolder::Instance()->SetEnteredConference(true);
}

void DisconnectedMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* lost = dynamic_cast<const AbsMessageArgs*>(record);
    if (lost == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->DisconnectedNtf(lost->GetValue());
}

void ExitConferenceMsgVisitor::OnAction(IMessageArgs* record) {
    // The roles change with the exit whatever the record says.
    UserCollection::Instance()->Invalidate();
    const auto* exit = dynamic_cast<const AbsMessageArgs*>(record);
    if (exit == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->ExitConferenceNtf(exit->GetValue());
}

void LoginInfoMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* login = dynamic_cast<const TAbsMesssageArg<LoginInfoArgs>*>(record);
    if (login == nullptr) return;
    // Read from the bytes of a copy, so that the fields' meaning does not
    // hang on this machine's layout of the engine's record.
    uint8_t bytes[sizeof(tagLoginHeader)];
    std::memcpy(bytes, &std::get<0>(login->Get()), sizeof(bytes));
    LoginHeaderFields header;
    if (!ParseLoginHeader(bytes, sizeof(bytes), header)) return;

    meetingdesk::CSessionConfig& session = Session();
    session.SetRotationSource(header.wRotationSource);
    session.SetVideoRotationMode(header.wVideoRotationMode);
    // The header packs the width high; the capture packing has it low.
    const int captureSize = UIFrameHelper::PackedSizeSwap(static_cast<int>(header.dwCaptureSize));
    session.UpdateCurrentAndMax(UIFrameHelper::IndexFromCaptureSize(captureSize));
    if (FrameModel* frame = FindFrameModel(GetMediator())) {
        const auto packed = static_cast<uint32_t>(captureSize);
        frame->ApplyCaptureSize(static_cast<int>(packed & 0xFFFFu), static_cast<int>(packed >> 16));
        frame->RebuildCaptureSizeMenu();
        UIFrameHelper::CheckCaptureSizeItem(captureSize, frame);
    }

    ConfStateHolder* state = ConfStateHolder::Instance();
    state->m_nOwnUserId = header.wOwnUserId;
    state->m_nLoginValue = static_cast<int32_t>(header.dwLoginValue);

    if (header.bCommandFlag) {
        if (state->GetConfMode() == 3) RunMenuCommand(GetMediator(), kLoginCmdBossSecretary);
        if (session.IsZELSession()) {
            if (session.GetConfMode() == 0) RunMenuCommand(GetMediator(), kLoginCmdLectureLayout);
            RunMenuCommand(GetMediator(), kLoginCmdCustomSessionTool, kCustomSessionToolValue);
        }
        return;
    }
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->ShowMappedCommand(header.wLayoutMessageId);
    state->SetLoginInfoValue(header.nLoginInfoValue);
}

void MainStreamBreakedMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    HxLogWrite(4, kSource, __LINE__, "%s", "主AS断线");
    HxLogWrite(2, kSource, __LINE__, "%s", "主AS断线");
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->DisconnectedNtf(1);
}

void MulticastConnInfoMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* multicast = dynamic_cast<const TAbsMesssageArg<MulticastArgs>*>(record);
    if (multicast == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    if (frame == nullptr) return;
    const tag_MulticastConnInfo& info = std::get<0>(multicast->Get());
    tag_MulticastConnInfo copy;
    copy.value0 = info.value0;
    copy.value1 = info.value1;
    copy.address = info.address;
    frame->OnMulticastState(copy);
}

void RestartConferenceMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* restart = dynamic_cast<const TAbsMesssageArg<RestartArgs>*>(record);
    if (restart == nullptr) return;
    const wxString& sessionId = std::get<0>(restart->Get());
    const wxString& hostId = std::get<1>(restart->Get());
    const wxString& title = std::get<2>(restart->Get());
    HxLogWrite(1001, kSource, __LINE__, "转到新会议:[SessionID=%s HostID=%s RoomTitle=%s]", sessionId.utf8_str().data(),
               hostId.utf8_str().data(), title.utf8_str().data());
    meetingdesk::CSessionConfig& session = Session();
    session.SetSessionID(sessionId);
    session.SetHostID(hostId);
    session.SetTitle(title);
    // The reconnection to the new room shows no progress texts.
    ConfStateHolder::Instance()->SetSilentRestart(true);
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->OnConferenceRestart();
}

// ---- Attendance -----------------------------------------------------------------

void ParticipantCheckInMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* check = dynamic_cast<const AbsMessageArgs*>(record);
    if (check == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ParticipantCheckNtf(check->GetValue(), check->GetText(), true);
}

void ParticipantCheckOutMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* check = dynamic_cast<const AbsMessageArgs*>(record);
    if (check == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ParticipantCheckNtf(check->GetValue(), check->GetText(), false);
}

// ---- Participants and roles -------------------------------------------------------
// The video panel's and the misc panel's own steps come with those models;
// their common base's steps run already.

void ParticipantEnterMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* enter = dynamic_cast<const AbsMessageArgs*>(record);
    if (enter == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->ParticipantEnterNtf(enter->GetValue());
    if (ParticipantListModel* list = FindListModel(GetMediator())) list->ParticipantEnterNtf(enter->GetValue());
}

void ParticipantExitMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* exit = dynamic_cast<const AbsMessageArgs*>(record);
    if (exit == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->ParticipantExitNtf(exit->GetValue());
    if (ParticipantListModel* list = FindListModel(GetMediator())) list->ParticipantExitNtf(exit->GetValue());
}

void ParticipantsStateChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    if (dynamic_cast<const ParticipantStateChangedMsgArg*>(record) == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    FrameModel* frame = FindFrameModel(mediator);
    ParticipantListModel* list = FindListModel(mediator);
    AbsViewModel* video = FindPanelModel(mediator, kVideoPanelModelId);
    AbsViewModel* misc = FindPanelModel(mediator, kMiscPanelModelId);
    if (frame == nullptr || list == nullptr || video == nullptr || misc == nullptr) return;
    IConferenceController* controller = mediator->GetController();
    if (mediator->GetCommand() == nullptr || controller == nullptr) return;

    // The engine's attention state wins over the stored one; a host who
    // presents takes it only when he asked for it.
    ConfStateHolder* state = ConfStateHolder::Instance();
    const int target = controller->GetAttentionState() ? 2 : 0;
    if (target != state->m_nAttentionState) {
        const std::shared_ptr<IUser> self = frame->GetSelf();
        if (!(self->IsHost() && self->IsPresenter()) || state->m_nAttentionState == 1)
            ApplyAttention(mediator, *frame, target == 2);
    }
    video->OnUsersStateChanged(0);
    list->OnUsersStateChanged(0);
    frame->OnUsersStateChanged(0);
}

void AttentionMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* attention = dynamic_cast<const TAbsMesssageArg<BoolArgs>*>(record);
    if (attention == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    FrameModel* frame = FindFrameModel(mediator);
    ParticipantListModel* list = FindListModel(mediator);
    if (mediator->GetCommand() == nullptr || frame == nullptr || list == nullptr) return;
    ApplyAttention(mediator, *frame, std::get<0>(attention->Get()));
    list->OnUsersStateChanged(0);
}

void ModeratorChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const ParticipantRoleChangedMsgArg*>(record);
    if (change == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->ModeratorChangedNtf(change->GetValue(), change->GetFlag());
    if (ParticipantListModel* list = FindListModel(GetMediator()))
        list->ModeratorChangedNtf(change->GetValue(), change->GetFlag());
}

void BecomeParticipantMsgVisitor::OnAction(IMessageArgs* /*record*/) { InvalidateUsers(); }

void PresenterChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const ParticipantRoleChangedMsgArg*>(record);
    if (change == nullptr) return;
    for (const int id : {kMiscPanelModelId, kFrameModelId, kVideoPanelModelId})
        if (AbsViewModel* model = FindPanelModel(GetMediator(), id))
            model->OnPresenterChanged(change->GetValue(), change->GetFlag());
}

void SpeakerChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const ParticipantRoleChangedMsgArg*>(record);
    if (change == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->SpeakerChangedNtf(change->GetValue(), change->GetFlag());
}

void InviteSpeakerMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    InvalidateUsers();
    if (IsAutoAcceptOn()) {
        if (GetMediator()->GetCommand() == nullptr) return;
        ConfCommandHelper().CommandSlot14();
        NoteAutoAccepted(AutoAnswered::kSpeakInvitation, OwnUserId(GetMediator()));
        return;
    }
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->InviteSpeakerNtf();
}

void InviteToPresenterMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    if (IsAutoAcceptOn()) {
        if (GetMediator()->GetCommand() == nullptr) return;
        ConfCommandHelper().CommandSlot11();
        NoteAutoAccepted(AutoAnswered::kPresenterInvitation, OwnUserId(GetMediator()));
        return;
    }
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->InviteToPresenterNtf();
}

// The video panel follows the active speaker once it has its model.
void ActiveSpeakerMsgVisitor::OnAction(IMessageArgs* /*record*/) {}

void ConfModeChangedMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* change = dynamic_cast<const AbsMessageArgs*>(record);
    if (change == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    const int mode = change->GetValue();
    if (ParticipantListModel* list = FindListModel(mediator)) list->OnModeChanged(mode);
    ConfStateHolder* state = ConfStateHolder::Instance();
    FrameModel* frame = FindFrameModel(mediator);
    // The big-conference view is left before the new mode is stored.
    if (frame != nullptr && state->GetConfMode() == 3 && mode != 3 && frame->GetPresentation() != nullptr)
        frame->GetPresentation()->ExitBigConferenceView();
    state->SetConfMode(mode);
    Session().SetConfMode(mode);
    for (const int id : {kVideoPanelModelId, kFrameModelId, kMiscPanelModelId})
        if (AbsViewModel* model = FindPanelModel(mediator, id)) model->OnModeChanged(mode);
    if (Session().IsZELSession() && mode == 0) {
        AbsViewModel* misc = FindPanelModel(mediator, kMiscPanelModelId);
        if (misc != nullptr && misc->GetSelf()->IsPresenter()) RunMenuCommand(mediator, kLoginCmdLectureLayout);
    }
}

// The video panel's reactions come with its model; the roles change now.
void MonitoredParticpantMsgVisitor::OnAction(IMessageArgs* /*record*/) { InvalidateUsers(); }
void LockUserMsgVisitor::OnAction(IMessageArgs* /*record*/) { InvalidateUsers(); }

void BossChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const BossChangedMsg*>(record);
    if (change == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    if (frame == nullptr) return;
    const int id = change->GetValue();
    const bool isBoss = change->GetFlag();
    frame->EnableButton32ForUser(id, isBoss);
    const int own = frame->GetSelfId();
    BlackList* list = BlackList::Instance();
    if (id == own && isBoss) list->SetBossFlag(true);
    // The list and the flags go from the old boss's client to the new boss's.
    if (list->IsBossFlagSet() && id != own && isBoss && id > 0 && id <= 0xFFFF) {
        SendBlackList(static_cast<uint16_t>(id));
        SendUserFlags(static_cast<uint16_t>(id));
        list->SetBossFlag(false);
        list->Clear();
    }
}

void HandUpStatusChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* hand = dynamic_cast<const TAbsMesssageArg<IntBoolArgs>*>(record);
    if (hand == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->HandUpStatusChangedNtf(std::get<0>(hand->Get()), std::get<1>(hand->Get()));
}

void RestoreOringalUserNameMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* restore = dynamic_cast<const TAbsMesssageArg<U16Args>*>(record);
    if (restore == nullptr) return;
    ParticipantListModel* list = FindListModel(GetMediator());
    const int id = std::get<0>(restore->Get());
    if (list != nullptr && id == list->GetSelfId())
        list->RestoreOriginalUserNameNtf(id, Session().GetClientDisplayName());
}

// ---- Chat and custom messages -------------------------------------------------------

void ChatMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* chat = dynamic_cast<const ChatMsg*>(record);
    if (chat == nullptr) return;
    if (ParticipantListModel* list = FindListModel(GetMediator())) list->ChatNtf(*chat);
}

void CustomMsgArgsVisitor::OnAction(IMessageArgs* record) {
    const auto* custom = dynamic_cast<const CustomMsgArgs*>(record);
    if (custom == nullptr) return;
    const std::vector<char>& raw = custom->GetData();
    std::vector<uint8_t> bytes;
    if (!DecodeCustomPayload(raw.data(), static_cast<int>(raw.size()), bytes))
        bytes.assign(raw.begin(), raw.end());
    HandleCustomMessage(custom->GetKind() - kCustomKindBase, custom->GetSender(), bytes.data(),
                        static_cast<uint16_t>(bytes.size()), custom->GetEventSink());
}

// The other families' reactions come with them; until then a record is taken
// and nothing changes.
#define V7_EMPTY_ACTION(Class) \
    void Class::OnAction(IMessageArgs* /*record*/) {}
#define V7_OTHER_FAMILIES(X) \
    X(AudioMeterMsgVisitor) X(VideoBpsMsgVisitor) X(DrawingVideoMsgVisitor) X(OpenVideoChannelMsgVisitor) \
    X(CloseVideoChannelMsgVisitor) X(RemoteVideoMsgVisitor) X(RemoteAudioMsgVisitor) X(LayoutChangedMsgVisitor) \
    X(PollingMsgVisitor) X(FileTransMsgVistor) X(AppShareStatusMsgVisitor) X(ReloadTocMsgVisitor) \
    X(AppShareGoToTocMsgVisitor) X(AppShareVideoDataMsgVisitor) X(AppShareDeleteTocMsgVisitor) \
    X(LocalVideoMsgVisitor) X(LocalAudioMsgVisitor) X(MicVolumeChangedMsgVisitor) X(SpeakerVolumeChangedVisitor) \
    X(SpeakerMuteChangedMsgVisitor) X(MicMuteChangedMsgVisitor) X(EnableStartSecondEyeMsgVisitor) \
    X(RenderSecondEyeVideoMsgVisitor) X(OpenSecondEyeViewSideMsgVisitor) X(SecondEyePlayingProgressMsgVisitor) \
    X(StopSecondEyeViewSideMsgVisitor) X(SecondEyeSpeakerVolumeMsgVisitor) X(SecondEyeAudioMeterMsgVisitor) \
    X(RequestUserToStartScreenSharingMsgVisitor) X(FullAppShareViewMsgVisitor) \
    X(RestoreShareEncodingSizeMsgVisitor) X(SetBannerMsgVisitor) X(EnableBannerMsgVisitor) \
    X(EnableRecordingMsgVisitor) X(CloseSpecifiedShareMsgVisitor) X(ShowAppShareViewerMsgVisitor) \
    X(EnableStartingAppShareMsgVisitor) X(OpenAppShareViewerMsgVisitor) X(CloseAppShareviewerMsgVisitor) \
    X(BigConfViewChangedMsgVisitor) X(ResetVideoParentMsgVisitor) X(ScreenHolderChangedMsgVisitor) \
    X(LocalVideoSizeChangedMsgVisitor) X(RecorderSavingStatusMsgVisitor) \
    X(SessionRoomVideoSiezeChangedMsgVisitor) X(HardwareGraphicsAcceMsgVisitor) X(AppShareOpenStatusMsgVisitor) \
    X(ScreenShareMouseMsgVisitor) X(ScreenShareKeyboardMsgVisitor) X(StartScreenSharingMsgVisitor) \
    X(AttachScreenShareViewMsgVisitor) X(StopScreenSharingMsgVisitor) X(DrawScreenShareVideoMsgVisitor) \
    X(ActivateVideoMsgVisitor) X(RotationLayoutMsgVisitor) X(RotationVideoMsgVisitor) \
    X(EnableSessionAudioMsgVisitor) X(EnableSessionVideoMsgVisitor) X(PresenterTabItemChangedMsgVisitor)
V7_OTHER_FAMILIES(V7_EMPTY_ACTION)
#undef V7_OTHER_FAMILIES
#undef V7_EMPTY_ACTION
