#include "v7_common/profile_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "test_temp.h"

namespace {

// wxStandardPaths wants the library initialised, as every program has it.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_pInit = new wxInitializer(); }
    void TearDown() override { delete m_pInit; }

private:
    wxInitializer* m_pInit = nullptr;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

bool IsDir(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A home folder whose XDG user-dirs file names documentsDir (relative to the
// home) as the documents folder; empty documentsDir writes no such file.
class ProfileDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-profile-XXXXXX");
        m_strHome = ::mkdtemp(pattern.data());
        ::setenv("HOME", m_strHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        ::chmod(m_strHome.c_str(), 0755);
        std::system(("chmod -R u+w " + m_strHome + "; rm -rf " + m_strHome).c_str());
    }
    void UseDocumentsDir(const std::string& relative, bool create) {
        ::mkdir((m_strHome + "/.config").c_str(), 0755);
        std::ofstream(m_strHome + "/.config/user-dirs.dirs")
            << "# written by the test\nXDG_DOCUMENTS_DIR=\"$HOME/" << relative << "\"\n";
        if (create) {
            ::mkdir((m_strHome + "/" + relative).c_str(), 0755);
        }
    }
    std::string m_strHome;
};

}  // namespace

TEST_F(ProfileDirTest, UsesTheXdgDocumentsFolderAndCreatesTheProductFolder) {
    UseDocumentsDir("Dokumente", true);
    const std::string dir = v7::common::detail::MakePellinord7ProfileDir();
    EXPECT_EQ(dir, m_strHome + "/Dokumente/Pellinord");
    EXPECT_TRUE(IsDir(dir));
    // Existing folder: same path, nothing else created.
    EXPECT_EQ(v7::common::detail::MakePellinord7ProfileDir(), dir);
}

TEST_F(ProfileDirTest, WithoutAnXdgEntryTheHomeFolderIsTheDocumentsFolder) {
    EXPECT_EQ(v7::common::detail::MakePellinord7ProfileDir(), m_strHome + "/Pellinord");
    EXPECT_TRUE(IsDir(m_strHome + "/Pellinord"));
}

TEST_F(ProfileDirTest, MissingParentsAreCreated) {
    // The XDG folder must exist to count; a documents folder whose parent is
    // missing is reached through HOME itself.
    const std::string home = m_strHome + "/a/b";
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(v7::common::detail::MakePellinord7ProfileDir(), home + "/Pellinord");
    EXPECT_TRUE(IsDir(home + "/Pellinord"));
}

TEST_F(ProfileDirTest, PathIsReturnedWhenTheFolderCannotBeCreated) {
    // A file where the home folder should be: not even root can create below it.
    const std::string home = m_strHome + "/not-a-folder";
    std::ofstream(home) << "x";
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(v7::common::detail::MakePellinord7ProfileDir(), home + "/Pellinord");
    EXPECT_FALSE(IsDir(home + "/Pellinord"));
}

// The only case that calls the cached function: the first call of the process.
TEST_F(ProfileDirTest, ConcurrentFirstCallsAgreeAndLaterCallsDoNotTouchTheDisk) {
    UseDocumentsDir("Documents", true);
    const std::string expected = m_strHome + "/Documents/Pellinord";
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = GetPellinord7ProfileDir(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const std::string& result : results) {
        EXPECT_EQ(result, expected);
    }
    EXPECT_TRUE(IsDir(expected));

    ASSERT_EQ(::rmdir(expected.c_str()), 0);
    ::setenv("HOME", "/nonexistent-home", 1);
    EXPECT_EQ(GetPellinord7ProfileDir(), expected);
    EXPECT_FALSE(IsDir(expected));
}
