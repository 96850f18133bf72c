#include "platform/files/machine_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace v7::platform {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The whole file, or std::nullopt when it is no regular file, cannot be read
// or is larger than the limit.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    // Not blocking: a pipe of that name must not hold the program up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<unsigned long long>(info.st_size) <= kMachineValuesFileLimit) {
        std::string bytes;
        char buffer[8192];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                ok = false;
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
            if (bytes.size() > kMachineValuesFileLimit) {  // grew while we read it
                ok = false;
                break;
            }
        }
        if (ok) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

}  // namespace

CMachineValuesFile CMachineValuesFile::Parse(std::string_view text) {
    CMachineValuesFile file;
    // A UTF-8 byte-order mark, as some editors write one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::map<std::string, std::string>* group = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                group = nullptr;  // a broken header: its values belong to no key
                continue;
            }
            group = &file.m_mapKeys[Lower(Trim(line.substr(1, line.size() - 2)))];
            continue;
        }
        const size_t equals = line.find('=');
        if (group == nullptr || equals == std::string_view::npos) continue;
        const std::string_view name = Trim(line.substr(0, equals));
        if (name.empty()) continue;
        (*group)[Lower(name)] = std::string(Trim(line.substr(equals + 1)));
    }
    return file;
}

bool CMachineValuesFile::HasKey(std::string_view keyPath) const {
    return m_mapKeys.count(Lower(keyPath)) != 0;
}

std::optional<std::string> CMachineValuesFile::ReadText(std::string_view keyPath,
                                                        std::string_view valueName) const {
    const auto key = m_mapKeys.find(Lower(keyPath));
    if (key == m_mapKeys.end()) return std::nullopt;
    const auto value = key->second.find(Lower(valueName));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

CMachineValues::CMachineValues(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (auto text = ReadSmallFile(path)) m_vecFiles.push_back(CMachineValuesFile::Parse(*text));
    }
}

CMachineValues CMachineValues::FromTexts(const std::vector<std::string>& texts) {
    CMachineValues values;
    for (const std::string& text : texts)
        values.m_vecFiles.push_back(CMachineValuesFile::Parse(text));
    return values;
}

bool CMachineValues::HasKey(std::string_view keyPath) const {
    for (const auto& file : m_vecFiles) {
        if (file.HasKey(keyPath)) return true;
    }
    return false;
}

std::optional<std::string> CMachineValues::ReadText(std::string_view keyPath,
                                                    std::string_view valueName) const {
    for (const auto& file : m_vecFiles) {
        if (auto value = file.ReadText(keyPath, valueName)) return value;
    }
    return std::nullopt;
}

std::vector<std::string> MachineValuesFiles(std::string_view xdgConfigDirs,
                                            const std::string& programDir) {
    std::vector<std::string> paths;
    // The base-directory rules: relative entries are ignored, and an unset or
    // empty variable means /etc/xdg.
    size_t start = 0;
    while (start <= xdgConfigDirs.size()) {
        size_t end = xdgConfigDirs.find(':', start);
        if (end == std::string_view::npos) end = xdgConfigDirs.size();
        std::string dir(xdgConfigDirs.substr(start, end - start));
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        paths.push_back((dir == "/" ? "" : dir) + "/morvanex/registry.ini");
    }
    if (paths.empty()) paths.push_back("/etc/xdg/morvanex/registry.ini");
    if (!programDir.empty()) paths.push_back(programDir + "/config/registry.ini");
    return paths;
}

CMachineValues OpenMachineValues(const std::string& programDir) {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    return CMachineValues(MachineValuesFiles(dirs != nullptr ? dirs : "", programDir));
}

}  // namespace v7::platform
