#pragma once
// What the configuration tests share: a folder of the case's own (also the
// program folder, so that templates are there only when a case puts them
// there), whole files in and out, and the holder released after each case.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "logic/core/conf_config.h"
#include "popups/log_engine.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"
#include "test_temp.h"

namespace conf_test {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

inline wxString Wx(const std::string& utf8) { return wxString::FromUTF8(utf8); }

class ConfTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-md-conf-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
        std::filesystem::create_directory(m_strDir + "/program");
        v7::common::SetProgramDir(m_strDir + "/program");
        meetingdesk::ConfigHolder::Release();
    }
    void TearDown() override {
        meetingdesk::ConfigHolder::Release();
        HxLogSetSessionTag(std::string());
        HxLogSetServer(std::string(), 0);
        v7::common::SetProgramDir(std::string());
        std::error_code ignored;
        std::filesystem::permissions(m_strDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_strDir, ignored);
    }
    std::string Path(const std::string& name) const { return m_strDir + "/" + name; }
    // Writes the bytes (making the folders on the way) and returns the path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    std::string m_strDir;
};

}  // namespace conf_test
