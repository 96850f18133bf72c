// Whole files written and read by the player's tests, temporary folders and tools run, apart from
// the test environment of player_test_support.cpp, so that suites with an application of their own
// can use them.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "player_test_support.h"
#include "test_temp.h"

namespace player_test {

namespace fs = std::filesystem;

// Replaces the file's earlier bytes and writes the new ones untranslated. A bare file name has no
// parent path, so no folder is made for it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Copies the raw bytes, whitespace included. A file that cannot be opened reads as an empty
// string, just like an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TempFolder::TempFolder() {
    std::string pattern = v7test::RunTempPath("v7-player-test-XXXXXX");
    // mkdtemp writes the unique name over the X's in place. On failure m_path stays empty, and the
    // destructor then removes nothing.
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
}

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string RandomBytes(size_t count) {
    // Seeded with the count, so one length gives the same bytes in every run.
    std::mt19937 generator(static_cast<unsigned>(count));
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t got;
    // Read to end of file before pclose, which waits for the child.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.strOutput.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) result.nStatus = WEXITSTATUS(status);
    return result;
}

}  // namespace player_test
