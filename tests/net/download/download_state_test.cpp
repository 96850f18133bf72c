// Segment planning and the state file of segmented downloads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"
#include "download_test_util.h"
#include "net/download/download_state.h"
#include "net/download/http_download.h"

namespace {

const uint64_t MiB = 1048576;

// The table follows one rule: the count is the size divided by a MiB, rounded down, held between 1
// and the limit; each segment gets size / count bytes and the last also takes the remainder. So 10
// MiB - 1 makes 9 segments although the limit is 10, and 10 MiB + 7 makes 10, the last of them 7
// bytes longer.
TEST(SegmentPlan, SizesAroundTheThresholds) {
    const struct {
        uint64_t size;
        int limit;
        size_t count;
        uint64_t part;  // every segment but the last
        uint64_t last;
    } cases[] = {
        {1, 10, 1, 1, 1},
        {MiB - 1, 10, 1, MiB - 1, MiB - 1},
        {MiB, 10, 1, MiB, MiB},
        {2 * MiB - 1, 10, 1, 2 * MiB - 1, 2 * MiB - 1},
        {2 * MiB, 10, 2, MiB, MiB},
        {2 * MiB + 1, 10, 2, MiB, MiB + 1},
        {3 * MiB, 10, 3, MiB, MiB},
        {10 * MiB - 1, 10, 9, (10 * MiB - 1) / 9, 10 * MiB - 1 - 8 * ((10 * MiB - 1) / 9)},
        {10 * MiB + 7, 10, 10, MiB, MiB + 7},
        {50 * MiB, 10, 10, 5 * MiB, 5 * MiB},
        {50 * MiB, 1, 1, 50 * MiB, 50 * MiB},
        {5 * MiB, 5, 5, MiB, MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        const auto plan = PlanDownloadSegments(c.size, c.limit);
        ASSERT_EQ(plan.size(), c.count);
        // Carries the end of one segment into the check of the next, so a gap or an overlap fails
        // at the segment where it begins.
        uint64_t expectedStart = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].nIndex, static_cast<int>(i));
            EXPECT_EQ(plan[i].nPosition, expectedStart);
            // With a single segment only `last` is compared; `part` plays no role in those rows.
            EXPECT_EQ(plan[i].nEnd - plan[i].nPosition, i + 1 == plan.size() ? c.last : c.part);
            expectedStart = plan[i].nEnd;
        }
        // back() needs a plan that isn't empty: the ASSERT on the count has ended the test
        // otherwise, as every row expects at least one segment.
        EXPECT_EQ(plan.back().nEnd, c.size);
    }
}

TEST(StateFile, FirstStateFileByteForByte) {
    v7test::TempDir dir;
    CHttpDownload downloader;
    // 5242880 bytes are exactly 5 MiB, so the size and the limit both give five segments of
    // 1048576 bytes.
    downloader.SetMaxSegments(5);
    DownloadTask task;
    task.strUrl = "http://127.0.0.1:8080/files/report.pdf";
    task.nSize = 5242880;
    const std::string path = dir.Path() + "/report.pdf.cfg";
    // The task has no segments yet; the first save plans them with the downloader's limit, which
    // is why the count is checked after it. The lines are URL, size, bytes done, segment count,
    // then position-end for each segment.
    ASSERT_TRUE(task.SaveState(downloader, path));
    EXPECT_EQ(dltest::ReadAll(path),
              "http://127.0.0.1:8080/files/report.pdf\n"
              "5242880\n"
              "0\n"
              "5\n"
              "0-1048576\n"
              "1048576-2097152\n"
              "2097152-3145728\n"
              "3145728-4194304\n"
              "4194304-5242880\n");
    EXPECT_EQ(task.nSegmentCount, 5);
    EXPECT_FALSE(dltest::Exists(path + ".tmp"));

    // A later save writes the current positions; loading gives them back.
    task.segments[1].nPosition = 1500000;
    // Segment 1 began at 1048576 and stands at 1500000, so 451424 bytes are done; the total is
    // kept in step with the position by hand here.
    task.nBytesDone = 1500000 - 1048576;
    ASSERT_TRUE(task.SaveState(downloader, path));
    DownloadTask again;
    again.strUrl = task.strUrl;
    again.nSize = task.nSize;
    // The URL and the size must be set before the load, because the state is accepted only when
    // both match the task's.
    ASSERT_TRUE(again.LoadState(path, 5));
    // An ASSERT, since the lines below index segments[1].
    ASSERT_EQ(again.nSegmentCount, 5);
    EXPECT_EQ(again.segments[1].nPosition, 1500000u);
    EXPECT_EQ(again.segments[1].nEnd, 2097152u);
    EXPECT_EQ(again.nBytesDone, task.nBytesDone);
}

