// Renderers drawing on a private X screen: each back end shows a colour-bar
// picture with caption and level bar in a host window, measured in a grab of
// the screen; and the render manager's pool and CreateVideoRender's fall-backs.
// Run once more on a screen without GLX (V7_RENDER_NO_GLX=1), where only cairo
// renderers can be had.

#include <dirent.h>
#include <gtest/gtest.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "media/picture/picture_format.h"
#include "media/render/render_cairo.h"
#include "media/render/render_environment.h"
#include "media/render/render_gl.h"
#include "media/render/video_render_factory.h"
#include "media/render/video_render_imp.h"
#include "media/render/video_render_manager.h"
#include "picture_signal.h"
#include "test_paths.h"
#include "window_grab.h"
#include "wx_test_app.h"
#include "x_screen.h"

using namespace v7::media;
using v7test::Bytes;

namespace {

bool NoGlx() { return std::getenv("V7_RENDER_NO_GLX") != nullptr; }

v7test::XScreenOptions ScreenOptions() {
    v7test::XScreenOptions options = v7test::ScreenWithoutWindowManager(1280, 1024);
    options.withoutOpenGl = NoGlx();
    return options;
}

const auto* const g_screen =
    ::testing::AddGlobalTestEnvironment(new v7test::XScreenEnvironment(ScreenOptions()));
const auto* const g_app = ::testing::AddGlobalTestEnvironment(
    new v7test::WxTestAppEnvironment({"media_render_screen_tests"}));

// The process's threads, less GLib's pool threads, which come and go on their own.
// How often the process's threads have gone to sleep so far (their voluntary switches).
long SleepCount() {
    long count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                    count += std::atol(line.c_str() + 24);
            }
        }
        closedir(dir);
    }
    return count;
}

int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            count += name.rfind("pool-", 0) != 0;
        }
        closedir(dir);
    }
    return count;
}

// Lets the event loop run until `ready` holds or `ms` have passed.
template <typename Ready>
// The bound is the window tests' own: far more than an idle machine needs, so that a wait that
// succeeds costs no more than the state takes, even on a machine loaded to twice its cores.
bool PumpUntil(Ready ready, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (ready()) return true;
        v7test::RunEvents(10);
    }
    return ready();
}

using Grab = v7test::ScreenGrab;
using v7test::GrabWindow;

void SavePng(const Grab& grab, const std::string& name) {
    const std::string dir = v7test::ArtifactDir("media_render");
    std::filesystem::create_directories(dir);
    v7test::SaveRgbPng(grab.rgb, grab.width, grab.height, dir + "/" + name);
}

bool Near(const uint8_t* pixel, int r, int g, int b, int tolerance = 3) {
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}

// The colour bars as I420, top-down.
Bytes ColourBarsI420(int w, int h) {
    return v7test::FfmpegConvert(v7test::ColourBarsRgb(w, h), {0, "rgb24", w, h},
                                 {{1, "", w, h}})[0];
}

// The PSNR of the picture rectangle (100, 0, 900, 600) of a grab against the
// source scaled by ffmpeg, away from the caption and the level bar.
double PicturePsnrOf(const Grab& grab, const Bytes& reference) {
    Bytes ours, theirs;
    for (int y = 0; y < 540; ++y) {
        for (int x = 10; x < 800; ++x) {
            const uint8_t* p = grab.At(100 + x, y);
            ours.insert(ours.end(), p, p + 3);
            const uint8_t* q = &reference[(size_t(y) * 800 + x) * 3];
            theirs.insert(theirs.end(), q, q + 3);
        }
    }
    return v7test::PicturePsnr(theirs, ours);
}

class RenderScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetRenderClock([this] { return m_nNow.load(); });
        m_host = new wxFrame(nullptr, wxID_ANY, "render host", wxPoint(0, 0), wxDefaultSize,
                             wxBORDER_NONE);
        m_host->SetClientSize(1000, 600);
        m_host->Show();
        ASSERT_TRUE(PumpUntil([&] { return m_host->IsShownOnScreen(); }, v7test::kWindowStateMs));
    }
    // Two draws after `ask` asked for one, the first of which may have begun before it. It asks
    // again at every step: on a busy machine whatever asked for draws before it (the host's
    // size, its hand-over) may all have been drawn already, and the test's clock stands still,
    // so no draw of the renderer's own comes.
    static bool DrawnTwiceMore(CVideoRenderImp* renderer, const std::function<void()>& ask) {
        const int drawn = renderer->DrawCount();
        return PumpUntil(
            [&] {
                ask();
                return renderer->DrawCount() > drawn + 1;
            },
            v7test::kWindowStateMs);
    }
    void TearDown() override {
        m_host->Destroy();
        v7test::RunEvents(50);
        SetRenderClock(nullptr);
    }
    // The process's thread sleeps over one second while `manager` (started where it
    // was not yet) holds its whole pool free and nothing is shown.
    static void CountIdleSleepsInASecond(CVideoRenderManagerImp* manager, long* sleeps) {
        if (manager->State() == CVideoRenderManagerImp::kCreated) {
            ASSERT_TRUE(manager->Start());
        }
        ASSERT_TRUE(PumpUntil([&] { return manager->FreeCount() == manager->PoolSize(); },
                              v7test::kWindowStateMs));
        const long before = SleepCount();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        *sleeps = SleepCount() - before;
    }

    // The renderers' clock: read by their drawing threads while a test moves it on.
    std::atomic<int64_t> m_nNow{100000};
    wxFrame* m_host = nullptr;
};

}  // namespace

// Types 5, 1, 2 and 4 draw the picture scaled into (100, 0, 900, 600) of a
// 1000 × 600 host, black bars beside it, the caption box and the three bar colours.
TEST_F(RenderScreenTest, EachBackEndShowsPictureCaptionAndLevelBar) {
    if (NoGlx()) GTEST_SKIP() << "drawn on the screen with GLX";
    const Bytes picture = ColourBarsI420(640, 480);
    ASSERT_EQ(picture.size(), size_t(640 * 480 * 3 / 2));
    const Bytes reference = v7test::FfmpegConvert(
        v7test::ColourBarsRgb(640, 480), {0, "rgb24", 640, 480}, {{0, "rgb24", 800, 600}})[0];
    ASSERT_FALSE(reference.empty());
    const uint8_t white[3] = {255, 255, 255};
    const uint8_t blue[3] = {0, 0, 255};
    for (int type : {5, 1, 2, 4}) {
        SCOPED_TRACE(type);
        auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(type));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->RenderType(), type);
        ASSERT_TRUE(renderer->SetFormat(kPictureI420, 640, 480));
        ASSERT_TRUE(renderer->SetHostWindow(m_host));
        ASSERT_TRUE(renderer->SetCaption(true, "Pellinord7", false, white, blue, 1));
        renderer->SetLevel(100);
        ASSERT_TRUE(renderer->SetFrame(picture.data(), int(picture.size())));
        ASSERT_TRUE(PumpUntil(
            [&] { return renderer->GetHostWindow() == m_host && !renderer->HostChangePending(); },
            v7test::kWindowStateMs));
        ASSERT_TRUE(DrawnTwiceMore(renderer, [&] { renderer->SetLevel(100); }));
        // The last draw reaches the screen when the GUI thread presents it, which on a busy
        // machine may take longer than a few events: the grab is taken once the picture shows.
        Grab grab;
        (void)PumpUntil(
            [&] {
                grab = GrabWindow(m_host);
                return grab.width == 1000 && PicturePsnrOf(grab, reference) >= 30.0;
            },
            v7test::kWindowStateMs);
        ASSERT_EQ(grab.width, 1000);
        SavePng(grab, "backend-" + std::to_string(type) + ".png");
        // The side bars are black.
        int notBlack = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x : {0, 50, 99, 900, 950, 999}) notBlack += !Near(grab.At(x, y), 0, 0, 0, 0);
        }
        EXPECT_EQ(notBlack, 0);
        EXPECT_GE(PicturePsnrOf(grab, reference), 30.0);
        // The level bar's three colours at the picture's left edge.
        EXPECT_TRUE(Near(grab.At(101, 600 - 6 - 2), 0, 255, 0));
        EXPECT_TRUE(Near(grab.At(101, 600 - 60 - 2), 255, 255, 0));
        EXPECT_TRUE(Near(grab.At(101, 600 - 84 - 2), 255, 0, 0));
        // The caption box, where no letter is.
        CaptionStyle style;
        style.text = "Pellinord7";
        style.utf16Length = 10;
        const RenderRect box = CaptionBox(type, {0, 0, 1000, 600}, MeasureCaption(style));
        const bool inside = type == 2 ? Near(grab.At(500, box.top), 0, 0, 255)
                                      : Near(grab.At(box.left + 2, box.bottom - 2), 0, 0, 255);
        EXPECT_TRUE(inside) << box.left << "," << box.top;
        DestroyVideoRender(renderer);
        PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, 2000);
    }
}

