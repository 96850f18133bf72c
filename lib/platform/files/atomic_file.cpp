/*
 * Saves files by writing a temporary one beside the target and renaming it into place. CAtomicFile
 * carries one temporary through create, write, flush and placement, and a non-empty temporary name
 * means that its destructor still has a file to remove. SaveAtomically drives those steps for both
 * public save functions, which differ only in whether a symbolic link at the path is followed. It
 * settles target, folder and mode first, then stops at the first step that fails and turns the
 * stored errno into a message.
 */
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace v7::platform {

CAtomicFile::~CAtomicFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
}

// Has to run directly after the failed call, before anything else can change errno. It returns
// false so that a step can end in "return Fail()" or "|| Fail()".
bool CAtomicFile::Fail() {
    m_error = errno;
    return false;
}

bool CAtomicFile::Create(const std::string& pattern, int suffixLength) {
    // mkostemps writes the chosen characters over the X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), suffixLength, O_CLOEXEC);
    if (fd < 0) return Fail();
    m_fd = fd;
    m_temporary.assign(name.data());
    return true;
}

bool CAtomicFile::Write(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail();
        if (n == 0) {
            // A write of zero bytes sets no errno; EIO gives the caller a reason, and failing here
            // keeps the loop from spinning.
            errno = EIO;
            return Fail();
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CAtomicFile::SetMode(mode_t mode) { return ::fchmod(m_fd, mode) == 0 || Fail(); }

bool CAtomicFile::Flush(bool dataOnly) {
    return (dataOnly ? ::fdatasync(m_fd) : ::fsync(m_fd)) == 0 || Fail();
}

bool CAtomicFile::Close() {
    if (m_fd < 0) return true;
    const int fd = m_fd;
    // Forgotten before the close, because Linux releases the descriptor even when close reports an
    // error. A second close could hit a file opened since under the same number.
    m_fd = -1;
    return ::close(fd) == 0 || Fail();
}

bool CAtomicFile::Replace(const std::string& target) {
    // Closing can still report a write error; the target is untouched at this point.
    if (!Close()) return false;
    if (::rename(m_temporary.c_str(), target.c_str()) != 0) return Fail();
    // The temporary name no longer exists, so the destructor must not unlink it.
    m_temporary.clear();
    const size_t slash = target.rfind('/');
    // "/etc/x" flushes "/etc", "/x" flushes "/" and a bare "x" flushes ".".
    SyncFolder(slash == std::string::npos ? std::string(".")
                                          : (slash == 0 ? "/" : target.substr(0, slash)));
    return true;
}

bool CAtomicFile::PlaceNew(const std::string& target) {
    if (!Close()) return false;
    // Both refuse an existing name; the rename serves file systems without
    // hard links.
    if (::link(m_temporary.c_str(), target.c_str()) != 0 &&
        ::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
            0) {
        // The errno kept is that of renameat2, the second attempt.
        return Fail();
    }
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return true;
}

std::string CAtomicFile::Keep() {
    if (!Close()) return {};
    std::string kept;
    // Emptying the member is what makes the destructor leave the file alone.
    kept.swap(m_temporary);
    return kept;
}

std::optional<mode_t> RegularFileMode(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info.st_mode & 07777;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

namespace {

std::string ResolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    // A file that does not exist yet cannot be resolved, so its path is used as it stands.
    return path;
}

mode_t ModeFor(FilePrivacy privacy, bool hadOld, mode_t oldMode) {
    switch (privacy) {
        case FilePrivacy::kOwnerOnly:
            return 0600;
        case FilePrivacy::kOwnerAndGroup:
            // An old mode of 0644 becomes 0640, 0664 becomes 0660, and 0440 is raised to 0640.
            return hadOld ? ((oldMode & 0660) | 0600) : 0640;
        case FilePrivacy::kKeepMode:
        default:
            return hadOld ? (oldMode & 07777) : 0644;
    }
}

// The one save of both entries: `followLink` writes the file a link at the
// path points to, else the link itself is replaced.
bool SaveAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy,
                    std::string* error, bool followLink) {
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
    // The temporary goes into the target's own folder because rename cannot cross file systems.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old {};
    // A link that is replaced is no old file: its target's mode and owner are not ours to copy.
    const bool hadOld =
        (followLink ? ::stat(target.c_str(), &old) : ::lstat(target.c_str(), &old)) == 0 &&
        S_ISREG(old.st_mode);
    // A rename needs rights on the folder only, so it would replace a read-only file without
    // complaint. The owner's write bit is tested separately because access() grants root writing
    // whatever the mode says.
    if (hadOld && ((old.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        return fail("The file " + target + " is read-only; it was not changed.");
    }

    CAtomicFile file;
    if (!file.Create(folder + "/." + name + ".XXXXXX")) {
        return fail("The folder " + folder +
                    " does not take a new file: " + std::strerror(file.ErrorNumber()) + ".");
    }
    // mkostemps creates the file as 0600, and the final mode is set before any content is in it.
    // fchmod ignores the umask, so the mode comes out exactly as chosen.
    bool ok = file.SetMode(ModeFor(privacy, hadOld, old.st_mode));
    if (ok && hadOld && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0)) {
        // Someone else's file edited by root stays theirs; failing to hand it
        // back is no reason to lose the save.
        (void)::fchown(file.Fd(), old.st_uid, old.st_gid);
    }
    // The flush comes before the rename; otherwise a crash could leave the target's name on
    // content that never reached the disk.
    ok = ok && file.Write(bytes) && file.Flush() && file.Replace(target);
    if (!ok) {
        return fail("The file " + target +
                    " cannot be written: " + std::strerror(file.ErrorNumber()) + ".");
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy,
                         std::string* error) {
    return SaveAtomically(path, bytes, privacy, error, true);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy,
                           std::string* error) {
    return SaveAtomically(path, bytes, privacy, error, false);
}

}  // namespace v7::platform
