// The built player, started from a program folder of the test's own whose path holds a
// blank and a quote, on a profile of its own: the first-run settings program (a fake
// that writes down its arguments and whether the frame was on the screen yet), the
// maximised frame without a document, and the exit through File > Exit; the sample
// recording named on the command line, opened and shown; a shorter sample of the same
// script played through both chapters to the end, heard through a sound server of the
// test's own; and a close through the window manager at the very moment the last chapter
// ends, which must end the player.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio_signal.h"
#include "child_process.h"
#include "device_test_support.h"
#include "program_run.h"
#include "test_paths.h"
#include "x_screen.h"
#include "test_temp.h"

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
        std::string pattern = v7test::RunTempPath("v7-player-program-XXXXXX");
        m_strRoot = ::mkdtemp(pattern.data());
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
            for (const char* name :
                 {"HOME=", "XDG_CONFIG_HOME=", "DISPLAY=", "LANG=", "LC_ALL=", "LANGUAGE="})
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

    // A recording made by the samples' script with `options` ("--seconds 2,2"), in the
    // test's folder; empty when the script failed.
    std::string MakeSample(const std::string& name, const std::string& options) {
        const std::string sample = m_strRoot + "/" + name;
        const int status = std::system(
            ("python3 " +
             v7test::ShellQuote(v7test::SourceDir() + "/samples/make_sample_recording.py") + " " +
             options + " " + v7test::ShellQuote(sample) + " >/dev/null")
                .c_str());
        EXPECT_EQ(status, 0) << options;
        return status == 0 ? sample : "";
    }

    // The player's volume in the general settings the program reads at its start.
    void WritePlayerVolume(int volume) {
        std::system(
            ("mkdir -p " + v7test::ShellQuote(m_strHome + "/Documents/Pellinord/config")).c_str());
        Write(m_strHome + "/Documents/Pellinord/config/general.ini",
              "[Player]\nPlayerVolume=" + std::to_string(volume) + "\n");
    }

    // Opens the trim dialog with the keys of the frame's Edit menu (its first item is the one
    // they land on) once the frame showing `sample` is maximized and active; the dialog's X
    // window, or empty.
    std::string OpenTrimDialog(v7test::ProgramRun& run, const std::string& sample) {
        std::string window;
        v7test::WaitFor(
            [&] {
                window = g_pScreen->FindWindow(std::string(kTitle) + " - " + sample);
                return !window.empty() || !run.Running();
            },
            kWindowMs);
        EXPECT_FALSE(window.empty()) << "no frame titled with the sample's path";
        if (window.empty()) return "";
        EXPECT_TRUE(v7test::WaitFor(
            [&] {
                return g_pScreen->State(window).find("_NET_WM_STATE_MAXIMIZED_VERT") !=
                       std::string::npos;
            },
            kWindowMs));
        EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
        g_pScreen->Key(window, "alt+e");
        ::usleep(700 * 1000);
        g_pScreen->Run("xdotool key Return", 10);
        std::string dialog;
        EXPECT_TRUE(v7test::WaitFor(
            [&] { return !(dialog = g_pScreen->FindWindow("VideoTrim")).empty(); }, kWindowMs))
            << "no trim dialog";
        return dialog;
    }

    // Where a new window stands once placed. While the window manager frames it, the window
    // stands at the frame's corner (x 1 below the title) until it is placed: the place is read
    // once the frame is shown and two reads agree.
    static v7test::WindowGeometry PlacedGeometry(const std::string& window) {
        v7test::WindowGeometry area;
        EXPECT_TRUE(v7test::WaitFor(
            [&] {
                v7test::WindowGeometry before;
                if (!g_pScreen->IsShown(window)) return false;
                if (!g_pScreen->Geometry(window, before) || before.width <= 300) return false;
                ::usleep(300 * 1000);
                return g_pScreen->Geometry(window, area) && area.x == before.x &&
                       area.y == before.y && area.width == before.width &&
                       area.height == before.height;
            },
            kWindowMs));
        return area;
    }

    static void ExpectInTheMiddle(const std::string& window, const v7test::WindowGeometry& area) {
        EXPECT_LE(std::abs(area.x + area.width / 2 - g_pScreen->Width() / 2), 20)
            << "x " << area.x << ", width " << area.width << "; "
            << g_pScreen->Run(
                   "xprop -id " + window + " WM_NORMAL_HINTS WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE",
                   10);
        EXPECT_LE(std::abs(area.y + area.height / 2 - g_pScreen->Height() / 2), 40)
            << "y " << area.y;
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
        {"no general.ini, no version.ini", nullptr, false, true,
         "run\narg " + settings + "\narg -hc\nframe hidden\n"},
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
            WritePlayerVolume(100);
        }

        v7test::ProgramRun run(m_strProgram, {}, m_environment);
        ASSERT_TRUE(run.Started());
        const std::string window = WaitForFrame(run);
        ASSERT_FALSE(window.empty()) << "no frame titled in English";
        EXPECT_EQ(v7test::ReadFileText(m_strLog), c.log);
        // Maximised, and the only window shown (no box about the missing program).
        EXPECT_TRUE(v7test::WaitFor(
            [&] {
                return g_pScreen->State(window).find("_NET_WM_STATE_MAXIMIZED_VERT") !=
                       std::string::npos;
            },
            kWindowMs))
            << g_pScreen->State(window);
        EXPECT_EQ(g_pScreen->Stacking().size(), 1u);
        if (std::string(c.name) == "settings missing") {
            const std::string folder = v7test::ArtifactDir("player_app");
            std::system(("mkdir -p " + v7test::ShellQuote(folder)).c_str());
            v7test::WindowGeometry geometry;
            EXPECT_TRUE(v7test::WaitFor(
                [&] { return g_pScreen->Geometry(window, geometry) && geometry.width > 1000; },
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

// What the player's day logs of the profile hold.
std::string ProfileLog(const std::string& home) {
    const std::string folder = home + "/Documents/Pellinord/Log";
    std::string text;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            FILE* file = std::fopen((folder + "/" + entry->d_name).c_str(), "rb");
            if (!file) continue;
            char buffer[4096];
            size_t read;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, read);
            std::fclose(file);
        }
        ::closedir(dir);
    }
    return text;
}

