// The built settings program, started as the other programs of the suite and
// a user start it: from a program folder with its templates, on a profile of
// its own, with its exit status read as a parent process sees it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "program_run.h"
#include "x_screen.h"
#include "v7_common/settings_exit_status.h"
#include "test_paths.h"
#include "test_temp.h"

extern char** environ;

using namespace settings_test;

namespace {

// A screen of the suite's own: the tests type into the program's windows,
// and the keyboard focus of a display shared with other tests running at the
// same time would not stay with them.
v7test::XScreen* g_pScreen = nullptr;
std::string g_strScreenError;
// How long a window of the program may take to show and take the keyboard.
constexpr int kWindowMs = 30000;

// The close box of a window: what a window manager sends when it is clicked.
bool SendCloseBox(unsigned long window) {
    Display* display = XOpenDisplay(g_pScreen->Display().c_str());
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

using v7test::ProgramRun;

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_pScreen = new v7test::XScreen();
        if (!g_pScreen->Start(g_strScreenError)) {
            delete g_pScreen;
            g_pScreen = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete g_pScreen;
        g_pScreen = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(g_pScreen, nullptr) << g_strScreenError;
        std::string pattern = v7test::RunTempPath("v7-settings-program-XXXXXX");
        m_strRoot = ::mkdtemp(pattern.data());
        m_strProgramDir = m_strRoot + "/program";
        m_strHome = m_strRoot + "/home";
        m_strProfile = m_strHome + "/Documents/Pellinord";
        for (const std::string& folder : {m_strProgramDir, m_strProgramDir + "/config", m_strHome,
                                          m_strHome + "/.config", m_strHome + "/Documents"}) {
            ::mkdir(folder.c_str(), 0755);
        }
        WriteFile(m_strHome + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        // The program finds the installation's templates beside its own file,
        // so a copy of it runs from a folder of the test's own.
        m_strProgram = m_strProgramDir + "/settings";
        ASSERT_EQ(
            std::system(
                ("cp '" + v7test::ProgramDir() + "/settings' '" + m_strProgram + "'").c_str()),
            0);
        for (const char* name : {"general.ini", "server.ini", "conf_record.ini", "schedule.ini"}) {
            const std::string shipped = v7test::ProgramDir() + "/config/" + name;
            ASSERT_TRUE(Exists(shipped)) << "the build lays out the template " << name;
            WriteFile(m_strProgramDir + "/config/" + name, ReadFile(shipped));
        }
        // The single-instance files of a test's programs stay apart from other tests'.
        m_strRuntime = m_strRoot + "/runtime";
        ::mkdir(m_strRuntime.c_str(), 0700);

        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
                text.rfind("DISPLAY=", 0) == 0 || text.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
                continue;
            }
            m_environment.push_back(text);
        }
        m_environment.push_back("HOME=" + m_strHome);
        m_environment.push_back("DISPLAY=" + g_pScreen->Display());
        m_environment.push_back("XDG_RUNTIME_DIR=" + m_strRuntime);
    }
    void TearDown() override {
        if (!m_strRoot.empty()) std::system(("rm -rf '" + m_strRoot + "'").c_str());
    }

    std::unique_ptr<ProgramRun> Start(const std::vector<std::string>& arguments) {
        auto run = std::make_unique<ProgramRun>(m_strProgram, arguments, m_environment);
        EXPECT_TRUE(run->Started());
        return run;
    }
    // A shown window of that exact title (any shown window of the program for
    // an empty title), waited for while the program runs, once the window
    // manager has given it the keyboard.
    std::string WaitForWindow(ProgramRun& run, const std::string& title) {
        const std::string search =
            title.empty() ? "--pid " + std::to_string(run.Pid()) : "--name '^" + title + "$'";
        std::string window;
        const bool shown = v7test::WaitFor(
            [&] {
                const std::string found = g_pScreen->Run("xdotool search --onlyvisible " + search);
                window = found.substr(0, found.find('\n'));
                return !window.empty() || run.Wait(0);
            },
            kWindowMs);
        if (!shown || window.empty()) return std::string();
        return v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs)
                   ? window
                   : std::string();
    }
    void Keys(const std::string& window, const std::string& keys) {
        g_pScreen->Run("xdotool windowactivate --sync " + window + " key --clearmodifiers " + keys);
    }
    void Screenshot(const std::string& window, const std::string& name) {
        const std::string dir = v7test::ScreenshotDir();
        ::mkdir(dir.c_str(), 0755);
        EXPECT_TRUE(g_pScreen->Picture(window, dir + "/" + name + ".png"));
    }

    std::string m_strRoot, m_strProgramDir, m_strHome, m_strProfile, m_strProgram, m_strRuntime;
    std::vector<std::string> m_environment;
};

