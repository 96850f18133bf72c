#pragma once
// What the participant list tests share: participants made from engine
// records, owned by the fixture, and a stand-in frame model whose local user
// the list asks whether it is the boss.

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

#include "conference_engine/conference_controller.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace participant_list_test {

// The states of one participant's record (channel 0).
struct UserState {
    int role = kRoleThree;
    bool boss = false;
    bool speaking = false;
    bool requesting = false;
    bool presenter = false;
    bool hasAudio = false;
    bool audioOpen = false;
    bool audioOn = false;
    bool hasVideo = false;
    bool videoOpen = false;
    bool videoOn = false;
};

inline std::unique_ptr<UserImp> MakeUser(int id, const wxString& name,
                                         const UserState& state = {}) {
    UserImp user;
    UserRecord& record = *user.Record();
    record.id = static_cast<uint16_t>(id);
    record.role = static_cast<uint16_t>(state.role);
    record.boss = state.boss;
    record.speaking = state.speaking;
    record.asksToSpeak = state.requesting;
    record.presenter = state.presenter;
    record.audioPresent[0] = state.hasAudio;
    record.audioOpen[0] = state.audioOpen;
    record.remoteAudioOn[0] = state.audioOn;
    record.videoPresent[0] = state.hasVideo;
    record.videoOpen[0] = state.videoOpen;
    record.remoteVideoOn[0] = state.videoOn;
    const std::wstring wide =
        (wxT("client") + wxString::Format(wxT("%d"), id) + wxT("||") + name).ToStdWstring();
    size_t i = 0;
    for (; i < wide.size() && i + 1 < std::size(record.name); ++i)
        record.name[i] = static_cast<char16_t>(wide[i]);
    record.name[i] = 0;
    return std::make_unique<UserImp>(user);
}

// Participants that the test owns and the plain list the controls are given.
struct UserList {
    std::vector<std::unique_ptr<UserImp>> owned;
    std::vector<IUser*> list;
    IUser* Add(int id, const wxString& name, const UserState& state = {}) {
        owned.push_back(MakeUser(id, name, state));
        list.push_back(owned.back().get());
        return list.back();
    }
};

// The frame model as the list sees it: only its local user.
struct SelfModel : AbsViewModel {
    std::shared_ptr<IUser> self;
    std::shared_ptr<IUser> GetSelf() override { return self; }
};

// Registers the stand-in as the frame model for the test's life and resets
// the conference state at both ends.
class FrameModelScope {
public:
    FrameModelScope() {
        *ConfStateHolder::Instance() = ConfStateHolder();
        ConfUIModelMediator::Instance()->RegisterModel(kFrameModelId, &model);
    }
    ~FrameModelScope() {
        ConfUIModelMediator::Instance()->UnregisterModel(kFrameModelId, &model);
        *ConfStateHolder::Instance() = ConfStateHolder();
    }
    void SetSelfBoss(bool boss) {
        UserState state;
        state.boss = boss;
        model.self = MakeUser(1, wxT("me"), state);
    }
    SelfModel model;
};

}  // namespace participant_list_test
