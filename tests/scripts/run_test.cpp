// scripts/run and scripts/serve-updates as a newcomer types them, from the
// README: the programs of this build on their test profiles, a home folder that
// stays untouched, what the terminal shows, and the README's commands, each run
// here or by CI.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "test_paths.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;
using v7test::ReadFileText;
using v7test::WaitFor;

// The README's commands that these tests run, and those CI runs.
const char kConference[] = "scripts/run meetingdesk";
const char kDevprobe[] = "scripts/run devprobe";
const char kSettings[] = "scripts/run settings";
const char kSettingsHeadless[] = "scripts/run settings -h";
const char kQuizcraft[] = "scripts/run quizcraft samples/sample.pol";
const char kServeUpdates[] = "scripts/serve-updates samples/update";
const char kUpdater[] = "scripts/run updater -a -qms127.0.0.1:PORT";
const char* const kPrograms[] = {"meetingdesk", "player",      "devprobe",
                                 "settings",    "quizcraft",   "updater",
                                 "patchrunner", "wennicaster", "sorbity"};
const std::set<std::string> kRunByCi = {"scripts/test", "scripts/run meetingdesk",
                                        "scripts/run player"};

constexpr int kWindowMs = 60000;
constexpr int kConferenceMs = 240000;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every file and folder below `root` with its size and modification time.
std::map<std::string, std::string> Listing(const std::string& root) {
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        (void)::lstat(entry.path().c_str(), &info);
        listing[entry.path().string()] = std::to_string(info.st_size) + "@" +
                                         std::to_string(info.st_mtim.tv_sec) + "." +
                                         std::to_string(info.st_mtim.tv_nsec);
    }
    return listing;
}