// The sample recording as the command line's document: the title names it, its work
// folder holds the unpacked container, and the exit removes that folder.
TEST_F(PlayerProgram, TheSampleNamedOnTheCommandLineOpens) {
    const std::string sample = V7_SAMPLE_RECORDING;
    WritePlayerVolume(0);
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
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return g_pScreen->Geometry(window, geometry) && geometry.width > 1000; }, kWindowMs));
    // Playing: the left pane (below the bars, in the left column) shows the test pattern.
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return g_pScreen->ColourAt(geometry.x + 150, geometry.y + 180) != "#000000"; },
        kWindowMs))
        << g_pScreen->ColourAt(geometry.x + 150, geometry.y + 180);
    EXPECT_TRUE(g_pScreen->Picture(window, folder + "/program-sample-opened.png"));
    ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
    g_pScreen->Key(window, "ctrl+e");
    const std::optional<int> status = run.Wait(20000);
    EXPECT_EQ(status, 0) << (status ? std::string() : ProfileLog(m_strHome) + "\n" + run.Stacks());
    EXPECT_TRUE(Names(players).empty());
}

// A player killed while a recording is open leaves its work folder; the next player
// removes it at start, and only it: the folder another player holds, a link, and folders
// named otherwise stay.
TEST_F(PlayerProgram, TheWorkFolderOfAKilledPlayerGoesAtTheNextStart) {
    const std::string players = m_strHome + "/Documents/Pellinord/player";
    WritePlayerVolume(0);
    std::vector<std::string> left;
    {
        v7test::ProgramRun run(m_strProgram, {V7_SHORT_SAMPLE_RECORDING}, m_environment);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(v7test::WaitFor(
            [&] {
                left = Names(players);
                return left.size() == 1 && Names(players + "/" + left[0] + "/media").size() == 3;
            },
            kWindowMs))
            << "the recording unpacked";
        ASSERT_EQ(::kill(run.Pid(), SIGKILL), 0);
        ASSERT_TRUE(run.Wait(20000).has_value());
    }
    ASSERT_EQ(Names(players), left) << "a killed player removes nothing";
    // What else the folder holds: a work folder a running player holds (this test holds
    // its lock), a link named as a work folder, and a folder of another name.
    const std::string held = players + "/HeldElsewhere12";
    const std::string outside = m_strRoot + "/outside";
    for (const std::string& folder : {held, outside, players + "/not-a-work-folder"})
        ::mkdir(folder.c_str(), 0700);
    Write(outside + "/sentinel", "kept");
    ASSERT_EQ(::symlink(outside.c_str(), (players + "/LinkedElsewhere").c_str()), 0);
    const int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    v7test::ProgramRun run(m_strProgram, {}, m_environment);
    ASSERT_TRUE(run.Started());
    const std::string window = WaitForFrame(run);
    ASSERT_FALSE(window.empty());
    std::vector<std::string> names = Names(players);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HeldElsewhere12", "LinkedElsewhere",
                                               "not-a-work-folder"}));
    EXPECT_EQ(v7test::ReadFileText(outside + "/sentinel"), "kept");
    ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
    g_pScreen->Key(window, "ctrl+e");
    EXPECT_EQ(run.Wait(20000), 0);
    ::close(lock);
}

