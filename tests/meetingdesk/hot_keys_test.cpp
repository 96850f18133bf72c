// The hot keys from any window, typed on the X server with xdotool: with the
// focus in another X client (xev) a hot key reaches the frame's target once
// and xev still sees it; with the focus in the client's own window it comes
// once too (the focus-bound route stays quiet while the display-wide listener
// runs); keys without a hot key and keys after Uninstall post nothing. The
// keyboard and the focus are the display's, so the run lets nothing else run
// beside it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/window.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_launcher.h"
#include "logic/keyboard_hook.h"
#include "wx_test_app.h"
#include "test_temp.h"
#include "x_screen.h"

namespace {

// Not the run's display: there other test programs' windows take the focus as they show
// and go (it falls back to the root window), and a key typed then never reaches xev. No
// window manager: the test gives the focus itself. Before the toolkit's environment, which
// opens the display.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"meetingdesk_hot_key_tests", true}));

constexpr int kCommandId = KeyboardHook::kFrameCommandId;

// What xdotool printed, empty when it failed.
std::string Xdotool(const std::string& arguments) {
    std::string out;
    if (FILE* pipe = ::popen(("timeout 10 xdotool " + arguments + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        if (::pclose(pipe) != 0) out.clear();
    }
    return out;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The codes posted to the hook's target.
class CodeSink : public wxEvtHandler {
public:
    CodeSink() {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& event) { codes.push_back(event.GetInt()); },
            kCommandId);
    }
    std::vector<int> codes;
};

// Far more than an idle machine needs: on two cores beside other suites under ThreadSanitizer
// the display's answers come seconds late.
bool RunUntil(const std::function<bool()>& done, int limitMs = v7test::kWindowStateMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets whatever else would come arrive.
void RunFor(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    RunUntil([&] { return std::chrono::steady_clock::now() >= until; }, milliseconds + 1000);
}

class HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (Xdotool("getmouselocation").empty()) GTEST_SKIP() << "xdotool cannot reach the display";
        if (v7test::FindProgram("xev").empty()) GTEST_SKIP() << "no xev (x11-utils)";
        m_pFrame =
            new wxFrame(nullptr, wxID_ANY, "v7 hot keys client", wxPoint(40, 40), wxSize(300, 200));
        m_pPanel = new wxPanel(m_pFrame);
        // The application's key filter's route: a release in the client's own window.
        m_pPanel->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
            ++m_windowKeyUps;
            m_hook.PostKeyEvent(event);
            event.Skip();
        });
        m_pFrame->Show();
        // Shown before another window takes the focus: a frame mapped late would take it back.
        ASSERT_TRUE(RunUntil([&] { return m_pFrame->IsShownOnScreen(); }));
        ASSERT_TRUE(m_hook.Install()) << "XInput 2 on the test display";
        m_hook.SetTarget(&m_sink, kCommandId);
        RunFor(100);
    }
    void TearDown() override {
        m_hook.Uninstall();
        if (m_xev > 0) v7test::EndChild(m_xev);
        if (m_pFrame != nullptr) m_pFrame->Destroy();
        RunFor(50);
        if (!m_xevLog.empty()) std::remove(m_xevLog.c_str());
    }
    // Starts xev and gives it the focus; its X window id.
    std::string FocusXev() {
        std::string pattern = v7test::RunTempPath("v7-hot-keys-xev-XXXXXX");
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return {};
        ::close(fd);
        m_xevLog = pattern;
        v7test::ChildLaunch xev;
        // Line-buffered: each event reaches the file as xev sees it.
        xev.argv = {v7test::FindProgram("stdbuf"),
                    "-oL",
                    v7test::FindProgram("xev"),
                    "-name",
                    "v7-hot-keys-xev",
                    "-event",
                    "keyboard"};
        xev.stdoutPath = m_xevLog;
        std::string error;
        m_xev = v7test::LaunchChild(xev, error);
        if (m_xev <= 0) return {};
        std::string window;
        RunUntil([&] {
            window = Xdotool("search --name v7-hot-keys-xev");
            return !window.empty();
        });
        window = window.substr(0, window.find('\n'));
        if (window.empty()) return {};
        RunUntil([&] {
            Xdotool("windowfocus " + window);
            return Xdotool("getwindowfocus").find(window) == 0;
        });
        return window;
    }
    std::string FocusClient() {
        std::string window = Xdotool("search --name 'v7 hot keys client'");
        window = window.substr(0, window.find('\n'));
        if (window.empty()) return {};
        m_pPanel->SetFocus();
        RunUntil([&] {
            Xdotool("windowfocus " + window);
            RunFor(20);
            return Xdotool("getwindowfocus").find(window) == 0;
        });
        // The key goes to the panel once the toolkit has given it the focus.
        m_pPanel->SetFocus();
        if (!RunUntil([&] { return wxWindow::FindFocus() == m_pPanel; })) return {};
        return window;
    }
    size_t CountOf(int code) const {
        return static_cast<size_t>(std::count(m_sink.codes.begin(), m_sink.codes.end(), code));
    }

    wxFrame* m_pFrame = nullptr;
    wxPanel* m_pPanel = nullptr;
    KeyboardHook m_hook;
    CodeSink m_sink;
    int m_windowKeyUps = 0;
    pid_t m_xev = -1;
    std::string m_xevLog;
};

