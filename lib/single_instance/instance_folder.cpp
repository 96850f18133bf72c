#include "single_instance/instance_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace v7::single_instance {

namespace {

// A folder of this user alone: a real folder (not a link), owned by the user,
// that nobody else may read, write or enter. One of ours with looser modes is
// tightened; anything else is refused.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return false;
    }
    return true;
}

bool MakePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

// The session's runtime folder when it is one of this user alone.
std::string RuntimeDir() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value == nullptr || value[0] != '/') {
        return std::string();
    }
    std::string dir(value);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0) {
        return std::string();
    }
    return dir;
}

}  // namespace

std::string InstanceFolder() {
    const std::string runtime = RuntimeDir();
    const std::string folder = runtime.empty() ? "/tmp/pellinord7-" + std::to_string(::getuid())
                                               : runtime + "/pellinord7";
    return MakePrivateFolder(folder) ? folder : std::string();
}

bool IsInstanceName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string LockFileName(const std::string& name) { return name + ".lock"; }

std::string SocketPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".socket";
}

}  // namespace v7::single_instance
