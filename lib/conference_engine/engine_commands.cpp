// The command interface: every command changes the room at once and answers
// after the call has returned, on an engine thread, with the notifications a
// real room sends. A command's notifications travel on the lane of the
// participant they concern, so that one participant's news stays in order.

#include <algorithm>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"

namespace conference_engine {

namespace {

// Counted in UTF-16 units, the unit of SendChat's length argument.
constexpr int32_t kMaxChatCharacters = 4096;
constexpr int32_t kMaxCustomPayload = 8192;
constexpr int32_t kMaxReceivers = 1024;
// Counted in records, not bytes. It applies to mouse and keyboard input alike, and is checked
// before the byte range is computed from the count.
constexpr int32_t kMaxInputRecords = 4096;
// Counted in bytes of UTF-8: 1024 bytes hold 1024 ASCII characters but only 512 that take two
// bytes each.
constexpr int32_t kMaxNameBytes = 1024;

// Has to come before a cast to uint16_t. Without it 65537 would be cut to 1 and the command would
// hit participant 1. In the conditions below, && makes sure User sees only ids that passed.
bool ValidId(int32_t id) { return id > 0 && id <= 0xFFFF; }

}  // namespace

// Journals the call; fails when switched to fail, when the engine has no
// receiver yet, or when the condition does not hold.
#define V7_COMMAND(slot, name, condition, ...)                 \
    bool started_ = false;                                     \
    {                                                          \
        std::lock_guard<std::mutex> lock_(m_room);             \
        started_ = m_state.started;                            \
    }                                                          \
    if (!started_ || Failing(name) || !(condition))            \
        return Note("command", slot, name, {__VA_ARGS__}, -1); \
    Note("command", slot, name, {__VA_ARGS__})

int32_t SimulatedEngine::EndConferenceForAll() {
    // The macro returns from the method on refusal, so the code after it runs only for an accepted
    // command. It tests in the order started, switched to fail, condition, and stops at the first
    // that refuses. m_room is released before the condition is evaluated, and the call is
    // journaled without it.
    V7_COMMAND(0, "EndConferenceForAll", true);
    // Only the notification is sent; the room's records stay as they are. It goes on the session
    // lane because it concerns no single participant. The code 4 differs from the 3 that KickOut
    // sends to the local user.
    Emit(kSessionLane, [](INotificationReceiver& r) { r.OnExitConference(4); });
    return 0;
}

int32_t SimulatedEngine::SetHost(int32_t userId) {
    V7_COMMAND(1, "SetHost", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId);
    uint16_t old = 0;
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        old = HostLocked();
        // The old host is demoted before the new one is promoted, and the order matters when both
        // are the same: the role goes to participant and back to host. The other way round, naming
        // the present host again would leave that user a participant. Both steps share one lock,
        // so no other thread sees the room between them.
        if (UserRecord* previous = FindLocked(old)) previous->role = kRoleParticipant;
        if (UserRecord* user = FindLocked(id)) user->role = kRoleHost;
    }
    // The old host's loss travels on the new host's lane, not on its own. With both messages on
    // one lane, the client hears that the old host stepped down before it hears of the new one.
    if (old != 0 && old != id)
        Emit(id, [old](INotificationReceiver& r) { r.OnModeratorChanged(old, false); });
    Emit(id, [id](INotificationReceiver& r) { r.OnModeratorChanged(id, true); });
    // Lists every record that changed: two ids when the role moved from one user to another, one
    // id when there was no host or the host stays the same.
    EmitStateChanged(
        id, old != 0 && old != id ? std::vector<uint16_t>{old, id} : std::vector<uint16_t>{id});
    return 0;
}

int32_t SimulatedEngine::SetCoHost(int32_t userId) {
    V7_COMMAND(2, "SetCoHost", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The lock was released after the macro's check, so the participant may have left in the
        // meantime. That is why the record is looked up again and tested for null here and in the
        // similar commands below. Nobody else's role is touched, so several co-hosts can stand
        // side by side.
        if (UserRecord* user = FindLocked(id)) user->role = kRoleCoHost;
    }
    EmitStateChanged(id, {id});
    return 0;
}

int32_t SimulatedEngine::SetPresenter(int32_t userId) {
    V7_COMMAND(3, "SetPresenter", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId);
    // RequestPresenter, InviteToPresent and AcceptPresenterInvitation also end in MakePresenter,
    // so the presenter changes by one path whoever starts it.
    MakePresenter(static_cast<uint16_t>(userId));
    return 0;
}

