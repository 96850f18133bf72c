#include "ui_logic_layer/message_visitor_imp.h"

#include <wx/event.h>

#include <cstring>

#include "core/conf_config.h"
#include "ui_logic_layer/conf_state_holder.h"
#include "ui_logic_layer/conf_ui_model_mediator.h"
#include "ui_logic_layer/frame_model.h"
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

// The other families' reactions come with them; until then a record is taken
// and nothing changes.
#define V7_EMPTY_ACTION(Class) \
    void Class::OnAction(IMessageArgs* /*record*/) {}
#define V7_OTHER_FAMILIES(X) \
    X(AudioMeterMsgVisitor) X(VideoBpsMsgVisitor) X(DrawingVideoMsgVisitor) X(ParticipantsStateChangedMsgVisitor) \
    X(ActiveSpeakerMsgVisitor) X(OpenVideoChannelMsgVisitor) X(CloseVideoChannelMsgVisitor) \
    X(ParticipantEnterMsgVisitor) X(ParticipantExitMsgVisitor) X(ModeratorChangedMsgVisitor) \
    X(BecomeParticipantMsgVisitor) X(PresenterChangedMsgVisitor) X(SpeakerChangedMsgVisitor) \
    X(InviteSpeakerMsgVisitor) X(ConfModeChangedMsgVisitor) X(MonitoredParticpantMsgVisitor) \
    X(BossChangedMsgVisitor) X(InviteToPresenterMsgVisitor) X(RemoteVideoMsgVisitor) X(RemoteAudioMsgVisitor) \
    X(LayoutChangedMsgVisitor) X(ChatMsgVisitor) X(PollingMsgVisitor) X(FileTransMsgVistor) \
    X(AppShareStatusMsgVisitor) X(ReloadTocMsgVisitor) X(AppShareGoToTocMsgVisitor) \
    X(AppShareVideoDataMsgVisitor) X(AppShareDeleteTocMsgVisitor) X(LocalVideoMsgVisitor) \
    X(LocalAudioMsgVisitor) X(MicVolumeChangedMsgVisitor) X(SpeakerVolumeChangedVisitor) \
    X(SpeakerMuteChangedMsgVisitor) X(MicMuteChangedMsgVisitor) X(EnableStartSecondEyeMsgVisitor) \
    X(RenderSecondEyeVideoMsgVisitor) X(OpenSecondEyeViewSideMsgVisitor) X(SecondEyePlayingProgressMsgVisitor) \
    X(StopSecondEyeViewSideMsgVisitor) X(SecondEyeSpeakerVolumeMsgVisitor) X(SecondEyeAudioMeterMsgVisitor) \
    X(AttentionMsgVisitor) X(RequestUserToStartScreenSharingMsgVisitor) X(FullAppShareViewMsgVisitor) \
    X(RestoreShareEncodingSizeMsgVisitor) X(RestoreOringalUserNameMsgVisitor) X(SetBannerMsgVisitor) \
    X(EnableBannerMsgVisitor) X(EnableRecordingMsgVisitor) X(CloseSpecifiedShareMsgVisitor) \
    X(ShowAppShareViewerMsgVisitor) X(EnableStartingAppShareMsgVisitor) X(OpenAppShareViewerMsgVisitor) \
    X(CloseAppShareviewerMsgVisitor) X(BigConfViewChangedMsgVisitor) X(ResetVideoParentMsgVisitor) \
    X(ScreenHolderChangedMsgVisitor) X(HandUpStatusChangedMsgVisitor) X(LocalVideoSizeChangedMsgVisitor) \
    X(RecorderSavingStatusMsgVisitor) X(SessionRoomVideoSiezeChangedMsgVisitor) X(HardwareGraphicsAcceMsgVisitor) \
    X(AppShareOpenStatusMsgVisitor) X(ScreenShareMouseMsgVisitor) X(ScreenShareKeyboardMsgVisitor) \
    X(StartScreenSharingMsgVisitor) X(AttachScreenShareViewMsgVisitor) X(StopScreenSharingMsgVisitor) \
    X(DrawScreenShareVideoMsgVisitor) X(ActivateVideoMsgVisitor) X(RotationLayoutMsgVisitor) \
    X(RotationVideoMsgVisitor) X(LockUserMsgVisitor) X(EnableSessionAudioMsgVisitor) X(EnableSessionVideoMsgVisitor) \
    X(PresenterTabItemChangedMsgVisitor) X(CustomMsgArgsVisitor)
V7_OTHER_FAMILIES(V7_EMPTY_ACTION)
#undef V7_OTHER_FAMILIES
#undef V7_EMPTY_ACTION