TEST_F(Program, HeadlessRunMakesANewProfileFromTheTemplatesAndShowsNothing) {
    struct Run {
        const char* szArgument;
        bool bScheduleFolder;  // the installation has the scheduler
    };
    for (const Run& run : {Run{" -h", true}, Run{" -hc", true}, Run{" -hc", false}}) {
        SCOPED_TRACE(std::string(run.szArgument) + (run.bScheduleFolder ? " with" : " without") +
                     " the scheduler");
        std::system(("rm -rf '" + m_strProfile + "' '" + m_strProgramDir + "/schedule'").c_str());
        if (run.bScheduleFolder) ::mkdir((m_strProgramDir + "/schedule").c_str(), 0755);
        auto program = Start({run.szArgument});
        // A window or a message box would wait for a person; the run ends by itself.
        EXPECT_EQ(program->Wait(60000), v7::settings::kExitStatusNoDialog);
        for (const char* folder :
             {"autosave", "config", "publish", "template", "template/images"}) {
            EXPECT_TRUE(IsFolder(m_strProfile + "/" + folder)) << folder;
        }
        EXPECT_EQ(ListFolder(m_strProfile + "/config"),
                  (std::vector<std::string>{"conf_record.ini", "general.ini", "server.ini"}));
        // The new profile's files hold what the templates hold.
        EXPECT_NE(ReadFile(m_strProfile + "/config/general.ini").find("Key5=F9"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(m_strProfile + "/config/server.ini"),
                  ReadFile(m_strProgramDir + "/config/server.ini"));
        if (run.bScheduleFolder) {
            EXPECT_EQ(ListFolder(m_strProgramDir + "/schedule"),
                      (std::vector<std::string>{"autosave", "config", "images"}));
            EXPECT_TRUE(Exists(m_strProgramDir + "/schedule/config/schedule.ini"));
        } else {
            EXPECT_FALSE(Exists(m_strProgramDir + "/schedule"));
        }
    }
}

TEST_F(Program, EndsWithOkCancelAndTheCloseBoxAsAParentSeesThem) {
    struct Ending {
        const char* szName;
        int nStatus;
    };
    for (const Ending& ending : {Ending{"ok", v7::settings::kExitStatusOk}, Ending{"cancel", 237},
                                 Ending{"close box", v7::settings::kExitStatusCancel}}) {
        SCOPED_TRACE(ending.szName);
        auto run = Start({});
        const std::string window = WaitForWindow(*run, "Settings");
        ASSERT_FALSE(window.empty()) << "no settings window";
        const std::string name = ending.szName;
        if (name == "ok") {
            Screenshot(window, "settings-program-fresh");
            // Backwards from the page list: Apply, Cancel, then OK.
            Keys(window, "shift+Tab shift+Tab shift+Tab Return");
        } else if (name == "cancel") {
            Keys(window, "Escape");
        } else {
            EXPECT_TRUE(SendCloseBox(std::stoul(window)));
        }
        EXPECT_EQ(run->Wait(20000), ending.nStatus);
    }
    EXPECT_EQ(v7::settings::kExitStatusOk, 236);
    EXPECT_EQ(v7::settings::kExitStatusCancel, 237);
    EXPECT_EQ(v7::settings::kExitStatusNoDialog, 255);
}

TEST_F(Program, ASecondInteractiveStartEndsAtOnceAndRaisesTheFirst) {
    auto first = Start({"-c"});
    const std::string window = WaitForWindow(*first, "Settings");
    ASSERT_FALSE(window.empty());
    // The window manager hides the window when it gets to the request; xdotool's
    // --sync does not wait for that (its wait for an unmap starts out as unmapped).
    g_pScreen->Run("xdotool windowminimize " + window);
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return g_pScreen->Run("xdotool search --onlyvisible --name '^Settings$'").empty(); },
        kWindowMs));

    auto second = Start({"-pproxy"});
    EXPECT_EQ(second->Wait(20000), v7::settings::kExitStatusNoDialog);
    EXPECT_FALSE(first->Wait(0));
    // The first is shown again and active.
    EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
    EXPECT_FALSE(g_pScreen->Run("xdotool search --onlyvisible --name '^Settings$'").empty());
    Keys(window, "Escape");
    EXPECT_EQ(first->Wait(20000), v7::settings::kExitStatusCancel);
}

