/*
 * Gives each test a fresh controller with its simulation, and releases them when the test ends. A
 * test can script the room through m_engine before or after Enter(), which starts the controller,
 * starts the conference and waits until the engine is idle. The callbacks arrive on engine threads
 * and collect in m_receiver, so a test waits with Idle() after its last action and only then reads
 * the recording.
 */
#pragma once
// One engine, started with a recording receiver, as meetingdesk starts it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conference_engine/conference_controller.h"
#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "recording_receiver.h"

inline ConferenceStartParams MakeStartParams(const std::u16string& clientName = u"C1||Local User",
                                             uint8_t moderator = 1) {
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"session-42");
    params.moderator = moderator;
    conference_engine::CopyToArea(params.clientName, clientName);
    conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
    params.port = 7350;
    params.layout = 3;
    // Two 16-bit halves in one word: 640 in the high half and 480 in the low one, which gives
    // 0x028001E0.
    params.captureSize = (640u << 16) | 480u;
    return params;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scenario files stay out of these tests unless a test plays one.
        setenv("V7_ENGINE_SCENARIO", "none", 1);
        m_controller = CreateConferenceController();
        ASSERT_NE(m_controller, nullptr);
        m_engine = conference_engine::SimulationOf(m_controller);
        ASSERT_NE(m_engine, nullptr);
    }
    void TearDown() override {
        // The release comes while m_receiver still exists, since members are destroyed only after
        // TearDown(). If SetUp() failed early the pointer is null, which the release accepts.
        ReleaseConferenceController(m_controller);
        m_controller = nullptr;
    }

    // The controller's start, as the client calls it.
    int32_t StartController() {
        return m_controller->Start(&m_receiver, &m_media, &m_command, &m_fourth, &m_recorder, 0);
    }

    // Start, conference start and the whole start sequence delivered.
    void Enter(const ConferenceStartParams& params = MakeStartParams()) {
        ASSERT_EQ(StartController(), 0);
        ASSERT_EQ(m_controller->StartConference(&params), 0);
        ASSERT_TRUE(m_engine->WaitIdle());
    }

    bool Idle() { return m_engine->WaitIdle(); }

    IConferenceController* m_controller = nullptr;
    conference_engine::SimulatedEngine* m_engine = nullptr;
    RecordingReceiver m_receiver;
    IConferenceMedia* m_media = nullptr;
    IConferenceCommand* m_command = nullptr;
    IConferenceExtra* m_fourth = nullptr;
    IConferenceRecorder* m_recorder = nullptr;
};
