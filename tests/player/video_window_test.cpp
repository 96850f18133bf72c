// The windows' side of playback on a private X screen: the render window drawing a
// playing picture through its renderer and a still picture by itself (measured in grabs
// of the screen, kept as artifacts), its fit rule, the player's message box as a
// recording presenter sees it, and the selectors over chapters of 0 to 3 media.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sstream.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>
#include <wx/xml/xml.h>
// After GoogleTest and the toolkit: Xlib's macros (None, Bool, Status) would rename their words.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/message_box.h"
#include "document/media_node.h"
#include "document/pl7_info_profile.h"
#include "media/render/video_render_base.h"
#include "media_tools.h"
#include "picture_signal.h"
#include "playback/render_command_data.h"
#include "playback/video_render_engine.h"
#include "playback/video_render_wnd.h"
#include "playback/video_selectors.h"
#include "test_paths.h"
#include "util/player_helpers.h"
#include "video_fixtures.h"
#include "wx_test_app.h"
#include "x_screen.h"

namespace {

using v7test::Bytes;

// GoogleTest sets environments up in the order they were added and tears them down in reverse. The
// screen is added first because the toolkit has to connect to it, and it goes away last.
const auto* const g_screen = ::testing::AddGlobalTestEnvironment(
    new v7test::XScreenEnvironment(v7test::ScreenWithoutWindowManager(1280, 1024)));
const auto* const g_app =
    ::testing::AddGlobalTestEnvironment(new v7test::WxTestAppEnvironment({"player_window_tests"}));

// Waits by running the toolkit's events, because painting, showing and deferred deletion happen in
// events of this very thread; a plain sleep would wait in vain. The limit counts the 10 ms steps,
// not the time the condition takes, and the condition gets a last try after the final step.
template <typename Ready>
bool PumpUntil(Ready ready, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (ready()) return true;
        v7test::RunEvents(10);
    }
    return ready();
}

// The screen's pixels of a window's client area, R, G, B rows.
struct Grab {
    // The rows are packed with no padding, so the bytes can be copied straight into a wxImage or
    // compared with ffmpeg's output. The tests also wrap a reference picture in a Grab to cut the
    // same region out of both.
    int width = 0, height = 0;
    Bytes rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    // The rows [from, to) of columns [left, right).
    Bytes Region(int left, int top, int right, int bottom) const {
        Bytes out;
        // Columns and rows are half open, so a region of (40, 40, 600, 400) is 560 by 360 pixels.
        // The bounds are not checked: the caller keeps them within the picture.
        for (int y = top; y < bottom; ++y) out.insert(out.end(), At(left, y), At(right, y));
        return out;
    }
};

// Reads the root window over a connection of its own, so the result is what the screen shows at
// that place, child windows included, and not what the toolkit believes it drew. The window has to
// lie within the screen. On failure the grab stays empty with width 0, which the polling tests
// take as "not yet".
Grab GrabWindow(wxWindow* window) {
    Grab grab;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return grab;
    const wxPoint origin = window->GetScreenPosition();
    const wxSize size = window->GetClientSize();
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), origin.x, origin.y,
                  unsigned(size.GetWidth()), unsigned(size.GetHeight()), AllPlanes, ZPixmap);
    if (image) {
        grab.width = size.GetWidth();
        grab.height = size.GetHeight();
        grab.rgb.resize(size_t(grab.width) * grab.height * 3);
        for (int y = 0; y < grab.height; ++y) {
            for (int x = 0; x < grab.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &grab.rgb[(size_t(y) * grab.width + x) * 3];
                // The shifts expect red, green and blue in the low 24 bits in that order: 0x123456
                // gives 0x12, 0x34 and 0x56. The cast drops the higher bits.
                out[0] = uint8_t(pixel >> 16);
                out[1] = uint8_t(pixel >> 8);
                out[2] = uint8_t(pixel);
            }
        }
        // This frees the pixel data along with the image structure.
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return grab;
}

