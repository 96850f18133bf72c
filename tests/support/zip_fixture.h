// Zip archives made by hand for tests, through libzip directly: entry names exactly as
// given (also ones no well-behaved tool writes), link entries, and headers patched
// afterwards (a wrong CRC, a declared size that lies). Tests that include it link libzip.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace v7test {

struct ZipFixtureEntry {
    std::string strName;
    std::string strData;
    bool bDeflate = false;
    bool bSymlink = false;  // a Unix link entry whose data is its target
};

// Writes the entries, in order, into a new archive at path; false when libzip fails.
inline bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return false;
    for (const ZipFixtureEntry& entry : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, entry.strData.data(), entry.strData.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.strName.c_str(), source, ZIP_FL_ENC_RAW) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, at, entry.bDeflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
        const zip_uint32_t mode = entry.bSymlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    return zip_close(archive) == 0;
}

inline std::string ReadFixtureBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFixtureBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Which header field of an entry PatchZipEntry changes: the CRC (flipped) or the
// declared uncompressed size (set), in the local and the central header alike.
enum class ZipFixturePatch { FlipCrc, DeclaredSize };

// Patches the named entry's headers in the archive file; false when it is not found.
inline bool PatchZipEntry(const std::string& path, const std::string& name, ZipFixturePatch patch,
                          std::uint32_t size = 0) {
    std::string bytes = ReadFixtureBytes(path);
    auto read16 = [&bytes](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    auto read32 = [&](size_t at) { return read16(at) | read16(at + 2) << 16; };
    auto write32 = [&bytes](size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    auto apply = [&](size_t crcAt, size_t sizeAt) {
        if (patch == ZipFixturePatch::FlipCrc) {
            write32(crcAt, read32(crcAt) ^ 1u);
        } else {
            write32(sizeAt, size);
        }
    };
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos && at + 46 <= bytes.size();
         at = bytes.find("PK\x01\x02", at + 4)) {
        const size_t nameLength = read16(at + 28);
        if (bytes.compare(at + 46, nameLength, name) != 0) continue;
        const size_t local = read32(at + 42);
        apply(at + 16, at + 24);
        apply(local + 14, local + 22);
        WriteFixtureBytes(path, bytes);
        return true;
    }
    return false;
}

}  // namespace v7test
