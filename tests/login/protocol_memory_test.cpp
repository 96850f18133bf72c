// What the programs remember of the servers that answered over https: the
// file's lines as they are read (defensively) and written, and the file
// itself, which is the user's alone and is not taken from a link or from
// another user.

#include "account/session/protocol_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include "test_temp.h"

namespace {

TEST(ProtocolMemoryText, OddLinesAreSkippedAndTheHighestAnswerKept) {
    const std::string text =
        "# a comment\r\n"
        "QMS.Example.org:8443 1\r\n"
        "qms.example.org:8443 3\n"
        "qms.example.org:8443 0\n"  // lower than what came before: the highest stays
        "other.example 256\n"       // beyond the largest answer
        "other.example 0001\n"      // more than three digits
        "bad/host 1\n"
        "no-answer\n"
        "spaced.example  1\n"
        "\n"
        "last.example 1";  // no line end
    const ProtocolMemory memory = ParseProtocolMemory(text);
    EXPECT_EQ(memory, (ProtocolMemory{{"qms.example.org:8443", 3}, {"last.example", 1}}));
    EXPECT_EQ(ParseProtocolMemory(FormatProtocolMemory(memory)), memory);
    EXPECT_TRUE(ParseProtocolMemory(std::string(kMaxProtocolMemoryBytes + 1, '\n')).empty());
}

class ProtocolMemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-protocol-memory-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strRoot = pattern;
        m_strConfig = m_strRoot + "/config";
    }
    void TearDown() override { (void)std::system(("rm -rf '" + m_strRoot + "'").c_str()); }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
    }
    std::string m_strRoot, m_strConfig;
};

TEST_F(ProtocolMemoryFileTest, KeepsTheHighestAnswerInAFileOfTheUsersAlone) {
    const CProtocolMemoryFile memory(m_strConfig);
    EXPECT_EQ(memory.Recall("qms.example.org"), std::nullopt);
    EXPECT_TRUE(memory.Remember("QMS.example.org", 1));
    EXPECT_TRUE(memory.Remember("qms.example.org", 0));  // never lowered
    EXPECT_EQ(memory.Recall("qms.EXAMPLE.org"), 1);
    EXPECT_TRUE(memory.Remember("qms.example.org", 3));
    EXPECT_EQ(CProtocolMemoryFile(m_strConfig).Recall("qms.example.org"), 3);
    EXPECT_FALSE(memory.Remember("not a host", 1));
    EXPECT_FALSE(memory.Remember("qms.example.org", kMaxProtocolType + 1));
    EXPECT_EQ(Mode(m_strConfig), 0700u);
    EXPECT_EQ(Mode(memory.GetPath()), 0600u);
}

// A file put in its place that the programs did not write (a link, another
// user's, an oversized one) is no memory.
TEST_F(ProtocolMemoryFileTest, ALinkAnotherUsersOrAnOversizedFileIsNotRead) {
    ASSERT_EQ(::mkdir(m_strConfig.c_str(), 0700), 0);
    const CProtocolMemoryFile memory(m_strConfig);
    const std::string elsewhere = m_strRoot + "/elsewhere.txt";
    std::ofstream(elsewhere) << "qms.example.org 1\n";
    ASSERT_EQ(::symlink(elsewhere.c_str(), memory.GetPath().c_str()), 0);
    EXPECT_EQ(memory.Recall("qms.example.org"), std::nullopt);

    ASSERT_EQ(::unlink(memory.GetPath().c_str()), 0);
    if (::geteuid() == 0) {
        // Another user's file (only root can give one away).
        std::ofstream(memory.GetPath()) << "qms.example.org 1\n";
        ASSERT_EQ(::chown(memory.GetPath().c_str(), 65534, 65534), 0);
        EXPECT_EQ(memory.Recall("qms.example.org"), std::nullopt);
        ASSERT_EQ(::unlink(memory.GetPath().c_str()), 0);
    }
    std::ofstream(memory.GetPath()) << "qms.example.org 1\n"
                                    << std::string(kMaxProtocolMemoryBytes, '#') << "\n";
    EXPECT_EQ(memory.Recall("qms.example.org"), std::nullopt);
}

// A link planted at the path is replaced by the memory, never written
// through: the answer is remembered for good, and the file the link pointed
// to stays as it was.
TEST_F(ProtocolMemoryFileTest, ALinkAtThePathIsReplacedNotWrittenThrough) {
    ASSERT_EQ(::mkdir(m_strConfig.c_str(), 0700), 0);
    const CProtocolMemoryFile memory(m_strConfig);
    const std::string elsewhere = m_strRoot + "/elsewhere.txt";
    std::ofstream(elsewhere) << "someone else's file\n";
    ASSERT_EQ(::symlink(elsewhere.c_str(), memory.GetPath().c_str()), 0);
    EXPECT_TRUE(memory.Remember("qms.example.org", 3));
    struct stat info {};
    ASSERT_EQ(::lstat(memory.GetPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(Mode(memory.GetPath()), 0600u);
    EXPECT_EQ(CProtocolMemoryFile(m_strConfig).Recall("qms.example.org"), 3);
    std::ifstream kept(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's file\n");
}

}  // namespace
