// The built patchrunner, copied into a program folder of the test's own, with
// a profile of its own, on a screen of the test's own: its message boxes, the
// single instance, the restart and a copy that is killed half-way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/digest_copy.h"
#include "x_screen.h"
#include "test_paths.h"
#include "test_temp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using v7test::WaitFor;

constexpr int kWindowMs = 30000;

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "-sha256" and the SHA-256 of `bytes`, as the updater hands it on.
std::string Sha256Option(const std::string& bytes) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::string();
    // Small enough for the pipe's buffer.
    const bool written =
        ::write(pipeFds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(pipeFds[1]);
    v7::platform::DigestCopy copy;
    const bool read = written && v7::platform::CopyWithDigest(pipeFds[0], -1, bytes.size(), copy);
    ::close(pipeFds[0]);
    return read ? "-sha256" + copy.strSha256 : std::string();
}

// Every path below `folder`, relative to it.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        paths.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

class PatchrunnerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_screen.Start(error)) << error;
        std::string pattern = v7test::RunTempPath("v7_patchrunner_program_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strRoot = pattern;
        fs::create_directories(Home() + "/Documents");
        // The user's runtime folder, outside the home folder as a session's is.
        fs::create_directories(Runtime());
        ::chmod(Runtime().c_str(), 0700);
        Write(Home() + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        fs::create_directories(PatchDir());
        fs::create_directories(ProgramDir());
        fs::copy_file(v7test::ProgramDir() + "/patchrunner", ProgramDir() + "/patchrunner");
    }
    void TearDown() override {
        for (pid_t pid : m_started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(m_strRoot, ignored);
    }
    std::string Home() const { return m_strRoot + "/home"; }
    std::string Runtime() const { return m_strRoot + "/runtime"; }
    std::string ProgramDir() const { return m_strRoot + "/program"; }
    std::string PatchDir() const { return Home() + "/Documents/Pellinord/patch"; }
    std::string Artifact(const std::string& name) const {
        fs::create_directories(v7test::ArtifactDir("patchrunner"));
        return v7test::ArtifactDir("patchrunner") + "/" + name;
    }

    // `stderrPath`: where its standard error goes; inherited when empty.
    pid_t Start(const std::vector<std::string>& args,
                const std::string& stderrPath = std::string()) {
        std::vector<std::string> envText;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                entry.rfind("DISPLAY=", 0) == 0) {
                continue;
            }
            envText.push_back(entry);
        }
        envText.push_back("HOME=" + Home());
        envText.push_back("XDG_CONFIG_HOME=" + Home() + "/.config");
        envText.push_back("XDG_RUNTIME_DIR=" + Runtime());
        envText.push_back("DISPLAY=" + m_screen.Display());
        std::vector<char*> envp;
        for (auto& entry : envText) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText{ProgramDir() + "/patchrunner"};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : argText) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!stderrPath.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        pid_t pid = -1;
        const int spawned =
            ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        m_started.push_back(pid);
        return pid;
    }
    // The exit status, or -1 when it did not end within `ms`.
    int Wait(pid_t pid, int ms = kWindowMs) {
        int status = 0;
        const bool ended = WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, ms);
        if (!ended) return -1;
        m_started.erase(std::remove(m_started.begin(), m_started.end(), pid), m_started.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    // The shown box titled "patchrunner": its id, or empty.
    std::string Box() const { return m_screen.FindWindow("patchrunner"); }
    // Waits for the box titled "patchrunner" showing and given the keyboard,
    // takes its picture and presses OK.
    bool Answer(const std::string& picture) {
        std::string window;
        if (!WaitFor([&] { return !(window = Box()).empty(); }, kWindowMs)) return false;
        EXPECT_TRUE(WaitFor([&] { return m_screen.IsActive(window); }, kWindowMs))
            << "the box never took the keyboard";
        EXPECT_TRUE(m_screen.Screenshot(Artifact(picture)));
        m_screen.Key(window, "Return");
        return WaitFor([&] { return Box() != window; }, kWindowMs);
    }

    v7test::XScreen m_screen;
    std::string m_strRoot;
    std::vector<pid_t> m_started;
};

TEST_F(PatchrunnerProgram, AWrongCallWarnsOnceAndASecondInstanceEndsSilently) {
    const pid_t first = Start({"-n../etc"});
    ASSERT_GT(first, 0);
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = Box()).empty(); }, kWindowMs));
    // While the first one shows its box, a second one ends at once, without a box.
    const std::string visible = "xdotool search --onlyvisible --name '^patchrunner$' | wc -l";
    ASSERT_TRUE(WaitFor([&] { return m_screen.Run(visible) == "1\n"; }, kWindowMs));
    const pid_t second = Start({});
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(m_screen.Run(visible), "1\n");
    ASSERT_TRUE(Answer("patchrunner_wrong_call.png"));
    EXPECT_NE(Wait(first), -1);
}

TEST_F(PatchrunnerProgram, ReplacesTheUpdaterAndRestartsItToRegister) {
    const std::string marker = m_strRoot + "/started.txt";
    const std::string script = "#!/bin/sh\necho \"$@\" > " + marker + "\n";
    Write(ProgramDir() + "/updater", "old");
    // The new file keeps the installed one's mode.
    ::chmod((ProgramDir() + "/updater").c_str(), 0755);
    Write(PatchDir() + "/updater", script);
    const pid_t runner = Start({"-nupdater", "-ct2014-01-20_10:11:12",
                                "-sz" + std::to_string(script.size()), Sha256Option(script)});
    ASSERT_TRUE(Answer("patchrunner_restart.png"));
    EXPECT_EQ(Wait(runner), 0);
    EXPECT_EQ(Read(ProgramDir() + "/updater"), script);
    EXPECT_FALSE(fs::exists(PatchDir() + "/updater"));
    EXPECT_TRUE(WaitFor([&] { return Read(marker) == "-needreg\n"; }, kWindowMs));
}

