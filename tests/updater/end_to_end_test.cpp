// An update as a new user meets it: an installation tree with the built
// updater and patchrunner, a running console program, a profile of its own and
// the stand-in server with a newer level and a new updater build. "updater -a"
// brings the files up to date, restarts the console, and patchrunner puts the
// new updater in place after the updater has ended.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "patch_server.h"
#include "updater_test_support.h"
#include "child_launcher.h"
#include "test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool WaitUntil(const std::function<bool()>& ready, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class CInstall {
public:
    CInstall() {
        char pattern[] = "/tmp/v7_update_e2e_XXXXXX";
        m_strRoot = ::mkdtemp(pattern);
        fs::create_directories(Home() + "/Documents");
        fs::create_directories(Home() + "/runtime");
        ::chmod((Home() + "/runtime").c_str(), 0700);
        Write(Home() + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    }
    ~CInstall() {
        // Each child with what it started (the console's shell has a child of its own).
        for (pid_t pid : m_children) v7test::EndChild(pid, 0);
        std::error_code ignored;
        fs::remove_all(m_strRoot, ignored);
    }
    std::string Root() const { return m_strRoot; }
    std::string Home() const { return m_strRoot + "/home"; }
    std::string Program() const { return m_strRoot + "/program"; }
    std::string Tree() const { return m_strRoot + "/tree"; }
    std::string PatchDir() const { return Home() + "/Documents/Pellinord/patch"; }

    pid_t Spawn(const std::vector<std::string>& args) {
        v7test::ChildSpec spec;
        spec.argv = args;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
            spec.environment.push_back(entry);
        }
        spec.environment.push_back("HOME=" + Home());
        spec.environment.push_back("XDG_CONFIG_HOME=" + Home() + "/.config");
        spec.environment.push_back("XDG_RUNTIME_DIR=" + Home() + "/runtime");
        spec.wholeEnvironment = true;
        spec.stdinPath.clear();
        std::string error;
        const pid_t pid = v7test::LaunchChild(spec, error);
        if (pid > 0) m_children.push_back(pid);
        return pid;
    }
    // The exit status; -1 when it did not end within `ms`.
    int Wait(pid_t pid, int ms) {
        int status = 0;
        if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, ms)) return -1;
        v7test::ChildReaped(pid);
        m_children.erase(std::remove(m_children.begin(), m_children.end(), pid), m_children.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }

private:
    std::string m_strRoot;
    std::vector<pid_t> m_children;
};

TEST(UpdaterEndToEnd, AnUnattendedUpdateReplacesEveryFileAndTheUpdaterItself) {
    CInstall install;
    const std::string program = install.Program();
    // The installation at level 8.1.1, with a console program that runs.
    fs::create_directories(program + "/config");
    fs::copy_file(v7test::ProgramDir() + "/updater", program + "/updater");
    fs::copy_file(v7test::ProgramDir() + "/patchrunner", program + "/patchrunner");
    Write(program + "/config/version.ini", "[conference]\r\nVersion=8\r\nLoad=1\r\nPatch=1\r\n");
    Write(program + "/stale.dll", "old");
    // The console is a shell under the console's name: started again with
    // "-skip" it reads the profile's start-up file, which says so.
    fs::copy_file("/bin/bash", program + "/zel.exe");
    // Older than the served one, which is the same program.
    fs::last_write_time(program + "/zel.exe", fs::file_time_type::clock::now() - std::chrono::hours(24 * 800));
    Write(install.Home() + "/.bashrc", "echo \"$-\" > " + install.Root() + "/console_restarted\n");
    const pid_t console = install.Spawn({program + "/zel.exe", "-c", "exec </dev/null >/dev/null 2>&1; sleep 60; true"});
    ASSERT_GT(console, 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::read_symlink("/proc/" + std::to_string(console) + "/exe") ==
                                       fs::path(program + "/zel.exe"); }, 10000));

    // Level 8.1.2: the component, the console and a new updater build.
    const std::string tree = install.Tree();
    Write(tree + "/stale.dll", "the new component");
    fs::create_directories(tree);
    fs::copy_file("/bin/bash", tree + "/zel.exe");
    const std::string newUpdater = Read(v7test::ProgramDir() + "/updater") + "new build";
    Write(tree + "/updater", newUpdater);
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(tree + "/updater", when);

    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_TRUE(updater_test::SetProtocolAnswer(server, "1"));
    ASSERT_TRUE(updater_test::SetPatch(server, R"({"tree": )" + v7test::TestServer::Quote(tree) +
                                                   R"(, "version": "8", "load": "1", "patch": "2", "files": [
        {"file": "stale.dll", "attrs": {"conf": "1"}, "sha256": true},
        {"file": "zel.exe", "attrs": {"conf": "1", "exe": ""}, "sha256": true},
        {"file": "updater", "attrs": {"conf": "1", "exe": ""}, "sha256": true}]})"));

    const std::vector<std::string> run = {program + "/updater", "-a", "-qms" + updater_test::HostOf(server)};
    const pid_t updater = install.Spawn(run);
    EXPECT_GE(install.Wait(updater, 120000), 0) << "the updater did not end by itself";
    EXPECT_NE(install.Wait(console, 20000), -1) << "the console was not closed";

    EXPECT_EQ(Read(program + "/stale.dll"), "the new component");
    EXPECT_EQ(updater_test::CrudiniGet(program + "/config/version.ini", "conference", "Patch").value_or(""), "2");
    // Started again with "-skip": an interactive shell with -k and -p.
    EXPECT_TRUE(WaitUntil([&] { return Read(install.Root() + "/console_restarted").find('k') != std::string::npos; },
                          20000));
    // patchrunner waits for the updater's end, then puts the new build in place.
    EXPECT_TRUE(WaitUntil([&] { return Read(program + "/updater") == newUpdater; }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return fs::is_empty(install.PatchDir()); }, 10000));
    struct stat served {};
    struct stat installed {};
    ASSERT_EQ(::stat((tree + "/updater").c_str(), &served), 0);
    ASSERT_EQ(::stat((program + "/updater").c_str(), &installed), 0);
    EXPECT_EQ(installed.st_mtim.tv_sec, served.st_mtim.tv_sec);
    EXPECT_TRUE(installed.st_mode & S_IXUSR);

    // The next check finds nothing to fetch.
    const int fetched = server.Count();
    EXPECT_GE(server.Count("/morvanex-idm/patch/stale.dll.bin"), 1);
    const pid_t again = install.Spawn(run);
    EXPECT_GE(install.Wait(again, 120000), 0);
    // The protocol question and the manifest, nothing more.
    EXPECT_EQ(server.Count() - fetched, 2);
    EXPECT_EQ(server.Count("/morvanex-idm/patch/patch.xml"), 2);
}

}  // namespace
