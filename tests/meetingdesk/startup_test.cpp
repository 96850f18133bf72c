// The start-up loads with the message boxes recorded, the setup wizard as a
// stub program, the first log line's user text, the crash archive and the
// instance lock with the ending of another copy.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "logic/core/conf_config.h"
#include "frame/meetingdesk_startup.h"
#include "platform/files/instance_lock.h"
#include "popup_test_env.h"
#include "recording_message_box.h"
#include "test_temp.h"

using meetingdesk::ConfigHolder;
namespace startup = meetingdesk_startup;

namespace {

// Owns a folder for one scope: the constructor makes it under a unique name, and the destructor
// removes it with everything inside, including files that the code under test put there.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
        // writable string.
        std::string pattern = v7test::RunTempPath("v7-md-startup-XXXXXX");
        m_strPath = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::system(("rm -rf '" + m_strPath + "'").c_str()); }
    const std::string& Path() const { return m_strPath; }
    // The temporary stream closes at the end of its own statement, so the text is on file before
    // chmod runs. That is why even mode 0 works here, and chmod gives the exact mode whatever the
    // umask is. An existing file of that name is replaced.
    std::string Write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        const std::string path = m_strPath + "/" + name;
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }

private:
    std::string m_strPath;
};

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The struct starts zeroed, so a failed stat gives 0, which matches neither 0600 nor 0700. The
// mask drops the file type bits.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// ConfigHolder is shared by the whole process, so it is released before and after each case;
// otherwise settings loaded by one case would answer for the next. The recorder and the folder are
// new for each case.
class Startup : public ::testing::Test {
protected:
    void SetUp() override { ConfigHolder::Release(); }
    void TearDown() override { ConfigHolder::Release(); }
    CRecordingMessageBox m_box;
    TempFolder m_folder;
};

constexpr char kParameters[] =
    "[Room]\nClientDisplayName=Ada\nTitle=Weekly\n[Properties]\nLogServer=10.0.0.5:7100\n";

