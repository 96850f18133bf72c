#include "patch_check.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

bool Sha256OfDescriptor(int fd, std::string& hex) {
    if (::lseek(fd, 0, SEEK_SET) < 0) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return false;
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got)) != 1) return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return false;
    static const char kDigits[] = "0123456789abcdef";
    hex.clear();
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return true;
}

bool CheckPatchDescriptor(int fd, const PatchFile& file, std::string& reason) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) != file.nSize) {
        reason = "size " + std::to_string(info.st_size) + " instead of " + std::to_string(file.nSize);
        return false;
    }
    if (file.strSha256.empty()) return true;
    std::string digest;
    if (!Sha256OfDescriptor(fd, digest)) {
        reason = "cannot be read";
        return false;
    }
    if (digest != file.strSha256) {
        reason = "SHA-256 differs from the manifest";
        return false;
    }
    return true;
}

bool CheckPatchFile(const std::string& path, const PatchFile& file, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        reason = "missing";
        return false;
    }
    const bool ok = CheckPatchDescriptor(fd, file, reason);
    ::close(fd);
    return ok;
}
