// The trace's roads: a program's log file (made at its first line, private,
// moved aside when grown too large), a function of the program's, and standard
// error until a program chooses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "caught_stderr.h"
#include "child_process.h"
#include "platform/core/debug_trace.h"

namespace {

using v7::platform::DebugTrace;
using v7::platform::SendDebugTraceTo;
using v7::platform::SendDebugTraceToFile;

// Gives the permission bits along with setuid, setgid and sticky, or -1 when stat fails, so a path
// that does not exist can't be mistaken for one with mode 0.
int Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A path that cannot be opened gives an empty vector, so a caller checks the count before it
// indexes.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every test leaves the trace where a library's test expects it.
class TraceLog : public ::testing::Test {
protected:
    // The trace's target outlives a test, so a file or sink left in place would catch the lines of
    // the next one. GoogleTest runs this before it destroys m_dir.
    void TearDown() override { SendDebugTraceTo(nullptr); }
    v7test::TempDir m_dir;
};

TEST_F(TraceLog, NothingIsMadeBeforeTheFirstLineThenPrivateFoldersAndFileGetStampedLines) {
    const std::string path = m_dir.Path() + "/home/Pellinord/Log/player.log";
    SendDebugTraceToFile(path, 2);
    EXPECT_EQ(Mode(m_dir.Path() + "/home"), -1) << "made before the first line";
    v7test::CaughtStandardError error(m_dir.Path() + "/stderr.txt");
    // The text's own "\r\n" must be gone from the file: getline takes off only the '\n', and a
    // '\r' left behind would fail the whole-line match below.
    DebugTrace("d3d draw failed. gdi draw\r\n");
    DebugTrace("player: no sound device answers");
    EXPECT_EQ(error.Text(), "") << "a traced line went to the terminal";
    EXPECT_EQ(Mode(m_dir.Path() + "/home/Pellinord"), 0700);
    EXPECT_EQ(Mode(m_dir.Path() + "/home/Pellinord/Log"), 0700);
    EXPECT_EQ(Mode(path), 0600);
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 2u);
    // Raw strings keep the regex backslashes. The process id is spelled out, not matched as \d+,
    // because the lines are written by this very process.
    const std::string stamp =
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[)" + std::to_string(::getpid()) + R"(\] )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "d3d draw failed\\. gdi draw")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "player: no sound device answers")))
        << lines[1];
}

TEST_F(TraceLog, AFileGrownPastTheLimitIsMovedAsideAtTheFirstLineAndASmallerOneGoesOn) {
    // The limit itself is still allowed; one byte more is the smallest size that moves the file.
    const struct {
        const char* name;
        size_t bytes;
        bool movedAside;
    } cases[] = {{"at the limit", v7::platform::kTraceFileLimit, false},
                 {"past the limit", v7::platform::kTraceFileLimit + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.Path() + "/" + c.name + ".log";
        const std::string before(c.bytes, 'x');
        m_dir.Write(std::string(c.name) + ".log", before);
        // Choosing a file anew for each case makes the next traced line a first line again, which
        // is when the size counts.
        SendDebugTraceToFile(path);
        DebugTrace("new run");
        const std::string now = v7test::ReadFileText(path);
        EXPECT_EQ(v7test::ReadFileText(path + ".old"), c.movedAside ? before : "");
        // The old lines and then the new one, or the new one alone in a fresh file.
        const size_t kept = c.movedAside ? 0 : c.bytes;
        ASSERT_GT(now.size(), kept);
        EXPECT_EQ(now.substr(0, kept), before.substr(0, kept));
        // The old bytes have no line end, so at the limit the new line follows straight after the
        // last 'x'. Its stamp starts with a digit, which tells it from the filler.
        EXPECT_NE(now[kept], 'x');
        // Eight characters: the seven of "new run" and the '\n'.
        EXPECT_EQ(now.substr(now.size() - 8), "new run\n");
    }
}

TEST_F(TraceLog, LinesOfManyThreadsStayWhole) {
    const std::string path = m_dir.Path() + "/threads.log";
    SendDebugTraceToFile(path);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop goes on changing it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                DebugTrace("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    // Joined before the file is read, so no line is still on its way.
    for (std::thread& thread : threads) thread.join();
    const std::vector<std::string> lines = Lines(path);
    // 8 * 200 = 1600 lines. The count is needed beside the pattern: with two lines run together,
    // the leading ".*" would swallow the first and still match.
    EXPECT_EQ(lines.size(), size_t(kThreads * kLines));
    const std::regex whole(R"(.* \[\d+\] thread \d line \d+)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, whole)) << line;
}

// The sink captures nothing and reaches the test's local vector through this pointer, which is set
// before the sink is installed and cleared after the sink is taken away.
std::vector<std::string>* g_pSunk = nullptr;

TEST_F(TraceLog, ASinkGetsEachLineWithoutItsEndAndNullGivesStandardErrorBack) {
    std::vector<std::string> sunk;
    g_pSunk = &sunk;
    SendDebugTraceTo([](const std::string& line) { g_pSunk->push_back(line); });
    v7test::CaughtStandardError error(m_dir.Path() + "/stderr.txt");
    DebugTrace("memory crash\r\n");
    SendDebugTraceTo(nullptr);
    DebugTrace("to the terminal");
    EXPECT_EQ(sunk, std::vector<std::string>{"memory crash"});
    // Equality, not a search: the line given to the sink must not show up here as well, and
    // standard error gets its line without a stamp.
    EXPECT_EQ(error.Text(), "to the terminal\n");
    g_pSunk = nullptr;
}

// A log that cannot be made loses no line: standard error gets it.
TEST_F(TraceLog, AFileThatCannotBeMadeSendsTheLinesToStandardError) {
    // A plain file in a folder's place stops the making of "Log" even for root, whom missing
    // permissions would not stop.
    m_dir.Write("profile", "a file where the profile folder would be");
    SendDebugTraceToFile(m_dir.Path() + "/profile/Log/x.log", 2);
    v7test::CaughtStandardError error(m_dir.Path() + "/stderr.txt");
    DebugTrace("still said");
    EXPECT_EQ(error.Text(), "still said\n");
}

}  // namespace