// Three texts tell the failures apart: "not exist" for a missing file, "Failed to read" for a file
// with the wrong content, and "Failed to load" for one that is too large or cannot be opened.
TEST_F(Startup, EachFailedParametersLoadShowsItsMessageAndEnds) {
    // Root reads files whatever their mode: the unopenable case needs an ordinary user.
    const bool canDenyReading = ::geteuid() != 0;
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", m_folder.Path() + "/none.ini", "Conference parameters not exist"},
        // No argument: the holder's default path, which this home does not have.
        {"no argument", "", "Conference parameters not exist"},
        {"not a parameters file", m_folder.Write("other.ini", "just=text\n"),
         "Failed to read Conference parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed in each pass: the count of one box below must come from this load
        // alone.
        ConfigHolder::Release();
        m_box.m_shown.clear();
        EXPECT_FALSE(startup::LoadSessionCfg(wxString::FromUTF8(c.path)));
        ASSERT_EQ(m_box.m_shown.size(), 1u);
        EXPECT_EQ(m_box.m_shown[0].strText, c.message);
        EXPECT_EQ(m_box.m_shown[0].strCaption, "Dravenholtium 7");
    }
    // Far larger than any parameters file: refused before it is read, and kept.
    ConfigHolder::Release();
    m_box.m_shown.clear();
    const std::string huge = m_folder.Write("huge.ini", kParameters);
    // truncate extends the file to 67,108,864 bytes but keeps the valid parameters at its start,
    // so the size alone is the reason for the refusal.
    ASSERT_EQ(::truncate(huge.c_str(), 64L * 1024 * 1024), 0);
    EXPECT_FALSE(startup::LoadSessionCfg(wxString::FromUTF8(huge)));
    ASSERT_EQ(m_box.m_shown.size(), 1u);
    EXPECT_EQ(m_box.m_shown[0].strText, "Failed to load Conference parameters");
    EXPECT_TRUE(Exists(huge));
    // A file that was read but is not a parameters file is gone all the same.
    EXPECT_FALSE(Exists(m_folder.Path() + "/other.ini"));
    // A file that exists but cannot be opened: as an ordinary user, or, when
    // the tests run as root, in a child that has become one.
    ConfigHolder::Release();
    m_box.m_shown.clear();
    ::chmod(m_folder.Path().c_str(), 0755);
    // Mode 0 shuts out even the owner, though not root. The folder was opened to 0755 first
    // because mkdtemp leaves it at 0700, and the child's other user could not reach the file
    // through that.
    const std::string locked = m_folder.Write("locked.ini", kParameters, 0);
    if (canDenyReading) {
        EXPECT_FALSE(startup::LoadSessionCfg(wxString::FromUTF8(locked)));
        ASSERT_EQ(m_box.m_shown.size(), 1u);
        EXPECT_EQ(m_box.m_shown[0].strText, "Failed to load Conference parameters");
    } else {
        // What the child records stays in its own copy of memory, so its verdict travels in the
        // exit code: 0 for the expected failure and message, 2 for anything else, 3 when it could
        // not change user.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first, since after setuid the process no longer has the right to
            // change it. Leaving by _exit skips the destructors, which would otherwise act on the
            // parent's folder.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const bool loaded = startup::LoadSessionCfg(wxString::FromUTF8(locked));
            const bool told = m_box.m_shown.size() == 1 &&
                              m_box.m_shown[0].strText == "Failed to load Conference parameters" &&
                              m_box.m_shown[0].strCaption == "Dravenholtium 7";
            ::_exit(!loaded && told ? 0 : 2);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_TRUE(Exists(locked));
}

// A successful load consumes the file: from then on the values live in the holder alone.
TEST_F(Startup, AStartDeletesTheParametersAndASecondStartFindsNone) {
    const std::string path = m_folder.Write("session.ini", kParameters);
    ASSERT_TRUE(startup::LoadSessionCfg(wxString::FromUTF8(path)));
    EXPECT_TRUE(m_box.m_shown.empty());
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(ConfigHolder::Instance()->GetSession().GetClientDisplayName(), "Ada");
    EXPECT_EQ(ConfigHolder::Instance()->GetSession().GetLogServer(), "10.0.0.5:7100");

    // Dropping the holder's values makes the second load depend on the disk, where the file is
    // already gone.
    ConfigHolder::Release();
    EXPECT_FALSE(startup::LoadSessionCfg(wxString::FromUTF8(path)));
    ASSERT_EQ(m_box.m_shown.size(), 1u);
    EXPECT_EQ(m_box.m_shown[0].strText, "Conference parameters not exist");
}

// A shell script named devprobe plays the wizard. An exit status keeps its low 8 bits, so exit
// 5100 reaches the parent as 236 (5100 - 19 * 256) and exit 5101 as 237. The first lets the start
// go on, the second ends it.
TEST_F(Startup, TheWizardRunsFromTheProgramFolderAndItsExitCodeDecides) {
    struct Case {
        const char* name;
        const char* script;  // empty: no wizard installed
        bool showWizard;
        bool result;
        int reads;  // 2: the choices the wizard stored were read again
        bool message;
    } cases[] = {
        {"enters the room", "exit 5100", true, true, 2, false},
        {"leaves", "exit 5101", true, false, 1, false},
        {"crashes", "kill -SEGV $$", true, false, 1, false},
        {"missing", "", true, false, 1, true},
        {"not asked for", "exit 5100", false, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigHolder::Release();
        m_box.m_shown.clear();
        // A new program folder for each pass, so neither the script nor the marker of the previous
        // case is found in it.
        TempFolder program;
        const std::string marker = program.Path() + "/ran";
        // The text ends in a newline and in the [Conference] section, so the line the stub appends
        // becomes a key of that same section.
        const std::string general =
            m_folder.Write("general.ini", std::string("[Conference]\nShowAVWizard=") +
                                              (c.showWizard ? "1" : "0") + "\n");
        // The wizard stores a choice of its own in the file.
        if (*c.script)
            program.Write("devprobe",
                          "#!/bin/sh\necho x >> '" + marker + "'\necho RenderType=2 >> '" +
                              general + "'\n" + c.script + "\n",
                          0755);
        EXPECT_EQ(startup::LoadGeneralCfg(wxString::FromUTF8(general), program.Path()), c.result);
        // The stub stores RenderType=2 before it exits or crashes, so the file holds the 2 in
        // those cases too. The holder shows it only after exit 5100, which is how a second read is
        // told from a single one.
        EXPECT_EQ(ConfigHolder::Instance()->GetGeneral().GetRenderType() == 2 ? 2 : 1, c.reads);
        // The marker proves whether the script ran: not when the setting is 0, even though the
        // program is installed.
        EXPECT_EQ(Exists(marker), c.showWizard && *c.script);
        // Leaving and crashing end the start silently; of these cases, just the missing program is
        // reported to the user.
        if (c.message) {
            ASSERT_EQ(m_box.m_shown.size(), 1u);
            EXPECT_EQ(
                m_box.m_shown[0].strText,
                "Cannot find the installed software component.\n\nPlease install this program again.");
            EXPECT_EQ(m_box.m_shown[0].strCaption, "Dravenholtium 7");
        } else {
            EXPECT_TRUE(m_box.m_shown.empty());
        }
    }
}

TEST_F(Startup, TheLogUserTextKeepsTheFirstHundredCharactersThenTheAddress) {
    const std::string longName(150, 'n');
    EXPECT_EQ(startup::MakeLogUserText(wxString::FromUTF8(longName), "192.0.2.7"),
              std::string(100, 'n') + "[192.0.2.7]");
    EXPECT_EQ(startup::MakeLogUserText(wxT("Ada"), "192.0.2.7"), "Ada[192.0.2.7]");
    // A character of several bytes across the limit is left out whole.
    const std::string wide = std::string(99, 'a') + "\xC3\xA9" + "zz";
    // The limit counts UTF-8 bytes: the letters fill 99, and the accented character would take
    // bytes 100 and 101. It is dropped, and the text stops there, so the "zz" behind it does not
    // move up.
    EXPECT_EQ(startup::MakeLogUserText(wxString::FromUTF8(wide), "x"),
              std::string(99, 'a') + "[x]");

    std::string host;
    int port = -1;
    EXPECT_TRUE(meetingdesk::CSessionConfig::SplitLogServer(wxT("10.0.0.5:7100"), &host, &port));
    EXPECT_EQ(host, "10.0.0.5");
    EXPECT_EQ(port, 7100);
    // 99999 is above 65535, the largest port. The split still succeeds and the port comes back as
    // 0, so a caller has to look at the port as well as the result.
    EXPECT_TRUE(meetingdesk::CSessionConfig::SplitLogServer(wxT("logs:99999"), &host, &port));
    EXPECT_EQ(port, 0);
}

// The config folder does not exist beforehand, so the load has to create it along with the file.
TEST_F(Startup, TheRecordConfigurationIsCopiedFromItsTemplate) {
    const std::string path = m_folder.Path() + "/config/conf_record.ini";
    EXPECT_TRUE(startup::LoadRecordCfg(wxString::FromUTF8(path)));
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(ConfigHolder::Instance()->GetRecord().IsValid());
    EXPECT_TRUE(m_box.m_shown.empty());
}

// Builds the path only; nothing is created.
std::string Zip(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".zip";
}

TEST_F(Startup, ACrashArchiveKeepsTheFifteenNewestOlderOnesAndNeverOverwrites) {
    const std::string dump = m_folder.Path() + "/Dump";
    ASSERT_EQ(startup::PrepareDumpFolder(dump), dump);
    EXPECT_EQ(ModeOf(dump), 0700u);
    // Sixteen old archives, one more than are kept, so the next crash has exactly one to remove:
    // day 1.
    for (int day = 1; day <= 16; ++day) {
        char name[32];
        // The minute is padded with a space, not a zero, as in the archive names expected below:
        // "2020-01-01-10- 5".
        std::snprintf(name, sizeof name, "2020-01-%02d-10-%2d", day, 5);
        std::ofstream(Zip(dump, name)) << "old";
    }
    std::tm now{};
    // tm_year counts from 1900 and tm_mon from 0, so month 11 is December and the name begins with
    // 2026-12-17.
    now.tm_year = 2026 - 1900;
    now.tm_mon = 11;
    now.tm_mday = 17;
    now.tm_hour = 7;
    now.tm_min = 5;
    const std::string first = startup::WriteCrashArchive(dump, now);
    ASSERT_EQ(first, Zip(dump, "2026-12-17-07- 5"));
    EXPECT_EQ(ModeOf(first), 0600u);
    // unzip -t checks the archive's contents and exits with 0 when they are sound.
    EXPECT_EQ(std::system(("unzip -tq '" + first + "' > /dev/null").c_str()), 0);
    EXPECT_FALSE(Exists(Zip(dump, "2020-01-01-10- 5")));
    EXPECT_TRUE(Exists(Zip(dump, "2020-01-02-10- 5")));

    // A second crash in the same minute.
    const std::string second = startup::WriteCrashArchive(dump, now);
    // A taken name gets a number, starting at 2, so the earlier archive of that minute stays.
    EXPECT_EQ(second, Zip(dump, "2026-12-17-07- 5-2"));
    EXPECT_TRUE(Exists(first));
    EXPECT_EQ(startup::WriteCrashArchive(dump, now), Zip(dump, "2026-12-17-07- 5-3"));
    // Trimmed to the newest: the archives of this minute outrank the old ones.
    startup::TrimArchives(dump, 3);
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Exists(second));
    EXPECT_TRUE(Exists(Zip(dump, "2026-12-17-07- 5-3")));
    // Day 16 is the newest of the old set, so its absence shows that the three places went to this
    // minute's archives.
    EXPECT_FALSE(Exists(Zip(dump, "2020-01-16-10- 5")));
}

TEST(InstanceLock, TheSecondHolderSeesTheFirstAndItsPid) {
    // The pid in the name keeps test processes running at the same time from meeting on one lock.
    const std::string name = "MD-TEST-" + std::to_string(::getpid());
    {
        v7::platform::CInstanceLock first(name);
        ASSERT_FALSE(first.IsAnotherRunning());
        EXPECT_EQ(ModeOf(first.GetPath()), 0600u);
        // Both objects live in one process, so the lock conflicts between objects and not just
        // between processes. The pid read back is therefore this process's own.
        v7::platform::CInstanceLock second(name);
        EXPECT_TRUE(second.IsAnotherRunning());
        EXPECT_EQ(second.GetHolderPid(), ::getpid());
    }
    // Both holders went with the scope above, which frees the name for a new one.
    v7::platform::CInstanceLock again(name);
    EXPECT_FALSE(again.IsAnotherRunning());
    EXPECT_FALSE(v7::platform::CInstanceLock("../climb").IsAnotherRunning());
}

// With an empty program the child stays a fork of this executable and waits for a signal.
// Otherwise it becomes the given program with the argument 30, so a copied sleep ends by itself
// should a case stop early. The caller must reap the child.
pid_t StartChild(const std::string& program) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!program.empty())
            ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
        ::pause();
        ::_exit(0);
    }
    return pid;
}

