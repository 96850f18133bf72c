// The program folder of the conference client, and the mini folder beside it
// that takes its place when it exists.
#include <gtest/gtest.h>

#include <filesystem>

#include "popup_test_env.h"
#include "popups/program_folder.h"
#include "v7_common/program_dir.h"
#include "test_paths.h"
#include "test_temp.h"

namespace fs = std::filesystem;

namespace {

// The program folder is a setting of the whole process, so each test points it at a temporary tree
// and TearDown sets it back to the build's folder before that tree is deleted.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-program-XXXXXX");
        m_root = ::mkdtemp(pattern.data());
        fs::create_directories(m_root + "/bin");
        v7::common::SetProgramDir(m_root + "/bin");
    }
    void TearDown() override {
        v7::common::SetProgramDir(v7test::ProgramDir());
        fs::remove_all(m_root);
    }
    std::string m_root;
};

TEST_F(ProgramFolder, IsTheExecutablesFolderOrTheMiniFolderBesideIt) {
    EXPECT_EQ(GetProgramFolder(), m_root + "/bin");
    EXPECT_EQ(GetConferenceImageFolder(), m_root + "/bin/skin/images/conference/");

    // This folder is never created: the mini folder is looked for beside it, so only its parent,
    // m_root, matters here.
    v7::common::SetProgramDir(m_root + "/other");
    fs::create_directories(m_root + "/quorlith_Mini");
    EXPECT_EQ(GetProgramFolder(), m_root + "/quorlith_Mini");
}

TEST_F(ProgramFolder, TheBuildLaysOutThePopupsPictures) {
    // Replaces the empty bin folder from SetUp, which has no skin. The image folder ends in a
    // slash, so "icon/wait.gif" can be appended as it is.
    v7::common::SetProgramDir(v7test::ProgramDir());
    for (const char* picture : {"button/close.png", "icon/wait.gif", "icon/tip_info_small.png"}) {
        EXPECT_TRUE(
            fs::is_regular_file(std::string(GetConferenceImageFolder().utf8_str()) + picture))
            << picture;
    }
}

}  // namespace
