// Starting the desktop's helper programs by argument vector.
#include "platform/process/child_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/desktop/invitation_automation_desktop.h"
#include "v7_common/program_dir.h"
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

    // A non-zero exit code is a result like any other. An empty optional means that the program
    // did not start or did not finish in time.
    const auto failing = RunProgramForOutput({"sh", "-c", "exit 3"}, 20s, 4096);
    ASSERT_TRUE(failing.has_value());
    EXPECT_EQ(failing->nExitCode, 3);

    EXPECT_FALSE(RunProgramForOutput({"no-such-program-of-the-suite"}, 20s, 4096).has_value());
    EXPECT_FALSE(RunProgramForOutput({}, 20s, 4096).has_value());
}

TEST(ChildProgram, OutputPastTheLimitIsDropped) {
    // 100000 bytes are more than a Linux pipe holds by default (65536). If the rest were left
    // unread with the pipe still open, the child would block until the time limit and the run
    // would have no value.
    const auto run = RunProgramForOutput({"sh", "-c", "head -c 100000 /dev/zero"}, 20s, 10);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->strOut.size(), 10u);
}

TEST(ChildProgram, AProgramPastItsTimeIsKilledWithItsChildren) {
    const auto start = std::chrono::steady_clock::now();
    // The shell's child keeps the pipe open too: the whole group must go.
    EXPECT_FALSE(RunProgramForOutput({"sh", "-c", "sleep 60 & sleep 60"}, 300ms, 4096).has_value());
    // The bound lies between the 300 ms limit and the 60 s of the sleeps: waiting for either sleep
    // to end would exceed it, while a slow machine has room to spare.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(ChildProgram, ADetachedProgramRunsOnWithoutUs) {
    wtest::TempFolder folder;
    const std::string mark = folder / "mark";
    // The word after the script becomes $0 in the shell, so the path needs no quoting inside the
    // script text.
    ASSERT_TRUE(v7::platform::StartProgramDetached({"sh", "-c", "echo started > \"$0\"", mark}));
    // Nothing reports the end of a detached program, so the test polls for up to 400 x 50 ms, or
    // 20 s. It waits for the full text because the redirection creates the file empty before echo
    // fills it.
    for (int i = 0; i < 400 && wtest::ReadFile(mark) != "started\n"; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wtest::ReadFile(mark), "started\n");
    // A program that cannot be found is still reported to the caller, although a started one is
    // not waited for.
    EXPECT_FALSE(v7::platform::StartProgramDetached({"no-such-program-of-the-suite"}));
}

// A descriptor a library opened without close-on-exec stays ours: a started
// program gets the standard ones and, with a secret, the secret's alone.
TEST(ChildProgram, NoOtherDescriptorIsInherited) {
    const int opened = ::open("/dev/null", O_RDONLY);  // without O_CLOEXEC, as some libraries do
    // F_DUPFD returns the lowest free descriptor from 20 up, and the copy has no close-on-exec
    // flag. This keeps it away from 3, the number used for a secret.
    const int leaked = ::fcntl(opened, F_DUPFD, 20);
    ::close(opened);
    ASSERT_GE(leaked, 20);
    // The probe looks at the started shell's own descriptors; with a leaked descriptor of 20 it
    // prints "3 closed;20 closed;" when neither was inherited. The test for the file is built into
    // the shell, so /proc/self is the shell and not another child.
    const std::string probe = "for fd in 3 " + std::to_string(leaked) +
                              "; do if [ -e /proc/self/fd/$fd ]; then printf '%s open;' $fd; "
                              "else printf '%s closed;' $fd; fi; done";
    const v7::platform::ProgramSecret secret{"V7_TEST_SECRET", "s3cret"};
    const std::string closed = "3 closed;" + std::to_string(leaked) + " closed;";
    const std::string secretOnly = "3 open;" + std::to_string(leaked) + " closed;";

    const auto waited = RunProgramForOutput({"sh", "-c", probe}, 20s, 4096);
    ASSERT_TRUE(waited.has_value());
    EXPECT_EQ(waited->strOut, closed);
    const auto withSecret = RunProgramForOutput({"sh", "-c", probe}, secret, 20s, 4096);
    ASSERT_TRUE(withSecret.has_value());
    EXPECT_EQ(withSecret->strOut, secretOnly);

    wtest::TempFolder folder;
    const std::string mark = folder / "mark";
    // The output goes to a side file that is then renamed, so the mark appears only when it is
    // complete.
    const std::string detached = "{ " + probe + "; } > \"$0.part\"; mv \"$0.part\" \"$0\"";
    ASSERT_TRUE(v7::platform::StartProgramDetached({"sh", "-c", detached, mark}));
    for (int i = 0; i < 400 && wtest::ReadFile(mark).empty(); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wtest::ReadFile(mark), closed);
    ::unlink(mark.c_str());
    ASSERT_TRUE(v7::platform::StartProgramDetached({"sh", "-c", detached, mark}, secret));
    // The first run's mark has been removed by now; otherwise this wait would end at once on the
    // old text.
    for (int i = 0; i < 400 && wtest::ReadFile(mark).empty(); ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wtest::ReadFile(mark), secretOnly);
    ::close(leaked);
}