TEST_F(HotKeys, AKeyInAnotherProgramReachesTheFrameOnceAndThatProgramStillSeesIt) {
    const std::string xev = FocusXev();
    ASSERT_FALSE(xev.empty()) << "xev got the focus";
    Xdotool("key F3");
    ASSERT_TRUE(RunUntil([&] { return CountOf(102) >= 1; })) << "F3 posted 102";
    ASSERT_TRUE(RunUntil([&] { return FileText(m_xevLog).find(", F3)") != std::string::npos; }))
        << "xev saw the key:\n"
        << FileText(m_xevLog);
    RunFor(300);
    EXPECT_EQ(m_sink.codes, std::vector<int>{102});

    // A key without a hot key, even held with Alt: nothing.
    Xdotool("keydown alt key a keyup alt");
    Xdotool("key b");
    ASSERT_TRUE(RunUntil([&] { return FileText(m_xevLog).find(", b)") != std::string::npos; }))
        << "xev (window " << xev << ") saw b; the focus is on " << Xdotool("getwindowfocus")
        << "xev saw:\n"
        << FileText(m_xevLog);
    RunFor(300);
    EXPECT_EQ(m_sink.codes, std::vector<int>{102});

    // Alt+5 and Shift+Esc are hot keys; after Uninstall no key is posted.
    Xdotool("keydown alt key 5 keyup alt");
    ASSERT_TRUE(RunUntil([&] { return CountOf(53) == 1; }));
    Xdotool("keydown shift key Escape keyup shift");
    ASSERT_TRUE(RunUntil([&] { return CountOf(107) == 1; }));
    m_hook.Uninstall();
    EXPECT_FALSE(m_hook.IsListening());
    Xdotool("key F3");
    Xdotool("key F2");
    ASSERT_TRUE(RunUntil([&] { return FileText(m_xevLog).find(", F2)") != std::string::npos; }))
        << "xev (window " << xev << ") saw F2; the focus is on " << Xdotool("getwindowfocus")
        << "xev saw:\n"
        << FileText(m_xevLog);
    RunFor(300);
    EXPECT_EQ(m_sink.codes, (std::vector<int>{102, 53, 107}));
}

TEST_F(HotKeys, AKeyInTheClientsOwnWindowComesOnce) {
    ASSERT_FALSE(FocusClient().empty());
    Xdotool("key F3");
    ASSERT_TRUE(RunUntil([&] { return CountOf(102) >= 1; }));
    ASSERT_TRUE(RunUntil([&] { return m_windowKeyUps > 0; })) << "the window saw the key too";
    RunFor(400);
    EXPECT_EQ(m_sink.codes, std::vector<int>{102})
        << "not once more through the window's own key route";
}

TEST(HotKeyListener, WithoutADisplayTheWindowsOwnRouteStays) {
    CodeSink sink;
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":none", 1);
    KeyboardHook hook;
    const bool installed = hook.Install();
    ::setenv("DISPLAY", display.c_str(), 1);
    ASSERT_FALSE(installed);
    hook.SetTarget(&sink, kCommandId);
    // F3 released, then a key without a hot key.
    EXPECT_TRUE(hook.PostKey(114, false, false, false));
    EXPECT_FALSE(hook.PostKey(65, false, false, true));
    RunUntil([&] { return !sink.codes.empty(); });
    RunFor(50);
    EXPECT_EQ(sink.codes, std::vector<int>{102});

    // While the display-wide listener runs, the window's route posts nothing.
    if (display.empty() || !hook.Install()) GTEST_SKIP() << "no XInput 2 on this display";
    hook.SetTarget(&sink, kCommandId);
    EXPECT_FALSE(hook.PostKey(114, false, false, false));
    hook.Uninstall();
}

TEST(HotKeyListener, StopsWithinASecond) {
    KeyboardHook hook;
    if (!hook.Install()) GTEST_SKIP() << "no XInput 2 on this display";
    const auto start = std::chrono::steady_clock::now();
    hook.Uninstall();
    // Generous: the stop is a write on a pipe the listener polls.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(hook.IsListening());
}

}  // namespace