TEST_F(Program, AFileThatCannotBeOpenedIsToldAndEndsWith255) {
    ::unlink((m_strProgramDir + "/config/general.ini").c_str());
    auto run = Start({"-t"});
    // The toolkit shows the caption inside the box, not as its title.
    const std::string box = WaitForWindow(*run, "");
    ASSERT_FALSE(box.empty()) << "no message box";
    Screenshot(box, "settings-program-open-failure");
    EXPECT_FALSE(run->Wait(0));
    Keys(box, "Return");
    EXPECT_EQ(run->Wait(20000), v7::settings::kExitStatusNoDialog);
    EXPECT_FALSE(Exists(m_strProfile + "/config/general.ini"));
}

// What of the folder others may enter or read: `find FOLDER -perm /077`.
std::vector<std::string> OpenToOthers(const std::string& folder) {
    std::vector<std::string> open;
    FILE* found = ::popen(("find '" + folder + "' -perm /077 2>&1").c_str(), "r");
    if (found == nullptr) return {"find could not be started"};
    std::array<char, 4096> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), found) != nullptr)
        open.emplace_back(line.data());
    ::pclose(found);
    return open;
}

// "scripts/run settings -h" from a fresh clone: the build laid out every file
// the program opens at start (the scheduler's schedule/config/schedule.ini
// among them), and the built program, on a HOME that holds nothing, makes the
// profile and ends by itself, showing nothing, its work done within 10 s. (Its
// processor time is what is measured: a loaded machine stretches the wall
// clock, while a box or a server waited for would keep it from ending at all.)
// The profile it made is the user's alone.
TEST_F(Program, TheBuiltProgramEndsAHeadlessRunOnAFreshHomeWithinTenSeconds) {
    ASSERT_TRUE(Exists(v7test::ProgramDir() + "/schedule/config/schedule.ini"))
        << "the build lays out the scheduler's settings file";
    const std::string freshHome = m_strRoot + "/fresh-home";
    ::mkdir(freshHome.c_str(), 0700);
    std::vector<std::string> environment;
    for (const std::string& entry : m_environment) {
        if (entry.rfind("HOME=", 0) != 0) environment.push_back(entry);
    }
    environment.push_back("HOME=" + freshHome);
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    ProgramRun run(v7test::ProgramDir() + "/settings", {"-h"}, environment);
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(run.Wait(60000), v7::settings::kExitStatusNoDialog) << "it did not end by itself";
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
    };
    const double used = seconds(after.ru_utime) - seconds(before.ru_utime) +
                        seconds(after.ru_stime) - seconds(before.ru_stime);
    EXPECT_LT(used, 10.0) << "seconds of processor time";
    EXPECT_TRUE(g_pScreen->Stacking().empty()) << "a window was left";
    // No user-dirs.dirs: the documents folder is HOME itself. (The published
    // pages' template in ~/.config/morvanex is for others to see, and no part
    // of the profile.)
    const std::string profile = freshHome + "/Pellinord";
    EXPECT_TRUE(Exists(profile + "/config/general.ini"));
    EXPECT_TRUE(Exists(profile + "/template/images/toptemp.jpg"));
    EXPECT_EQ(OpenToOthers(profile), std::vector<std::string>{});
}

