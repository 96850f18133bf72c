/*
 * Tells whether the session starts a program at log-on by locating its desktop entry, reading a
 * limited amount of it and scanning that for the key that switches it off. No path, or a file that
 * cannot be opened or is not a regular one, counts as not registered. An entry without the key
 * counts as registered.
 */
#include "platform/desktop/autostart_registration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace v7::platform {
namespace {

// A desktop entry is a few lines; the key is looked for in this much of it.
constexpr size_t kMaxEntryBytes = 64 * 1024;

// Carriage returns go too, so entries with CR LF line ends compare equal.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string AutoStartEntryPath(const std::string& name) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative XDG_CONFIG_HOME is passed over as if it were unset.
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') return std::string();
        folder = std::string(home) + "/.config";
    }
    return folder + "/autostart/" + name + ".desktop";
}

// The first Hidden key in the main group decides and later ones are not read. Case counts, so
// "Hidden=True" does not hide the entry.
bool DesktopEntryIsHidden(const std::string& text) {
    bool inMainGroup = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header clears the flag, so a Hidden key in that group has no effect.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (Trim(line.substr(0, equals)) == "Hidden")
            return Trim(line.substr(equals + 1)) == "true";
    }
    return false;
}

bool IsAutoStartEntryRegistered(const std::string& name) {
    const std::string path = AutoStartEntryPath(name);
    if (path.empty()) return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then
    // checked on the descriptor, so the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string text;
    char buffer[4096];
    while (text.size() < kMaxEntryBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // Short reads can carry the text past the limit by less than one buffer.
    if (text.size() > kMaxEntryBytes) text.resize(kMaxEntryBytes);
    return !DesktopEntryIsHidden(text);
}

}  // namespace v7::platform

bool IsAutoStartRegistered() { return v7::platform::IsAutoStartEntryRegistered("Pellinord7"); }
