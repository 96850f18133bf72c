// The built devprobe program, started as the conference client starts it:
// from a program folder of the test's own, on a profile of its own, with the
// file sound devices and the test pattern camera, its exit status read as a
// parent process sees it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_run.h"
#include "test_paths.h"
#include "x_screen.h"
#include "test_temp.h"

// POSIX leaves it to the program to declare this variable. SetUp copies the test's own environment
// from it.
extern char** environ;

namespace {

// One X screen serves all tests of the suite. A null pointer means it did not start, and
// g_strScreenError then holds the reason for SetUp to report.
v7test::XScreen* g_pScreen = nullptr;
std::string g_strScreenError;
// The limit applies to one wait. WaitForWizard waits twice, first for the window and then for it
// to become active, so it can take up to double this.
constexpr int kWindowMs = 30000;
constexpr char kTitle[] = "Meetingdesk A/V Test";

// What a parent sees of the exit codes 5100, 5101 and -1.
constexpr int kEnterStatus = 5100 & 0xFF;
// A parent gets only the low eight bits of an exit status: 5100 becomes 236, 5101 becomes 237 and
// -1 becomes 255. The three stay distinct, so each outcome can be told apart.
constexpr int kExitStatus = 5101 & 0xFF;
constexpr int kAnotherRunsStatus = 255;

// Asks a window to close the way a window manager does, with a WM_DELETE_WINDOW message, over a
// connection of its own. A true result means the message was sent, not that the program acted on
// it; callers learn that from the exit status.
bool SendCloseBox(unsigned long window) {
    Display* display = XOpenDisplay(g_pScreen->Display().c_str());
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 selects the data.l fields filled in below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is the wizard.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_pScreen = new v7test::XScreen();
        // A failure is only recorded here; each test then fails in its SetUp with the stored text.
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
        // mkdtemp writes the unique name over the X's in place, so it needs this writable string
        // and not a temporary.
        std::string pattern = v7test::RunTempPath("v7-devprobe-program-XXXXXX");
        m_strRoot = ::mkdtemp(pattern.data());
        m_strProgramDir = m_strRoot + "/program";
        m_strHome = m_strRoot + "/home";
        m_strRuntime = m_strRoot + "/runtime";
        // mkdir makes one level at a time, so each parent stands before its children in the list.
        for (const std::string& folder :
             {m_strProgramDir, m_strProgramDir + "/skin", m_strProgramDir + "/skin/sound",
              m_strHome, m_strHome + "/.config", m_strHome + "/Documents"}) {
            ::mkdir(folder.c_str(), 0755);
        }
        ::mkdir(m_strRuntime.c_str(), 0700);
        // This points the documents folder into the test's home, where GeneralIni and the locale
        // test look for the profile. $HOME is written literally, for the reader of the file to
        // expand.
        Write(m_strHome + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        m_strProgram = m_strProgramDir + "/devprobe";
        // Just the program and its test sound are copied. The folder therefore has no lang folder,
        // which the locale test depends on.
        ASSERT_EQ(std::system(("cp '" + v7test::ProgramDir() + "/devprobe' '" + m_strProgram +
                               "' && cp '" + v7test::ProgramDir() + "/skin/sound/test.snd' '" +
                               m_strProgramDir + "/skin/sound/'")
                                  .c_str()),
                  0);
        // One second of a 1 kHz tone as the microphone's sound.
        m_strCapture = m_strRoot + "/capture.raw";
        ASSERT_EQ(
            std::system(
                ("ffmpeg -nostdin -loglevel error -f lavfi -i 'sine=frequency=1000:sample_rate=16000:"
                 "duration=1' -af volume=-12dB -ac 1 -f s16le '" +
                 m_strCapture + "'")
                    .c_str()),
            0);
        // The child gets the test's environment without the variables that would tie it to the
        // real user, display or sound devices. No language variable is put back, so the
        // developer's locale has no influence.
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            bool replaced = false;
            for (const char* name :
                 {"HOME=", "XDG_CONFIG_HOME=", "DISPLAY=", "XDG_RUNTIME_DIR=", "LANG=", "LC_ALL=",
                  "LANGUAGE=", "V7_AUDIO_", "V7_TEST_CAMERA="}) {
                // Only a match at the very start counts. Most names carry their "=", so "LANG="
                // does not cover LANGUAGE, which is listed by itself; "V7_AUDIO_" has none and
                // drops the whole group.
                replaced = replaced || text.rfind(name, 0) == 0;
            }
            if (!replaced) m_environment.push_back(text);
        }
        m_environment.push_back("HOME=" + m_strHome);
        m_environment.push_back("DISPLAY=" + g_pScreen->Display());
        m_environment.push_back("XDG_RUNTIME_DIR=" + m_strRuntime);
        m_environment.push_back("V7_AUDIO_BACKEND=file");
        m_environment.push_back("V7_AUDIO_FILE_CAPTURE=" + m_strCapture);
        m_environment.push_back("V7_AUDIO_FILE_PLAYBACK=" + m_strRoot + "/played.raw");
        m_environment.push_back("V7_TEST_CAMERA=1");
    }

