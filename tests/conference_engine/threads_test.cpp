// Calls from several client threads while notifications flow on the engine's
// threads. Run under ThreadSanitizer as well as the address sanitizer.

#include <atomic>
#include <map>
#include <thread>

#include "engine_fixture.h"

TEST_F(EngineTest, TwoCallersWhileTwoEngineThreadsDeliver) {
    constexpr int kRounds = 200;
    // 2 to 9 are given and denied the floor, 10 to 17 speak (and take it at their first sound).
    for (uint16_t id = 2; id <= 17; ++id) ASSERT_TRUE(m_engine->Join(id, "P" + std::to_string(id)));
    Enter();
    m_receiver.Clear();

    std::atomic<bool> failed{false};
    // The GUI thread commands, the connection thread asks for the list, and the
    // room's participants speak, all at once.
    std::thread gui([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (m_command->SetSpeaking(2 + i % 8, i % 2) < 0) failed = true;
            if (m_media->SetMicVolume(i % 101) < 0) failed = true;
        }
    });
    std::thread connection([&] {
        for (int i = 0; i < kRounds; ++i) {
            int32_t count = 0;
            if (m_controller->GetUserList(&count, nullptr) < 0) failed = true;
            std::vector<UserRecord> users(static_cast<size_t>(count));
            if (m_controller->GetUserList(&count, users.data()) < 0) failed = true;
            int32_t own = 0;
            if (m_controller->GetOwnId(&own) < 0 || own != 1) failed = true;
        }
    });
    std::thread room([&] {
        for (int i = 0; i < kRounds; ++i)
            for (uint16_t id = 10; id <= 17; ++id)
                if (!m_engine->Speak(id, i % 50)) failed = true;
    });
    gui.join();
    connection.join();
    room.join();
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(failed);

    // Each participant's meters came in the order they were sent.
    std::map<int64_t, std::vector<int64_t>> levels;
    std::set<std::thread::id> threads;
    for (const auto& event : m_receiver.Events()) {
        threads.insert(event.thread);
        if (event.name == "OnAudioMeter") levels[event.values[0]].push_back(event.values[1]);
    }
    ASSERT_EQ(levels.size(), 8u);
    for (const auto& [id, list] : levels) {
        ASSERT_EQ(list.size(), static_cast<size_t>(kRounds)) << id;
        // Meter readings: 4681 is the meter's full scale.
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(list[static_cast<size_t>(i)], i % 50 * 4681 / 100) << id;
    }
    EXPECT_EQ(m_receiver.Count("OnSpeakerChanged"), static_cast<size_t>(kRounds) + 8);
    EXPECT_GE(threads.size(), 2u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(EngineTest, BurstsFromEveryEngineThreadAtOnce) {
    Enter();
    m_receiver.Clear();
    m_engine->Burst(500);
    m_engine->Burst(500);
    ASSERT_TRUE(Idle());
    const size_t threads = static_cast<size_t>(m_engine->Threads().ThreadCount());
    EXPECT_GE(threads, 2u);
    EXPECT_EQ(m_receiver.Count("OnAudioMeter"), 2 * 500 * threads);
    for (uint64_t ran : m_engine->Threads().TasksRunPerThread()) EXPECT_GT(ran, 0u);
}

TEST(EngineReleaseTest, ReleaseWhileNotificationsFlowEndsThemFirst) {
    setenv("V7_ENGINE_SCENARIO", "none", 1);
    RecordingReceiver receiver;
    IConferenceController* controller = CreateConferenceController();
    ASSERT_NE(controller, nullptr);
    auto* engine = conference_engine::SimulationOf(controller);
    IConferenceMedia* media = nullptr;
    IConferenceCommand* command = nullptr;
    IConferenceExtra* fourth = nullptr;
    IConferenceRecorder* recorder = nullptr;
    ASSERT_EQ(controller->Start(&receiver, &media, &command, &fourth, &recorder, 0), 0);
    const auto params = MakeStartParams();
    ASSERT_EQ(controller->StartConference(&params), 0);
    engine->Burst(20000);
    ReleaseConferenceController(controller);
    // Nothing arrives once the release has returned.
    const size_t after = receiver.Size();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(receiver.Size(), after);
}
