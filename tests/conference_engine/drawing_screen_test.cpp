// The engine draws into the windows a client hands it, on a private X screen:
// a participant's camera with the name burnt in and a picture that moves, the
// local preview, the shared screen and the second video, sixteen cameras at
// once, a camera that goes on past its first key interval, and nothing more
// once a window is taken back. What the screen shows is read back from the X
// server, and the texts by OCR (tesseract).

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include "engine_fixture.h"
#include "test_paths.h"
#include "window_grab.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

const auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager(1280, 1024)));
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"conference_engine_drawing_tests"}));

// The X window of a panel, as the client hands one over.
void* NativeWindowOf(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
#ifdef GDK_WINDOWING_X11
    if (gdkWindow != nullptr && gdk_window_ensure_native(gdkWindow))
        return reinterpret_cast<void*>(static_cast<uintptr_t>(gdk_x11_window_get_xid(gdkWindow)));
#endif
    return nullptr;
}

// A grab's brightness: its mean, its spread (standard deviation) and the share
// of its pixels that are black.
struct Brightness {
    double mean = 0;
    double spread = 0;
    double blackShare = 0;
};
Brightness BrightnessOf(const v7test::ScreenGrab& grab) {
    Brightness result;
    const size_t pixels = grab.rgb.size() / 3;
    if (pixels == 0) return result;
    double sum = 0, squares = 0;
    size_t black = 0;
    for (size_t i = 0; i + 2 < grab.rgb.size(); i += 3) {
        const double luma = 0.3 * grab.rgb[i] + 0.59 * grab.rgb[i + 1] + 0.11 * grab.rgb[i + 2];
        sum += luma;
        squares += luma * luma;
        if (grab.rgb[i] + grab.rgb[i + 1] + grab.rgb[i + 2] == 0) ++black;
    }
    const double count = static_cast<double>(pixels);
    result.mean = sum / count;
    result.spread = std::sqrt(std::max(0.0, squares / count - result.mean * result.mean));
    result.blackShare = static_cast<double>(black) / count;
    return result;
}

// Whether a grab shows a picture rather than a window's plain background: the
// spread of its brightness (an unpainted panel is one colour, black or grey).
bool ShowsAPicture(const v7test::ScreenGrab& grab) {
    return !grab.rgb.empty() && BrightnessOf(grab).spread > 20.0;
}

// What the screen shows of a panel, for a failure's message: its brightness,
// how much of it is black, and the windows shown inside it.
std::string Described(wxWindow* panel) {
    const v7test::ScreenGrab grab = v7test::GrabWindow(panel);
    const Brightness brightness = BrightnessOf(grab);
    std::string text = "the screen shows " + std::to_string(grab.width) + " x " +
                       std::to_string(grab.height) + " pixels there, mean brightness " +
                       std::to_string(static_cast<int>(brightness.mean)) + ", spread " +
                       std::to_string(static_cast<int>(brightness.spread)) + ", " +
                       std::to_string(static_cast<int>(100.0 * brightness.blackShare)) + " % black";
#ifdef GDK_WINDOWING_X11
    auto* widget = static_cast<GtkWidget*>(panel->GetHandle());
    GdkWindow* gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (gdkWindow != nullptr && gdk_window_has_native(gdkWindow)) {
        Display* display = XOpenDisplay(nullptr);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        int mapped = 0;
        if (display != nullptr && XQueryTree(display, gdk_x11_window_get_xid(gdkWindow), &root,
                                             &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    ++mapped;
            }
            if (children != nullptr) XFree(children);
        }
        if (display != nullptr) XCloseDisplay(display);
        text += "; " + std::to_string(mapped) + " of its " + std::to_string(count) +
                " child windows shown";
    }
#endif
    return text;
}

// The pixels that differ between two grabs of the same size.
size_t ChangedPixels(const v7test::ScreenGrab& a, const v7test::ScreenGrab& b) {
    if (a.rgb.size() != b.rgb.size()) return 0;
    size_t changed = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        if (std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                std::abs(a.rgb[i + 2] - b.rgb[i + 2]) >
            30)
            ++changed;
    return changed;
}