// A 24-bit bottom-up picture (as the player's panes are given) full of edges one to
// three pixels apart, where any other sampling than cairo's shows at once.
Bytes FineDetailRgb24(int w, int h) {
    Bytes rows(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rows[(size_t(h - 1 - y) * w + x) * 3];  // bottom-up
            p[0] = ((x / 3 + y / 2) % 2) ? 230 : 20;
            p[1] = uint8_t((x * 255) / w);
            p[2] = uint8_t((x * y) % 256);
        }
    }
    return rows;
}

// What the cairo back ends showed of such a picture before they scaled it themselves:
// its rows made 32-bit, drawn by cairo's bilinear filter (nearest at the picture's own
// size) into the video rectangle of a black client area; R, G, B rows.
Bytes CairoScaled(const Bytes& rgb24, int w, int h, const RenderRect& client,
                  const RenderRect& to) {
    Bytes rows32(size_t(w) * h * 4, 0xff);
    for (size_t i = 0; i < size_t(w) * h; ++i) std::memcpy(&rows32[i * 4], &rgb24[i * 3], 3);
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.Width(), client.Height());
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(rows32.data(), CAIRO_FORMAT_RGB24, w, h, w * 4);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_rectangle(cr, to.left, to.top, to.Width(), to.Height());
    cairo_clip(cr);
    cairo_translate(cr, to.left, to.top + to.Height());
    cairo_scale(cr, double(to.Width()) / w, -double(to.Height()) / h);
    cairo_set_source_surface(cr, image, 0, 0);
    const bool sameSize = to.Width() == w && to.Height() == h;
    cairo_pattern_set_filter(cairo_get_source(cr),
                             sameSize ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    Bytes rgb(size_t(client.Width()) * client.Height() * 3);
    const uint8_t* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < client.Height(); ++y) {
        for (int x = 0; x < client.Width(); ++x) {
            const uint8_t* q = data + size_t(y) * stride + size_t(x) * 4;
            uint8_t* p = &rgb[(size_t(y) * client.Width() + x) * 3];
            p[0] = q[2];
            p[1] = q[1];
            p[2] = q[0];
        }
    }
    cairo_surface_destroy(image);
    cairo_surface_destroy(target);
    return rgb;
}

// The cairo back ends scale a 24-bit picture straight into their frame: what reaches the
// screen is cairo's bilinear picture within 40 dB, the player's two panes' sizes among them
// (down to less than half, up, and the picture's own size), black beside it.
TEST_F(RenderScreenTest, TwentyFourBitPicturesShowAsCairoScaledThem) {
    struct Case {
        int width, height;          // the picture
        int hostWidth, hostHeight;  // the host's client area
    };
    const Case cases[] = {{1024, 768, 964, 723},
                          {640, 480, 300, 225},
                          {320, 240, 1000, 600},
                          {640, 480, 640, 480},
                          {1024, 768, 1000, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.hostWidth) + "x" + std::to_string(c.hostHeight));
        m_host->SetClientSize(c.hostWidth, c.hostHeight);
        ASSERT_TRUE(
            PumpUntil([&] { return m_host->GetClientSize() == wxSize(c.hostWidth, c.hostHeight); },
                      v7test::kWindowStateMs));
        auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(1));
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->SetFormat(kPictureRGB24, c.width, c.height));
        const Bytes picture = FineDetailRgb24(c.width, c.height);
        ASSERT_TRUE(renderer->SetFrame(picture.data(), int(picture.size())));
        ASSERT_TRUE(renderer->SetHostWindow(m_host));
        ASSERT_TRUE(PumpUntil(
            [&] { return renderer->GetHostWindow() == m_host && !renderer->HostChangePending(); },
            v7test::kWindowStateMs));
        m_nNow += 2000;  // no level bar
        const RenderRect client{0, 0, c.hostWidth, c.hostHeight};
        const RenderRect video = CalcVideoRect(client, c.width, c.height, true);
        const Bytes reference = CairoScaled(picture, c.width, c.height, client, video);
        auto psnr = [&](const Grab& grab) {
            if (grab.width != c.hostWidth || grab.height != c.hostHeight) return 0.0;
            return v7test::PicturePsnr(reference, grab.rgb);
        };
        ASSERT_TRUE(DrawnTwiceMore(renderer, [&] { renderer->SetKeepAspect(true); }));
        Grab grab;
        (void)PumpUntil(
            [&] {
                grab = GrabWindow(m_host);
                return psnr(grab) >= 40.0;
            },
            v7test::kWindowStateMs);
        SavePng(grab,
                "rgb24-" + std::to_string(c.width) + "-in-" + std::to_string(c.hostWidth) + ".png");
        EXPECT_GE(psnr(grab), 40.0);
        // What the renderer keeps is still read in its stored 32-bit rows.
        ASSERT_EQ(renderer->GetFrameLength(), c.width * c.height * 4);
        EXPECT_EQ(std::memcmp(renderer->GetFrameBuffer(), picture.data(), 3), 0);
        EXPECT_EQ(renderer->GetFrameBuffer()[3], 255);
        EXPECT_EQ(std::memcmp(renderer->GetFrameBuffer() + (size_t(c.width) * c.height - 1) * 4,
                              &picture[(size_t(c.width) * c.height - 1) * 3], 3),
                  0);
        DestroyVideoRender(renderer);
        PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, v7test::kWindowStateMs);
    }
}

