// The sample recording published into a folder with the built viewer and the shipped
// template, then shown as a user meets it: the folder's viewer started as the shell starts
// it on a screen of the test's own, where the launcher page sends it on to default.htm,
// which reads info.xml and lists the chapters; and the viewer's window in the test process
// on the program's own screen, without a GPU or a sound card (software drawing, a sound
// server of the test's own with a null sink), where a click on the first chapter plays it:
// the page's video runs past its first second and shows a picture (pictures in
// build/test/artifacts/player_local_publishing).

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/webview.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "device_test_support.h"
#include "document/pl7_info_profile.h"
#include "player_test_support.h"
#include "publishing/local_folder_publisher.h"
#include "sorbity_dlg.h"
#include "test_paths.h"
#include "v7_common/program_dir.h"
#include "viewer_process.h"
#include "window_grab.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

namespace fs = std::filesystem;

v7test::XScreen* g_screen = nullptr;

// The screen, the sound server, a home folder and the toolkit of the window cases. The web engine
// starts its processes with this environment: no compositing (nothing of a GPU under Xvfb) and
// PULSE_SERVER on the null sink.
class ViewerEnvironment : public v7test::WxTestAppEnvironment {
public:
    ViewerEnvironment() : WxTestAppEnvironment({"player_local_publishing_viewer_tests", true}) {}
    void SetUp() override {
        std::string error;
        m_screen = std::make_unique<v7test::XScreen>();
        ASSERT_TRUE(m_screen->Start(error)) << error;
        g_screen = m_screen.get();
        ::setenv("DISPLAY", m_screen->Display().c_str(), 1);
        ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        m_sound = std::make_unique<v7test::PulseTestServer>();
        ASSERT_TRUE(m_sound->Running()) << m_sound->Error();
        WxTestAppEnvironment::SetUp();
    }
    void TearDown() override {
        WxTestAppEnvironment::TearDown();
        m_sound.reset();
        g_screen = nullptr;
        m_screen.reset();
    }

private:
    std::unique_ptr<v7test::XScreen> m_screen;
    std::unique_ptr<v7test::PulseTestServer> m_sound;
};
[[maybe_unused]] const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ViewerEnvironment);

// The sample recording unpacked into a work folder and published from there into
// `target` as "lecture.htm" by the player's local publisher, with the program folder of
// this build.
void PublishSample(const fs::path& root, const fs::path& target) {
    const fs::path work = root / "work";
    fs::create_directories(work);
    fs::create_directories(target);
    ASSERT_EQ(player_test::RunCommand("unzip -q '" + std::string(V7_SAMPLE_RECORDING) + "' -d '" +
                                      work.string() + "'")
                  .nStatus,
              0);
    player::PL7InfoProfile document;
    document.SetWorkDir(wxString::FromUTF8(work.string()));
    ASSERT_TRUE(document.Load(wxString::FromUTF8((work / "info.xml").string())));
    v7::common::SetProgramDir(v7test::ProgramDir());
    player::PublishToLocal publisher;
    publisher.SetDocument(&document);
    publisher.SetMessageFunction([](const wxString&, const wxString&) {});
    const bool published = publisher.Publish({{"", "media/c1_left.mp4"}, {"", "media/c2_1.mp4"}},
                                             wxString::FromUTF8(target.string()), "lecture.htm");
    v7::common::SetProgramDir(std::string());
    ASSERT_TRUE(published);
}

TEST(PublishedFolderTest, TheViewerShowsTheChaptersOfTheSampleRecording) {
    v7test::XScreen screen;
    std::string error;
    ASSERT_TRUE(screen.Start(error)) << error;

    player_test::TempFolder root;
    const fs::path target = root.Path() / "published";
    ASSERT_NO_FATAL_FAILURE(PublishSample(root.Path(), target));

    sorbity_test::ViewerProcess viewer;
    const std::string output = (root.Path() / "output.txt").string();
    ASSERT_TRUE(viewer.Start(screen.Display(), "./lecture.exe", {}, target.string(), output, error))
        << error;
    // The launcher page, then default.htm, which names itself after the recording's
    // title once it has read info.xml.
    const std::string& trace = viewer.TracePath();
    EXPECT_TRUE(sorbity_test::WaitForTraceLine(trace, "lecture_files/default.htm", 60000))
        << player_test::ReadFile(trace) << player_test::ReadFile(output);
    EXPECT_TRUE(sorbity_test::WaitForTraceLine(trace, "page titled \"Sample recording\"", 60000))
        << player_test::ReadFile(trace) << player_test::ReadFile(output);
    const std::string pictures = v7test::ArtifactDir("player_local_publishing");
    fs::create_directories(pictures);
    // The list is drawn a moment after the title changes.
    (void)screen.Run("sleep 1");
    EXPECT_TRUE(screen.Screenshot(pictures + "/viewer_chapters.png"));
    viewer.Kill();
}

// A rectangle of the page, in the web view's pixels (the page is not zoomed).
struct PageBox {
    int x = 0, y = 0, width = 0, height = 0;
};

class PublishedPageTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_dialog) m_dialog->Destroy();
        v7test::RunEvents(100);
    }

    // The page's answer to a script, or "" when it gives none.
    std::string Ask(const std::string& script) {
        wxString result;
        if (!m_dialog->GetBrowser()->RunScript(wxString::FromUTF8(script), &result))
            return std::string();
        return result.utf8_string();
    }
    // The box of the first element a selector finds.
    bool BoxOf(const std::string& selector, PageBox& box) {
        std::istringstream numbers(
            Ask("(function () { var r = document.querySelector('" + selector +
                "').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]"
                ".map(Math.round).join(' '); })()"));
        return static_cast<bool>(numbers >> box.x >> box.y >> box.width >> box.height) &&
               box.width > 0 && box.height > 0;
    }
    // What the page's video element says of itself, for a failure's message.
    std::string VideoState() {
        return Ask(
            "(function () { var v = document.getElementById('video'); return 'src ' + v.currentSrc + ', time ' + "
            "v.currentTime + ', paused ' + v.paused + ', ready state ' + v.readyState + ', network state ' + "
            "v.networkState + ', size ' + v.videoWidth + 'x' + v.videoHeight + ', error ' + "
            "(v.error ? v.error.code + ' ' + v.error.message : 'none'); })()");
    }

    CSorbityDlg* m_dialog = nullptr;
};

// The share of the pixels in the middle half of a box (away from the controls the engine
// draws over a video's foot) that are not black.
double LitShare(const v7test::ScreenGrab& grab, const PageBox& box) {
    int lit = 0, all = 0;
    for (int y = box.y + box.height / 4; y < box.y + box.height * 3 / 4 && y < grab.height; ++y)
        for (int x = box.x + box.width / 4; x < box.x + box.width * 3 / 4 && x < grab.width; ++x) {
            const uint8_t* pixel = grab.At(x, y);
            ++all;
            if (pixel[0] > 40 || pixel[1] > 40 || pixel[2] > 40) ++lit;
        }
    return all ? static_cast<double>(lit) / all : 0.0;
}

TEST_F(PublishedPageTest, AClickOnTheFirstChapterPlaysItsVideo) {
    player_test::TempFolder root;
    const fs::path target = root.Path() / "published";
    ASSERT_NO_FATAL_FAILURE(PublishSample(root.Path(), target));

    // The launcher page, as the published viewer shows it.
    m_dialog = new CSorbityDlg(wxString::FromUTF8((target / "lecture.htm").string()));
    ASSERT_NE(m_dialog->GetBrowser(), nullptr);
    m_dialog->Start();
    wxWebView* page = m_dialog->GetBrowser();
    ASSERT_TRUE(
        v7test::RunUntil([&] { return page->GetCurrentTitle() == "Sample recording"; }, 60000))
        << "the page is titled \"" << page->GetCurrentTitle() << "\" at " << page->GetCurrentURL();
    // The window maximised and the page laid out in it: the entry stays where it is.
    ASSERT_TRUE(v7test::RunUntil([&] { return m_dialog->IsMaximized(); }))
        << "the window is not maximised";
    PageBox chapter, video;
    ASSERT_TRUE(v7test::RunUntil(
        [&] {
            PageBox before;
            if (!BoxOf("#list li", before)) return false;
            v7test::RunEvents(300);
            return BoxOf("#list li", chapter) && chapter.x == before.x && chapter.y == before.y &&
                   page->GetSize() == m_dialog->GetClientSize();
        },
        20000))
        << "no chapter listed where it stays";
    ASSERT_TRUE(BoxOf("#video", video));

    // A click in the middle of the first chapter's entry, through the X server.
    const wxPoint origin = page->GetScreenPosition();
    (void)g_screen->Run("xdotool mousemove " +
                        std::to_string(origin.x + chapter.x + chapter.width / 2) + " " +
                        std::to_string(origin.y + chapter.y + chapter.height / 2) + " click 1");
    double played = 0;
    bool failed = false;
    auto asked = std::chrono::steady_clock::time_point();
    (void)v7test::RunUntil(
        [&] {
            // Asked four times a second: each question runs the engine's loop until it answers.
            if (std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(250))
                return false;
            asked = std::chrono::steady_clock::now();
            std::istringstream answer(Ask(
                "(function () { var v = document.getElementById('video'); return v.currentTime + ' ' + "
                "(v.error ? 1 : 0); })()"));
            int error = 0;
            if (answer >> played >> error) failed = error != 0;
            return played > 1.0 || failed;
        },
        120000);
    const std::string state = VideoState();
    const std::string pictures = v7test::ArtifactDir("player_local_publishing");
    fs::create_directories(pictures);
    const v7test::ScreenGrab grab = v7test::GrabWindow(page);
    ASSERT_GT(grab.width, 0);
    EXPECT_TRUE(
        v7test::SaveRgbPng(grab.rgb, grab.width, grab.height, pictures + "/viewer_playing.png"));
    ASSERT_GT(played, 1.0) << "the video stayed at " << played << " s: " << state;
    EXPECT_EQ(Ask("String(document.getElementById('video').paused)"), "false") << state;
    // The sample's test pattern fills the picture with colours; a video that does not draw
    // leaves the element's black background.
    EXPECT_GT(LitShare(grab, video), 0.5)
        << "the video area is black (viewer_playing.png): " << state;
}

}  // namespace
