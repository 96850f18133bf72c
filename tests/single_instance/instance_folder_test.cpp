// Where the single-instance files live: a folder of this user alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "single_instance/instance_folder.h"
#include "test_temp.h"

namespace fs = std::filesystem;
namespace si = v7::single_instance;

namespace {

class InstanceFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7_instance_folder_XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
            if (const char* old = std::getenv(name)) m_saved[name] = old;
        }
        // The user's cache folder, where the fallback lies, is the test's own.
        ::setenv("XDG_CACHE_HOME", (m_root + "/cache").c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
            const auto saved = m_saved.find(name);
            if (saved != m_saved.end())
                ::setenv(name, saved->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    std::string m_root;
    std::map<std::string, std::string> m_saved;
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

// Without a private runtime folder the files lie in the user's cache folder,
// in a folder of the user alone: never at a name in /tmp that another user
// could take first.
TEST_F(InstanceFolderTest, WithoutAPrivateRuntimeFolderTheUsersCacheFolderIsUsed) {
    const std::string fallback = m_root + "/cache/pellinord7-runtime/pellinord7";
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
        EXPECT_EQ(Mode(m_root + "/cache/pellinord7-runtime"), 0700u);
    }
    // Without XDG_CACHE_HOME: HOME's .cache.
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", (m_root + "/home").c_str(), 1);
    EXPECT_EQ(si::InstanceFolder(), m_root + "/home/.cache/pellinord7-runtime/pellinord7");
}

// What another user, or a link, planted at the old predictable names of /tmp
// is never used; nor a link or a folder open to others in the cache folder.
TEST_F(InstanceFolderTest, WhatIsPlantedAtTheOldPathsIsNotUsed) {
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::string old = "/tmp/pellinord7-" + std::to_string(::getuid());
    const bool plantedHere = !fs::exists(fs::symlink_status(old));
    if (plantedHere) fs::create_directory_symlink(m_root, old);
    EXPECT_EQ(si::InstanceFolder(), m_root + "/cache/pellinord7-runtime/pellinord7");
    if (plantedHere) fs::remove(old);

    // The fallback itself a link: refused.
    fs::remove_all(m_root + "/cache/pellinord7-runtime");
    fs::create_directory(m_root + "/elsewhere");
    fs::create_directory_symlink(m_root + "/elsewhere", m_root + "/cache/pellinord7-runtime");
    EXPECT_EQ(si::InstanceFolder(), "");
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
    const Case cases[] = {{"UPDATER", true},
                          {"SETTINGS", true},
                          {"probe-1.x_y", true},
                          {"", false},
                          {".hidden", false},
                          {"../UPDATER", false},
                          {"a/b", false},
                          {"two words", false},
                          {std::string(65, 'A'), false},
                          {std::string(64, 'A'), true}};
    for (const auto& c : cases) {
        EXPECT_EQ(si::IsInstanceName(c.name), c.ok) << c.name;
    }
}

}  // namespace
