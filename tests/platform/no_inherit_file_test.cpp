/*
 * Checks that streams opened through OpenFileNoInherit carry the close-on-exec flag in reading,
 * writing and appending modes, and that a missing file gives null.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files/no_inherit_file.h"
#include "test_temp.h"

TEST(OpenFileNoInherit, DescriptorIsCloseOnExec) {
    std::string path = v7test::RunTempPath("v7-noinherit-XXXXXX");
    const int fd = ::mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    for (const char* mode : {"rb", "wb", "ab+"}) {
        std::FILE* f = v7::platform::OpenFileNoInherit(path.c_str(), mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_TRUE(::fcntl(::fileno(f), F_GETFD) & FD_CLOEXEC) << mode;
        std::fclose(f);
    }
    ::unlink(path.c_str());
    // The file was just unlinked, and "rb" does not create one.
    EXPECT_EQ(v7::platform::OpenFileNoInherit(path.c_str(), "rb"), nullptr);
}
