#include "net/upload/file_md5.h"

#include <fcntl.h>
#include <openssl/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "platform/core/text_encoding.h"

// The digest API of OpenSSL 1.x is what the server's digests were made with;
// it is deprecated but present in OpenSSL 3.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// A read-only descriptor that closes itself.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : m_nFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (m_nFd >= 0) {
            ::close(m_nFd);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return m_nFd >= 0; }

    // Size of a regular file; std::nullopt for anything else.
    std::optional<std::uint64_t> Size() const {
        struct stat st {};
        if (::fstat(m_nFd, &st) != 0 || !S_ISREG(st.st_mode)) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Reads up to `count` bytes at `offset`, retrying interrupted reads; -1 on error.
    ssize_t ReadAt(unsigned char* buffer, std::size_t count, std::uint64_t offset) const {
        for (;;) {
            const ssize_t got = ::pread(m_nFd, buffer, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return got;
        }
    }

private:
    int m_nFd;
};

std::string FinishDigest(MD5_CTX& context) {
    std::array<unsigned char, 16> digest{};
    MD5_Final(digest.data(), &context);
    return DigestToText(digest);
}

}  // namespace

std::string DigestToText(const std::array<unsigned char, 16>& digest) {
    static const char kHigh[] = "abcdefghijklmnpq";
    static const char kLow[] = "rstuvwxyz3456789";
    std::string text;
    text.reserve(32);
    for (const unsigned char b : digest) {
        text.push_back(kHigh[b >> 4]);
        text.push_back(kLow[b & 15]);
    }
    return text;
}

std::string CFileMD5::GetDigest(int mode, std::uint64_t unit, const std::u16string& path,
                                std::mutex* mutex) {
    if (mode != WholeFile && mode != Unit) {
        return std::string();
    }
    const std::optional<std::string> narrowPath = v7::platform::Utf16ToUtf8(path);
    if (!narrowPath || narrowPath->empty()) {
        return std::string();
    }
    return mode == WholeFile ? WholeFileDigest(*narrowPath) : UnitDigest(*narrowPath, unit, mutex);
}

void CFileMD5::Abandon() {
    m_bAbandon = true;
    m_cvAbandon.notify_all();
}

std::string CFileMD5::WholeFileDigest(const std::string& path) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) {
        return std::string();
    }
    const std::optional<std::uint64_t> size = file.Size();
    if (!size || *size == 0) {
        return std::string();
    }
    MD5_CTX context;
    MD5_Init(&context);
    unsigned char buffer[kBlockSize];
    std::uint64_t count = 0;
    while (count < *size) {
        // Never read past the size taken at the start: a file that grows while
        // it is read must not give the digest of bytes it did not have then.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, *size - count));
        const ssize_t got = file.ReadAt(buffer, want, count);
        if (got <= 0) {
            return std::string();
        }
        MD5_Update(&context, buffer, static_cast<std::size_t>(got));
        count += static_cast<std::uint64_t>(got);
        OnBlockRead(count);
    }
    // A file whose size changed while it was read has no digest that stands
    // for it: its bytes may come from two different versions.
    const std::optional<std::uint64_t> sizeAfter = file.Size();
    if (!sizeAfter || *sizeAfter != *size) {
        return std::string();
    }
    return FinishDigest(context);
}

std::string CFileMD5::UnitDigest(const std::string& path, std::uint64_t unit, std::mutex* mutex) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) {
        return std::string();
    }
    const std::optional<std::uint64_t> size = file.Size();
    if (!size || unit >= *size / kUnitSize + 1) {
        return std::string();
    }
    const std::uint64_t offset = unit * kUnitSize;
    if (offset >= *size) {
        return std::string();
    }
    const std::uint64_t end = std::min(*size, offset + kUnitSize);
    m_bAbandon = false;
    MD5_CTX context;
    MD5_Init(&context);
    unsigned char buffer[kBlockSize];
    std::uint64_t position = offset;
    unsigned blocks = 0;
    while (position < end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, end - position));
        const ssize_t got = file.ReadAt(buffer, want, position);
        if (got <= 0) {
            return std::string();
        }
        MD5_Update(&context, buffer, static_cast<std::size_t>(got));
        position += static_cast<std::uint64_t>(got);
        OnBlockRead(position - offset);
        if (++blocks % 2 == 0 && mutex != nullptr) {
            std::unique_lock<std::mutex> lock(*mutex);
            if (m_cvAbandon.wait_for(lock, std::chrono::milliseconds(1),
                                     [this] { return m_bAbandon.load(); })) {
                return std::string();
            }
        }
    }
    return FinishDigest(context);
}
