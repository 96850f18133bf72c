#pragma once
// Shared by the fuzz targets: the input as text, and a check that fails loudly
// (abort, which libFuzzer and the replay both report with the input); for the
// decoders, the input's length-prefixed packets and a destination with a guard
// region behind it; a folder of the process's own for the files a target writes
// (removed at the end).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace v7fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at its first NUL byte: (before, after); no NUL gives (all, "").
inline std::pair<std::string, std::string> SplitAtNul(std::string_view text) {
    const size_t at = text.find('\0');
    if (at == std::string_view::npos) return {std::string(text), std::string()};
    return {std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The process's own temporary folder, made on first use.
inline const std::string& TempFolder() {
    struct Folder {
        Folder() {
            char pattern[] = "/tmp/v7-fuzz-XXXXXX";
            if (::mkdtemp(pattern) == nullptr) Fail("no temporary folder");
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder;
    return folder.path;
}

// Writes the input into `name` of the temporary folder and returns its path.
inline std::string WriteInputFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = TempFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail("input file not written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

#define V7_FUZZ_CHECK(condition)                      \
    do {                                              \
        if (!(condition)) ::v7fuzz::Fail(#condition); \
    } while (false)

// Calls take(bytes, length) for each packet from `at` on, each behind a
// two-byte length (little-endian), the last cut at the input's end; a length
// with no room for its second byte ends the walk.
template <typename Take>
void ForEachPacket(const uint8_t* data, size_t size, size_t at, Take&& take) {
    while (at < size) {
        size_t length = data[at];
        if (at + 1 < size) length |= size_t(data[at + 1]) << 8;
        at += 2;
        if (at > size) break;
        if (length > size - at) length = size - at;
        take(data + at, length);
        at += length;
    }
}

// A destination of `room` bytes with a guard region behind it, which a write
// past the room changes.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t room) : m_room(room), m_bytes(room + kGuardBytes, kGuard) {}
    uint8_t* data() { return m_bytes.data(); }
    bool Intact() const {
        for (size_t i = m_room; i < m_bytes.size(); ++i) {
            if (m_bytes[i] != kGuard) return false;
        }
        return true;
    }

private:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuard = 0xA5;
    size_t m_room;
    std::vector<uint8_t> m_bytes;
};

}  // namespace v7fuzz
