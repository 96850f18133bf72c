/*
 * Copies one descriptor to another in pieces of up to 64 KiB, either plainly or while hashing with
 * SHA-256 and enforcing a size limit. Both copies write through WriteAll, which finishes short
 * writes. Neither closes or rewinds the descriptors, so copying starts at their current positions.
 */
#include "platform/files/digest_copy.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace v7::platform {

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool CopyBytes(int from, int to) {
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
    }
}

bool CopyWithDigest(int from, int to, uint64_t limit, DigestCopy& result) {
    result = DigestCopy();
    // The context is freed on every return path.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        result.strError = "no digest";
        return false;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.strError = std::string("read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        result.nBytes += static_cast<uint64_t>(got);
        // Checked before the piece is hashed or written: exactly `limit` bytes pass, one more
        // stops the copy. Earlier pieces are already in `to`, and nBytes includes the refused one.
        if (result.nBytes > limit) {
            result.bTooLarge = true;
            result.strError = "larger than expected";
            return false;
        }
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got)) != 1) {
            result.strError = "no digest";
            return false;
        }
        // The buffer just hashed is the one written, so the digest describes the copy even if the
        // source changes.
        if (to >= 0 && !WriteAll(to, buffer.data(), static_cast<size_t>(got))) {
            result.strError = std::string("write: ") + std::strerror(errno);
            return false;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        result.strError = "no digest";
        return false;
    }
    static const char kDigits[] = "0123456789abcdef";
    // SHA-256 gives 32 bytes, hence 64 digits, high half first: the byte 0xAF becomes "af".
    for (unsigned int i = 0; i < length; ++i) {
        result.strSha256 += kDigits[digest[i] >> 4];
        result.strSha256 += kDigits[digest[i] & 15];
    }
    return true;
}

}  // namespace v7::platform