// The version of the server's file is kept beside the state text (which stays
// byte for byte as above): a resume of another version is refused, whichever
// of the two validators changed; a state of an older run that kept the time
// alone is checked by the time.
TEST(StateFile, ResumesOnlyTheSameVersion) {
    // The saved pair goes into the state, the now pair is what the resuming task holds. -1 stands
    // for no time and an empty string for no ETag.
    struct Case {
        const char* why;
        int64_t savedTime;
        const char* savedTag;
        int64_t nowTime;
        const char* nowTag;
        bool resumes;
    };
    // Each validator that was saved must be there again and equal, while one that was not saved is
    // ignored: "the time only" resumes although an ETag has appeared since.
    const Case cases[] = {
        {"same time and ETag", 1700000000, "\"abc-1\"", 1700000000, "\"abc-1\"", true},
        {"another ETag, same time", 1700000000, "\"abc-1\"", 1700000000, "\"abc-2\"", false},
        {"another time, same ETag", 1700000000, "\"abc-1\"", 1700000100, "\"abc-1\"", false},
        {"the ETag is gone", 1700000000, "\"abc-1\"", 1700000000, "", false},
        {"an ETag only", -1, "\"abc-1\"", -1, "\"abc-1\"", true},
        {"an ETag only, changed", -1, "\"abc-1\"", -1, "\"abc-9\"", false},
        {"the time only", 1700000000, "", 1700000000, "\"new\"", true},
        {"the time only, changed", 1700000000, "", 1700000001, "", false},
    };
    v7test::TempDir dir;
    CHttpDownload downloader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DownloadTask task;
        task.strUrl = "http://127.0.0.1:8080/file.bin";
        task.nSize = 3 * MiB;
        task.nLastModified = c.savedTime;
        task.strETag = c.savedTag;
        // Every case saves to the same path, so a save must also replace the validators of the one
        // before. An ETag left over from "an ETag only, changed" would make "the time only" fail.
        const std::string path = dir.Path() + "/file.bin.cfg";
        ASSERT_TRUE(task.SaveState(downloader, path));
        DownloadTask again;
        again.strUrl = task.strUrl;
        again.nSize = task.nSize;
        again.nLastModified = c.nowTime;
        again.strETag = c.nowTag;
        EXPECT_EQ(again.LoadState(path, 10), c.resumes);
    }
}

// A well-formed state of `count` equal segments, none of them started.
std::string StateWithSegments(const std::string& url, uint64_t size, uint64_t count) {
    std::string text = url + "\n" + std::to_string(size) + "\n0\n" + std::to_string(count) + "\n";
    for (uint64_t i = 0; i < count; ++i) {
        // The last segment ends at the size itself to take up the rounding: 4000000 in 11 parts
        // gives steps of 363636, and the last runs from 3636360 to 4000000. The text is then
        // refused for its count alone.
        const uint64_t end = i + 1 == count ? size : size / count * (i + 1);
        text += std::to_string(size / count * i) + "-" + std::to_string(end) + "\n";
    }
    return text;
}

