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

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "download_thread.h"
#include "patch_server.h"
#include "updater_startup.h"
#include "x_screen.h"
#include "updater_test_support.h"
#include "child_launcher.h"
#include "test_paths.h"
#include "test_temp.h"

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
        std::string pattern = v7test::RunTempPath("v7_update_e2e_XXXXXX");
        m_strRoot = ::mkdtemp(pattern.data());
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
        v7test::ChildLaunch launch;
        launch.argv = args;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0) continue;
            launch.environment.push_back(entry);
        }
        launch.environment.push_back("HOME=" + Home());
        launch.environment.push_back("XDG_CONFIG_HOME=" + Home() + "/.config");
        launch.environment.push_back("XDG_RUNTIME_DIR=" + Home() + "/runtime");
        for (const std::string& entry : m_extraEnv) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            launch.environment.erase(
                std::remove_if(launch.environment.begin(), launch.environment.end(),
                               [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                launch.environment.end());
            launch.environment.push_back(entry);
        }
        launch.wholeEnvironment = true;
        launch.stdinPath.clear();
        launch.stderrPath = m_strStderr;
        std::string error;
        const pid_t pid = v7test::LaunchChild(launch, error);
        if (pid > 0) m_children.push_back(pid);
        return pid;
    }
    // Environment entries ("NAME=value") the programs get besides, in place
    // of the test's own of that name.
    void SetEnv(const std::string& entry) { m_extraEnv.push_back(entry); }
    // Where the programs' standard error (their trace) goes; inherited when empty.
    void SetStderr(const std::string& path) { m_strStderr = path; }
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
    std::vector<std::string> m_extraEnv;
    std::string m_strStderr;
};

TEST(UpdaterEndToEnd, AnUnattendedUpdateReplacesEveryFileAndTheUpdaterItself) {
    CInstall install;
    const std::string program = install.Program();
    // The installation at level 8.1.1, with a console program that runs.
    fs::create_directories(program + "/config");
    fs::copy_file(v7test::ProgramDir() + "/updater", program + "/updater");
    fs::copy_file(v7test::ProgramDir() + "/patchrunner", program + "/patchrunner");
    Write(program + "/config/version.ini", "[conference]\r\nVersion=8\r\nLoad=1\r\nPatch=1\r\n");
    // The list names programs and comes over plain http: it is signed.
    updater_test::InstallUpdateKey(program);
    Write(program + "/stale.dll", "old");
    // The console is a shell under the console's name: started again with
    // "-skip" it reads the profile's start-up file, which says so.
    fs::copy_file("/bin/bash", program + "/zel.exe");
    // Older than the served one, which is the same program.
    fs::last_write_time(program + "/zel.exe",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 800));
    Write(install.Home() + "/.bashrc", "echo \"$-\" > " + install.Root() + "/console_restarted\n");
    const pid_t console = install.Spawn(
        {program + "/zel.exe", "-c", "exec </dev/null >/dev/null 2>&1; sleep 60; true"});
    ASSERT_GT(console, 0);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return fs::read_symlink("/proc/" + std::to_string(console) + "/exe") ==
                   fs::path(program + "/zel.exe");
        },
        10000));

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
    ASSERT_TRUE(updater_test::SetPatch(
        server, updater_test::Signed(R"({"tree": )" + v7test::TestServer::Quote(tree) +
                                     R"(, "version": "8", "load": "1", "patch": "2", "files": [
        {"file": "stale.dll", "attrs": {"conf": "1"}, "sha256": true},
        {"file": "zel.exe", "attrs": {"conf": "1", "exe": ""}, "sha256": true},
        {"file": "updater", "attrs": {"conf": "1", "exe": ""}, "sha256": true}]})")));

    const std::vector<std::string> run = {program + "/updater", "-a",
                                          "-qms" + updater_test::HostOf(server)};
    const pid_t updater = install.Spawn(run);
    EXPECT_GE(install.Wait(updater, 120000), 0) << "the updater did not end by itself";
    EXPECT_NE(install.Wait(console, 20000), -1) << "the console was not closed";

    EXPECT_EQ(Read(program + "/stale.dll"), "the new component");
    EXPECT_EQ(updater_test::CrudiniGet(program + "/config/version.ini", "conference", "Patch")
                  .value_or(""),
              "2");
    // Started again with "-skip": an interactive shell with -k and -p.
    EXPECT_TRUE(WaitUntil(
        [&] { return Read(install.Root() + "/console_restarted").find('k') != std::string::npos; },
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
    // The protocol question, the manifest and its signature, nothing more.
    EXPECT_EQ(server.Count() - fetched, 3);
    EXPECT_EQ(server.Count("/morvanex-idm/patch/patch.xml"), 2);
}

// ---------------------------------------------------------------------------
// Unattended runs that cannot go on, the signed lists, the protocol guard and
// an interrupted installation, each with the built updater from a program
// folder of its own, on a screen of the test's own.

// Every file below `folder` with its bytes and mode, for "unchanged, byte for byte".
// Each file by its digest, not its bytes: the folder holds the updater itself, and a failed
// comparison of whole programs had the test's own diff of them take gigabytes.
std::map<std::string, std::pair<std::string, unsigned>> Snapshot(const std::string& folder) {
    std::map<std::string, std::pair<std::string, unsigned>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        files[fs::relative(entry.path(), folder).string()] = {
            updater_test::Sha256OfFile(entry.path()), info.st_mode & 07777u};
    }
    return files;
}

