/*
 * Gives the logic-layer tests their process setup and helpers. A global gtest environment points
 * HOME at a temporary folder, starts wxWidgets and installs a handler that stores failed assertion
 * conditions under a mutex until TakeAssertions takes them. TestSink records notification events
 * as they are handled, and Drain runs the queued ones on the calling thread before it hands the
 * records over. EnterAsLocalHost registers the caller's model, starts the controller and then a
 * conference on the simulated engine, and waits until that is idle.
 */
#include "logic_test_env.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "conference_engine/engine_texts.h"
#include "conference_engine/simulated_engine.h"
#include "logic/conf_ui_model_mediator.h"
#include "test_temp.h"

namespace logic_test {

namespace {

std::mutex g_assertMutex;
std::vector<std::string> g_assertions;  // guarded by g_assertMutex

// Engine threads report too, so the list is locked.
void RecordAssertion(const wxString& /*file*/, int /*line*/, const wxString& /*function*/,
                     const wxString& condition, const wxString& /*message*/) {
    std::lock_guard<std::mutex> lock(g_assertMutex);
    g_assertions.push_back(condition.utf8_string());
}

class LogicEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-meetingdesk-logic-XXXXXX");
        const char* home = ::mkdtemp(pattern.data());
        ASSERT_NE(home, nullptr);
        m_strHome = home;
        ::setenv("HOME", home, 1);
        ::unsetenv("XDG_CONFIG_HOME");
        // Scenario files stay out of these tests.
        ::setenv("V7_ENGINE_SCENARIO", "none", 1);
        ASSERT_TRUE(wxInitialize());
        wxSetAssertHandler(&RecordAssertion);
    }
    void TearDown() override {
        wxUninitialize();
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(m_strHome, ignored);
    }

private:
    std::string m_strHome;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LogicEnvironment);

}  // namespace

std::vector<std::string> TakeAssertions() {
    std::lock_guard<std::mutex> lock(g_assertMutex);
    std::vector<std::string> out;
    // The swap empties the shared list under the lock, so each assertion is handed out once and
    // none reported meanwhile is lost.
    out.swap(g_assertions);
    return out;
}

TestSink::TestSink() {
    Bind(wxEVT_CONF_MSG_NOTIFICATION,
         [this](wxConfMsgNotification& event) { m_records.push_back(event.GetArgs()); });
    Bind(wxEVT_TEST_AUDIO_RESULT_NOTIFY, [this](wxTestAudioResultNotify& event) {
        ++m_nTestAudio;
        m_nTestAudioResult = event.GetResult();
        m_fTestAudioValue = event.GetValue();
    });
}

bool TestSink::Pending() {
    // Other threads may queue events at any time, so the list is read under wxEvtHandler's own
    // lock. wxWidgets creates the list with the first queued event; null means that none came yet.
    wxCriticalSectionLocker lock(m_pendingEventsLock);
    return m_pendingEvents != nullptr && !m_pendingEvents->IsEmpty();
}

std::vector<std::shared_ptr<IMessageArgs>> TestSink::Drain() {
    // Each call handles what is queued; bounded so that a fault cannot hang.
    for (int i = 0; i < 1000000 && Pending(); ++i) ProcessPendingEvents();
    std::vector<std::shared_ptr<IMessageArgs>> out;
    out.swap(m_records);
    return out;
}

conference_engine::SimulatedEngine& EnterAsLocalHost(IViewModel* misc) {
    ConfUIModelMediator* mediator = ConfUIModelMediator::Instance();
    mediator->RegisterModel(kMiscPanelModelId, misc);
    EXPECT_TRUE(mediator->StartController(nullptr));
    conference_engine::SimulatedEngine& engine =
        *conference_engine::SimulationOf(mediator->GetController());
    // The id has to be set before StartConference, which uses it for the local user.
    engine.SetOwnIdForStart(9);
    ConferenceStartParams params{};
    conference_engine::CopyToArea(params.sessionId, u"session-42");
    conference_engine::CopyToArea(params.clientName, u"C9||Local User");
    conference_engine::CopyToArea(params.myStream, u"127.0.0.1");
    params.layout = 3;
    params.moderator = 1;
    EXPECT_EQ(mediator->GetController()->StartConference(&params), 0);
    // The engine works on after StartConference returns; the wait lets a test begin from a settled
    // conference.
    EXPECT_TRUE(engine.WaitIdle());
    return engine;
}

}  // namespace logic_test