// Pictures handed over on the GUI thread faster than it composes them, as a play thread
// posts them on a loaded machine: the GUI thread still gets to its other work (a timer
// here, a key in a program) while they come, and the last picture is the one shown.
TEST_F(RenderScreenTest, PicturesComingFasterThanTheGuiComposesLeaveItTimeForItsInput) {
    constexpr int kWidth = 320, kHeight = 240, kPictures = 200;
    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(1));
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->SetFormat(kPictureRGB24, kWidth, kHeight));
    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    ASSERT_TRUE(PumpUntil(
        [&] { return renderer->GetHostWindow() == m_host && !renderer->HostChangePending(); },
        v7test::kWindowStateMs));
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        Bytes picture;
        for (int i = 0; i < kWidth * kHeight; ++i) picture.insert(picture.end(), {b, g, r});
        return picture;
    };
    const Bytes blue = solid(30, 30, 200), red = solid(200, 30, 30);
    // Four times a pane's 25 pictures a second. Scaled up to 800 x 600, each costs the composer
    // more than the 10 ms between two in the sanitized builds (the release build keeps up
    // either way); taking one stays well within them in every build.
    std::atomic<bool> streaming{true};
    bool allHandedOver = false;
    int ticksWhileStreaming = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ticksWhileStreaming += streaming ? 1 : 0; });
    timer.Start(20);
    std::thread stream([&] {
        for (int i = 0; i < kPictures; ++i) {
            const Bytes* picture = i % 2 ? &red : &blue;
            m_host->CallAfter(
                [renderer, picture] { renderer->SetFrame(picture->data(), int(picture->size())); });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_host->CallAfter([&] { allHandedOver = true; });
        streaming = false;
    });
    const bool handed = PumpUntil([&] { return allHandedOver; }, 4 * v7test::kWindowStateMs);
    stream.join();
    timer.Stop();
    ASSERT_TRUE(handed);
    EXPECT_GE(ticksWhileStreaming, 3);
    m_nNow += 2000;  // no level bar
    Grab grab;
    EXPECT_TRUE(PumpUntil(
        [&] {
            grab = GrabWindow(m_host);
            return grab.width == 1000 && Near(grab.At(500, 300), 200, 30, 30, 8);
        },
        v7test::kWindowStateMs))
        << grab.width << " x " << grab.height << ": "
        << (grab.width == 1000
                ? std::to_string(grab.At(500, 300)[0]) + " " + std::to_string(grab.At(500, 300)[2])
                : std::string());
    DestroyVideoRender(renderer);
    PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, v7test::kWindowStateMs);
}

