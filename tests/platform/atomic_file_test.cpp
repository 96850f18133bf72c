// The replacement of a file through a temporary one beside it: what the folder
// holds after a replace that worked, after one that failed half-way and after
// one that was given up, and the mode the new file takes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/files/atomic_file.h"
#include "test_temp.h"

namespace {

using v7::platform::CAtomicFile;
using v7::platform::RegularFileMode;

// Runs the replacement against a real folder made fresh for each test, with settings.ini as the
// file to be replaced. A test writes the old content, takes a CAtomicFile through create, write
// and replace, then compares the content and the folder's listing. A leftover temporary shows up
// there, because the listing leaves out nothing but the two dot entries.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-atomic-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_target = m_folder + "/settings.ini";
    }
    void TearDown() override {
        // Names() has closed the folder and returned its set before the first unlink, so the walk
        // is not disturbed; rmdir takes only an empty folder.
        for (const std::string& name : Names()) ::unlink((m_folder + "/" + name).c_str());
        ::rmdir(m_folder.c_str());
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        DIR* entries = ::opendir(m_folder.c_str());
        if (entries == nullptr) return names;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(entries);
        return names;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void WriteOld(mode_t mode) {
        // The unnamed stream truncates the file and closes at the end of the statement, so the
        // text is written before the mode changes.
        std::ofstream(m_target, std::ios::binary) << "old content\n";
        ASSERT_EQ(::chmod(m_target.c_str(), mode), 0);
    }
    std::string Pattern() const { return m_folder + "/.settings.ini.XXXXXX"; }

    std::string m_folder;
    std::string m_target;
};

TEST_F(AtomicFileTest, ReplaceTakesTheOldFilesModeAndLeavesOnlyTheNewFile) {
    for (const mode_t mode : {0600, 0640, 0755}) {
        WriteOld(mode);
        const auto old = RegularFileMode(m_target);
        ASSERT_TRUE(old.has_value());
        CAtomicFile file;
        ASSERT_TRUE(file.Create(Pattern()));
        // A step runs only if the one before it succeeded, so a failed write or flush never
        // reaches Replace.
        EXPECT_TRUE(file.SetMode(*old) && file.Write("new content\n") && file.Flush() &&
                    file.Replace(m_target));
        struct stat info {};
        ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(Read(m_target), "new content\n");
        EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
    }
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporary) {
    WriteOld(0644);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A file-size limit below the content: the write fails with EFBIG as on a full disk.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; with the hard one kept, an ordinary process may raise it
    // again.
    struct rlimit limit = saved;
    limit.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Starts as true so that a failed Create, which skips the write, still fails the check below.
    bool written = true;
    int error = 0;
    {
        CAtomicFile file;
        // An ASSERT here would leave the test with the limit still lowered for the whole process.
        if (file.Create(Pattern())) {
            written = file.Write("new content longer than the limit\n") && file.Replace(m_target);
            error = file.ErrorNumber();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Read(m_target), "old content\n");
    EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
}

TEST_F(AtomicFileTest, AReplaceGivenUpOrRefusedLeavesTheOldFileAndNoTemporary) {
    WriteOld(0644);
    {
        // The block ends without a Replace, so the destructor alone has to remove the temporary.
        CAtomicFile file;
        ASSERT_TRUE(file.Create(Pattern()));
        ASSERT_TRUE(file.Write("never placed\n"));
    }
    EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});

    CAtomicFile file;
    ASSERT_TRUE(file.Create(Pattern()));
    ASSERT_TRUE(file.Write("new content\n"));
    EXPECT_FALSE(file.PlaceNew(m_target));
    EXPECT_EQ(file.ErrorNumber(), EEXIST);
    EXPECT_EQ(Read(m_target), "old content\n");
    // After Keep the temporary stays under the returned path as the folder's second name; TearDown
    // unlinks it with the rest.
    const std::string kept = file.Keep();
    EXPECT_EQ(Read(kept), "new content\n");
    EXPECT_EQ(Names().size(), 2u);
}

}  // namespace