int32_t SimulatedEngine::SetSpeaking(int32_t userId, int32_t on) {
    V7_COMMAND(4, "SetSpeaking", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId,
               on);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) {
            user->speaking = on ? 1 : 0;
            // Cleared for both values of on: refusing the floor answers the request just as
            // granting it does, and the participant no longer counts as asking.
            user->asksToSpeak = 0;
        }
    }
    Emit(id, [id, on](INotificationReceiver& r) { r.OnSpeakerChanged(id, on != 0); });
    EmitStateChanged(id, {id});
    return 0;
}

int32_t SimulatedEngine::SetParticipant(int32_t userId) {
    V7_COMMAND(5, "SetParticipant", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId);
    const auto id = static_cast<uint16_t>(userId);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) {
            user->role = kRoleParticipant;
            // Going back to participant also takes the floor away, under the same lock as the
            // role, so no reader finds the new role with the old speaking flag.
            user->speaking = 0;
        }
        own = m_state.ownId;
    }
    // This notification is for the local user alone. When another participant is demoted, the
    // client learns it from the state change below.
    if (id == own) Emit(id, [](INotificationReceiver& r) { r.OnBecomeParticipant(0); });
    EmitStateChanged(id, {id});
    return 0;
}

int32_t SimulatedEngine::SetBoss(int32_t userId, int32_t on) {
    V7_COMMAND(6, "SetBoss", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId, on);
    MakeBoss(static_cast<uint16_t>(userId), on != 0);
    return 0;
}

int32_t SimulatedEngine::EnableRecordingFor(int32_t userId, int32_t on) {
    V7_COMMAND(8, "EnableRecordingFor", ValidId(userId) && User(static_cast<uint16_t>(userId)),
               userId, on);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) user->recordingEnabled = on ? 1 : 0;
    }
    // Sent without a state change, so a receiver has to follow the recording right through this
    // notification.
    Emit(id, [id, on](INotificationReceiver& r) { r.OnEnableRecording(id, on != 0); });
    return 0;
}

// With on = 0 the call succeeds and changes nothing: requests are granted at once, so there is no
// pending one to withdraw.
int32_t SimulatedEngine::RequestPresenter(int32_t on) {
    V7_COMMAND(9, "RequestPresenter", true, on);
    // The room's host grants every request at once.
    if (on) MakePresenter(Snapshot().ownId);
    return 0;
}

int32_t SimulatedEngine::InviteToPresent(int32_t userId, int32_t on) {
    V7_COMMAND(10, "InviteToPresent", ValidId(userId) && User(static_cast<uint16_t>(userId)),
               userId, on);
    // Simulated participants accept invitations.
    if (on) MakePresenter(static_cast<uint16_t>(userId));
    return 0;
}

int32_t SimulatedEngine::AcceptPresenterInvitation() {
    V7_COMMAND(11, "AcceptPresenterInvitation", true);
    MakePresenter(Snapshot().ownId);
    return 0;
}

int32_t SimulatedEngine::RaiseHand(int32_t up) {
    V7_COMMAND(12, "RaiseHand", true, up);
    Hand(Snapshot().ownId, up != 0);
    return 0;
}

int32_t SimulatedEngine::InviteToSpeak(int32_t userId, int32_t on) {
    V7_COMMAND(13, "InviteToSpeak", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId,
               on);
    // Withdrawing an invitation returns before the room is touched, so a participant who already
    // speaks goes on speaking. SetSpeaking with on = 0 takes the floor away.
    if (!on) return 0;
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) user->speaking = 1;
    }
    Emit(id, [id](INotificationReceiver& r) { r.OnSpeakerChanged(id, true); });
    EmitStateChanged(id, {id});
    return 0;
}

int32_t SimulatedEngine::AcceptSpeakInvitation() {
    // No pending invitation is looked for: once the engine has started, the call gives the local
    // user the floor and clears the user's own request to speak.
    V7_COMMAND(14, "AcceptSpeakInvitation", true);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        own = m_state.ownId;
        if (UserRecord* self = FindLocked(own)) {
            self->speaking = 1;
            self->asksToSpeak = 0;
        }
    }
    Emit(own, [own](INotificationReceiver& r) { r.OnSpeakerChanged(own, true); });
    EmitStateChanged(own, {own});
    return 0;
}