// One command of the README, run from the checkout as a user runs it.
class Command {
public:
    Command(const std::string& command, const std::vector<std::string>& environment,
            const std::string& output) {
        // A terminal's environment: without what the test run sets for its own programs
        // (GSETTINGS_BACKEND) and without a desktop session's display and folders.
        std::string line =
            "cd '" + v7test::SourceDir() +
            "' && exec env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY"
            " -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME"
            " -u GSETTINGS_BACKEND -u DBUS_SESSION_BUS_ADDRESS";
        for (const std::string& entry : environment) line += " '" + entry + "'";
        line += " " + command + " >'" + output + "' 2>&1";
        std::string error;
        EXPECT_TRUE(m_process.Start({"/bin/sh", "-c", line}, {}, {}, error)) << error;
    }
    // The exit status once it has ended within `limitMs`.
    std::optional<int> Wait(int limitMs) {
        int status = 0;
        if (!WaitFor([&] { return m_process.Ended(status); }, limitMs)) return std::nullopt;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    v7test::ChildProcess m_process;
};

class ScriptsRun : public ::testing::Test {
protected:
    // A build folder for scripts/run with nothing left to build: the programs of
    // this build, and a ninja file in which every program is done.
    static void SetUpTestSuite() {
        s_pBuild = new v7test::TempDir();
        const std::string build = s_pBuild->Path();
        fs::create_directory_symlink(v7test::ProgramDir(), build + "/bin");
        fs::create_directory_symlink(v7test::BuildDir() + "/samples", build + "/samples");
        std::string ninja = "ninja_required_version = 1.5\n";
        for (const char* program : kPrograms)
            ninja += std::string("build ") + program + ": phony\n";
        ninja += "build player_sample: phony\n";
        s_pBuild->Write("build.ninja", ninja);
        s_pScreen = new v7test::XScreen();
        if (!s_pScreen->Start(s_strScreenError)) {
            delete s_pScreen;
            s_pScreen = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_pScreen;
        s_pScreen = nullptr;
        delete s_pBuild;
        s_pBuild = nullptr;
    }

    void SetUp() override {
        m_strHome = m_dir.Path() + "/home";
        fs::create_directories(m_strHome + "/.config");
        m_dir.Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        m_dir.Write("home/notes.txt", "the user's own file\n");
        m_before = Listing(m_strHome);
        m_strOutput = m_dir.Path() + "/output.txt";
    }
    void TearDown() override {
        EXPECT_EQ(Listing(m_strHome), m_before) << "the real home folder was touched";
        fs::remove_all(Build() + "/run-home");
    }

    static std::string Build() { return s_pBuild->Path(); }
    static std::string RunHome(const std::string& program) {
        return Build() + "/run-home/" + program;
    }
    static std::string Profile(const std::string& program) {
        return RunHome(program) + "/Documents/Pellinord";
    }

    // `command` with this test's home, the build folder above and, when asked,
    // the screen with its window manager as the display.
    std::unique_ptr<Command> Start(const std::string& command, bool onScreen,
                                   std::vector<std::string> environment = {}) {
        environment.push_back("HOME=" + m_strHome);
        environment.push_back("BUILD_DIR=" + Build());
        if (onScreen) environment.push_back("DISPLAY=" + s_pScreen->Display());
        return std::make_unique<Command>(command, environment, m_strOutput);
    }
    std::string Output() const { return ReadFileText(m_strOutput); }

    // The line scripts/run ends with, naming the program's profile and log folder.
    static std::string EndLine(const std::string& program, int status, const std::string& meaning) {
        return "scripts/run: " + program + " ended with status " + std::to_string(status) + ": " +
               meaning + " (profile: " + Profile(program) + ", log: " + Profile(program) + "/Log";
    }

    // A shown window whose title matches, or empty.
    static std::string FindShown(const std::string& titlePattern) {
        std::string window = s_pScreen->Run("xdotool search --onlyvisible --name '" + titlePattern +
                                            "' | head -n 1");
        while (!window.empty() && window.back() == '\n') window.pop_back();
        return window;
    }
    // Waits for a window of the program whose title matches, and closes it as
    // its close box does.
    static bool CloseWindow(const std::string& titlePattern) {
        std::string window;
        if (!WaitFor([&] { return !(window = FindShown(titlePattern)).empty(); }, kWindowMs))
            return false;
        s_pScreen->Key(window, "alt+F4");
        return true;
    }

    static v7test::TempDir* s_pBuild;
    static v7test::XScreen* s_pScreen;
    static std::string s_strScreenError;
    v7test::TempDir m_dir;
    std::string m_strHome;
    std::string m_strOutput;
    std::map<std::string, std::string> m_before;
};

v7test::TempDir* ScriptsRun::s_pBuild = nullptr;
v7test::XScreen* ScriptsRun::s_pScreen = nullptr;
std::string ScriptsRun::s_strScreenError;

// `scripts/run PROGRAM --help`: the program's command line and exit statuses,
// without building or starting anything; a wrong start is told so.
TEST_F(ScriptsRun, EveryProgramTellsItsCommandLineAndExitStatuses) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        auto run = Start(std::string("scripts/run ") + program + " --help", false);
        EXPECT_EQ(run->Wait(30000), 0);
        const std::string said = Output();
        EXPECT_EQ(
            said.rfind(std::string(program) + (std::string(program) == "devprobe" ? "\n" : " "), 0),
            0u)
            << said;
        EXPECT_NE(said.find("Exit status"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(RunHome(program))) << "a --help made a profile";
    }
    const struct {
        const char* command;
        const char* said;
    } wrong[] = {{"scripts/run", "usage: scripts/run"},
                 {"scripts/run nosuch", "'nosuch' is not a program"}};
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.command);
        auto run = Start(c.command, false);
        EXPECT_EQ(run->Wait(30000), 2);
        EXPECT_NE(Output().find(c.said), std::string::npos) << Output();
    }
}

// The newcomer's first command, without a display: the sample conference to
// its end, and on the terminal only the lines of scripts/run itself.
TEST_F(ScriptsRun, TheSampleConferenceRunsToItsEndSayingNothingButWhatItDoes) {
    auto run = Start(kConference, false);
    EXPECT_EQ(run->Wait(kConferenceMs), 0) << Output();
    const std::vector<std::string> lines = Lines(Output());
    EXPECT_LE(lines.size(), 20u) << Output();
    const std::regex foreign("apt|ninja|gtk|glib|alsa|jack|ffmpeg|h264|x264|pulse|warning|critical",
                             std::regex::icase);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("scripts/", 0), 0u) << "a line not of the scripts: " << line;
        EXPECT_FALSE(std::regex_search(line.substr(0, line.find(" (profile:")), foreign)) << line;
    }
    const std::string screen = RunHome("meetingdesk") + "/screen.png";
    EXPECT_NE(
        Output().find("no display: meetingdesk runs on a virtual screen; its picture every 5 s: " +
                      screen),
        std::string::npos)
        << Output();
    EXPECT_TRUE(fs::exists(screen));
    EXPECT_NE(Output().find("scripts/run: starting meetingdesk (profile: " +
                            Profile("meetingdesk") + ", log: " + Profile("meetingdesk") + "/Log)"),
              std::string::npos)
        << Output();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(EndLine("meetingdesk", 0, "ended"), 0), 0u) << lines.back();
    // The client's own lines, the end of the conference among them, are in its log.
    std::string log;
    for (const auto& entry : fs::directory_iterator(Profile("meetingdesk") + "/Log"))
        log += ReadFileText(entry.path());
    EXPECT_NE(log.find("Conference ended"), std::string::npos);
}

