// The change notification between settings dialogs: an open dialog hears of
// every save, its own and a headless run's in another process, and follows
// the autostart entry; its watcher ends with it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <wx/checkbox.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "page_general.h"
#include "x_screen.h"
#include "settings_dialog.h"
#include "settings_event_thread.h"
#include "settings_provisioning.h"
#include "settings_test_support.h"
#include "v7_common/program_dir.h"
#include "wx_gui_environment.h"
#include "test_paths.h"

extern char** environ;
using namespace settings_test;

namespace {

// Googletest sets environments up in the order they were added and tears them down in reverse, so
// the screen exists before wxWidgets starts and outlives it.
[[maybe_unused]] auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager()));
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);

// Far above the one-second wait step: only a lost notification runs out.
constexpr int kNoticeLimitMs = 20000;

class ChangeNotification : public SettingsFoldersTest {
protected:
    void SetUp() override {
        SettingsFoldersTest::SetUp();
        // The mode is shared by the whole process, so each test starts from a default one instead
        // of what the previous test left.
        GetSettingsMode() = SettingsMode();
        v7::common::SetProgramDir(m_where.strProgramDir);
        // Runtime and configuration folders of the test's own keep the notifications and the
        // autostart entry apart from those of the user's session.
        m_strRuntime = m_strRoot + "/runtime";
        m_strConfigHome = m_strRoot + "/xdg";
        ::mkdir(m_strRuntime.c_str(), 0700);
        ::mkdir(m_strConfigHome.c_str(), 0755);
        ::mkdir((m_strConfigHome + "/autostart").c_str(), 0755);
        ::setenv("XDG_CONFIG_HOME", m_strConfigHome.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_strRuntime.c_str(), 1);
    }
    void TearDown() override {
        // The dialog goes first, while its folders and the environment variables still exist and
        // before the members declared after it are destroyed.
        m_pDialog.reset();
        v7::common::SetProgramDir("");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
        SettingsFoldersTest::TearDown();
    }
    // Brings the program to an open dialog in the mode of the given line. The order matters:
    // templates and folders are laid, the profile is provisioned from them, its files are opened,
    // and only then is the dialog built on them.
    CSettingsDialog& Start(const char* line) {
        LayTemplates();
        MakeScheduleFolder();
        ::mkdir(m_where.strProfileDir.c_str(), 0755);
        ::mkdir((m_where.strProfileDir + "/config").c_str(), 0755);
        const SettingsCommandLine read = ReadSettingsCommandLine(line);
        GetSettingsMode() = read.mode;
        (void)ProvisionProfile(GetSettingsMode(), read.bHeadless, m_where);
        EXPECT_TRUE(OpenSettingsFiles(GetSettingsMode(), m_where));
        m_pDialog.reset(new CSettingsDialog(nullptr, kIdSettingsDialog, "Settings",
                                            wxDefaultPosition, wxDefaultSize,
                                            kSettingsDialogStyle));
        // Counts the notifications and lets the dialog's own handler run.
        m_pDialog->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                // Handlers bound later run first, so the count rises before the dialog's own
                // handler sees the event; without Skip that handler would not run at all.
                ++m_nNotices;
                event.Skip();
            },
            kIdSettingsChanged);
        return *m_pDialog;
    }
    wxCheckBox* AutoStartBox() const {
        // Null when the dialog has no such window or it is not a check box.
        return dynamic_cast<wxCheckBox*>(m_pDialog->FindWindow(kIdGeneralAutoStart));
    }
    void WriteAutoStartEntry() {
        WriteFile(m_strConfigHome + "/autostart/Pellinord7.desktop",
                  "[Desktop Entry]\nType=Application\n");
    }
    // Sends the button's event straight to its handler, from where it travels up to the dialog.
    // The click is fully handled when this returns, and no pointer or focus is needed.
    void ClickApply() {
        wxCommandEvent event(wxEVT_BUTTON, kIdApplyButton);
        event.SetEventObject(m_pDialog->FindWindow(kIdApplyButton));
        m_pDialog->FindWindow(kIdApplyButton)->GetEventHandler()->ProcessEvent(event);
    }
    // The built program run headless from a program folder and a home of its
    // own, with this test's runtime folder and autostart folder, without the
    // scheduler.
    int RunHeadless() {
        // The result is the program's exit code, 0 to 255. That leaves -1 free for a failed copy,
        // a failed start, a run past the limit or an end by a signal.
        const std::string program = m_strRoot + "/installed";
        const std::string home = m_strRoot + "/home";
        for (const std::string& folder :
             {program, program + "/config", home, home + "/.config", home + "/Documents"}) {
            ::mkdir(folder.c_str(), 0755);
        }
        WriteFile(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        if (std::system(("cp '" + v7test::ProgramDir() + "/settings' '" + program + "/settings'")
                            .c_str()) != 0)
            return -1;
        for (const char* name : {"general.ini", "server.ini", "conf_record.ini", "schedule.ini"}) {
            WriteFile(program + "/config/" + name,
                      ReadFile(v7test::ProgramDir() + "/config/" + name));
        }
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            // The inherited HOME is left out rather than overridden, since with two entries a
            // lookup could find the old one first.
            if (text.rfind("HOME=", 0) != 0) environment.push_back(text);
        }
        environment.push_back("HOME=" + home);
        std::vector<char*> envp;
        // These pointers lead into the strings of the list above, which must not change or go away
        // until the process has been spawned. The null added last ends the array.
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string path = program + "/settings";
        // The argument array takes pointers to writable characters, so the switch is an array and
        // not a literal.
        char headless[] = "-hc";
        char* argv[] = {const_cast<char*>(path.c_str()), headless, nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        // The run ends by itself; the limit only guards against a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int status = 0;
        // Polling instead of blocking lets this process go on handling events, so the open dialog
        // can take a notification while the other program still runs.
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // The killed child was waited for just above, so it does not stay behind as a
                // zombie.
                return -1;
            }
            RunEvents(50);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::unique_ptr<CSettingsDialog> m_pDialog;
    CRecordingPrompts m_prompts;
    std::string m_strRuntime;
    std::string m_strConfigHome;
    int m_nNotices = 0;
};

