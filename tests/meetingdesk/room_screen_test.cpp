// The room as a user meets it: the built meetingdesk on the engine stand-in,
// on a screen of the suite's own under a window manager, with scenarios of
// the suite's own. What is checked is on the screen: the windows the window
// manager shows, their rectangles and stacking, and what an OCR of a picture
// reads (tesseract); and what the toolkit said on the program's standard
// error.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_client.h"
#include "program_run.h"
#include "program_user.h"
#include "test_paths.h"
#include "test_server.h"
#include "x_screen.h"

namespace {

v7test::XScreen* g_pScreen = nullptr;
std::string g_strScreenError;

constexpr char kFrameTitle[] = "Dravenholtium 7.0 - Sample conference";
// The log line of the entry into the room ("entered the conference").
constexpr char kEntered[] = "\u8fdb\u5165\u4f1a\u8bae[OK";

// Two colleagues in the room, one of them presenting, and three chat lines:
// the last comes 8.5 s after the entry.
constexpr char kRoomScenario[] =
    "started  join 2 \"Ada Lindqvist\" host\n"
    "0        join 3 \"Bruno Keller\"\n"
    "entered  presenter 2\n"
    "500      chat 2 \"Welcome everyone\"\n"
    "3000     chat 3 \"Slides are ready\"\n"
    "5000     chat 2 \"Budget looks fine\"\n";

// The two colleagues in four video cells (the room's layout 8, which has no data area)
// with their cameras on and a chat line, then Ada's screen share, seen full screen,
// `startMs` after that line and for `lengthMs`; `after` follows its end.
std::string ShareScenario(int startMs, int lengthMs, const std::string& after = {}) {
    return "started  join 2 \"Ada Lindqvist\" host\n"
           "0        join 3 \"Bruno Keller\"\n"
           "0        layout 8\n"
           "entered  presenter 2\n"
           "0        camera 2 on\n"
           "0        camera 3 on\n"
           "500      chat 2 \"Before the share\"\n" +
           std::to_string(startMs) + " share 2 on\n0 page 2 2\n" + std::to_string(lengthMs) +
           " share 2 off\n0 page 2 0\n" + after;
}

// A six-second share, and a chat line 3 s after its end.
const std::string kShareScenario =
    ShareScenario(6000, 6000, "3000     chat 3 \"After the share\"\n");
// A share longer than any walk of the roads in and out of its full screen takes: on two
// loaded processors, where each reading of the screen takes seconds, a minute's share
// ended under a case's feet. The case ends the run.
const std::string kLongShareScenario = ShareScenario(6000, 900000);
// The same share half a minute after the entry: time enough, on a loaded machine, for a
// key pressed once the room is entered to be taken before the share begins.
const std::string kLateShareScenario = ShareScenario(30000, 900000);
// A line of the desktop the stand-in's share shows.
constexpr char kSharedText[] = "Quarterly Report";

// The loss warning of the log: at most one in 5 s of the statistics timer's
// 1 s ticks, the first reading only starting the clock.
constexpr char kLossWarning[] = "\u4e22\u5305\u7387[";

using program_user::ProgramUser;
const auto& ReadAll = ProgramUser::ReadAll;

// White space of any kind and length as one blank: an OCR breaks lines
// where the screen has none.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The layout of the run profile of scripts/run: its LastView line.
int RunProfileLastView() {
    std::smatch found;
    const std::string script = ReadAll(v7test::SourceDir() + "/scripts/run");
    if (!std::regex_search(script, found, std::regex("LastView=([0-9]+)"))) return -1;
    return std::stoi(found[1].str());
}

class RoomScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(g_pScreen, nullptr) << g_strScreenError;
        ASSERT_TRUE(m_user.Make("room", g_pScreen->Display()));
    }
    void TearDown() override {
        m_run.reset();
        // A widget laid out narrower than the toolkit can draw it, or a toolkit call
        // on a wrong object, is said on standard error: the room never says so.
        EXPECT_EQ(ToolkitComplaints(), std::vector<std::string>{});
    }

    // Enters the sample room with the profile's layout (LastView; none: the
    // template's) and the scenario's steps, on the stand-in server of
    // scripts/run, or on `server` ("host:port") when given.
    void Enter(int lastView, const std::string& scenario,
               const std::string& server = std::string()) {
        std::ofstream general(m_user.profile + "/config/general.ini");
        general << "[Conference]\nShowAVWizard=0\n";
        if (lastView >= 0) general << "LastView=" << lastView << "\n";
        general.close();
        const std::string scenarioPath = m_user.root + "/scenario.txt";
        std::ofstream(scenarioPath) << scenario;
        std::vector<std::string> environment = m_user.environment;
        environment.push_back("V7_ENGINE_SCENARIO=" + scenarioPath);
        std::string address = server;
        if (address.empty()) {
            m_server = std::make_unique<v7test::TestServer>();
            ASSERT_TRUE(m_server->Start()) << m_server->Error();
            ASSERT_TRUE(m_server->Script(
                ReadAll(v7test::SourceDir() + "/samples/meetingdesk-stream-server.json")));
            address = "127.0.0.1:" + std::to_string(m_server->Port());
        }
        std::string parameters = ReadAll(v7test::SourceDir() + "/samples/meetingdesk-session.ini");
        const size_t room = parameters.find("[Room]\n");
        ASSERT_NE(room, std::string::npos);
        parameters.insert(room + 7, "Server=" + address + "\n");
        const std::string path = m_user.root + "/session.ini";
        std::ofstream(path) << parameters;
        // Through a shell that becomes the program, with its standard error in a file.
        m_run = std::make_unique<v7test::ProgramRun>(
            "/bin/sh",
            std::vector<std::string>{
                "-c", "exec \"$0\" \"$@\" 2>" + v7test::ShellQuote(StandardErrorPath()),
                v7test::ProgramDir() + "/meetingdesk", path},
            environment);
    }
    std::string StandardErrorPath() const { return m_user.root + "/stderr.txt"; }
    // The lines of the toolkit's warnings and criticals on the program's standard error.
    std::vector<std::string> ToolkitComplaints() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadAll(StandardErrorPath()));
        for (std::string line; std::getline(text, line);)
            if (line.find("-WARNING **") != std::string::npos ||
                line.find("-CRITICAL **") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // The first shown window whose title matches the expression, or empty.
    static std::string Search(const std::string& expression) {
        std::string found =
            g_pScreen->Run("xdotool search --onlyvisible --name " + v7test::ShellQuote(expression) +
                               " 2>/dev/null | head -1",
                           10);
        while (!found.empty() && std::isspace(static_cast<unsigned char>(found.back())))
            found.pop_back();
        return found;
    }
    static std::string WaitForWindow(const std::string& expression, int ms) {
        std::string found;
        v7test::WaitFor([&] { return !(found = Search(expression)).empty(); }, ms);
        return found;
    }
    // The frame, by the start of its title.
    static std::string WaitForFrame() { return WaitForWindow("^Dravenholtium 7\\.0 - ", 30000); }
    std::string LogText() const { return m_user.LogText(); }
    bool WaitForLog(const std::string& text, int ms) const {
        return v7test::WaitFor([&] { return LogText().find(text) != std::string::npos; }, ms);
    }
    // What an OCR reads in a region of the screen (all of it when empty),
    // enlarged for the toolkit's small type.
    std::string Read(int x = 0, int y = 0, int width = 0, int height = 0) const {
        std::string crop;
        if (width > 0 && height > 0)
            crop = " -crop " + std::to_string(width) + "x" + std::to_string(height) + "+" +
                   std::to_string(x) + "+" + std::to_string(y) + " +repage";
        return Squeezed(g_pScreen->Run(
            "import -window root" + crop +
                " -colorspace Gray -resize 200% png:- | tesseract stdin stdout 2>/dev/null",
            60));
    }
    // Where an OCR of a region of the screen finds the word (the middle of its box, on
    // the screen), or nothing.
    std::optional<std::pair<int, int>> FindWord(const std::string& word,
                                                const v7test::WindowGeometry& area) const {
        const std::vector<std::pair<int, int>> found = g_pScreen->FindWords(word, area);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // Rests the pointer at the right edge of the rectangle until a page's toolbar (a
    // narrow window of its own, wherever it shows) offers the tool, then clicks it;
    // false when none did.
    bool ClickPageTool(const v7test::WindowGeometry& area, const std::string& tool) const {
        std::optional<std::pair<int, int>> at;
        const auto offered = [&] {
            for (const std::string& window : ViewableWindows()) {
                v7test::WindowGeometry g;
                if (!g_pScreen->Geometry(window, g) || g.width < 40 || g.width > 200 ||
                    g.height < 100)
                    continue;
                g.height = std::min(g.height, 200);
                if ((at = FindWord(tool, g))) return true;
            }
            return false;
        };
        const bool shown = v7test::WaitFor(
            [&] {
                g_pScreen->Run("xdotool mousemove " + std::to_string(area.x + area.width - 4) +
                                   " " + std::to_string(area.y + area.height / 2),
                               10);
                return offered();
            },
            30000);
        if (!shown) return false;
        g_pScreen->Run("xdotool mousemove " + std::to_string(at->first) + " " +
                           std::to_string(at->second) + " click 1",
                       10);
        return true;
    }
    // Clicks the word where an OCR of the region finds it; false when it never does.
    bool ClickWord(const std::string& word, const v7test::WindowGeometry& area) const {
        std::optional<std::pair<int, int>> at;
        if (!v7test::WaitFor([&] { return (at = FindWord(word, area)).has_value(); }, 20000))
            return false;
        g_pScreen->Run("xdotool mousemove " + std::to_string(at->first) + " " +
                           std::to_string(at->second) + " click 1",
                       10);
        return true;
    }
    // The window that covers the whole screen, as the share's full screen does; empty when none.
    static std::string FullScreenWindow() {
        for (const std::string& window : ViewableWindows()) {
            v7test::WindowGeometry g;
            if (g_pScreen->Geometry(window, g) && g.x == 0 && g.y == 0 &&
                g.width == g_pScreen->Width() && g.height == g_pScreen->Height())
                return window;
        }
        return std::string();
    }
    static std::string ArtifactPath(const std::string& name) {
        const std::string dir = v7test::ArtifactDir("meetingdesk_room_screen_tests");
        std::system(("mkdir -p '" + dir + "'").c_str());
        return dir + "/" + name;
    }
    void Screenshot(const std::string& name) const {
        const std::string dir = v7test::ScreenshotDir();
        std::system(("mkdir -p '" + dir + "'").c_str());
        g_pScreen->Screenshot(dir + "/" + name);
    }
    // The windows the window manager shows, bottom to top.
    static std::vector<std::string> ViewableWindows() {
        std::vector<std::string> shown;
        for (const std::string& window : g_pScreen->Stacking())
            if (g_pScreen->IsShown(window)) shown.push_back(window);
        return shown;
    }
    static std::string Rectangle(const v7test::WindowGeometry& g) {
        return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
               std::to_string(g.x) + "+" + std::to_string(g.y);
    }
    // The pixels of a region of the screen, or of a skin picture of the
    // conference ("button/csb_preview.png"), whose colour is `colour`
    // ("#RRGGBB", opaque).
    static int ScreenPixels(const v7test::WindowGeometry& area, const std::string& colour) {
        return std::atoi(g_pScreen
                             ->Run("import -window root -crop " + Rectangle(area) +
                                       " +repage -depth 8 txt:- | grep -ci '" + colour + "'",
                                   20)
                             .c_str());
    }
    static int SkinPixels(const std::string& picture, const v7test::WindowGeometry& area,
                          const std::string& colour) {
        return std::atoi(g_pScreen
                             ->Run("convert " + v7test::SourceDir() + "/skin/images/conference/" +
                                       picture + " -crop " + Rectangle(area) +
                                       " +repage -depth 8 txt:- | grep -ci '" + colour + "FF'",
                                   20)
                             .c_str());
    }
    // The first x from `x` rightwards on the screen's row `y` whose colour is `colour`; -1 when
    // none is.
    static int FirstOnRow(int x, int y, const std::string& colour) {
        std::istringstream pixels(g_pScreen->Run(
            "import -window root -crop " + std::to_string(g_pScreen->Width() - x) + "x1+" +
                std::to_string(x) + "+" + std::to_string(y) + " +repage -depth 8 txt:-",
            20));
        // "12,0: (46,52,54)  #2E3436  srgb(46,52,54)"
        for (std::string line; std::getline(pixels, line);)
            if (line.find(colour) != std::string::npos) return x + std::atoi(line.c_str());
        return -1;
    }
    // The lines of the log that hold the text.
    size_t LogCount(const std::string& text) const {
        const std::string log = LogText();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    // The windows the window manager shows that do not lie wholly on the
    // screen, with their rectangles.
    std::vector<std::string> WindowsOffTheScreen() const {
        std::vector<std::string> off;
        for (const std::string& window : g_pScreen->Stacking()) {
            if (!g_pScreen->IsShown(window)) continue;
            v7test::WindowGeometry g;
            if (!g_pScreen->Geometry(window, g)) continue;
            if (g.x < 0 || g.y < 0 || g.x + g.width > g_pScreen->Width() ||
                g.y + g.height > g_pScreen->Height())
                off.push_back(window + " " + std::to_string(g.width) + "x" +
                              std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
                              std::to_string(g.y));
        }
        return off;
    }
    // Sends one message to the frame's command socket, as the local test
    // driver does.
    bool Command(const std::string& message) const {
        const int fd = command_client::Connect(m_user.runtime + "/dravenholtium7");
        if (fd < 0) return false;
        const bool sent =
            ::send(fd, message.data(), message.size(), 0) == static_cast<ssize_t>(message.size());
        ::close(fd);
        return sent;
    }

    ProgramUser m_user;
    std::unique_ptr<v7test::TestServer> m_server;
    std::unique_ptr<v7test::ProgramRun> m_run;
};

// scripts/run's profile: the list and the chat stay on screen, the title
// names the room once, and every window lies on the screen.
TEST_F(RoomScreen, TheRunProfileKeepsTheListAndTheChatOnScreen) {
    const int lastView = RunProfileLastView();
    ASSERT_GE(lastView, 0) << "scripts/run's profile names no layout";
    Enter(lastView, kRoomScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty()) << "no frame";
    EXPECT_EQ(g_pScreen->Run("xdotool getwindowname " + frame, 10),
              std::string(kFrameTitle) + "\n");
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    // Away from the window, as a user who reads: the names and the chat lines come on the
    // screen as the scenario brings them (seconds after the entry; more on a busy machine) and
    // stay there, where a sliding panel would have parked half a second after the pointer left.
    g_pScreen->Run("xdotool mousemove 900 500", 10);
    const std::vector<std::string> texts = {"Ada Lindqvist",    "Bruno Keller",
                                            "Test User",        "Welcome everyone",
                                            "Slides are ready", "Budget looks fine"};
    std::string read;
    const auto missing = [&] {
        std::vector<std::string> absent;
        for (const std::string& text : texts)
            if (read.find(text) == std::string::npos) absent.push_back(text);
        return absent;
    };
    // A read of nothing is a screen without a window of the client as much as an OCR cut off
    // at its limit: the failure tells which. A client that has ended shows nothing more.
    const auto state = [&] {
        std::string shown;
        for (const std::string& window : ViewableWindows())
            shown +=
                " " + window + " " +
                ::testing::PrintToString(g_pScreen->Run("xdotool getwindowname " + window, 10));
        const std::optional<int> status = m_run->Wait(0);
        if (!status.has_value()) return "the client runs; the windows shown:" + shown;
        const std::string said = ReadAll(StandardErrorPath());
        return "the client ended with status " + std::to_string(*status) +
               ", its standard error ending: " +
               said.substr(said.size() > 800 ? said.size() - 800 : 0) +
               "; the windows shown:" + shown;
    };
    v7test::WaitFor([&] { return read = Read(), missing().empty() || !m_run->Running(); }, 90000);
    EXPECT_EQ(missing(), std::vector<std::string>{})
        << "not on screen; read: " << read << "; " << state();
    ::sleep(3);
    Screenshot("meetingdesk_room_run_profile.png");
    read = Read();
    EXPECT_EQ(missing(), std::vector<std::string>{})
        << "gone from the screen; read: " << read << "; " << state();
    EXPECT_EQ(WindowsOffTheScreen(), std::vector<std::string>{});
}

// A participant who asks to speak: his row of the participant list shows the
// raised hand and his muted microphone and stopped camera whole, every pixel
// of the three icons inside the list's border.
TEST_F(RoomScreen, TheParticipantListShowsARaisedHandAndTheRowsLastIconWhole) {
    Enter(1,
          "started  join 2 \"Ada Lindqvist\" host\n"
          "0        join 3 \"Bruno Keller\"\n"
          "entered  presenter 2\n"
          "0        hand 3 on\n");
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(WaitForLog(kEntered, 30000));
    g_pScreen->Run("xdotool mousemove 900 500", 10);
    v7test::WindowGeometry shown;
    ASSERT_TRUE(g_pScreen->Geometry(frame, shown));
    std::optional<std::pair<int, int>> name;
    ASSERT_TRUE(
        v7test::WaitFor([&] { return (name = FindWord("Bruno", shown)).has_value(); }, 30000))
        << "no row of Bruno Keller";
    // The row's four state columns, each as wide as an icon of the strip (16 pixels), left
    // of the list's right border (1 pixel, the toolkit's dark line).
    const int border = FirstOnRow(name->first, name->second, "#2E3436");
    ASSERT_GT(border, name->first + 64) << "no border right of the name";
    const v7test::WindowGeometry row{border - 64, name->second - 12, 64, 24};
    const auto icon = [](int index) { return v7test::WindowGeometry{16 * index, 0, 16, 16}; };
    const int hand = SkinPixels("icon/plist.png", icon(5), "#E0A020");
    const int grey = SkinPixels("icon/plist.png", icon(13), "#A0A0A0") +
                     SkinPixels("icon/plist.png", icon(14), "#A0A0A0");
    ASSERT_GT(hand, 0);
    int shownHand = 0;
    v7test::WaitFor([&] { return (shownHand = ScreenPixels(row, "#E0A020")) == hand; }, 20000);
    Screenshot("meetingdesk_room_raised_hand.png");
    EXPECT_EQ(shownHand, hand) << "the raised hand's pixels in the row " << Rectangle(row);
    EXPECT_EQ(ScreenPixels(row, "#A0A0A0"), grey)
        << "the microphone's and the camera's pixels in the row " << Rectangle(row);
}

// The status bar's buttons lie inside the frame: the pixels of the Session
// log and the preview buttons' pictures are all on the screen, in the bar.
TEST_F(RoomScreen, TheStatusBarsLastButtonLiesInsideTheWindow) {
    Enter(1, kRoomScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(WaitForLog(kEntered, 30000));
    g_pScreen->Run("xdotool mousemove 900 500", 10);
    v7test::WindowGeometry shown;
    ASSERT_TRUE(g_pScreen->Geometry(frame, shown));
    // The bar's right end, 27 pixels high, as far as the frame reaches on the screen.
    const int right = std::min(shown.x + shown.width, g_pScreen->Width());
    const v7test::WindowGeometry bar{right - 120, shown.y + shown.height - 27, 120, 27};
    const int pictures = SkinPixels("button/csb_session.png", {0, 0, 22, 22}, "#404040") +
                         SkinPixels("button/csb_preview.png", {0, 0, 22, 22}, "#404040");
    ASSERT_GT(pictures, 0);
    int onScreen = 0;
    v7test::WaitFor([&] { return (onScreen = ScreenPixels(bar, "#404040")) == pictures; }, 20000);
    Screenshot("meetingdesk_room_status_bar.png");
    EXPECT_EQ(onScreen, pictures) << "the buttons' pixels in " << Rectangle(bar);
}

// The template's layout 10304 slides the list and the chat away: parked,
// 2 pixels of them show, and the menu bar beside them stays readable.
TEST_F(RoomScreen, InTheSlidingLayoutTheParkedPanelShowsTwoPixelsBesideAFreeMenuBar) {
    Enter(4, kRoomScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(WaitForLog(kEntered, 30000));
    g_pScreen->Run("xdotool mousemove 900 500", 10);
    std::string panel;
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return !(panel = g_pScreen->FindWindow("Participants")).empty(); }, 10000))
        << "no sliding panel";
    v7test::WindowGeometry g;
    const bool parked =
        v7test::WaitFor([&] { return g_pScreen->Geometry(panel, g) && g.x + g.width <= 2; }, 10000);
    Screenshot("meetingdesk_room_parked_panel.png");
    EXPECT_TRUE(parked) << "the panel shows " << g.x + g.width << " pixels";
    EXPECT_EQ(g.x + g.width, 2);
    v7test::WindowGeometry shown;
    ASSERT_TRUE(g_pScreen->Geometry(frame, shown));
    const std::string menu = Read(0, shown.y, 400, 24);
    EXPECT_NE(menu.find("Conference Control"), std::string::npos) << "the menu bar reads: " << menu;
}

// While the client connects, its connection window stays above the frame,
// also once the frame is clicked; the server here never answers.
TEST_F(RoomScreen, TheConnectionWindowStaysAboveTheFrameWhileItConnects) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Enter(1, "", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty());
    std::string connection;
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return !(connection = g_pScreen->FindWindow("Connection Status")).empty(); }, 10000));
    EXPECT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsAbove(connection, frame); }, 3000));
    v7test::WindowGeometry g;
    ASSERT_TRUE(g_pScreen->Geometry(frame, g));
    g_pScreen->Run("xdotool mousemove " + std::to_string(g.x + 40) + " " +
                       std::to_string(g.y + g.height / 2) + " click 1",
                   10);
    ::usleep(500 * 1000);
    Screenshot("meetingdesk_room_connecting.png");
    EXPECT_TRUE(g_pScreen->IsAbove(connection, frame)) << "the frame covers the connection window";
    ::close(listener);
}

