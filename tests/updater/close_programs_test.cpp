// Closing the programs whose executables an update replaces, with copies of a
// small program running under the manifest's names in the program folder and
// outside it, and the scheduling service through the fake service layer.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "close_programs.h"
#include "platform/process/service_control_fake.h"
#include "updater_test_support.h"

// Starts real processes from copies of /bin/sleep, hands CloseRunningPrograms a list of manifest
// entries, and judges it by its result flags and by the signal that ended each process. Run starts
// a copy and records its pid under its path, EndedBy reaps an ended one and drops the record, and
// the fixture's destructor kills whatever is still recorded. The service's state lives in the
// fake, which the last test drives through StopScheduleService and StartScheduleService without
// starting a process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using updater_test::CTempDir;
using v7::platform::CFakeServiceControl;
using v7::platform::ServiceState;
using Behaviour = CFakeServiceControl::Behaviour;

PatchFile Exe(const std::string& name, bool service = false) {
    PatchFile file;
    file.strName = name;
    file.bExe = true;
    file.bService = service;
    return file;
}

class CloseProgramsTest : public ::testing::Test {
protected:
    ~CloseProgramsTest() override {
        // SIGKILL, because a copy may ignore SIGTERM. This body runs before the members are
        // destroyed, so the children are gone before the temporary folder objects are.
        for (const auto& child : m_children) {
            ::kill(child.second, SIGKILL);
            ::waitpid(child.second, nullptr, 0);
        }
    }
    // Runs a copy of sleep as `path`; with `ignoreTerm` it ignores SIGTERM.
    void Run(const std::string& path, bool ignoreTerm = false) {
        fs::create_directories(fs::path(path).parent_path());
        // A real copy, since canonical() below would follow a link to /bin/sleep. copy_file fails
        // on an existing target, hence the check.
        if (!fs::exists(path)) fs::copy_file("/bin/sleep", path);
        std::vector<std::string> args = {path, "60"};
        // An ignored signal stays ignored across exec, so the copy inherits it. exec also keeps
        // the pid, so the one recorded below is the copy's; the path reaches the shell as $0.
        if (ignoreTerm) args = {"/bin/sh", "-c", "trap '' TERM; exec \"$0\" 60", path};
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // Recorded before the wait, so that the destructor ends the child even when the wait
        // fails.
        m_children[path] = pid;
        // Until the copy itself runs (the shell execs it).
        for (int i = 0; i < 250; ++i) {
            for (const auto& process : m_processes.Snapshot()) {
                if (process.nPid == pid && process.strExecutable == fs::canonical(path).string())
                    return;
            }
            usleep(20000);
        }
        FAIL() << path << " does not run";
    }
    // The signal that ended the copy at `path`, 0 while it runs.
    int EndedBy(const std::string& path) {
        // at() throws for a path that is not recorded, so a copy that has ended can be asked about
        // only once.
        const pid_t pid = m_children.at(path);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // A reaped pid may be given to another process, which the destructor must not
                // kill.
                m_children.erase(path);
                // -1 means a normal exit, such as a copy whose 60 seconds ran out.
                return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
            }
            usleep(10000);
        }
        // Reached after 100 tries of 10 ms, so each surviving copy costs about a second; it stays
        // recorded for the destructor.
        return 0;
    }
    std::string Program(const std::string& name) const { return m_program.Path() + "/" + name; }
    CloseProgramsSettings Settings(bool unattended = false) const {
        CloseProgramsSettings settings;
        settings.strProgramDir = m_program.Path();
        settings.strOwnExecutable = Program("updater.exe");
        settings.bUnattended = unattended;
        settings.nServiceLimitMillis = 300;
        return settings;
    }

    CTempDir m_program;
    CTempDir m_elsewhere;
    v7::platform::CSystemProcessTable m_processes;
    CFakeServiceControl m_services;
    // Holds one pid per path: run a path once per test, or the second pid replaces the first and
    // the destructor misses that child.
    std::map<std::string, pid_t> m_children;
};