// The server list a headless run rewrites: a server that is not shown, whose
// stored password holds a NUL byte, keeps that byte inside its value and the key
// after it on a line of its own.
TEST_F(Program, AHeadlessRunKeepsANulByteInsideTheValueItStandsIn) {
    ::mkdir(m_strProfile.c_str(), 0700);
    ::mkdir((m_strProfile + "/config").c_str(), 0700);
    const std::string servers =
        std::string(
            "[Servers]\nCount=2\nDefault=1\n[Server1]\nIP=first.example\n"
            "Name=first.example\nCompany=c\nUser=u\nType=Tumblevorn\n"
            "[Server2]\nIP=second.example\nName=second.example\nPassword=a") +
        '\0' + "x\nType=Tumblevorn\nAutoLogin=1\n";
    WriteFile(m_strProfile + "/config/server.ini", servers);
    auto run = Start({"-hc"});
    ASSERT_EQ(run->Wait(60000), v7::settings::kExitStatusNoDialog);
    const std::string saved = ReadFile(m_strProfile + "/config/server.ini");
    const size_t second = saved.find("[Server2]");
    ASSERT_NE(second, std::string::npos) << saved;
    const std::string group = saved.substr(second);
    EXPECT_NE(group.find(std::string("\r\nPassword=a") + '\0' + "x\r\nType=Tumblevorn\r\n"),
              std::string::npos)
        << group;
    EXPECT_NE(group.find("\r\nAutoLogin=1\r\n"), std::string::npos) << group;
    // The group the run did not change is kept as the file had it.
    EXPECT_EQ(saved.rfind("[Servers]\nCount=2\nDefault=1\n[Server1]\r\n", 0), 0u) << saved;
}

// A headless run over a server whose stored address is longer than the Server
// page's box holds leaves server.ini as it was, rather than adding the cut
// address as a new default server, and says so in its trace.
TEST_F(Program, AHeadlessRunLeavesAServerTooLongForThePageAsItWas) {
    ::mkdir(m_strProfile.c_str(), 0700);
    ::mkdir((m_strProfile + "/config").c_str(), 0700);
    const auto group = [](int position, const std::string& ip) {
        return "[Server" + std::to_string(position) + "]\r\nIP=" + ip + "\r\nName=" + ip +
               "\r\nDescription=d\r\nCompany=c\r\nUser=u\r\nPassword=\r\nType=Tumblevorn\r\nAutoLogin=0\r\n"
               "SSL=0\r\n";
    };
    const std::string servers = "[Servers]\r\nCount=2\r\nDefault=1\r\n" +
                                group(1, std::string(1 << 20, 'h')) + group(2, "second.example");
    WriteFile(m_strProfile + "/config/server.ini", servers);
    auto run = Start({"-hc"});
    ASSERT_EQ(run->Wait(120000), v7::settings::kExitStatusNoDialog);
    const std::string saved = ReadFile(m_strProfile + "/config/server.ini");
    EXPECT_EQ(saved.size(), servers.size());
    EXPECT_TRUE(saved == servers) << "server.ini changed; it has a third server: "
                                  << (saved.find("[Server3]") != std::string::npos);
    const std::string trace = ReadFile(m_strProfile + "/Log/settings.log");
    EXPECT_NE(
        trace.find(
            "the address of server 1 (1048576 characters) is longer than the Server page holds"),
        std::string::npos)
        << trace;
    EXPECT_NE(
        trace.find(
            "server 1 holds a value longer than the Server page holds; it was left as it was"),
        std::string::npos)
        << trace;
}

// A headless run that cannot open a file tells nobody with a box: it ends.
// (This program folder has no scheduler folder, so schedule.ini cannot be
// opened: the message of the fresh clone's build.)
TEST_F(Program, AHeadlessRunThatCannotOpenAFileShowsNoBox) {
    auto run = Start({"-h"});
    EXPECT_EQ(run->Wait(20000), v7::settings::kExitStatusNoDialog) << "a box waits for a person";
    EXPECT_TRUE(g_pScreen->Stacking().empty());
}

// A rewrite never widens a file's mode: general.ini of mode 0600 stays so, and
// the new profile's files and folders are the user's alone.
TEST_F(Program, AHeadlessRunKeepsThePrivateFilesPrivate) {
    ::mkdir((m_strProfile).c_str(), 0700);
    ::mkdir((m_strProfile + "/config").c_str(), 0700);
    WriteFile(m_strProfile + "/config/general.ini",
              ReadFile(m_strProgramDir + "/config/general.ini"));
    ::chmod((m_strProfile + "/config/general.ini").c_str(), 0600);
    ::mkdir((m_strProgramDir + "/schedule").c_str(), 0755);
    auto run = Start({"-h"});
    EXPECT_EQ(run->Wait(60000), v7::settings::kExitStatusNoDialog);
    EXPECT_EQ(ModeOf(m_strProfile + "/config/general.ini"), 0600u);
    EXPECT_EQ(OpenToOthers(m_strProfile), std::vector<std::string>{});
}

}  // namespace
