// The built program itself, started from its program folder as a user starts it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x_screen.h"
#include "test_paths.h"
#include "test_temp.h"

extern char** environ;

namespace {

using v7test::WaitFor;

// Starts the built program on the screen with one argument, the environment's
// own but for DISPLAY (and HOME, when `home` names one); 0 when it did not start.
pid_t StartProgram(const v7test::XScreen& screen, const std::string& argument,
                   const std::string& home = {}) {
    const std::string program = v7test::ProgramDir() + "/quizcraft";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                    nullptr};
    std::vector<std::string> environment{"DISPLAY=" + screen.Display()};
    if (!home.empty()) environment.push_back("HOME=" + home);
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && (home.empty() || text.rfind("HOME=", 0) != 0)) {
            environment.push_back(text);
        }
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(Program, StartsWithTheSamplePollFromItsProgramFolder) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;
    if (screen.Run("command -v convert").empty())
        GTEST_SKIP() << "convert (imagemagick) is not installed";
    const std::string program = v7test::ProgramDir() + "/quizcraft";
    const std::string sample =
        std::filesystem::canonical(v7test::SourceDir() + "/samples/sample.pol").string();
    ASSERT_TRUE(std::filesystem::exists(program));
    ASSERT_TRUE(std::filesystem::exists(v7test::ProgramDir() + "/skin/quizcraft/toolbar.png"));
    ASSERT_TRUE(std::filesystem::exists(v7test::ProgramDir() + "/lang/de/quizcraft.mo"));

    // The launcher's quotes around the path are taken off by the program.
    const pid_t pid = StartProgram(screen, "\"" + sample + "\"");
    ASSERT_NE(pid, 0);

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
                const std::string seen = screen.Run("convert " + v7test::ShellQuote(picture) +
                                                    " -format '%wx%h %k' info:");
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

// The sample poll with one question's text a single word of 100 KiB, too long for
// a poll: the program tells the user it cannot open the file (its box, read back
// from the screen) rather than lay the text out, opens nothing and leaves the
// file as it was.
TEST(Program, RefusesAPollWithATextLongerThanAPollHolds) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;
    if (screen.Run("command -v tesseract").empty()) GTEST_SKIP() << "tesseract is not installed";
    std::string pattern = v7test::RunTempPath("quizcraft-program-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string home = folder + "/home";
    std::filesystem::create_directories(home);
    std::string poll = ReadBytes(v7test::SourceDir() + "/samples/sample.pol");
    const std::string question = "How clear was today's session?";
    const size_t at = poll.find(question);
    ASSERT_NE(at, std::string::npos);
    poll.replace(at, question.size(), std::string(100 << 10, 'w'));
    const std::string path = folder + "/long.pol";
    std::ofstream(path, std::ios::binary) << poll;

    const pid_t pid = StartProgram(screen, path, home);
    ASSERT_NE(pid, 0);
    std::string box;
    std::string text;
    int status = 0;
    bool exited = false;
    WaitFor(
        [&] {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return true;
            }
            if (box.empty()) box = screen.FindWindow("Error");
            if (box.empty()) return false;
            // The box's text, read from the screen at twice its size, on one line.
            text = screen.Run("import -window " + box +
                                  " -colorspace Gray -resize 200% png:- | "
                                  "tesseract stdin stdout --psm 6 2>/dev/null | tr -s ' \\n' ' '",
                              60);
            return text.find("Failed to open, invalid poll file.") != std::string::npos;
        },
        60000);
    EXPECT_FALSE(exited) << "the program ended early with status " << status;
    EXPECT_NE(text.find("Failed to open, invalid poll file."), std::string::npos)
        << "the box reads: " << text;
    // Behind the box, the window holds no poll: its title names no file.
    EXPECT_FALSE(screen.FindWindow("Quizcraft").empty());
    EXPECT_TRUE(screen.FindWindow("Quizcraft - " + path).empty());
    EXPECT_EQ(ReadBytes(path), poll);
    const std::string trace = ReadBytes(home + "/Pellinord/Log/quizcraft.log");
    EXPECT_NE(trace.find("question 1 of the poll file has a text of 102400 characters"),
              std::string::npos)
        << trace;
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