// On the stand-in, which answers at once, the connection window's box shows
// the connection's steps before the entry hides the window: of the pictures
// of the window taken while it shows, one of the last reads them.
TEST_F(RoomScreen, TheConnectionWindowShowsItsStepsWhileItConnects) {
    Enter(1, kRoomScenario);
    ASSERT_FALSE(WaitForFrame().empty());
    std::string connection;
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return !(connection = g_pScreen->FindWindow("Connection Status")).empty(); }, 10000));
    v7test::WindowGeometry g;
    ASSERT_TRUE(g_pScreen->Geometry(connection, g));
    const std::string crop = " -crop " + Rectangle(g) + " +repage ";
    int pictures = 0;
    while (g_pScreen->IsShown(connection) && pictures < 2000)
        g_pScreen->Run("import -window root" + crop + m_user.root + "/box-" +
                           std::to_string(pictures++) + ".png",
                       10);
    ASSERT_TRUE(WaitForLog(kEntered, 30000));
    // The last picture may show the window going; the steps stay in the box until then.
    std::string read;
    for (int picture = pictures - 1; picture >= std::max(0, pictures - 4); --picture) {
        const std::string path = m_user.root + "/box-" + std::to_string(picture) + ".png";
        read = Squeezed(g_pScreen->Run(
            "convert " + path +
                " -colorspace Gray -resize 200% png:- | tesseract stdin stdout 2>/dev/null",
            60));
        if (read.find("Fetching available server list") != std::string::npos) {
            std::system(("cp " + path + " " + ArtifactPath("meetingdesk_room_connection_steps.png"))
                            .c_str());
            break;
        }
    }
    EXPECT_NE(read.find("Fetching available server list"), std::string::npos)
        << pictures << " pictures; the last ones read: " << read;
    EXPECT_NE(read.find("Start Conference"), std::string::npos) << read;
}

