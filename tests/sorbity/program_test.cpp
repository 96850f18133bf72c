// The built viewer as a published folder holds it: a copy under the page's
// name, started by the shell, on a screen of the test's own with a window
// manager, typed into as a user does and measured from outside.
#include "viewer_process.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include "test_paths.h"

namespace sorbity_test {
namespace {

constexpr int kStartMs = 60000;   // a first start loads the web engine
constexpr int kChangeMs = 20000;  // the window manager's answer to a key

class ViewerProgram : public ::testing::Test {
protected:
    // One screen for the suite: each case ends the windows it opened, and the
    // next waits until the window manager has let them go.
    static void SetUpTestSuite() {
        s_screen = new v7test::XScreen();
        if (!s_screen->Start(s_strScreenError)) {
            delete s_screen;
            s_screen = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_screen;
        s_screen = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_screen, nullptr) << s_strScreenError;
        m_screen = s_screen;
        ASSERT_TRUE(WaitFor([this] { return m_screen->Stacking().empty(); }, kChangeMs))
            << "windows of an earlier case are still shown";
        ASSERT_FALSE(m_folder.Path().empty());
        m_strTrace = m_folder.Path() + "/trace.txt";
    }

    std::string Folder() const { return m_folder.Path() + "/published"; }
    std::string WritePage(const std::string& path, const std::string& title) const {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return m_folder.Write(std::filesystem::relative(path, m_folder.Path()).string(),
                              PageText(title));
    }
    std::string Install(const std::string& name) const {
        const std::string program = Folder() + "/" + name;
        EXPECT_TRUE(InstallViewer(program)) << program;
        return program;
    }

    // Starts the viewer and waits until its window shows the page that calls
    // itself `documentTitle`; the window's id.
    std::string Show(const std::string& program, const std::vector<std::string>& args,
                     const std::string& windowTitle, const std::string& documentTitle,
                     const std::string& cwd = {}) {
        // A window of a viewer ended just before may still be listed, under the same title.
        EXPECT_TRUE(WaitFor([this] { return m_screen->Stacking().empty(); }, kChangeMs))
            << "the window of the viewer before is still shown";
        std::error_code ec;
        std::filesystem::remove(m_strTrace, ec);
        std::string error;
        EXPECT_TRUE(m_viewer.Start(m_screen->Display(), program, args, cwd, m_strTrace, error))
            << error;
        EXPECT_TRUE(WaitForTraceLine(m_viewer.TracePath(), "Sorbity: loaded file://", kStartMs) &&
                    WaitForTraceLine(m_viewer.TracePath(),
                                     "Sorbity: page titled \"" + documentTitle + "\"", kChangeMs))
            << "the page \"" << documentTitle << "\" was not loaded; the viewer said:\n"
            << v7test::ReadFileText(m_strTrace) << v7test::ReadFileText(m_viewer.TracePath());
        std::string window;
        EXPECT_TRUE(WaitFor([&] { return !(window = m_screen->FindWindow(windowTitle)).empty(); },
                            kStartMs))
            << "no window titled \"" << windowTitle << "\"";
        return window;
    }