// devprobe on its test profile: its choices land there, never in the home
// folder, and the end line says what its status means.
TEST_F(ScriptsRun, DevprobeKeepsToItsTestProfile) {
    ASSERT_NE(s_pScreen, nullptr) << s_strScreenError;
    const std::string capture = m_dir.Write("capture.raw", std::string(32000, '\0'));
    auto run =
        Start(kDevprobe, true,
              {"V7_AUDIO_BACKEND=file", "V7_AUDIO_FILE_CAPTURE=" + capture,
               "V7_AUDIO_FILE_PLAYBACK=" + m_dir.Path() + "/played.raw", "V7_TEST_CAMERA=1"});
    ASSERT_TRUE(CloseWindow("^Meetingdesk A/V Test$")) << Output();
    EXPECT_EQ(run->Wait(kWindowMs), 237) << Output();
    const std::vector<std::string> lines = Lines(Output());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(EndLine("devprobe", 237, "the user left the wizard (5101)"), 0),
              0u)
        << Output();
    EXPECT_TRUE(fs::exists(Profile("devprobe") + "/config/general.ini"));
}

// The settings program on its test profile, with its dialog and without.
TEST_F(ScriptsRun, SettingsMakesItsTestProfileWithItsDialogAndWithout) {
    ASSERT_NE(s_pScreen, nullptr) << s_strScreenError;
    const struct {
        const char* command;
        bool dialog;
        int status;
        const char* meaning;
    } cases[] = {{kSettingsHeadless, false, 255, "no dialog shown"},
                 {kSettings, true, 237, "Cancel or closed (5101)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        auto run = Start(c.command, true);
        if (c.dialog) {
            EXPECT_TRUE(CloseWindow("^Settings$")) << Output();
        }
        EXPECT_EQ(run->Wait(kWindowMs), c.status) << Output();
        const std::vector<std::string> lines = Lines(Output());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(EndLine("settings", c.status, c.meaning), 0), 0u) << Output();
        EXPECT_TRUE(fs::exists(Profile("settings") + "/config/general.ini"));
        fs::remove_all(RunHome("settings"));
    }
}

TEST_F(ScriptsRun, QuizcraftOpensTheSamplePollGivenRelativeToTheCheckout) {
    ASSERT_NE(s_pScreen, nullptr) << s_strScreenError;
    auto run = Start(kQuizcraft, true);
    ASSERT_TRUE(CloseWindow("^Quizcraft - .*sample\\.pol$")) << Output();
    // The editor asks whether to save the poll it has shown: No.
    std::optional<int> status;
    EXPECT_TRUE(WaitFor(
        [&] {
            if ((status = run->Wait(0))) return true;
            const std::string box = FindShown("^Confirm$");
            if (!box.empty()) s_pScreen->Key(box, "alt+n");
            return false;
        },
        kWindowMs));
    EXPECT_EQ(status, 0) << Output();
    EXPECT_EQ(Lines(Output()).back().rfind(EndLine("quizcraft", 0, "ended"), 0), 0u) << Output();
}