TEST_F(PatchrunnerProgram, AFailedRestartIsShown) {
    // Not a program: its start fails.
    Write(ProgramDir() + "/updater", "not a program");
    ::chmod((ProgramDir() + "/updater").c_str(), 0644);
    const pid_t runner = Start({"-nupdater", "-donotkilllumora"});
    ASSERT_TRUE(Answer("patchrunner_restart_first.png"));
    ASSERT_TRUE(Answer("patchrunner_restart_failed.png"));
    EXPECT_EQ(Wait(runner), 1);
}

TEST_F(PatchrunnerProgram, AKilledCopyLeavesTheOldFileOrTheNewOneWhole) {
    const std::string oldBytes(8 << 20, 'o');
    const std::string newBytes(32 << 20, 'n');
    std::string sha;
    {
        // Beyond a pipe's buffer: its digest from a file of its own.
        Write(m_strRoot + "/new.bin", newBytes);
        const int fd = ::open((m_strRoot + "/new.bin").c_str(), O_RDONLY | O_CLOEXEC);
        v7::platform::DigestCopy copy;
        ASSERT_TRUE(fd >= 0 && v7::platform::CopyWithDigest(fd, -1, newBytes.size(), copy));
        ::close(fd);
        fs::remove(m_strRoot + "/new.bin");
        sha = "-sha256" + copy.strSha256;
    }
    for (int delayMs : {0, 50, 150, 300, 600, 1200}) {
        SCOPED_TRACE(delayMs);
        Write(ProgramDir() + "/updater", oldBytes);
        Write(PatchDir() + "/updater", newBytes);
        const pid_t runner = Start({"-nupdater", "-sz" + std::to_string(newBytes.size()), sha,
                                    "-donotrestart", "-donotkilllumora"});
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(runner, SIGKILL);
        ::waitpid(runner, nullptr, 0);
        m_started.clear();
        const std::string installed = Read(ProgramDir() + "/updater");
        EXPECT_TRUE(installed == oldBytes || installed == newBytes) << installed.size();
        // The source goes only after the new file is in place.
        if (installed == oldBytes) {
            EXPECT_TRUE(fs::exists(PatchDir() + "/updater"));
        }
    }
    // A later run clears what the killed ones left beside the target.
    Write(PatchDir() + "/updater", "new");
    const pid_t last =
        Start({"-nupdater", "-sz3", Sha256Option("new"), "-donotrestart", "-donotkilllumora"});
    EXPECT_EQ(Wait(last), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProgramDir()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"patchrunner", "updater"}));
}

// Killed while it holds its single instance (its warning on the screen), it
// leaves nothing in the home folder, and the next patchrunner runs.
TEST_F(PatchrunnerProgram, AKilledPatchrunnerLeavesNothingInTheHomeFolder) {
    const std::vector<std::string> before = Tree(Home());
    const pid_t first = Start({"-n../etc"});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitFor([&] { return !Box().empty(); }, kWindowMs));
    // It holds the instance: a second one ends at once, without a box.
    EXPECT_EQ(Wait(Start({})), 0);
    ::kill(first, SIGKILL);
    EXPECT_EQ(Wait(first), -2);
    EXPECT_EQ(Tree(Home()), before);
    // Not taken for a copy that still runs: this one warns (in the trace, unattended).
    EXPECT_EQ(Wait(Start({"-a", "-n.."})), 2);
}

// Unattended, a wrong call shows no box that nobody would close: the warning
// goes to the trace, patchrunner's log in its profile, and patchrunner ends.
TEST_F(PatchrunnerProgram, UnattendedAWrongCallIsTracedAndWaitsForNobody) {
    const std::string trace = Home() + "/Documents/Pellinord/Log/patchrunner.log";
    EXPECT_EQ(Wait(Start({"-a"}, m_strRoot + "/stderr.txt")), 2);
    EXPECT_TRUE(Box().empty()) << "a box was shown";
    EXPECT_NE(Read(trace).find("This program can't be executed this way."), std::string::npos)
        << Read(trace);
}

// The program folder's updater runs on: patchrunner waits the configured
// limit, then ends with its status, changes nothing and shows nothing.
TEST_F(PatchrunnerProgram, AnUpdaterThatDoesNotEndStopsItWithinItsLimit) {
    Write(ProgramDir() + "/config/updater.ini", "[Patchrunner]\nWaitForUpdaterMs=1500\n");
    fs::copy_file("/bin/sleep", ProgramDir() + "/updater");
    const std::string installed = Read(ProgramDir() + "/updater");
    Write(PatchDir() + "/updater", "the new build");
    pid_t running = -1;  // ended by TearDown
    {
        std::vector<char*> argv = {const_cast<char*>("updater"), const_cast<char*>("60"), nullptr};
        const std::string path = ProgramDir() + "/updater";
        ASSERT_EQ(::posix_spawn(&running, path.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        m_started.push_back(running);
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            return fs::read_symlink("/proc/" + std::to_string(running) + "/exe") ==
                   fs::path(ProgramDir() + "/updater");
        },
        kWindowMs));
    const pid_t runner = Start({"-nupdater", "-sz13", "-donotkilllumora"});
    // Its own limit, the polls of 2 s it counts, and a start under the sanitizers.
    EXPECT_EQ(Wait(runner, 1500 + 2000 + 10000), 3);
    EXPECT_EQ(Read(ProgramDir() + "/updater"), installed);
    EXPECT_EQ(Read(PatchDir() + "/updater"), "the new build");
    EXPECT_TRUE(Box().empty()) << "a box was shown";
}

}  // namespace
