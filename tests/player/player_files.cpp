// Whole files written and read by the player's tests, apart from the test environment of
// player_test_support.cpp, so that suites with an application of their own can use them.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "player_test_support.h"

namespace player_test {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace player_test