void SavePng(const Grab& grab, const std::string& name) {
    const std::string dir = v7test::ArtifactDir("player_window");
    std::filesystem::create_directories(dir);
    // The PNG handler is added only if none is registered, since this runs once for each saved
    // picture. The toolkit takes ownership of the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image(grab.width, grab.height);
    std::memcpy(image.GetData(), grab.rgb.data(), grab.rgb.size());
    image.SaveFile(dir + "/" + name, wxBITMAP_TYPE_PNG);
}

// testsrc2 as the play threads hand it over: B, G, R, bottom-up.
Bytes PlayThreadPicture(int width, int height) {
    Bytes bgr = v7test::TestPictureRgb(width, height);
    // Swapping the first and third byte of each pixel turns R, G, B into B, G, R. The flip
    // afterwards puts the bottom row first.
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    return v7test::FlipRows(bgr, height);
}

// ffmpeg's scaling of the test picture, R, G, B top-down.
Bytes ScaledTestPicture(int width, int height, int toWidth, int toHeight) {
    return v7test::FfmpegConvert(v7test::TestPictureRgb(width, height), {0, "rgb24", width, height},
                                 {{0, "rgb24", toWidth, toHeight}})[0];
}

// A pane event as a video play thread posts it.
wxCommandEvent PaneEvent(const uint8_t* picture, int size) {
    // The event carries only the pointer and the size in bytes. The picture's buffer must stay
    // alive until the event has been handled.
    wxCommandEvent event(wxEVT_MENU, 11003);
    event.SetClientData(const_cast<uint8_t*>(picture));
    event.SetInt(size);
    return event;
}

double Uniformity(const Bytes& region) {
    // The largest distance of a byte from the first pixel's channel.
    int most = 0;
    for (size_t i = 0; i < region.size(); ++i)
        most = std::max(most, std::abs(int(region[i]) - int(region[i % 3])));
    return most;
}

struct Shown {
    Shown(int width, int height) {
        frame = new wxFrame(nullptr, wxID_ANY, "render window", wxPoint(20, 20), wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE & ~wxRESIZE_BORDER);
        frame->SetClientSize(width, height);
        window = new VideoRenderWnd(frame, 5000, wxPoint(0, 0), wxSize(width, height));
        frame->Show();
        // Showing a window takes effect through later events. A grab taken before the window is on
        // the screen at its full size would read something else.
        EXPECT_TRUE(PumpUntil([&] {
            return window->IsShownOnScreen() && window->GetClientSize() == wxSize(width, height);
        }));
    }
    ~Shown() {
        // A top-level window is only marked by Destroy and deleted in a later event, so events are
        // run here before the next test makes its own. The render window is a child and goes with
        // the frame.
        frame->Destroy();
        v7test::RunEvents(20);
    }
    wxFrame* frame;
    VideoRenderWnd* window;
};

TEST(VideoRenderWnd, DrawsAPlayingPicture) {
    Shown shown(640, 480);
    VideoRenderWnd* window = shown.window;
    ASSERT_TRUE(window->HasRenderer());
    const Bytes picture = PlayThreadPicture(320, 240);
    wxCommandEvent event = PaneEvent(picture.data(), int(picture.size()));
    window->RenderFrame(event);
    const Bytes reference = ScaledTestPicture(320, 240, 640, 480);
    double psnr = 0;
    // The picture reaches the screen some time after RenderFrame, so the grab is repeated until it
    // matches. The bound of 22 dB is low because the scaling on the screen need not be ffmpeg's,
    // and the outer 40 pixels and more are left out.
    ASSERT_TRUE(PumpUntil([&] {
        const Grab grab = GrabWindow(window);
        if (grab.width != 640) return false;
        psnr = v7test::PicturePsnr(Grab{640, 480, reference}.Region(40, 40, 600, 400),
                                   grab.Region(40, 40, 600, 400));
        return psnr >= 22.0;
    })) << psnr
        << " dB";
    const Grab grab = GrabWindow(window);
    SavePng(grab, "playing_picture.png");
    std::printf("[ figures  ] playing picture against ffmpeg's scaling: %.2f dB\n", psnr);

    // A pane event without a size (a time-only event) draws nothing: the renderer keeps
    // its picture.
    IVideoRenderBase* renderer = window->GetRenderer();
    // Copied, because the comparison below needs the bytes as they were and not the live buffer.
    const Bytes before(renderer->GetFrameBuffer(),
                       renderer->GetFrameBuffer() + renderer->GetFrameLength());
    // Black differs from the picture drawn before, so an event that was wrongly accepted would
    // change the buffer.
    const Bytes black(picture.size(), 0);
    // The two events fail in one way each: the first has a picture but size 0, the second a size
    // but no picture. Either alone must be enough to be ignored.
    wxCommandEvent empty = PaneEvent(black.data(), 0);
    window->RenderFrame(empty);
    wxCommandEvent none = PaneEvent(nullptr, int(black.size()));
    window->RenderFrame(none);
    // The lengths are compared first and fatally, so the contents are only read when both buffers
    // are equally long.
    ASSERT_EQ(renderer->GetFrameLength(), int(before.size()));
    EXPECT_EQ(
        Bytes(renderer->GetFrameBuffer(), renderer->GetFrameBuffer() + renderer->GetFrameLength()),
        before);
}