// The colour "#RRGGBB" as its three parts.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb ParseColour(const std::string& colour) {
    Rgb rgb;
    if (colour.size() == 7 && colour[0] == '#') {
        rgb.r = std::stoi(colour.substr(1, 2), nullptr, 16);
        rgb.g = std::stoi(colour.substr(3, 2), nullptr, 16);
        rgb.b = std::stoi(colour.substr(5, 2), nullptr, 16);
    }
    return rgb;
}
// The test pattern's bars are saturated; the panels (the left column's chapter panel among
// them) are greys, none as dark as a black video picture.
bool ShowsPattern(const std::string& colour) {
    const Rgb c = ParseColour(colour);
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) >= 96;
}
bool ShowsPanel(const std::string& colour) {
    const Rgb c = ParseColour(colour);
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 24 &&
           std::min({c.r, c.g, c.b}) >= 0x60;
}

// What a recording of the sound holds, in windows of 100 ms: the tone of each window
// (440, 880, 0 for silence, -1 for anything else).
constexpr int kMonitorRate = 44100;
constexpr size_t kWindow = kMonitorRate / 10;
std::vector<int> Tones(const std::vector<int16_t>& samples) {
    std::vector<int> tones;
    for (size_t from = 0; from + kWindow <= samples.size(); from += kWindow) {
        if (v7test::LevelDbfs(samples, from, kWindow) < -50.0) {
            tones.push_back(0);
            continue;
        }
        const double peak = v7test::PeakFrequency(samples, from, kWindow, kMonitorRate);
        tones.push_back(std::fabs(peak - 440.0) < 15.0   ? 440
                        : std::fabs(peak - 880.0) < 15.0 ? 880
                                                         : -1);
    }
    return tones;
}

// A digest of what the window shows, to tell a still picture from a moving one.
std::string WindowDigest(const std::string& window) {
    return g_pScreen->Run("import -window " + window + " -depth 8 rgb:- | md5sum");
}

// The status bar's text in a picture of the frame: a digest of its strip, and how many
// colours the strip holds (one or two without text).
const char kStatusStrip[] = " -gravity SouthWest -crop 600x18+0+2 +repage";
std::string StatusDigest(const std::string& png) {
    return g_pScreen->Run("convert " + v7test::ShellQuote(png) + kStatusStrip +
                          " -depth 8 rgb:- | md5sum");
}
int StatusColours(const std::string& png) {
    return std::atoi(
        g_pScreen->Run("convert " + v7test::ShellQuote(png) + kStatusStrip + " -format %k info:")
            .c_str());
}

