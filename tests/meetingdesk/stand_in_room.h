#pragma once
// The room on the engine stand-in as the data area's tests enter it: the
// conference's event sink, the two models the mediator hands messages to, the
// controller started and the conference begun with the local user as host and
// presenter; and all of it let go again, so that the next case starts afresh.

#include <gtest/gtest.h>
#include <wx/event.h>

#include <cstring>
#include <memory>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"
#include "logic/view_model.h"

namespace stand_in_room {

// The conference's event sink: its messages go through the visitors, once
// `dispatch` lets them.
class ConfSink : public wxEvtHandler {
public:
    ConfSink() {
        Bind(wxEVT_CONF_MSG_NOTIFICATION, [this](wxConfMsgNotification& e) {
            if (dispatch) ConfUIModelMediator::Instance()->Dispatch(e.GetArgs().get());
        });
    }
    bool dispatch = true;
};

// A model that takes every message and does nothing with it.
struct SilentModel : AbsViewModel {
    void DoCooperation(ICmdArgs* /*args*/) override {}
};

class Room {
public:
    // Registers the models, starts the controller and begins the conference as
    // its host; the stand-in's engine, or nullptr (the case has failed) when a
    // step went wrong.
    conference_engine::SimulatedEngine* Enter() {
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        mediator->RegisterModel(kParticipantListModelId, &list);
        mediator->RegisterModel(kVideoPanelModelId, &video);
        m_registered = true;
        if (!mediator->StartController(&sink)) {
            ADD_FAILURE() << "the controller does not start";
            return nullptr;
        }
        conference_engine::SimulatedEngine* engine =
            conference_engine::SimulationOf(mediator->GetController());
        if (engine == nullptr || !engine->WaitIdle()) {
            ADD_FAILURE() << "the stand-in's engine does not come to rest";
            return nullptr;
        }
        auto params = std::make_unique<ConferenceStartParams>();
        std::memset(params.get(), 0, sizeof(ConferenceStartParams));
        params->moderator = 1;
        params->confMode = 1;
        if (mediator->GetController()->StartConference(params.get()) != 0 || !engine->WaitIdle()) {
            ADD_FAILURE() << "the conference does not begin";
            return nullptr;
        }
        return engine;
    }

    // Lets go of the models, the controller and the room's state.
    void Leave() {
        ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
        if (m_registered) {
            mediator->UnregisterModel(kParticipantListModelId, &list);
            mediator->UnregisterModel(kVideoPanelModelId, &video);
            m_registered = false;
        }
        ConfUIModelMediator::Release();
        UserCollectionHolder::Release();
        meetingdesk::ConfigHolder::Release();
        *ConfStateHolder::Instance() = ConfStateHolder();
    }

    ConfSink sink;
    SilentModel list;
    SilentModel video;

private:
    bool m_registered = false;
};

}  // namespace stand_in_room
