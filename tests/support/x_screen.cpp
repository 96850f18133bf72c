#include "x_screen.h"

#include <algorithm>
#include <sstream>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "test_paths.h"

namespace v7test {

namespace {

int NumberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

bool SameWindow(const std::string& one, const std::string& other) {
    const unsigned long id = std::strtoul(one.c_str(), nullptr, 0);
    return id != 0 && id == std::strtoul(other.c_str(), nullptr, 0);
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

XScreen::WindowManagerPause::WindowManagerPause(pid_t pid) : m_pid(pid) {
    if (m_pid > 0) ::kill(m_pid, SIGSTOP);
}

XScreen::WindowManagerPause::~WindowManagerPause() {
    if (m_pid > 0) ::kill(m_pid, SIGCONT);
}

std::unique_ptr<XScreen::WindowManagerPause> XScreen::PauseWindowManager() const {
    return std::make_unique<WindowManagerPause>(m_options.windowManager ? m_wm.Pid() : 0);
}

XScreen::~XScreen() {
    m_wm.Stop();
    m_xvfb.Stop();
}

bool XScreen::Start(std::string& error, const XScreenOptions& options) {
    m_options = options;
    for (const char* tool :
         {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "timeout"}) {
        if (FindProgram(tool).empty()) {
            error = std::string(tool) + " is not installed (scripts/setup installs it)";
            return false;
        }
    }
    // Xvfb picks a free display number itself and tells it on the pipe.
    // Without -noreset the server resets whenever its last client leaves, and
    // drops the connections being set up then: the window manager, slow to
    // start in a parallel run, lost its connection to a reset that the tools
    // polling for it set off, and ended ("Failed to open the display").
    std::vector<std::string> server{
        "Xvfb",      "-displayfd",
        "1",         "-screen",
        "0",         std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
        "-nolisten", "tcp",
        "-noreset"};
    if (options.openToEveryone) server.push_back("-ac");
    if (options.withoutOpenGl) {
        server.push_back("-extension");
        server.push_back("GLX");
    }
    // Many screens start at once in a parallel run; a server that lost the
    // race for a display number and gave up is started again.
    std::string number;
    for (int attempt = 0; attempt < 3 && number.empty(); ++attempt) {
        m_xvfb.Stop();
        if (!m_xvfb.Start(server, {}, "/dev/null", error)) return false;
        if (!m_xvfb.ReadLine(number, 30000)) number.clear();
    }
    if (number.empty()) {
        error = "Xvfb did not tell its display";
        return false;
    }
    const std::string display = ":" + number;
    if (!options.windowManager) {
        m_strDisplay = display;
        return true;
    }
    const std::string config = v7test::SourceDir() + "/tests/support/data/openbox-rc.xml";
    // What the window manager says goes to a file of its own, for the error when it fails.
    m_wmLog = std::make_unique<TempDir>();
    const std::string log = m_wmLog->Path() + "/openbox.log";
    if (!m_wm.Start({"openbox", "--sm-disable", "--config-file", config}, {"DISPLAY=" + display},
                    log, error))
        return false;
    m_strDisplay = display;
    // The window manager is in charge once it has put up its check window.
    int status = 0;
    bool ended = false;
    const bool inCharge = WaitFor(
        [&] {
            ended = m_wm.Ended(status);
            return ended || Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                                std::string::npos;
        },
        30000);
    if (inCharge && !ended) return true;
    // openbox writes its messages to standard output.
    std::string said = ReadFileText(log);
    for (std::string line; m_wm.ReadLine(line, 200);) said += line + "\n";
    if (ended) {
        error = "openbox ended on " + m_strDisplay + " with status " + std::to_string(status) +
                "; it said: " + said;
        return false;
    }
    const std::string proc = "/proc/" + std::to_string(m_wm.Pid());
    error = "openbox did not take charge of " + m_strDisplay + "; it said: " + said +
            "; its state: " + ReadFileText(proc + "/stat") + " waiting in " +
            ReadFileText(proc + "/wchan") + " " + ReadFileText(proc + "/stack") +
            "; the screen's windows: " + Run("xwininfo -root -children");
    return false;
}

XScreenOptions ScreenWithoutWindowManager(int width, int height) {
    XScreenOptions options;
    options.width = width;
    options.height = height;
    options.windowManager = false;
    return options;
}

void XScreenEnvironment::SetUp() {
    m_screen = std::make_unique<XScreen>();
    std::string error;
    ASSERT_TRUE(m_screen->Start(error, m_options)) << error;
    ::setenv("DISPLAY", m_screen->Display().c_str(), 1);
}

std::string XScreen::Run(const std::string& command, int limitSeconds) const {
    std::string out;
    if (m_strDisplay.empty()) return out;
    // The limit ends the whole command line, pipes included. One OpenMP thread for the
    // OCR: tesseract's threads spin while they wait, and beside other test programs a read
    // of the screen would outlast what the program on it waits for.
    const std::string line = "DISPLAY=" + m_strDisplay + " OMP_THREAD_LIMIT=1 timeout -k 2 " +
                             std::to_string(limitSeconds) + " sh -c " + ShellQuote(command) +
                             " 2>/dev/null";
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

std::string XScreen::FindWindow(const std::string& title) const {
    const std::string tree = Run("xwininfo -root -tree");
    const std::string quoted = "\"" + title + "\":";
    // The toolkit's own hidden windows carry the program's name too: where a
    // window manager runs, only a window it manages is one the program shows.
    std::vector<std::string> managed;
    if (m_options.windowManager) managed = Stacking();
    for (size_t at = tree.find(quoted); at != std::string::npos; at = tree.find(quoted, at + 1)) {
        const size_t lineStart = tree.rfind('\n', at) + 1;
        const size_t idStart = tree.find("0x", lineStart);
        const std::string id = tree.substr(idStart, tree.find(' ', idStart) - idStart);
        if (!m_options.windowManager) return id;
        for (const std::string& client : managed) {
            if (SameWindow(client, id)) return id;
        }
    }
    return {};
}

std::vector<std::pair<int, int>> XScreen::FindWords(const std::string& word,
                                                    const WindowGeometry& area) const {
    // level page block paragraph line word left top width height confidence text, in the
    // crop at twice the screen's size.
    std::istringstream rows(
        Run("import -window root -crop " + std::to_string(area.width) + "x" +
                std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
                std::to_string(area.y) +
                " +repage -colorspace Gray -resize 200% png:- | tesseract stdin stdout "
                "--psm 6 tsv 2>/dev/null",
            60));
    std::vector<std::pair<int, int>> found;
    for (std::string row; std::getline(rows, row);) {
        std::istringstream fields(row);
        std::vector<std::string> field;
        for (std::string one; std::getline(fields, one, '\t');) field.push_back(one);
        if (field.size() < 12 || field[0] != "5" || field[11] != word) continue;
        const int left = std::atoi(field[6].c_str()), top = std::atoi(field[7].c_str());
        const int width = std::atoi(field[8].c_str()), height = std::atoi(field[9].c_str());
        found.emplace_back(area.x + (left + width / 2) / 2, area.y + (top + height / 2) / 2);
    }
    return found;
}

bool XScreen::Geometry(const std::string& window, WindowGeometry& geometry) const {
    const std::string info = Run("xwininfo -id " + window);
    geometry.x = NumberAfter(info, "Absolute upper-left X:");
    geometry.y = NumberAfter(info, "Absolute upper-left Y:");
    geometry.width = NumberAfter(info, "Width:");
    geometry.height = NumberAfter(info, "Height:");
    return geometry.width > 0 && geometry.height > 0;
}

bool XScreen::IsShown(const std::string& window) const {
    return Run("xwininfo -id " + window + " 2>/dev/null").find("Map State: IsViewable") !=
           std::string::npos;
}

std::string XScreen::State(const std::string& window) const {
    return Run("xprop -id " + window + " _NET_WM_STATE");
}

std::vector<std::string> XScreen::Stacking() const {
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400003, 0x600003"
    const std::string list = Run("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<std::string> windows;
    size_t at = list.find('#');
    while (at != std::string::npos) {
        at = list.find("0x", at);
        if (at == std::string::npos) break;
        const size_t end = list.find_first_of(", \n", at);
        windows.push_back(list.substr(at, end - at));
        at = end;
    }
    return windows;
}

bool XScreen::IsAbove(const std::string& upper, const std::string& lower) const {
    const std::vector<std::string> order = Stacking();
    long upperAt = -1;
    long lowerAt = -1;
    for (size_t n = 0; n < order.size(); ++n) {
        if (SameWindow(order[n], upper)) upperAt = static_cast<long>(n);
        if (SameWindow(order[n], lower)) lowerAt = static_cast<long>(n);
    }
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

bool XScreen::IsActive(const std::string& window) const {
    return SameWindow(Run("xdotool getactivewindow"), window);
}

void XScreen::Key(const std::string& window, const std::string& keys) const {
    Run("xdotool windowactivate --sync " + window);
    Run("xdotool key --clearmodifiers " + keys);
}

std::string XScreen::ColourAt(int x, int y) const {
    // "0,0: (216,137,58)  #D8893A  srgb(216,137,58)"
    const std::string pixel = Run("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                  std::to_string(y) + " -depth 8 txt:-");
    const size_t at = pixel.find('#', pixel.find('\n'));
    return at == std::string::npos ? std::string() : pixel.substr(at, 7);
}

bool XScreen::Picture(const std::string& window, const std::string& pngPath) const {
    std::remove(pngPath.c_str());
    Run("import -window " + window + " " + ShellQuote(pngPath));
    std::ifstream file(pngPath, std::ios::binary);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}

}  // namespace v7test
