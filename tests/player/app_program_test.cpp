// The built player, started from a program folder of the test's own whose path holds a
// blank and a quote, on a profile of its own: the first-run settings program (a fake
// that writes down its arguments and whether the frame was on the screen yet), the
// maximised frame without a document, and the exit through File > Exit; the sample
// recording named on the command line, opened and shown.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_run.h"
#include "test_paths.h"
#include "x_screen.h"

extern char** environ;

namespace {

v7test::XScreen* g_pScreen = nullptr;
std::string g_strScreenError;
constexpr int kWindowMs = 30000;
constexpr char kTitle[] = "Fiddlenark Player";

// Writes its program path, each argument and whether the player's frame is mapped.
constexpr char kFakeSettings[] =
    "#!/bin/sh\n"
    "{ echo run; printf 'arg %s\\n' \"$0\" \"$@\"\n"
    "  if xdotool search --onlyvisible --name '^Fiddlenark Player$' >/dev/null 2>&1;"
    " then echo 'frame shown'; else echo 'frame hidden'; fi; } >> \"$V7_FAKE_SETTINGS_LOG\"\n";

class PlayerProgram : public ::testing::Test {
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
        char pattern[] = "/tmp/v7-player-program-XXXXXX";
        m_strRoot = ::mkdtemp(pattern);
        m_strProgramDir = m_strRoot + "/program folder's copy";
        m_strHome = m_strRoot + "/home";
        for (const std::string& folder : {m_strProgramDir, m_strProgramDir + "/config", m_strHome,
                                          m_strHome + "/.config", m_strHome + "/Documents"}) {
            ::mkdir(folder.c_str(), 0755);
        }
        Write(m_strHome + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        m_strProgram = m_strProgramDir + "/player";
        // No lang folder beside the copy: the English texts.
        ASSERT_EQ(std::system(("cp " + v7test::ShellQuote(v7test::ProgramDir() + "/player") + " " +
                               v7test::ShellQuote(m_strProgram))
                                  .c_str()),
                  0);
        m_strLog = m_strRoot + "/settings.log";
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            bool replaced = false;
            for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "DISPLAY=", "LANG=", "LC_ALL=", "LANGUAGE="})
                replaced = replaced || text.rfind(name, 0) == 0;
            if (!replaced) m_environment.push_back(text);
        }
        m_environment.push_back("HOME=" + m_strHome);
        m_environment.push_back("DISPLAY=" + g_pScreen->Display());
        m_environment.push_back("LANG=de_DE.UTF-8");
        m_environment.push_back("V7_FAKE_SETTINGS_LOG=" + m_strLog);
    }

    void TearDown() override {
        if (!m_strRoot.empty()) std::system(("rm -rf " + v7test::ShellQuote(m_strRoot)).c_str());
    }

    static void Write(const std::string& path, const std::string& text) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    // The frame's X window once the window manager shows it, or empty.
    std::string WaitForFrame(v7test::ProgramRun& run) {
        std::string window;
        v7test::WaitFor(
            [&] {
                window = g_pScreen->FindWindow(kTitle);
                return !window.empty() || !run.Running();
            },
            kWindowMs);
        return window;
    }

    std::string m_strRoot, m_strProgramDir, m_strHome, m_strProgram, m_strLog;
    std::vector<std::string> m_environment;
};

