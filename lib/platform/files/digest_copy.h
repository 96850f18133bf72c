#pragma once
// Copying a file's bytes from one descriptor to another: plainly, or while
// taking their SHA-256, so that what is written is exactly what was checked,
// even when the source changes meanwhile.

#include <cstdint>
#include <string>

namespace v7::platform {

struct DigestCopy {
    uint64_t nBytes = 0;     // read (and written) so far
    std::string strSha256;   // lower-case hex, once the copy is whole
    bool bTooLarge = false;  // more than the limit arrived
    std::string strError;    // what failed otherwise
};

// Reads `from` to its end and writes every piece to `to` (-1: only reads).
// Stops with false, writing nothing more, once more than `limit` bytes have
// arrived or when a read or write fails.
[[nodiscard]] bool CopyWithDigest(int from, int to, uint64_t limit, DigestCopy& result);

// Reads `from` to its end and writes every piece to `to`, retrying interrupted
// calls; false (errno set) when a read or write fails.
[[nodiscard]] bool CopyBytes(int from, int to);

}  // namespace v7::platform
