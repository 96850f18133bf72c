// patchrunner's pass over temporary program and patch folders, with a process
// table and a launcher of the test's own: the options, the wait, the checked
// copy, the times, the recorder and the restart.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "caught_stderr.h"
#include "config/message_box.h"
#include "patchrunner_run.h"
#include "platform/process/program_launcher.h"

namespace {

namespace fs = std::filesystem;

class CTemp {
public:
    CTemp() {
        std::string pattern = (fs::temp_directory_path() / "v7_patchrunner_XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~CTemp() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Shown {
    std::string text;
    std::string caption;
    MessageIcon icon;
    bool operator==(const Shown& other) const {
        return text == other.text && caption == other.caption && icon == other.icon;
    }
};

class CMessages : public IMessageBox {
public:
    CMessages() { SetMessageBox(this); }
    ~CMessages() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        shown.push_back({text, caption, MessageIcon::kInformation});
    }
    void ShowMessageWithIcon(const std::string& text, const std::string& caption,
                             MessageIcon icon) override {
        shown.push_back({text, caption, icon});
    }
    std::vector<Shown> shown;
};

// The updater of the program folder runs for `rounds` snapshots; a program
// of the same name elsewhere and the recorder run throughout.
class CProcesses : public v7::platform::IProcessTable {
public:
    CProcesses(std::string programDir, std::string name, int rounds)
        : m_strProgramDir(std::move(programDir)), m_strName(std::move(name)), m_nRounds(rounds) {}
    std::vector<v7::platform::ProcessEntry> Snapshot() override {
        std::vector<v7::platform::ProcessEntry> entries = {{10, "/elsewhere/" + m_strName},
                                                           {11, m_strProgramDir + "/lumora.exe"},
                                                           {12, m_strProgramDir + "/lumora.exe"}};
        if (m_nRounds > 0) {
            --m_nRounds;
            entries.push_back({13, m_strProgramDir + "/" + m_strName});
        }
        return entries;
    }
    bool End(pid_t pid, int /*timeoutMs*/) override {
        ended.push_back(pid);
        return true;
    }
    std::vector<pid_t> ended;

private:
    const std::string m_strProgramDir;
    const std::string m_strName;
    int m_nRounds;
};

const std::string kNew = "the new updater";
const std::string kNewSha = "87a19497d49b441f69e7141baab5167651b6919bfbf3e2eec86628fe972be12c";

int64_t Utc8(const char* text) { return *ParseHandOffTime(text); }

TEST(PatchrunnerOptionsTest, ArgumentsAreMatchedByTheirBeginning) {
    const PatchrunnerOptions options = ParsePatchrunnerOptions(
        {"-nold", "-nupdater", "-ct2014-01-20_10:11:12", "-mt2014-01-21_08:00:00", "-sz15",
         "-sha256ab", "other", "-donotrestart", "-donotkilllumora"});
    EXPECT_EQ(options.strName, "updater");
    EXPECT_EQ(options.strCreation, "2014-01-20 10:11:12");
    EXPECT_EQ(options.strModification, "2014-01-21 08:00:00");
    EXPECT_EQ(options.strAccess, "");
    EXPECT_EQ(options.size, std::optional<uint64_t>(15));
    EXPECT_EQ(options.strSha256, "ab");
    EXPECT_FALSE(options.bRestart);
    EXPECT_FALSE(options.bEndRecorder);
    EXPECT_FALSE(options.bUnattended);
    const PatchrunnerOptions plain =
        ParsePatchrunnerOptions({"-sz12x", "-at2014-01-20_10:11:12", "-ax"});
    EXPECT_TRUE(plain.bRestart);
    EXPECT_TRUE(plain.bEndRecorder);
    EXPECT_FALSE(plain.bUnattended) << "only the whole argument -a";
    EXPECT_TRUE(ParsePatchrunnerOptions({"-a"}).bUnattended);
    EXPECT_FALSE(plain.size);
    EXPECT_FALSE(ParsePatchrunnerOptions({"-sz99999999999999999999"}).size);

    for (const char* name : {"", ".", "..", "a/b", "..\\updater", "/bin/sh"})
        EXPECT_FALSE(IsBareFileName(name)) << name;
    EXPECT_TRUE(IsBareFileName("updater"));
    // The manifest's zone, UTC+8: 10:11:12 there is 02:11:12 UTC.
    EXPECT_EQ(ParseHandOffTime("2014-01-20 10:11:12"), std::optional<int64_t>(1390183872));
    for (const char* bad :
         {"", "2014-01-20", "2014-02-30 10:00:00", "2014-01-20 10:11:12x", "2014-01-20  1:11:12",
          "+014-01-20 10:11:12", "2014-01-20 10:11:60", "yesterday"}) {
        EXPECT_FALSE(ParseHandOffTime(bad)) << bad;
    }
}

class PatchrunnerRunTest : public ::testing::Test {
protected:
    std::string Target() const { return m_program.Path() + "/updater"; }
    std::string Source() const { return m_patch.Path() + "/updater"; }
    int Run(const std::vector<std::string>& args, int rounds = 0, bool launches = true,
            int waitLimitMillis = kDefaultWaitLimitMillis) {
        CProcesses processes(m_program.Path(), "updater", rounds);
        v7::platform::CRecordingLauncher launcher(launches);
        PatchrunnerContext context;
        context.strProgramDir = m_program.Path();
        context.strPatchDir = m_patch.Path();
        context.pProcesses = &processes;
        context.pLauncher = &launcher;
        context.fnSleep = [this](int millis) { m_sleeps.push_back(millis); };
        context.nWaitLimitMillis = waitLimitMillis;
        const int status = RunPatchrunner(ParsePatchrunnerOptions(args), context);
        m_ended = processes.ended;
        m_started = launcher.Started();
        return status;
    }
    struct stat Stat(const std::string& path) const {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info;
    }