// A true answer has also reaped the child, so a later call for the same pid gives false. WNOHANG
// makes waitpid return 0 at once while the child still runs.
bool Ended(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }

TEST(EndOtherCopy, EndsOnlyACopyOfThisProgramOfThisUser) {
    TempFolder folder;
    // A program of this user whose name contains the client's name.
    const std::string lookalike = folder.Path() + "/meetingdesk-helper";
    ASSERT_EQ(std::system(("cp /bin/sleep '" + lookalike + "'").c_str()), 0);
    const pid_t unrelated = StartChild(lookalike);
    const pid_t copy = StartChild("");  // this very executable
    // A failed fork gives -1, and kill with -1 would signal every process this user may signal, so
    // both pids are checked before use.
    ASSERT_GT(unrelated, 0);
    ASSERT_GT(copy, 0);
    ::usleep(200 * 1000);

    // The pause above gives the child time to exec; until then it still runs this executable and
    // would pass for a copy.
    EXPECT_FALSE(v7::platform::EndOtherCopy(unrelated, 500));
    EXPECT_FALSE(
        v7::platform::EndOtherCopy(1, 500));  // another program (and, unless root, another user)
    EXPECT_FALSE(v7::platform::EndOtherCopy(::getpid(), 500));
    // Signal 0 delivers nothing and only asks whether the pid exists.
    EXPECT_EQ(::kill(unrelated, 0), 0);

    if (::geteuid() == 0) {
        // A copy of this program that runs as another user.
        const pid_t foreign = ::fork();
        // This child runs the same executable and differs in its user alone, so the refusal must
        // come from the user.
        if (foreign == 0) {
            if (::setuid(65534) != 0) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::usleep(200 * 1000);
        EXPECT_FALSE(v7::platform::EndOtherCopy(foreign, 500));
        // Still running also means that setuid succeeded, since the child would have exited
        // otherwise.
        EXPECT_FALSE(Ended(foreign));
        ::kill(foreign, SIGKILL);
        ::waitpid(foreign, nullptr, 0);
    }

    EXPECT_TRUE(v7::platform::EndOtherCopy(copy, 3000));
    int status = 0;
    // The ended copy is this process's child and stays a zombie until it is reaped here, so
    // EndOtherCopy has to count a zombie as ended.
    EXPECT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFSIGNALED(status));
    // An unreaped dead child still answers signal 0, so waitpid gives the sure answer that the
    // lookalike was spared.
    EXPECT_FALSE(Ended(unrelated));
    ::kill(unrelated, SIGKILL);
    ::waitpid(unrelated, nullptr, 0);
}

}  // namespace