// The shorter sample (chapters of 4 and 3 s, made by the same script) played by the built
// player with the real engine: chapter 1 fills both panes and sounds 440 Hz for its length,
// its end opens chapter 2, whose one medium takes the right pane alone and sounds 880 Hz
// for its own length, and after its end the player stops: the picture holds, nothing is
// heard any more, and the title still names the recording.
TEST_F(PlayerProgram, TheShortSamplePlaysBothChaptersToTheEndAndStops) {
    constexpr double kFirstSeconds = 4.0;
    constexpr double kSecondSeconds = 3.0;
    const std::string sample = V7_SHORT_SAMPLE_RECORDING;
    WritePlayerVolume(100);
    // The sound goes through ALSA's pulse plugin to the server's null sink, whose monitor
    // is recorded. Without a server the pictures are still measured.
    v7test::PulseTestServer server;
    std::unique_ptr<v7test::MonitorRecording> monitor;
    if (server.Running()) {
        Write(m_strHome + "/.asoundrc",
              "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
        m_environment.push_back(std::string("PULSE_SERVER=") + std::getenv("PULSE_SERVER"));
        m_environment.push_back("JACK_NO_START_SERVER=1");
        monitor = std::make_unique<v7test::MonitorRecording>(kMonitorRate, 1);
        ASSERT_TRUE(monitor->Started());
    }

    v7test::ProgramRun run(m_strProgram, {sample}, m_environment);
    ASSERT_TRUE(run.Started());
    const std::string title = std::string(kTitle) + " - " + sample;
    std::string window;
    ASSERT_TRUE(v7test::WaitFor(
        [&] {
            window = g_pScreen->FindWindow(title);
            return !window.empty() || !run.Running();
        },
        kWindowMs))
        << "no frame titled with the sample's path";
    v7test::WindowGeometry geometry;
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return g_pScreen->Geometry(window, geometry) && geometry.width > 1000; }, kWindowMs));
    // The left video pane lies at the top of the left column, the right pane beside it.
    const int leftX = geometry.x + 150, leftY = geometry.y + 180;
    const int rightX = geometry.x + geometry.width * 3 / 4,
              rightY = geometry.y + geometry.height / 3;
    const auto left = [&] { return g_pScreen->ColourAt(leftX, leftY); };
    const auto right = [&] { return g_pScreen->ColourAt(rightX, rightY); };
    const std::string folder = v7test::ArtifactDir("player_app");
    std::system(("mkdir -p " + v7test::ShellQuote(folder)).c_str());

    // Chapter 1: both panes play its two media.
    EXPECT_TRUE(
        v7test::WaitFor([&] { return ShowsPattern(left()) && ShowsPattern(right()); }, kWindowMs))
        << left() << " " << right();
    EXPECT_TRUE(g_pScreen->Picture(window, folder + "/program-short-sample-chapter-1.png"));
    // Chapter 2: its one medium in the right pane, the left column without a video pane.
    EXPECT_TRUE(
        v7test::WaitFor([&] { return ShowsPanel(left()) && ShowsPattern(right()); }, kWindowMs))
        << left() << " " << right();
    EXPECT_TRUE(g_pScreen->Picture(window, folder + "/program-short-sample-chapter-2.png"));
    // Its end stops the player: the picture stands still (while a chapter plays, every
    // picture differs from the one before).
    std::string before = WindowDigest(window);
    EXPECT_TRUE(v7test::WaitFor(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            const std::string now = WindowDigest(window);
            const bool still = now == before;
            before = now;
            return still;
        },
        kWindowMs));
    EXPECT_TRUE(g_pScreen->Picture(window, folder + "/program-short-sample-stopped.png"));
    EXPECT_TRUE(ShowsPanel(left())) << left();
    EXPECT_TRUE(ShowsPattern(right())) << right();
    // The title and the status bar still name the recording as they did when it opened
    // ("Opened file: <path>").
    EXPECT_EQ(g_pScreen->FindWindow(title), window);
    EXPECT_GT(StatusColours(folder + "/program-short-sample-chapter-1.png"), 20);
    for (const char* picture : {"chapter-2", "stopped"})
        EXPECT_EQ(StatusDigest(folder + "/program-short-sample-" + picture + ".png"),
                  StatusDigest(folder + "/program-short-sample-chapter-1.png"))
            << picture;

    if (monitor) {
        // Two more seconds: nothing starts again.
        ASSERT_TRUE(monitor->WaitFrames(2 * kMonitorRate));
        const std::vector<int> tones = Tones(monitor->Finish());
        const auto count = [&](int tone) { return std::count(tones.begin(), tones.end(), tone); };
        const auto first880 = std::find(tones.begin(), tones.end(), 880);
        const auto last440 = std::find(tones.rbegin(), tones.rend(), 440);
        const auto lastSound =
            std::find_if(tones.rbegin(), tones.rend(), [](int tone) { return tone != 0; });
        std::string heard;
        for (int tone : tones)
            heard += tone == 440 ? 'a' : tone == 880 ? 'b' : tone == 0 ? '.' : '?';
        SCOPED_TRACE("heard in 100 ms steps (a 440 Hz, b 880 Hz, . silence, ? other): " + heard);
        // Each chapter's tone for about its length, at the pace of the sound device.
        EXPECT_GE(count(440), kFirstSeconds * 10 * 0.8);
        EXPECT_LE(count(440), kFirstSeconds * 10 * 1.15);
        EXPECT_GE(count(880), kSecondSeconds * 10 * 0.8);
        EXPECT_LE(count(880), kSecondSeconds * 10 * 1.15);
        // Chapter 1's tone wholly before chapter 2's; after it, silence for over a second.
        ASSERT_NE(first880, tones.end());
        ASSERT_NE(last440, tones.rend());
        EXPECT_LT(tones.rend() - last440 - 1, first880 - tones.begin());
        EXPECT_GE(lastSound - tones.rbegin(), 10);
        EXPECT_LE(count(-1), 6);
    }

    ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
    g_pScreen->Key(window, "ctrl+e");
    EXPECT_EQ(run.Wait(20000), 0);
}

