// The change watcher's thread without a display: a pulse of another object of
// the event becomes one notification queued to the dialog's handler, a pulse
// while nobody watches is not remembered, and the stop flag ends the thread
// within a wait step.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wx/event.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/process/named_pulse_event.h"
#include "settings_event_thread.h"
#include "settings_ids.h"
#include "test_temp.h"

using v7::platform::CNamedPulseEvent;

namespace {

// Stands for the dialog: counts the notifications queued to it (on the
// watcher's thread, as the toolkit's queue takes them).
class CReceiver : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override {
        if (event->GetEventType() == wxEVT_MENU && event->GetId() == kIdSettingsChanged)
            ++m_nNotices;
        delete event;
    }
    std::atomic<int> m_nNotices{0};
};

class EventThread : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7_watch_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        m_pEvent = CNamedPulseEvent::Open("Global\\settings_change_event");
        ASSERT_TRUE(m_pEvent);
    }
    void TearDown() override {
        StopWatcher();
        m_pEvent.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void StartWatcher(CNamedPulseEvent* event) {
        m_pThread = std::make_unique<CEventThread>(&m_receiver, event, &m_bStop);
        ASSERT_EQ(m_pThread->Create(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(m_pThread->Run(), wxTHREAD_NO_ERROR);
    }
    void StopWatcher() {
        if (!m_pThread) return;
        m_bStop = true;
        m_pThread->Wait();
        m_pThread.reset();
    }
    // Waits until there are `count` notifications or the limit passes.
    bool WaitForNotices(int count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_receiver.m_nNotices < count && std::chrono::steady_clock::now() < until)
            wxMilliSleep(5);
        return m_receiver.m_nNotices >= count;
    }

    std::string m_folder;
    std::unique_ptr<CNamedPulseEvent> m_pEvent;
    CReceiver m_receiver;
    std::atomic<bool> m_bStop{false};
    std::unique_ptr<CEventThread> m_pThread;
};

TEST_F(EventThread, EveryPulseOfAnotherSaverIsQueuedToTheDialog) {
    // A pulse before the watcher started reaches nobody.
    auto saver = CNamedPulseEvent::Open("Global\\settings_change_event");
    ASSERT_TRUE(saver);
    saver->Pulse();
    auto watched = CNamedPulseEvent::Open("Global\\settings_change_event");
    ASSERT_TRUE(watched);
    StartWatcher(watched.get());

    saver->Pulse();
    EXPECT_TRUE(WaitForNotices(1));
    saver->Pulse();
    EXPECT_TRUE(WaitForNotices(2));
    StopWatcher();
    EXPECT_EQ(m_receiver.m_nNotices, 2);
}

TEST_F(EventThread, TheStopFlagEndsAWaitingWatcher) {
    auto saver = CNamedPulseEvent::Open("Global\\settings_change_event");
    ASSERT_TRUE(saver);

    // Short steps: without a pulse every wait ends by its time-out, and none of
    // them is a notice.
    SetSettingsWatchStep(20);
    StartWatcher(m_pEvent.get());
    SetSettingsWatchStep(kSettingsWatchStepMs);
    wxMilliSleep(200);
    EXPECT_EQ(m_receiver.m_nNotices, 0) << "a notice without a pulse";
    // The watcher's object has heard every pulse since it was opened, so this
    // one is reported whenever the watcher gets to wait: it was listening.
    saver->Pulse();
    ASSERT_TRUE(WaitForNotices(1));
    wxMilliSleep(200);
    // Stopped without a pulse: the wait under way ends by its time-out, and the
    // watcher sees the flag.
    m_bStop = true;
    m_pThread->Wait();
    m_pThread.reset();
    EXPECT_EQ(m_receiver.m_nNotices, 1) << "a time-out was a notice";

    // A step far longer than the test: each wait the watcher begins ends only
    // with a pulse, and gives one notice.
    m_bStop = false;
    SetSettingsWatchStep(10 * 60 * 1000);
    StartWatcher(m_pEvent.get());
    SetSettingsWatchStep(kSettingsWatchStepMs);
    // One pulse, and its notice: nothing is left to report, and the watcher
    // goes on to its next wait.
    saver->Pulse();
    ASSERT_TRUE(WaitForNotices(2));
    const int noticesAtStop = m_receiver.m_nNotices;
    EXPECT_EQ(noticesAtStop, 2);
    m_bStop = true;
    // Pulsed until the thread ends: the wait under way (or one the flag just
    // missed) ends with a pulse, and no other begins, so the stop takes at most
    // one more wait and its notice.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_pThread->IsAlive() && std::chrono::steady_clock::now() < until) {
        saver->Pulse();
        wxMilliSleep(5);
    }
    ASSERT_FALSE(m_pThread->IsAlive());
    m_pThread->Wait();
    m_pThread.reset();
    EXPECT_LE(m_receiver.m_nNotices, noticesAtStop + 1);
}

TEST_F(EventThread, WithoutAnEventTheWatcherEndsAtOnce) {
    StartWatcher(nullptr);
    m_pThread->Wait();
    m_pThread.reset();
    EXPECT_EQ(m_receiver.m_nNotices, 0);
}

}  // namespace
