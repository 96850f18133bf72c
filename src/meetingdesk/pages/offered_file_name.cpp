#include "pages/offered_file_name.h"

#include <sys/stat.h>

#include "platform/files/confined_path.h"

namespace meetingdesk {

namespace {
// Enough for a folder full of copies; the search ends there.
constexpr int kMaxCopies = 9999;

bool Taken(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}
}  // namespace

std::optional<std::string> OfferedBaseName(const std::string& offered) {
    const size_t slash = offered.find_last_of("/\\");
    std::string name = slash == std::string::npos ? offered : offered.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    return name;
}

std::optional<std::string> FreeReceiveName(const std::string& folder, const std::string& name) {
    const std::optional<std::string> base = OfferedBaseName(name);
    struct stat info;
    if (!base || folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // "archive.tar.gz" becomes "archive.tar (1).gz"; a leading dot is no extension.
    const size_t dot = base->find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? base->substr(0, dot) : *base;
    const std::string extension = hasExtension ? base->substr(dot) : std::string();
    for (int n = 0; n <= kMaxCopies; ++n) {
        const std::string candidate =
            n == 0 ? *base : stem + " (" + std::to_string(n) + ")" + extension;
        // Any entry of that name is taken, a link too (wherever it points).
        if (Taken(folder + "/" + candidate)) continue;
        if (!v7::platform::ResolveConfined(folder, candidate)) return std::nullopt;
        return candidate;
    }
    return std::nullopt;
}

}  // namespace meetingdesk
