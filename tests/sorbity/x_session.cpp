/*
 * Puts up a virtual X screen with a window manager, then answers questions about it by running
 * command-line X tools and cutting values out of the text they print. Start must succeed first, as
 * it sets the display name that Run puts in front of each command. Window methods share the hex id
 * text that FindWindow returns. Run passes on no exit status, so a failed tool shows up as missing
 * text, which the queries turn into an empty result or false.
 */
#include "x_session.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sorbity_test {

namespace {

// Nothing can be escaped inside single quotes, so a quote in the text closes them, adds an escaped
// quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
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

// atoi skips the blanks after the label and stops at the first character that is no digit, so
// "Width: 640" gives 640. A missing label gives -1, which a window's position may also be.
int NumberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + label.size());
}

}  // namespace

XSession::~XSession() {
    // The window manager is a client of the screen, so it is stopped while its display still
    // exists.
    m_wm.Stop();
    m_xvfb.Stop();
}

bool XSession::Start(std::string& error) {
    // Looked for up front so that the error can name the tool; later, Run would show a missing one
    // only as empty output.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"}) {
        if (v7test::FindProgram(tool).empty()) {
            error = std::string(tool) + " is not installed (scripts/setup installs it)";
            return false;
        }
    }
    // Xvfb picks a free display number itself and tells it on the pipe.
    if (!m_xvfb.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                      "/dev/null", error))
        return false;
    std::string number;
    if (!m_xvfb.ReadLine(number, 30000) || number.empty()) {
        error = "Xvfb did not tell its display";
        return false;
    }
    m_strDisplay = ":" + number;
    const std::string config = std::string(V7_TEST_DATA_DIR) + "/openbox-rc.xml";
    if (!m_wm.Start({"openbox", "--sm-disable", "--config-file", config}, {"DISPLAY=" + m_strDisplay}, "/dev/null",
                    error))
        return false;
    // The window manager is in charge once it has put up its check window.
    if (!WaitFor([this] { return Run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos; },
                 30000)) {
        error = "openbox did not take charge of " + m_strDisplay;
        return false;
    }
    return true;
}

// Hands the command to the shell unquoted, so callers quote what needs it. The display and the 20
// second limit apply to one simple command, not to the later parts of a pipeline. pclose waits for
// the tool, so its effect is complete on return.
std::string XSession::Run(const std::string& command) const {
    std::string out;
    // Every tool gets a time limit, so that a stuck one cannot hold the test.
    const std::string line = "DISPLAY=" + m_strDisplay + " timeout 20 " + command + " 2>/dev/null";
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

std::string XSession::FindWindow(const std::string& title) const {
    const std::string tree = Run("xwininfo -root -tree");
    // With both quotes and the colon in the search, "Doc" does not match a window called "Doc 2".
    const std::string quoted = "\"" + title + "\":";
    const size_t at = tree.find(quoted);
    if (at == std::string::npos) return {};
    // On the first line rfind finds nothing, and npos + 1 wraps to 0, the start of the text.
    const size_t lineStart = tree.rfind('\n', at) + 1;
    const size_t idStart = tree.find("0x", lineStart);
    const size_t idEnd = tree.find(' ', idStart);
    return tree.substr(idStart, idEnd - idStart);
}

bool XSession::Geometry(const std::string& window, WindowGeometry& geometry) const {
    const std::string info = Run("xwininfo -id " + window);
    geometry.x = NumberAfter(info, "Absolute upper-left X:");
    geometry.y = NumberAfter(info, "Absolute upper-left Y:");
    geometry.width = NumberAfter(info, "Width:");
    geometry.height = NumberAfter(info, "Height:");
    // Only the sizes tell success, since a window partly off the screen has negative positions.
    return geometry.width > 0 && geometry.height > 0;
}

std::string XSession::State(const std::string& window) const {
    return Run("xprop -id " + window + " _NET_WM_STATE");
}

std::vector<std::string> XSession::Stacking() const {
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400003, 0x600003"
    const std::string list = Run("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<std::string> windows;
    size_t at = list.find('#');
    while (at != std::string::npos) {
        at = list.find("0x", at);
        if (at == std::string::npos) break;
        // After the last id there may be no delimiter: substr then takes the rest, and the npos
        // stored in `at` ends the loop.
        const size_t end = list.find_first_of(", \n", at);
        windows.push_back(list.substr(at, end - at));
        at = end;
    }
    return windows;
}

bool XSession::IsAbove(const std::string& upper, const std::string& lower) const {
    const std::vector<std::string> order = Stacking();
    // xprop writes ids without leading zeros, as xwininfo does.
    long upperAt = -1;
    // Stays -1 for a window that is not in the list, which makes the answer false whatever the
    // other's place.
    long lowerAt = -1;
    for (size_t n = 0; n < order.size(); ++n) {
        const unsigned long id = std::stoul(order[n], nullptr, 16);
        if (id == std::stoul(upper, nullptr, 16)) upperAt = static_cast<long>(n);
        if (id == std::stoul(lower, nullptr, 16)) lowerAt = static_cast<long>(n);
    }
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

void XSession::Key(const std::string& window, const std::string& keys) const {
    // Waits until the window is active, because the next command types into whichever window has
    // the focus.
    Run("xdotool windowactivate --sync " + window);
    Run("xdotool key --clearmodifiers " + keys);
}

std::string XSession::ColourAt(int x, int y) const {
    // "0,0: (216,137,58)  #D8893A  srgb(216,137,58)"
    const std::string pixel = Run("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                  " -depth 8 txt:-");
    // The first line of the output is a header with a '#' of its own, so the search starts at the
    // line break after it.
    const size_t at = pixel.find('#', pixel.find('\n'));
    return at == std::string::npos ? std::string() : pixel.substr(at, 7);
}

bool XSession::Screenshot(const std::string& pngPath) const {
    Run("import -window root " + Quote(pngPath));
    std::ifstream file(pngPath, std::ios::binary);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}

bool WaitForTraceLine(const std::string& tracePath, const std::string& text, int timeoutMs) {
    return WaitFor(
        [&] {
            // Opened anew and read from the top at each poll, so the file may appear, or grow,
            // after the wait has begun.
            std::ifstream trace(tracePath);
            std::string line;
            while (std::getline(trace, line)) {
                if (line.find(text) != std::string::npos) return true;
            }
            return false;
        },
        timeoutMs);
}

}  // namespace sorbity_test