int32_t SimulatedEngine::SendCustomMessage(const CustomMessageOut* message) {
    // The null test comes first because the later terms read through message. A payload of length
    // 0 may have a null pointer, but at least one receiver is required. The macro is not used
    // here, since the journal entry also carries the record's bytes.
    const bool valid = message != nullptr && message->receiverCount > 0 &&
                       message->receiverCount <= kMaxReceivers && message->receivers != nullptr &&
                       message->payloadLength <= kMaxCustomPayload &&
                       (message->payloadLength == 0 || message->payload != nullptr);
    if (!valid || Failing("SendCustomMessage") || !Snapshot().started)
        return Note("command", 15, "SendCustomMessage", {message ? message->kind : -1}, -1,
                    {RecordBytes(message)});
    // Both arrays are copied while the caller's memory is still valid. The journal and the
    // delivered messages work from the copied payload, so neither depends on the caller
    // afterwards.
    std::vector<uint16_t> receivers(message->receivers,
                                    message->receivers + message->receiverCount);
    std::vector<uint8_t> payload(message->payload, message->payload + message->payloadLength);
    Note("command", 15, "SendCustomMessage",
         {message->kind, message->sender, message->receiverCount, message->payloadLength}, 0,
         {RecordBytes(message), payload});
    const uint16_t own = Snapshot().ownId;
    for (uint16_t to : receivers) {
        // The kind that comes back is 1000 lower than the kind sent: a message of kind 1005
        // returns to the local user as 5. Other receivers get a delivered entry with the kind
        // unchanged.
        if (to == own) {
            // Addressed to ourselves: it comes back like any other.
            Custom(message->sender, static_cast<uint16_t>(message->kind - 1000), {});
            continue;
        }
        // Taken anew for each receiver and not once around the loop, so that Custom above runs
        // without m_room held.
        std::lock_guard<std::mutex> lock(m_room);
        m_state.delivered.push_back({"custom", message->sender, to, {}, payload, message->kind});
    }
    return 0;
}

int32_t SimulatedEngine::KickOut(int32_t userId) {
    V7_COMMAND(17, "KickOut", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId);
    const auto id = static_cast<uint16_t>(userId);
    // The local user is not removed from the room but told to leave, with code 3, and the client
    // has to act on it. Any other participant is taken out by Leave.
    if (id == Snapshot().ownId) {
        Emit(id, [](INotificationReceiver& r) { r.OnExitConference(3); });
        return 0;
    }
    Leave(id);
    return 0;
}

int32_t SimulatedEngine::SetLayoutVideo(const LayoutVideoParams* params) {
    // Layouts 1 to 15 are accepted, so 0 and 16 fail. For a null params the journal shows -1 in
    // place of the layout, because there is nothing to read it from.
    if (params == nullptr || params->layout < 1 || params->layout > 15 || Failing("SetLayoutVideo"))
        return Note("command", 19, "SetLayoutVideo", {params ? params->layout : -1}, -1,
                    {RecordBytes(params)});
    Note("command", 19, "SetLayoutVideo",
         {params->layout, params->cellCount, params->kbps, params->fps}, 0, {RecordBytes(params)});
    OrderLayout(params->layout);
    return 0;
}

int32_t SimulatedEngine::EndLocalAppShare() {
    V7_COMMAND(21, "EndLocalAppShare", true);
    const uint16_t own = Snapshot().ownId;
    Emit(own, [own](INotificationReceiver& r) { r.OnCloseAppShareViewer(own); });
    return 0;
}

int32_t SimulatedEngine::SetConfMode(int32_t mode) {
    // Modes 0, 1, 3 and 4 are accepted; 2 and everything outside that set is refused before
    // OrderMode is reached.
    V7_COMMAND(22, "SetConfMode", mode == 0 || mode == 1 || mode == 3 || mode == 4, mode);
    OrderMode(mode);
    return 0;
}

int32_t SimulatedEngine::StartScreenShare(const ScreenShareStruct* description) {
    V7_COMMAND(23, "StartScreenShare", description != nullptr);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        own = m_state.ownId;
        // The sharer also holds control of the shared screen from the start, so both flags are set
        // together; StopScreenShare clears both.
        if (UserRecord* self = FindLocked(own)) {
            self->sharingScreen = 1;
            self->screenControl = 1;
        }
        // The room's other participants are told that the local screen is shown.
        DeliveredMessage shown;
        shown.kind = "screen";
        shown.from = own;
        shown.value = 1;
        m_state.delivered.push_back(shown);
    }
    // The start's result comes back to the sharer as the share's start; for
    // the sharer the flag says that the share runs.
    auto share = std::make_shared<ScreenShareStruct>(*description);
    // The lambda runs after this call has returned, when the caller's description may be gone, so
    // it holds a shared copy. The share's start, the control change and the state change go on one
    // lane and arrive in that order.
    Emit(own,
         [own, share](INotificationReceiver& r) { r.OnStartScreenSharing(*share, own, true); });
    Emit(own, [own](INotificationReceiver& r) { r.OnScreenHolderChanged(own, true); });
    EmitStateChanged(own, {own});
    return 0;
}

int32_t SimulatedEngine::StopScreenShare() {
    // There is no check that a share is running. A stop without a share succeeds, leaves both
    // flags at 0 and sends the same two notifications.
    V7_COMMAND(24, "StopScreenShare", true);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        own = m_state.ownId;
        if (UserRecord* self = FindLocked(own)) {
            self->sharingScreen = 0;
            self->screenControl = 0;
        }
    }
    Emit(own, [own](INotificationReceiver& r) { r.OnScreenHolderChanged(own, false); });
    EmitStateChanged(own, {own});
    return 0;
}