// What of the folder others may enter or read: `find FOLDER -perm /077`.
std::vector<std::string> OpenToOthers(const std::string& folder) {
    std::vector<std::string> open;
    if (!fs::exists(folder)) return open;
    auto check = [&](const fs::path& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) &&
            (info.st_mode & 077) != 0) {
            open.push_back(path.string());
        }
    };
    check(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) check(entry.path());
    return open;
}

class UpdaterRuns : public ::testing::Test {
protected:
    static constexpr int kTimeoutSeconds = 3;  // the check's limit, set in the program folder

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_screen.Start(error)) << error;
        m_install.SetEnv("DISPLAY=" + m_screen.Display());
        m_install.SetStderr(m_install.Root() + "/stderr.txt");
        fs::create_directories(Program() + "/config");
        fs::copy_file(v7test::ProgramDir() + "/updater", Program() + "/updater");
        fs::copy_file(v7test::ProgramDir() + "/patchrunner", Program() + "/patchrunner");
        Write(Program() + "/config/version.ini",
              "[conference]\r\nVersion=8\r\nLoad=1\r\nPatch=1\r\n");
        Write(Program() + "/config/updater.ini",
              "[Server]\nRequestTimeoutSeconds=" + std::to_string(kTimeoutSeconds) + "\n");
    }
    std::string Program() const { return m_install.Program(); }
    std::string Profile() const { return m_install.Home() + "/Documents/Pellinord"; }
    // The updater traces into its profile's log.
    std::string Trace() const { return Profile() + "/Log/updater.log"; }

    // Runs the updater and waits at most `limitMs` for its end; its exit
    // status (-1 when it had to be stopped), with no window left on the screen.
    int RunUpdater(const std::vector<std::string>& args, int limitMs) {
        std::vector<std::string> argv = {Program() + "/updater"};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = m_install.Spawn(argv);
        const int status = m_install.Wait(pid, limitMs);
        EXPECT_TRUE(m_screen.Stacking().empty()) << "a window is left open";
        return status;
    }

    v7test::XScreen m_screen;
    CInstall m_install;
};

