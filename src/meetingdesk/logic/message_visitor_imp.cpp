/*
 * Turns records from the conference engine into calls on the view models. A record enters at the
 * head of a linked chain of visitors and travels along it until one with a matching id runs its
 * OnAction. Typically that handler casts the record to the type it expects, looks up the frame,
 * video, list or misc model through the mediator and passes the values on; a wrong type or a
 * missing model ends its work quietly. Handlers share state through the conference state holder,
 * the session configuration, the user collection and the black list, and many invalidate the users
 * first so that roles are read afresh.
 */
#include "logic/message_visitor_imp.h"

#include <wx/event.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstring>

#include "logic/core/conf_config.h"
#include "popups/session_log.h"
#include "popups/wait_wnd.h"
#include "logic/auto_accept.h"
#include "logic/black_list.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_command_helper.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/message_custom.h"
#include "logic/misc_panel_model.h"
#include "logic/mouse_keyboard_accepter.h"
#include "logic/participant_list_model.h"
#include "logic/ui_frame_helper.h"
#include "logic/user_collection.h"
#include "logic/video_panel_model.h"
#include "logic/view_model.h"
#include "popups/log_engine.h"

namespace {

constexpr char kSource[] = "./ui_logic_layer/message_visitor_imp";

// The bytes are joined by hand, low byte first, so the result depends neither on the machine's
// byte order nor on alignment: 0x34, 0x12 give 0x1234.
uint16_t ReadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Each byte is widened to unsigned 32 bits before its shift: a top byte of 0x80 or more, shifted
// by 24 as a plain int, would reach the sign bit.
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
    // ProcessEvent runs the handlers before it returns, so a caller can count on the command
    // having been handled when its next line runs; a posted event would come later.
    sink->ProcessEvent(event);
}

meetingdesk::CSessionConfig& Session() {
    return meetingdesk::ConfigHolder::Instance()->GetSession();
}

// The registered frame model, looked up afresh on every call; null when none is.
FrameModel* FindFrameModel(ConfUIModelMediator* mediator) {
    // The cast also gives null when the model registered under this id is of another type, so
    // callers need one test for both cases.
    return mediator != nullptr ? dynamic_cast<FrameModel*>(mediator->GetModel(kFrameModelId))
                               : nullptr;
}

ParticipantListModel* FindListModel(ConfUIModelMediator* mediator) {
    return mediator != nullptr
               ? dynamic_cast<ParticipantListModel*>(mediator->GetModel(kParticipantListModelId))
               : nullptr;
}

VideoPanelModel* FindVideoModel(ConfUIModelMediator* mediator) {
    return mediator != nullptr
               ? dynamic_cast<VideoPanelModel*>(mediator->GetModel(kVideoPanelModelId))
               : nullptr;
}

MiscPanelModel* FindMiscModel(ConfUIModelMediator* mediator) {
    return mediator != nullptr
               ? dynamic_cast<MiscPanelModel*>(mediator->GetModel(kMiscPanelModelId))
               : nullptr;
}

// The video panel and misc panel models as far as their common base goes;
// their own operations are called where those models exist.
AbsViewModel* FindPanelModel(ConfUIModelMediator* mediator, int id) {
    return mediator != nullptr ? dynamic_cast<AbsViewModel*>(mediator->GetModel(id)) : nullptr;
}

// Marks the shared user collection as stale. Handlers that use it call it before they look at the
// record's type, because participants or roles may have changed even when the record itself turns
// out to be unusable.
void InvalidateUsers() { UserCollection::Instance()->Invalidate(); }

// The local user's id as the engine has it; 0 without a controller.
int OwnUserId(ConfUIModelMediator* mediator) {
    IConferenceController* controller = mediator != nullptr ? mediator->GetController() : nullptr;
    int32_t id = 0;
    if (controller == nullptr || controller->GetOwnId(&id) < 0) return 0;
    return id & 0xFFFF;
}

// The attention state comes on or goes off for the local user. A participant
// who neither hosts nor presents loses his microphone while it is on, and his
// own meter drops; the host's and the presenter's attention button (5)
// follows it. True for the participant's case.
bool ApplyAttention(ConfUIModelMediator* mediator, FrameModel& frame, bool on) {
    ConfStateHolder* state = ConfStateHolder::Instance();
    const std::shared_ptr<IUser> self = frame.GetSelf();
    const bool host = self->IsHost();
    const bool presenter = self->IsPresenter();
    if (!host && !presenter) {
        if (IConferenceMedia* media = mediator->GetMedia()) media->EnableLocalAudio(on ? 0 : 1);
        // 2 means on and 0 off. ParticipantsStateChangedMsgVisitor compares the engine's answer
        // with these same two numbers, so a change of the coding has to be made there too.
        state->m_nAttentionState = on ? 2 : 0;
        frame.UpdateButtonState(5, on ? 2 : 0);
        if (VideoPanelModel* video = FindVideoModel(mediator))
            video->AudioMeterNtf(video->GetSelfId(), 0, 0);
        return true;
    }
    if (on) {
        state->m_nAttentionState = 2;
        frame.UpdateButtonState(5, 2);
        // The state codes are those of ButtonState further down: 2 checks the button, and for a
        // host 5 enables it as well. A presenter who does not host gets the check mark without
        // that second step.
        if (host) frame.UpdateButtonState(5, 5);
    } else if (host && presenter) {
        // Switching off differs by role in the button updates: 3 and then 0 for a host who
        // presents, 3 alone for a presenter, 0 and then 3 for a host. Keep the three branches
        // apart when changing one of them.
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
    // Tells AttentionMsgVisitor that the panel's audio meters still have to be cleared; in the
    // participant's case his own meter was already set to 0 above.
    return false;
}

}  // namespace

bool ParseLoginHeader(const uint8_t* bytes, size_t length, LoginHeaderFields& out) {
    // The length is checked once for the fixed offsets read below; when it is too short, out keeps
    // its old content.
    if (bytes == nullptr || length < kLoginHeaderSize) return false;
    LoginHeaderFields fields;
    fields.wRotationSource = ReadU16(bytes + 0);
    fields.wVideoRotationMode = ReadU16(bytes + 2);
    fields.dwCaptureSize = ReadU32(bytes + 4);
    // Bytes 8 and 9 are passed over: the four-byte size ends at offset 7 and the own id begins at
    // 10.
    fields.wOwnUserId = ReadU16(bytes + 10);
    fields.dwLoginValue = ReadU32(bytes + 12);
    fields.wLayoutMessageId = ReadU16(bytes + 16);
    // Goes through int16_t to keep the sign: 0xFFFF becomes -1, not 65535.
    fields.nLoginInfoValue = static_cast<int16_t>(ReadU16(bytes + 18));
    fields.bCommandFlag = bytes[20] != 0;
    out = fields;
    return true;
}

AbsMessageVisitor::~AbsMessageVisitor() {
    // A visitor owns its successor, so deleting the head frees the whole chain, one destructor
    // calling the next. A visitor must therefore not stand in two chains or be deleted on its own
    // while it is linked.
    delete m_pNext;
    m_pNext = nullptr;
}

void AbsMessageVisitor::Visit(IMessageArgs* record) {
    if (record == nullptr) return;
    // The first visitor with the record's id takes it and the walk stops, so a second one with the
    // same id further down would not run. A record whose id no visitor has falls off the end
    // without effect.
    if (record->GetId() == m_nMessageId) {
        OnAction(record);
        return;
    }
    if (m_pNext != nullptr) m_pNext->Visit(record);
}

IMessageArgsVisitor* AbsMessageVisitor::SetNext(IMessageArgsVisitor* next) {
    m_pNext = next;
    // Returns the visitor just linked, not this one, so that calls can be strung together from
    // head to tail.
    return next;
}