// A host with an X window of its own, as every window a client hands over by its
// id: the picture reaches the screen there too, composed by cairo (type 1) and
// drawn by OpenGL (type 5).
TEST_F(RenderScreenTest, AHostWithItsOwnXWindowShowsThePicture) {
    const Bytes picture = ColourBarsI420(640, 480);
    const Bytes reference = v7test::FfmpegConvert(
        v7test::ColourBarsRgb(640, 480), {0, "rgb24", 640, 480}, {{0, "rgb24", 800, 600}})[0];
    ASSERT_FALSE(reference.empty());
    auto* host = new wxPanel(m_host, wxID_ANY, wxPoint(0, 0), wxSize(1000, 600));
    host->SetBackgroundColour(*wxBLACK);
    ASSERT_TRUE(PumpUntil([&] { return host->IsShownOnScreen(); }, v7test::kWindowStateMs));
    GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(host->GetHandle()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gdk_window_ensure_native(window));
    for (int type : {1, 5}) {
        SCOPED_TRACE(type);
        auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(type));
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->SetFormat(kPictureI420, 640, 480));
        ASSERT_TRUE(renderer->SetHostWindow(host));
        ASSERT_TRUE(renderer->SetFrame(picture.data(), int(picture.size())));
        ASSERT_TRUE(PumpUntil(
            [&] { return renderer->GetHostWindow() == host && !renderer->HostChangePending(); },
            v7test::kWindowStateMs));
        Grab grab;
        EXPECT_TRUE(PumpUntil(
            [&] {
                grab = GrabWindow(host);
                return PicturePsnrOf(grab, reference) >= 30.0;
            },
            v7test::kWindowStateMs));
        SavePng(grab, "own-x-window-" + std::to_string(type) + ".png");
        DestroyVideoRender(renderer);
        PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, v7test::kWindowStateMs);
    }
    host->Destroy();
}

TEST_F(RenderScreenTest, FactoryFallsBackAndThePoolServesTwo) {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    ASSERT_NE(manager, nullptr);
    if (manager->State() == CVideoRenderManagerImp::kCreated) {
        ASSERT_TRUE(manager->Start());
    }
    const int references = manager->ReferenceCount();
    // OpenGL asked for by its number wherever the display has it; by the fall-back
    // only where a graphics card draws it (Xvfb's is Mesa's software rasteriser).
    const int expectedGl = NoGlx() ? kRenderGdi : kRenderGL;
    const int expectedAuto = NoGlx() || !v7::media::OpenGlAccelerated() ? kRenderGdi : kRenderGL;

    struct Row {
        int type;
        int got;
    };
    const Row rows[] = {
        {3, expectedGl}, {9, expectedAuto}, {6, expectedAuto}, {1, kRenderGdi}, {5, expectedGl}};
    for (const Row& row : rows) {
        auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(row.type));
        ASSERT_NE(renderer, nullptr) << row.type;
        EXPECT_EQ(renderer->RenderType(), row.got) << row.type;
        EXPECT_EQ(manager->ReferenceCount(), references);
        DestroyVideoRender(renderer);
    }
    // Without Direct2D's stand-in type 4 falls back.
    TestRenderSwitches().direct2DMissing = true;
    auto* fallback = static_cast<CVideoRenderImp*>(CreateVideoRender(4));
    TestRenderSwitches().direct2DMissing = false;
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->RenderType(), expectedAuto);
    DestroyVideoRender(fallback);

    // Pool of 2, three users: the third gets nothing, and keeps no reference.
    ASSERT_TRUE(PumpUntil([&] { return manager->FreeCount() == 2; }, v7test::kWindowStateMs));
    IVideoRenderBase* first = CreateVideoRender(1);
    IVideoRenderBase* second = CreateVideoRender(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CreateVideoRender(1), nullptr);
    EXPECT_EQ(manager->ReferenceCount(), references);
    DestroyVideoRender(first);
    DestroyVideoRender(second);
    EXPECT_EQ(manager->Release(), references - 1);
}

// The last reference stops everything: no renderer thread and no render window
// stays. A stopped manager's DestroyVideoRender only takes and drops a reference.
TEST_F(RenderScreenTest, ReleaseToZeroLeavesNoThreadOrWindow) {
    // Whatever an earlier test left running goes first.
    while (CVideoRenderManagerImp* current = CVideoRenderManagerImp::Current()) {
        if (current->Release() == 0) delete current;
    }
    v7test::RunEvents(100);
    // A first round, so that the libraries' own lasting threads exist before counting.
    CVideoRenderManagerImp* warm = GetVideoRenderManager();
    ASSERT_TRUE(warm->Start());
    if (warm->Release() == 0) delete warm;
    if (CVideoRenderManagerImp* current = CVideoRenderManagerImp::Current()) {
        if (current->Release() == 0) delete current;
    }
    v7test::RunEvents(200);
    const int threads = ThreadCount();
    const size_t windows = wxTopLevelWindows.size();

    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    ASSERT_TRUE(manager->Start());
    IVideoRenderBase* renderer = CreateVideoRender(1);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    v7test::RunEvents(100);
    DestroyVideoRender(renderer);
    EXPECT_GT(ThreadCount(), threads);
    EXPECT_EQ(manager->Release(), 1);
    EXPECT_EQ(manager->Release(), 0);
    delete manager;
    EXPECT_EQ(CVideoRenderManagerImp::Current(), nullptr);
    v7test::RunEvents(200);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(wxTopLevelWindows.size(), windows);

    // Not started: no renderer is handed back, the call leaves no manager behind.
    CVideoRenderImp stray;
    DestroyVideoRender(&stray);
    EXPECT_EQ(CVideoRenderManagerImp::Current(), nullptr);
}