// Each way an unattended run cannot go on ends it within its limit (the
// check's time limit plus 10 s at most) with its own status and no window.
TEST_F(UpdaterRuns, AnUnattendedRunThatCannotGoOnEndsWithinItsLimit) {
    const int limitMs = (kTimeoutSeconds + 10) * 1000;

    // A server that refuses the connection.
    const int closed = v7test::PickFreePort();
    EXPECT_EQ(RunUpdater({"-a", "-qms127.0.0.1:" + std::to_string(closed)}, limitMs),
              kUpdaterFailed);

    // One that takes the connection and never answers.
    v7test::TestServer silent;
    ASSERT_TRUE(silent.Start()) << silent.Error();
    for (const char* path : {"/morvanex-idm/v7/ci/default.asp", "/morvanex-idm/patch/patch.xml"}) {
        ASSERT_TRUE(silent.Script(std::string(R"({"path": ")") + path +
                                  R"(", "body": "x", "fault": {"stall": 120}})"));
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunUpdater({"-a", "-qms" + updater_test::HostOf(silent)}, limitMs), kUpdaterFailed);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(kTimeoutSeconds - 1))
        << "it did wait for the server";
    EXPECT_GE(silent.Count("/morvanex-idm/v7/ci/default.asp"), 1);

    // server.ini without its default entry: nobody to ask for a server.
    Write(Profile() + "/config/general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
    Write(Profile() + "/config/server.ini",
          "[Servers]\r\nCount=1\r\nDefault=2\r\n[Server1]\r\nIP=one.example\r\n");
    EXPECT_EQ(RunUpdater({"-a"}, limitMs), kUpdaterNotConfigured);

    // A component that fails to register.
    fs::copy_file(v7test::TestProgramDir() + "/components/negative/webconftwinvale.ocx",
                  Program() + "/webconftwinvale.ocx");
    EXPECT_EQ(RunUpdater({"-a", "-needreg"}, limitMs), kUpdaterFailed);
    const std::string trace = Read(Trace());
    EXPECT_NE(trace.find("Failed to register"), std::string::npos) << trace;
}

// A check that fails writes its reason into the log once, on one line: the
// plain form of the question and its https form that fail alike give one
// reason, forms that fail differently one each.
TEST_F(UpdaterRuns, AFailedCheckLogsEachReasonOnceOnOneLine) {
    v7test::TestServer dropping;
    ASSERT_TRUE(dropping.Start()) << dropping.Error();
    ASSERT_TRUE(
        dropping.Script(R"({"path": "/morvanex-idm/v7/ci/default.asp", "fault": {"drop": true}})"));
    const struct {
        const char* szLabel;
        std::string strServer;
        const char* szReason;
    } cases[] = {
        {"refused", "127.0.0.1:" + std::to_string(v7test::PickFreePort()),
         "Request failed:Couldn't connect to server"},
        {"dropped", updater_test::HostOf(dropping),
         "Request failed:Server returned nothing (no headers, no data)"},
    };
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + part.size()))
            ++n;
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szLabel);
        fs::remove(Trace());
        EXPECT_EQ(RunUpdater({"-a", "-qms" + c.strServer}, (kTimeoutSeconds + 10) * 1000),
                  kUpdaterFailed);
        std::vector<std::string> lines;
        std::istringstream trace(Read(Trace()));
        for (std::string line; std::getline(trace, line);) {
            if (line.find("get_protocol_type") != std::string::npos) lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 1u) << Read(Trace());
        const std::string& line = lines.front();
        EXPECT_EQ(count(line, c.szReason), 1) << line;
        // Every reason on the line is another.
        std::vector<std::string> reasons;
        for (size_t at = line.find("Request failed:"); at != std::string::npos;) {
            const size_t next = line.find("Request failed:", at + 1);
            std::string reason =
                line.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (reason.size() >= 2 && reason.compare(reason.size() - 2, 2, "; ") == 0)
                reason.resize(reason.size() - 2);
            EXPECT_EQ(std::count(reasons.begin(), reasons.end(), reason), 0) << line;
            reasons.push_back(reason);
            at = next;
        }
    }
}

