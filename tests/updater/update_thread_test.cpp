// The install thread over a program folder and a patch folder: folders level
// by level, the backup, the manifest's times, the events, and that no
// installed file is lost when a source is missing, changed or cannot be
// written in full.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "update_thread.h"
#include "updater_test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using updater_test::CTempDir;
using updater_test::ReadFile;
using updater_test::WriteFile;

using Event = std::tuple<int, std::string, int>;

constexpr int64_t kInstant = 1700000000123;  // ms since 1970

PatchFile File(const std::string& name, std::vector<std::string> folders,
               const std::string& content) {
    PatchFile file;
    file.strName = name;
    file.folders = std::move(folders);
    file.nSize = content.size();
    file.lastModification = {"2023-11-15 06:13:20", true, kInstant};
    return file;
}

class UpdateThreadTest : public ::testing::Test {
protected:
    std::string Program(const std::string& relative) const {
        return m_program.Path() + "/" + relative;
    }
    std::string Patch(const std::string& relative) const { return m_patch.Path() + "/" + relative; }
    // Downloads `content` into the patch folder and gives the manifest's record.
    PatchFile Downloaded(const std::string& relative, const std::string& content) {
        WriteFile(Patch(relative), content);
        fs::path path(relative);
        std::vector<std::string> folders;
        for (const auto& part : path.parent_path()) folders.push_back(part.string());
        return File(path.filename().string(), folders, content);
    }
    std::vector<Event> Run(const std::vector<PatchFile>& files) {
        std::vector<Event> events;
        CUpdateThread thread(files,
                             {m_program.Path(), m_patch.Path(), m_program.Path() + "/updater.exe"},
                             [&events](int number, const std::string& text, int result) {
                                 events.emplace_back(number, text, result);
                             });
        EXPECT_TRUE(thread.Start());
        thread.Join();
        return events;
    }
    bool Exists(const std::string& path) const { return fs::exists(fs::symlink_status(path)); }

    CTempDir m_program;
    CTempDir m_patch;
};