int32_t SimulatedEngine::SetScreenControl(int32_t userId, int32_t on) {
    V7_COMMAND(25, "SetScreenControl", ValidId(userId) && User(static_cast<uint16_t>(userId)),
               userId, on);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) {
            user->screenControl = on ? 1 : 0;
            // The request is settled whichever way the decision went, as with asksToSpeak in
            // SetSpeaking.
            user->asksForControl = 0;
        }
    }
    Emit(id, [id, on](INotificationReceiver& r) { r.OnScreenHolderChanged(id, on != 0); });
    EmitStateChanged(id, {id});
    return 0;
}

// Only journaled: no room state changes and no notification goes out. SetSecondVideoMute,
// SetSecondVideoRepeat, SetShareOwnerMode and SetMarkerState are of the same kind.
int32_t SimulatedEngine::SetShareFollow(int32_t on) {
    V7_COMMAND(26, "SetShareFollow", true, on);
    return 0;
}

// userId names the participant who is asked, and it is only checked and journaled. The flag and
// the notification belong to the local user, who receives the control.
int32_t SimulatedEngine::RequestScreenControl(int32_t userId) {
    V7_COMMAND(27, "RequestScreenControl", ValidId(userId) && User(static_cast<uint16_t>(userId)),
               userId);
    // The sharer grants control to the one who asked.
    const uint16_t own = Snapshot().ownId;
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* self = FindLocked(own)) self->screenControl = 1;
    }
    Emit(own, [own](INotificationReceiver& r) { r.OnScreenHolderChanged(own, true); });
    return 0;
}

int32_t SimulatedEngine::StartSecondVideo(const SecondVideoStartParams* params) {
    // Only kind 1 is accepted. The null test stands first because the kind is read through params.
    if (params == nullptr || params->kind != 1 || Failing("StartSecondVideo") ||
        !Snapshot().started)
        return Note("command", 28, "StartSecondVideo", {}, -1, {RecordBytes(params)});
    Note("command", 28, "StartSecondVideo",
         {params->width, params->height, params->kbps, params->fps}, 0, {RecordBytes(params)});
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.secondVideoOn = true;
        // Index 1 is the second video's place in the record; ReportDeviceState keeps the camera's
        // presence at index 0.
        if (UserRecord* self = FindLocked(m_state.ownId)) self->videoPresent[1] = 1;
    }
    // The header lives as long as the queued notification that holds it. The receiver gets a bare
    // pointer, so it has to copy the values if it wants them after its method returns.
    auto header = std::make_shared<tagSecondEeyHeader>();
    header->flag = 1;
    header->value4 = params->width;
    header->value8 = params->height;
    header->value12 = params->kbps;
    header->value16 = params->fps;
    const uint16_t own = Snapshot().ownId;
    Emit(own, [header](INotificationReceiver& r) { r.OnEnableStartSecondEye(header.get()); });
    return 0;
}

int32_t SimulatedEngine::SetScreenShareVideoSize(const uint32_t* size, int32_t kbps, int32_t fps) {
    // The macro also evaluates the journal arguments when it refuses the call, so size has to be
    // tested again before it is read. For a null pointer the -1 takes the unsigned type of the
    // other branch and becomes 4294967295.
    V7_COMMAND(30, "SetScreenShareVideoSize", size != nullptr, size ? *size : -1, kbps, fps);
    return 0;
}

int32_t SimulatedEngine::SetSecondVideoPlaying(int32_t on) {
    V7_COMMAND(31, "SetSecondVideoPlaying", true, on);
    Emit(Snapshot().ownId, [](INotificationReceiver& r) { r.OnSecondEyePlayingProgress(0); });
    return 0;
}

int32_t SimulatedEngine::StopSecondVideo() {
    V7_COMMAND(32, "StopSecondVideo", true);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.secondVideoOn = false;
        own = m_state.ownId;
    }
    Emit(own, [own](INotificationReceiver& r) { r.OnStopSecondEyeViewSide(own); });
    return 0;
}

int32_t SimulatedEngine::SetSecondVideoMute(int32_t on) {
    V7_COMMAND(33, "SetSecondVideoMute", true, on);
    return 0;
}

int32_t SimulatedEngine::SetSecondVideoRepeat(int32_t on) {
    V7_COMMAND(34, "SetSecondVideoRepeat", true, on);
    return 0;
}