// Creates one visitor per entry of V7_MESSAGE_VISITOR_CHAIN, in that list's order. The caller gets
// the head and with it the ownership of the chain, because the visitors delete their successors;
// an empty list would give null.
IMessageArgsVisitor* BuildMessageVisitorChain(ConfUIModelMediator* mediator) {
    IMessageArgsVisitor* head = nullptr;
    IMessageArgsVisitor* tail = nullptr;
// With entries A, B and C, A becomes head and tail, B is hung on A and C on B. The braces give
// every entry a visitor variable of its own.
#define V7_APPEND_VISITOR(position, id, Class)                  \
    {                                                           \
        IMessageArgsVisitor* visitor = new Class(mediator, id); \
        if (head == nullptr)                                    \
            head = visitor;                                     \
        else                                                    \
            tail->SetNext(visitor);                             \
        tail = visitor;                                         \
    }
    V7_MESSAGE_VISITOR_CHAIN(V7_APPEND_VISITOR)
#undef V7_APPEND_VISITOR
    return head;
}

// ---- Session ------------------------------------------------------------------

void ChannelMessageVisitor::OnAction(IMessageArgs* record) {
    // A record of another type under this id is dropped: the cast gives null and no model is
    // called. Many handlers below rely on the same guard.
    const auto* channel = dynamic_cast<const ChannelConnectionMsgArg*>(record);
    if (channel == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ChannelConnectionNtf(channel->GetAdvisor());
}

void EnterConferneceMessageVisitor::OnAction(IMessageArgs* record) {
    const auto* entry = dynamic_cast<const EnterConferenceMsgArg*>(record);
    if (entry == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    if (frame == nullptr) return;
    // The panel starts empty, with the object of the configured mode.
    if (VideoPanelModel* video = FindVideoModel(GetMediator())) {
        // Runs before EnterConferenceNtf, so the panel is empty and has its object by the time the
        // frame takes the entry. It is done even if the frame then turns the entry down.
        video->PrepareForEntryNtf();
        video->CreateHostControlNtf();
    }
    // When the frame answers false, the state holder is not told that the conference was entered,
    // and the misc panel hears nothing.
    if (!frame->EnterConferenceNtf(entry)) return;
    ConfStateHolder::Instance()->SetEnteredConference(true);
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->OnEnterConference(entry->GetExtraValue());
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
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ExitConferenceNtf(exit->GetValue());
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
        // After the swap the width is in the low half: 1280 x 720 comes as 0x050002D0, becomes
        // 0x02D00500 and is split here into 0x500 = 1280 and 0x2D0 = 720. The unsigned type keeps
        // the shift from dragging a sign bit down.
        const auto packed = static_cast<uint32_t>(captureSize);
        frame->ApplyCaptureSize(static_cast<int>(packed & 0xFFFFu), static_cast<int>(packed >> 16));
        // The menu is rebuilt first, so that the check mark below is set on the items the user
        // will see.
        frame->RebuildCaptureSizeMenu();
        UIFrameHelper::CheckCaptureSizeItem(captureSize, frame);
    }

    ConfStateHolder* state = ConfStateHolder::Instance();
    state->m_nOwnUserId = header.wOwnUserId;
    state->m_nLoginValue = static_cast<int32_t>(header.dwLoginValue);

    // With the flag set the header calls for fixed menu commands and the handler ends here:
    // neither the layout message id nor the login info value is used in that case.
    if (header.bCommandFlag) {
        // Two copies of the mode are asked: the state holder's for 3 and, below, the session
        // configuration's for 0. ConfModeChangedMsgVisitor writes both.
        if (state->GetConfMode() == 3) RunMenuCommand(GetMediator(), kLoginCmdBossSecretary);
        if (session.IsZELSession()) {
            if (session.GetConfMode() == 0) RunMenuCommand(GetMediator(), kLoginCmdLectureLayout);
            RunMenuCommand(GetMediator(), kLoginCmdCustomSessionTool, kCustomSessionToolValue);
        }
        return;
    }
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ShowMappedCommand(header.wLayoutMessageId);
    state->SetLoginInfoValue(header.nLoginInfoValue);
}

void MainStreamBreakedMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    HxLogWrite(kHxLogFailure, kSource, __LINE__, "%s", "主AS断线");
    HxLogWrite(kHxLogConnection, kSource, __LINE__, "%s", "主AS断线");
    // A lost main stream is treated like a disconnection with value 1; DisconnectedMsgVisitor
    // makes the same call with the value from its record.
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
    HxLogWrite(kHxLogNewSession, kSource, __LINE__,
               "转到新会议:[SessionID=%s HostID=%s RoomTitle=%s]", sessionId.utf8_str().data(),
               hostId.utf8_str().data(), title.utf8_str().data());
    meetingdesk::CSessionConfig& session = Session();
    // The new ids and the title are stored before the frame is told, so that whatever the restart
    // reads from the session already belongs to the new room. They are stored even when there is
    // no frame model.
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
    // Check-in and check-out share one frame call; the last argument, true here and false in the
    // next handler, tells them apart.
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

void ParticipantEnterMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* enter = dynamic_cast<const AbsMessageArgs*>(record);
    if (enter == nullptr) return;
    // The models are told in a fixed order, frame, video, list, misc, and independently of each
    // other: a missing one is skipped while the others still get the id. ParticipantExitMsgVisitor
    // keeps the same order.
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ParticipantEnterNtf(enter->GetValue());
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->ParticipantEnterNtf(enter->GetValue());
    if (ParticipantListModel* list = FindListModel(GetMediator()))
        list->ParticipantEnterNtf(enter->GetValue());
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->ParticipantEnterNtf(enter->GetValue());
}

void ParticipantExitMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    // The holder of screen control may be the one who left.
    MouseKeyboardAccepterImpl::ReleaseRevokedInput();
    const auto* exit = dynamic_cast<const AbsMessageArgs*>(record);
    if (exit == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ParticipantExitNtf(exit->GetValue());
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->ParticipantExitNtf(exit->GetValue());
    if (ParticipantListModel* list = FindListModel(GetMediator()))
        list->ParticipantExitNtf(exit->GetValue());
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->ParticipantExitNtf(exit->GetValue());
}

void ParticipantsStateChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    // Control of the local screen may have been taken back from its holder.
    MouseKeyboardAccepterImpl::ReleaseRevokedInput();
    // The record is used for its type alone; the new states are asked from the controller and the
    // freshly invalidated users.
    if (dynamic_cast<const ParticipantStateChangedMsgArg*>(record) == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    FrameModel* frame = FindFrameModel(mediator);
    ParticipantListModel* list = FindListModel(mediator);
    AbsViewModel* video = FindPanelModel(mediator, kVideoPanelModelId);
    AbsViewModel* misc = FindPanelModel(mediator, kMiscPanelModelId);
    // Unlike the enter and exit handlers, this one refreshes all or nothing: if one of the four
    // models, the command or the controller is missing, no model is told. The users have been
    // invalidated and revoked input released by then.
    if (frame == nullptr || list == nullptr || video == nullptr || misc == nullptr) return;
    IConferenceController* controller = mediator->GetController();
    if (mediator->GetCommand() == nullptr || controller == nullptr) return;

    // The engine's attention state wins over the stored one; a host who
    // presents takes it only when he asked for it.
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Translated into the stored coding, 2 for on and 0 for off, so that the two can be compared
    // directly.
    const int target = controller->GetAttentionState() ? 2 : 0;
    if (target != state->m_nAttentionState) {
        const std::shared_ptr<IUser> self = frame->GetSelf();
        // Example: a host who also presents has 0 stored and the engine reports on. 2 differs from
        // 0, yet nothing is applied; with 1 stored the same report goes through. For anybody else
        // a difference is enough.
        if (!(self->IsHost() && self->IsPresenter()) || state->m_nAttentionState == 1) {
            ApplyAttention(mediator, *frame, target == 2);
            if (VideoPanelModel* panel = FindVideoModel(mediator)) panel->ClearAudioMeters();
        }
    }
    video->OnUsersStateChanged(0);
    list->OnUsersStateChanged(0);
    // This call belongs to MiscPanelModel, while misc is held as the common base, hence the second
    // cast.
    if (auto* panel = dynamic_cast<MiscPanelModel*>(misc)) panel->ParticipantsStateChangedNtf();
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
    // ApplyAttention writes the new state before the list is refreshed, so the refresh can already
    // read it. Its result then decides whether the panel's meters are cleared as well.
    const bool participant = ApplyAttention(mediator, *frame, std::get<0>(attention->Get()));
    list->OnUsersStateChanged(0);
    if (VideoPanelModel* video = FindVideoModel(mediator); video != nullptr && !participant)
        video->ClearAudioMeters();
}

void ModeratorChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const ParticipantRoleChangedMsgArg*>(record);
    if (change == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ModeratorChangedNtf(change->GetValue(), change->GetFlag());
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->ModeratorChangedNtf(change->GetValue(), change->GetFlag());
    if (ParticipantListModel* list = FindListModel(GetMediator()))
        list->ModeratorChangedNtf(change->GetValue(), change->GetFlag());
}

// No model is notified here; the next question about roles simply finds the users marked as stale.
void BecomeParticipantMsgVisitor::OnAction(IMessageArgs* /*record*/) { InvalidateUsers(); }

void PresenterChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const ParticipantRoleChangedMsgArg*>(record);
    if (change == nullptr) return;
    // The call comes from the common base, so the models can be reached by id alone. The order is
    // misc, frame, video, and a missing model is passed over.
    for (const int id : {kMiscPanelModelId, kFrameModelId, kVideoPanelModelId})
        if (AbsViewModel* model = FindPanelModel(GetMediator(), id))
            model->OnPresenterChanged(change->GetValue(), change->GetFlag());
}

void SpeakerChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const ParticipantRoleChangedMsgArg*>(record);
    if (change == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->SpeakerChangedNtf(change->GetValue(), change->GetFlag());
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->SpeakerChangedNtf(change->GetValue(), change->GetFlag());
}

void InviteSpeakerMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    InvalidateUsers();
    // With auto accept on, the invitation is answered at once and noted, and the user is not
    // asked. Without a command interface the handler ends there: it makes no note and does not
    // fall back to asking.
    if (IsAutoAcceptOn()) {
        if (GetMediator()->GetCommand() == nullptr) return;
        ConfCommandHelper().CommandSlot14();
        NoteAutoAccepted(AutoAnswered::kSpeakInvitation, OwnUserId(GetMediator()));
        return;
    }
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->InviteSpeakerNtf();
}

void InviteToPresenterMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    // Same split as in InviteSpeakerMsgVisitor, with another command slot and another kind of
    // note.
    if (IsAutoAcceptOn()) {
        if (GetMediator()->GetCommand() == nullptr) return;
        ConfCommandHelper().CommandSlot11();
        NoteAutoAccepted(AutoAnswered::kPresenterInvitation, OwnUserId(GetMediator()));
        return;
    }
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->InviteToPresenterNtf();
}

void ActiveSpeakerMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* speaker = dynamic_cast<const AbsMessageArgs*>(record);
    if (speaker == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->ActiveSpeakerNtf(speaker->GetValue());
}

void ConfModeChangedMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* change = dynamic_cast<const AbsMessageArgs*>(record);
    if (change == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    const int mode = change->GetValue();
    // The participant list is told while the state holder still has the old mode; the other three
    // models hear of the change after both stored copies have been written.
    if (ParticipantListModel* list = FindListModel(mediator)) list->OnModeChanged(mode);
    ConfStateHolder* state = ConfStateHolder::Instance();
    FrameModel* frame = FindFrameModel(mediator);
    // The big-conference view is left before the new mode is stored.
    if (frame != nullptr && state->GetConfMode() == 3 && mode != 3 &&
        frame->GetPresentation() != nullptr)
        frame->GetPresentation()->ExitBigConferenceView();
    // The mode is kept twice, in the state holder and in the session configuration, and the
    // handlers here read now one, now the other; the two writes have to stay together.
    state->SetConfMode(mode);
    Session().SetConfMode(mode);
    for (const int id : {kVideoPanelModelId, kFrameModelId, kMiscPanelModelId})
        if (AbsViewModel* model = FindPanelModel(mediator, id)) model->OnModeChanged(mode);
    // Mode 0 in such a session brings the lecture layout. Only a client whose own user presents
    // runs the command, after the models have been told the new mode.
    if (Session().IsZELSession() && mode == 0) {
        AbsViewModel* misc = FindPanelModel(mediator, kMiscPanelModelId);
        if (misc != nullptr && misc->GetSelf()->IsPresenter())
            RunMenuCommand(mediator, kLoginCmdLectureLayout);
    }
}

void MonitoredParticpantMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* monitored = dynamic_cast<const MonitoredParticipantChanged*>(record);
    if (monitored == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->MonitoredParticipantNtf(monitored->GetValue(), monitored->GetFlag(),
                                       monitored->GetSecondValue());
}

void LockUserMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* lock = dynamic_cast<const TAbsMesssageArg<IntBoolArgs>*>(record);
    if (lock == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->OnRenderStateChanged(std::get<0>(lock->Get()), std::get<1>(lock->Get()));
}

namespace {

// The boss role reaches a user: the frame's button follows it, and the
// black list and the flags go from the old boss's client to the new boss's.
void PassBlackListOn(FrameModel& frame, int id, bool isBoss) {
    frame.EnableButton32ForUser(id, isBoss);
    const int own = frame.GetSelfId();
    BlackList* list = BlackList::Instance();
    // The flag remembers that this client holds the boss's list. With 7 as the local id, (7, true)
    // sets it; a later (9, true) finds it set, sends list and flags to 9 and resets it. A client
    // where the flag is not set sends nothing.
    if (id == own && isBoss) list->SetBossFlag(true);
    if (list->IsBossFlagSet() && id != own && isBoss && id > 0 && id <= 0xFFFF) {
        // Sent before Clear, because SendBlackList reads its ids from that same list and would
        // find nothing afterwards.
        SendBlackList(static_cast<uint16_t>(id));
        SendUserFlags(static_cast<uint16_t>(id));
        list->SetBossFlag(false);
        list->Clear();
    }
}

}  // namespace

void BossChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* change = dynamic_cast<const BossChangedMsg*>(record);
    if (change == nullptr) return;
    const int id = change->GetValue();
    const bool isBoss = change->GetFlag();
    if (FrameModel* frame = FindFrameModel(GetMediator())) PassBlackListOn(*frame, id, isBoss);
    if (VideoPanelModel* video = FindVideoModel(GetMediator())) video->BossChangedNtf(id, isBoss);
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
    // A record for another user's id is ignored; the name put back is the one in the session
    // configuration.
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
    // Decoding fails only for an empty payload, and then the fallback assigns nothing, so
    // HandleCustomMessage gets length 0. A single character without a partner decodes to no bytes
    // as well.
    if (!DecodeCustomPayload(raw.data(), static_cast<int>(raw.size()), bytes))
        bytes.assign(raw.begin(), raw.end());
    // Takes off the 1000 that SendCustomMessage added: kind 1003 becomes type 3. A kind below 1000
    // turns negative and is refused there as an unknown type.
    HandleCustomMessage(custom->GetKind() - kCustomKindBase, custom->GetSender(), bytes.data(),
                        static_cast<uint16_t>(bytes.size()), custom->GetEventSink());
}

