/*
 * Saves a whole file so that a reader of its name finds either the old bytes or the new ones, not
 * a part. Both entries at the end go through one routine, which writes a temporary file beside the
 * target, syncs it, renames it over the target and then syncs the folder. A failure up to the
 * rename leaves the target as it was and reports why.
 */
#include "config/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// realpath fails for a file that does not exist yet, so a first save uses the path as given.
std::string ResolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

// With kOwnerAndGroup an old 0755 becomes 0640: others and execute bits are dropped, and the owner
// can still read and write.
mode_t ModeFor(FilePrivacy privacy, bool hadOld, mode_t oldMode) {
    switch (privacy) {
        case FilePrivacy::kOwnerOnly:
            return 0600;
        case FilePrivacy::kOwnerAndGroup:
            return hadOld ? ((oldMode & 0660) | 0600) : 0640;
        case FilePrivacy::kKeepMode:
        default:
            return hadOld ? (oldMode & 07777) : 0644;
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    // write may take fewer bytes than asked for, so each round goes on from what is done.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The one save of both entries: `followLink` writes the file a link at the
// path points to, else the link itself is replaced.
bool SaveAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy, std::string* error,
                    bool followLink) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (path.empty()) {
        return fail("No file name to save to.");
    }
    const std::string target = followLink ? ResolveTarget(path) : path;
    // "a.txt" gives the folder ".", "/a.txt" gives "/", and "/x/a.txt" gives "/x".
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old {};
    // A link that is replaced is no old file: its target's mode and owner are not ours to copy.
    const bool hadOld = (followLink ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old)) == 0 &&
                        S_ISREG(old.st_mode);
    // A rename needs write permission on the folder, not on the file, so without this check a
    // read-only file would be replaced. The mode bit is tested as well because access lets root
    // write regardless of it.
    if (hadOld && ((old.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        return fail("The file " + target + " is read-only; it was not changed.");
    }

    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string temp = folder + "/." + name + ".XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail("The folder " + folder + " does not take a new file: " + std::strerror(errno) + ".");
    }
    temp.assign(pattern.data());

    // mkostemp creates the file as 0600, so wider access starts only here; fchmod is not subject
    // to the umask.
    bool ok = ::fchmod(fd, ModeFor(privacy, hadOld, old.st_mode)) == 0;
    if (ok && hadOld && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
        // Someone else's file edited by root stays theirs; failing to hand it
        // back is no reason to lose the save.
        (void)::fchown(fd, old.st_uid, old.st_gid);
    }
    // The data must be on disk before the rename, or a crash could leave the name on an incomplete
    // file.
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int cause = errno;
        ::unlink(temp.c_str());
        return fail("The file " + target + " cannot be written: " + std::strerror(cause) + ".");
    }
    // Makes the rename itself durable; its result is not reported, since the new file is already
    // in place.
    SyncFolder(folder);
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy,
                         std::string* error) {
    return SaveAtomically(path, bytes, privacy, error, true);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy,
                           std::string* error) {
    // For a link, lstat sees no regular file, so kKeepMode gives the replacement 0644.
    return SaveAtomically(path, bytes, privacy, error, false);
}
