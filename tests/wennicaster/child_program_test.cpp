// Starting the desktop's helper programs by argument vector.
#include "platform/child_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/invitation_automation_desktop.h"
#include "wennicaster_test_support.h"

namespace {

using namespace std::chrono_literals;
using v7::platform::RunProgramForOutput;

TEST(ChildProgram, RunsByArgumentVectorAndReadsTheOutput) {
    // The argument reaches the program as one word: no shell splits or expands it.
    const auto run = RunProgramForOutput({"printf", "%s|", "a b;$(echo no)"}, 20s, 4096);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->nExitCode, 0);
    EXPECT_EQ(run->strOut, "a b;$(echo no)|");

    const auto failing = RunProgramForOutput({"sh", "-c", "exit 3"}, 20s, 4096);
    ASSERT_TRUE(failing.has_value());
    EXPECT_EQ(failing->nExitCode, 3);

    EXPECT_FALSE(RunProgramForOutput({"no-such-program-of-the-suite"}, 20s, 4096).has_value());
    EXPECT_FALSE(RunProgramForOutput({}, 20s, 4096).has_value());
}

TEST(ChildProgram, OutputPastTheLimitIsDropped) {
    const auto run = RunProgramForOutput({"sh", "-c", "head -c 100000 /dev/zero"}, 20s, 10);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->strOut.size(), 10u);
}

TEST(ChildProgram, AProgramPastItsTimeIsKilledWithItsChildren) {
    const auto start = std::chrono::steady_clock::now();
    // The shell's child keeps the pipe open too: the whole group must go.
    EXPECT_FALSE(RunProgramForOutput({"sh", "-c", "sleep 60 & sleep 60"}, 300ms, 4096).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(ChildProgram, ADetachedProgramRunsOnWithoutUs) {
    wtest::TempFolder folder;
    const std::string mark = folder / "mark";
    ASSERT_TRUE(v7::platform::StartProgramDetached({"sh", "-c", "echo started > \"$0\"", mark}));
    for (int i = 0; i < 400 && wtest::ReadFile(mark) != "started\n"; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wtest::ReadFile(mark), "started\n");
    EXPECT_FALSE(v7::platform::StartProgramDetached({"no-such-program-of-the-suite"}));
}

TEST(PrivateFolder, IsMadeOwnerOnlyAndRefusesALink) {
    wtest::TempFolder folder;
    const std::string made = folder / "cache/wennicaster";
    ASSERT_TRUE(v7::platform::MakePrivateFolder(made));
    EXPECT_EQ(wtest::ModeOf(made), 0700u);
    EXPECT_EQ(wtest::ModeOf(folder / "cache"), 0700u);

    const std::string open = folder / "open";
    ::mkdir(open.c_str(), 0755);
    ASSERT_TRUE(v7::platform::MakePrivateFolder(open));
    EXPECT_EQ(wtest::ModeOf(open), 0700u);

    const std::string link = folder / "link";
    ASSERT_EQ(::symlink(open.c_str(), link.c_str()), 0);
    EXPECT_FALSE(v7::platform::MakePrivateFolder(link));
    const std::string file = wtest::WriteFile(folder / "file", "x");
    EXPECT_FALSE(v7::platform::MakePrivateFolder(file));
    EXPECT_FALSE(v7::platform::MakePrivateFolder("relative/folder"));
}

}  // namespace
