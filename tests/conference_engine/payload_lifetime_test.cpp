// Pointers handed to a callback are the engine's, and valid only during it.

#include "engine_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define V7_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define V7_HAS_ASAN 1
#endif
#endif

namespace {

// A receiver that wrongly keeps the chat text's pointer for later.
class KeepingReceiver : public RecordingReceiver {
public:
    void OnChat(uint16_t sender, uint16_t kind, const char16_t* text, uint16_t length) override {
        RecordingReceiver::OnChat(sender, kind, text, length);
        kept.store(text);
    }
    std::atomic<const char16_t*> kept{nullptr};
};

// Reads a kept chat text after its callback has returned.
// Only the address-sanitized build runs it (the others cannot see the fault).
[[maybe_unused]] int ReadKeptText() {
    KeepingReceiver receiver;
    IConferenceController* controller = CreateConferenceController();
    auto* engine = conference_engine::SimulationOf(controller);
    IConferenceMedia* media = nullptr;
    IConferenceCommand* command = nullptr;
    IConferenceExtra* fourth = nullptr;
    IConferenceRecorder* recorder = nullptr;
    controller->Start(&receiver, &media, &command, &fourth, &recorder, 0);
    const auto params = MakeStartParams();
    controller->StartConference(&params);
    engine->Join(5, "Ada");
    engine->Chat(5, u"a text long enough to live on the heap");
    engine->WaitIdle();
    const char16_t* kept = receiver.kept.load();
    const int first = kept != nullptr ? kept[0] : -1;  // after the callback: freed
    ReleaseConferenceController(controller);
    return first;
}

}  // namespace

TEST_F(EngineTest, TextsAreValidDuringTheirCallback) {
    ASSERT_TRUE(m_engine->Join(5, "Ada"));
    Enter();
    ASSERT_TRUE(m_engine->Chat(5, u"während des Aufrufs"));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_receiver.Named("OnChat").at(0).text, u"während des Aufrufs");
}

TEST(EnginePayloadDeathTest, AReceiverThatKeepsACallbacksPointerIsCaught) {
#ifndef V7_HAS_ASAN
    GTEST_SKIP() << "needs the address sanitizer";
#else
    setenv("V7_ENGINE_SCENARIO", "none", 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ReadKeptText(), "heap-use-after-free");
#endif
}
