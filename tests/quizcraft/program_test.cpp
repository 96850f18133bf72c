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
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
        const std::string folder = V7_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        Shell("import -window " + window + " '" + folder + "/program-sample.png' 2>/dev/null");
        EXPECT_TRUE(std::filesystem::exists(folder + "/program-sample.png"));
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
}

}  // namespace
