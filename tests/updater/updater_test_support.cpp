/*
 * Gives the updater tests a scratch folder, whole-file reads and writes, and two ways to check a
 * file without the updater's own reader: its SHA-256 and a lookup through the crudini program.
 * Failures of the two checks come back as an empty string or nullopt, while a failed write is
 * reported as a test failure.
 */
#include "updater_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/digest_copy.h"
#include "test_temp.h"

namespace fs = std::filesystem;

namespace updater_test {

CTempDir::CTempDir() {
    std::string pattern = v7test::RunTempPath("v7_updater_XXXXXX");
    // mkdtemp replaces the X's in place, so the pattern is a real path only on success. On failure
    // m_strPath stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) m_strPath = pattern;
}

CTempDir::~CTempDir() {
    std::error_code ignored;
    if (!m_strPath.empty()) fs::remove_all(m_strPath, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    ASSERT_TRUE(file.good()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string Sha256OfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    v7::platform::DigestCopy copy;
    const bool read = fd >= 0 && v7::platform::CopyWithDigest(fd, -1, UINT64_MAX, copy);
    if (fd >= 0) ::close(fd);
    return read ? copy.strSha256 : std::string();
}

std::optional<std::string> CrudiniGet(const std::string& path, const std::string& group,
                                      const std::string& key) {
    const std::string command =
        "crudini --get '" + path + "' '" + group + "' '" + key + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    // crudini exits non-zero for a missing key, so a missing key gives nullopt and an empty value
    // gives "".
    if (::pclose(pipe) != 0) return std::nullopt;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace updater_test