// A manager with nothing to recycle sleeps until a renderer comes back: over a
// second its threads wake about as often as the pool's drawing threads look at
// their clocks, not a thousand times more, and a renderer handed back is filed as
// free again at once.
TEST_F(RenderScreenTest, AnIdleManagerSleepsUntilARendererComesBack) {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    ASSERT_NE(manager, nullptr);
    long sleeps = 0;
    ASSERT_NO_FATAL_FAILURE(CountIdleSleepsInASecond(manager, &sleeps));
    // The drawing threads' looks at their clocks among them; the pool holds two.
    EXPECT_LT(sleeps, 100L * manager->PoolSize() + 100) << "sleeps in a second";

    IVideoRenderBase* renderer = CreateVideoRender(1);
    ASSERT_NE(renderer, nullptr);
    DestroyVideoRender(renderer);
    EXPECT_TRUE(PumpUntil([&] { return manager->FreeCount() == manager->PoolSize(); },
                          v7test::kWindowStateMs));
    if (manager->Release() == 0) delete manager;
}

// Drawing threads sleep until they are asked to draw: a pool with nothing to show
// wakes about ten times a second a thread (a look at the clock of the once-a-second
// draw), where looking for work every 15 ms woke each 67 times. With the clock
// moved on by two seconds, a renderer that nobody asks draws again by itself.
TEST_F(RenderScreenTest, IdleDrawingThreadsSleepUntilAskedAndStillDrawOnceASecond) {
    CVideoRenderManagerImp* manager = GetVideoRenderManager();
    ASSERT_NE(manager, nullptr);
    long sleeps = 0;
    ASSERT_NO_FATAL_FAILURE(CountIdleSleepsInASecond(manager, &sleeps));
    // Ten looks a second a drawing thread, five of the recycling thread, and a few of the rest.
    EXPECT_LT(sleeps, 20L * manager->PoolSize() + 30) << "sleeps in a second";

    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(1));
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->SetFormat(kPictureRGB32, 64, 48));
    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    ASSERT_TRUE(PumpUntil(
        [&] { return renderer->GetHostWindow() == m_host && !renderer->HostChangePending(); },
        v7test::kWindowStateMs));
    // The draws that the hand-over asked for, until none comes for a while (bounded).
    for (int settled = renderer->DrawCount(), quiet = 0, steps = 0; quiet < 20 && steps < 2000;
         ++quiet, ++steps) {
        v7test::RunEvents(10);
        if (renderer->DrawCount() != settled) {
            settled = renderer->DrawCount();
            quiet = 0;
        }
    }
    const int drawn = renderer->DrawCount();
    m_nNow += 2000;
    EXPECT_TRUE(PumpUntil([&] { return renderer->DrawCount() > drawn; }, v7test::kWindowStateMs));
    DestroyVideoRender(renderer);
    EXPECT_TRUE(PumpUntil([&] { return manager->FreeCount() == manager->PoolSize(); },
                          v7test::kWindowStateMs));
    if (manager->Release() == 0) delete manager;
}

TEST_F(RenderScreenTest, WithoutGlxThePoolHoldsCairoRenderers) {
    if (!NoGlx()) GTEST_SKIP() << "for the screen without GLX";
    EXPECT_FALSE(OpenGlAvailable());
    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(5));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->RenderType(), kRenderGdi);
    DestroyVideoRender(renderer);
}