TEST_F(CloseProgramsTest, TheUserIsAskedOnceAndOnlyTheProgramFolderCopiesEnd) {
    for (const char* name : {"lumora.exe", "zel.exe", "tool.exe", "notlisted.exe", "updater.exe"}) {
        Run(Program(name));
    }
    // Shares its name with a listed program, so only the folder tells the two apart.
    Run(m_elsewhere.Path() + "/lumora.exe");
    int asked = 0;
    int pauses = 0;
    CloseProgramsResult result;
    EXPECT_TRUE(CloseRunningPrograms(
        {Exe("updater.exe"), Exe("lumora.exe"), Exe("missing.exe"), Exe("zel.exe"),
         Exe("tool.exe")},
        Settings(), m_processes, m_services, [&asked] { return ++asked, true; },
        [&pauses] { ++pauses; }, result));
    // A pause after each of the three programs.
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(result.bRecorderClosed);
    EXPECT_TRUE(result.bConsoleClosed);
    EXPECT_FALSE(result.bServiceStopped);
    // SIGTERM shows that each program ended on the request; a forced end would give SIGKILL.
    for (const char* name : {"lumora.exe", "zel.exe", "tool.exe"})
        EXPECT_EQ(EndedBy(Program(name)), SIGTERM) << name;
    EXPECT_EQ(EndedBy(Program("notlisted.exe")), 0);
    EXPECT_EQ(EndedBy(Program("updater.exe")), 0);
    EXPECT_EQ(EndedBy(m_elsewhere.Path() + "/lumora.exe"), 0);
}

TEST_F(CloseProgramsTest, CancelEndsNothing) {
    Run(Program("lumora.exe"));
    int asked = 0;
    CloseProgramsResult result;
    EXPECT_FALSE(CloseRunningPrograms(
        {Exe("lumora.exe")}, Settings(), m_processes, m_services,
        [&asked] { return ++asked, false; }, nullptr, result));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(result.bRecorderClosed);
    EXPECT_EQ(EndedBy(Program("lumora.exe")), 0);
}

TEST_F(CloseProgramsTest, UnattendedAsksNothingAndForcesAProgramThatIgnoresTheRequest) {
    Run(Program("Zel.exe"), true);
    // Runs under the path that Settings names as the updater's own; the list below spells it in
    // capitals, and it must survive.
    Run(Program("updater.exe"));
    CloseProgramsSettings settings = Settings(true);
    settings.nEndMillis = 300;
    CloseProgramsResult result;
    int asked = 0;
    EXPECT_TRUE(CloseRunningPrograms(
        {Exe("Zel.exe"), Exe("UPDATER.EXE")}, settings, m_processes, m_services,
        [&asked] { return ++asked, true; }, nullptr, result));
    EXPECT_EQ(asked, 0);
    // Not the console program by its exact name: it is not started again.
    EXPECT_FALSE(result.bConsoleClosed);
    EXPECT_EQ(EndedBy(Program("Zel.exe")), SIGKILL);
    EXPECT_EQ(EndedBy(Program("updater.exe")), 0);
}

TEST_F(CloseProgramsTest, TheServiceIsStoppedThroughItsManagerNotKilled) {
    Run(Program("Scheduler.exe"));
    CloseProgramsResult result;
    EXPECT_TRUE(CloseRunningPrograms({Exe("Scheduler.exe", true)}, Settings(true), m_processes,
                                     m_services, nullptr, nullptr, result));
    EXPECT_TRUE(result.bServiceStopped);
    EXPECT_EQ(m_services.state, ServiceState::kStopped);
    // The copy has no link to the fake service, so its survival shows that the stop went through
    // the service layer and no signal was sent.
    EXPECT_EQ(EndedBy(Program("Scheduler.exe")), 0);
}

TEST(ScheduleServiceTest, StopAndStartFollowTheService) {
    const struct {
        const char* label;
        ServiceState initial;
        Behaviour behaviour;
        bool stopped;  // StopScheduleService's answer
        bool started;  // StartScheduleService's answer, from the stopped state
    } cases[] = {
        {"at once", ServiceState::kRunning, Behaviour::kImmediate, true, true},
        {"already stopped", ServiceState::kStopped, Behaviour::kImmediate, true, true},
        {"lagging", ServiceState::kRunning, Behaviour::kLag, true, true},
        {"refusing", ServiceState::kRunning, Behaviour::kRefuse, false, false},
        {"never finishing", ServiceState::kRunning, Behaviour::kNever, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CFakeServiceControl services;
        services.state = c.initial;
        services.stopBehaviour = c.behaviour;
        services.startBehaviour = c.behaviour;
        EXPECT_EQ(StopScheduleService(services, 500), c.stopped);
        if (c.stopped) {
            EXPECT_EQ(services.state, ServiceState::kStopped);
        }
        // Sets the start's precondition whatever the stop did: in the refusing case the stop
        // fails, yet the start is still tried from stopped.
        services.state = ServiceState::kStopped;
        EXPECT_EQ(StartScheduleService(services, 500), c.started);
        if (c.behaviour == Behaviour::kLag) {
            // The fake is new for each case, so this counts the queries of the stop and the start
            // together.
            EXPECT_GE(services.Queries(), 3);
        }
    }
    // With a different name in the fake, both calls must report failure.
    CFakeServiceControl other;
    other.strName = "Another Service";
    EXPECT_FALSE(StopScheduleService(other, 500));
    EXPECT_FALSE(StartScheduleService(other, 500));
}

}  // namespace