// Edit > Video Trim as a user takes it, on a recording whose video x264 coded at its
// defaults (B-frames): opened from the menu by its keys, the dialog shows its chapter's first
// picture with its section; times typed into the fields
// as digits alone (the field moving on by itself) are taken, "+" adds a second section shown
// below the first, and OK cuts both sections out of the chapter's media, which then decode
// without an error, their pictures in order.
TEST_F(PlayerProgram, VideoTrimFromTheMenuCutsTwoTypedSectionsOfAChapterWithBFrames) {
    const std::string sample = MakeSample("bframes.zyph", "--seconds 30,3 --coding defaults");
    ASSERT_FALSE(sample.empty());
    WritePlayerVolume(0);
    v7test::ProgramRun run(m_strProgram, {sample}, m_environment);
    ASSERT_TRUE(run.Started());
    const std::string dialog = OpenTrimDialog(run, sample);
    ASSERT_FALSE(dialog.empty());
    const v7test::WindowGeometry area = PlacedGeometry(dialog);
    ExpectInTheMiddle(dialog, area);
    const std::string folder = v7test::ArtifactDir("player_app");
    std::system(("mkdir -p " + v7test::ShellQuote(folder)).c_str());
    // A word the OCR reads in the dialog, waited for; its middle on the screen.
    const auto word = [&](const std::string& text, size_t index = 0) -> std::pair<int, int> {
        std::vector<std::pair<int, int>> found;
        v7test::WaitFor([&] { return (found = g_pScreen->FindWords(text, area)).size() > index; },
                        20000);
        return found.size() > index ? found[index] : std::make_pair(-1, -1);
    };
    const auto click = [&](int x, int y) {
        g_pScreen->Run(
            "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1", 10);
        ::usleep(300 * 1000);
    };
    const auto type = [&](const std::string& digits) {
        g_pScreen->Run("xdotool type --delay 120 " + digits, 20);
        ::usleep(300 * 1000);
    };
    // The chapter's first picture: the pattern's colours, not a black area.
    EXPECT_TRUE(v7test::WaitFor(
        [&] {
            return g_pScreen->ColourAt(area.x + area.width / 2, area.y + area.height / 5) !=
                   "#000000";
        },
        kWindowMs))
        << "the picture at opening";
    const std::pair<int, int> start = word("Start:");
    ASSERT_GE(start.first, 0) << "no section shown";
    // The first section from 3 s on; its end field takes the focus when the start is whole.
    // Its digits are typed while the player is held, as on a busy machine: they reach it
    // together, each before the field has moved on from the one before.
    click(start.first + 55, start.second);
    ::kill(run.Pid(), SIGSTOP);
    type("000003");
    ::kill(run.Pid(), SIGCONT);
    EXPECT_TRUE(g_pScreen->Picture(dialog, folder + "/program-trim-start-typed.png"));
    const std::pair<int, int> summary = word("Section,");
    ASSERT_GE(summary.first, 0);
    click(area.x + 22,
          summary.second);  // "+": the row's first button, before "1 Section, Duration: ..."
    // The second section, selected as it comes: from 0 to 1 s.
    const std::pair<int, int> secondEnd = word("End:", 1);
    EXPECT_TRUE(g_pScreen->Picture(dialog, folder + "/program-trim-added.png"));
    ASSERT_GE(secondEnd.first, 0)
        << "the second section is not shown; the dialog reads: "
        << g_pScreen->Run("import -window " + dialog +
                              " -colorspace Gray -resize 200% png:- | tesseract stdin "
                              "stdout 2>/dev/null",
                          60);
    click(secondEnd.first + 48, secondEnd.second);
    type("000001");
    std::string read;
    EXPECT_TRUE(v7test::WaitFor(
        [&] {
            read = g_pScreen->Run("import -window " + dialog +
                                      " -colorspace Gray -resize 200% png:- | tesseract stdin "
                                      "stdout 2>/dev/null",
                                  60);
            return read.find("2 Sections, Duration: 00:00:02") != std::string::npos;
        },
        20000))
        << "what stays: 1 s to 3 s; the dialog reads: " << read;
    EXPECT_TRUE(g_pScreen->Picture(dialog, folder + "/program-trim-two-sections.png"));
    const std::pair<int, int> ok = word("OK");
    ASSERT_GE(ok.first, 0);
    click(ok.first, ok.second);
    EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->FindWindow("VideoTrim").empty(); }, 180000))
        << "the trim does not end";
    // The chapter's media in the work folder: 2 s each, decoded without a word, in order.
    const std::string players = m_strHome + "/Documents/Pellinord/player";
    const std::vector<std::string> works = Names(players);
    ASSERT_EQ(works.size(), 1u);
    for (const char* medium : {"c1_left.mp4", "c1_right.mp4"}) {
        SCOPED_TRACE(medium);
        const std::string path = v7test::ShellQuote(players + "/" + works[0] + "/media/" + medium);
        const double seconds = std::atof(
            g_pScreen
                ->Run(
                    "ffprobe -v error -select_streams v -show_entries stream=duration -of csv=p=0 " +
                        path,
                    30)
                .c_str());
        EXPECT_NEAR(seconds, 2.0, 0.05);
        EXPECT_EQ(g_pScreen->Run("ffmpeg -v error -i " + path + " -f null - 2>&1", 60), "");
        const std::string times = g_pScreen->Run(
            "ffprobe -v error -select_streams v -show_entries frame=pts -of csv=p=0 " + path +
                " | tr -d ,",
            30);
        std::istringstream lines(times);
        long long previous = -1, count = 0, outOfOrder = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            const long long pts = std::atoll(line.c_str());
            outOfOrder += pts <= previous ? 1 : 0;
            previous = pts;
            ++count;
        }
        EXPECT_EQ(count, 50) << "two seconds at 25 pictures a second";
        EXPECT_EQ(outOfOrder, 0);
    }
    // The changed recording's question at the exit is another road's: the run ends with the test.
}