class UpdaterLists : public UpdaterRuns {
protected:
    void SetUp() override {
        UpdaterRuns::SetUp();
        ASSERT_TRUE(m_server.Start()) << m_server.Error();
        ASSERT_TRUE(updater_test::SetProtocolAnswer(m_server, "0"));
        // Installed: a component and a program of level 8.1.1.
        fs::copy_file(v7test::TestProgramDir() + "/components/ok/webconftwinvale.ocx",
                      Program() + "/webconftwinvale.ocx");
        Write(Program() + "/zel.exe", "#!/bin/sh\necho old console\n");
        ::chmod((Program() + "/zel.exe").c_str(), 0755);
        Write(Program() + "/notes.txt", "old notes");
        // Level 8.1.2 serves a new build of each.
        Write(Tree() + "/webconftwinvale.ocx",
              Read(Program() + "/webconftwinvale.ocx") + "new build");
        Write(Tree() + "/zel.exe", "#!/bin/sh\necho the new console\n");
        Write(Tree() + "/notes.txt", "new notes, a few bytes longer");
    }
    std::string Tree() const { return m_install.Root() + "/tree"; }
    // The list of 8.1.2 with these files (of the tree), as a patch setup.
    std::string List(const std::string& files) const {
        return R"({"tree": )" + v7test::TestServer::Quote(Tree()) +
               R"(, "version": "8", "load": "1", "patch": "2", "files": [)" + files + "]}";
    }
    std::string CodeList() const {
        return List(
            R"({"file": "webconftwinvale.ocx", "attrs": {"conf": "1", "component": "1"}, "sha256": true},
                       {"file": "zel.exe", "attrs": {"conf": "1", "exe": ""}, "sha256": true})");
    }
    int Check() { return RunUpdater({"-a", "-qms" + updater_test::HostOf(m_server)}, 120000); }
    // notes.txt of the new level installed, no backup ("*_") in the program
    // folder and no download left in the profile.
    void ExpectNothingLeftOfTheInstall() {
        for (const auto& entry : fs::recursive_directory_iterator(Program())) {
            EXPECT_NE(entry.path().string().back(), '_') << entry.path();
        }
        EXPECT_EQ(Read(Program() + "/notes.txt"), Read(Tree() + "/notes.txt"));
        EXPECT_TRUE(fs::is_empty(Profile() + "/patch"));
    }

    v7test::TestServer m_server;
};

// Over plain http an unsigned list that would install a component and a
// program is refused: the program folder stays as it was, byte for byte.
// Signed with the test key (the key in the program folder), it installs.
TEST_F(UpdaterLists, AnUnsignedListOverHttpIsRefusedAndTheSignedOneInstalls) {
    ASSERT_TRUE(updater_test::SetPatch(m_server, CodeList()));
    const auto before = Snapshot(Program());
    EXPECT_EQ(Check(), kUpdaterFailed);
    EXPECT_EQ(Snapshot(Program()), before);
    const std::string trace = Read(Trace());
    EXPECT_NE(trace.find("came over http without a signature"), std::string::npos) << trace;
    EXPECT_EQ(m_server.Count("/morvanex-idm/patch/webconftwinvale.ocx.bin"), 0)
        << "nothing was even fetched";

    updater_test::InstallUpdateKey(Program());
    ASSERT_TRUE(updater_test::SetPatch(m_server, updater_test::Signed(CodeList())));
    EXPECT_EQ(Check(), kUpdaterOk) << Read(Trace());
    EXPECT_EQ(Read(Program() + "/zel.exe"), Read(Tree() + "/zel.exe"));
    EXPECT_EQ(Read(Program() + "/webconftwinvale.ocx"), Read(Tree() + "/webconftwinvale.ocx"));
    EXPECT_EQ(updater_test::CrudiniGet(Program() + "/config/version.ini", "conference", "Patch")
                  .value_or(""),
              "2");
    // The profile the updater made is the user's alone.
    EXPECT_EQ(OpenToOthers(Profile()), std::vector<std::string>{});
}

// With the key in the program folder nothing is installed from a list whose
// signature is missing or wrong, nor a file whose digest differs or that is a
// byte short; the program folder stays as it was.
TEST_F(UpdaterLists, AWrongOrMissingSignatureOrAChangedFileInstallsNothing) {
    updater_test::InstallUpdateKey(Program());
    const std::string key = v7test::TestServer::Quote(updater_test::UpdateSigningKeyPath());
    const std::string notes = R"({"file": "notes.txt", "attrs": {"conf": "1"}, "sha256": true)";
    struct Case {
        const char* label;
        std::string setup;
    };
    const Case cases[] = {
        {"missing signature", CodeList()},
        {"wrong signature",
         R"({"sign": )" + key + R"(, "signature": "wrong", )" + CodeList().substr(1)},
        {"digest differs", updater_test::Signed(List(notes + R"(, "fault": {"body": "swap"}})"))},
        {"one byte shorter",
         updater_test::Signed(List(notes + R"(, "fault": {"body": "short"}})"))},
    };
    const auto before = Snapshot(Program());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(updater_test::SetPatch(m_server, c.setup));
        EXPECT_EQ(Check(), kUpdaterFailed);
        EXPECT_EQ(Snapshot(Program()), before);
    }
    // The same notes, unchanged on the way: installed.
    ASSERT_TRUE(updater_test::SetPatch(m_server, updater_test::Signed(List(notes + "}"))));
    EXPECT_EQ(Check(), kUpdaterOk);
    EXPECT_EQ(Read(Program() + "/notes.txt"), Read(Tree() + "/notes.txt"));
}