// ---- Audio and video ---------------------------------------------------------------

// The engine reports the channels it opens by itself and the frames it draws;
// the panel learns of both otherwise.
void OpenVideoChannelMsgVisitor::OnAction(IMessageArgs* /*record*/) {}
void DrawingVideoMsgVisitor::OnAction(IMessageArgs* /*record*/) {}

void CloseVideoChannelMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* closed = dynamic_cast<const VideoChannelOperationMsgArg*>(record);
    if (closed == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->CloseVideoChannelNtf(closed->GetValue(), closed->GetChannel(), true);
}

void AudioMeterMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* meter = dynamic_cast<const AudioMeterMsgArg*>(record);
    if (meter == nullptr) return;
    // User 0 is the own microphone, which the frame shows as well.
    if (meter->GetValue() == 0)
        if (FrameModel* frame = FindFrameModel(GetMediator()))
            frame->AudioMeterNtf(meter->GetLevel());
    // Done for user 0 too, so the own level goes to both the frame and the panel.
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->AudioMeterNtf(meter->GetValue(), 0, meter->GetLevel());
}

void VideoBpsMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* bps = dynamic_cast<const VideoBpsMsgArg*>(record);
    if (bps == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->VideoBpsNtf(bps->GetValue(), bps->GetSecondValue(), bps->GetRateText());
}

void RemoteVideoMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* remote = dynamic_cast<const RemoteVideoMsg*>(record);
    if (remote == nullptr) return;
    VideoPanelModel* video = FindVideoModel(GetMediator());
    // The video panel is the gate here: without it the frame is not told either.
    if (video == nullptr) return;
    video->RemoteVideoNtf(remote->GetValue(), remote->GetSecondValue(), remote->GetFlag());
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->RelayNtf(30, remote->GetValue(), remote->GetFlag());
}

void RemoteAudioMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* remote = dynamic_cast<const RemoteAudioMsg*>(record);
    if (remote == nullptr) return;
    VideoPanelModel* video = FindVideoModel(GetMediator());
    if (video == nullptr) return;
    // Only the first microphone has a button on the video window.
    if (remote->GetSecondValue() == 0) video->RemoteAudioNtf(remote->GetValue(), remote->GetFlag());
    // The frame hears of every microphone, whatever its index; the test for 0 above holds for the
    // panel alone.
    if (FrameModel* frame = FindFrameModel(GetMediator())) {
        frame->OnRemoteAudioState(remote->GetValue(), remote->GetFlag());
        frame->RelayNtf(56, remote->GetValue(), remote->GetFlag());
    }
}

void LocalVideoMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* local = dynamic_cast<const LocalVideoMsg*>(record);
    if (local == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->LocalVideoNtf(local->GetValue(), local->GetSecondValue(), local->GetFlag());
}

void LocalAudioMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* local = dynamic_cast<const LocalAudioMsg*>(record);
    if (local == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->LocalAudioNtf(local->GetValue());
}

namespace {

// The frame's device kinds: 0 speaker volume, 1 speaker mute, 2 microphone
// volume, 3 microphone mute.
void PassAudioDevice(ConfUIModelMediator* mediator, IMessageArgs* record, int kind) {
    // The four short handlers below differ in the kind number alone; the value goes through
    // unchanged, be it a volume or a mute state.
    const auto* device = dynamic_cast<const AbsMessageArgs*>(record);
    if (device == nullptr) return;
    if (FrameModel* frame = FindFrameModel(mediator))
        frame->AudioDeviceNtf(kind, device->GetValue());
}

// The frame's buttons of the own media and of the session's switches.
enum MediaButton : int {
    kOwnVideoButton = 2,
    kOwnAudioButton = 3,
    kSessionVideoButton = 10,
    kSessionAudioButton = 11
};
// Two pairs share one code space: 2 and 3 concern the check mark, 4 and 5 the availability. That
// is why a button can get two updates in a row, one from each pair.
enum ButtonState : int { kChecked = 2, kUnchecked = 3, kDisabled = 4, kEnabled = 5 };

}  // namespace

void MicVolumeChangedMsgVisitor::OnAction(IMessageArgs* record) {
    PassAudioDevice(GetMediator(), record, 2);
}
void SpeakerVolumeChangedVisitor::OnAction(IMessageArgs* record) {
    PassAudioDevice(GetMediator(), record, 0);
}
void MicMuteChangedMsgVisitor::OnAction(IMessageArgs* record) {
    PassAudioDevice(GetMediator(), record, 3);
}
void SpeakerMuteChangedMsgVisitor::OnAction(IMessageArgs* record) {
    PassAudioDevice(GetMediator(), record, 1);
}

void EnableSessionVideoMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    ConfUIModelMediator* mediator = GetMediator();
    if (mediator->GetCommand() == nullptr) return;
    const auto* session = dynamic_cast<const TAbsMesssageArg<BoolArgs>*>(record);
    if (session == nullptr) return;
    const bool allowed = std::get<0>(session->Get());
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (FrameModel* frame = FindFrameModel(mediator)) {
        // In Video Conference everybody sends; elsewhere the floor decides.
        bool active = true;
        // The own user is taken from the video panel when there is one and otherwise from the
        // frame, so a missing panel does not stop the button update.
        if (state->GetConfMode() != 4) {
            VideoPanelModel* video = FindVideoModel(mediator);
            const std::shared_ptr<IUser> self =
                video != nullptr ? video->GetSelf() : frame->GetSelf();
            active = self->IsSpeaking();
        }
        // Three conditions must hold together: video is allowed in the session, the user has the
        // floor (or the mode is 4), and the device is started. If video is allowed but the device
        // is stopped, the button goes to kDisabled.
        frame->UpdateButtonState(kOwnVideoButton, allowed && active && state->IsVideoDeviceStarted()
                                                      ? kEnabled
                                                      : kDisabled);
        if (allowed) {
            if (state->IsVideoSendOn()) frame->UpdateButtonState(kOwnVideoButton, kUnchecked);
            // The own video is no longer held dark for the others.
            if (IConferenceMedia* media = mediator->GetMedia())
                media->SetUserVideoState(frame->GetSelfId(), 0, 0, 0);
        }
        // The session button shows the ban, not the permission: it is checked while video is
        // switched off for the session.
        frame->UpdateButtonState(kSessionVideoButton, allowed ? kUnchecked : kChecked);
    }
    // Stored even without a frame model, and before the list refresh, which can then read the new
    // value.
    state->m_bSessionVideoEnabled = allowed;
    if (ParticipantListModel* list = FindListModel(mediator)) list->OnUsersStateChanged(0);
}

void EnableSessionAudioMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* session = dynamic_cast<const TAbsMesssageArg<BoolArgs>*>(record);
    if (session == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    const bool allowed = std::get<0>(session->Get());
    ConfStateHolder* state = ConfStateHolder::Instance();
    if (FrameModel* frame = FindFrameModel(mediator)) {
        // Audio has no exception for mode 4: the own button needs the floor in every mode.
        const bool speaking = frame->GetSelf()->IsSpeaking();
        frame->UpdateButtonState(
            kOwnAudioButton,
            allowed && speaking && state->IsAudioDeviceStarted() ? kEnabled : kDisabled);
        frame->UpdateButtonState(kSessionAudioButton, allowed ? kUnchecked : kChecked);
    }
    state->m_bSessionAudioEnabled = allowed;
    if (ParticipantListModel* list = FindListModel(mediator)) list->OnUsersStateChanged(0);
}

void ActivateVideoMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* activate = dynamic_cast<const TAbsMesssageArg<IntIntArgs>*>(record);
    if (activate == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->ActivateVideoNtf(std::get<0>(activate->Get()), std::get<1>(activate->Get()));
}