int32_t SimulatedEngine::StartSecondVideoFile() {
    V7_COMMAND(35, "StartSecondVideoFile", true);
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.secondVideoOn = true;
    }
    Emit(Snapshot().ownId, [](INotificationReceiver& r) { r.OnSecondEyePlayingProgress(0); });
    return 0;
}

int32_t SimulatedEngine::SeekSecondVideo(float position) {
    // Only the lower bound is checked. The journal gets whole thousandths with the rest cut off,
    // so position 0.25 is written as 250.
    V7_COMMAND(36, "SeekSecondVideo", position >= 0.0f, static_cast<int64_t>(position * 1000));
    return 0;
}

// Journaled in thousandths. The engine does not echo the volume: the client
// sets it in answer to the volume notification.
int32_t SimulatedEngine::SetSecondVideoVolume(float volume, int32_t own) {
    // Both ends, 0 and 1, are allowed. Adding 0.5 before the cast rounds to the nearest
    // thousandth: 0.3336 gives 334, where the plain cast in SeekSecondVideo would give 333.
    V7_COMMAND(37, "SetSecondVideoVolume", volume >= 0.0f && volume <= 1.0f,
               static_cast<int64_t>(volume * 1000 + 0.5f), own);
    return 0;
}

int32_t SimulatedEngine::SendChat(int32_t userId, const char16_t* text, int32_t length) {
    // ValidId is not used because 0 is accepted as the receiver here. -1 and 65536 are still
    // refused, so the later cast to uint16_t keeps the value. Whether the receiver is in the room
    // is not asked.
    const bool valid = userId >= 0 && userId <= 0xFFFF && text != nullptr && length > 0 &&
                       length <= kMaxChatCharacters;
    if (!valid || Failing("SendChat") || !Snapshot().started)
        return Note("command", 38, "SendChat", {userId, length}, -1);
    // Built from the given length, so the text may lack a terminator, and a zero inside it does
    // not cut it short.
    std::u16string copy(text, static_cast<size_t>(length));
    Note("command", 38, "SendChat", {userId, length}, 0, {}, {copy});
    // Held until the method returns, since the message is added as the last step. The sender gets
    // no notification for a chat text.
    std::lock_guard<std::mutex> lock(m_room);
    m_state.delivered.push_back(
        {"chat", m_state.ownId, static_cast<uint16_t>(userId), copy, {}, 0});
    return 0;
}

int32_t SimulatedEngine::ReportDeviceState(int32_t audioStarted, int32_t videoStarted,
                                           int32_t unused) {
    V7_COMMAND(42, "ReportDeviceState", true, audioStarted, videoStarted, unused);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        own = m_state.ownId;
        if (UserRecord* self = FindLocked(own)) {
            // Records whether the devices run, in the "present" fields. SetLocalAudio and
            // SetLocalVideo write the "open" fields, so a device can be present while its channel
            // is closed.
            self->audioPresent[0] = audioStarted ? 1 : 0;
            self->videoPresent[0] = videoStarted ? 1 : 0;
        }
    }
    EmitStateChanged(own, {own});
    return 0;
}

int32_t SimulatedEngine::SetLocalAudio(int32_t on, int32_t unused) {
    V7_COMMAND(44, "SetLocalAudio", true, on, unused);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        own = m_state.ownId;
        // The room's own flag and the local participant's record describe the same switch and are
        // changed under one lock, so a reader never finds them apart by this call.
        m_state.localAudio = on != 0;
        if (UserRecord* self = FindLocked(own)) self->audioOpen[0] = on ? 1 : 0;
    }
    Emit(own, [own, on](INotificationReceiver& r) { r.OnLocalAudio(own, on != 0); });
    return 0;
}

int32_t SimulatedEngine::SetLocalVideo(int32_t channel, int32_t on, int32_t unused) {
    // channel is used below as an array index, so this check also keeps the access in range.
    // Admitting a third channel would need larger arrays in the record.
    V7_COMMAND(46, "SetLocalVideo", channel == 0 || channel == 1, channel, on, unused);
    uint16_t own = 0;
    {
        std::lock_guard<std::mutex> lock(m_room);
        own = m_state.ownId;
        m_state.localVideo = on != 0;
        if (UserRecord* self = FindLocked(own)) self->videoOpen[channel] = on ? 1 : 0;
    }
    const auto ch = static_cast<uint16_t>(channel);
    Emit(own, [own, ch, on](INotificationReceiver& r) { r.OnLocalVideo(own, ch, on != 0); });
    return 0;
}

int32_t SimulatedEngine::SetRemoteAudio(int32_t userId, int32_t on) {
    V7_COMMAND(47, "SetRemoteAudio", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId,
               on);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) user->remoteAudioOn[0] = on ? 1 : 0;
    }
    // Sound has no channel argument: the record's index 0 and the channel 0 in the notification
    // are fixed and belong together.
    Emit(id, [id, on](INotificationReceiver& r) { r.OnRemoteAudio(id, 0, on != 0); });
    return 0;
}

