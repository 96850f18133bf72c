// The built program itself, started from its program folder as a user starts it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x_screen.h"
#include "test_paths.h"

extern char** environ;

namespace {

using v7test::WaitFor;

TEST(Program, StartsWithTheSamplePollFromItsProgramFolder) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;
    if (screen.Run("command -v convert").empty()) GTEST_SKIP() << "convert (imagemagick) is not installed";
    const std::string program = v7test::ProgramDir() + "/quizcraft";
    const std::string sample = std::filesystem::canonical(v7test::SourceDir() + "/samples/sample.pol").string();
    ASSERT_TRUE(std::filesystem::exists(program));
    ASSERT_TRUE(std::filesystem::exists(v7test::ProgramDir() + "/skin/quizcraft/toolbar.png"));
    ASSERT_TRUE(std::filesystem::exists(v7test::ProgramDir() + "/lang/de/quizcraft.mo"));

    // The launcher's quotes around the path are taken off by the program.
    const std::string argument = "\"" + sample + "\"";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    std::vector<std::string> environment{"DISPLAY=" + screen.Display()};
    for (char** entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    std::string window;
    int status = 0;
    bool exited = false;
    WaitFor(
        [&] {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return true;
            }
            window = screen.FindWindow("Quizcraft - " + sample);
            return !window.empty();
        },
        30000);
    EXPECT_FALSE(exited) << "the program ended early with status " << status;
    EXPECT_FALSE(window.empty()) << "no window titled with the sample poll";
    if (!window.empty()) {
        // The picture must show the window: as big as the window and not one
        // colour (a window not yet painted, or not mapped, comes out black).
        // The window is found before it is mapped and maximised, and painting
        // may take a while on a loaded machine, so its size is read and the
        // picture taken again until both agree and it shows something.
        const std::string folder = v7test::ArtifactDir("quizcraft");
        std::filesystem::create_directories(folder);
        const std::string picture = folder + "/program-sample.png";
        std::string windowSize;
        std::string size;
        int colours = 0;
        WaitFor(
            [&] {
                v7test::WindowGeometry geometry;
                if (!screen.Geometry(window, geometry)) return false;
                windowSize = std::to_string(geometry.width) + "x" + std::to_string(geometry.height);
                if (!screen.Picture(window, picture)) return false;
                // "WIDTHxHEIGHT COLOURS"
                const std::string seen = screen.Run("convert " + v7test::ShellQuote(picture) + " -format '%wx%h %k' info:");
                const size_t blank = seen.find(' ');
                if (blank == std::string::npos) return false;
                size = seen.substr(0, blank);
                colours = std::atoi(seen.c_str() + blank + 1);
                return size == windowSize && colours >= 16;
            },
            30000);
        EXPECT_EQ(size, windowSize) << "the picture is not the window";
        EXPECT_GE(colours, 16) << "the picture is nearly one colour";
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
}

}  // namespace
