// The built updater itself, started from its program folder with a profile
// and a runtime folder of the test's own.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "patch_server.h"
#include "updater_startup.h"
#include "updater_test_support.h"
#include "test_paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the updater with `args`; its exit status, or -1 when it did not end in
// time (a window waiting for a person) and had to be stopped.
int RunUpdater(const std::string& home, const std::vector<std::string>& args) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
        envText.push_back(entry);
    }
    envText.push_back("HOME=" + home);
    envText.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    envText.push_back("XDG_RUNTIME_DIR=" + home + "/runtime");
    std::vector<char*> envp;
    for (auto& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{v7test::ProgramDir() + "/updater"};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argText) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

TEST(UpdaterProgramTest, StartUpEndsByItselfWithTheStatusOfItsRoad) {
    updater_test::CTempDir home;
    fs::create_directories(home.Path() + "/runtime");
    ::chmod((home.Path() + "/runtime").c_str(), 0700);

    // Unattended without any configuration: a silent end, no profile needed,
    // with the status that says so.
    const int silent = RunUpdater(home.Path(), {"-a"});
    ASSERT_GE(silent, 0) << "the updater did not end by itself";
    EXPECT_EQ(silent, kUpdaterNotConfigured);

    // With a server given it reads on, makes the profile's patch folder and
    // shows the update dialog, which finds nothing to update and, unattended,
    // finishes by itself.
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_TRUE(updater_test::SetProtocolAnswer(server, "1"));
    ASSERT_TRUE(updater_test::SetPatch(server, R"({"manifest": "<filelist version=\"8\" load=\"1\" patch=\"1\"/>"})"));
    const int given = RunUpdater(home.Path(), {"-a", "-qms" + updater_test::HostOf(server)});
    EXPECT_EQ(given, kUpdaterOk);
    EXPECT_EQ(server.Count(kPatchListPath), 1);
    bool patchFolder = false;
    for (const auto& entry : fs::recursive_directory_iterator(home.Path())) {
        if (entry.is_directory() && entry.path().filename() == "patch" &&
            entry.path().parent_path().filename() == "Pellinord") {
            patchFolder = true;
        }
    }
    EXPECT_TRUE(patchFolder);
    // The single-instance name was held in the user's runtime folder and given up.
    EXPECT_TRUE(fs::exists(home.Path() + "/runtime/pellinord7/UPDATER.guard"));
    EXPECT_FALSE(fs::exists(home.Path() + "/runtime/pellinord7/UPDATER.socket"));
}

}  // namespace