int32_t SimulatedEngine::SetRemoteVideo(int32_t userId, int32_t channel, int32_t on) {
    V7_COMMAND(
        48, "SetRemoteVideo",
        ValidId(userId) && User(static_cast<uint16_t>(userId)) && (channel == 0 || channel == 1),
        userId, channel, on);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) user->remoteVideoOn[channel] = on ? 1 : 0;
    }
    const auto ch = static_cast<uint16_t>(channel);
    Emit(id, [id, ch, on](INotificationReceiver& r) { r.OnRemoteVideo(id, ch, on != 0); });
    return 0;
}

int32_t SimulatedEngine::OpenVideoChannel(int32_t userId, int32_t channel, int32_t on) {
    V7_COMMAND(
        50, "OpenVideoChannel",
        ValidId(userId) && User(static_cast<uint16_t>(userId)) && (channel == 0 || channel == 1),
        userId, channel, on);
    const auto id = static_cast<uint16_t>(userId);
    const auto ch = static_cast<uint16_t>(channel);
    {
        std::lock_guard<std::mutex> lock(m_room);
        // Shares its flag with SetRemoteVideo, so the later of the two calls decides. The value of
        // on then chooses between two different notifications and is not passed along as a flag.
        if (UserRecord* user = FindLocked(id)) user->remoteVideoOn[channel] = on ? 1 : 0;
    }
    if (on)
        Emit(id, [id, ch](INotificationReceiver& r) { r.OnOpenVideoChannel(id, ch); });
    else
        Emit(id, [id, ch](INotificationReceiver& r) { r.OnCloseVideoChannel(id, ch); });
    return 0;
}

int32_t SimulatedEngine::EnableSessionAudio(int32_t on) {
    V7_COMMAND(53, "EnableSessionAudio", true, on);
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.sessionAudio = on != 0;
    }
    // The switch concerns the whole conference and no single participant, so it goes on the
    // session lane, as EnableSessionVideo and SetAttention do.
    Emit(kSessionLane, [on](INotificationReceiver& r) { r.OnEnableSessionAudio(on != 0); });
    return 0;
}

int32_t SimulatedEngine::EnableSessionVideo(int32_t on) {
    V7_COMMAND(54, "EnableSessionVideo", true, on);
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.sessionVideo = on != 0;
    }
    Emit(kSessionLane, [on](INotificationReceiver& r) { r.OnEnableSessionVideo(on != 0); });
    return 0;
}

int32_t SimulatedEngine::RefreshPoll(int32_t pollId) {
    // Poll 0 is allowed, unlike user id 0. The upper bound makes sure that the cast to uint16_t
    // below keeps the number.
    V7_COMMAND(58, "RefreshPoll", pollId >= 0 && pollId <= 0xFFFF, pollId);
    const uint16_t own = Snapshot().ownId;
    const auto poll = static_cast<uint16_t>(pollId);
    Emit(own, [own, poll](INotificationReceiver& r) { r.OnPolling(own, poll); });
    return 0;
}

int32_t SimulatedEngine::OfferFile(int32_t userId, const char16_t* fileName, int32_t value,
                                   const char16_t* url, int32_t receiverCount,
                                   const uint16_t* receivers) {
    // An offer without receivers is valid, and receivers may then be null; a positive count needs
    // the array. userId is journaled but not checked, as the files go to the ids in receivers.
    const bool valid = fileName != nullptr && receiverCount >= 0 &&
                       receiverCount <= kMaxReceivers &&
                       (receiverCount == 0 || receivers != nullptr);
    if (!valid || Failing("OfferFile") || !Snapshot().started)
        return Note("command", 59, "OfferFile", {userId, value, receiverCount}, -1);
    const std::u16string name(fileName, std::char_traits<char16_t>::length(fileName));
    const std::u16string link =
        url ? std::u16string(url, std::char_traits<char16_t>::length(url)) : std::u16string();
    Note("command", 59, "OfferFile", {userId, value, receiverCount}, 0, {}, {name, link});
    int fileId = 0;
    std::vector<uint16_t> to(receivers, receivers + receiverCount);
    {
        std::lock_guard<std::mutex> lock(m_room);
        // The number is drawn and the entries are added under one lock, so two offers made at the
        // same time cannot share an id. A refused offer returns earlier and uses up no number.
        fileId = m_nextFileId++;
        for (uint16_t id : to)
            m_state.delivered.push_back({"file", m_state.ownId, id, name, {}, fileId});
    }
    // Each receiver takes the file; the progress reaches the sender.
    for (uint16_t id : to)
        Emit(id,
             [id, fileId](INotificationReceiver& r) { r.OnFileTransProgress(id, fileId, 100); });
    return fileId;
}