// Twice as wide as the usual test picture and of another ratio than the windows it is shown in, so
// the fit has to leave empty bands. The file is written anew on each call under the same name.
std::string WidePng() {
    const std::string path = v7test::TempPath("wide.png");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const Bytes& rgb = v7test::TestPictureRgb(640, 240);
    wxImage image(640, 240);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

TEST(VideoRenderWnd, DrawsAWideStillPictureFullWidthCentred) {
    Shown shown(400, 400);
    VideoRenderWnd* window = shown.window;
    const std::string path = WidePng();
    // Tried while the renderer is still there, since a picture that does load takes the renderer
    // away and would hide the difference.
    window->ShowPicture(v7test::TempPath("missing.png"));
    EXPECT_TRUE(window->HasRenderer()) << "a missing file changes nothing";
    window->ShowPicture(path);
    EXPECT_FALSE(window->HasRenderer());
    EXPECT_TRUE(window->HasPicture());
    // 640 × 240 in 400 × 400: 400 × 150 from row 125.
    const Bytes reference = ScaledTestPicture(640, 240, 400, 150);
    double psnr = 0;
    ASSERT_TRUE(PumpUntil([&] {
        window->Refresh();
        const Grab grab = GrabWindow(window);
        if (grab.width != 400) return false;
        // The picture begins at row 125, so rows 2 to 148 of the reference lie at rows 127 to 273
        // of the window. Two rows at each edge are left out, where scaling may blend picture and
        // background.
        psnr = v7test::PicturePsnr(Grab{400, 150, reference}.Region(0, 2, 400, 148),
                                   grab.Region(0, 127, 400, 273));
        return psnr >= 20.0;
    })) << psnr
        << " dB";
    const Grab grab = GrabWindow(window);
    SavePng(grab, "still_picture.png");
    // The picture covers rows 125 to 274. Row 124 above and row 275 below are left out, and the
    // rest may differ by at most 2 from one plain colour.
    EXPECT_LE(Uniformity(grab.Region(0, 0, 400, 124)), 2) << "empty above";
    EXPECT_LE(Uniformity(grab.Region(0, 276, 400, 400)), 2) << "empty below";
    std::printf("[ figures  ] still picture against ffmpeg's scaling: %.2f dB\n", psnr);

    // A renderer again: the video covers the panel, the picture stays stored.
    window->CreateRenderer();
    EXPECT_TRUE(window->HasRenderer());
    EXPECT_TRUE(window->HasPicture());
    // The video's size decides the fit: 320 by 240 in 400 by 400 becomes 400 by 300 from row 50.
    // Rows 20 to 280 of the reference are therefore compared with rows 70 to 330 of the window.
    window->OnVideoSize(320, 240);
    const Bytes picture = PlayThreadPicture(320, 240);
    wxCommandEvent event = PaneEvent(picture.data(), int(picture.size()));
    window->RenderFrame(event);
    const Bytes video = ScaledTestPicture(320, 240, 400, 300);
    ASSERT_TRUE(PumpUntil([&] {
        const Grab now = GrabWindow(window);
        return now.width == 400 &&
               v7test::PicturePsnr(Grab{400, 300, video}.Region(20, 20, 380, 280),
                                   now.Region(20, 70, 380, 330)) >= 20.0;
    }));
}

TEST(VideoRenderWnd, FitTable) {
    // The expected rectangles take the same inset from both sides, so an odd pixel stays with the
    // picture. For 640 by 480 in 400 by 100 the width is 133, the inset (400 - 133) / 2 = 133 and
    // the width left 400 - 266 = 134. In the third row the height is 75, the inset 162, so the top
    // is 10 + 162 = 172 and the height 400 - 324 = 76. An empty or negative client area gives an
    // all-zero rectangle, and a picture size of 0 or less leaves the client area as it is.
    struct Case {
        wxRect client;
        int w, h;
        wxRect fitted;
    } cases[] = {
        {{0, 0, 400, 300}, 640, 480, {0, 0, 400, 300}},  // equal ratios: unchanged
        {{0, 0, 400, 100}, 640, 480, {133, 0, 134, 100}},
        {{10, 10, 100, 400}, 640, 480, {10, 172, 100, 76}},
        {{0, 0, 400, 400}, 640, 240, {0, 125, 400, 150}},
        {{0, 0, 401, 400}, 240, 640, {125, 0, 151, 400}},  // odd difference: truncated toward zero
        {{0, 0, 0, 300}, 640, 480, {0, 0, 0, 0}},
        {{0, 0, 400, 0}, 640, 480, {0, 0, 0, 0}},
        {{0, 0, 400, 300}, 0, 480, {0, 0, 400, 300}},  // no picture size: unchanged, no division
        {{0, 0, 400, 300}, 0, 0, {0, 0, 400, 300}},
        {{5, 6, 400, 300}, 640, 0, {5, 6, 400, 300}},
        {{0, 0, 400, 300}, 640, -1, {0, 0, 400, 300}},
        {{0, 0, -5, 300}, 640, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.x << "," << c.client.y << " " << c.client.width
                                        << "x" << c.client.height << " for " << c.w << "x" << c.h);
        EXPECT_EQ(FitRectToAspect(c.client, c.w, c.h), c.fitted);
    }
    // The still picture follows the same rule as the video, with the numbers of the fourth row
    // above.
    EXPECT_EQ(VideoRenderWnd::StillPictureRect(wxSize(400, 400), 640, 240),
              wxRect(0, 125, 400, 150));
}

// Keeps every box it is asked to show.
class RecordingBoxes : public IMessageBox {
public:
    struct Box {
        std::string text, caption;
        MessageIcon icon;
    };
    // Installs itself as the process's message box and clears that again at the end. Only one may
    // live at a time, because the destructor of the first would also remove the second.
    RecordingBoxes() { SetMessageBox(this); }
    ~RecordingBoxes() override { SetMessageBox(nullptr); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        // Both entry points end in the same list, so a test sees every box whichever one the code
        // called. A box asked for without an icon is kept as information.
        ShowMessageWithIcon(text, caption, MessageIcon::kInformation);
    }
    void ShowMessageWithIcon(const std::string& text, const std::string& caption,
                             MessageIcon icon) override {
        m_boxes.push_back({text, caption, icon});
    }
    std::vector<Box> m_boxes;
};

TEST(ShowMessage, KindsCaptionsTextsAndIcons) {
    struct Case {
        int kind;
        bool shown;
        const char* caption;
        const char* text;
        MessageIcon icon;
    } cases[] = {
        {0, true, "Warning", "Warning : x", MessageIcon::kExclamation},
        {1, true, "Error", "Error : x", MessageIcon::kError},
        {2, true, "Information", "Information : x", MessageIcon::kInformation},
        {3, false, "", "", MessageIcon::kInformation},
        {-1, false, "", "", MessageIcon::kInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingBoxes boxes;
        ShowMessage(c.kind, "x");
        // Kinds other than 0, 1 and 2 show no box at all. The check is fatal because the lines
        // below read the first element.
        ASSERT_EQ(boxes.m_boxes.size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(boxes.m_boxes[0].caption, c.caption);
        EXPECT_EQ(boxes.m_boxes[0].text, c.text);
        EXPECT_EQ(boxes.m_boxes[0].icon, c.icon);
    }
    RecordingBoxes boxes;
    // If the text were used as a format, the percent sign and what follows would be taken as a
    // conversion. The accented letters check that the text arrives as UTF-8. When changing the
    // literal, mind that a hex escape runs on for as long as hex digits follow; the "t" ends it
    // here.
    ShowMessage(1, wxString::FromUTF8("100% \xc3\xa9t\xc3\xa9"));  // the text is not a format
    ASSERT_EQ(boxes.m_boxes.size(), 1u);
    EXPECT_EQ(boxes.m_boxes[0].text, "Error : 100% \xc3\xa9t\xc3\xa9");
}

// A pane of the frame as the selectors see it.
class PaneDouble : public IVideoPane {
public:
    explicit PaneDouble(VideoRenderWnd* window) : m_pWindow(window) {}
    void ShowControls(bool show) override {
        m_calls.push_back(show ? "controls on" : "controls off");
    }
    // Noted and also passed on to the real window, so a test can check both the order of the calls
    // and what became of the renderer.
    void ShowPicture(const wxString& path) override {
        m_calls.push_back("picture " + path.utf8_string());
        m_pWindow->ShowPicture(path);
    }
    VideoRenderWnd* GetRenderWnd() override { return m_pWindow; }
    void RefreshPane() override { m_calls.push_back("refresh"); }
    std::vector<std::string> m_calls;

private:
    VideoRenderWnd* m_pWindow;
};

// Every element gets the same ID, and the Image element is left out when no picture is named.
// Nothing is escaped, so the file names must not contain characters that XML reserves.
std::string MediaXml(const std::string& file, bool video, const std::string& image = "") {
    return "<MediaFile><ID>1</ID><HasVideo>" + std::string(video ? "1" : "0") +
           "</HasVideo><HasAudio>1</HasAudio><VideoWidth>320</VideoWidth><VideoHeight>240</VideoHeight>"
           "<AudioBitRate>32</AudioBitRate><VideoBitRate>256</VideoBitRate><FrameRate>15</FrameRate>"
           "<KeyFrameRate>1</KeyFrameRate><File>" +
           file + "</File>" + (image.empty() ? "" : "<Image>" + image + "</Image>") +
           "<Size>1</Size></MediaFile>";
}

TEST(VideoSelectors, ChaptersOfNoneToThreeMedia) {
    const std::string clip = player_video_test::MakeClip({3.0, true, true});
    ASSERT_FALSE(clip.empty());
    // A work folder with the media, a picture, and a file outside it.
    const std::filesystem::path work = v7test::TempPath("work");
    std::filesystem::create_directories(work / "media");
    // The copy throws if the target already exists, so the work folder has to be fresh for each
    // run.
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        std::filesystem::copy_file(clip, work / "media" / name);
    std::filesystem::copy_file(WidePng(), work / "scene.png");
    // A perfectly playable clip right beside the work folder. "../outside.mp4" does lead to it, so
    // a refusal can only come from the path and not from the contents.
    std::filesystem::copy_file(clip, std::filesystem::path(v7test::TempPath("outside.mp4")));
    std::ofstream(work / "media" / "broken.mp4") << "not an MP4 file";
    player::PL7InfoProfile profile;
    profile.SetWorkDir(wxString::FromUTF8(work.string()));
    profile.SetFilePath("/home/user/lesson.zyph");

    // A single medium is opened as the secondary. With two, the first is the primary and the
    // second the secondary, and a third is not opened. In the failing row the primary stays open
    // although the load as a whole failed and the engine is not marked as opened. The first path
    // uses a backslash, which must work like a slash.
    struct Case {
        const char* name;
        std::vector<std::string> media;  // <MediaFile> elements
        bool loaded;
        std::string box;  // the error text, empty for none
        bool primary, secondary, opened;
        bool split;
        bool left;  // 10020 and 10402 enabled
        std::vector<std::string> paneCalls;
    } cases[] = {
        {"no media",
         {},
         false,
         "Error : Cannot find any media files in /home/user/lesson.zyph file",
         false,
         false,
         false,
         false,
         false,
         {}},
        {"one medium",
         {MediaXml("media\\a.mp4", true)},
         true,
         "",
         false,
         true,
         true,
         false,
         false,
         {"controls on"}},
        {"two media",
         {MediaXml("media/a.mp4", true), MediaXml("media/b.mp4", true)},
         true,
         "",
         true,
         true,
         true,
         true,
         true,
         {}},
        {"three media",
         {MediaXml("media/a.mp4", true), MediaXml("media/b.mp4", true),
          MediaXml("media/c.mp4", true)},
         true,
         "",
         true,
         true,
         true,
         true,
         true,
         {}},
        {"a failing open",
         {MediaXml("media/a.mp4", true), MediaXml("media/broken.mp4", true)},
         false,
         "Error : Cannot open media/broken.mp4 file!",
         true,
         false,
         false,
         true,
         true,
         {}},
        {"a path that climbs out",
         {MediaXml("../outside.mp4", true)},
         false,
         "Error : Cannot open ../outside.mp4 file!",
         false,
         false,
         false,
         false,
         false,
         {"controls on"}},
        {"one medium without video",
         {MediaXml("media/a.mp4", false, "scene.png")},
         true,
         "",
         false,
         true,
         true,
         false,
         false,
         {"controls on", "picture " + (work / "scene.png").string(), "refresh"}},
        {"one medium without video or picture",
         {MediaXml("media/a.mp4", false)},
         true,
         "",
         false,
         true,
         true,
         false,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player::MediaNodeList media;
        // With no media the list is left as constructed and nothing is parsed.
        if (!c.media.empty()) {
            std::string xml = "<Media>";
            for (const std::string& one : c.media) xml += one;
            xml += "</Media>";
            wxStringInputStream input(wxString::FromUTF8(xml));
            wxXmlDocument document(input);
            ASSERT_TRUE(document.IsOk());
            ASSERT_TRUE(media.LoadFrom(document.GetRoot()));
        }
        // Has to be in place before LoadMedia, which reports its errors through the installed
        // message box. A new one for each row starts with an empty list.
        RecordingBoxes boxes;
        VideoRenderEngine engine;
        VideoLoadSelectorImp loader(&media, &engine, &profile);
        EXPECT_EQ(loader.LoadMedia(), c.loaded);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.m_boxes.empty());
        } else {
            ASSERT_EQ(boxes.m_boxes.size(), 1u);
            EXPECT_EQ(boxes.m_boxes[0].text, c.box);
            EXPECT_EQ(boxes.m_boxes[0].caption, "Error");
        }
        EXPECT_EQ(engine.GetContext(VideoRenderEngine::kPrimary).IsOpen(), c.primary);
        EXPECT_EQ(engine.GetContext(VideoRenderEngine::kSecondary).IsOpen(), c.secondary);
        EXPECT_EQ(engine.IsOpened(), c.opened);

        // The frame's panes, view menu and tools.
        wxFrame* frame =
            new wxFrame(nullptr, wxID_ANY, "selectors", wxPoint(40, 40), wxSize(700, 400));
        auto* menuBar = new wxMenuBar;
        auto* view = new wxMenu;
        view->AppendRadioItem(kDualVideoItem, "Dual Video");
        view->AppendRadioItem(kLeftVideoOnlyItem, "Left Video Only");
        view->AppendRadioItem(kRightVideoOnlyItem, "Right Video Only");
        menuBar->Append(view, "View");
        frame->SetMenuBar(menuBar);
        // Everything starts disabled, so an item found enabled later was enabled by UpdateMenu,
        // and the row without media can show that it leaves them alone.
        for (int id : {kDualVideoItem, kLeftVideoOnlyItem, kRightVideoOnlyItem})
            menuBar->Enable(id, false);
        wxToolBar* tools = frame->CreateToolBar();
        for (int id : {kDualVideoTool, kLeftVideoOnlyTool, kRightVideoOnlyTool})
            tools->AddTool(id, "view", wxBitmap(16, 16));
        tools->Realize();
        for (int id : {kDualVideoTool, kLeftVideoOnlyTool, kRightVideoOnlyTool})
            tools->EnableTool(id, false);
        auto* splitter = new wxSplitterWindow(frame, wxID_ANY);
        auto* left = new VideoRenderWnd(splitter, 5001);
        auto* right = new VideoRenderWnd(splitter, 5002);
        // The splitter starts with only the right window, and the left one is hidden because it is
        // not yet part of it. A split found later is the work of Layout.
        splitter->Initialize(right);
        left->Hide();
        PaneDouble pane(right);
        frame->Show();
        // The pane shows a picture to begin with: its renderer, once it has taken the
        // pane, is given back, and lets go of it in a later event.
        ASSERT_TRUE(v7test::RunUntil([&] { return !right->GetChildren().empty(); }));
        // With the still picture shown the right window has no renderer. One found at the end was
        // therefore made by the selector, not left over from construction.
        right->ShowPicture(wxString::FromUTF8((work / "scene.png").string()));
        ASSERT_TRUE(v7test::RunUntil([&] { return right->GetChildren().empty(); }));

        VideoLayoutSelector layout(&media, &profile);
        layout.Layout(left, splitter);
        layout.ShowMedia(&pane);
        layout.UpdateMenu(menuBar, tools);
        // Menu, tools and layout follow the list of media and not the success of the load: the
        // rows with a failing open still get their items enabled.
        const bool any = !c.media.empty();
        EXPECT_EQ(splitter->IsSplit(), c.split);
        if (c.split) {
            EXPECT_EQ(splitter->GetWindow1(), left);
            EXPECT_EQ(splitter->GetWindow2(), right);
        }
        // The whole list is compared, so the order counts: controls first, then the picture, then
        // the refresh.
        EXPECT_EQ(pane.m_calls, c.paneCalls);
        // True where video should end up in the right pane: a single medium whose only call was to
        // turn the controls on, or two media. A sound-only medium has other calls or none, and
        // three media are handled apart below.
        const bool videoPane = c.media.size() == 1
                                   ? c.paneCalls == std::vector<std::string>{"controls on"}
                                   : c.media.size() == 2;
        if (c.media.size() == 3) {
            EXPECT_FALSE(right->HasRenderer()) << "ShowMedia leaves the pane of three media alone";
        } else if (videoPane && c.name != std::string("a path that climbs out")) {
            EXPECT_TRUE(right->HasRenderer());
            EXPECT_FALSE(right->HasPicture());
        }
        EXPECT_EQ(menuBar->IsEnabled(kDualVideoItem), any);
        // The left pane exists only with two or more media, so its item needs more than a list
        // that is not empty.
        EXPECT_EQ(menuBar->IsEnabled(kLeftVideoOnlyItem), any && c.left);
        EXPECT_EQ(menuBar->IsEnabled(kRightVideoOnlyItem), any);
        EXPECT_EQ(tools->GetToolEnabled(kDualVideoTool), any);
        EXPECT_EQ(tools->GetToolEnabled(kLeftVideoOnlyTool), any && c.left);
        EXPECT_EQ(tools->GetToolEnabled(kRightVideoOnlyTool), any);
        if (any) {
            EXPECT_TRUE(menuBar->IsChecked(kDualVideoItem));
        }
        // The deletion happens in a later event, so events are run before the next row builds a
        // frame with the same ids.
        frame->Destroy();
        v7test::RunEvents(20);
    }
}

}  // namespace
