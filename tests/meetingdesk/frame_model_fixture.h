#pragma once
// What the frame model tests share: the frame's part played by a sink that
// notes what the model sends it, stand-ins for the video and misc panel
// models, a real frame model bound to a recording view, the controller
// started on the engine stand-in with the room entered, and the
// conference's singletons released after each case.

#include <gtest/gtest.h>
#include <wx/event.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "logic/core/conferece_notification_receiver.h"
#include "logic/core/message_args.h"
#include "popup_test_env.h"
#include "recording_frame_view.h"
#include "popups/session_info_wnd.h"
#include "logic/conf_command_distributor.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/frame_model.h"
#include "logic/frame_presentation.h"
#include "logic/user_collection.h"
#include "logic/video_device_use_list.h"

namespace frame_test {

// The controller started with the sink as the frame and the two panel models
// registered; the engine stand-in behind it.
inline conference_engine::SimulatedEngine& StartController(wxEvtHandler* sink, AbsViewModel* misc,
                                                           AbsViewModel* video) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    mediator->RegisterModel(kMiscPanelModelId, misc);
    mediator->RegisterModel(kVideoPanelModelId, video);
    EXPECT_TRUE(mediator->StartController(sink));
    return *conference_engine::SimulationOf(mediator->GetController());
}

// The conference's singletons as a new case finds them: the panel models
// unregistered (a null one is none), the mediator, users and configuration
// released, the state new.
inline void ReleaseConference(AbsViewModel* misc, AbsViewModel* video) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    mediator->UnregisterModel(kMiscPanelModelId, misc);
    mediator->UnregisterModel(kVideoPanelModelId, video);
    ConfUIModelMediator::Release();
    UserCollectionHolder::Release();
    meetingdesk::ConfigHolder::Release();
    *ConfStateHolder::Instance() = ConfStateHolder();
}

// The frame as the mediator's event sink: the lost channels, the app-bar
// events and the menu commands the model sends it, noted; the conference
// messages reach the visitors with dispatch and are dropped without.
class FrameSink : public wxEvtHandler {
public:
    explicit FrameSink(bool dispatch) : m_bDispatch(dispatch) {
        Bind(wxEVT_CONF_MSG_NOTIFICATION, [this](wxConfMsgNotification& event) {
            if (m_bDispatch) ConfUIModelMediator::Instance()->Dispatch(event.GetArgs().get());
        });
        Bind(EVT_CHANNEL_LOST, [this](wxCommandEvent& e) {
            m_lost.push_back(std::to_string(e.GetId()) + " " + std::to_string(e.GetInt()) + " [" +
                             Utf8(e.GetString()) + "]");
        });
        Bind(EVT_FRAME_APP_BAR, [this](wxCommandEvent& e) { m_appBar.push_back(e.GetInt()); });
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { m_menus.push_back(e.GetId()); });
    }
    void Clear() {
        m_lost.clear();
        m_appBar.clear();
        m_menus.clear();
    }
    bool m_bDispatch;
    std::vector<std::string> m_lost;
    std::vector<int> m_appBar;
    std::vector<int> m_menus;
};

// The cooperation commands another model receives.
struct RecordingModel : AbsViewModel {
    void DoCooperation(ICmdArgs* args) override {
        const auto* value = dynamic_cast<const AbsCmdArgs*>(args);
        commands.push_back(std::to_string(args->GetCommand()) +
                           (value ? " " + std::to_string(value->GetValue()) : ""));
    }
    std::vector<std::string> commands;
};

// A frame model bound to the recording view, over the engine stand-in; with
// dispatch the conference messages reach the visitors. A case's own files go
// in RemoveFiles, which runs once the conference is released.
class FrameModelFixture : public popup_test::PopupTest {
protected:
    explicit FrameModelFixture(bool dispatch) : m_sink(dispatch) {}

    void SetUp() override {
        PopupTest::SetUp();
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        m_pLog = new wxSessionInfoWnd(nullptr, nullptr);
        VideoDeviceUseList::Instance()->Clear();
    }
    void TearDown() override {
        m_presentation.Detach(0);
        m_pModel.reset();
        ReleaseConference(&m_misc, &m_video);
        VideoDeviceUseList::Instance()->Clear();
        ConfCommandDistributor::ResetSizeCache();
        RemoveFiles();
        PopupTest::TearDown();
    }
    virtual void RemoveFiles() {}

    // The controller with the frame sink, idle once started.
    conference_engine::SimulatedEngine& StartController() {
        conference_engine::SimulatedEngine& engine =
            frame_test::StartController(&m_sink, &m_misc, &m_video);
        EXPECT_TRUE(engine.WaitIdle());
        return engine;
    }
    // The stand-in's room entered by the local user (host when moderator) in mode.
    static void EnterRoom(conference_engine::SimulatedEngine& engine, bool moderator, int mode) {
        auto params = std::make_unique<ConferenceStartParams>();
        std::memset(params.get(), 0, sizeof(ConferenceStartParams));
        params->moderator = moderator ? 1 : 0;
        params->confMode = static_cast<uint16_t>(mode);
        EXPECT_EQ(ConfUIModelMediator::Instance()->GetController()->StartConference(params.get()),
                  0);
        EXPECT_TRUE(engine.WaitIdle());
    }

    wxSessionInfoWnd* m_pLog = nullptr;
    FrameSink m_sink;
    RecordingModel m_misc;
    RecordingModel m_video;
    RecordingFrameView m_view;
    FramePresentation m_presentation;
    std::unique_ptr<FrameModel> m_pModel;
};

}  // namespace frame_test