int32_t SimulatedEngine::AnswerFileOffer(int32_t userId, int32_t fileId, int32_t accept) {
    // Only the range of the id is checked, not whether that participant is in the room. Accepting
    // reports 100 at once, with no steps in between; refusing sends the same notification as
    // CancelFileTransfer.
    V7_COMMAND(60, "AnswerFileOffer", ValidId(userId), userId, fileId, accept);
    const auto id = static_cast<uint16_t>(userId);
    if (accept)
        Emit(id,
             [id, fileId](INotificationReceiver& r) { r.OnFileTransProgress(id, fileId, 100); });
    else
        Emit(id, [id, fileId](INotificationReceiver& r) { r.OnCancelFileTrans(id, fileId); });
    return 0;
}

int32_t SimulatedEngine::CancelFileTransfer(int32_t userId, int32_t fileId) {
    V7_COMMAND(61, "CancelFileTransfer", ValidId(userId), userId, fileId);
    const auto id = static_cast<uint16_t>(userId);
    Emit(id, [id, fileId](INotificationReceiver& r) { r.OnCancelFileTrans(id, fileId); });
    return 0;
}

int32_t SimulatedEngine::SetAttention(int32_t on) {
    V7_COMMAND(64, "SetAttention", true, on);
    {
        std::lock_guard<std::mutex> lock(m_room);
        m_state.attention = on != 0;
    }
    Emit(kSessionLane, [on](INotificationReceiver& r) { r.OnAttention(on != 0); });
    return 0;
}

int32_t SimulatedEngine::SetShareOwnerMode(int32_t mode) {
    V7_COMMAND(65, "SetShareOwnerMode", true, mode);
    return 0;
}

int32_t SimulatedEngine::LockUserVideo(int32_t userId, int32_t locked) {
    V7_COMMAND(66, "LockUserVideo", ValidId(userId) && User(static_cast<uint16_t>(userId)), userId,
               locked);
    const auto id = static_cast<uint16_t>(userId);
    {
        std::lock_guard<std::mutex> lock(m_room);
        if (UserRecord* user = FindLocked(id)) user->videoLocked = locked ? 1 : 0;
    }
    Emit(id, [userId, locked](INotificationReceiver& r) { r.OnLockUser(userId, locked != 0); });
    return 0;
}

int32_t SimulatedEngine::SendRemoteMouse(int32_t userId, const tag_MouseMsg* records,
                                         int32_t count) {
    // A count of 0 is refused as well, so an accepted call carries at least one record.
    if (records == nullptr || count <= 0 || count > kMaxInputRecords || !ValidId(userId) ||
        Failing("SendRemoteMouse"))
        return Note("command", 67, "SendRemoteMouse", {userId, count}, -1);
    // The records are kept as raw bytes, and their count becomes the delivered message's value. A
    // reader can split the bytes again by dividing their number by the count.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(records),
                               reinterpret_cast<const uint8_t*>(records + count));
    Note("command", 67, "SendRemoteMouse", {userId, count}, 0, {bytes});
    std::lock_guard<std::mutex> lock(m_room);
    m_state.delivered.push_back(
        {"mouse", m_state.ownId, static_cast<uint16_t>(userId), {}, bytes, count});
    return 0;
}

int32_t SimulatedEngine::SendRemoteKeys(int32_t userId, const tag_KeyboardMsg* records,
                                        int32_t count) {
    if (records == nullptr || count <= 0 || count > kMaxInputRecords || !ValidId(userId) ||
        Failing("SendRemoteKeys"))
        return Note("command", 68, "SendRemoteKeys", {userId, count}, -1);
    // Same path as in SendRemoteMouse; the delivered message's kind, "keys" in place of "mouse",
    // tells a reader which record type the bytes hold.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(records),
                               reinterpret_cast<const uint8_t*>(records + count));
    Note("command", 68, "SendRemoteKeys", {userId, count}, 0, {bytes});
    std::lock_guard<std::mutex> lock(m_room);
    m_state.delivered.push_back(
        {"keys", m_state.ownId, static_cast<uint16_t>(userId), {}, bytes, count});
    return 0;
}

int32_t SimulatedEngine::SetMarkerState(int32_t value) {
    V7_COMMAND(69, "SetMarkerState", true, value);
    return 0;
}

int32_t SimulatedEngine::SetCaptureSize(int32_t packedSize) {
    // The width's top bit is the sign bit of the packed number, so a width of 32768 or more makes
    // it negative and is refused here. 83886800 passes and is split into 1280 and 720.
    V7_COMMAND(70, "SetCaptureSize", packedSize > 0, packedSize);
    // Command packing: width in the high half, height in the low half.
    const _Video_Size_Tag size{static_cast<uint16_t>(static_cast<uint32_t>(packedSize) >> 16),
                               static_cast<uint16_t>(packedSize & 0xFFFF)};
    Emit(Snapshot().ownId,
         [size](INotificationReceiver& r) { r.OnLocalVideoSizeChanged(0, size); });
    return 0;
}