    void TearDown() override {
        // TearDown also runs when SetUp failed at its first check, and then there is no folder to
        // remove.
        if (!m_strRoot.empty()) std::system(("rm -rf '" + m_strRoot + "'").c_str());
    }

    static void Write(const std::string& path, const std::string& text) {
        FILE* file = std::fopen(path.c_str(), "wb");
        // A failed assertion leaves only this function, so SetUp carries on after it.
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

    std::unique_ptr<v7test::ProgramRun> Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> environment = m_environment;
        environment.insert(environment.end(), extra.begin(), extra.end());
        // Each start has the same home and display, so programs started within one test share a
        // profile and can find each other.
        auto run = std::make_unique<v7test::ProgramRun>(m_strProgram, std::vector<std::string>{},
                                                        environment);
        // An ASSERT needs a function returning void, hence the EXPECT; the caller gets the object
        // either way.
        EXPECT_TRUE(run->Started());
        return run;
    }

    // The wizard's window once the window manager has made it active.
    std::string WaitForWizard(v7test::ProgramRun& run) {
        std::string window;
        const bool shown = v7test::WaitFor(
            [&] {
                // The anchors in the pattern demand the exact title. The search prints one window
                // per line and the first is taken; without a line break, substr returns the whole
                // text.
                const std::string found = g_pScreen->Run("xdotool search --onlyvisible --name '^" +
                                                         std::string(kTitle) + "$'");
                window = found.substr(0, found.find('\n'));
                // A program that has already ended stops the wait at once, and the empty window
                // name then reports the failure.
                return !window.empty() || !run.Running();
            },
            kWindowMs);
        if (!shown || window.empty()) return std::string();
        // Being visible is not enough, since the tests send keys and clicks that need the window
        // in front.
        return v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs)
                   ? window
                   : std::string();
    }

    std::string GeneralIni() const {
        return v7test::ReadFileText(m_strHome + "/Documents/Pellinord/config/general.ini");
    }

    std::string m_strRoot, m_strProgramDir, m_strHome, m_strRuntime, m_strProgram, m_strCapture;
    std::vector<std::string> m_environment;
};

TEST_F(Program, EnterExitAndTheCloseBoxAsAParentSeesThem) {
    enum class Way { kEnter, kExit, kCloseBox };
    const struct {
        const char* what;
        Way way;
        int status;
    } cases[] = {
        {"Enter Conference Room", Way::kEnter, kEnterStatus},
        {"Exit", Way::kExit, kExitStatus},
        {"the window manager's close", Way::kCloseBox, kExitStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a new program, since the previous one ended with its window.
        auto run = Start();
        const std::string window = WaitForWizard(*run);
        ASSERT_FALSE(window.empty()) << "no wizard";
        switch (c.way) {
            case Way::kEnter:
                // "Enter Conference Room" is the default button and has the focus.
                g_pScreen->Run("xdotool windowactivate --sync " + window +
                               " key --clearmodifiers Return");
                break;
            case Way::kExit: {
                // The Exit button sits at the right end of the top row.
                v7test::WindowGeometry geometry;
                ASSERT_TRUE(g_pScreen->Geometry(window, geometry));
                // The click lands 15 pixels in from the right and top edges: a window at x = 100
                // that is 400 wide is clicked at 485. Moving or resizing the button can make it
                // miss.
                g_pScreen->Run("xdotool mousemove " +
                               std::to_string(geometry.x + geometry.width - 15) + " " +
                               std::to_string(geometry.y + 15) + " click 1");
                break;
            }
            case Way::kCloseBox:
                EXPECT_TRUE(SendCloseBox(std::stoul(window, nullptr, 0)));
                break;
        }
        EXPECT_EQ(run->Wait(20000), c.status);
        // The file is read after the program has ended, so that what it saves on leaving is there.
        // The devices must be saved whichever way the wizard was left.
        const std::string ini = GeneralIni();
        EXPECT_NE(ini.find("VideoCaptureDeviceName=Test Pattern Camera"), std::string::npos) << ini;
        EXPECT_NE(ini.find("AudioCaptureDeviceIDString=file-capture"), std::string::npos) << ini;
        EXPECT_NE(ini.find("AudioPlaybackDeviceIDString=file-playback"), std::string::npos) << ini;
        EXPECT_NE(ini.find("AudioCaptureDeviceName=Capture file " + m_strCapture),
                  std::string::npos)
            << ini;
        EXPECT_NE(ini.find("AGCFactor=1.00"), std::string::npos) << ini;
        // Both directions are checked: the key must be present after entering and absent after the
        // other two ways.
        EXPECT_EQ(ini.find("ShowAVWizard=") != std::string::npos, c.way == Way::kEnter) << ini;
        // Without this, the ShowAVWizard entry from the first case would still be in the file and
        // fail the next two.
        std::system(("rm -rf '" + m_strHome + "/Documents/Pellinord'").c_str());
    }
}

TEST_F(Program, ASecondStartEndsAtOnceAndBringsTheFirstBack) {
    auto first = Start();
    const std::string window = WaitForWizard(*first);
    ASSERT_FALSE(window.empty());
    // The first window has to lose its active state, or the check after the second start would
    // pass without anything having happened.
    g_pScreen->Run("xdotool windowminimize --sync " + window);
    ASSERT_TRUE(v7test::WaitFor([&] { return !g_pScreen->IsActive(window); }, kWindowMs));

    auto second = Start();
    EXPECT_EQ(second->Wait(20000), kAnotherRunsStatus);
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsActive(window); }, kWindowMs));
    // The window number is brought to plain decimal before comparing; base 0 also accepts a 0x
    // form.
    EXPECT_NE(g_pScreen->Run("xdotool getactivewindow")
                  .find(std::to_string(std::stoul(window, nullptr, 0))),
              std::string::npos);
    EXPECT_TRUE(SendCloseBox(std::stoul(window, nullptr, 0)));
    EXPECT_EQ(first->Wait(20000), kExitStatus);
}