    bool WaitForState(const std::string& window, const std::string& atom, bool present) {
        return WaitFor(
            [&] { return (m_screen->State(window).find(atom) != std::string::npos) == present; },
            kChangeMs);
    }
    bool WaitForGeometry(const std::string& window, const WindowGeometry& wanted) {
        WindowGeometry now;
        return WaitFor(
            [&] {
                return m_screen->Geometry(window, now) && now.x == wanted.x && now.y == wanted.y &&
                       now.width == wanted.width && now.height == wanted.height;
            },
            kChangeMs);
    }
    // Maximised with its caption and border: the whole width, below the caption.
    void ExpectMaximisedWithCaption(const std::string& window, WindowGeometry& geometry) {
        ASSERT_TRUE(WaitForState(window, "_NET_WM_STATE_MAXIMIZED_VERT", true))
            << m_screen->State(window);
        ASSERT_TRUE(WaitForState(window, "_NET_WM_STATE_FULLSCREEN", false))
            << m_screen->State(window);
        // The window manager moves and sizes the window after it has set the state.
        EXPECT_TRUE(WaitFor(
            [&] {
                return m_screen->Geometry(window, geometry) && geometry.y > 0 &&
                       geometry.width == m_screen->Width() && geometry.height < m_screen->Height();
            },
            kChangeMs));
        EXPECT_EQ(geometry.width, m_screen->Width());
        EXPECT_LT(geometry.height, m_screen->Height());
        EXPECT_TRUE(ShowsPageAt(geometry.x + geometry.width / 2, geometry.y + geometry.height - 4))
            << "the page does not fill the window";
        EXPECT_NE(m_screen->ColourAt(m_screen->Width() / 2, geometry.y / 2), kPageColour)
            << "no caption";
    }
    bool ShowsPageAt(int x, int y) {
        return WaitFor([&] { return m_screen->ColourAt(x, y) == kPageColour; }, kChangeMs);
    }
    void ExpectFullScreen(const std::string& window) {
        EXPECT_TRUE(WaitForState(window, "_NET_WM_STATE_FULLSCREEN", true))
            << m_screen->State(window);
        EXPECT_TRUE(WaitForGeometry(window, {0, 0, m_screen->Width(), m_screen->Height()}))
            << "the window does not cover the screen without a caption";
        EXPECT_TRUE(ShowsPageAt(2, 2) && ShowsPageAt(m_screen->Width() - 3, m_screen->Height() - 3))
            << "the page does not fill the screen";
    }
    std::string Artifact(const std::string& name) const {
        std::filesystem::create_directories(v7test::ArtifactDir("sorbity"));
        return v7test::ArtifactDir("sorbity") + "/" + name;
    }

