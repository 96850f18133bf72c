#include "platform/files/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace v7::platform {
namespace {

constexpr char kFallbackName[] = "pellinord7-runtime";

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A real folder of this user that nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Where the fallback lies: the user's cache folder, made (for the user
// alone) when it is missing.
std::string CacheFolder() {
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = WithoutTrailingSlashes(home) + "/.cache";
    } else {
        return std::string();
    }
    base = WithoutTrailingSlashes(base);
    struct stat info {};
    if (::stat(base.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? base : std::string();
    for (size_t at = 1; at <= base.size(); ++at) {
        if (at != base.size() && base[at] != '/') continue;
        const std::string part = base.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    }
    return base;
}

}  // namespace

bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/') return false;
    // Parents first, each made 0700 when we make it; existing parents stay as they are.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string parent = folder.substr(0, slash);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // The last step must be our own folder, not a link someone put there.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) &&
                    info.st_uid == ::geteuid() &&
                    ((info.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ok;
}

std::string UserRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        const std::string folder = WithoutTrailingSlashes(runtime);
        if (IsPrivateFolder(folder)) return folder;
    }
    const std::string cache = CacheFolder();
    if (cache.empty()) return std::string();
    const std::string folder = cache + "/" + kFallbackName;
    return MakePrivateFolder(folder) ? folder : std::string();
}

}  // namespace v7::platform
