#pragma once
// The main frame's room on the engine stand-in, as the command-socket tests
// enter it: a folder of the run for the frame's socket, the frame's controller
// started and the conference begun with the local user (9, "Local User") as
// host and Alice (21) and Bob (22) in the room; and what that left behind let
// go again, so that the next case starts afresh.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/core/conf_config.h"
#include "frame/main_frame.h"
#include "slide_bridge_test_access.h"
#include "test_temp.h"
#include "logic/conf_state_holder.h"
#include "logic/conf_ui_model_mediator.h"
#include "logic/user_collection.h"

namespace frame_room {

constexpr int kSelf = 9;
constexpr int kAlice = 21;
constexpr int kBob = 22;

// The command socket's path in a folder made by MakeSocketFolder.
inline std::string SocketPath(const std::string& folder) { return folder + "/dravenholtium7"; }

// A new folder of the run named after `prefix`, where frames made from now on
// listen for commands; empty (the case has failed) when it cannot be made.
inline std::string MakeSocketFolder(const std::string& prefix) {
    std::string pattern = v7test::RunTempPath(prefix + "-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no folder " << pattern;
        return std::string();
    }
    CMainFrame::SetCommandSocketPath(SocketPath(pattern));
    return pattern;
}

// Starts the frame's controller and begins the conference, then lets Alice and
// Bob in; the stand-in's engine once it is at rest, or nullptr (the case has
// failed) when a step went wrong.
inline conference_engine::SimulatedEngine* EnterRoom(CMainFrame& frame) {
    if (!frame.StartConferenceController()) {
        ADD_FAILURE() << "the frame's controller does not start";
        return nullptr;
    }
    conference_engine::SimulatedEngine* engine =
        conference_engine::SimulationOf(ConfUIModelMediator::Instance()->GetController());
    if (engine == nullptr) {
        ADD_FAILURE() << "the controller is not the stand-in's";
        return nullptr;
    }
    engine->SetOwnIdForStart(kSelf);
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"session-58");
    conference_engine::CopyToArea(params.clientName, u"C9||Local User");
    conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
    params.layout = 3;
    params.moderator = 1;
    if (ConfUIModelMediator::Instance()->GetController()->StartConference(&params) != 0) {
        ADD_FAILURE() << "the conference does not begin";
        return nullptr;
    }
    if (!engine->Join(kAlice, "Alice") || !engine->Join(kBob, "Bob") || !engine->WaitIdle()) {
        ADD_FAILURE() << "Alice and Bob do not come in";
        return nullptr;
    }
    return engine;
}

// After the frame has gone: the socket path, the slide bridge, the holders of
// the room's state and the socket's folder.
inline void LeaveRoom(const std::string& folder) {
    CMainFrame::SetCommandSocketPath("");
    SlideBridgeTestAccess::SetStandIn(nullptr);
    meetingdesk::ConfigHolder::Release();
    ConfUIModelMediator::Release();
    UserCollectionHolder::Release();
    *ConfStateHolder::Instance() = ConfStateHolder();
    if (!folder.empty()) std::filesystem::remove_all(folder);
}

}  // namespace frame_room
