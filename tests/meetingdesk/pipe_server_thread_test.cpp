// The command socket's server thread in the toolkit: every message posted to
// its target in order while the GUI thread's timers keep ticking, a stop that
// joins the thread whatever the client does, and nothing posted afterwards.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "command_client.h"
#include "frame/main_frame.h"
#include "platform/net/command_socket.h"
#include "frame/server_pipe_thread.h"
#include "wx_test_app.h"
#include "test_temp.h"

namespace fs = std::filesystem;
using v7::platform::CommandSocketServer;

namespace {

// A static initializer registers the environment before main runs, and googletest takes ownership
// of the pointer. The variable exists only to make that call happen.
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"meetingdesk_pipe_server_tests", true}));

// Pumps the toolkit's events on the calling thread until `done` holds. `done` is tested before the
// deadline, so a condition that already holds gives true even with a limit of 0. The 2 ms sleep
// keeps the loop from taking a whole core from the server thread.
bool RunUntil(const std::function<bool()>& done, int limitMs = 30000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Collects the text of each posted event. The handler runs while RunUntil pumps events, on the
// thread that also reads `texts`, so the vector needs no lock.
class Target : public wxEvtHandler {
public:
    Target() {
        Bind(wxEVT_SERVER_PIPE_EVT, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), wxID_ANY);
            EXPECT_EQ(event.GetEventObject(), this);
            texts.push_back(event.GetString().utf8_string());
        });
    }
    std::vector<std::string> texts;
};

class PipeServerThread : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's in place, so the pattern has to
        // be a writable string; afterwards it holds the path itself.
        std::string pattern = v7test::RunTempPath("v7-pipe-thread-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = m_folder + "/dravenholtium7";
        ASSERT_TRUE(m_socket.Open(m_path));
        m_thread = std::make_unique<wxServerPipeThread>(&m_target, m_socket);
        ASSERT_TRUE(m_thread->Start());
    }
    void TearDown() override {
        // The thread was given the target and the socket, so it goes first, while both still
        // exist; only then is the socket closed and its folder removed.
        m_thread.reset();
        m_socket.Close();
        fs::remove_all(m_folder);
    }
    std::string m_folder;
    std::string m_path;
    Target m_target;
    CommandSocketServer m_socket;
    std::unique_ptr<wxServerPipeThread> m_thread;
};

TEST_F(PipeServerThread, TenThousandMessagesArriveInOrderWhileATimerTicks) {
    const int client = command_client::Connect(m_path);
    ASSERT_GE(client, 0);
    // Needs no atomic: timer events are handled inside RunUntil, on this same thread.
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    timer.Start(5);
    constexpr int kCount = 10000;
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i) {
            // The number makes each text unique, from "18602,0" to "18602,9999", so a lost,
            // doubled, merged or swapped message shows up at its index.
            const std::string text = "18602," + std::to_string(i);
            if (::send(client, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
                return;
        }
    });
    ASSERT_TRUE(RunUntil([&] { return m_target.texts.size() >= static_cast<size_t>(kCount); }));
    writer.join();
    timer.Stop();
    ASSERT_EQ(m_target.texts.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(m_target.texts[i], "18602," + std::to_string(i));
    EXPECT_GT(ticks, 0) << "the GUI thread kept its timers";
    ::close(client);
}

TEST_F(PipeServerThread, TheStopJoinsWhateverTheClientDoesAndNothingIsPostedAfterIt) {
    // A client connected that sends once and then stays silent.
    const int quiet = command_client::Connect(m_path);
    ASSERT_GE(quiet, 0);
    // A connect can succeed before the server has accepted it, so the test waits until the server
    // itself knows the client.
    ASSERT_TRUE(RunUntil([&] { return m_socket.HasClient(); }));
    ASSERT_EQ(::send(quiet, "19014", 5, 0), 5);
    ASSERT_TRUE(RunUntil([&] { return m_target.texts.size() == 1; }));
    m_thread->StopAndJoin();
    // What the client sends now is read by nobody.
    ::send(quiet, "19001", 5, MSG_DONTWAIT);
    // An event posted late would still need the loop to be delivered, so events are pumped for 300
    // ms before the list is compared. The condition is the time itself, hence the ignored result.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    RunUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(m_target.texts, std::vector<std::string>{"19014"});
    ::close(quiet);
}

}  // namespace