// The Session window's Room page, asked for on the command socket (its menu
// command), lists the room, every field's name and value whole, however wide
// its text. It is asked for until it is read.
TEST_F(RoomScreen, TheRoomPageListsTheRoomsProperties) {
    Enter(1, kRoomScenario);
    ASSERT_FALSE(WaitForFrame().empty());
    ASSERT_TRUE(WaitForLog(kEntered, 30000));
    std::string read;
    const bool listed = v7test::WaitFor(
        [&] {
            if (!Command("10513")) return false;
            ::usleep(300 * 1000);
            read = Read();
            return read.find("Room Title") != std::string::npos;
        },
        // Each reading takes seconds on a busy machine, and the ones before the hide are lost.
        120000);
    Screenshot("meetingdesk_room_page.png");
    ASSERT_TRUE(listed) << "no Room page rows; read: " << read;
    for (const char* text :
         {"Company:", "Creator:", "Room Title:", "Room Description:", "Max Users:", "Max Speakers:",
          "Conference Mode:", "Conference Quality:", "Start Mode:", "Sample conference",
          "Interactive", "960x720", "Anyone"})
        EXPECT_NE(read.find(text), std::string::npos)
            << text << " is not on screen; read: " << read;
}

// The Session window's page keys, typed into the frame and then into the
// Session window itself, which holds the keyboard focus once it is open:
// Ctrl+Shift+E opens it on its Events page, Ctrl+Shift+R turns it to the
// Room page.
TEST_F(RoomScreen, CtrlShiftRTurnsTheOpenSessionWindowToItsRoomPage) {
    Enter(1, kRoomScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty());
    ASSERT_TRUE(WaitForLog(kEntered, 30000));
    g_pScreen->Key(frame, "ctrl+shift+e");
    std::string session;
    v7test::WindowGeometry g;
    ASSERT_TRUE(v7test::WaitFor(
        [&] {
            for (const std::string& window : ViewableWindows())
                if (!v7test::SameWindow(window, frame) && g_pScreen->Geometry(window, g) &&
                    g.width > 300)
                    session = window;
            return !session.empty();
        },
        20000))
        << "no Session window";
    std::string read;
    ASSERT_TRUE(v7test::WaitFor(
        [&] {
            return (read = Read(g.x, g.y, g.width, g.height)).find("Attendance") !=
                   std::string::npos;
        },
        30000))
        << "the Session window reads: " << read;
    EXPECT_EQ(read.find("Room Title"), std::string::npos) << "not on its Events page: " << read;
    g_pScreen->Key(session, "ctrl+shift+r");
    ASSERT_TRUE(g_pScreen->IsActive(session)) << "the Session window does not hold the focus";
    const bool turned = v7test::WaitFor(
        [&] {
            return (read = Read(g.x, g.y, g.width, g.height)).find("Room Title") !=
                   std::string::npos;
        },
        30000);
    Screenshot("meetingdesk_room_session_keys.png");
    EXPECT_TRUE(turned) << "the Session window reads: " << read;
}

