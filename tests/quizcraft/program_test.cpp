// The built program itself, started from its program folder as a user starts it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

// The X window whose name is exactly `title`, or an empty string.
std::string FindWindowByTitle(const std::string& title) {
    const std::string tree = Shell("xwininfo -root -tree 2>/dev/null");
    const std::string quoted = "\"" + title + "\"";
    const size_t at = tree.find(quoted);
    if (at == std::string::npos) return {};
    const size_t lineStart = tree.rfind('\n', at) + 1;
    const size_t idStart = tree.find("0x", lineStart);
    const size_t idEnd = tree.find(' ', idStart);
    return tree.substr(idStart, idEnd - idStart);
}

TEST(Program, StartsWithTheSamplePollFromItsProgramFolder) {
    if (Shell("command -v xwininfo").empty()) GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
    if (Shell("command -v convert").empty()) GTEST_SKIP() << "convert (imagemagick) is not installed";
    const std::string program = std::string(V7_PROGRAM_DIR) + "/quizcraft";
    const std::string sample = std::filesystem::canonical(std::string(V7_SAMPLES_DIR) + "/sample.pol").string();
    ASSERT_TRUE(std::filesystem::exists(program));
    ASSERT_TRUE(std::filesystem::exists(std::string(V7_PROGRAM_DIR) + "/skin/quizcraft/toolbar.png"));
    ASSERT_TRUE(std::filesystem::exists(std::string(V7_PROGRAM_DIR) + "/lang/de/quizcraft.mo"));

    // The launcher's quotes around the path are taken off by the program.
    const std::string argument = "\"" + sample + "\"";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

    std::string window;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool exited = false;
    while (window.empty() && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        window = FindWindowByTitle("Quizcraft - " + sample);
    }
    EXPECT_FALSE(exited) << "the program ended early with status " << status;
    EXPECT_FALSE(window.empty()) << "no window titled with the sample poll";
    if (!window.empty()) {
        // The picture must show the window: as big as the window and not one
        // colour (a window not yet painted, or not mapped, comes out black).
        // Painting may take a while on a loaded machine, so it is taken again
        // until it shows something.
        const std::string folder = V7_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        const std::string picture = folder + "/program-sample.png";
        const std::string geometry = Shell("xwininfo -id " + window + " | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w \"x\" h}'");
        std::string seen;
        const auto paintDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::filesystem::remove(picture);
            Shell("import -window " + window + " '" + picture + "' 2>/dev/null");
            // Size and number of distinct colours.
            seen = Shell("convert '" + picture + "' -format '%wx%h %k' info: 2>/dev/null");
        } while (std::stoi("0" + seen.substr(seen.find(' ') + 1)) < 16 &&
                 std::chrono::steady_clock::now() < paintDeadline);
        ASSERT_TRUE(std::filesystem::exists(picture));
        ASSERT_NE(seen.find(' '), std::string::npos) << seen;
        EXPECT_EQ(seen.substr(0, seen.find(' ')) + "\n", geometry) << "the picture is not the window";
        EXPECT_GE(std::stoi(seen.substr(seen.find(' ') + 1)), 16) << "the picture is nearly one colour: " << seen;
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
}

}  // namespace