    static inline v7test::XScreen* s_screen = nullptr;
    static inline std::string s_strScreenError;
    v7test::XScreen* m_screen = nullptr;
    v7test::TempDir m_folder;
    ViewerProcess m_viewer;
    std::string m_strTrace;
};

TEST_F(ViewerProgram, CopyNamedAfterThePageShowsItMaximised) {
    WritePage(Folder() + "/lecture.htm", "Lecture page");
    for (const std::string name : {"lecture", "lecture.exe"}) {
        SCOPED_TRACE(name);
        const std::string window = Show(Install(name), {}, "lecture.htm", "Lecture page");
        ASSERT_FALSE(window.empty());
        WindowGeometry geometry;
        ExpectMaximisedWithCaption(window, geometry);
        // On the taskbar, with the program's own 32 x 32 icon.
        EXPECT_EQ(m_screen->State(window).find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
        EXPECT_NE(m_screen->Run("xprop -id " + window + " _NET_WM_ICON").find("Icon (32 x 32)"),
                  std::string::npos)
            << "no icon";
        m_viewer.Kill();
    }
}

TEST_F(ViewerProgram, ShowsThePageNamedOnTheCommandLine) {
    const std::string program = Install("Sorbity");
    WritePage(Folder() + "/a.htm", "Program folder a");
    WritePage(Folder() + "/my talk #1.htm", "Talk one");
    const std::string elsewhere = WritePage(m_folder.Path() + "/elsewhere/b.htm", "Elsewhere b");
    // A relative name with a folder part is not looked for from the working folder.
    const std::string work = m_folder.Path() + "/work";
    WritePage(work + "/pages/a.htm", "Working folder a");

    struct Case {
        std::vector<std::string> args;
        std::string windowTitle;
        std::string documentTitle;
    };
    const Case cases[] = {
        {{"pages/a.htm"}, "a.htm", "Program folder a"},
        {{elsewhere}, "b.htm", "Elsewhere b"},
        {{"my talk #1.htm"}, "my talk #1.htm", "Talk one"},
        {{"-x", "--y", "a.htm", "b.htm"}, "a.htm", "Program folder a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_FALSE(Show(program, c.args, c.windowTitle, c.documentTitle, work).empty());
        m_viewer.Kill();
    }
}

TEST_F(ViewerProgram, EndsAtOnceWithoutWindowWhenThereIsNoPage) {
    const std::string program = Install("lecture");
    std::filesystem::create_directories(Folder() + "/folder.htm");
    std::filesystem::create_directories(Folder() +
                                        "/lecture.htm");  // the page of its own name is a folder
    const std::vector<std::string> cases[] = {
        {"gone.htm"}, {"folder.htm"}, {Folder() + "/folder.htm"}, {}};
    for (const auto& args : cases) {
        // Without a display as well: the page is decided before the toolkit
        // starts, so all that the program does first is load its libraries.
        for (const std::string& display : {m_screen->Display(), std::string()}) {
            SCOPED_TRACE((args.empty() ? "no argument" : args.front()) + " on display \"" +
                         display + "\"");
            std::error_code ec;
            std::filesystem::remove(m_strTrace, ec);
            std::string error;
            ASSERT_TRUE(m_viewer.Start(display, program, args, {}, m_strTrace, error)) << error;
            const auto started = std::chrono::steady_clock::now();
            int status = 0;
            ASSERT_TRUE(m_viewer.WaitForExit(kChangeMs, status));
            // A fraction of a second on an idle machine (loading the web
            // engine's libraries is most of it); wide for a loaded one.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
            const std::string said = v7test::ReadFileText(m_strTrace);
            EXPECT_NE(said.find("no page to show"), std::string::npos) << said;
            EXPECT_EQ(said.find("GTK"), std::string::npos) << said;
            EXPECT_TRUE(m_screen->Stacking().empty()) << "a window was shown";
        }
    }
}

TEST_F(ViewerProgram, F11AndEscapeSwitchFullScreenAndBack) {
    WritePage(Folder() + "/lecture.htm", "Lecture page");
    const std::string window = Show(Install("lecture"), {}, "lecture.htm", "Lecture page");
    ASSERT_FALSE(window.empty());
    WindowGeometry normal;
    ExpectMaximisedWithCaption(window, normal);
    EXPECT_TRUE(m_screen->Screenshot(Artifact("before-f11.png")));

    // Escape outside full screen changes nothing: had it closed the window or
    // switched, the F11 after it would not end in full screen.
    m_screen->Key(window, "Escape");
    m_screen->Key(window, "F11");
    ExpectFullScreen(window);
    EXPECT_TRUE(m_viewer.Running());
    EXPECT_TRUE(m_screen->Screenshot(Artifact("after-f11.png")));

    m_screen->Key(window, "F11");
    WindowGeometry back;
    ExpectMaximisedWithCaption(window, back);
    EXPECT_TRUE(WaitForGeometry(window, normal)) << "not the placement saved on entering";

    m_screen->Key(window, "F11");
    ExpectFullScreen(window);
    m_screen->Key(window, "Escape");
    ExpectMaximisedWithCaption(window, back);
    EXPECT_TRUE(WaitForGeometry(window, normal));

    // A further Escape does nothing: the next F11 enters full screen again.
    m_screen->Key(window, "Escape");
    m_screen->Key(window, "F11");
    ExpectFullScreen(window);
    m_screen->Key(window, "Escape");
    ExpectMaximisedWithCaption(window, back);

    // Closing the window ends the program.
    m_screen->Key(window, "alt+F4");
    int status = 0;
    ASSERT_TRUE(m_viewer.WaitForExit(kChangeMs, status))
        << "the program goes on without its window";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << v7test::ReadFileText(m_strTrace);
}

TEST_F(ViewerProgram, AnotherWindowRisesAboveTheViewerAfterFullScreen) {
    WritePage(Folder() + "/lecture.htm", "Lecture page");
    const std::string window = Show(Install("lecture"), {}, "lecture.htm", "Lecture page");
    ASSERT_FALSE(window.empty());
    m_screen->Key(window, "F11");
    ExpectFullScreen(window);
    m_screen->Key(window, "F11");
    WindowGeometry normal;
    ExpectMaximisedWithCaption(window, normal);

    v7test::ChildProcess other;
    std::string error;
    ASSERT_TRUE(other.Start({"xmessage", "-title", "Another window", "another window"},
                            {"DISPLAY=" + m_screen->Display()}, "/dev/null", error))
        << error;
    std::string otherWindow;
    ASSERT_TRUE(WaitFor(
        [&] { return !(otherWindow = m_screen->FindWindow("Another window")).empty(); }, kStartMs));
    m_screen->Run("xdotool windowactivate --sync " + otherWindow + " windowraise " + otherWindow);
    EXPECT_TRUE(WaitFor([&] { return m_screen->IsAbove(otherWindow, window); }, kChangeMs))
        << "the viewer stays above the other window";
    EXPECT_EQ(m_screen->State(window).find("_NET_WM_STATE_ABOVE"), std::string::npos)
        << m_screen->State(window);
}

// A page that leaves for another host (by script, and by a new window) stays
// where it is; the other addresses go to the desktop's browser, a stand-in
// xdg-open in the program folder (the viewer never looks in PATH).
TEST_F(ViewerProgram, APageThatNavigatesToAnotherHostStaysOnItsPage) {
    const std::string program = Install("Sorbity");
    const std::string opened = m_folder.Path() + "/opened.txt";
    const std::string opener = Folder() + "/xdg-open";
    m_folder.Write("published/xdg-open",
                   "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" + opened + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    m_folder.Write(
        "published/leaving.htm",
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<script>document.title = \"Leaving page\";\n"
        "setTimeout(function () { location.href = \"http://other.invalid:8080/elsewhere\"; }, 300);\n"
        "setTimeout(function () { location.href = \"ftp://files.invalid/x\"; }, 700);\n"
        "</script>\n</head><body style=\"margin: 0; background: " +
            std::string(kPageColour) +
            "\"><a href=\"https://popup.invalid/p\" target=\"_blank\" "
            "style=\"display: block; width: 100vw; height: 100vh\"></a></body></html>\n");
    const std::string window = Show(program, {"leaving.htm"}, "leaving.htm", "Leaving page");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(WaitForTraceLine(m_viewer.TracePath(),
                                 "Sorbity: refused to go to ftp://files.invalid/x", kChangeMs))
        << v7test::ReadFileText(m_viewer.TracePath());
    // A new window needs a click (the engine blocks one a script asks for alone).
    WindowGeometry middle;
    ASSERT_TRUE(m_screen->Geometry(window, middle));
    m_screen->Run("xdotool mousemove " + std::to_string(middle.x + middle.width / 2) + " " +
                  std::to_string(middle.y + middle.height / 2) + " click 1");
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::string text = v7test::ReadFileText(opened);
            return text.find("http://other.invalid:8080/elsewhere\n") != std::string::npos &&
                   text.find("https://popup.invalid/p\n") != std::string::npos;
        },
        kChangeMs))
        << v7test::ReadFileText(opened);
    EXPECT_EQ(v7test::ReadFileText(opened).find("ftp:"), std::string::npos)
        << "only web addresses go to the browser";
    WindowGeometry geometry;
    ASSERT_TRUE(m_screen->Geometry(window, geometry));
    EXPECT_TRUE(ShowsPageAt(geometry.x + geometry.width / 2, geometry.y + geometry.height / 2))
        << "the page was left";
    EXPECT_TRUE(m_screen->Screenshot(Artifact("navigation-refused.png")));
    const std::string said = v7test::ReadFileText(m_viewer.TracePath());
    EXPECT_EQ(said.find("loaded http"), std::string::npos) << said;
    EXPECT_EQ(m_screen->Stacking().size(), 1u) << "a second window was opened";
}

}  // namespace
}  // namespace sorbity_test