// A file offer nobody answers, then the host ends the conference: the
// client ends with status 0.
TEST_F(RoomScreen, AnUnansweredFileOfferAndTheEndOfTheConferenceEndWithStatusZero) {
    Enter(1,
          "started  join 2 \"Ada Lindqvist\" host\n"
          "entered  presenter 2\n"
          "500      file 2 1000 \"notes.txt\"\n"
          "1500     exit 4\n");
    ASSERT_FALSE(WaitForFrame().empty());
    const std::string box = WaitForWindow("^Information($|\\()", 30000);
    ASSERT_FALSE(box.empty()) << "no exit message";
    Screenshot("meetingdesk_room_file_offer_exit.png");
    g_pScreen->Key(box, "Return");
    const std::optional<int> status = m_run->Wait(30000);
    ASSERT_TRUE(status.has_value()) << "the client goes on after the exit";
    EXPECT_EQ(*status, 0);
}

// The sample conference of scripts/run, from the entry to the host's end of
// it: three cameras, voices, chat, a screen share; the client ends with
// status 0, and the toolkit never complains (the check of every case here).
TEST_F(RoomScreen, TheSampleConferenceRunsToItsEndWithStatusZero) {
    Enter(RunProfileLastView(), ReadAll(v7test::SourceDir() + "/config/engine_scenario.txt"));
    ASSERT_FALSE(WaitForFrame().empty()) << "no frame";
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    const std::string box = WaitForWindow("^Information($|\\()", 120000);
    ASSERT_FALSE(box.empty()) << "no exit message";
    g_pScreen->Key(box, "Return");
    const std::optional<int> status = m_run->Wait(30000);
    ASSERT_TRUE(status.has_value()) << "the client goes on after the exit";
    EXPECT_EQ(*status, 0);
}

