// The install thread over a program folder and a patch folder: folders level
// by level, the backup, the manifest's times, the events, and that no
// installed file is lost when a source is missing, changed or cannot be
// written in full.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "update_thread.h"
#include "updater_test_support.h"

namespace {

namespace fs = std::filesystem;
using updater_test::CTempDir;
using updater_test::ReadFile;
using updater_test::WriteFile;

using Event = std::tuple<int, std::string, int>;

constexpr int64_t kInstant = 1700000000123;  // ms since 1970

PatchFile File(const std::string& name, std::vector<std::string> folders, const std::string& content) {
    PatchFile file;
    file.strName = name;
    file.folders = std::move(folders);
    file.nSize = content.size();
    file.lastModification = {"2023-11-15 06:13:20", true, kInstant};
    return file;
}

class UpdateThreadTest : public ::testing::Test {
protected:
    std::string Program(const std::string& relative) const { return m_program.Path() + "/" + relative; }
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
        CUpdateThread thread(files, {m_program.Path(), m_patch.Path(), "updater.exe"},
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
    const std::vector<PatchFile> files = {
        Downloaded("top.dll", "new top"),
        Downloaded("new/deeper/a.dll", "deep"),
        Downloaded("Updater.exe", "the updater itself"),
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
    for (const auto& entry : fs::directory_iterator(m_program.Path())) names.push_back(entry.path().filename());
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
        {"same size, other bytes", false, "NEW BYTES", "0000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(Program("keep.dll"), "old bytes");
        PatchFile file = Downloaded("keep.dll", "new bytes");
        if (c.sha != nullptr) file.strSha256 = c.sha;
        if (c.remove) fs::remove(Patch("keep.dll"));
        if (c.changed != nullptr) WriteFile(Patch("keep.dll"), c.changed);
        file.bComponent = true;
        EXPECT_EQ(Run({file}), (std::vector<Event>{{0, Program("keep.dll"), 0}, {kUpdateEventEnd, "", 0}}));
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
    struct sigaction ignore {}, previous {};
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
    for (const auto& entry : fs::directory_iterator(m_program.Path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"big.dll"}));
}

TEST_F(UpdateThreadTest, ABackupWhoseTargetIsMissingIsPutBackFirst) {
    // A run killed between its two renames leaves the old file as the backup.
    WriteFile(Program("svc.exe_"), "old service");
    PatchFile missing = File("svc.exe", {}, "new service");
    missing.bService = true;
    EXPECT_EQ(Run({missing}), (std::vector<Event>{{0, Program("svc.exe"), 0}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("svc.exe")), "old service");
    EXPECT_FALSE(Exists(Program("svc.exe_")));

    WriteFile(Program("svc.exe_"), "old service");
    fs::remove(Program("svc.exe"));
    PatchFile service = Downloaded("svc.exe", "new service");
    service.bService = true;
    EXPECT_EQ(Run({service}), (std::vector<Event>{{0, Program("svc.exe"), 1}, {kUpdateEventEnd, "", 0}}));
    EXPECT_EQ(ReadFile(Program("svc.exe")), "new service");
    EXPECT_FALSE(Exists(Program("svc.exe_")));
}

}  // namespace