TEST(PrivateFolder, IsMadeOwnerOnlyAndRefusesALink) {
    wtest::TempFolder folder;
    // Both levels are missing, and the parent made on the way must be owner-only as well.
    const std::string made = folder / "cache/wennicaster";
    ASSERT_TRUE(v7::platform::MakePrivateFolder(made));
    EXPECT_EQ(wtest::ModeOf(made), 0700u);
    EXPECT_EQ(wtest::ModeOf(folder / "cache"), 0700u);

    const std::string open = folder / "open";
    ::mkdir(open.c_str(), 0755);
    // A folder that already exists with mode 0755 is accepted, but its mode is tightened to 0700.
    ASSERT_TRUE(v7::platform::MakePrivateFolder(open));
    EXPECT_EQ(wtest::ModeOf(open), 0700u);

    const std::string link = folder / "link";
    ASSERT_EQ(::symlink(open.c_str(), link.c_str()), 0);
    // The link's target passed just above, so it is the link itself that is refused.
    EXPECT_FALSE(v7::platform::MakePrivateFolder(link));
    const std::string file = wtest::WriteFile(folder / "file", "x");
    EXPECT_FALSE(v7::platform::MakePrivateFolder(file));
    EXPECT_FALSE(v7::platform::MakePrivateFolder("relative/folder"));
}

// A bare name is never looked up in the caller's PATH: a program of that
// name planted first in PATH is not the one started.
TEST(ChildProgram, ABareNameIsNotLookedUpInPath) {
    wtest::TempFolder folder;
    const std::string planted = wtest::WriteFile(folder / "printf", "#!/bin/sh\necho planted\n");
    ::chmod(planted.c_str(), 0755);
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.Path() + ":" + path).c_str(), 1);
    // PATH is put back before the first assertion, since a failing ASSERT leaves the test at once
    // and would keep the planted folder in PATH for later tests.
    const auto run = RunProgramForOutput({"printf", "%s", "system"}, 20s, 4096);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->strOut, "system");
    // rfind with position 0 tests for a prefix. Either folder is accepted, as systems differ in
    // where they keep printf.
    EXPECT_EQ(v7::platform::HelperProgramPath("printf").rfind("/usr/", 0) == 0 ||
                  v7::platform::HelperProgramPath("printf").rfind("/bin/", 0) == 0,
              true)
        << v7::platform::HelperProgramPath("printf");
    // A name that holds a path is returned unchanged; a bare name that is not found gives an empty
    // string.
    EXPECT_EQ(v7::platform::HelperProgramPath("/opt/x/tool"), "/opt/x/tool");
    EXPECT_EQ(v7::platform::HelperProgramPath("no-such-program-of-the-suite"), "");
}

// The program folder's helper comes before the system's.
TEST(ChildProgram, TheProgramFoldersHelperComesFirst) {
    // The process id keeps test runs in the same program folder from using each other's helper.
    const std::string name = "v7-helper-probe-" + std::to_string(::getpid());
    const std::string helper = v7::common::GetProgramDir() + "/" + name;
    wtest::WriteFile(helper, "#!/bin/sh\necho from the program folder\n");
    ::chmod(helper.c_str(), 0755);
    const auto run = RunProgramForOutput({name}, 20s, 4096);
    ::unlink(helper.c_str());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->strOut, "from the program folder\n");
    EXPECT_EQ(v7::platform::HelperProgramPath(name), helper);
}