// A screen share seen full screen, then ended: the frame comes back where and
// as it was, the list and the chat beside the videos, and no window of the
// room that was not there before lies over it.
TEST_F(RoomScreen, AfterAScreenShareTheFrameComesBackAsItWas) {
    Enter(RunProfileLastView(), kShareScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty()) << "no frame";
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    g_pScreen->Run("xdotool mousemove 900 500", 10);
    v7test::WindowGeometry before;
    ASSERT_TRUE(g_pScreen->Geometry(frame, before));
    const std::vector<std::string> shownBefore = ViewableWindows();
    ASSERT_TRUE(v7test::WaitFor([&] { return !g_pScreen->IsShown(frame); }, 60000))
        << "the share never hid the frame";
    ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsShown(frame); }, 60000))
        << "the frame never came back";
    // Seconds after the share's end, once the chat line after it has come. The
    // side panel is the frame's left strip: the list above, the chat below.
    const auto side = [&] { return Read(before.x, before.y, 300, before.height); };
    std::string read;
    const bool after = v7test::WaitFor(
        [&] { return (read = side()).find("After the share") != std::string::npos; }, 60000);
    Screenshot("meetingdesk_room_after_share.png");
    EXPECT_TRUE(after) << "the side panel reads: " << read;
    for (const char* text : {"Ada Lindqvist", "Bruno Keller", "Before the share"})
        EXPECT_NE(read.find(text), std::string::npos)
            << text << " is not in the side panel; read: " << read;
    v7test::WindowGeometry now;
    ASSERT_TRUE(g_pScreen->Geometry(frame, now));
    EXPECT_EQ(Rectangle(now), Rectangle(before));
    // The frame itself is not one of them: on a busy machine the window manager may list it
    // only after the first look.
    std::vector<std::string> added;
    for (const std::string& window : ViewableWindows())
        if (!v7test::SameWindow(window, frame) &&
            std::find(shownBefore.begin(), shownBefore.end(), window) == shownBefore.end()) {
            v7test::WindowGeometry g;
            added.push_back(window +
                            (g_pScreen->Geometry(window, g) ? " " + Rectangle(g) : std::string()));
        }
    EXPECT_EQ(added, std::vector<std::string>{}) << "windows over the frame after the share";
}

