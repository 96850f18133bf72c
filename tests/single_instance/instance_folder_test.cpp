// Where the single-instance files live: a folder of this user alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "single_instance/instance_folder.h"

namespace fs = std::filesystem;
namespace si = v7::single_instance;

namespace {

class InstanceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/v7_instance_folder_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_old = old, m_hadOld = true;
    }
    void TearDown() override {
        if (m_hadOld) ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    std::string m_root;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(InstanceFolderTest, PrivateRuntimeFolderHoldsAFolderOnlyTheUserEnters) {
    ASSERT_EQ(::chmod(m_root.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", (m_root + "/").c_str(), 1);
    EXPECT_EQ(si::InstanceFolder(), m_root + "/pellinord7");
    EXPECT_EQ(Mode(m_root + "/pellinord7"), 0700u);

    // A folder of ours that others could enter is closed again.
    ASSERT_EQ(::chmod((m_root + "/pellinord7").c_str(), 0755), 0);
    EXPECT_EQ(si::InstanceFolder(), m_root + "/pellinord7");
    EXPECT_EQ(Mode(m_root + "/pellinord7"), 0700u);
}

TEST_F(InstanceFolderTest, WithoutAPrivateRuntimeFolderTheUsersTemporaryFolderIsUsed) {
    const std::string fallback = "/tmp/pellinord7-" + std::to_string(::getuid());
    for (const char* runtime : {"", "relative/dir", "open"}) {
        SCOPED_TRACE(runtime);
        if (std::string(runtime) == "open") {
            ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);  // others may enter: not a runtime folder
            ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
        } else if (runtime[0] == '\0') {
            ::unsetenv("XDG_RUNTIME_DIR");
        } else {
            ::setenv("XDG_RUNTIME_DIR", runtime, 1);
        }
        EXPECT_EQ(si::InstanceFolder(), fallback);
        EXPECT_EQ(Mode(fallback), 0700u);
    }
}

TEST_F(InstanceFolderTest, ALinkInPlaceOfTheFolderIsNeverUsed) {
    ASSERT_EQ(::chmod(m_root.c_str(), 0700), 0);
    fs::create_directory(m_root + "/elsewhere");
    fs::create_directory_symlink(m_root + "/elsewhere", m_root + "/pellinord7");
    ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
    EXPECT_EQ(si::InstanceFolder(), "");
}

TEST(InstanceNameTest, OnlyPlainNamesNameAnInstance) {
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {{"UPDATER", true},      {"SETTINGS", true},   {"probe-1.x_y", true},
                          {"", false},            {".hidden", false},   {"../UPDATER", false},
                          {"a/b", false},         {"two words", false}, {std::string(65, 'A'), false},
                          {std::string(64, 'A'), true}};
    for (const auto& c : cases) {
        EXPECT_EQ(si::IsInstanceName(c.name), c.ok) << c.name;
    }
}

}  // namespace