TEST(StateFile, OnlyAWholeMatchingStateIsTrusted) {
    const std::string url = "http://h/f";
    // Two segments, the first with 100 bytes done. Cutting 4 characters off leaves "2000000-4000"
    // as the last line, which still looks like a range but ends before it starts.
    const std::string good = "http://h/f\n4000000\n100\n2\n100-2000000\n2000000-4000000\n";
    // The bytes done are held against the size only: 4000001 is refused, yet 100 passes beside a
    // first segment that already stands at 2000000.
    const struct {
        const char* why;
        std::string text;
        bool trusted;
    } cases[] = {
        {"well formed", good, true},
        {"a finished segment", "http://h/f\n4000000\n100\n2\n2000000-2000000\n2000000-4000000\n",
         true},
        {"empty", "", false},
        {"truncated in the last line", good.substr(0, good.size() - 4), false},
        {"truncated after the count", "http://h/f\n4000000\n100\n2\n", false},
        {"garbage", "\x01\x02 not a state file at all\n", false},
        {"another URL", "http://h/g\n4000000\n100\n2\n100-2000000\n2000000-4000000\n", false},
        {"another size", "http://h/f\n3999999\n100\n2\n100-2000000\n2000000-3999999\n", false},
        {"no segments", "http://h/f\n4000000\n100\n0\n", false},
        {"range past the size", "http://h/f\n4000000\n100\n2\n100-2000000\n2000000-4000001\n",
         false},
        {"overlapping ranges", "http://h/f\n4000000\n100\n2\n100-2000001\n2000000-4000000\n",
         false},
        {"position past the end", "http://h/f\n4000000\n100\n2\n2000001-2000000\n2000000-4000000\n",
         false},
        {"more done than the size",
         "http://h/f\n4000000\n4000001\n2\n100-2000000\n2000000-4000000\n", false},
        {"a line too many", good + "1-2\n", false},
        {"carriage returns", "http://h/f\r\n4000000\r\n100\r\n1\r\n100-4000000\r\n", false},
        {"sign in a number", "http://h/f\n4000000\n100\n1\n-1-4000000\n", false},
        {"leading zero in the size", "http://h/f\n04000000\n100\n2\n100-2000000\n2000000-4000000\n",
         false},
        {"leading zero in the count",
         "http://h/f\n4000000\n100\n02\n100-2000000\n2000000-4000000\n", false},
        {"leading zero in a range", "http://h/f\n4000000\n100\n2\n0100-2000000\n2000000-4000000\n",
         false},
        {"a zero alone", "http://h/f\n4000000\n0\n1\n0-4000000\n", true},
        {"as many segments as the limit", StateWithSegments(url, 4000000, 10), true},
        {"more segments than the limit", StateWithSegments(url, 4000000, 11), false},
    };
    for (const auto& c : cases) {
        // Fresh outputs for each case, so nothing parsed earlier can influence the next; only the
        // verdict is compared.
        uint64_t done = 0;
        std::vector<DownloadSegment> segments;
        EXPECT_EQ(ParseDownloadState(c.text, url, 4000000, 10, done, segments), c.trusted) << c.why;
    }
}

TEST(StateFile, DataFileIsCreatedAtFullSizeWithZeros) {
    v7test::TempDir dir;
    // Neither folder exists yet, so the call has to create the parents as well.
    const std::string path = dir.Path() + "/new/folder/file.dwn";
    // 1048699 bytes, an odd length that shows a file rounded up to whole blocks.
    const uint64_t size = 524288 * 2 + 123;
    ASSERT_TRUE(CreateDataFile(path, size));
    const std::string data = dltest::ReadAll(path);
    EXPECT_EQ(data.size(), size);
    // An empty string would pass this too; the size check above rules that out.
    EXPECT_EQ(data.find_first_not_of('\0'), std::string::npos);
}

// The size comes from the server: the file is made without writing it (its
// blocks are holes or reserved but unwritten, which read as no data at all),
// and a size beyond the free space fails before anything is on the disk.
TEST(StateFile, DataFileIsNotWrittenAndNeverLargerThanTheFreeSpace) {
    v7test::TempDir dir;
    const std::string path = dir.Path() + "/big.dwn";
    const uint64_t size = 256 * MiB;
    ASSERT_TRUE(CreateDataFile(path, size));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_size is the logical length and says nothing of the blocks in use, so the seek below has
    // to tell whether data was written.
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // lseek sets errno only when it fails. ENXIO means that no data follows the offset, which
        // tells this apart from a seek that failed for another reason.
        errno = 0;
        EXPECT_EQ(::lseek(fd, 0, SEEK_DATA), -1) << "the zeros were written";
        EXPECT_EQ(errno, ENXIO);
        ::close(fd);
    }
    // The space the file holds is free again before the free space is read.
    ASSERT_EQ(::unlink(path.c_str()), 0);

    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dir.Path().c_str(), &fs), 0);
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    const uint64_t freeSpace = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    // The 64 MiB margin keeps the first size too large even if some space is freed meanwhile. The
    // others reach the limits of the types: INT64_MAX is the largest signed 64-bit size, and
    // UINT64_MAX would turn into -1 if cast to one.
    for (const uint64_t tooLarge :
         {freeSpace + 64 * MiB, uint64_t{1} << 62, uint64_t{INT64_MAX}, UINT64_MAX}) {
        SCOPED_TRACE(tooLarge);
        EXPECT_FALSE(CreateDataFile(path, tooLarge));
        // The earlier file was unlinked, so one found here would come from the refused call.
        EXPECT_FALSE(dltest::Exists(path));
    }
}

}  // namespace