// What tesseract reads in a grab (saved beside the test's other pictures).
std::string ReadText(const v7test::ScreenGrab& grab, const std::string& name) {
    const std::string dir = v7test::ArtifactDir("conference_engine_drawing");
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/" + name + ".png";
    if (!v7test::SaveRgbPng(grab.rgb, grab.width, grab.height, png)) return {};
    const std::string command = "timeout 60 tesseract '" + png + "' stdout 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr) text += buffer;
        pclose(pipe);
    }
    return text;
}

// Whether OCR reads `text` in the window within a few pictures of it, as a
// person reads a name in a moving picture: tesseract now and then finds no line
// at all in one clearly readable picture (2 of 40 in a row of a camera's). What
// was read last, when not, goes to `read`.
bool ReadsWithin(wxWindow* window, const std::string& name, const std::string& text,
                 std::string* read) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) v7test::RunEvents(150);
        *read = ReadText(v7test::GrabWindow(window), name);
        if (read->find(text) != std::string::npos) return true;
    }
    return false;
}

class DrawingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "engine windows", wxPoint(0, 0), wxDefaultSize,
                              wxBORDER_NONE);
        m_frame->SetClientSize(1280, 1000);
        m_frame->Show();
        ASSERT_TRUE(v7test::RunUntil([&] { return m_frame->IsShownOnScreen(); }));
        Enter();
    }
    void TearDown() override {
        EngineTest::TearDown();
        m_frame->Destroy();
        v7test::RunEvents(50);
    }

    // A black panel of the frame at (x, y), shown on the screen.
    wxPanel* Panel(int x, int y, int width, int height) {
        auto* panel = new wxPanel(m_frame, wxID_ANY, wxPoint(x, y), wxSize(width, height));
        panel->SetBackgroundColour(*wxBLACK);
        EXPECT_TRUE(v7test::RunUntil([&] { return panel->IsShownOnScreen(); }));
        return panel;
    }

    // Waits until the panel shows a picture, then until the picture moves (the
    // shared desktop's pointer alone, scaled to the panel, covers a few dozen pixels).
    void ExpectMovingPicture(wxPanel* panel, const std::string& what) {
        v7test::ScreenGrab first;
        ASSERT_TRUE(v7test::RunUntil([&] {
            first = v7test::GrabWindow(panel);
            return ShowsAPicture(first);
        })) << what
            << " shows no picture";
        EXPECT_TRUE(v7test::RunUntil([&] {
            const v7test::ScreenGrab next = v7test::GrabWindow(panel);
            return ShowsAPicture(next) && ChangedPixels(first, next) >= 20;
        })) << what
            << " does not move";
    }

    size_t RefusedDraws() { return m_engine->Journal().Events("DrawRefused").size(); }

    wxFrame* m_frame = nullptr;
};

TEST_F(DrawingTest, ACameraShowsItsOwnersNameInAMovingPictureUntilItsWindowIsTakenBack) {
    ASSERT_TRUE(m_engine->Join(5, "Ada Lindqvist"));
    ASSERT_TRUE(m_engine->Camera(5, true));
    wxPanel* cell = Panel(0, 0, 640, 480);
    void* window = NativeWindowOf(cell);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(m_media->BindRender(5, 0, window));
    ExpectMovingPicture(cell, "Ada's camera");
    std::string read;
    EXPECT_TRUE(ReadsWithin(cell, "camera", "Ada Lindqvist", &read)) << read;
    // Its rate comes once a second; the picture went through the codec.
    ASSERT_TRUE(v7test::RunUntil([&] { return m_receiver.Count("OnVideoBps") >= 2; }));
    EXPECT_GT(m_receiver.Named("OnVideoBps").back().values.at(2), 0);

    // Taken back, the window shows the picture no more and may go at once.
    ASSERT_TRUE(m_media->BindRender(5, 0, nullptr));
    EXPECT_TRUE(v7test::RunUntil([&] { return !ShowsAPicture(v7test::GrabWindow(cell)); }))
        << Described(cell);
    cell->Destroy();
    v7test::RunEvents(300);
    EXPECT_EQ(RefusedDraws(), 0u);
}