// A share seen full screen in a layout without a data area: its toolbar's WIN
// brings the frame back with the share on the data area's page (the room takes
// a layout that has one), the Panel menu's Screen Share brings that page back
// after another, and the FULL of the page's toolbar takes it to the whole
// screen again.
TEST_F(RoomScreen, AfterWinTheShareShowsInTheRoomAndFullTakesItBackToTheWholeScreen) {
    Enter(RunProfileLastView(), kLongShareScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty()) << "no frame";
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return !g_pScreen->IsShown(frame) && !FullScreenWindow().empty(); }, 60000))
        << "the share never covered the screen";
    std::string read;
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return (read = Read()).find(kSharedText) != std::string::npos; }, 30000))
        << "the full screen reads: " << read;
    const v7test::WindowGeometry whole{0, 0, g_pScreen->Width(), g_pScreen->Height()};
    ASSERT_TRUE(ClickPageTool(whole, "WIN")) << "no WIN on the full screen; read: " << Read();

    ASSERT_TRUE(v7test::WaitFor(
        [&] { return g_pScreen->IsShown(frame) && FullScreenWindow().empty(); }, 30000))
        << "WIN did not bring the frame back";
    v7test::WindowGeometry room;
    ASSERT_TRUE(g_pScreen->Geometry(frame, room));
    const auto inRoom = [&] { return Read(room.x, room.y, room.width, room.height); };
    const bool shown = v7test::WaitFor(
        [&] { return (read = inRoom()).find(kSharedText) != std::string::npos; }, 30000);
    g_pScreen->Screenshot(ArtifactPath("share_after_win.png"));
    ASSERT_TRUE(shown) << "the frame does not show the share after WIN; it reads: " << read;
    // The data area's tabs are on screen beside it.
    for (const char* tab : {"Secondary Video", "File Transfer"})
        EXPECT_NE(read.find(tab), std::string::npos)
            << tab << " is not on screen; it reads: " << read;

    // Another page of the data area, then the Panel menu's Screen Share: the share again.
    // The File Transfer tab: the Start page once brought the share back by itself (the
    // presenter's page), which hid a menu item that chose nothing after a page change.
    const v7test::WindowGeometry tabs{room.x + room.width / 3, room.y + room.height - 120,
                                      room.width * 2 / 3, 120};
    ASSERT_TRUE(ClickWord("Transfer", tabs)) << "no File Transfer tab; read: " << inRoom();
    ASSERT_TRUE(
        v7test::WaitFor([&] { return inRoom().find(kSharedText) == std::string::npos; }, 30000))
        << "the File Transfer page did not take the share's place";
    const v7test::WindowGeometry menuBar{room.x, room.y, room.width, 40};
    std::optional<std::pair<int, int>> panel;
    ASSERT_TRUE(
        v7test::WaitFor([&] { return (panel = FindWord("Panel", menuBar)).has_value(); }, 20000))
        << "no Panel menu; read: " << inRoom();
    g_pScreen->Run("xdotool mousemove " + std::to_string(panel->first) + " " +
                       std::to_string(panel->second) + " click 1",
                   10);
    const v7test::WindowGeometry menu{std::max(0, panel->first - 40), panel->second + 8, 300, 260};
    ASSERT_TRUE(ClickWord("Screen", menu))
        << "no Screen Share in the Panel menu; read: " << inRoom();
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return (read = inRoom()).find(kSharedText) != std::string::npos; }, 30000))
        << "Panel > Screen Share did not show the share; the frame reads: " << read;

    ASSERT_TRUE(ClickPageTool(room, "FULL")) << "no FULL on the share's page; read: " << inRoom();
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return !g_pScreen->IsShown(frame) && !FullScreenWindow().empty(); }, 30000))
        << "FULL did not take the share to the whole screen";
    EXPECT_TRUE(v7test::WaitFor(
        [&] { return (read = Read()).find(kSharedText) != std::string::npos; }, 30000))
        << "the full screen reads: " << read;
    g_pScreen->Screenshot(ArtifactPath("share_full_again.png"));
}