// A window manager slow to answer at the program's start, as on a loaded machine, makes the
// toolkit stop waiting for the frame's size (after a second) and show its windows without it
// from then on; the trim dialog opened at the screen's corner after that. The window manager
// is held from before the start until the frame has waited for it three seconds.
TEST_F(PlayerProgram, TheTrimDialogOpensInTheMiddleAfterAWindowManagerSlowAtTheStart) {
    const std::string sample = MakeSample("two-second-chapters.zyph", "--seconds 2,2");
    ASSERT_FALSE(sample.empty());
    WritePlayerVolume(0);
    const std::string title = "\"" + std::string(kTitle) + " - " + sample + "\"";
    std::unique_ptr<v7test::XScreen::WindowManagerPause> pause = g_pScreen->PauseWindowManager();
    v7test::ProgramRun run(m_strProgram, {sample}, m_environment);
    ASSERT_TRUE(run.Started());
    // The frame's window exists (unmanaged, the window manager being held) once the toolkit
    // has asked for its frame's size.
    EXPECT_TRUE(v7test::WaitFor(
        [&] {
            return g_pScreen->Run("xwininfo -root -tree").find(title) != std::string::npos ||
                   !run.Running();
        },
        kWindowMs));
    ::usleep(3000 * 1000);
    pause.reset();
    const std::string dialog = OpenTrimDialog(run, sample);
    ASSERT_FALSE(dialog.empty());
    ExpectInTheMiddle(dialog, PlacedGeometry(dialog));
}

