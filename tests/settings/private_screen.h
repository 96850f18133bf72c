#pragma once
// An X server of a test's own with a screen of a chosen size, for window
// tests whose outcome depends on the screen (the shared display of a run has
// whatever size the run gave it) or on the keyboard focus (which other tests'
// windows on a shared display take away). Xvfb tells its display number once it
// accepts clients; the server ends with the object.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace settings_test {

class CPrivateScreen {
public:
    // `screen` as Xvfb takes it: "1920x1080x24".
    explicit CPrivateScreen(const std::string& screen) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                              "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = ::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            m_pid = 0;
            ::close(fds[0]);
            return;
        }
        // The read ends with the number, or at end of file when Xvfb failed.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) m_strName = ":" + number;
    }
    ~CPrivateScreen() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CPrivateScreen(const CPrivateScreen&) = delete;
    CPrivateScreen& operator=(const CPrivateScreen&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Name() const { return m_strName; }

private:
    pid_t m_pid = 0;
    std::string m_strName;
};

// Starts a screen of its own before the toolkit opens the display; register
// it before WxGuiEnvironment (environments end in reverse order, so the
// toolkit lets go of the display first).
class CPrivateScreenEnvironment : public ::testing::Environment {
public:
    explicit CPrivateScreenEnvironment(std::string screen) : m_strScreen(std::move(screen)) {}
    void SetUp() override {
        m_pScreen = std::make_unique<CPrivateScreen>(m_strScreen);
        ASSERT_FALSE(m_pScreen->Name().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", m_pScreen->Name().c_str(), 1);
    }
    void TearDown() override { m_pScreen.reset(); }

private:
    std::string m_strScreen;
    std::unique_ptr<CPrivateScreen> m_pScreen;
};

}  // namespace settings_test
