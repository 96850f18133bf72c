#include "logic/view_model.h"

#include <wx/debug.h>
#include <wx/intl.h>

#include "popups/session_log.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"

namespace {

IConferenceCommand* Command() { return ConfUIModelMediator::Instance()->GetCommand(); }

void ReportError(const wxString& text) { SessionInfoError("%s", text.utf8_str().data()); }

}  // namespace

int AbsViewModel::GetSelfId() {
    IConferenceController* controller = ConfUIModelMediator::Instance()->GetController();
    if (controller == nullptr) return 0;
    int32_t id = 0;
    controller->GetOwnId(&id);
    return id & 0xFFFF;
}

std::shared_ptr<IUser> AbsViewModel::GetSelf() { return UserCollection::Instance()->GetSelf(); }
std::shared_ptr<IUser> AbsViewModel::GetUser(int userId) {
    return UserCollection::Instance()->GetUserById(userId);
}
std::shared_ptr<IUser> AbsViewModel::GetPresenter() {
    return UserCollection::Instance()->GetPresenter();
}
std::shared_ptr<IUser> AbsViewModel::GetHost() { return UserCollection::Instance()->GetHost(); }
std::shared_ptr<IUser> AbsViewModel::GetBoss() { return UserCollection::Instance()->GetBoss(); }
std::shared_ptr<IUser> AbsViewModel::GetUserByName(const wxString& name) {
    return UserCollection::Instance()->GetUserByName(name);
}

void AbsViewModel::GetAllUsers(std::vector<IUser*>& users) {
    UserCollection::Instance()->GetAllUsers(users);
}

bool AbsViewModel::RefreshUsers(std::vector<IUser*>& users) {
    // The old users go in every case: without participants the caller must
    // not go on showing the ones it had as current.
    UserPtrVector::DeleteAll(users);
    if (UserCollection::Instance()->GetUserCount() == 0) return false;
    UserCollection::Instance()->GetAllUsers(users);
    return !users.empty();
}

bool AbsViewModel::SendHand(bool up) {
    IConferenceCommand* command = Command();
    if (command == nullptr || command->RaiseHand(up ? 1 : 0) < 0) return false;
    ConfStateHolder::Instance()->m_nHandUpState = 1;
    return true;
}

bool AbsViewModel::RaiseHand() { return SendHand(true); }
bool AbsViewModel::LowerHand() { return SendHand(false); }

bool AbsViewModel::RequestPresenter() {
    IConferenceCommand* command = Command();
    return command != nullptr && command->RequestPresenter(1) >= 0;
}

bool AbsViewModel::TakeHostControl() {
    IConferenceCommand* command = Command();
    if (command == nullptr) return false;
    if (command->SetHost(GetSelfId()) >= 0) return true;
    ReportError(_("Failed to take host control"));
    return false;
}

void AbsViewModel::UpdateButtonState(int /*index*/, int /*state*/) {
    wxFAIL_COND_MSG_AT(0, "", __FILE__, __LINE__, "AbsViewModel::UpdateButtonState");
}

bool AbsViewModel::EnableVideoSession(bool on) {
    IConferenceCommand* command = Command();
    if (command == nullptr || !GetSelf()->IsHost()) return false;
    if (command->EnableSessionVideo(on ? 1 : 0) >= 0) {
        ConfStateHolder::Instance()->m_bSessionVideoEnabled = on;
        return true;
    }
    ReportError(on ? _("Failed to enable video session") : _("Failed to disable video session"));
    return false;
}

bool AbsViewModel::EnableAudioSession(bool on) {
    IConferenceCommand* command = Command();
    if (command == nullptr || !GetSelf()->IsHost()) return false;
    if (command->EnableSessionAudio(on ? 1 : 0) >= 0) {
        ConfStateHolder::Instance()->m_bSessionAudioEnabled = on;
        return true;
    }
    ReportError(on ? _("Failed to enable audio session") : _("Failed to disable audio session"));
    return false;
}

unsigned AbsViewModel::GetUserCount() { return UserCollection::Instance()->GetUserCount(); }

int AbsViewModel::GetSpeakingUserCount() { return UserCollection::Instance()->CountSpeakers(); }

wxString GetConfModeName(int mode) {
    switch (mode) {
        case 0:
            return _("Host Control");
        case 1:
            return _("Interactive");
        case 3:
            return _("Boss/Secretary");
        case 4:
            return _("Video Conference");
        default:
            return _("Default");
    }
}

void CooperationCommandStore::Run(ICmdArgs* args) const {
    if (args == nullptr) return;
    const auto found = m_commands.find(args->GetCommand());
    if (found != m_commands.end()) found->second->Execute(args);
}
