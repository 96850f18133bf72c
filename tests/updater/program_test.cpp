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

#include "hostile_catalogue.h"
#include "patch_server.h"
#include "updater_startup.h"
#include "updater_test_support.h"
#include "test_paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs the updater with `args` (the build's, or the one at `program`, on the
// desktop language `language` when one is given); its exit status, -3 when a
// signal ended it, or -1 when it did not end in time (a window waiting for a
// person) and had to be stopped.
int RunUpdater(const std::string& home, const std::vector<std::string>& args,
               const std::string& program = v7test::ProgramDir() + "/updater",
               const std::string& language = "") {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
        if (!language.empty() && (entry.rfind("LANG", 0) == 0 || entry.rfind("LC_", 0) == 0))
            continue;
        envText.push_back(entry);
    }
    if (!language.empty()) envText.push_back("LC_ALL=" + language);
    envText.push_back("HOME=" + home);
    envText.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    envText.push_back("XDG_RUNTIME_DIR=" + home + "/runtime");
    std::vector<char*> envp;
    for (auto& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argText) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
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
    ASSERT_TRUE(updater_test::SetPatch(
        server, R"({"manifest": "<filelist version=\"8\" load=\"1\" patch=\"1\"/>"})"));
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

// The trace the updater wrote in the profile below `home`.
std::string UpdaterTrace(const std::string& home) {
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (entry.path().filename() == "updater.log")
            return updater_test::ReadFile(entry.path().string());
    }
    return std::string();
}

// A German desktop registering a component that does not load, unattended: the
// failure is traced in the catalogue's words; with a catalogue whose translation
// of it asks for 24 strings or writes through %n (as an unsigned list could once
// install one) the updater neither crashes nor aborts and traces the original.
TEST(UpdaterProgramTest, ACatalogueThatAsksForOtherArgumentsCostsOnlyItsTranslation) {
    const std::string german = v7test::ReadSourcePo(v7test::SourceDir() + "/lang/updater/de.po");
    ASSERT_NE(german.find("Failed to register"), std::string::npos);
    const struct {
        const char* label;
        bool hostile;
        const char* shown;  // around the component's path
    } cases[] = {
        {"the German catalogue", false, "' konnte nicht registriert werden"},
        {"24 strings, then %n", true, "Failed to register '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        updater_test::CTempDir home;
        fs::create_directories(home.Path() + "/runtime");
        ::chmod((home.Path() + "/runtime").c_str(), 0700);
        // A program folder of the test's own: the built updater, a component
        // that is no library, and the catalogue.
        const std::string programDir = home.Path() + "/program";
        fs::create_directories(programDir);
        std::error_code linked;
        fs::create_hard_link(v7test::ProgramDir() + "/updater", programDir + "/updater", linked);
        if (linked) fs::copy_file(v7test::ProgramDir() + "/updater", programDir + "/updater");
        const std::string component = programDir + "/webconftwinvale.ocx";
        updater_test::WriteFile(component, "not a library");
        if (c.hostile) {
            std::vector<std::string> formats;
            ASSERT_TRUE(v7test::WriteHostileCatalogue(german, programDir + "/lang", "de", "updater",
                                                      &formats));
            ASSERT_EQ(formats, (std::vector<std::string>{"Failed to register '%s'"}));
        } else {
            fs::create_directories(programDir + "/lang/de");
            const std::string command = "msgfmt -o '" + programDir + "/lang/de/updater.mo' '" +
                                        v7test::SourceDir() + "/lang/updater/de.po'";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        const int status =
            RunUpdater(home.Path(), {"-needreg", "-a"}, programDir + "/updater", "de_DE.UTF-8");
        EXPECT_EQ(status, kUpdaterFailed) << "-3: a signal ended it";
        const std::string trace = UpdaterTrace(home.Path());
        const std::string failure =
            std::string(c.hostile ? c.shown : "'") + component + (c.hostile ? "'" : c.shown);
        EXPECT_NE(trace.find(failure), std::string::npos) << trace;
        EXPECT_EQ(trace.find("asks for other arguments than its original") != std::string::npos,
                  c.hostile)
            << trace;
    }
}

}  // namespace
