// The process snapshot and the ending of a process: a copy of a small program
// under a name of its own, one that ends on SIGTERM and one that ignores it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/process_list.h"
#include "test_temp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ProcessListTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7_process_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_program = m_folder + "/lumora.exe";
        fs::copy_file("/bin/sleep", m_program);
    }
    void TearDown() override {
        for (const pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(m_folder);
    }
    pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        m_children.push_back(pid);
        return pid;
    }
    // Waits until the child runs the copied program (the shell execs it).
    bool RunsProgram(pid_t pid) {
        for (int i = 0; i < 250; ++i) {
            for (const auto& process : v7::platform::SnapshotProcesses()) {
                if (process.nPid == pid && process.strExecutable == m_program) return true;
            }
            usleep(20000);
        }
        return false;
    }
    // The signal that ended the child.
    int EndedBy(pid_t pid) {
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    std::string m_folder;
    std::string m_program;
    std::vector<pid_t> m_children;
};

TEST_F(ProcessListTest, AProgramIsFoundByItsPathAndAskedToEnd) {
    const pid_t pid = Spawn({m_program, "30"});
    ASSERT_TRUE(RunsProgram(pid));
    EXPECT_TRUE(v7::platform::EndProcess(pid, 10000));
    EXPECT_EQ(EndedBy(pid), SIGTERM);
}

TEST_F(ProcessListTest, AProgramThatIgnoresTheRequestIsKilledAfterTheTimeOut) {
    // An ignored signal stays ignored across exec.
    const pid_t pid = Spawn({"/bin/sh", "-c", "trap '' TERM; exec \"$0\" 30", m_program});
    ASSERT_TRUE(RunsProgram(pid));
    EXPECT_TRUE(v7::platform::EndProcess(pid, 300));
    EXPECT_EQ(EndedBy(pid), SIGKILL);
}

TEST_F(ProcessListTest, OwnProcessIsNeverEnded) {
    EXPECT_FALSE(v7::platform::EndProcess(::getpid(), 100));
    bool listed = false;
    for (const auto& process : v7::platform::SnapshotProcesses())
        listed = listed || process.nPid == ::getpid();
    EXPECT_TRUE(listed);
}

}  // namespace