// A user clicks the close box just as the last chapter ends, while the player stops its
// engine and its panes: the player ends at that one close. The close is the window
// manager's (its Alt+F4), sent as soon as the log says the last chapter has ended, for a
// few rounds, since the moment is short.
TEST_F(PlayerProgram, ClosedJustAsItsLastChapterEndsItEndsAtThatClose) {
    const std::string sample = MakeSample("two-second-chapters.zyph", "--seconds 2,2");
    ASSERT_FALSE(sample.empty());
    WritePlayerVolume(100);
    const std::string title = std::string(kTitle) + " - " + sample;
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::system(
            ("rm -rf " + v7test::ShellQuote(m_strHome + "/Documents/Pellinord/Log")).c_str());
        v7test::ProgramRun run(m_strProgram, {sample}, m_environment);
        ASSERT_TRUE(run.Started());
        std::string window;
        ASSERT_TRUE(v7test::WaitFor(
            [&] {
                window = g_pScreen->FindWindow(title);
                return !window.empty() || !run.Running();
            },
            kWindowMs));
        ASSERT_FALSE(window.empty()) << "no frame titled with the sample's path";
        // Looked at often: the moment after the end is what this is about.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ProfileLog(m_strHome).find("the last chapter has ended") == std::string::npos &&
               run.Running() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(ProfileLog(m_strHome).find("the last chapter has ended"), std::string::npos)
            << ProfileLog(m_strHome);
        g_pScreen->Key(window, "alt+F4");
        const std::optional<int> status = run.Wait(20000);
        EXPECT_EQ(status, std::optional<int>(0)) << ProfileLog(m_strHome);
        EXPECT_NE(ProfileLog(m_strHome).find("the window was asked to close"), std::string::npos)
            << ProfileLog(m_strHome);
        if (!status) {
            // Closed again, as the user would, so that the next round starts on an empty screen.
            g_pScreen->Key(window, "alt+F4");
            if (!run.Wait(20000)) ::kill(run.Pid(), SIGKILL);
        }
    }
}

}  // namespace
