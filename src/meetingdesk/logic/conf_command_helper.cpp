/*
 * Turns a model's request about a participant or the session into an engine call and folds the
 * answer into a bool. Most methods hand a small lambda to WithCommand, which looks up the command
 * interface and runs the lambda only when there is one. Taking the floor away and screen control
 * also consult the video panel model about the users involved before they send. CommandSlot48
 * carries a successful answer on to ShowUserVideo, which works on the media interface instead.
 * Custom messages go to one function shared by all instances, which has to be set before they can
 * succeed.
 */
#include "logic/conf_command_helper.h"

#include <utility>

#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace {

// Looked up again for each command and not kept here; the result can be null, so callers test it
// first.
IConferenceCommand* Command() { return ConfUIModelMediator::Instance()->GetCommand(); }

// The static lives inside the function, so it is built on first use and is empty until
// SetCustomSender fills it.
ConfCommandHelper::CustomSender& Sender() {
    static ConfCommandHelper::CustomSender sender;
    return sender;
}

// Runs the call when the command interface is there.
template <typename Call>
bool WithCommand(Call call) {
    // The null test comes first, so the lambda can use its pointer unchecked. An answer of 0 gives
    // true, -1 gives false, and a missing interface gives false as well.
    IConferenceCommand* command = Command();
    return command != nullptr && call(command) >= 0;
}

}  // namespace

// Replaces the former sender for all instances; passing an empty function switches custom messages
// off again.
void ConfCommandHelper::SetCustomSender(CustomSender sender) { Sender() = std::move(sender); }

bool ConfCommandHelper::CommandSlot1(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->SetHost(id); });
}
bool ConfCommandHelper::CommandSlot2(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->SetCoHost(id); });
}
// Id 0 is turned down before the interface is looked up, whereas CommandSlot1 and CommandSlot2
// pass it on to the engine.
bool ConfCommandHelper::CommandSlot3(int id) {
    if (id == 0) return false;
    return WithCommand([id](IConferenceCommand* c) { return c->SetPresenter(id); });
}
bool ConfCommandHelper::CommandSlot4On(int id) {
    if (id == 0) return false;
    return WithCommand([id](IConferenceCommand* c) { return c->SetSpeaking(id, 1); });
}

// In conference mode 3 this may be two steps: the host first requests the presenter role from the
// user who is losing the floor, then the floor is taken. In other modes only the second step runs.
bool ConfCommandHelper::CommandSlot4Checked(int id) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    // RequestPresenter is called through AbsViewModel, hence the cast. A missing model or one of
    // another type only skips the presenter step; the floor is still taken away.
    auto* model = dynamic_cast<AbsViewModel*>(mediator->GetModel(kVideoPanelModelId));
    if (ConfStateHolder::Instance()->GetConfMode() == 3 && model != nullptr) {
        // The host takes the presenter role before the floor is taken away.
        std::shared_ptr<IUser> self = model->GetSelf();
        // Either user may be unknown to the model, so both pointers are tested before use. The
        // request goes out only if the own user is host and the target, with a non-zero id, is
        // presenter.
        std::shared_ptr<IUser> target = model->GetUser(id);
        if (self && target && self->IsHost() && target->GetId() != 0 && target->IsPresenter()) {
            model->RequestPresenter();
        }
    }
    // Sent whether or not the presenter role was requested, and the return value reflects this
    // call alone.
    return command->SetSpeaking(id, 0) >= 0;
}

bool ConfCommandHelper::CommandSlot5(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->SetParticipant(id); });
}
bool ConfCommandHelper::CommandSlot6(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->SetBoss(id, 1); });
}
bool ConfCommandHelper::CommandSlot8(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->EnableRecordingFor(id, 1); });
}
bool ConfCommandHelper::CommandSlot10(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->InviteToPresent(id, 1); });
}
bool ConfCommandHelper::CommandSlot11() {
    return WithCommand([](IConferenceCommand* c) { return c->AcceptPresenterInvitation(); });
}
bool ConfCommandHelper::CommandSlot13(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->InviteToSpeak(id, 1); });
}
bool ConfCommandHelper::CommandSlot14() {
    return WithCommand([](IConferenceCommand* c) { return c->AcceptSpeakInvitation(); });
}
bool ConfCommandHelper::CommandSlot17(int id) {
    return WithCommand([id](IConferenceCommand* c) { return c->KickOut(id); });
}
bool ConfCommandHelper::CommandSlot21() {
    return WithCommand([](IConferenceCommand* c) { return c->EndLocalAppShare(); });
}

// Needs the model as well as the command interface, because the own user's sharing state decides
// whether there is something to send.
bool ConfCommandHelper::CommandSlot25ForSelf() {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    IViewModel* model = ConfUIModelMediator::Instance()->GetModel(kVideoPanelModelId);
    if (model == nullptr) return false;
    std::shared_ptr<IUser> self = model->GetSelf();
    // Nothing is sent if the own user already has control or shares no screen. False therefore
    // covers these cases as well as a refusal by the engine.
    if (!self || self->HasScreenControl() || !self->IsSharingScreen()) return false;
    return command->SetScreenControl(model->GetSelfId(), 1) >= 0;
}