TEST_F(ChangeNotification, AHeadlessRunInAnotherProcessRefreshesTheOpenDialog) {
    Start("-t");
    // Without a running watcher the test could only fail at the long limit below; this shows the
    // cause at once.
    ASSERT_TRUE(m_pDialog->IsWatching());
    m_pDialog->Show();
    EXPECT_FALSE(AutoStartBox()->GetValue());
    WriteAutoStartEntry();
    // Gives the dialog time to react wrongly, so that the unchecked box shows it does not watch
    // the autostart folder itself.
    RunEvents(200);
    EXPECT_FALSE(AutoStartBox()->GetValue()) << "the entry alone tells the dialog nothing";

    // An exit status keeps only the low eight bits, so 255 is also what a program returning -1
    // reports.
    EXPECT_EQ(RunHeadless(), 255);
    EXPECT_TRUE(RunUntil([this] { return AutoStartBox()->GetValue(); }, kNoticeLimitMs));
}

TEST_F(ChangeNotification, ApplyRefreshesTheDialogsOwnBox) {
    Start("-t");
    WriteAutoStartEntry();
    ClickApply();
    EXPECT_TRUE(RunUntil([this] { return AutoStartBox()->GetValue(); }, kNoticeLimitMs));
    // At least one and not exactly one, since the test does not fix how many notices a single save
    // brings.
    EXPECT_GE(m_nNotices, 1);
}

TEST_F(ChangeNotification, WithTheSchedulerTheNoticeChangesNothing) {
    Start("-s");
    EXPECT_FALSE(AutoStartBox()->GetValue());
    WriteAutoStartEntry();
    ClickApply();
    // Waiting for the notice first makes the next check meaningful: the box is unchanged although
    // the notice came, not because it is still on its way.
    EXPECT_TRUE(RunUntil([this] { return m_nNotices >= 1; }, kNoticeLimitMs));
    EXPECT_FALSE(AutoStartBox()->GetValue());
}

TEST_F(ChangeNotification, ClosingTheDialogEndsItsWaitingWatcher) {
    Start("-a");
    ASSERT_TRUE(m_pDialog->IsWatching());
    RunEvents(100);
    // The watcher sees its stop flag when its current wait step ends; ten
    // steps leave room for a machine loaded to twice its cores.
    const auto before = std::chrono::steady_clock::now();
    // Destroying the dialog is what is timed, so a destructor that waited for a watcher that never
    // stops would not pass unnoticed.
    m_pDialog.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::milliseconds(10 * kSettingsWatchStepMs));
}

}  // namespace