TEST_F(DrawingTest, ACameraGoesOnPastItsFirstKeyIntervalWithItsName) {
    ASSERT_TRUE(m_engine->Join(6, "Bruno Keller"));
    ASSERT_TRUE(m_engine->Camera(6, true));
    wxPanel* cell = Panel(0, 0, 640, 480);
    ASSERT_TRUE(m_media->BindRender(6, 0, NativeWindowOf(cell)));
    // A rate a second: past three of them the camera plays its coded pictures
    // again from its first key frame, and they are decoded and drawn as before.
    ASSERT_TRUE(v7test::RunUntil([&] { return m_receiver.Count("OnVideoBps") >= 3; }, 60000));
    ExpectMovingPicture(cell, "Bruno's camera after its first key interval");
    std::string read;
    EXPECT_TRUE(ReadsWithin(cell, "camera_again", "Bruno Keller", &read)) << read;
    ASSERT_TRUE(v7test::RunUntil([&] { return m_receiver.Count("OnVideoBps") >= 4; }, 60000));
    for (const auto& rate : m_receiver.Named("OnVideoBps")) EXPECT_GT(rate.values.at(2), 0);
    EXPECT_EQ(RefusedDraws(), 0u);
}

TEST_F(DrawingTest, ThePreviewTheShareAndTheSecondVideoAreDrawnWhereTheClientAsks) {
    ASSERT_TRUE(m_engine->Join(2, "Ada Lindqvist"));
    IScreenShareObject* viewer = nullptr;
    ASSERT_GE(m_controller->GetScreenShareObject(&viewer, 1), 0);
    struct Case {
        const char* what;
        std::function<void(void*)> handOver;
        const char* text;  // what OCR reads in it
    };
    const std::vector<Case> cases = {
        {"preview", [&](void* w) { ASSERT_TRUE(m_media->SetPreviewWindow(0, w)); }, "Local User"},
        {"share",
         [&](void* w) {
             ASSERT_TRUE(m_engine->Share(2, true));
             ScreenShareStruct share{};
             ASSERT_TRUE(viewer->StartViewer(w, &share, 0));
         },
         "Quarterly Report"},
        {"second video",
         [&](void* w) {
             ASSERT_TRUE(m_engine->SecondVideo(2, true));
             ASSERT_GE(m_controller->OpenSecondVideoRender(0, w), 0);
         },
         "Second video of Ada"},
    };
    std::vector<wxPanel*> panels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panels.push_back(Panel(static_cast<int>(panels.size()) * 430, 0, 420, 320));
        c.handOver(NativeWindowOf(panels.back()));
        ExpectMovingPicture(panels.back(), c.what);
        std::string read;
        EXPECT_TRUE(ReadsWithin(panels.back(), c.what, c.text, &read)) << read;
    }
    EXPECT_EQ(RefusedDraws(), 0u);
    // The share's end takes its picture away; the preview goes with the devices.
    ASSERT_TRUE(m_engine->Share(2, false));
    EXPECT_TRUE(v7test::RunUntil([&] { return !ShowsAPicture(v7test::GrabWindow(panels[1])); }))
        << Described(panels[1]);
    EXPECT_TRUE(ShowsAPicture(v7test::GrabWindow(panels[0]))) << Described(panels[0]);
    EXPECT_EQ(m_media->Shutdown(), 0);
    EXPECT_TRUE(v7test::RunUntil([&] { return !ShowsAPicture(v7test::GrabWindow(panels[0])); }))
        << Described(panels[0]);
}

TEST_F(DrawingTest, SixteenCamerasAreDrawnAtOnceWithoutARendererRefused) {
    std::vector<wxPanel*> cells;
    for (int i = 0; i < 16; ++i) {
        const auto id = static_cast<uint16_t>(200 + i);
        ASSERT_TRUE(m_engine->Join(id, "Guest " + std::to_string(id)));
        ASSERT_TRUE(m_engine->Camera(id, true));
        cells.push_back(Panel(i % 4 * 320, i / 4 * 240, 318, 238));
        ASSERT_TRUE(m_media->BindRender(id, 0, NativeWindowOf(cells.back())));
    }
    for (int i = 0; i < 16; ++i)
        ExpectMovingPicture(cells[static_cast<size_t>(i)], "camera " + std::to_string(i));
    EXPECT_EQ(RefusedDraws(), 0u);
    // A participant who leaves is no longer drawn; the others go on.
    ASSERT_TRUE(m_engine->Leave(200));
    EXPECT_TRUE(v7test::RunUntil([&] { return !ShowsAPicture(v7test::GrabWindow(cells[0])); }))
        << Described(cells[0]);
    ExpectMovingPicture(cells[15], "the last camera after the first left");
}

}  // namespace