// F11 pressed as the share starts (the frame already in its own full screen, or
// the key arriving once the share has covered the screen): the share is seen,
// on the whole screen or in the room.
class RoomScreenF11 : public RoomScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(RoomScreenF11, AShareThatStartsWhileF11IsPressedIsSeen) {
    const bool beforeTheShare = GetParam();
    const std::string name = beforeTheShare ? "f11_before" : "f11_at_start";
    // Before the share, F11 must be taken while the room has no share yet: once the share
    // covers the screen the key leaves the share's full screen instead.
    Enter(RunProfileLastView(), beforeTheShare ? kLateShareScenario : kLongShareScenario);
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty()) << "no frame";
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    if (beforeTheShare) {
        g_pScreen->Key(frame, "F11");
        ASSERT_TRUE(v7test::WaitFor(
            [&] {
                return g_pScreen->State(frame).find("_NET_WM_STATE_FULLSCREEN") !=
                       std::string::npos;
            },
            20000))
            << "F11 did not take the frame to full screen";
        ASSERT_TRUE(g_pScreen->IsShown(frame)) << "the share began before the key was taken";
    }
    ASSERT_TRUE(v7test::WaitFor([&] { return !g_pScreen->IsShown(frame); }, 60000))
        << "the share never started";
    if (!beforeTheShare) g_pScreen->Run("xdotool key F11", 10);
    // Seconds into the share, what the screen shows, whichever way the key went.
    std::string read;
    const bool seen = v7test::WaitFor(
        [&] { return (read = Read()).find(kSharedText) != std::string::npos; }, 30000);
    g_pScreen->Screenshot(ArtifactPath("share_" + name + ".png"));
    EXPECT_TRUE(seen) << "the share is not on the screen; it reads: " << read;
    if (!beforeTheShare) {
        // The key ended the share's full screen: the room shows it.
        EXPECT_TRUE(g_pScreen->IsShown(frame));
        EXPECT_EQ(FullScreenWindow(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAtTheStart, RoomScreenF11, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("F11BeforeTheShare")
                                               : std::string("F11AsItStarts");
                         });

// The local preview the user opened with F2 gives way to a share seen full
// screen and is back in its place, beside the frame's bottom right, once the
// share has ended.
TEST_F(RoomScreen, ThePreviewTheUserOpenedComesBackAfterTheShare) {
    Enter(RunProfileLastView(),
          "started  join 2 \"Ada Lindqvist\" host\n"
          "0        layout 8\n"
          "entered  presenter 2\n"
          "0        camera 2 on\n"
          "20000    share 2 on\n"
          "0        page 2 2\n"
          "6000     share 2 off\n"
          "0        page 2 0\n"
          "2000     chat 2 \"After the share\"\n");
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty()) << "no frame";
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    // The preview that shows by itself at the entry comes and goes again first.
    std::vector<std::string> shownBefore = ViewableWindows();
    const auto added = [&] {
        std::vector<std::string> windows;
        for (const std::string& window : ViewableWindows())
            if (!v7test::SameWindow(window, frame) &&
                std::find(shownBefore.begin(), shownBefore.end(), window) == shownBefore.end())
                windows.push_back(window);
        return windows;
    };
    v7test::WaitFor([&] { return !added().empty(); }, 10000);
    v7test::WaitFor([&] { return added().empty(); }, 20000);
    shownBefore = ViewableWindows();
    g_pScreen->Key(frame, "F2");
    std::vector<std::string> opened;
    ASSERT_TRUE(v7test::WaitFor([&] { return (opened = added()).size() == 1; }, 10000))
        << "F2 showed no window";
    const std::string preview = opened.front();
    ASSERT_TRUE(g_pScreen->IsShown(frame)) << "the share came before the preview";
    v7test::WindowGeometry before;
    ASSERT_TRUE(g_pScreen->Geometry(preview, before));
    v7test::WindowGeometry room;
    ASSERT_TRUE(g_pScreen->Geometry(frame, room));
    EXPECT_GT(before.x + before.width, room.x + room.width / 2)
        << Rectangle(before) << " in " << Rectangle(room);
    EXPECT_GT(before.y + before.height, room.y + room.height / 2)
        << Rectangle(before) << " in " << Rectangle(room);

    ASSERT_TRUE(v7test::WaitFor([&] { return !g_pScreen->IsShown(frame); }, 60000))
        << "the share never started";
    EXPECT_FALSE(g_pScreen->IsShown(preview)) << "the preview lies over the share";
    ASSERT_TRUE(v7test::WaitFor([&] { return g_pScreen->IsShown(frame); }, 60000))
        << "the frame never came back";
    ASSERT_TRUE(WaitForLog("After the share", 30000)) << LogText();
    Screenshot("meetingdesk_room_preview_after_share.png");
    ASSERT_TRUE(g_pScreen->IsShown(preview)) << "the preview did not come back";
    // In its place again, as the frame's border puts it within a pixel or two.
    v7test::WindowGeometry now;
    ASSERT_TRUE(g_pScreen->Geometry(preview, now));
    EXPECT_LE(std::abs(now.x - before.x) + std::abs(now.y - before.y), 6)
        << Rectangle(now) << ", before the share " << Rectangle(before);
    EXPECT_EQ(now.width, before.width);
    EXPECT_EQ(now.height, before.height);
}