// A file box on a desktop without a session bus: what GTK remembers of it is
// kept for the run, and the terminal shows only the lines of scripts/run.
TEST_F(ScriptsRun, AFileBoxWithoutASessionBusSaysNothingOnTheTerminal) {
    ASSERT_NE(s_pScreen, nullptr) << s_strScreenError;
    auto run = Start(kQuizcraft, true);
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] { return !(window = FindShown("^Quizcraft - .*sample\\.pol$")).empty(); }, kWindowMs))
        << Output();
    // File, Open, by the keyboard, with the pointer away from the menu; the
    // editor may first ask whether to save the poll: No.
    s_pScreen->Run("xdotool mousemove 0 0");
    std::string box;
    for (int attempt = 0; attempt < 5 && box.empty(); ++attempt) {
        s_pScreen->Key(window, "F10");
        // The menu opens with none of its items chosen: Down takes the first.
        s_pScreen->Run("sleep 1; xdotool key Down Return");
        (void)WaitFor(
            [&] {
                const std::string confirm = FindShown("^Confirm$");
                if (!confirm.empty()) s_pScreen->Key(confirm, "alt+n");
                return !(box = FindShown("^Please choose a POL file$")).empty();
            },
            5000);
    }
    ASSERT_FALSE(box.empty()) << "no file box: " << Output();
    s_pScreen->Key(box, "Escape");
    EXPECT_TRUE(WaitFor([] { return FindShown("^Please choose a POL file$").empty(); }, kWindowMs));
    ASSERT_TRUE(CloseWindow("^Quizcraft - .*sample\\.pol$")) << Output();
    std::optional<int> status;
    EXPECT_TRUE(WaitFor(
        [&] {
            if ((status = run->Wait(0))) return true;
            const std::string confirm = FindShown("^Confirm$");
            if (!confirm.empty()) s_pScreen->Key(confirm, "alt+n");
            return false;
        },
        kWindowMs));
    EXPECT_EQ(status, 0) << Output();
    for (const std::string& line : Lines(Output())) {
        EXPECT_EQ(line.rfind("scripts/", 0), 0u) << "a line not of the scripts: " << line;
    }
}

// The updater trial: the served folder installed into the updater's own copy
// of the program folder, its level advanced; a second run finds nothing new.
TEST_F(ScriptsRun, TheUpdaterInstallsWhatServeUpdatesServes) {
    ASSERT_NE(s_pScreen, nullptr) << s_strScreenError;
    v7test::ChildProcess server;
    std::string error;
    ASSERT_TRUE(
        server.Start({"/bin/sh", "-c", "cd '" + v7test::SourceDir() + "' && exec " + kServeUpdates},
                     {"BUILD_DIR=" + Build()}, m_dir.Path() + "/serve-updates.txt", error))
        << error;
    std::string command;
    for (std::string line; command.empty() && server.ReadLine(line, 30000);) {
        if (line.rfind("  scripts/run updater ", 0) == 0) command = line.substr(2);
    }
    ASSERT_FALSE(command.empty()) << ReadFileText(m_dir.Path() + "/serve-updates.txt");
    const std::regex told(std::regex_replace(std::string(kUpdater), std::regex("PORT"), "[0-9]+"));
    ASSERT_TRUE(std::regex_match(command, told)) << command;
    const std::string program = RunHome("updater") + "/program";
    const std::string served =
        ReadFileText(v7test::SourceDir() + "/samples/update/html/whatsnew.htm");
    const std::string level = "[conference]\r\nVersion=7.0\r\nLoad=1\r\nPatch=1";
    auto run = Start(command, true);
    EXPECT_EQ(run->Wait(kWindowMs), 0) << Output();
    EXPECT_EQ(Lines(Output()).back().rfind(EndLine("updater", 0, "done"), 0), 0u) << Output();
    EXPECT_EQ(ReadFileText(program + "/html/whatsnew.htm"), served);
    EXPECT_NE(ReadFileText(program + "/config/version.ini").find(level), std::string::npos)
        << ReadFileText(program + "/config/version.ini");
    // Up to date now: the file taken away is not fetched again.
    fs::remove(program + "/html/whatsnew.htm");
    run = Start(command, true);
    EXPECT_EQ(run->Wait(kWindowMs), 0) << Output();
    EXPECT_FALSE(fs::exists(program + "/html/whatsnew.htm"));
    EXPECT_NE(ReadFileText(program + "/config/version.ini").find(level), std::string::npos);
    server.Stop();
}

// Every command the README gives is one these tests run, or one CI runs.
TEST(Readme, EveryCommandIsRunByTheseTestsOrByCi) {
    std::set<std::string> tested = {kConference, kDevprobe,     kSettings, kSettingsHeadless,
                                    kQuizcraft,  kServeUpdates, kUpdater};
    for (const char* program : kPrograms)
        tested.insert(std::string("scripts/run ") + program + " --help");
    tested.insert(kRunByCi.begin(), kRunByCi.end());
    std::set<std::string> given;
    std::ifstream readme(v7test::SourceDir() + "/README.md");
    ASSERT_TRUE(readme.good());
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    scripts/", 0) == 0) given.insert(line.substr(4));
    }
    for (const std::string& command : given)
        EXPECT_EQ(tested.count(command), 1u) << "not run: " << command;
    for (const std::string& command : tested)
        EXPECT_EQ(given.count(command), 1u) << "not in the README: " << command;
}

}  // namespace