// Over plain http an unsigned list installs data only. Libraries that the
// programs load are refused with the whole list, whatever their flags say:
// "-needreg" loads deskwarden.dll, meetingdesk libslidebridge.so, the player
// twinvale_videocodec.so. Each is the marker library here, so the next
// "-needreg" tells whether the attacker's library was loaded.
TEST_F(UpdaterLists, AnUnsignedListOverHttpInstallsNoLibraryThatTheProgramsLoad) {
    const std::string marker = m_install.Root() + "/loaded.txt";
    m_install.SetEnv("V7_TEST_LOAD_MARKER=" + marker);
    const std::string notes = R"({"file": "notes.txt", "attrs": {"conf": "1"}})";
    const auto before = Snapshot(Program());
    for (const char* name : {"deskwarden.dll", "libslidebridge.so", "twinvale_videocodec.so"}) {
        SCOPED_TRACE(name);
        fs::copy_file(v7test::TestProgramDir() + "/components/marker/deskwarden.dll",
                      Tree() + "/" + name, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(updater_test::SetPatch(
            m_server, List(notes + R"(, {"file": ")" + name + R"(", "attrs": {"conf": "1"}})")));
        EXPECT_EQ(Check(), kUpdaterFailed);
        EXPECT_EQ(Snapshot(Program()), before);
        EXPECT_NE(Read(Trace()).find(std::string(name) + " is a program or a library"),
                  std::string::npos)
            << Read(Trace());
    }
    EXPECT_EQ(RunUpdater({"-a", "-needreg"}, 60000), kUpdaterOk);
    EXPECT_FALSE(fs::exists(marker)) << "the list's library was loaded";
    // The marker library itself does mark when it is loaded.
    fs::copy_file(Tree() + "/deskwarden.dll", Program() + "/deskwarden.dll");
    EXPECT_EQ(RunUpdater({"-a", "-needreg"}, 60000), kUpdaterOk);
    EXPECT_EQ(Read(marker), "loaded\n");
}

// An unsigned list over plain http cannot plant the update key, and a list
// signed with the key it tried to plant counts as unsigned: its program is
// neither fetched nor installed.
TEST_F(UpdaterLists, APlantedKeyIsRefusedAndAListSignedWithItInstallsNoProgram) {
    Write(Tree() + "/config/update_key.pem", Read(v7test::TestDataDir() + "/update_key.pem"));
    ASSERT_TRUE(updater_test::SetPatch(
        m_server, List(R"({"file": "config/update_key.pem", "attrs": {"conf": "1"}})")));
    const auto before = Snapshot(Program());
    EXPECT_EQ(Check(), kUpdaterFailed);
    EXPECT_EQ(Snapshot(Program()), before);
    EXPECT_NE(Read(Trace()).find("config/update_key.pem is a file below a config folder"),
              std::string::npos)
        << Read(Trace());

    ASSERT_TRUE(updater_test::SetPatch(
        m_server,
        updater_test::Signed(
            List(R"({"file": "zel.exe", "attrs": {"conf": "1", "exe": ""}, "sha256": true})"))));
    EXPECT_EQ(Check(), kUpdaterFailed);
    EXPECT_EQ(Snapshot(Program()), before);
    EXPECT_EQ(m_server.Count("/morvanex-idm/patch/zel.exe.bin"), 0);
}

// A signed list covers its own text; only a digest covers a file. A signed
// list that names a program without one is refused, so that a program
// swapped on the way at the same size is never installed.
TEST_F(UpdaterLists, ASignedListThatGivesNoDigestOfAProgramInstallsNothing) {
    updater_test::InstallUpdateKey(Program());
    ASSERT_TRUE(updater_test::SetPatch(
        m_server,
        updater_test::Signed(List(
            R"({"file": "zel.exe", "attrs": {"conf": "1", "exe": ""}, "fault": {"body": "swap"}})"))));
    const auto before = Snapshot(Program());
    EXPECT_EQ(Check(), kUpdaterFailed);
    EXPECT_EQ(Snapshot(Program()), before);
    EXPECT_NE(Read(Trace()).find("gives no SHA-256 for zel.exe"), std::string::npos)
        << Read(Trace());
    EXPECT_EQ(m_server.Count("/morvanex-idm/patch/zel.exe.bin"), 0);
}

// A server that stops sending a file holds each attempt for the configured
// request time, not a minute: the unattended run ends within the check's
// limit and that of every attempt, and installs nothing.
TEST_F(UpdaterLists, AStalledDownloadEndsTheRunWithinTheLimitOfEachAttempt) {
    updater_test::InstallUpdateKey(Program());
    ASSERT_TRUE(updater_test::SetPatch(
        m_server,
        updater_test::Signed(List(
            R"({"file": "notes.txt", "attrs": {"conf": "1"}, "sha256": true, "fault": {"stall": 120}})"))));
    const auto before = Snapshot(Program());
    // The check, each attempt, and a start under the sanitizers.
    const int limitMs = (1 + kMaxDownloadAttempts) * kTimeoutSeconds * 1000 + 10000;
    EXPECT_EQ(RunUpdater({"-a", "-qms" + updater_test::HostOf(m_server)}, limitMs), kUpdaterFailed);
    EXPECT_EQ(Snapshot(Program()), before);
    EXPECT_GE(m_server.Count("/morvanex-idm/patch/notes.txt.bin"), kMaxDownloadAttempts);
}

// The organisation's own key pair and list, made with scripts/sign-patch-list:
// the list installs a program and a library; while one byte of the program is
// changed on the way, it installs nothing at all.
TEST_F(UpdaterLists, AListSignedWithTheScriptInstallsAProgramAndALibraryUnlessAByteChanged) {
    const std::string script = v7test::SourceDir() + "/scripts/sign-patch-list";
    const std::string keys = m_install.Root() + "/keys";
    fs::create_directories(keys);
    ASSERT_EQ(std::system(("'" + script + "' --new-key '" + keys + "/signing.pem' '" + keys +
                           "/update_key.pem' >/dev/null")
                              .c_str()),
              0);
    EXPECT_EQ(fs::status(keys + "/signing.pem").permissions(), fs::perms(0600));
    fs::copy_file(keys + "/update_key.pem", Program() + "/config/update_key.pem");
    fs::copy_file(v7test::TestProgramDir() + "/components/ok/deskwarden.dll",
                  Tree() + "/libslidebridge.so");
    auto entry = [this](const std::string& name, const std::string& flags) {
        return "  <file name=\"" + name + "\" path=\".\" size=\"" +
               std::to_string(fs::file_size(Tree() + "/" + name)) +
               "\" creation=\"2024-01-01 08:00:00\" last_modification=\"2024-01-01 08:00:00\" conf=\"1\"" +
               flags + " sha256=\"" + updater_test::Sha256OfFile(Tree() + "/" + name) + "\"/>\n";
    };
    const std::string list =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<filelist version=\"8\" load=\"1\" patch=\"2\">\n" +
        entry("zel.exe", " exe=\"\"") + entry("libslidebridge.so", "") + "</filelist>\n";
    Write(keys + "/patch.xml", list);
    ASSERT_EQ(std::system(("'" + script + "' '" + keys + "/signing.pem' '" + keys +
                           "/patch.xml' >/dev/null")
                              .c_str()),
              0);
    ASSERT_TRUE(updater_test::SetPatch(
        m_server, R"({"tree": )" + v7test::TestServer::Quote(Tree()) + R"(, "manifest": )" +
                      v7test::TestServer::Quote(list) + R"(, "signature": )" +
                      v7test::TestServer::Quote(Read(keys + "/patch.xml.sig")) + "}"));

    const std::string program = Read(Tree() + "/zel.exe");
    std::string changed = program;
    changed[changed.size() / 2] ^= 0x20;
    Write(Tree() + "/zel.exe", changed);
    const auto before = Snapshot(Program());
    EXPECT_EQ(Check(), kUpdaterFailed);
    EXPECT_EQ(Snapshot(Program()), before);

    Write(Tree() + "/zel.exe", program);
    EXPECT_EQ(Check(), kUpdaterOk) << Read(Trace());
    EXPECT_EQ(Read(Program() + "/zel.exe"), program);
    EXPECT_EQ(Read(Program() + "/libslidebridge.so"), Read(Tree() + "/libslidebridge.so"));
    // A new library gets a library's mode; the program keeps the installed one's.
    EXPECT_EQ(fs::status(Program() + "/libslidebridge.so").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(Program() + "/zel.exe").permissions(), fs::perms(0755));
    EXPECT_EQ(updater_test::CrudiniGet(Program() + "/config/version.ini", "conference", "Patch")
                  .value_or(""),
              "2");
}

// A run killed between a file's rename and its backup's removal left the new
// file, its backup and the download. The next run finds the file up to date,
// installs nothing and clears both.
TEST_F(UpdaterLists, TheRunAfterAKilledInstallLeavesNoBackupAndNoDownload) {
    fs::copy_file(Tree() + "/notes.txt", Program() + "/notes.txt",
                  fs::copy_options::overwrite_existing);
    fs::last_write_time(Program() + "/notes.txt", fs::last_write_time(Tree() + "/notes.txt"));
    Write(Program() + "/notes.txt_", "old notes");
    Write(Profile() + "/patch/notes.txt", Read(Tree() + "/notes.txt"));
    ASSERT_TRUE(updater_test::SetPatch(
        m_server, List(R"({"file": "notes.txt", "attrs": {"conf": "1"}, "sha256": true})")));
    EXPECT_EQ(Check(), kUpdaterOk) << Read(Trace());
    ExpectNothingLeftOfTheInstall();
    EXPECT_EQ(m_server.Count("/morvanex-idm/patch/notes.txt.bin"), 0);
}

// The same with a real SIGKILL: strace kills the updater at the very call that
// would remove the backup, after both renames.
TEST_F(UpdaterLists, AnUpdaterKilledBeforeItRemovedItsBackupLeavesNothingAfterTheNextRun) {
    const std::string strace = "/usr/bin/strace";
    if (::access(strace.c_str(), X_OK) != 0 ||
        std::system((strace + " -qq -o /dev/null /bin/true").c_str()) != 0) {
        GTEST_SKIP()
            << "strace cannot trace here (scripts/setup installs it; a container may forbid ptrace)";
    }
    ASSERT_TRUE(updater_test::SetPatch(
        m_server, List(R"({"file": "notes.txt", "attrs": {"conf": "1"}, "sha256": true})")));
    const std::string backup = Program() + "/notes.txt_";
    const pid_t killed =
        m_install.Spawn({strace, "-f", "-qq", "-o", "/dev/null", "-P", backup, "-e",
                         "trace=unlink,unlinkat", "-e", "inject=unlink,unlinkat:signal=SIGKILL",
                         Program() + "/updater", "-a", "-qms" + updater_test::HostOf(m_server)});
    ASSERT_GT(killed, 0);
    EXPECT_EQ(m_install.Wait(killed, 120000), -2) << "not ended by the signal: " << Read(Trace());
    // What the kill left: the new file in place, the old one as its backup, the download.
    ASSERT_EQ(Read(backup), "old notes");
    EXPECT_EQ(Read(Program() + "/notes.txt"), Read(Tree() + "/notes.txt"));
    EXPECT_EQ(Read(Profile() + "/patch/notes.txt"), Read(Tree() + "/notes.txt"));
    EXPECT_EQ(updater_test::CrudiniGet(Program() + "/config/version.ini", "conference", "Patch")
                  .value_or(""),
              "1");

    const int fetched = m_server.Count("/morvanex-idm/patch/notes.txt.bin");
    EXPECT_EQ(Check(), kUpdaterOk) << Read(Trace());
    ExpectNothingLeftOfTheInstall();
    EXPECT_EQ(m_server.Count("/morvanex-idm/patch/notes.txt.bin"), fetched)
        << "the file was fetched again";
}

// The server in its TLS mode (one port speaks http and https), its
// authority given to the programs the way the transfer library reads it.
class UpdaterOverTls : public UpdaterRuns {
protected:
    void SetUp() override {
        UpdaterRuns::SetUp();
        m_server = std::make_unique<v7test::TestServer>(
            v7test::TestServerOptions{std::string(), true, {}});
        ASSERT_TRUE(m_server->Start()) << m_server->Error();
        m_install.SetEnv("CURL_CA_BUNDLE=" + m_server->CaFile());
        HttpCurl::SetCaFile(m_server->CaFile());
        ASSERT_TRUE(updater_test::SetPatch(
            *m_server, R"({"manifest": "<filelist version=\"8\" load=\"1\" patch=\"1\"/>"})"));
    }
    void TearDown() override { HttpCurl::SetCaFile(std::string()); }
    bool Answer(const std::string& json) {
        return updater_test::PostSetup(*m_server, "/__account/setup", json);
    }
    std::string Host() const { return updater_test::HostOf(*m_server); }

    std::unique_ptr<v7test::TestServer> m_server;
};

// Answered 1 over https on one run; on the next, only http answers, with 0:
// the updater fetches no patch list, says why, and ends with its failure.
TEST_F(UpdaterOverTls, AServerThatAnsweredOverHttpsIsNotLoweredToHttp) {
    ASSERT_TRUE(Answer(R"({"protocol_over": {"https": 1, "http": 1}})"));
    EXPECT_EQ(RunUpdater({"-a", "-qms" + Host()}, 60000), kUpdaterOk) << Read(Trace());
    ASSERT_EQ(m_server->Count(kPatchListPath), 1);
    struct stat info {};
    ASSERT_EQ(::stat((Profile() + "/config/protocol_types.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(m_server->Reset());
    ASSERT_TRUE(Answer(R"({"protocol_over": {"https": "drop", "http": 0}})"));
    EXPECT_EQ(RunUpdater({"-a", "-qms" + Host()}, (kTimeoutSeconds + 10) * 1000), kUpdaterFailed);
    EXPECT_EQ(m_server->Count(kPatchListPath), 0) << "a patch list was fetched";
    EXPECT_EQ(m_server->Log("/morvanex-idm/v7/ci/default.asp").find("\"tls\": false"),
              std::string::npos);
    const std::string trace = Read(Trace());
    EXPECT_NE(trace.find("fell from https to http"), std::string::npos) << trace;
}

// server.ini keeps the server on https (its "SSL"): given with "-qms" and no
// "-ssl", it stays there, and the server sees no plain-http request.
TEST_F(UpdaterOverTls, AGivenServerThatTheConfigurationKeepsOnHttpsStaysThere) {
    Write(Profile() + "/config/general.ini", "[Proxy]\r\nProxyUseType=0\r\n");
    Write(Profile() + "/config/server.ini",
          "[Servers]\r\nCount=1\r\nDefault=1\r\n[Server1]\r\nIP=" + Host() +
              "\r\nName=Org\r\nSSL=1\r\n");
    ASSERT_TRUE(Answer(R"({"protocol_type": 0})"));
    EXPECT_EQ(RunUpdater({"-a", "-qms" + Host()}, 60000), kUpdaterOk) << Read(Trace());
    const std::string log = m_server->Log();
    EXPECT_NE(log.find("\"tls\": true"), std::string::npos);
    EXPECT_EQ(log.find("\"tls\": false"), std::string::npos) << log;
    EXPECT_EQ(m_server->Count(kPatchListPath), 1);
}

// "-ssl1": every request is https, the protocol question included, whatever
// the server answers; its log shows no plain-http request.
TEST_F(UpdaterOverTls, TheSslChoiceSendsNoPlainHttpRequest) {
    ASSERT_TRUE(Answer(R"({"protocol_type": 0})"));
    EXPECT_EQ(RunUpdater({"-a", "-qms" + Host(), "-ssl1"}, 60000), kUpdaterOk) << Read(Trace());
    const std::string log = m_server->Log();
    EXPECT_NE(log.find("\"tls\": true"), std::string::npos);
    EXPECT_EQ(log.find("\"tls\": false"), std::string::npos) << log;
    EXPECT_EQ(m_server->Count(kPatchListPath), 1);
}

}  // namespace