int32_t SimulatedEngine::OpenAppShare() {
    V7_COMMAND(71, "OpenAppShare", true);
    const uint16_t own = Snapshot().ownId;
    // Both states are sent in one go. They share the local user's lane, so the client sees status
    // 1 before status 4.
    Emit(own, [own](INotificationReceiver& r) { r.OnAppShareStatus(1, own); });
    Emit(own, [own](INotificationReceiver& r) { r.OnAppShareStatus(4, own); });
    return 0;
}

int32_t SimulatedEngine::CloseAppShare() {
    V7_COMMAND(72, "CloseAppShare", true);
    const uint16_t own = Snapshot().ownId;
    // The same notification as from EndLocalAppShare, so a receiver cannot tell from it which of
    // the two commands was given.
    Emit(own, [own](INotificationReceiver& r) { r.OnCloseAppShareViewer(own); });
    return 0;
}

int32_t SimulatedEngine::AskToCloseShare(int32_t userId, int32_t kind) {
    // Kinds 1 to 4 are accepted. The request changes no record, so what follows from it is up to
    // the receiver of the notification.
    V7_COMMAND(73, "AskToCloseShare", ValidId(userId) && kind >= 1 && kind <= 4, userId, kind);
    const auto id = static_cast<uint16_t>(userId);
    const auto k = static_cast<uint16_t>(kind);
    // The participant obliges.
    Emit(id, [id, k](INotificationReceiver& r) { r.OnCloseSpecifiedShare(id, k); });
    return 0;
}

int32_t SimulatedEngine::SetUserName(int32_t userId, const char* utf8, int32_t length) {
    // Refuses a negative length before it is cast to size_t, where -1 would turn into a huge
    // number. A null utf8 is allowed only together with length 0.
    const bool valid = ValidId(userId) && User(static_cast<uint16_t>(userId)) && length >= 0 &&
                       length <= kMaxNameBytes && (length == 0 || utf8 != nullptr);
    if (!valid || Failing("SetUserName") || !Snapshot().started)
        return Note("command", 74, "SetUserName", {userId, length}, -1);
    const std::string name =
        length > 0 ? std::string(utf8, static_cast<size_t>(length)) : std::string();
    Note("command", 74, "SetUserName", {userId, length}, 0, {}, {FromUtf8(name)});
    // An empty name means going back to the original one. That path only notifies and returns, so
    // Rename never receives an empty name from here.
    if (name.empty()) {
        const auto id = static_cast<uint16_t>(userId);
        Emit(id, [id](INotificationReceiver& r) { r.OnRestoreOriginalUserName(id); });
        return 0;
    }
    Rename(static_cast<uint16_t>(userId), name);
    return 0;
}

int32_t SimulatedEngine::ShowNameTags(int32_t on, int32_t a, int32_t b, int32_t c) {
    V7_COMMAND(75, "ShowNameTags", true, on, a, b, c);
    std::lock_guard<std::mutex> lock(m_room);
    m_state.nameTagsOn = on != 0;
    // A success that is not 0. Callers have to test for 0 or more; a comparison with 0 would take
    // this result for a failure.
    return 1;
}

int32_t SimulatedEngine::SetSecondVideoHost(int32_t userId, int32_t on) {
    V7_COMMAND(77, "SetSecondVideoHost", ValidId(userId), userId, on);
    return 0;
}

int32_t SimulatedEngine::SetViewOrder(const ParticipantViewOrder* order) {
    if (order == nullptr || Failing("SetViewOrder"))
        return Note("command", 79, "SetViewOrder", {}, -1);
    // Hands back what Note returns for result 0, where the other commands here return a value of
    // their own on success.
    return Note("command", 79, "SetViewOrder", {order->a, order->b, order->userId, order->c}, 0,
                {RecordBytes(order)});
}

int32_t SimulatedEngine::CloseSecondVideoFor(int32_t userId, int32_t unused) {
    V7_COMMAND(80, "CloseSecondVideoFor", ValidId(userId), userId, unused);
    // ValidId has made the cast harmless: the lane gets the same id as the notification.
    // m_state.secondVideoOn is left alone, as it follows the local user's second video, which
    // StopSecondVideo ends.
    Emit(static_cast<uint16_t>(userId),
         [userId](INotificationReceiver& r) { r.OnStopSecondEyeViewSide(userId); });
    return 0;
}

}  // namespace conference_engine