TEST_F(PlayerProgram, FirstRunSettingsThenTheFrameThenExit) {
    const std::string settings = m_strProgramDir + "/settings";
    const struct {
        const char* name;
        const char* versionIni;  // null: none
        bool generalIni;
        bool settingsProgram;
        std::string log;
    } cases[] = {
        {"no general.ini, /scheduler", "[scheduler]\nEnabled=1\n", false, true,
         "run\narg " + settings + "\narg -h\nframe hidden\n"},
        {"no general.ini, no version.ini", nullptr, false, true, "run\narg " + settings + "\narg -hc\nframe hidden\n"},
        {"general.ini present", "[scheduler]\n", true, true, ""},
        {"settings missing", "[scheduler]\n", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((m_strProgramDir + "/config/version.ini").c_str());
        std::remove(settings.c_str());
        std::remove(m_strLog.c_str());
        std::system(("rm -rf " + v7test::ShellQuote(m_strHome + "/Documents/Pellinord")).c_str());
        if (c.versionIni) Write(m_strProgramDir + "/config/version.ini", c.versionIni);
        if (c.settingsProgram) {
            Write(settings, kFakeSettings);
            ::chmod(settings.c_str(), 0755);
        }
        if (c.generalIni) {
            std::system(("mkdir -p " + v7test::ShellQuote(m_strHome + "/Documents/Pellinord/config")).c_str());
            Write(m_strHome + "/Documents/Pellinord/config/general.ini", "[Player]\nPlayerVolume=100\n");
        }

        v7test::ProgramRun run(m_strProgram, {}, m_environment);
        ASSERT_TRUE(run.Started());
        const std::string window = WaitForFrame(run);
        ASSERT_FALSE(window.empty()) << "no frame titled in English";
        EXPECT_EQ(v7test::ReadFileText(m_strLog), c.log);
        // Maximised, and the only window shown (no box about the missing program).
        EXPECT_TRUE(v7test::WaitFor(
            [&] { return g_pScreen->State(window).find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos; },
            kWindowMs))
            << g_pScreen->State(window);
        EXPECT_EQ(g_pScreen->Stacking().size(), 1u);
        if (std::string(c.name) == "settings missing") {
            const std::string folder = v7test::ArtifactDir("player_app");
            std::system(("mkdir -p " + v7test::ShellQuote(folder)).c_str());
            v7test::WindowGeometry geometry;
            EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->Geometry(window, geometry) && geometry.width > 1000; },
                                        kWindowMs));
            EXPECT_TRUE(g_pScreen->Picture(window, folder + "/program-no-document.png"));
        }
        // File > Exit by its accelerator: nothing changed, so nothing is asked.
        ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
        g_pScreen->Key(window, "ctrl+e");
        EXPECT_EQ(run.Wait(20000), 0) << "the program ends by itself with 0";
    }
}

// The names in a folder, without "." and "..".
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// The sample recording as the command line's document: the title names it, its work
// folder holds the unpacked container, and the exit removes that folder.
TEST_F(PlayerProgram, TheSampleNamedOnTheCommandLineOpens) {
    const std::string sample = V7_SAMPLE_RECORDING;
    std::system(("mkdir -p " + v7test::ShellQuote(m_strHome + "/Documents/Pellinord/config")).c_str());
    Write(m_strHome + "/Documents/Pellinord/config/general.ini", "[Player]\nPlayerVolume=0\n");
    v7test::ProgramRun run(m_strProgram, {sample}, m_environment);
    ASSERT_TRUE(run.Started());
    std::string window;
    ASSERT_TRUE(v7test::WaitFor(
        [&] {
            window = g_pScreen->FindWindow(std::string(kTitle) + " - " + sample);
            return !window.empty() || !run.Running();
        },
        kWindowMs))
        << "no frame titled with the sample's path";
    const std::string players = m_strHome + "/Documents/Pellinord/player";
    std::vector<std::string> folders;
    EXPECT_TRUE(v7test::WaitFor(
        [&] {
            folders = Names(players);
            if (folders.size() != 1) return false;
            const std::vector<std::string> media = Names(players + "/" + folders[0] + "/media");
            return media.size() == 3;
        },
        kWindowMs));
    const std::string folder = v7test::ArtifactDir("player_app");
    std::system(("mkdir -p " + v7test::ShellQuote(folder)).c_str());
    v7test::WindowGeometry geometry;
    EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->Geometry(window, geometry) && geometry.width > 1000; },
                                kWindowMs));
    // Playing: the left pane (below the bars, in the left column) shows the test pattern.
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return g_pScreen->ColourAt(geometry.x + 150, geometry.y + 180) != "#000000"; }, kWindowMs))
        << g_pScreen->ColourAt(geometry.x + 150, geometry.y + 180);
    EXPECT_TRUE(g_pScreen->Picture(window, folder + "/program-sample-opened.png"));
    ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
    g_pScreen->Key(window, "ctrl+e");
    EXPECT_EQ(run.Wait(20000), 0);
    EXPECT_TRUE(Names(players).empty());
}

}  // namespace
