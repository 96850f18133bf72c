#include "config_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include "test_temp.h"

std::string ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

unsigned FileMode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::string Utf16LeWithBom(const std::string& text) {
    std::string bytes = "\xff\xfe";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

void TempDirTest::SetUp() {
    std::string pattern = v7test::RunTempPath("v7-config-XXXXXX");
    m_strDir = ::mkdtemp(pattern.data());
}

void TempDirTest::TearDown() {
    std::system(("chmod -R u+w " + m_strDir + " 2>/dev/null; rm -rf " + m_strDir).c_str());
}

std::string TempDirTest::MakeFile(const std::string& name, const std::string& bytes) const {
    const std::string path = PathOf(name);
    WriteFileBytes(path, bytes);
    return path;
}