// A secret handed on a pipe: the started program reads it from descriptor 3
// as its variable says; its command line and environment never hold it.
TEST(ChildProgram, ASecretTravelsOnAnInheritedPipe) {
    wtest::TempFolder folder;
    const std::string record = folder / "record.txt";
    // The script reads descriptor 3 to its end, so it finishes only if no process still holds the
    // pipe's write end. /proc/$$/environ shows the environment the shell was started with; tr puts
    // each entry on its own line, and grep counts those that hold the secret.
    const std::string script = wtest::WriteFile(
        folder / "reader.sh",
        "#!/bin/sh\n{ echo \"var=$SECRET_FD\"; cat <&3; echo; echo \"args=$*\"; "
        "tr '\\0' '\\n' < /proc/$$/environ | grep -c 'Kq8-top-secret'; } > \"$1.part\"\n"
        "mv \"$1.part\" \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    ASSERT_TRUE(
        v7::platform::StartProgramDetached({script, record}, {"SECRET_FD", "Kq8-top-secret"}));
    // Waiting for the file to exist is enough, because the script renames it into place once it is
    // complete.
    for (int i = 0; i < 400 && !wtest::Exists(record); ++i) std::this_thread::sleep_for(25ms);
    // The lines are the descriptor number, the secret from the pipe, the arguments without it, and
    // a count of 0 for the environment.
    EXPECT_EQ(wtest::ReadFile(record), "var=3\nKq8-top-secret\nargs=" + record + "\n0\n");
    // Too long, or no variable to name it: not started.
    EXPECT_FALSE(v7::platform::StartProgramDetached(
        {script, record}, {"SECRET_FD", std::string(v7::platform::kMaxProgramSecret + 1, 'x')}));
    EXPECT_FALSE(v7::platform::StartProgramDetached({script, record}, {"", "x"}));
    // An equals sign ends the name in an environment entry, so "A=B" cannot name a variable.
    EXPECT_FALSE(v7::platform::StartProgramDetached({script, record}, {"A=B", "x"}));
}

// The waited-for run: the secret on descriptor 3, the exit code back, the
// secret in neither the arguments nor the environment; a refused secret
// starts nothing.
TEST(ChildProgram, AWaitedForProgramGetsItsSecretOnAnInheritedPipe) {
    wtest::TempFolder folder;
    // grep -c exits with 1 when it counts nothing, so the script sets its own exit code of 7 last.
    const std::string script =
        wtest::WriteFile(folder / "reader.sh",
                         "#!/bin/sh\necho \"var=$SECRET_FD\"; cat <&3; echo; echo \"args=$*\"; "
                         "tr '\\0' '\\n' < /proc/$$/environ | grep -c 'Kq8-top-secret'; exit 7\n");
    ::chmod(script.c_str(), 0755);
    const auto run =
        RunProgramForOutput({script, "a b"}, {"SECRET_FD", "Kq8-top-secret"}, 10s, 4096);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->nExitCode, 7);
    EXPECT_EQ(run->strOut, "var=3\nKq8-top-secret\nargs=a b\n0\n");
    // The variable name is refused before the script can run, so there is no result at all, not
    // even an exit code.
    EXPECT_FALSE(RunProgramForOutput({script}, {"A=B", "x"}, 10s, 0).has_value());
    EXPECT_FALSE(
        RunProgramForOutput(
            {script}, {"SECRET_FD", std::string(v7::platform::kMaxProgramSecret + 1, 'x')}, 10s, 0)
            .has_value());
}

TEST(ChildProgram, AnInheritedSecretIsTakenOnceAndItsVariableGoes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Four bytes fit in the pipe's buffer, so the write does not wait for a reader. The write end
    // is then closed to let the reader see the end of the secret.
    ASSERT_EQ(::write(fds[1], "4711", 4), 4);
    ::close(fds[1]);
    ::setenv("V7_TEST_SECRET_FD", std::to_string(fds[0]).c_str(), 1);
    EXPECT_EQ(v7::platform::TakeInheritedSecret("V7_TEST_SECRET_FD"),
              std::optional<std::string>("4711"));
    EXPECT_EQ(std::getenv("V7_TEST_SECRET_FD"), nullptr);
    // F_GETFD fails with -1 on a number that is not an open descriptor.
    EXPECT_EQ(::fcntl(fds[0], F_GETFD), -1) << "the descriptor is closed";
    // The first call removed the variable, so the second finds nothing to take.
    EXPECT_EQ(v7::platform::TakeInheritedSecret("V7_TEST_SECRET_FD"), std::nullopt);
    // Refused are text that is no number, the standard output and error descriptors, a negative
    // number, a very high one, and a number followed by other text. The variable is removed in
    // these cases too, so a child could not inherit a bad value.
    for (const char* bad : {"", "x", "1", "2", "-3", "999999", "3 "}) {
        ::setenv("V7_TEST_SECRET_FD", bad, 1);
        EXPECT_EQ(v7::platform::TakeInheritedSecret("V7_TEST_SECRET_FD"), std::nullopt) << bad;
        EXPECT_EQ(std::getenv("V7_TEST_SECRET_FD"), nullptr);
    }
}

}  // namespace
