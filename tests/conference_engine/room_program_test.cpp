// The sample room as the README's first command shows it: the built
// meetingdesk on a screen of the test's own, started with the sample
// conference parameters on a fresh profile, the program folder's scenario
// playing the other participants. What the engine draws is read from the
// screen: each camera's render window, the picture in it that moves, the name
// burnt into it and the name in its cell's title (OCR, tesseract), the local
// preview, and the shared desktop that comes forward during Ada's share.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "test_paths.h"
#include "test_server.h"
#include "x_screen.h"
#include "test_temp.h"

// Last: Xlib's macros (None, Status, Bool) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

// A colour channel of X pixels: where its bits lie, and their highest value.
struct Channel {
    int shift = 0;
    unsigned long most = 0;
    explicit Channel(unsigned long mask) {
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        most = mask;
    }
    char Of(unsigned long pixel) const {
        return most == 0 ? 0 : static_cast<char>(((pixel >> shift) & most) * 255 / most);
    }
};

// The whole screen as a PPM picture, read on a connection of the test's own:
// ImageMagick's import starts a program and packs a PNG for every picture,
// which took a second and more on a loaded machine and stretched the time
// between one picture and the next past what the room shows of a window.
bool GrabScreen(const std::string& display, const std::string& path) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return false;
    const Window root = DefaultRootWindow(x);
    XWindowAttributes attributes{};
    XImage* image = XGetWindowAttributes(x, root, &attributes) != 0
                        ? XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)
                        : nullptr;
    bool written = false;
    if (image != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << image->width << " " << image->height << "\n255\n";
        const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
        std::vector<char> row(static_cast<size_t>(image->width) * 3);
        for (int y = 0; y < image->height; ++y) {
            for (int i = 0; i < image->width; ++i) {
                const unsigned long pixel = XGetPixel(image, i, y);
                row[3 * static_cast<size_t>(i)] = red.Of(pixel);
                row[3 * static_cast<size_t>(i) + 1] = green.Of(pixel);
                row[3 * static_cast<size_t>(i) + 2] = blue.Of(pixel);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        written = out.good();
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return written;
}

// A window the engine draws into: a native child window of one of the
// program's windows, big enough for a picture; at its place on the screen.
struct RenderWindow {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

class RoomProgram : public ::testing::Test {
protected:
    // One screen for the suite, with its window manager.
    static void SetUpTestSuite() {
        s_screen = std::make_unique<v7test::XScreen>();
        if (!s_screen->Start(s_screenError)) s_screen.reset();
    }
    static void TearDownTestSuite() { s_screen.reset(); }

    void SetUp() override {
        ASSERT_NE(s_screen, nullptr) << s_screenError;
        std::string pattern = v7test::RunTempPath("v7-room-program-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_pictures = v7test::ArtifactDir("conference_engine_room");
        const std::string home = m_root + "/home";
        m_profile = home + "/Documents/Pellinord";
        ASSERT_EQ(std::system(("mkdir -p '" + m_profile + "/config' '" + m_root + "/run' '" + home +
                               "/.config' '" + m_pictures + "'")
                                  .c_str()),
                  0);
        ::chmod((m_root + "/run").c_str(), 0700);
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
        std::ofstream(m_profile + "/config/general.ini") << "[Conference]\nShowAVWizard=0\n";
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0 || text.rfind("XDG_", 0) == 0 ||
                text.rfind("DISPLAY=", 0) == 0 || text.rfind("ASAN_OPTIONS=", 0) == 0 ||
                text.rfind("V7_ENGINE_SCENARIO=", 0) == 0)
                continue;
            m_environment.push_back(text);
        }
        m_environment.push_back("HOME=" + home);
        m_environment.push_back("DISPLAY=" + s_screen->Display());
        m_environment.push_back("XDG_RUNTIME_DIR=" + m_root + "/run");
        // The program ends at once at its exit; a leak check there would only see the toolkit.
        m_environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        // The room's tones go to a file, not to a sound server of the machine.
        m_environment.push_back("V7_AUDIO_BACKEND=file");
        m_environment.push_back("V7_AUDIO_FILE_PLAYBACK=" + m_root + "/played.raw");
    }
    void TearDown() override {
        // The program's log stays beside the pictures.
        std::system(("cp -r '" + m_profile + "/Log' '" + m_pictures + "/' 2>/dev/null; rm -rf '" +
                     m_root + "'")
                        .c_str());
    }

    // The sample parameters, naming the stand-in management server.
    std::string SessionFile(int serverPort) const {
        std::ifstream sample(v7test::SourceDir() + "/samples/meetingdesk-session.ini");
        std::string text((std::istreambuf_iterator<char>(sample)),
                         std::istreambuf_iterator<char>());
        const size_t room = text.find("[Room]\n");
        if (room == std::string::npos) return {};
        text.insert(room + 7, "Server=127.0.0.1:" + std::to_string(serverPort) + "\n");
        const std::string path = m_root + "/session.ini";
        std::ofstream(path) << text;
        return path;
    }

    std::string LogText() const {
        std::string all = s_screen->Run("cat '" + m_profile + "'/Log/* 2>/dev/null", 10);
        return all;
    }

    // The viewable native windows under the program's windows of at least
    // 160 x 120 pixels: the render windows the client made for the engine.
    std::vector<RenderWindow> RenderWindows() const {
        std::vector<RenderWindow> candidates;
        // xwininfo gives up at a window that goes while it walks the tree (the
        // toolkit's windows come and go): only a whole walk counts.
        std::string all;
        for (int attempt = 0; attempt < 20 && all.empty(); ++attempt) {
            all = s_screen->Run("xwininfo -root -tree && echo whole-tree", 10);
            if (all.find("whole-tree") == std::string::npos) all.clear();
        }
        std::istringstream tree(all);
        // Lines: indentation, id, name, (class), WxH+x+y relative, +x+y absolute.
        static const std::regex line(
            R"(^(\s*)(0x[0-9a-f]+) (.*) \((.*)\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
        // The depth of the nearest window of the program above the current line.
        std::vector<size_t> programDepths;
        std::string text;
        while (std::getline(tree, text)) {
            std::smatch m;
            if (!std::regex_match(text, m, line)) continue;
            const size_t depth = m[1].length();
            while (!programDepths.empty() && programDepths.back() >= depth)
                programDepths.pop_back();
            if (m[4].str().find("\"meetingdesk\"") != std::string::npos) {
                programDepths.push_back(depth);
                continue;
            }
            const int width = std::stoi(m[5]), height = std::stoi(m[6]);
            if (programDepths.empty() || !m[4].str().empty() || width < 160 || height < 120)
                continue;
            candidates.push_back({m[2], std::stoi(m[7]), std::stoi(m[8]), width, height});
        }
        if (candidates.empty()) return {};
        // Which of them are viewable, asked in one command: a command a window
        // stretched a round to seconds on a loaded machine, and with it the time
        // between one round's pictures and the next's.
        std::string ids;
        for (const RenderWindow& w : candidates) ids += " " + w.id;
        std::istringstream viewable(s_screen->Run(
            "for id in" + ids +
                "; do xwininfo -id $id | grep -q 'Map State: IsViewable' && echo $id; done",
            30));
        std::set<std::string> shown;
        for (std::string id; std::getline(viewable, id);) shown.insert(id);
        std::vector<RenderWindow> found;
        for (const RenderWindow& w : candidates)
            if (shown.count(w.id) != 0) found.push_back(w);
        return found;
    }

    // ImageMagick on the screen's pictures: a part of a screenshot, below the
    // window's top edge by `top`, with further options (`convert`'s) applied.
    std::string Crop(const std::string& shot, const RenderWindow& w, const std::string& name,
                     int top = 0, int height = 0, const std::string& options = "") const {
        const std::string out = m_pictures + "/" + name + ".png";
        const int h = height > 0 ? height : w.height;
        s_screen->Run("convert '" + shot + "' -crop " + std::to_string(w.width) + "x" +
                          std::to_string(h) + "+" + std::to_string(w.x) + "+" +
                          std::to_string(w.y + top) + " +repage " + options + " '" + out + "'",
                      20);
        return out;
    }
    std::string Ocr(const std::string& png) const {
        // One thread: tesseract's own threads crawl on a loaded machine.
        return s_screen->Run("OMP_THREAD_LIMIT=1 tesseract '" + png + "' stdout 2>/dev/null", 60);
    }
    // Pixels that differ between two pictures of the same size.
    long ChangedPixels(const std::string& a, const std::string& b) const {
        const std::string count =
            s_screen->Run("compare -metric AE -fuzz 8% '" + a + "' '" + b + "' null: 2>&1", 20);
        return count.empty() ? -1 : std::atol(count.c_str());
    }
    // Mean brightness, 0 to 1.
    double Brightness(const std::string& png) const {
        return std::atof(
            s_screen->Run("convert '" + png + "' -colorspace Gray -format '%[fx:mean]' info:", 20)
                .c_str());
    }
    std::string Shot(const std::string& name) const {
        const std::string path = m_pictures + "/" + name + ".ppm";
        GrabScreen(s_screen->Display(), path);
        return path;
    }

    static inline std::unique_ptr<v7test::XScreen> s_screen;
    static inline std::string s_screenError;
    std::string m_root, m_profile, m_pictures;
    std::vector<std::string> m_environment;
};

bool Reads(const std::string& text, const std::string& name) {
    return text.find(name) != std::string::npos;
}

TEST_F(RoomProgram, CamerasPreviewAndTheSharedScreenAreDrawnWhereTheRoomShowsThem) {
    v7test::TestServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    std::ifstream rules(v7test::SourceDir() + "/samples/meetingdesk-stream-server.json");
    ASSERT_TRUE(server.Script(
        std::string((std::istreambuf_iterator<char>(rules)), std::istreambuf_iterator<char>())));
    const std::string session = SessionFile(server.Port());
    ASSERT_FALSE(session.empty());
    v7test::ProgramRun run(v7test::ProgramDir() + "/meetingdesk", {session}, m_environment);
    ASSERT_TRUE(run.Started());
    // The pictures are taken from the local user's entry on (the client's own
    // log line of it): the preview comes with the entry, and each participant's
    // news comes on a lane of its own, so that on a loaded machine Chen Wei's
    // entry was logged only as Ada's share came forward and covered the room.
    ASSERT_TRUE(v7test::WaitFor([&] { return Reads(LogText(), "进入会议[OK"); }, 60000))
        << LogText();
    const auto entered = std::chrono::steady_clock::now();

    // While the room plays, only pictures are taken: the render windows and two
    // screenshots a second apart, round after round until the conference ends.
    // Reading them (OCR) takes seconds a window on a busy machine, longer than
    // the scenario shows some of them, so that comes afterwards.
    struct Capture {
        long long afterMs = 0;
        std::vector<RenderWindow> windows;
        std::string first, second;
    };
    std::vector<Capture> captures;
    // The scenario's room lasts under half a minute; a round takes a second and more.
    constexpr size_t kMostCaptures = 120;
    while (captures.size() < kMostCaptures && run.Running() &&
           !Reads(LogText(), "ShowExitMessage: Conference ended")) {
        const std::string tag = std::to_string(captures.size() + 1);
        Capture c;
        c.afterMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - entered)
                        .count();
        c.windows = RenderWindows();
        c.first = Shot("room-" + tag + "-a");
        ::sleep(1);
        c.second = Shot("room-" + tag + "-b");
        captures.push_back(std::move(c));
    }

    // Each of these must be seen once: a camera's window reads its owner's
    // name in the picture and in the cell's title above it, and its picture
    // moves; the preview reads the local user's name; Ada's share came forward
    // by itself with the desktop she shares. Each keeps what its last round
    // found wrong.
    const std::vector<std::string> cameras = {"Ada Lindqvist", "Bruno Keller", "Chen Wei"};
    std::map<std::string, std::string> missing;
    for (const char* want : {"Ada Lindqvist", "Bruno Keller", "Chen Wei", "preview", "share"})
        missing[want] = "never seen";
    std::map<std::string, long long> seenAfterMs;
    // What each window's picture was found to read, so that a window already
    // made out is not read again.
    std::map<std::string, std::string> readIn;
    for (size_t round = 0; round < captures.size() && !missing.empty(); ++round) {
        const Capture& c = captures[round];
        const std::string tag = std::to_string(round + 1);
        auto seen = [&](const std::string& what) {
            if (missing.erase(what) != 0) seenAfterMs[what] = c.afterMs;
        };
        if (missing.count("share") != 0) {
            const std::string text = Ocr(c.first);
            if (Reads(text, "Quarterly Report") && Reads(text, "Shared by Ada Lindqvist"))
                seen("share");
        }
        for (size_t i = 0; i < c.windows.size(); ++i) {
            const RenderWindow& w = c.windows[i];
            if (readIn.count(w.id) != 0 && missing.count(readIn[w.id]) == 0) continue;
            const std::string name = "window-" + tag + "-" + std::to_string(i);
            const std::string a = Crop(c.first, w, name + "-a");
            // The names are white on a dark band over coloured bars: OCR reads
            // what is near white, turned black on white.
            const std::string picture = Ocr(
                Crop(c.first, w, name + "-text", 0, 0, "-colorspace Gray -threshold 80% -negate"));
            if (missing.count("preview") != 0 && Reads(picture, "Test User")) {
                readIn[w.id] = "preview";
                if (Brightness(a) >= 0.15)
                    seen("preview");
                else
                    missing["preview"] = "dark";
            } else if (missing.count("preview") != 0 && readIn.count(w.id) == 0 &&
                       Brightness(a) < 0.15) {
                // Nothing drawn yet in the round's first picture. The preview comes
                // with the entry, and a loaded machine draws its first picture late:
                // it may be drawn only by the round's second picture, and the share
                // may cover it before the next round.
                const std::string later = Ocr(Crop(c.second, w, name + "-b-text", 0, 0,
                                                   "-colorspace Gray -threshold 80% -negate"));
                if (Reads(later, "Test User")) {
                    readIn[w.id] = "preview";
                    if (Brightness(Crop(c.second, w, name + "-b")) >= 0.15)
                        seen("preview");
                    else
                        missing["preview"] = "dark";
                }
            }
            for (const std::string& camera : cameras) {
                if (missing.count(camera) == 0 || !Reads(picture, camera)) continue;
                readIn[w.id] = camera;
                const std::string title =
                    Ocr(Crop(c.first, w, name + "-title", -22, 22, "-resize 300%"));
                const long changed = ChangedPixels(a, Crop(c.second, w, name + "-b"));
                if (!Reads(title, camera))
                    missing[camera] = "the cell's title reads \"" + title + "\"";
                else if (changed < 200)
                    missing[camera] =
                        "the picture changed in " + std::to_string(changed) + " pixels";
                else
                    seen(camera);
            }
        }
        std::cout << "round " << tag << " at " << c.afterMs << " ms, " << c.windows.size()
                  << " windows";
        for (const auto& [what, problem] : missing) std::cout << "; " << what << ": " << problem;
        std::cout << std::endl;
    }
    std::string report;
    for (const auto& [what, problem] : missing) report += what + ": " + problem + "\n";
    EXPECT_TRUE(missing.empty()) << report << "in " << captures.size() << " rounds";
    for (const auto& [what, ms] : seenAfterMs)
        std::cout << what << " seen " << ms << " ms after the entry" << std::endl;
    // The screenshots stay beside the test's other pictures, as PNG, only when something was not
    // seen.
    for (const Capture& c : captures)
        for (const std::string& shot : {c.first, c.second}) {
            if (!missing.empty())
                s_screen->Run(
                    "convert '" + shot + "' '" + shot.substr(0, shot.size() - 4) + ".png'", 60);
            std::remove(shot.c_str());
        }

    // The conference ends: the engine stops drawing before the windows go.
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return Reads(LogText(), "ShowExitMessage: Conference ended"); }, 60000));
    const std::string box =
        s_screen->Run("xdotool search --onlyvisible --name '^Information($|\\()' | head -1", 10);
    if (!box.empty()) s_screen->Key(box.substr(0, box.find('\n')), "Return");
    const std::optional<int> status = run.Wait(30000);
    ASSERT_TRUE(status.has_value()) << "the client goes on after the end";
    EXPECT_EQ(*status, 0);
}

}  // namespace
