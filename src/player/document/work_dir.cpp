#include "document/work_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "document/random_string_helper.h"
#include "document/remove_dir_traverser.h"
#include "platform/files/confined_path.h"
#include "platform/core/log.h"
#include "v7_common/profile_dir.h"

namespace player {

namespace fs = std::filesystem;

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

wxString GetPlayerFolder() { return wxString::FromUTF8(GetPellinord7ProfileDir()) + "/player"; }

wxString MakeWorkDirName() {
    return GetPlayerFolder() + "/" +
           CRandomStringHelper::GetInstance()->GetRandomString(kRandomNameLength);
}

bool MakePrivateFolder(const wxString& folder) {
    const fs::path path = fs::path(Utf8(folder)).lexically_normal();
    std::error_code error;
    if (fs::is_directory(path, error)) return true;
    // Parents first, each made 0700 when missing.
    fs::path made;
    for (const fs::path& part : path) {
        made /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, error);
}

namespace {

// The locks this process holds on its work folders, by path (any thread).
struct HeldFolders {
    std::mutex lock;  // guards fds
    std::map<std::string, int> fds;
};

HeldFolders& Held() {
    static HeldFolders* held = new HeldFolders;  // outlives every static destructor
    return *held;
}

bool IsWorkDirName(const std::string& name) {
    if (name.size() != kRandomNameLength) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// The folder opened without following a link, locked when nobody else holds it.
int LockFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keeps the lock on a folder of this process; locks of folders gone since are let go.
void Hold(const std::string& path, int fd) {
    HeldFolders& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    for (auto it = held.fds.begin(); it != held.fds.end();) {
        struct stat now {
        }, then{};
        const bool same = ::stat(it->first.c_str(), &now) == 0 && ::fstat(it->second, &then) == 0 &&
                          now.st_dev == then.st_dev && now.st_ino == then.st_ino;
        if (same) {
            ++it;
        } else {
            ::close(it->second);
            it = held.fds.erase(it);
        }
    }
    held.fds[path] = fd;
}

bool HeldHere(const std::string& path) {
    HeldFolders& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    return held.fds.count(path) != 0;
}

}  // namespace

bool CreateNewWorkDir(wxString& folder) {
    if (!MakePrivateFolder(GetPlayerFolder())) return false;
    const std::string parent = Utf8(GetPlayerFolder());
    for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
        // Made and locked under a name no sweep looks at, then renamed into place: a
        // work folder is never seen unlocked.
        const std::string random =
            Utf8(CRandomStringHelper::GetInstance()->GetRandomString(kRandomNameLength));
        const std::string making = parent + "/." + random;
        const std::string name = parent + "/" + random;
        if (::mkdir(making.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const int fd = LockFolder(making);
        if (fd < 0) {
            if (::rmdir(making.c_str()) != 0)
                V7_LOG_WARN("player", "cannot remove the unfinished work folder %s: %s",
                            making.c_str(), std::strerror(errno));
            return false;
        }
        struct stat existing {};
        if (::lstat(name.c_str(), &existing) == 0 || ::rename(making.c_str(), name.c_str()) != 0) {
            ::close(fd);
            if (::rmdir(making.c_str()) != 0)
                V7_LOG_WARN("player", "cannot remove the unfinished work folder %s: %s",
                            making.c_str(), std::strerror(errno));
            continue;
        }
        Hold(name, fd);
        folder = wxString::FromUTF8(name);
        return true;
    }
    return false;
}

int RemoveStaleWorkDirs() {
    const std::string parent = Utf8(GetPlayerFolder());
    DIR* listing = ::opendir(parent.c_str());
    if (!listing) return 0;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (IsWorkDirName(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(listing);
    int removed = 0;
    for (const std::string& name : names) {
        const std::string path = parent + "/" + name;
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || HeldHere(path))
            continue;
        const int fd = LockFolder(path);
        if (fd < 0) continue;  // a running player's
        RemoveFolderTree(wxString::FromUTF8(path));
        ::close(fd);
        if (::lstat(path.c_str(), &status) != 0) ++removed;
    }
    return removed;
}

std::optional<wxString> WorkDirToRemove(const wxString& folder) {
    fs::path path(Utf8(folder));
    if (!path.is_absolute()) return std::nullopt;
    for (const fs::path& part : path) {
        if (part == "..") return std::nullopt;
    }
    path = path.lexically_normal();
    if (!path.has_filename()) path = path.parent_path();  // a trailing "/"
    if (!path.has_filename() || path.filename() == ".") return std::nullopt;
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error) return std::nullopt;
    const fs::path root = fs::weakly_canonical(Utf8(GetPlayerFolder()), error);
    if (error) return std::nullopt;
    if (!v7::platform::IsInsideFolder(parent.string(), root.string())) return std::nullopt;
    return wxString::FromUTF8((parent / path.filename()).string());
}

std::optional<wxString> ResolveInWorkDir(const wxString& workDir, const wxString& relative) {
    if (workDir.empty()) return std::nullopt;
    const std::optional<std::string> full =
        v7::platform::ResolveConfined(Utf8(workDir), Utf8(relative));
    if (!full) return std::nullopt;
    return wxString::FromUTF8(*full);
}

}  // namespace player