// A host belongs to one renderer: a second one asking for it waits, and gives
// up after its claims; keys pressed in the own window reach the host.
TEST_F(RenderScreenTest, HostIsHeldByOneRendererAndGetsTheOwnWindowsKeys) {
    IVideoRenderBase* holder = CreateVideoRender(1);
    IVideoRenderBase* other = CreateVideoRender(1);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(holder->SetHostWindow(m_host));
    ASSERT_TRUE(
        PumpUntil([&] { return holder->GetHostWindow() == m_host; }, v7test::kWindowStateMs));
    EXPECT_TRUE(holder->SetHostWindow(m_host));  // already its host

    int keys = 0;
    m_host->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) { keys += event.GetKeyCode() == 'K'; });
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'K';
    key.SetEventObject(holder->GetWindow());
    holder->GetWindow()->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(PumpUntil([&] { return keys == 1; }, v7test::kWindowStateMs));

    // The other renderer's claim runs on a thread of its own while the GUI
    // thread goes on; it ends false once its claims are spent.
    std::atomic<int> claimed{-1};
    std::thread claim([&] { claimed = other->SetHostWindow(m_host) ? 1 : 0; });
    PumpUntil([&] { return claimed >= 0; }, 8000);
    claim.join();
    EXPECT_EQ(claimed, 0);
    EXPECT_EQ(other->GetHostWindow(), nullptr);

    // Let go by the first, the host can be taken.
    DestroyVideoRender(holder);
    ASSERT_TRUE(
        PumpUntil([&] { return holder->GetHostWindow() == nullptr; }, v7test::kWindowStateMs));
    ASSERT_TRUE(other->SetHostWindow(m_host));
    EXPECT_TRUE(
        PumpUntil([&] { return other->GetHostWindow() == m_host; }, v7test::kWindowStateMs));
    DestroyVideoRender(other);
    PumpUntil([&] { return other->GetHostWindow() == nullptr; }, 2000);
}

// Without DirectWrite's stand-in type 4 draws the picture and the level bar but no caption.
TEST_F(RenderScreenTest, Type4WithoutDirectWriteDrawsNoCaption) {
    const uint8_t white[3] = {255, 255, 255};
    const uint8_t blue[3] = {0, 0, 255};
    TestRenderSwitches().directWriteMissing = true;
    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(4));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->RenderType(), kRenderD2D);
    ASSERT_TRUE(renderer->SetFormat(kPictureRGB32, 640, 480));
    const Bytes grey(size_t(640 * 480 * 4), 0x80);
    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    ASSERT_TRUE(renderer->SetCaption(true, "Pellinord7", false, white, blue, 1));
    renderer->SetLevel(100);
    ASSERT_TRUE(renderer->SetFrame(grey.data(), int(grey.size())));
    ASSERT_TRUE(PumpUntil(
        [&] { return renderer->GetHostWindow() == m_host && !renderer->HostChangePending(); },
        v7test::kWindowStateMs));
    ASSERT_TRUE(DrawnTwiceMore(renderer, [&] { renderer->SetLevel(100); }));
    v7test::RunEvents(100);
    const Grab grab = GrabWindow(m_host);
    TestRenderSwitches().directWriteMissing = false;
    ASSERT_EQ(grab.width, 1000);
    EXPECT_TRUE(Near(grab.At(500, 595), 0x80, 0x80, 0x80));  // where the caption box would stand
    EXPECT_TRUE(Near(grab.At(500, 300), 0x80, 0x80, 0x80));
    EXPECT_TRUE(Near(grab.At(101, 600 - 6 - 2), 0, 255, 0));
    DestroyVideoRender(renderer);
    PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, 2000);
}

// A lost OpenGL context: the frames are composed by cairo meanwhile, and OpenGL
// draws again once a context can be made.
TEST_F(RenderScreenTest, LostOpenGlContextFallsBackForThoseFrames) {
    if (NoGlx()) GTEST_SKIP() << "drawn on the screen with GLX";
    const Bytes picture = ColourBarsI420(640, 480);
    const Bytes reference = v7test::FfmpegConvert(
        v7test::ColourBarsRgb(640, 480), {0, "rgb24", 640, 480}, {{0, "rgb24", 800, 600}})[0];
    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(5));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->RenderType(), kRenderGL);
    ASSERT_TRUE(renderer->SetFormat(kPictureI420, 640, 480));
    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    ASSERT_TRUE(PumpUntil(
        [&] { return renderer->GetHostWindow() == m_host && !renderer->HostChangePending(); },
        v7test::kWindowStateMs));

    TestRenderSwitches().openGlContextLost = true;
    ASSERT_TRUE(renderer->SetFrame(picture.data(), int(picture.size())));
    ASSERT_TRUE(PumpUntil([&] { return renderer->LostFrames() > 0; }, v7test::kWindowStateMs));
    // The composed frame reaches the screen on the GUI thread's next paint.
    auto shown = [&] { return PicturePsnrOf(GrabWindow(m_host), reference) >= 30.0; };
    EXPECT_TRUE(PumpUntil(shown, v7test::kWindowStateMs));

    TestRenderSwitches().openGlContextLost = false;
    const int lost = renderer->LostFrames();
    ASSERT_TRUE(
        DrawnTwiceMore(renderer, [&] { renderer->SetFrame(picture.data(), int(picture.size())); }));
    EXPECT_TRUE(PumpUntil(shown, v7test::kWindowStateMs));
    EXPECT_EQ(renderer->LostFrames(), lost);
    DestroyVideoRender(renderer);
    PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, 2000);
}

