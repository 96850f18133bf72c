// The copy that takes its bytes' SHA-256: the digest of what was copied, the
// copy itself, and the stop once more than the limit arrives; the plain copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files/digest_copy.h"
#include "test_temp.h"

namespace {

using v7::platform::CopyBytes;
using v7::platform::CopyWithDigest;
using v7::platform::DigestCopy;

// A file that holds `bytes`, opened for reading (and already unlinked).
int SourceOf(const std::string& bytes) {
    // Not const, as mkstemp writes the name it chose over the X's in place.
    std::string name = v7test::RunTempPath("v7-digest-source-XXXXXX");
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return -1;
    ::unlink(name.c_str());
    // A short write counts as a failure too. The write leaves the offset at the end, so it is set
    // back to 0; otherwise the copy under test would find nothing to read.
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (!written || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    // The caller closes it, and with that the unlinked file is gone.
    return fd;
}

struct DigestCase {
    const char* name;
    std::string bytes;
    const char* sha256;  // as sha256sum prints it
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside DigestCase; a
// failure then shows the case's name instead of the object's raw bytes.
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class DigestCopyTable : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DigestCopyTable, GivesTheDigestOfWhatItCopied) {
    const int from = SourceOf(GetParam().bytes);
    ASSERT_GE(from, 0);
    std::string name = v7test::RunTempPath("v7-digest-copy-XXXXXX");
    const int to = ::mkstemp(name.data());
    ASSERT_GE(to, 0);
    DigestCopy copy;
    // The limit is exactly the size, so reaching it must not count as too large, even at 0 for the
    // empty case.
    EXPECT_TRUE(CopyWithDigest(from, to, GetParam().bytes.size(), copy)) << copy.strError;
    EXPECT_EQ(copy.nBytes, GetParam().bytes.size());
    EXPECT_EQ(copy.strSha256, GetParam().sha256);
    // One byte more than expected, so a copy that is too long shows in pread's count. pread reads
    // from offset 0 wherever the copy left the descriptor.
    std::string written(GetParam().bytes.size() + 1, '\0');
    EXPECT_EQ(::pread(to, written.data(), written.size(), 0),
              static_cast<ssize_t>(GetParam().bytes.size()));
    written.resize(GetParam().bytes.size());
    EXPECT_EQ(written, GetParam().bytes);
    ::close(from);
    ::close(to);
    ::unlink(name.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DigestCopyTable,
    ::testing::Values(
        DigestCase{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // More than one read's worth (64 KiB).
        DigestCase{"seventy thousand a", std::string(70000, 'a'),
                   "66915c0872933db504e7578828dd85b7e74a4e0a061f9756793b89c4151bd4b5"}),
    [](const ::testing::TestParamInfo<DigestCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names: "seventy thousand
        // a" becomes "seventy_thousand_a".
        std::string name;
        for (const char* c = info.param.name; *c; ++c) name += (*c == ' ') ? '_' : *c;
        return name;
    });

TEST(DigestCopy, StopsOnceMoreThanTheLimitArrivesAndOnlyReadsWithoutATarget) {
    const int from = SourceOf("0123456789");
    ASSERT_GE(from, 0);
    DigestCopy copy;
    // Ten bytes against a limit of 9, the smallest excess; -1 stands for no target.
    EXPECT_FALSE(CopyWithDigest(from, -1, 9, copy));
    EXPECT_TRUE(copy.bTooLarge);
    EXPECT_TRUE(copy.strSha256.empty());
    ::close(from);
}

TEST(DigestCopy, AWriteThatFailsIsTold) {
    const int from = SourceOf("abc");
    ASSERT_GE(from, 0);
    // /dev/null takes any write, but not through a descriptor opened for reading only.
    const int readOnly = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    DigestCopy copy;
    // The limit equals the three bytes of the source, so only the write can fail.
    EXPECT_FALSE(CopyWithDigest(from, readOnly, 3, copy));
    EXPECT_FALSE(copy.bTooLarge);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(copy.strError.rfind("write: ", 0), 0u) << copy.strError;
    ::close(from);
    ::close(readOnly);
}

TEST(PlainCopy, CopiesEveryBlockAndFailsOnADescriptorThatCannotBeWritten) {
    std::string bytes(200000 + 17, '\0');
    // The pattern repeats every 251 bytes, a prime, so blocks of a power of two never line up with
    // it and a swapped or repeated block shows. The odd 17 bytes above leave a partial last block.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    const int from = SourceOf(bytes);
    ASSERT_GE(from, 0);
    std::string name = v7test::RunTempPath("v7-plain-copy-XXXXXX");
    const int to = ::mkstemp(name.data());
    ASSERT_GE(to, 0);
    EXPECT_TRUE(CopyBytes(from, to));
    std::string written(bytes.size() + 1, '\0');
    EXPECT_EQ(::pread(to, written.data(), written.size(), 0), static_cast<ssize_t>(bytes.size()));
    written.resize(bytes.size());
    EXPECT_EQ(written, bytes);
    // The source read again into a descriptor opened for reading only.
    ASSERT_EQ(::lseek(from, 0, SEEK_SET), 0);
    // Opened anew by name, since `to` itself can be written. Without the rewind above there would
    // be nothing to copy and so no write to fail.
    const int readOnly = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_FALSE(CopyBytes(from, readOnly));
    ::close(readOnly);
    ::close(from);
    ::close(to);
    ::unlink(name.c_str());
}

}  // namespace