TEST_F(Program, TwentyStartedAtOnceLeaveOne) {
    // All twenty share one profile and display and start without waiting for each other, so they
    // compete for being the one that stays.
    std::vector<std::unique_ptr<v7test::ProgramRun>> runs;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) runs.push_back(Start());
    // The one that holds the name shows its wizard; the others end with 255.
    // Nineteen sanitized programs that each start the toolkit take a few
    // seconds on an idle machine; the limit leaves room for a loaded one.
    std::vector<std::optional<int>> statuses(runs.size());
    // Counts the programs that have ended, asking without a delay. A status is kept once it is
    // read, so a finished program is not asked again on the next round.
    auto ended = [&] {
        int count = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (!statuses[i]) statuses[i] = runs[i]->Wait(0);
            count += statuses[i] ? 1 : 0;
        }
        return count;
    };
    // Should all twenty end, this still passes; the check that one stayed catches that case.
    EXPECT_TRUE(v7test::WaitFor([&] { return ended() >= 19; }, 30000));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int stayed = -1;
    for (size_t i = 0; i < runs.size(); ++i) {
        // An empty status means still running. The first such program is remembered, and a second
        // one is reported as an error.
        if (!statuses[i]) {
            EXPECT_EQ(stayed, -1) << "two stayed";
            stayed = int(i);
            continue;
        }
        EXPECT_EQ(*statuses[i], kAnotherRunsStatus) << i;
    }
    ASSERT_GE(stayed, 0);
    std::printf("19 of 20 ended within %.1f s\n", seconds);
    // The survivor must also be usable: it shows its wizard and closes with the normal status.
    const std::string window = WaitForWizard(*runs[size_t(stayed)]);
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(SendCloseBox(std::stoul(window, nullptr, 0)));
    EXPECT_EQ(runs[size_t(stayed)]->Wait(20000), kExitStatus);
}

TEST_F(Program, ALocaleThatCannotBeSetIsTracedAndTheWizardRunsInEnglish) {
    // No lang folder beside the program, and a language the system does not have.
    // The trace goes to the profile's log, nothing of it to standard error.
    const std::string output = m_strRoot + "/stderr.txt";
    const std::string trace = m_strHome + "/Documents/Pellinord/Log/devprobe.log";
    // SetUp removed both variables from the copied environment, so these are the only values the
    // program sees.
    std::vector<std::string> environment = {"LANG=xx_XX.UTF-8", "LC_ALL=xx_XX.UTF-8"};
    std::vector<std::string> env;
    for (const std::string& entry : m_environment) env.push_back(entry);
    env.insert(env.end(), environment.begin(), environment.end());
    // The shell is there to send standard error to a file. Its exec replaces the shell with the
    // program, so the process being watched, and its exit status, are the program's own.
    auto run = std::make_unique<v7test::ProgramRun>(
        "/bin/sh", std::vector<std::string>{"-c", "exec '" + m_strProgram + "' 2>'" + output + "'"},
        env);
    ASSERT_TRUE(run->Started());
    const std::string window = WaitForWizard(*run);
    ASSERT_FALSE(window.empty()) << v7test::ReadFileText(trace);
    EXPECT_NE(v7test::ReadFileText(trace).find("Initialize wxLocale FALSE!!!"), std::string::npos)
        << v7test::ReadFileText(trace);
    EXPECT_EQ(v7test::ReadFileText(output), "");
    // After the failed locale the wizard must still work to the end, so it is left through its
    // default button.
    g_pScreen->Run("xdotool windowactivate --sync " + window + " key --clearmodifiers Return");
    EXPECT_EQ(run->Wait(20000), kEnterStatus);
}

}  // namespace
