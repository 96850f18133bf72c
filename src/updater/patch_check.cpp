/*
 * Compares a file on disk with its manifest entry, cheapest test first: file type, then size, then
 * digest. The path variant only opens and closes the file; the checks themselves work on the
 * descriptor, so all of them see the same open file.
 */
#include "patch_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/files/digest_copy.h"

bool Sha256OfDescriptor(int fd, std::string& hex) {
    // A descriptor that was read before would otherwise be hashed only from its current offset.
    if (::lseek(fd, 0, SEEK_SET) < 0) return false;
    v7::platform::DigestCopy copy;
    if (!v7::platform::CopyWithDigest(fd, -1, UINT64_MAX, copy)) return false;
    hex = copy.strSha256;
    return true;
}

bool CheckPatchDescriptor(int fd, const PatchFile& file, std::string& reason) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) != file.nSize) {
        reason =
            "size " + std::to_string(info.st_size) + " instead of " + std::to_string(file.nSize);
        return false;
    }
    // Without a digest in the manifest the size alone decides.
    if (file.strSha256.empty()) return true;
    std::string digest;
    if (!Sha256OfDescriptor(fd, digest)) {
        reason = "cannot be read";
        return false;
    }
    // A plain comparison is enough because ReadFile stores the manifest's digest in lower case.
    if (digest != file.strSha256) {
        reason = "SHA-256 differs from the manifest";
        return false;
    }
    return true;
}

bool CheckPatchFile(const std::string& path, const PatchFile& file, std::string& reason) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the
    // regular-file test then refuses. O_NOFOLLOW makes a symbolic link as the last component fail
    // here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        reason = "missing";
        return false;
    }
    const bool ok = CheckPatchDescriptor(fd, file, reason);
    ::close(fd);
    return ok;
}
