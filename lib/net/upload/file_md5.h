#pragma once
// MD5 digests of local files, written in the digest text of the upload protocol.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

// 16 digest bytes as 32 characters: the high half of each byte picks from
// "abcdefghijklmnpq", the low half from "rstuvwxyz3456789".
std::string DigestToText(const std::array<unsigned char, 16>& digest);

class CFileMD5 {
public:
    enum Mode { WholeFile = 0, Unit = 1 };
    // Size of one unit in unit mode.
    static constexpr std::uint64_t kUnitSize = 1048576;
    static constexpr std::size_t kBlockSize = 65536;

    CFileMD5() = default;
    virtual ~CFileMD5() = default;
    CFileMD5(const CFileMD5&) = delete;
    CFileMD5& operator=(const CFileMD5&) = delete;

    // Whole-file mode: the digest text of every byte of the file. Unit mode: the
    // digest text of the 1048576 bytes (or fewer at the end of the file) of unit
    // `unit`; between blocks it waits briefly on this object's condition with
    // `mutex` (which must not be held by the caller), and a notification
    // abandons the digest. Any failure, an empty file, a file whose size changes
    // while it is read, or another mode gives an empty text.
    std::string GetDigest(int mode, std::uint64_t unit, const std::u16string& path,
                          std::mutex* mutex);

    // Abandons a unit digest in progress.
    void Abandon();

protected:
    // Called after every block that was added to the digest, with the bytes
    // read so far. Tests use it to change the file in mid-read.
    virtual void OnBlockRead(std::uint64_t /*bytesRead*/) {}

private:
    std::string WholeFileDigest(const std::string& path);
    std::string UnitDigest(const std::string& path, std::uint64_t unit, std::mutex* mutex);

    std::condition_variable m_cvAbandon;
    std::atomic<bool> m_bAbandon{false};
};