// CreateVideoRender from another thread while the GUI thread does not answer:
// the start gives up after its 5 s and the call gives null.
TEST_F(RenderScreenTest, CreateGivesUpWhenTheGuiThreadDoesNotAnswer) {
    while (CVideoRenderManagerImp* current = CVideoRenderManagerImp::Current()) {
        if (current->Release() == 0) delete current;
    }
    IVideoRenderBase* got = reinterpret_cast<IVideoRenderBase*>(1);
    // The GUI thread (this one) only joins, so nothing it was asked to do runs.
    std::thread caller([&] { got = CreateVideoRender(1); });
    caller.join();
    EXPECT_EQ(got, nullptr);
    CVideoRenderManagerImp* stuck = CVideoRenderManagerImp::Current();
    ASSERT_NE(stuck, nullptr);
    EXPECT_EQ(stuck->State(), CVideoRenderManagerImp::kStarting);
    EXPECT_EQ(stuck->ReferenceCount(), 1);  // the start's own
    EXPECT_EQ(stuck->Release(), 0);
    delete stuck;
    v7test::RunEvents(100);
    // The next start works.
    IVideoRenderBase* renderer = CreateVideoRender(1);
    ASSERT_NE(renderer, nullptr);
    DestroyVideoRender(renderer);
}

// A window asked for as host and destroyed before the GUI thread got round to the
// request is never attached to; the renderer stays free to take another host.
TEST_F(RenderScreenTest, AHostDestroyedBeforeItWasTakenIsNeverAttached) {
    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(1));
    ASSERT_NE(renderer, nullptr);
    auto* gone = new wxWindow(m_host, wxID_ANY, wxPoint(0, 0), wxSize(200, 100));
    ASSERT_TRUE(renderer->SetHostWindow(gone));
    ASSERT_TRUE(renderer->HostChangePending()) << "the request waits for the drawing thread";
    delete gone;
    // The drawing thread posts the request to the GUI thread within 15 ms.
    ASSERT_TRUE(PumpUntil([&] { return !renderer->HostChangePending(); }, v7test::kWindowStateMs));
    EXPECT_EQ(renderer->GetHostWindow(), nullptr);
    EXPECT_FALSE(renderer->GetWindow()->IsShown());

    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    EXPECT_TRUE(
        PumpUntil([&] { return renderer->GetHostWindow() == m_host; }, v7test::kWindowStateMs));
    DestroyVideoRender(renderer);
    PumpUntil([&] { return renderer->GetHostWindow() == nullptr; }, 2000);
}

// The own window destroyed by the toolkit while its renderer lives on (its parent went, as
// the parking frame does at the end of a program): the drawing thread, asked to draw again,
// no longer touches it. Last in the file, since the renderer goes back to the pool windowless.
TEST_F(RenderScreenTest, AnOwnWindowDestroyedUnderItsRendererIsNoLongerDrawnTo) {
    auto* renderer = static_cast<CVideoRenderImp*>(CreateVideoRender(1));
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->SetHostWindow(m_host));
    ASSERT_TRUE(
        PumpUntil([&] { return renderer->GetHostWindow() == m_host; }, v7test::kWindowStateMs));
    wxWindow* own = renderer->GetWindow();
    ASSERT_NE(own, nullptr);
    delete own;
    EXPECT_EQ(renderer->GetWindow(), nullptr);
    // A second without a drawing makes the thread draw again; it must find no window.
    const int draws = renderer->DrawCount();
    m_nNow += 2000;
    v7test::RunEvents(200);
    EXPECT_EQ(renderer->DrawCount(), draws);
    DestroyVideoRender(renderer);
}