// The Session window opened by its menu command right after the entry, while
// the local preview that showed by itself at the entry is about to hide: it
// is still on the screen a dozen statistics ticks later (two loss warnings of
// the log, at least 5 s apart).
TEST_F(RoomScreen, ASessionWindowTheUserOpensStaysUntilHeClosesIt) {
    Enter(RunProfileLastView(),
          "started  join 2 \"Ada Lindqvist\" host\n"
          "entered  presenter 2\n"
          "0        netloss 0 40 40\n");
    const std::string frame = WaitForFrame();
    ASSERT_FALSE(frame.empty()) << "no frame";
    ASSERT_TRUE(WaitForLog(kEntered, 30000)) << LogText();
    // At once: the preview that shows by itself as the camera starts hides
    // at most 8 ticks later, and takes the windows with it.
    ASSERT_LT(LogCount(kLossWarning), 2u) << "the auto-hide has already passed";
    ASSERT_TRUE(Command("10513"));
    std::string read;
    ASSERT_TRUE(v7test::WaitFor(
        [&] { return (read = Read()).find("Room Title") != std::string::npos; }, 60000))
        << "no Session window; read: " << read;
    ASSERT_TRUE(v7test::WaitFor([&] { return LogCount(kLossWarning) >= 2; }, 60000)) << LogText();
    read = Read();
    Screenshot("meetingdesk_room_session_window_stays.png");
    EXPECT_NE(read.find("Room Title"), std::string::npos)
        << "the Session window went; read: " << read;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    v7test::XScreen screen;
    if (screen.Start(g_strScreenError)) g_pScreen = &screen;
    return RUN_ALL_TESTS();
}