TEST_F(UpdateThreadTest, FilesReplaceTheInstalledOnesWithTheManifestTimes) {
    WriteFile(Program("top.dll"), "old top");
    WriteFile(Program("top.dll_"), "leftover of an earlier run");
    PatchFile component = Downloaded("plug.ocx", "component");
    component.bComponent = true;
    PatchFile own = Downloaded("Updater.exe", "the updater itself");
    own.strSha256 = updater_test::Sha256OfFile(Patch("Updater.exe"));
    const std::vector<PatchFile> files = {
        Downloaded("top.dll", "new top"),
        Downloaded("new/deeper/a.dll", "deep"),
        own,
        component,
    };
    const std::vector<Event> events = Run(files);
    // Before anything reads the file (and moves its access time).
    struct stat info {};
    ASSERT_EQ(::stat(Program("top.dll").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, kInstant / 1000);
    EXPECT_EQ(info.st_mtim.tv_nsec, (kInstant % 1000) * 1000000);
    EXPECT_EQ(info.st_atim.tv_sec, kInstant / 1000);

    EXPECT_EQ(events, (std::vector<Event>{{0, Program("top.dll"), 1},
                                          {1, Program("new/deeper/a.dll"), 1},
                                          {2, "", 1},
                                          {kUpdateEventRegister, Program("plug.ocx"), 0},
                                          {3, Program("plug.ocx"), 1},
                                          {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("top.dll")), "new top");
    EXPECT_FALSE(Exists(Program("top.dll_")));
    EXPECT_EQ(ReadFile(Program("new/deeper/a.dll")), "deep");
    EXPECT_EQ(fs::status(Program("new/deeper")).permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(Program("new")).permissions(), fs::perms(0755));
    // The own file stays for patchrunner; the installed sources are gone.
    EXPECT_FALSE(Exists(Program("Updater.exe")));
    EXPECT_TRUE(Exists(Patch("Updater.exe")));
    EXPECT_FALSE(Exists(Patch("top.dll")));

    // Nothing is left beside the targets.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_program.Path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new", "plug.ocx", "top.dll"}));
}

TEST_F(UpdateThreadTest, AMissingOrChangedSourceFailsAndTheInstalledFileStays) {
    const struct {
        const char* label;
        bool remove;          // the download is gone
        const char* changed;  // the download's bytes after the check, or null
        const char* sha;      // the manifest's digest, or null
    } cases[] = {
        {"missing", true, nullptr, nullptr},
        {"longer", false, "new bytes and more", nullptr},
        {"shorter", false, "new", nullptr},
        {"same size, other bytes", false, "NEW BYTES",
         "0000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(Program("keep.dll"), "old bytes");
        PatchFile file = Downloaded("keep.dll", "new bytes");
        if (c.sha != nullptr) file.strSha256 = c.sha;
        if (c.remove) fs::remove(Patch("keep.dll"));
        if (c.changed != nullptr) WriteFile(Patch("keep.dll"), c.changed);
        file.bComponent = true;
        EXPECT_EQ(Run({file}),
                  (std::vector<Event>{{0, Program("keep.dll"), 0}, {kUpdateEventEnd, "", 0}}));
        EXPECT_EQ(ReadFile(Program("keep.dll")), "old bytes");
        EXPECT_FALSE(Exists(Program("keep.dll_")));
    }
}

TEST_F(UpdateThreadTest, ATargetThatCannotBeWrittenInFullKeepsTheOldFile) {
    WriteFile(Program("big.dll"), "old");
    const PatchFile file = Downloaded("big.dll", std::string(256 * 1024, 'n'));
    // A file-size limit makes the write fail half-way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<Event> events = Run({file});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(events, (std::vector<Event>{{0, Program("big.dll"), 0}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("big.dll")), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_program.Path()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"big.dll"}));
}

TEST_F(UpdateThreadTest, ARunningProgramIsReplacedUnderIt) {
    // The suite's own programs carry no suffix and are not closed: the new
    // file takes the name while the old one still runs.
    fs::create_directories(m_program.Path());
    fs::copy_file("/bin/sleep", Program("tool"));
    const std::string program = Program("tool");
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    const PatchFile file = Downloaded("tool", "#!/bin/sh\n");
    EXPECT_EQ(Run({file}), (std::vector<Event>{{0, Program("tool"), 1}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("tool")), "#!/bin/sh\n");
    EXPECT_EQ(::kill(pid, 0), 0);  // still running, from the old file
    EXPECT_EQ(fs::status(Program("tool")).permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The new file takes the installed file's own mode, never one seen through a
// link and never setuid or setgid; without an installed file of its own it
// gets the mode of its kind.
TEST_F(UpdateThreadTest, ModesComeFromTheInstalledFileItselfWithoutSetuidOrSetgid) {
    CTempDir other;
    const std::string elsewhere = other.Path() + "/root-tool";
    const struct {
        const char* name;
        const char* installed;  // "file" (mode `mode`), "link" (to a file of mode `mode`) or "none"
        unsigned mode;
        unsigned expected;
    } cases[] = {
        {"tool", "file", 06755, 0755},
        {"notes.txt", "file", 0640, 0640},
        {"helper", "link", 04755, 0755},
        {"readme.txt", "link", 04755, 0644},
        {"libslidebridge.so", "none", 0644, 0755},
        {"libavcodec.so.59", "none", 0644, 0755},
        {"picture.png", "none", 0644, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(elsewhere, "a setuid program elsewhere");
        ASSERT_EQ(::chmod(elsewhere.c_str(), c.mode), 0);
        if (std::string(c.installed) == "file") {
            WriteFile(Program(c.name), "installed");
            ASSERT_EQ(::chmod(Program(c.name).c_str(), c.mode), 0);
        } else if (std::string(c.installed) == "link") {
            ASSERT_EQ(::symlink(elsewhere.c_str(), Program(c.name).c_str()), 0);
        }
        const PatchFile file = Downloaded(c.name, "new bytes");
        EXPECT_EQ(Run({file}),
                  (std::vector<Event>{{0, Program(c.name), 1}, {kUpdateEventEnd, "", 0}}));
        struct stat info {};
        ASSERT_EQ(::lstat(Program(c.name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link is replaced by the file";
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(ReadFile(elsewhere), "a setuid program elsewhere");
        ASSERT_EQ(::lstat(elsewhere.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}

// A run killed between a file's rename and its backup's removal leaves the
// new file, the old one as its backup and the download. The next check, which
// finds the file up to date and chooses nothing, clears both.
TEST_F(UpdateThreadTest, TheRunAfterAnInterruptedInstallClearsBackupsAndDownloads) {
    const PatchFile done = Downloaded("lib/part000.dll", "new part");
    WriteFile(Program("lib/part000.dll"), "new part");
    WriteFile(Program("lib/part000.dll_"), "old part");
    WriteFile(Program("lib/.part000.dll.Ab12Cd"), "half a copy");
    const PatchFile missing = File("gone.dll", {}, "new");
    WriteFile(Program("gone.dll_"), "old, put back");
    const std::vector<PatchFile> all = {done, missing};
    SettleInterruptedInstalls(all, m_program.Path());
    RemoveUnneededDownloads(all, {}, m_patch.Path());
    EXPECT_EQ(ReadFile(Program("lib/part000.dll")), "new part");
    EXPECT_FALSE(Exists(Program("lib/part000.dll_")));
    EXPECT_FALSE(Exists(Program("lib/.part000.dll.Ab12Cd")));
    EXPECT_EQ(ReadFile(Program("gone.dll")), "old, put back")
        << "a backup without its file is the file";
    EXPECT_FALSE(Exists(Program("gone.dll_")));
    EXPECT_FALSE(Exists(Patch("lib/part000.dll")));
    EXPECT_FALSE(Exists(Patch("lib"))) << "the folder the download left empty goes too";
    EXPECT_TRUE(Exists(m_patch.Path()));

    // A download still chosen stays for the install.
    const PatchFile chosen = Downloaded("next.dll", "next");
    RemoveUnneededDownloads({chosen}, {chosen}, m_patch.Path());
    EXPECT_TRUE(Exists(Patch("next.dll")));
}

// The own file is matched by its path in the program folder: a file of the
// same name elsewhere is installed like any other.
TEST_F(UpdateThreadTest, AFileNamedLikeTheUpdaterInAnotherFolderIsAnOrdinaryFile) {
    const PatchFile elsewhere = Downloaded("tools/updater.exe", "a tool");
    EXPECT_EQ(Run({elsewhere}),
              (std::vector<Event>{{0, Program("tools/updater.exe"), 1}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("tools/updater.exe")), "a tool");
}

TEST_F(UpdateThreadTest, ABackupWhoseTargetIsMissingIsPutBackFirst) {
    // A run killed between its two renames leaves the old file as the backup.
    WriteFile(Program("svc.exe_"), "old service");
    PatchFile missing = File("svc.exe", {}, "new service");
    missing.bService = true;
    EXPECT_EQ(Run({missing}),
              (std::vector<Event>{{0, Program("svc.exe"), 0}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("svc.exe")), "old service");
    EXPECT_FALSE(Exists(Program("svc.exe_")));

    WriteFile(Program("svc.exe_"), "old service");
    fs::remove(Program("svc.exe"));
    PatchFile service = Downloaded("svc.exe", "new service");
    service.bService = true;
    EXPECT_EQ(Run({service}),
              (std::vector<Event>{{0, Program("svc.exe"), 1}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("svc.exe")), "new service");
    EXPECT_FALSE(Exists(Program("svc.exe_")));
}

}  // namespace

namespace {

// Enough files, each flushed twice on its way in, that a kill at a random
// moment of a run often meets one half-way; small, so that a round is quick.
constexpr int kKillFiles = 24;
const char kHelperVariable[] = "V7_INSTALL_HELPER";

std::string OldBytes(int i) { return std::string(48 * 1024 + i, static_cast<char>('a' + i % 26)); }
std::string NewBytes(int i) { return std::string(64 * 1024 + i, static_cast<char>('A' + i % 26)); }

std::vector<PatchFile> KillFiles() {
    std::vector<PatchFile> files;
    for (int i = 0; i < kKillFiles; ++i)
        files.push_back(File("f" + std::to_string(i) + ".dll", {"sub"}, NewBytes(i)));
    return files;
}

}  // namespace

// Runs in a child process started by the test below: installs the files of
// the folders named in the environment, until it is killed.
TEST(UpdateThreadKillHelper, Install) {
    const char* folders = std::getenv(kHelperVariable);
    if (folders == nullptr) GTEST_SKIP() << "only as the helper of the kill test";
    const std::string text = folders;
    const std::string program = text.substr(0, text.find('|'));
    const std::string patch = text.substr(text.find('|') + 1);
    CUpdateThread thread(KillFiles(), {program, patch, program + "/updater.exe"}, nullptr);
    ASSERT_TRUE(thread.Start());
    thread.Join();
}

TEST_F(UpdateThreadTest, AnInstallationKilledAtAnyMomentLosesNoFile) {
    auto prepare = [this] {
        for (int i = 0; i < kKillFiles; ++i) {
            const std::string name = "sub/f" + std::to_string(i) + ".dll";
            WriteFile(Program(name), OldBytes(i));
            WriteFile(Patch(name), NewBytes(i));
            fs::remove(Program(name + "_"));
        }
    };
    const std::string self = fs::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=UpdateThreadKillHelper.Install";
    const std::string variable =
        std::string(kHelperVariable) + "=" + m_program.Path() + "|" + m_patch.Path();
    auto spawn = [&] {
        std::vector<char*> argv = {const_cast<char*>(self.c_str()),
                                   const_cast<char*>(filter.c_str()), nullptr};
        std::vector<char*> envp;
        for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
        envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        // Its own report would mix into this one's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&quiet);
        return pid;
    };
    // How long a whole run takes here, so that the kills fall inside one.
    prepare();
    const auto start = std::chrono::steady_clock::now();
    const pid_t whole = spawn();
    ::waitpid(whole, nullptr, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_EQ(ReadFile(Program("sub/f0.dll")), NewBytes(0));

    unsigned seed = static_cast<unsigned>(::getpid());
    int mixed = 0;  // rounds killed with old and new files side by side
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        prepare();
        const pid_t pid = spawn();
        ::usleep(static_cast<useconds_t>(::rand_r(&seed) % std::max<int64_t>(span.count(), 1)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        bool anyOld = false;
        bool anyNew = false;
        for (int i = 0; i < kKillFiles; ++i) {
            const std::string name = "sub/f" + std::to_string(i) + ".dll";
            const std::string where = Exists(Program(name)) ? Program(name) : Program(name + "_");
            ASSERT_TRUE(Exists(where)) << name;
            const std::string bytes = ReadFile(where);
            EXPECT_TRUE(bytes == OldBytes(i) || bytes == NewBytes(i))
                << name << " has " << bytes.size() << " bytes";
            anyOld = anyOld || bytes == OldBytes(i);
            anyNew = anyNew || bytes == NewBytes(i);
        }
        mixed += anyOld && anyNew;
        // The next run puts everything right, as the updater's next check
        // does: what the killed run left is settled first, the list chooses
        // the files that are not new yet (here: by their bytes) and the
        // downloads of the others go.
        SettleInterruptedInstalls(KillFiles(), m_program.Path());
        std::vector<PatchFile> rest;
        for (int i = 0; i < kKillFiles; ++i) {
            if (ReadFile(Program("sub/f" + std::to_string(i) + ".dll")) != NewBytes(i)) {
                rest.push_back(KillFiles()[static_cast<size_t>(i)]);
            }
        }
        RemoveUnneededDownloads(KillFiles(), rest, m_patch.Path());
        Run(rest);
        for (int i = 0; i < kKillFiles; ++i) {
            const std::string name = "sub/f" + std::to_string(i) + ".dll";
            EXPECT_EQ(ReadFile(Program(name)), NewBytes(i)) << name;
            EXPECT_FALSE(Exists(Program(name + "_"))) << name;
            EXPECT_FALSE(Exists(Patch(name))) << "the download of " << name << " is left";
        }
        // Nor are the killed run's temporary copies left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(Program("sub")), fs::directory_iterator()),
                  kKillFiles);
    }
    // Some kills met the installation half-way (the rest before or after it).
    std::printf("kills in the middle of an installation: %d of 16\n", mixed);
}

namespace {

// The updater's own file is only handed on to patchrunner once it matches
// the manifest's size and digest; a wrong one, or one the list gives no digest
// for (patchrunner copies nothing unchecked), fails its row and is not handed on.
TEST_F(UpdateThreadTest, TheOwnFileIsHandedOnOnlyWhenItMatchesTheManifest) {
    const struct {
        const char* name;
        uint64_t size;       // 0: the content's own
        const char* sha256;  // null: none in the manifest
        bool handedOn;
    } cases[] = {
        {"no digest in the list", 0, nullptr, false},
        {"digest matches", 0, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
         true},
        {"size differs", 3, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
         false},
        {"digest differs", 0, "0000000000000000000000000000000000000000000000000000000000000000",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchFile own = Downloaded("updater.exe", "test");
        if (c.size != 0) own.nSize = c.size;
        if (c.sha256 != nullptr) own.strSha256 = c.sha256;
        std::vector<Event> events;
        CUpdateThread thread({own},
                             {m_program.Path(), m_patch.Path(), m_program.Path() + "/updater.exe"},
                             [&events](int number, const std::string& text, int result) {
                                 events.emplace_back(number, text, result);
                             });
        ASSERT_TRUE(thread.Start());
        thread.Join();
        EXPECT_EQ(events,
                  (std::vector<Event>{{0, "", c.handedOn ? 1 : 0}, {kUpdateEventEnd, "", 0}}));
        EXPECT_EQ(thread.HasOwnFile(), c.handedOn);
        EXPECT_EQ(thread.GetOwnFileRow(), c.handedOn ? 0 : -1);
        EXPECT_FALSE(Exists(Program("updater.exe")));
    }
}

}  // namespace