bool ConfCommandHelper::CommandSlot26On() {
    return WithCommand([](IConferenceCommand* c) { return c->SetShareFollow(1); });
}
bool ConfCommandHelper::CommandSlot26Off() {
    return WithCommand([](IConferenceCommand* c) { return c->SetShareFollow(0); });
}
bool ConfCommandHelper::CommandSlot47(int a, int b) {
    return WithCommand([a, b](IConferenceCommand* c) { return c->SetRemoteAudio(a, b); });
}

bool ConfCommandHelper::CommandSlot48(int id, bool open) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    // The engine is asked before the picture is touched, so a refusal leaves the render window as
    // it was.
    if (command->SetRemoteVideo(id, 0, open ? 1 : 0) < 0) return false;
    ShowUserVideo(id, 0, open);
    return true;
}

bool ConfCommandHelper::CommandSlot66(int id, bool locked) {
    return WithCommand(
        [id, locked](IConferenceCommand* c) { return c->LockUserVideo(id, locked ? 1 : 0); });
}
bool ConfCommandHelper::CommandSlot69(int value) {
    return WithCommand([value](IConferenceCommand* c) { return c->SetMarkerState(value); });
}
// The user id is read inside the lambda, at the moment of sending, so it is the share's current
// owner. The three variants differ in whose id they read and in the kind they pass: 1, 4 or 2.
bool ConfCommandHelper::CommandSlot73Mode1() {
    return WithCommand([](IConferenceCommand* c) {
        return c->AskToCloseShare(ConfStateHolder::Instance()->GetAppShareUserId(), 1);
    });
}
bool ConfCommandHelper::CommandSlot73Mode4() {
    return WithCommand([](IConferenceCommand* c) {
        return c->AskToCloseShare(ConfStateHolder::Instance()->GetScreenShareUserId(), 4);
    });
}
bool ConfCommandHelper::CommandSlot73Mode2() {
    return WithCommand([](IConferenceCommand* c) {
        return c->AskToCloseShare(ConfStateHolder::Instance()->GetSecondVideoUserId(), 2);
    });
}
bool ConfCommandHelper::CommandSlot80(int a, int b) {
    return WithCommand([a, b](IConferenceCommand* c) { return c->CloseSecondVideoFor(a, b); });
}

void ConfCommandHelper::ControllerSlot54() {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (controller != nullptr) controller->StartControllerShare();
}

void ConfCommandHelper::ControllerSlot55() {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (controller != nullptr) controller->StopControllerShare();
}

bool ConfCommandHelper::SendStringList(int id, const wxString& name) {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    // An empty name still reaches the engine, as a null pointer with length 0.
    if (name.empty()) return command->SetUserName(id, nullptr, 0) >= 0;
    // The named buffer keeps the converted bytes alive until the engine call returns. Its length
    // counts bytes, not characters: a three-letter name with one accented letter of two bytes
    // gives 4.
    const wxScopedCharBuffer utf8 = name.utf8_str();
    return command->SetUserName(id, utf8.data(), static_cast<int32_t>(utf8.length())) >= 0;
}

bool ConfCommandHelper::SendCustomMessage(int receiver, int action, int selector) {
    const CustomSender& sender = Sender();
    // The sender is tested first because calling an empty std::function throws.
    return sender && sender(receiver, action, selector);
}

// The request to show is only a wish, narrowed by the model's view of the user, while show ==
// false hides in every branch. Without a model, or for the own user on channel 1 and up, the wish
// is taken as it is.
void ConfCommandHelper::ShowUserVideo(int id, int channel, bool show) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    IConferenceMedia* media = mediator->GetMedia();
    if (media == nullptr) return;
    IViewModel* model = mediator->GetModel(kVideoPanelModelId);
    bool visible = show;
    if (model != nullptr) {
        if (id != model->GetSelfId()) {
            std::shared_ptr<IUser> self = model->GetSelf();
            // A boss skips the checks on other users' video. For anyone else the user must be
            // known, with the video both open and remotely on: open but remotely off means hidden.
            if (!(self && self->IsBoss())) {
                std::shared_ptr<IUser> user = model->GetUser(id);
                visible =
                    show && user && user->IsVideoOpen(channel) && user->IsRemoteVideoOn(channel);
            }
        } else if (channel < 1) {
            // The own first camera also needs local video sending to be on, so the preview goes
            // away when sending stops.
            std::shared_ptr<IUser> self = model->GetSelf();
            visible = show && ConfStateHolder::Instance()->IsVideoSendOn() && self &&
                      self->IsRemoteVideoOn(0);
        }
    }
    if (visible)
        media->ShowRender(channel, id);
    else
        media->HideRender(channel, id);
}
