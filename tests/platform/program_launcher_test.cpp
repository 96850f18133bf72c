// Starting a program by argument vector: the arguments arrive as given, with
// no shell reading them, and a bare name or a missing program is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process/program_launcher.h"
#include "test_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramLauncherTest, ArgumentsReachTheProgramUnread) {
    std::string pattern = v7test::RunTempPath("v7_launcher_XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string out = folder + "/args.txt";
    const std::string injected = folder + "/injected";
    // printf writes each argument on a line of its own.
    v7::platform::CProgramLauncher launcher;
    ASSERT_TRUE(launcher.Start(
        {"/bin/sh", "-c", "printf '%s\\n' \"$@\" > " + out + ".tmp && mv " + out + ".tmp " + out,
         "sh", "-skip", "a b", "$(touch " + injected + ")", "; touch " + injected}));
    std::string text;
    for (int i = 0; i < 200 && (text = Read(out)).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(text, "-skip\na b\n$(touch " + injected + ")\n; touch " + injected + "\n");
    EXPECT_FALSE(fs::exists(injected));

    EXPECT_FALSE(launcher.Start({"sh", "-c", "true"}));  // not looked up in PATH
    EXPECT_FALSE(launcher.Start({folder + "/missing"}));
    EXPECT_FALSE(launcher.Start({}));
    fs::remove_all(folder);
}

}  // namespace