    CTemp m_program;
    CTemp m_patch;
    CMessages m_messages;
    std::vector<int> m_sleeps;
    std::vector<pid_t> m_ended;
    std::vector<std::vector<std::string>> m_started;
};

const std::string kSize = "-sz" + std::to_string(kNew.size());
const std::string kSha = "-sha256" + kNewSha;

TEST_F(PatchrunnerRunTest, WaitsForTheUpdaterThenCopiesWithTheTimes) {
    Write(Target(), "old");
    Write(Source(), kNew);
    EXPECT_EQ(
        Run({"-nupdater", "-ct2014-01-20_10:11:12", "-mt2014-01-21_08:00:00", kSize, kSha}, 3), 0);
    // Polled every 2 s while the program folder's updater ran; the one elsewhere is not it.
    EXPECT_EQ(m_sleeps, (std::vector<int>{2000, 2000, 2000}));
    // Before anything reads the file (and moves its access time).
    const struct stat info = Stat(Target());
    EXPECT_EQ(info.st_mtim.tv_sec, Utc8("2014-01-21 08:00:00"));
    EXPECT_EQ(info.st_atim.tv_sec, Utc8("2014-01-20 10:11:12"));
    EXPECT_EQ(Read(Target()), kNew);
    EXPECT_FALSE(fs::exists(Source()));
    // The recorder is asked to end, only the first one found; then the restart.
    EXPECT_EQ(m_ended, (std::vector<pid_t>{11}));
    EXPECT_EQ(m_messages.shown,
              (std::vector<Shown>{{kRestartText, "patchrunner", MessageIcon::kInformation}}));
    EXPECT_EQ(m_started, (std::vector<std::vector<std::string>>{{Target(), "-needreg"}}));
}

// An updater that does not end is waited for at most the limit (the sleeps
// counted, not the clock): then nothing is changed, no box is shown, and the
// status says why.
TEST_F(PatchrunnerRunTest, AnUpdaterThatDoesNotEndIsWaitedForAtMostTheLimit) {
    Write(Target(), "old");
    Write(Source(), kNew);
    EXPECT_EQ(Run({"-nupdater", kSize, kSha}, 1000), kPatchrunnerUpdaterRuns);
    EXPECT_EQ(m_sleeps, std::vector<int>(kDefaultWaitLimitMillis / kWaitMillis, kWaitMillis));
    EXPECT_EQ(Read(Target()), "old");
    EXPECT_EQ(Read(Source()), kNew);
    EXPECT_TRUE(m_ended.empty()) << "the recorder is left alone";
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(m_messages.shown.empty());

    // A limit of its own; ending within it is fine.
    m_sleeps.clear();
    EXPECT_EQ(Run({"-nupdater", kSize, kSha}, 1000, true, 5000), kPatchrunnerUpdaterRuns);
    EXPECT_EQ(m_sleeps, (std::vector<int>{2000, 2000, 2000}));
    m_sleeps.clear();
    EXPECT_EQ(Run({"-nupdater", kSize, kSha, "-donotrestart"}, 2, true, 5000), kPatchrunnerOk);
    EXPECT_EQ(Read(Target()), kNew);
}

TEST_F(PatchrunnerRunTest, TheWaitLimitIsReadFromTheProgramFolder) {
    EXPECT_EQ(LoadPatchrunnerWaitLimit(m_program.Path()), kDefaultWaitLimitMillis);
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {"[Patchrunner]\nWaitForUpdaterMs=1500\n", 1500},
        {"[Patchrunner]\nWaitForUpdaterMs=99\n", kDefaultWaitLimitMillis},
        {"[Patchrunner]\nWaitForUpdaterMs=3600001\n", kDefaultWaitLimitMillis},
        {"[Patchrunner]\nWaitForUpdaterMs=soon\n", kDefaultWaitLimitMillis},
        {"[Other]\nWaitForUpdaterMs=1500\n", kDefaultWaitLimitMillis},
    };
    for (const auto& c : cases) {
        Write(m_program.Path() + "/config/updater.ini", c.text);
        EXPECT_EQ(LoadPatchrunnerWaitLimit(m_program.Path()), c.limit) << c.text;
    }
}

TEST_F(PatchrunnerRunTest, TimesFollowTheirFallbacks) {
    const struct {
        const char* name;
        std::vector<std::string> times;
        std::optional<int64_t> modified;  // nullopt: left as the copy made it
        std::optional<int64_t> accessed;
    } cases[] = {
        {"no -ct sets nothing", {"-mt2014-01-21_08:00:00"}, std::nullopt, std::nullopt},
        {"an unreadable -mt takes the creation time",
         {"-ct2014-01-20_10:11:12", "-mtnever", "-at2014-01-22_00:00:00"},
         Utc8("2014-01-20 10:11:12"),
         Utc8("2014-01-22 00:00:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Source(), kNew);
        std::vector<std::string> args = {"-nupdater", kSize, kSha, "-donotrestart",
                                         "-donotkilllumora"};
        args.insert(args.end(), c.times.begin(), c.times.end());
        const time_t before = ::time(nullptr);
        EXPECT_EQ(Run(args), 0);
        const struct stat info = Stat(Target());
        if (c.modified) {
            EXPECT_EQ(info.st_mtim.tv_sec, *c.modified);
            EXPECT_EQ(info.st_atim.tv_sec, *c.accessed);
        } else {
            EXPECT_GE(info.st_mtim.tv_sec, before - 1);
        }
    }
}

TEST_F(PatchrunnerRunTest, WrongNamesOnlyWarn) {
    Write(Source(), kNew);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"-n"}, {"-n.."}, {"-n../patch/updater"}, {"-n..\\updater"}, {"-n."}}) {
        m_messages.shown.clear();
        EXPECT_NE(Run(args), 0);
        EXPECT_EQ(m_messages.shown,
                  (std::vector<Shown>{{kWrongUseText, "patchrunner", MessageIcon::kExclamation}}));
        EXPECT_TRUE(m_sleeps.empty());
        EXPECT_TRUE(m_ended.empty());
        EXPECT_TRUE(m_started.empty());
    }
    EXPECT_EQ(Read(Source()), kNew);
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(PatchrunnerRunTest, AnUncheckedSourceIsNotCopiedAndStays) {
    const struct {
        const char* name;
        std::vector<std::string> check;
    } cases[] = {
        {"neither size nor digest", {}},
        {"no digest", {kSize}},
        {"no size", {kSha}},
        {"size differs", {"-sz3", kSha}},
        {"digest differs", {kSize, "-sha256" + std::string(64, '0')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Target(), "old");
        Write(Source(), kNew);
        std::vector<std::string> args = {"-nupdater", "-donotrestart", "-donotkilllumora"};
        args.insert(args.end(), c.check.begin(), c.check.end());
        EXPECT_NE(Run(args), 0);
        EXPECT_EQ(Read(Target()), "old");
        EXPECT_EQ(Read(Source()), kNew);
        // Nothing is left beside the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_program.Path()), fs::directory_iterator()),
                  1);
    }
    // The right digest is copied.
    EXPECT_EQ(Run({"-nupdater", kSize, kSha, "-donotrestart", "-donotkilllumora"}), 0);
    EXPECT_EQ(Read(Target()), kNew);
    EXPECT_FALSE(fs::exists(Source()));
}

// The new file takes the installed file's own mode, never one seen through a
// link and never setuid or setgid.
TEST_F(PatchrunnerRunTest, TheModeIsTheInstalledFilesOwnWithoutSetuidOrSetgid) {
    CTemp other;
    const std::string elsewhere = other.Path() + "/tool";
    const struct {
        const char* name;
        bool link;  // the installed "updater" is a link to a file elsewhere of that mode
        unsigned mode;
        unsigned expected;
    } cases[] = {
        {"setuid and setgid", false, 06755, 0755},
        {"the owner's alone", false, 0700, 0700},
        {"a link to a setuid file", true, 04755, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Target());
        Write(elsewhere, "elsewhere");
        ASSERT_EQ(::chmod(elsewhere.c_str(), c.link ? c.mode : 0644), 0);
        if (c.link) {
            ASSERT_EQ(::symlink(elsewhere.c_str(), Target().c_str()), 0);
        } else {
            Write(Target(), "old");
            ASSERT_EQ(::chmod(Target().c_str(), c.mode), 0);
        }
        Write(Source(), kNew);
        EXPECT_EQ(Run({"-nupdater", kSize, kSha, "-donotrestart", "-donotkilllumora"}), 0);
        struct stat info {};
        ASSERT_EQ(::lstat(Target().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(Read(elsewhere), "elsewhere");
    }
}

// Unattended ("-a") nobody reads a box: the wrong-use warning and the restart
// notices go to standard error, the trace, and nothing waits.
TEST_F(PatchrunnerRunTest, UnattendedMessagesGoToTheTraceNotToBoxes) {
    CTemp other;
    v7test::CaughtStandardError trace(other.Path() + "/stderr.txt");
    EXPECT_EQ(Run({"-a", "-n../updater"}), kPatchrunnerWrongUse);
    Write(Target(), "installed");
    EXPECT_EQ(Run({"-a", "-nupdater", "-donotkilllumora"}, 0, false), kPatchrunnerFailed);
    const std::string text = trace.Text();
    EXPECT_TRUE(m_messages.shown.empty());
    for (const char* message : {kWrongUseText, kRestartText, kRestartFailedText}) {
        EXPECT_NE(text.find(std::string("patchrunner: ") + message), std::string::npos)
            << message << " in " << text;
    }
}

TEST_F(PatchrunnerRunTest, WithoutASourceTheRecorderAndRestartStillFollowTheOptions) {
    Write(Target(), "installed");
    EXPECT_EQ(Run({"-nupdater"}), 0);
    EXPECT_EQ(m_ended, (std::vector<pid_t>{11}));
    EXPECT_EQ(m_started, (std::vector<std::vector<std::string>>{{Target(), "-needreg"}}));

    EXPECT_EQ(Run({"-nupdater", "-donotkilllumora", "-donotrestart"}), 0);
    EXPECT_TRUE(m_ended.empty());
    EXPECT_TRUE(m_started.empty());

    m_messages.shown.clear();
    EXPECT_NE(Run({"-nupdater"}, 0, false), 0);
    EXPECT_EQ(m_messages.shown,
              (std::vector<Shown>{{kRestartText, "patchrunner", MessageIcon::kInformation},
                                  {kRestartFailedText, "patchrunner", MessageIcon::kError}}));
}

}  // namespace
