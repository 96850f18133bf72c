#pragma once
// Small helpers for the configuration tests: a temporary folder per case and
// whole-file reading and writing.

#include <gtest/gtest.h>

#include <string>

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
unsigned FileMode(const std::string& path);
// The bytes of text (ASCII only) as UTF-16 little endian with a byte-order mark.
std::string Utf16LeWithBom(const std::string& text);

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string PathOf(const std::string& name) const { return m_strDir + "/" + name; }
    // Writes a file into the folder and returns its path.
    std::string MakeFile(const std::string& name, const std::string& bytes) const;

    std::string m_strDir;
};