namespace {

// The session window's line for a result of the graphics card's coding; empty
// for a combination that has none. The user's video needs the frame model for
// the name.
wxString HardwareAccelerationText(int target, int operation, bool ok, int userId,
                                  FrameModel* frame) {
    // These are the numbers as they arrive in the record: target 2, operation 1 and a false
    // result, for instance, give the line about using the CPU for the second video. Encoding of a
    // user's video or of the second video has no line and ends in the empty text.
    constexpr int kUserVideo = 0, kDocumentShare = 1, kSecondVideo = 2;
    constexpr int kEncoding = 0, kDecoding = 1;
    if (target == kSecondVideo && operation == kDecoding)
        return ok ? _("Activates GPU decoding for second video")
                  : _("Failed to activate GPU decoding for second video, use CPU to decode");
    if (target == kDocumentShare && operation == kEncoding)
        return ok ? _("Activates GPU encoding for document share")
                  : _("Failed to activate GPU encoding for document share, use CPU to encode");
    if (target == kDocumentShare && operation == kDecoding)
        return ok ? _("Activates GPU decoding for document share")
                  : _("Failed to activate GPU decoding for document share, use CPU to decode");
    if (target == kUserVideo && operation == kDecoding && frame != nullptr) {
        wxString name;
        // An unknown or invalid user leaves the name empty; the line is still written, with
        // nothing in the name's place.
        if (const std::shared_ptr<IUser> user = frame->GetUser(userId); user && user->IsValid())
            user->GetDisplayName(name);
        return ok ? wxString::Format(_("Activates GPU decoding for %s 's video"), name)
                  : wxString::Format(
                        _("Failed to activate GPU decoding for %s 's video, use CPU to decode"),
                        name);
    }
    return wxString();
}

}  // namespace

void HardwareGraphicsAcceMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* result = dynamic_cast<const TAbsMesssageArg<HardwareAcceArgs>*>(record);
    if (result == nullptr) return;
    const HardwareAcceArgs& args = result->Get();
    const wxString text =
        HardwareAccelerationText(std::get<0>(args), std::get<1>(args), std::get<2>(args),
                                 std::get<3>(args), FindFrameModel(GetMediator()));
    if (!text.empty()) SessionInfoAddLine(text, 0);
}

void SessionRoomVideoSiezeChangedMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* size = dynamic_cast<const TAbsMesssageArg<IntIntArgs>*>(record);
    if (size == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    if (frame == nullptr) return;
    // Same order as in the login handler: the size first and then the menu, so that the menu is
    // built with the new size known.
    frame->ApplyCaptureSize(std::get<0>(size->Get()), std::get<1>(size->Get()));
    frame->RebuildCaptureSizeMenu();
}

void LocalVideoSizeChangedMsgVisitor::OnAction(IMessageArgs* record) {
    // The arrival alone counts: the sizes in the record are not read, and the frame and the panel
    // are just told to refresh.
    if (dynamic_cast<const TAbsMesssageArg<LocalVideoSizeArgs>*>(record) == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->UpdateSelfVideoInfo();
    if (VideoPanelModel* video = FindVideoModel(GetMediator())) video->RetitleSelfWindow();
}

void ResetVideoParentMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* reset = dynamic_cast<const TAbsMesssageArg<IntIntArgs>*>(record);
    if (reset == nullptr) return;
    VideoPanelModel* video = FindVideoModel(GetMediator());
    // Acts on the own window alone; a reset for another user's id is ignored.
    if (video != nullptr && std::get<0>(reset->Get()) == video->GetSelfId())
        video->RefreshSelfWindow();
}

// ---- Layout and rotation --------------------------------------------------------------

namespace {

// In a ZEL Boss/Secretary conference the participant who unchecked "Follow
// layout" keeps his own layout.
bool KeepsOwnLayout(ConfUIModelMediator* mediator) {
    // Both conditions must hold before the frame's setting counts. Without a frame model the
    // answer is no, and the layout from the conference is applied.
    if (ConfStateHolder::Instance()->GetConfMode() != 3 || !Session().IsZELSession()) return false;
    FrameModel* frame = FindFrameModel(mediator);
    return frame != nullptr && !frame->IsFollowLayout();
}

// The own camera's parameters for a frame layout command at the configured
// quality; size in capture packing.
struct CameraParams {
    int32_t size = 0;
    int kbps = 0;
    int fps = 0;
};

CameraParams PolicyParams(ConfCommandDistributor& distributor, int command) {
    // The quality tier picks size and bit rate for the command; the frame rate comes last because
    // it is asked for with these two. GetVideoMode packs the size the other way round, hence the
    // swap.
    const int tier = Session().GetVideoQuality();
    CameraParams params;
    params.size = UIFrameHelper::PackedSizeSwap(distributor.GetVideoMode(command, tier));
    params.kbps = distributor.GetVideoBps(command, tier);
    params.fps = distributor.GetFrameRateForSize(&params.size, params.kbps);
    return params;
}

}  // namespace

void LayoutChangedMsgVisitor::OnAction(IMessageArgs* record) {
    if (KeepsOwnLayout(GetMediator())) return;
    const auto* layout = dynamic_cast<const AbsMessageArgs*>(record);
    if (layout == nullptr) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->LayoutChangedNtf(layout->GetValue());
}

void PresenterTabItemChangedMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* tab = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    if (tab == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->PresenterTabItemChangedNtf(std::get<0>(tab->Get()));
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->ApplyShareOwnerMode(std::get<0>(tab->Get()));
}

void RotationLayoutMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* rotation = dynamic_cast<const TAbsMesssageArg<RotationLayoutArgs>*>(record);
    if (rotation == nullptr) return;
    const RotationLayoutArgs& args = rotation->Get();
    int layout = std::get<0>(args);
    // Layouts 1 to 14 are valid. 0 is reported through the assert handler and then goes on as 2;
    // 15 or -1 is reported and dropped.
    if (layout < 1 || layout > 14) {
        wxOnAssert(kSource, __LINE__, "RotationLayoutMsgVisitor::OnAction", "0",
                   static_cast<const char*>(nullptr));
        // The server's "no layout" means the two-video layout.
        if (layout != 0) return;
        layout = 2;
    }
    ConfUIModelMediator* mediator = GetMediator();
    if (KeepsOwnLayout(mediator)) return;

    // The server's parameters hold unless its size is not the one this
    // client's policy gives the layout.
    ConfCommandDistributor distributor;
    // MapLayout turns the layout number into the command for which the distributor is asked. The
    // relay and the video panel further down still get the layout number itself.
    const int command = mediator->MapLayout(layout);
    const int32_t serverSize = std::get<1>(args);
    CameraParams params{UIFrameHelper::PackedSizeSwap(serverSize), std::get<3>(args),
                        std::get<4>(args)};
    // Both sides of the comparison are in the server's packing, which is why serverSize is used
    // unswapped while params.size holds the swapped form. On a mismatch size, bit rate and frame
    // rate are replaced together, so that a server's rate is not combined with a policy's size.
    if (distributor.GetVideoMode(command, Session().GetVideoQuality()) != serverSize)
        params = PolicyParams(distributor, command);

    VideoPanelModel* video = FindVideoModel(mediator);
    if (video == nullptr) return;
    const std::shared_ptr<IUser> self = video->GetSelf();
    // Without media the whole camera step is skipped, and the layout still goes on to the frame
    // and the panel.
    if (mediator->GetMedia() != nullptr) {
        bool send = true;
        if (ConfStateHolder::Instance()->GetConfMode() == 3) {
            // In mode 3 the size is handed to the distributor for every participant, also for one
            // whose camera parameters are then not set.
            distributor.PushVideoSize(&params.size);
            // The boss's camera follows the slide layouts while he speaks.
            send = self->IsBoss() && self->IsSpeaking() &&
                   ConfCommandDistributor::IsSlideLayout(command);
        } else if (self->IsPresenter()) {
            // The presenter chose the layout and keeps his own.
            return;
        }
        // Outside mode 3, send is still true for anybody but the presenter. In mode 3 it takes
        // three things at once: boss, speaking and a slide layout.
        if (send)
            distributor.SetChannelVideoParams(std::get<2>(args), params.size, params.kbps,
                                              params.fps);
    }
    // The panel is told inside the frame's test, so without a frame model it does not get the
    // layout.
    if (FrameModel* frame = FindFrameModel(mediator)) {
        frame->RelayNtf(66, layout, false);
        // The own application share's encoding follows with the share's model.
        video->RotationLayoutNtf(layout);
    }
}

void RotationVideoMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* rotation = dynamic_cast<const TAbsMesssageArg<RotationVideoArgs>*>(record);
    if (rotation == nullptr) return;
    // The record owns its entries.
    const RotationVideoArgs& args = rotation->Get();
    const int count = std::get<1>(args);
    // No entries leave the panel as it is. The entries handed on below live in the record, so the
    // panel has to take what it needs during the call.
    if (count == 0) return;
    if (VideoPanelModel* video = FindVideoModel(GetMediator()))
        video->RotationVideoNtf(std::get<2>(args), count);
}

void BigConfViewChangedMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* views = dynamic_cast<const TAbsMesssageArg<IntIntArgs>*>(record);
    if (views == nullptr) return;
    const int main = std::get<0>(views->Get());
    const int second = std::get<1>(views->Get());
    ConfStateHolder* state = ConfStateHolder::Instance();
    // Both views are stored before the video panel is looked up, so they are kept even when there
    // is no panel and no camera parameters are set.
    state->SetBigConfViewMain(main);
    state->SetBigConfViewSecond(second);
    ConfUIModelMediator* mediator = GetMediator();
    VideoPanelModel* video = FindVideoModel(mediator);
    if (video == nullptr) return;
    // A speaker who is seen (or is the boss) sends for the second view.
    const std::shared_ptr<IUser> self = video->GetSelf();
    const bool seen = video->HasWindowFor(video->GetSelfId(), 0) || self->IsBoss();
    // Example with main 1 and second 2: a speaker who has a window on the panel, or who is the
    // boss, sends with the parameters of layout 2; a listener or an unseen speaker with those of
    // layout 1.
    const int view = self->IsSpeaking() && seen ? second : main;
    ConfCommandDistributor distributor;
    const CameraParams params = PolicyParams(distributor, mediator->MapLayout(view));
    distributor.SetChannelVideoParams(0, params.size, params.kbps, params.fps);
}

// ---- Banner -------------------------------------------------------------------------------

void SetBannerMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* banner = dynamic_cast<const TAbsMesssageArg<U16TextArgs>*>(record);
    if (banner == nullptr) return;
    const int userId = std::get<0>(banner->Get());
    const wxString text = std::get<1>(banner->Get());
    ConfUIModelMediator* mediator = GetMediator();
    VideoPanelModel* video = FindVideoModel(mediator);
    if (video == nullptr) return;
    // The own user's text is also kept in the general configuration, as an empty text when it
    // equals his display name; the panel below still gets the text as it came. Other users'
    // banners are not stored there.
    if (userId == video->GetSelfId()) {
        // The own name as banner is no banner of its own.
        meetingdesk::ConfigHolder::Instance()->GetGeneral().SetBannerText(
            text == Session().GetClientDisplayName() ? wxString() : text);
        if (FrameModel* frame = FindFrameModel(mediator)) frame->UpdateSelfVideoInfo();
    }
    video->SetBannerNtf(userId, text);
    if (ParticipantListModel* list = FindListModel(mediator)) list->OnUsersStateChanged(0);
}

void EnableBannerMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* banner = dynamic_cast<const TAbsMesssageArg<BannerInfoArgs>*>(record);
    if (banner == nullptr) return;
    const tag_BannerInfo copy = std::get<0>(banner->Get());
    // Any nonzero value counts as on; the button gets a bool, the panel the whole record.
    if (FrameModel* frame = FindFrameModel(GetMediator())) frame->CheckButton31(copy.on != 0);
    if (VideoPanelModel* video = FindVideoModel(GetMediator())) video->EnableBannerNtf(copy);
}

void EnableRecordingMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* right = dynamic_cast<const TAbsMesssageArg<U16BoolArgs>*>(record);
    FrameModel* frame = FindFrameModel(GetMediator());
    if (right == nullptr || frame == nullptr) return;
    const auto& [userId, allowed] = right->Get();
    // The right may be meant for another participant; the button changes for the own id alone.
    if (userId == frame->GetSelfId()) frame->EnableButton30(allowed);
}

void RecorderSavingStatusMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* status = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    if (status == nullptr) return;
    const int code = std::get<0>(status->Get());
    FrameModel* frame = FindFrameModel(GetMediator());
    // Code 0 opens the wait window, 1 and 2 set a last text and close it, and any other code just
    // closes it. The closing does not depend on the frame model, so the window does not stay up
    // when that is missing.
    switch (code) {
        case 0:
            WaitWndBegin(_("Saving record..."), true, 0);
            return;
        case 1:
            WaitWndSetText(_("Faied to save recording"));
            WaitWndEnd(wxString());
            if (frame != nullptr) frame->OnRecordingSaveFailed();
            return;
        case 2:
            WaitWndSetText(_("Recording save finished."));
            WaitWndEnd(wxString());
            // Suppose a repair waits while a stopped recording is still being saved: the first
            // code 2 goes to OnRecordingSaved, and once no save is awaited any more the next one
            // goes to OnRecordRepairDone.
            if (frame == nullptr) return;
            // The recorder and the repairer report alike: a stopped
            // recording's save comes first, then a waiting repair.
            if (frame->IsRepairPending() && !frame->IsAwaitingRecordingSave())
                frame->OnRecordRepairDone(2);
            else
                frame->OnRecordingSaved();
            return;
        default:
            WaitWndEnd(wxString());
            // A repair that repaired nothing still shows what failed.
            if (code == 3 && frame != nullptr && frame->IsRepairPending())
                frame->OnRecordRepairDone(3);
            return;
    }
}

// ---- Remote control of the local screen ---------------------------------------------------

void RequestUserToStartScreenSharingMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* request = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    FrameModel* frame = FindFrameModel(GetMediator());
    if (request == nullptr || frame == nullptr) return;
    const int userId = std::get<0>(request->Get());
    // An unknown user still gets the question, with an empty name.
    wxString name;
    if (const std::shared_ptr<IUser> user = frame->GetUser(userId)) user->GetDisplayName(name);
    // The wording is the same as in ScreenControlQuestion, so both ways of asking look alike to
    // the user; change the two together.
    if (FramePresentation* presentation = frame->GetPresentation())
        presentation->ShowInvitation(
            2, name + _(" is asking to control your computer screen, approve?"), userId);
}

void ScreenShareMouseMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* input = dynamic_cast<const TAbsMesssageArg<MouseArgs>*>(record);
    if (input == nullptr) return;
    // The names refer to the record, which stays alive during the call; the events are replayed
    // before OnAction returns, so nothing is copied here.
    const auto& [senderId, records, count] = input->Get();
    if (count <= 0 || records == nullptr) return;
    // The permission is asked for every batch, right before the replay, so that input still under
    // way from a participant who has lost control does nothing.
    if (!MouseKeyboardAccepterImpl::AcceptsInputFrom(senderId)) return;
    ScreenSharingMouseKeyboardAccepter accepter;
    accepter.ReplayMouseEvents(records, count, senderId);
}

void ScreenShareKeyboardMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* input = dynamic_cast<const TAbsMesssageArg<KeyboardArgs>*>(record);
    if (input == nullptr) return;
    const auto& [senderId, records, count] = input->Get();
    if (count <= 0 || records == nullptr) return;
    // Keyboard input passes the same two gates as the mouse: a batch that is not empty and a
    // sender who is accepted at this moment.
    if (!MouseKeyboardAccepterImpl::AcceptsInputFrom(senderId)) return;
    ScreenSharingMouseKeyboardAccepter accepter;
    accepter.ReplayKeyEvents(records, count, senderId);
}

// ---- Screen and application sharing ---------------------------------------------------

void StartScreenSharingMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* start = dynamic_cast<const TAbsMesssageArg<StartScreenShareArgs>*>(record);
    if (start == nullptr) return;
    const ScreenShareStruct description = std::get<0>(start->Get());
    const int sharerId = std::get<1>(start->Get());
    const bool fullScreen = std::get<2>(start->Get());
    ConfUIModelMediator* mediator = GetMediator();
    MiscPanelModel* misc = FindMiscModel(mediator);
    if (misc == nullptr) return;
    // The sharer's id is stored before the panel is called; CloseSpecifiedShareMsgVisitor later
    // compares it with the own id to tell whose share is running.
    ConfStateHolder::Instance()->SetScreenShareUserId(sharerId);
    // Three cases: the local user's own share gets its result at once, another user's full-screen
    // share is shown after the timer's delay, and another user's share without full screen needs
    // nothing here beyond the stored id and the notice.
    if (sharerId == misc->GetSelfId()) {
        misc->OnScreenShareResult(description, fullScreen);
    } else if (fullScreen) {
        // The model keeps the timer, so that it never fires into a model that is gone.
        auto* timer =
            new FullScreenViewTimer(misc, description, sharerId, &misc->GetPendingTimers());
        timer->StartOnce(FullScreenViewTimer::kDelayMs);
    }
    if (FrameModel* frame = FindFrameModel(mediator)) {
        const std::shared_ptr<IUser> sharer = frame->GetUser(sharerId);
        // Neither a missing user nor one with id 0 is announced.
        if (sharer && sharer->GetId() != 0) {
            wxString name;
            frame->ShowNotice(0, sharer->GetDisplayName(name) + _(" launched screen share"));
        }
    }
}

void AttachScreenShareViewMsgVisitor::OnAction(IMessageArgs* record) {
    // This message is not expected: its arrival is reported through the toolkit's assert handler
    // and has no other effect.
    if (record != nullptr)
        wxOnAssert(kSource, __LINE__, "AttachScreenShareViewMsgVisitor::OnAction", "0",
                   static_cast<const char*>(nullptr));
}

void StopScreenSharingMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    InvalidateUsers();
    if (MiscPanelModel* misc = FindMiscModel(GetMediator())) misc->FlushCommandCache();
}

void DrawScreenShareVideoMsgVisitor::OnAction(IMessageArgs* record) {
    // The picture's copy belongs to the record and goes with it.
    const auto* picture = dynamic_cast<const TAbsMesssageArg<ScreenShareVideoArgs>*>(record);
    if (picture == nullptr) return;
    const ScreenShareVideoCopy& data = std::get<0>(picture->Get());
    // The pointer handed on leads into the record's copy, so the panel has to be done with the
    // picture when the call returns.
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->DrawScreenShareVideoNtf(data.picture, data.length, data.value0, data.value4);
}

void AppShareStatusMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* status = dynamic_cast<const AppShareStatusMsg*>(record);
    if (status == nullptr) return;
    const wxString text = AppShareStatusMsg::GetStatusText(status->GetSecondValue());
    // Status 4 closes the wait window and adds a session line; 0 shows its text and closes the
    // window without a line; any other status changes the text, adds a line and leaves the window
    // up for the next one.
    switch (status->GetSecondValue()) {
        case 4:
            WaitWndEnd(text);
            SessionInfoAddLine(text, 0);
            return;
        case 0:
            WaitWndSetText(text);
            WaitWndEnd(text);
            return;
        default:
            WaitWndSetText(text);
            SessionInfoAddLine(text, 0);
            return;
    }
}

// The engine's table of contents and document pictures are the panel's own business.
void ReloadTocMsgVisitor::OnAction(IMessageArgs* /*record*/) {}
void AppShareGoToTocMsgVisitor::OnAction(IMessageArgs* /*record*/) {}
void AppShareVideoDataMsgVisitor::OnAction(IMessageArgs* /*record*/) {}
void AppShareDeleteTocMsgVisitor::OnAction(IMessageArgs* /*record*/) {}

void AppShareOpenStatusMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* status = dynamic_cast<const TAbsMesssageArg<OpenStatusArgs>*>(record);
    if (status == nullptr) return;
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        frame->OnOpenFileResult(std::get<0>(status->Get()), std::get<1>(status->Get()));
}

void ScreenHolderChangedMsgVisitor::OnAction(IMessageArgs* record) {
    InvalidateUsers();
    const auto* holder = dynamic_cast<const TAbsMesssageArg<IntBoolArgs>*>(record);
    if (holder == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->ScreenHolderChangedNtf(std::get<0>(holder->Get()), std::get<1>(holder->Get()));
}

void EnableStartingAppShareMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* enable = dynamic_cast<const TAbsMesssageArg<BoolArgs>*>(record);
    if (enable == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    MiscPanelModel* misc = FindMiscModel(GetMediator());
    // The frame and the panel are switched together or not at all, so that the two cannot
    // disagree.
    if (frame == nullptr || misc == nullptr) return;
    frame->EnableStartingAppShareNtf(std::get<0>(enable->Get()));
    misc->EnableStartingAppShareNtf(std::get<0>(enable->Get()));
}

void OpenAppShareViewerMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* open = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    if (open == nullptr) return;
    MiscPanelModel* misc = FindMiscModel(GetMediator());
    if (FindFrameModel(GetMediator()) == nullptr || misc == nullptr) return;
    misc->OpenAppShareViewerNtf(std::get<0>(open->Get()));
}

void CloseAppShareviewerMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* close = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    if (close == nullptr) return;
    FrameModel* frame = FindFrameModel(GetMediator());
    MiscPanelModel* misc = FindMiscModel(GetMediator());
    if (frame == nullptr || misc == nullptr) return;
    misc->CloseAppShareViewerNtf(std::get<0>(close->Get()));
    // When the local user presents, the camera parameters are applied again for the current view
    // id, after the panel has been told to close the viewer.
    if (frame->GetSelfId() == frame->GetPresenter()->GetId()) {
        AbsCmdArgs args(10, ConfStateHolder::Instance()->GetViewId());
        ConfCommandDistributor().ApplyUserVideoParams(&args);
    }
}

void ShowAppShareViewerMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* show = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    if (show == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->ShowAppShareViewerNtf(std::get<0>(show->Get()));
}

void CloseSpecifiedShareMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* close = dynamic_cast<const TAbsMesssageArg<U16U16Args>*>(record);
    if (close == nullptr) return;
    ConfUIModelMediator* mediator = GetMediator();
    MiscPanelModel* misc = FindMiscModel(mediator);
    if (misc == nullptr) return;
    // A bit mask of 1, 2 and 4. With 6 the second video is dealt with and the screen share stays
    // as it is. The choice is made on the bits alone, before it is known whether that share is
    // running.
    const unsigned kinds = std::get<1>(close->Get());
    ConfStateHolder* state = ConfStateHolder::Instance();
    const int own = misc->GetSelfId();
    // Only the first kind asked for, in the order application share, second
    // video, screen share.
    if ((kinds & 1u) != 0) {
        // A request cannot close somebody else's share: the state has to say that an application
        // share is on and that its user is the local one.
        if (state->IsAppShareOn() && state->GetAppShareUserId() == own) {
            if (wxEvtHandler* sink = mediator->GetEventSink()) {
                wxCommandEvent event(EVT_FRAME_APP_BAR);
                event.SetInt(2);
                sink->ProcessEvent(event);
            }
        }
    } else if ((kinds & 2u) != 0) {
        if (state->IsSecondVideoOn() && state->IsSecondVideoFlag()) {
            AbsCmdArgs args(14, 0);
            mediator->ForwardToModel(kMiscPanelModelId, &args);
        }
    } else if ((kinds & 4u) != 0) {
        // Both tests are needed: the local state has to be 2 and the stored sharer has to be the
        // local user, since the stored id also changes when another participant starts sharing.
        if (state->m_nLocalScreenShareState == 2 && state->GetScreenShareUserId() == own)
            misc->StopScreenShare();
    }
}

void FullAppShareViewMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* full = dynamic_cast<const TAbsMesssageArg<BoolArgs>*>(record);
    if (full == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->FullAppShareViewNtf(std::get<0>(full->Get()));
}

// The share's encoding size is restored by the frame model's own size changes.
// Nothing to restore on this side: the look-up has no effect, and the message is only taken.
void RestoreShareEncodingSizeMsgVisitor::OnAction(IMessageArgs* /*record*/) {
    (void)FindFrameModel(GetMediator());
}

// ---- Second video -----------------------------------------------------------------------

wxString SecondVideoDurationText(unsigned seconds) {
    // 3725 seconds give 01:02:05. Hours are not folded into days, so 360000 seconds give
    // 100:00:00.
    return wxString::Format("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                            static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
}

namespace {

void NoteSecondVideo(FrameModel* frame, const std::shared_ptr<IUser>& user) {
    // Both arguments may be null; a user with id 0 is treated like no user, and no notice is
    // shown.
    if (frame == nullptr || !user || user->GetId() == 0) return;
    wxString name;
    frame->ShowNotice(0, user->GetDisplayName(name) + _(" launched second video"));
}

}  // namespace

void EnableStartSecondEyeMsgVisitor::OnAction(IMessageArgs* record) {
    // The header's copy belongs to the record and goes with it.
    const auto* start = dynamic_cast<const TAbsMesssageArg<SecondEyeHeaderArgs>*>(record);
    if (start == nullptr || std::get<0>(start->Get()) == nullptr) return;
    const tagSecondEeyHeader& header = *std::get<0>(start->Get());
    const auto duration = static_cast<uint32_t>(header.value16);
    if (MiscPanelModel* misc = FindMiscModel(GetMediator())) {
        // The header's values go over as 4, 20, 8, 12, which is not their order in the record;
        // sorting them by offset would hand the panel the wrong ones.
        misc->EnableStartSecondEyeNtf(header.flag != 0, header.value4, header.value20,
                                      header.value8, header.value12);
        // The header's duration is in milliseconds, the panel gets whole seconds: 3725999 gives
        // 3725 here and 01:02:05 in the text below.
        misc->SetSecondEyeDuration(0, static_cast<int>(duration / 1000));
        misc->SetSecondEyeDurationText(
            SecondVideoDurationText(static_cast<unsigned>(duration / 1000.0)));
    }
    // Here the notice names the local user; OpenSecondEyeViewSideMsgVisitor names the user from
    // its record.
    if (FrameModel* frame = FindFrameModel(GetMediator())) NoteSecondVideo(frame, frame->GetSelf());
}

void OpenSecondEyeViewSideMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* open = dynamic_cast<const TAbsMesssageArg<SecondEyeViewSideArgs>*>(record);
    if (open == nullptr) return;
    const SecondEyeViewSideArgs& v = open->Get();
    const int userId = std::get<0>(v);
    const auto duration = static_cast<int>(std::get<5>(v));
    if (MiscPanelModel* misc = FindMiscModel(GetMediator())) {
        misc->OpenSecondEyeViewSideNtf(userId, std::get<1>(v), std::get<4>(v), std::get<2>(v),
                                       std::get<3>(v));
        misc->SetSecondEyeDuration(0, duration / 1000);
        // The lower bound matters because the text function takes an unsigned value: -1 would turn
        // into 4294967295 seconds.
        misc->SetSecondEyeDurationText(
            SecondVideoDurationText(static_cast<unsigned>(std::max(0, duration / 1000))));
    }
    if (FrameModel* frame = FindFrameModel(GetMediator()))
        NoteSecondVideo(frame, frame->GetUser(userId));
}

void StopSecondEyeViewSideMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* stop = dynamic_cast<const TAbsMesssageArg<IntArgs>*>(record);
    if (stop == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->StopSecondEyeViewSideNtf(std::get<0>(stop->Get()));
}

void RenderSecondEyeVideoMsgVisitor::OnAction(IMessageArgs* record) {
    // The frame and its picture belong to the record and go with it.
    const auto* render = dynamic_cast<const TAbsMesssageArg<SecondEyeVideoArgs>*>(record);
    if (render == nullptr || std::get<0>(render->Get()) == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->RenderSecondEyeVideoNtf(std::get<0>(render->Get()));
}

void SecondEyePlayingProgressMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* progress = dynamic_cast<const TAbsMesssageArg<LongArgs>*>(record);
    if (progress == nullptr) return;
    // Milliseconds again; the cast cuts off the fraction, so 1999 is passed on as second 1.
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->SecondEyePlayingProgressNtf(
            static_cast<int>(static_cast<double>(std::get<0>(progress->Get())) / 1000.0));
}

void SecondEyeAudioMeterMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* meter = dynamic_cast<const TAbsMesssageArg<FloatArgs>*>(record);
    if (meter == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->SecondEyeAudioMeterNtf(std::get<0>(meter->Get()));
}

void SecondEyeSpeakerVolumeMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* volume = dynamic_cast<const TAbsMesssageArg<IntBoolArgs>*>(record);
    if (volume == nullptr) return;
    MiscPanelModel* misc = FindMiscModel(GetMediator());
    if (misc == nullptr) return;
    const int value = std::get<0>(volume->Get());
    misc->SecondEyeSpeakerVolumeNtf(value);
    // The record's flag decides whether the value is also set as the second video's volume; the
    // percentage becomes a fraction, 75 giving 0.75.
    if (std::get<1>(volume->Get())) misc->SetSecondVideoVolume(static_cast<float>(value / 100.0));
}

// ---- Polls and files ------------------------------------------------------------------------

void PollingMsgVisitor::OnAction(IMessageArgs* record) {
    const auto* poll = dynamic_cast<const PollingMsg*>(record);
    if (poll == nullptr) return;
    if (MiscPanelModel* misc = FindMiscModel(GetMediator()))
        misc->ShowPoll(poll->GetValue(), poll->GetSecondValue());
}

void FileTransMsgVistor::OnAction(IMessageArgs* record) {
    MiscPanelModel* misc = FindMiscModel(GetMediator());
    if (misc == nullptr) return;
    // Three record types arrive under this one message id, so the type found by the casts chooses
    // the call; a record of any other type is ignored.
    if (const auto* file = dynamic_cast<const FileTransmissionMsg*>(record)) {
        misc->FileTransNtf(file->GetValue(), file->GetSecondValue(), file->GetFileText(),
                           file->GetThirdValue(), file->GetSecondFileText());
    } else if (const auto* progress = dynamic_cast<const FileTransProgressMsg*>(record)) {
        misc->FileTransProgressNtf(progress->GetValue(), progress->GetSecondValue(),
                                   progress->GetUserId(), progress->GetThirdValue());
    } else if (const auto* cancel = dynamic_cast<const CancelFileTransMsg*>(record)) {
        misc->CancelFileTransNtf(cancel->GetValue(), cancel->GetSecondValue());
    }
}
