// The user's named pulse event across processes: every waiter is released by
// one pulse, a pulse between two waits is kept for the watcher, nothing is
// kept for a watcher that comes later, a killed lock holder blocks no one and
// another user cannot open the event.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/named_pulse_event.h"
#include "test_temp.h"

namespace fs = std::filesystem;
using v7::platform::CNamedPulseEvent;
using v7::platform::PulseWait;

namespace {

constexpr char kName[] = "Global\\settings_change_event";

class NamedPulseEvent : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7_pulse_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ASSERT_EQ(::chmod(m_folder.c_str(), 0700), 0);
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        m_hadRuntime = before != nullptr;
        if (m_hadRuntime) m_oldRuntime = before;
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadRuntime) {
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string m_folder;
    std::string m_oldRuntime;
    bool m_hadRuntime = false;
};

// A child that opens the event, writes one byte when it is ready and exits
// with 0 when a pulse reached it within `limitMs`, 1 on a time-out, 2 when it
// could not open the event.
pid_t StartWaiter(int readyPipe, int limitMs) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    auto event = CNamedPulseEvent::Open(kName);
    if (!event) ::_exit(2);
    const char byte = 'r';
    if (::write(readyPipe, &byte, 1) != 1) ::_exit(3);
    ::_exit(event->Wait(limitMs) == PulseWait::kSignalled ? 0 : 1);
}

int ExitOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NamedPulseEvent, OnePulseReleasesTenWatcherProcesses) {
    auto event = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Path(), m_folder + "/settings_change_event");
    struct stat info {};
    ASSERT_EQ(::stat(event->Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> waiters;
    // Long enough that only the pulse can end the waits on a loaded machine.
    for (int i = 0; i < 10; ++i) waiters.push_back(StartWaiter(ready[1], 60000));
    for (size_t i = 0; i < waiters.size(); ++i) {
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    }
    event->Pulse();
    for (pid_t pid : waiters) EXPECT_EQ(ExitOf(pid), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(NamedPulseEvent, APulseBetweenTwoWaitsIsKeptButNotForALaterWatcher) {
    auto watcher = CNamedPulseEvent::Open(kName);
    auto saver = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(watcher && saver);
    EXPECT_EQ(watcher->Wait(0), PulseWait::kTimeout);

    saver->Pulse();
    saver->Pulse();
    // Two pulses while the watcher was busy are one notification.
    EXPECT_EQ(watcher->Wait(0), PulseWait::kSignalled);
    EXPECT_EQ(watcher->Wait(0), PulseWait::kTimeout);

    // A watcher opened after the pulse has nothing to report, and the saver's
    // own object sees its pulses too.
    auto later = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->Wait(50), PulseWait::kTimeout);
    EXPECT_EQ(saver->Wait(0), PulseWait::kSignalled);
}

TEST_F(NamedPulseEvent, AWaitingThreadIsReleasedByAPulseOfAnotherThread) {
    auto watcher = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(watcher);
    std::atomic<bool> released{false};
    std::thread waiting([&] { released = watcher->Wait(60000) == PulseWait::kSignalled; });
    auto saver = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(saver);
    // Pulses until the waiter has gone to sleep and been woken; each pulse
    // also ends a wait that had not started sleeping yet.
    saver->Pulse();
    waiting.join();
    EXPECT_TRUE(released);
}

TEST_F(NamedPulseEvent, AProcessKilledWhileHoldingTheLockBlocksNoOne) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        auto event = CNamedPulseEvent::Open(kName);
        if (!event || !event->HoldLockUntilExit()) ::_exit(2);
        const char byte = 'l';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);

    auto event = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(event);
    const pid_t waiter = StartWaiter(ready[1], 60000);
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    event->Pulse();
    EXPECT_EQ(ExitOf(waiter), 0);
    // The lock is whole again: it is taken and given back.
    auto again = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(again);
    again->Pulse();
    EXPECT_EQ(event->Wait(0), PulseWait::kSignalled);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(NamedPulseEvent, RefusesNamesThatAreNoPlainFileNameAndFilesOthersMayRead) {
    for (const char* name : {"", "../escape", "a/b", ".hidden", "Global\\..\\x"}) {
        EXPECT_FALSE(CNamedPulseEvent::Open(name)) << name;
    }
    const std::string loose = m_folder + "/loose";
    FILE* file = std::fopen(loose.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_EQ(::chmod(loose.c_str(), 0644), 0);
    EXPECT_FALSE(CNamedPulseEvent::Open("loose"));
    ASSERT_EQ(::symlink(loose.c_str(), (m_folder + "/linked").c_str()), 0);
    EXPECT_FALSE(CNamedPulseEvent::Open("linked"));
    // A half-written file from a run that died is laid out again.
    const std::string broken = m_folder + "/broken";
    file = std::fopen(broken.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("xy", file);
    std::fclose(file);
    ASSERT_EQ(::chmod(broken.c_str(), 0600), 0);
    auto event = CNamedPulseEvent::Open("broken");
    ASSERT_TRUE(event);
    event->Pulse();
    EXPECT_EQ(event->Wait(0), PulseWait::kSignalled);
}

TEST_F(NamedPulseEvent, AnotherUsersProcessCannotOpenTheEvent) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    auto event = CNamedPulseEvent::Open(kName);
    ASSERT_TRUE(event);
    const std::string ours = event->Path();
    const pid_t other = ::fork();
    if (other == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        // Our file is out of its reach, and the event of that name is its own.
        if (::open(ours.c_str(), O_RDWR) >= 0) ::_exit(4);
        auto theirs = CNamedPulseEvent::Open(kName);
        if (theirs && theirs->Path() == ours) ::_exit(5);
        if (theirs) theirs->Pulse();
        ::_exit(0);
    }
    EXPECT_EQ(ExitOf(other), 0);
    EXPECT_EQ(event->Wait(100), PulseWait::kTimeout);
    std::error_code ignored;
    fs::remove_all("/tmp/pellinord7-65534", ignored);
}

}  // namespace

namespace {

// Opening only an existing event makes no file; once another opener made it, both see
// the same pulses.
TEST_F(NamedPulseEvent, OpenExistingCreatesNothing) {
    EXPECT_EQ(nullptr, CNamedPulseEvent::OpenExisting("capture_data_event"));
    EXPECT_FALSE(fs::exists(m_folder + "/capture_data_event"));
    auto creator = CNamedPulseEvent::Open("capture_data_event");
    ASSERT_NE(nullptr, creator);
    auto opener = CNamedPulseEvent::OpenExisting("Global\\capture_data_event");
    ASSERT_NE(nullptr, opener);
    const uint32_t before = creator->PulseCount();
    opener->Pulse();
    opener->Pulse();
    EXPECT_EQ(before + 2, creator->PulseCount());
    EXPECT_EQ(PulseWait::kSignalled, creator->Wait(0));
    // A file that no creator laid out is not an event.
    const std::string half = m_folder + "/half_made_event";
    const int fd = ::open(half.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(nullptr, CNamedPulseEvent::OpenExisting("half_made_event"));
    EXPECT_EQ(0, fs::file_size(half));
}

}  // namespace

TEST_F(NamedPulseEvent, NameWithAnAtSignIsAPlainNameAndLosesItsPrefix) {
    auto event = CNamedPulseEvent::Open("Global\\Morv@nex_Conference_20140930");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Path(), CNamedPulseEvent::RuntimeFolder() + "/Morv@nex_Conference_20140930");
    EXPECT_FALSE(CNamedPulseEvent::Open("Global\\a/b"));
}
