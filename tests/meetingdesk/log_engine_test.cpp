// The log engine: the line format, the day's file with its CR LF lines, the
// folder's retention, the session tag, the write calls' formatting and cut,
// and lines from two threads.
#include <gtest/gtest.h>
#include <wx/init.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "caught_stderr.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"
#include "popups/log_engine.h"
#include "test_temp.h"

namespace fs = std::filesystem;

namespace {

// The process's engine writes into the profile of a home folder of the tests'.
class LogEnvironment : public ::testing::Environment {
public:
    // gtest runs a global environment's SetUp once, before the first test, so HOME names the
    // temporary folder and wxWidgets is up before a test can reach HxLogEngine::Instance().
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string and not
        // a literal.
        std::string pattern = v7test::RunTempPath("v7-log-home-XXXXXX");
        m_home = ::mkdtemp(pattern.data());
        ::setenv("HOME", m_home.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ASSERT_TRUE(wxInitialize());
    }
    void TearDown() override {
        // wxWidgets goes down first, so the home folder still exists while it shuts down.
        wxUninitialize();
        fs::remove_all(m_home);
    }

private:
    std::string m_home;
};

// gtest takes ownership of the environment and deletes it. The variable exists only so that the
// registration runs during static initialization, hence maybe_unused.
[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new LogEnvironment);

// Reads in binary mode, so the CR LF pairs the tests check arrive as they are on disk. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on CR LF only; a lone CR or LF stays inside its line. "a\r\nb\r\n" gives "a" and "b" with
// start moving 0, 3, 6, and 6 is the size of the text, so the check at the end passes. An empty
// text gives no lines and passes too.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // What is left after the last CR LF would be an unfinished line. EXPECT lets the caller still
    // get the lines found and compare them.
    EXPECT_EQ(start, text.size()) << "the file ends in the middle of a line";
    return lines;
}

// std::tm counts years from 1900 and months from 0, so Day(2015, 2, 9) holds tm_year 115 and
// tm_mon 1. The weekday and the day of the year stay 0; nothing here computes them.
std::tm Day(int year, int month, int day) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    return time;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-log-XXXXXX");
        m_root = ::mkdtemp(pattern.data());
        // The log folder is only named here. The engine or Touch creates it, which lets a test see
        // what the engine does when it is missing.
        m_log = m_root + "/Log";
    }
    void TearDown() override { fs::remove_all(m_root); }
    // Makes an old file under the log folder, with its parents, so "zz/a.txt" also creates "zz".
    // The temporary stream closes at the end of its statement, so the content is on disk when
    // Touch returns.
    void Touch(const std::string& relative) {
        const fs::path path = fs::path(m_log) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "old";
    }
    // Lists regular files at every depth, relative to the log folder. Directory iteration has no
    // fixed order, so the result is sorted to compare equal with the expected lists.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_log)) {
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), m_log).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string m_root;
    std::string m_log;
};

// ---------------------------------------------------------------------------

struct LineCase {
    // Becomes the last part of the test's name, so it may hold only what gtest allows there:
    // letters, digits and underscores, and no value twice.
    const char* name;
    int hour, minute, second;
    long threadId;
    // Empty means no session tag, and then the line has no semicolon before the text either.
    const char* tag;
    const char* expected;
};

class LogLineFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(LogLineFormat, PrefixTagAndText) {
    const LineCase& c = GetParam();
    // Only the time of day is filled in, because the date has no place in the line's prefix.
    std::tm time{};
    time.tm_hour = c.hour;
    time.tm_min = c.minute;
    time.tm_sec = c.second;
    EXPECT_EQ(
        HxLogFormatLine(".\\ui_logic_layer\\frame_model", 4665, time, c.threadId, c.tag, "text"),
        c.expected);
}

// The time is written without leading zeros, 9:5:7. The thread id is padded with blanks to four
// places, so 812 becomes "[ 812]", while 123456 is wider than that and is written whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineFormat,
    ::testing::Values(LineCase{"NoPaddingShortThreadId", 9, 5, 7, 812, "",
                               ".\\ui_logic_layer\\frame_model(4665)[9:5:7][ 812]:text"},
                      LineCase{"LongThreadId", 23, 59, 0, 123456, "",
                               ".\\ui_logic_layer\\frame_model(4665)[23:59:0][123456]:text"},
                      LineCase{"SessionTag", 9, 5, 7, 3012, "ABC",
                               ".\\ui_logic_layer\\frame_model(4665)[9:5:7][3012]:ABC;text"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

using LogFile = TempFolder;

TEST_F(LogFile, DayFileStartsWithTheSeparatorAndEndsLinesWithCrLf) {
    {
        HxLogEngine engine(m_log, Day(2015, 2, 9));
        EXPECT_EQ(engine.GetFilePath(), m_log + "/2015-02-09.txt");
        engine.Append("first");
        engine.Append("second");
    }  // the engine flushes as it goes
    // A second engine for the same day must append to the file, not start it afresh. It puts its
    // own separator before its first line, so the file shows where each run began.
    HxLogEngine again(m_log, Day(2015, 2, 9));
    again.Append("third");
    again.Flush();
    const std::string star(84, '*');
    EXPECT_EQ(SplitCrLf(ReadFile(m_log + "/2015-02-09.txt")),
              (std::vector<std::string>{star, "first", "second", star, "third"}));
}

TEST_F(LogFile, FlushWritesOnlyTheCountAskedAndNothingWhenNoLineWaits) {
    HxLogEngine engine(m_log, Day(2020, 12, 1));
    engine.Append("a");
    engine.Append("b");
    // Three lines wait here, since the engine queues its separator ahead of "a" and "b". Flush(2)
    // takes the separator and "a", which leaves one line, and the plain Flush below takes that.
    engine.Flush(2);
    EXPECT_EQ(engine.GetQueuedCount(), 1u);
    engine.Flush();
    EXPECT_EQ(SplitCrLf(ReadFile(engine.GetFilePath())).size(), 3u);

    // With the file gone, a flush that opened it for appending would create it again, so its
    // absence proves that an empty queue never gets as far as the open.
    fs::remove(engine.GetFilePath());
    engine.Flush();
    EXPECT_FALSE(fs::exists(engine.GetFilePath())) << "a flush without lines touched the file";
}

TEST_F(LogFile, LinesOfAFlushThatCannotOpenTheFileAreDroppedAndLaterOnesWritten) {
    HxLogEngine engine(m_log, Day(2021, 1, 1));
    // The folder goes after the engine has created it, so the next flush finds no place to open
    // its file.
    fs::remove_all(m_log);
    engine.Append("lost");
    engine.Flush();
    // The failed flush empties the queue all the same, so lines do not pile up while the folder is
    // missing. The separator is lost with "lost" and is not repeated, which is why the file below
    // holds "kept" alone.
    EXPECT_EQ(engine.GetQueuedCount(), 0u);
    fs::create_directories(m_log);
    engine.Append("kept");
    engine.Flush();
    EXPECT_EQ(SplitCrLf(ReadFile(engine.GetFilePath())), (std::vector<std::string>{"kept"}));
}

// ---------------------------------------------------------------------------

struct RetentionCase {
    const char* name;
    // Paths are relative to the log folder, and the tests compare sorted lists, so "after" has to
    // be in sorted order.
    std::vector<std::string> before;
    std::vector<std::string> after;  // once the engine is made and has flushed
};

// Serves both TEST_P and TEST_F. The TEST_F tests run once and have no parameter, so they must not
// call GetParam.
class LogRetention : public TempFolder, public ::testing::WithParamInterface<RetentionCase> {};

// Both ends are included: Days(1, 20) gives twenty names. The day is padded to two digits, so the
// order of the names is also the order of the dates.
std::vector<std::string> Days(int first, int last) {
    std::vector<std::string> files;
    char name[32];
    for (int day = first; day <= last; ++day) {
        std::snprintf(name, sizeof name, "2014-01-%02d.txt", day);
        files.push_back(name);
    }
    return files;
}

// Works on its own copy of the list and sorts after adding, so names may be given in any order and
// the result still matches what Files returns.
std::vector<std::string> Plus(std::vector<std::string> files,
                              const std::vector<std::string>& more) {
    files.insert(files.end(), more.begin(), more.end());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_P(LogRetention, KeepsTheFilesWithTheGreatestPaths) {
    // The old files have to be there before the engine is made. The flush afterwards writes the
    // waiting separator, and that creates the day's own file, so 2015-02-09.txt is part of every
    // expected list.
    for (const std::string& file : GetParam().before) Touch(file);
    HxLogEngine engine(m_log, Day(2015, 2, 9));
    engine.Flush();
    EXPECT_EQ(Files(), GetParam().after);
}

// The limit is fifteen old files, and today's comes on top: of twenty, 01 to 05 go and 06 to 20
// stay, sixteen files with today's. In the last case sixteen day files lie in the folder itself,
// so just one goes, while the file of the same name under 0old stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogRetention,
    ::testing::Values(RetentionCase{"TwentyFilesKeepFifteenPlusToday", Days(1, 20),
                                    Plus(Days(6, 20), {"2015-02-09.txt"})},
                      RetentionCase{"ExactlyFifteenAreAllKept", Days(1, 15),
                                    Plus(Days(1, 15), {"2015-02-09.txt"})},
                      RetentionCase{"OtherFilesAreNotCounted", Plus(Days(1, 15), {"notes.log"}),
                                    Plus(Days(1, 15), {"notes.log", "2015-02-09.txt"})},
                      // Only the day files of the folder itself count, and only they go:
                      // files in subfolders, hidden ones and other names stay.
                      RetentionCase{
                          "OnlyTheFoldersOwnDayFilesCount",
                          Plus(Days(1, 16), {"zz/a.txt", "0old/b.txt", ".x.txt", "notes.txt",
                                             "0old/2014-01-01.txt"}),
                          Plus(Days(2, 16), {"zz/a.txt", "0old/b.txt", ".x.txt", "notes.txt",
                                             "0old/2014-01-01.txt", "2015-02-09.txt"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogRetention, CreatesAMissingFolderAndFilesForTheUserAlone) {
    {
        HxLogEngine engine(m_log, Day(2015, 2, 9));
        EXPECT_TRUE(fs::is_directory(m_log));
        // No flush is called: leaving the scope destroys the engine, and the line must have
        // reached the file by then.
        engine.Append("line");
    }
    // The mask leaves only the read, write and execute bits to compare, so a set-group-id or
    // sticky bit taken over from elsewhere does not matter.
    EXPECT_EQ(fs::status(m_log).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(m_log + "/2015-02-09.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // An existing file keeps its mode: a flush never widens it.
    fs::permissions(m_log + "/2015-02-09.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        // The second engine meets a file with mode 0640 and has to append to it without setting
        // 0600 again.
        HxLogEngine engine(m_log, Day(2015, 2, 9));
        engine.Append("more");
    }
    EXPECT_EQ(fs::status(m_log + "/2015-02-09.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Day files behind symbolic links are neither counted nor followed: the file
// a link points to, elsewhere, stays whatever the count.
TEST_F(LogRetention, LinksAreNeitherCountedNorFollowed) {
    // Fifteen real files are exactly the limit, so nothing may be deleted. Counting the link as a
    // sixteenth would put it first in line, since 2013-12-31 is the smallest name. The loop leads
    // to the parent of the log folder, so following it would reach outside.txt and the same day
    // files a second time.
    for (const std::string& file : Days(1, 15)) Touch(file);
    const std::string outside = m_root + "/outside.txt";
    std::ofstream(outside) << "not a log";
    fs::create_symlink(outside, m_log + "/2013-12-31.txt");
    fs::create_directory_symlink(m_root, m_log + "/loop");
    {
        HxLogEngine engine(m_log, Day(2015, 2, 9));
        engine.Flush();
    }
    EXPECT_TRUE(fs::exists(m_log + "/2014-01-01.txt")) << "a link was counted as a day file";
    // is_symlink looks at the link itself and not at its target, so this fails if the link was
    // deleted or replaced by a file.
    EXPECT_TRUE(fs::is_symlink(m_log + "/2013-12-31.txt"));
    EXPECT_EQ(ReadFile(outside), "not a log");
}

// The crash path: with the queue's lock held (by the thread that crashed),
// the last line still reaches the file, at once.
TEST_F(LogRetention, ACrashLineIsWrittenWhileTheQueueIsLocked) {
    HxLogEngine engine(m_log, Day(2015, 2, 9));
    // Sends the separator out first, so that "queued" is the only line waiting and the count of 1
    // below is exact.
    engine.Flush();
    engine.Append("queued");
    std::mutex& queue = engine.GetQueueMutex();
    {
        // The lock is held by this very thread, and std::mutex is not recursive. A crash path that
        // waited for the lock could never get it, so it must only try and then write without the
        // queue.
        const std::lock_guard<std::mutex> held(queue);
        engine.WriteCrashLine("crash");
    }
    // "crash" overtakes "queued", which is still waiting because nothing could take it from the
    // locked queue.
    EXPECT_EQ(SplitCrLf(ReadFile(engine.GetFilePath())).back(), "crash");
    EXPECT_EQ(engine.GetQueuedCount(), 1u) << "the queue was touched without its lock";
    // With the lock free the queued lines come first.
    engine.WriteCrashLine("crash again");
    const std::vector<std::string> lines = SplitCrLf(ReadFile(engine.GetFilePath()));
    // The whole file is now the separator, "crash", "queued" and "crash again"; only the last two
    // show the order in question.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"queued", "crash again"}));
}

// ---------------------------------------------------------------------------
// The write calls, through the process's engine.

class LogWrites : public ::testing::Test {
protected:
    // The process has one engine, shared by these tests, so each starts by clearing the tag and
    // flushing. The flush has to come before the size is taken: lines left from earlier tests, and
    // a separator still waiting, must lie before m_offset or NewLines would count them.
    void SetUp() override {
        HxLogSetSessionTag("");
        HxLogFlush();
        m_offset = fs::exists(Path()) ? fs::file_size(Path()) : 0;
    }
    void TearDown() override { HxLogSetSessionTag(""); }
    static std::string Path() { return HxLogEngine::Instance().GetFilePath(); }
    // The lines written since the test began.
    std::vector<std::string> NewLines() {
        // Lines may still be in the queue, so they go to the file before it is read.
        HxLogFlush();
        const std::string text = ReadFile(Path());
        // substr throws when its start lies past the end, so the offset is held to the size of the
        // text; a file that is missing or shorter then gives no lines.
        return SplitCrLf(text.substr(std::min<size_t>(m_offset, text.size())));
    }
    // The first "]:" in a line closes the thread id, since the bracket of the time is followed by
    // "[": "x(1)[9:5:7][ 812]:text" gives "text". Later marks inside the text do no harm, but the
    // line must have a prefix.
    static std::string Body(const std::string& line) { return line.substr(line.find("]:") + 2); }
    size_t m_offset = 0;
};

TEST_F(LogWrites, TheEngineLivesInTheProfilesLogFolder) {
    const std::string home = std::getenv("HOME");
    // rfind with position 0 can match only at the very start, so this asks whether the path begins
    // with the home folder.
    EXPECT_EQ(Path().rfind(home, 0), 0u) << Path();
    EXPECT_NE(Path().find("/Log/"), std::string::npos) << Path();
}

TEST_F(LogWrites, FormatsWithThePrefixOfTheCallerAndTheThread) {
    const char* outside = "C:\\%s%n\\name";  // text from outside stays text
    HxLogWrite(3, "frame_presentation", 77, "open %s: %d", outside, 5);
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::regex prefix(
        R"(frame_presentation\(77\)\[\d{1,2}:\d{1,2}:\d{1,2}\]\[ *(\d+)\]:open C:\\%s%n\\name: 5)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, prefix)) << lines[0];
    // The id in the line is the kernel's thread id, not the pthread handle. The test wrote the
    // line on this thread, so the two must agree.
    EXPECT_EQ(std::stol(match[1]), static_cast<long>(::syscall(SYS_gettid)));
}

// Once the application takes them, the libraries' lines land among the
// client's own, in the order written, as "module: text" at the place the
// libraries' lines have always named; the client's keep their own place.
TEST_F(LogWrites, TheLibrariesLinesLandAmongTheClientsOwnInTheDayFileOnceTaken) {
    HxLogSetSessionTag("room-7");
    {
        v7test::CaughtStandardError error(v7test::RunTempPath("log-engine-stderr.txt"));
        // Until the lines are taken, a library's line goes to standard error. It must not turn up
        // in the day file later either, which the count of four below confirms.
        V7_LOG_ERROR("http", "%s", "not taken yet");
        EXPECT_EQ(error.Text(), "http: not taken yet\n");
    }
    HxLogTakeLibraryLines();
    HxLogWrite(kHxLogAction, "frame_main", 12, "%s", "before");
    // The percent sign stands in an argument, so it shows if the finished text were used as a
    // format a second time on its way into the day file.
    V7_LOG_WARN("http", "no answer from %s", "127.0.0.1:7100 (100%)");
    // The text brings its own line end. The expected line has neither a break nor an escape for
    // it, so the end is removed before the line is queued.
    v7::platform::DebugTrace("x264: profile High\r\n");
    HxLogWrite(kHxLogUserLeft, "frame_main", 13, "%s", "after");
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::string time = R"(\[\d{1,2}:\d{1,2}:\d{1,2}\]\[ *\d+\]:room-7;)";
    const std::string expected[] = {
        R"(frame_main\(12\))" + time + "before",
        R"(\./meetingdesk\(45\))" + time + R"(http: no answer from 127\.0\.0\.1:7100 \(100%\))",
        R"(\./meetingdesk\(45\))" + time + "x264: profile High",
        R"(frame_main\(13\))" + time + "after"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
    // Taking the lines is a state of the whole process, so it is given back; library lines would
    // otherwise add to the counts of later tests.
    HxLogTakeLibraryLines(false);
}

TEST_F(LogWrites, EmptyOrNullFormatsWriteNothing) {
    HxLogWrite(1, "x", 1, "%s", "");  // an empty text is still a line
    // The formats are held in variables so that the calls get an empty and a null format at run
    // time. Compilers warn about formats that are not literals, so that warning is switched off
    // around the calls.
    const char* empty = "";
    const char* null = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    HxLogWrite(1, "x", 2, empty, 0);
    HxLogWrite(1, "x", 3, null, 0);
    HxLogWriteA(1, "x", 4, empty, 0);
    HxLogWriteA(1, "x", 5, null, 0);
#pragma GCC diagnostic pop
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 1u);
    // Each call has its own source line number, so "x(1)" shows that the one line written came
    // from the first call.
    EXPECT_NE(lines[0].find("x(1)"), std::string::npos);
}

TEST_F(LogWrites, NarrowTextIsCutAt2047BytesOnACharacterBoundary) {
    HxLogWriteA(1, "x", 1, "%s", std::string(3000, 'a').c_str());
    // 2046 bytes and the two of the last character make 2048, one over the limit. A plain cut at
    // 2047 would leave half a character, so the whole of it goes and 2046 bytes remain.
    HxLogWriteA(1, "x", 2, "%s%s", std::string(2046, 'b').c_str(),
                "\xC3\xA9");  // é would end at byte 2048
    HxLogWrite(1, "x", 3, "%s",
               std::string(3000, 'c').c_str());  // the wide variant keeps everything
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[0]), std::string(2047, 'a'));
    EXPECT_EQ(Body(lines[1]), std::string(2046, 'b'));
    EXPECT_EQ(Body(lines[2]), std::string(3000, 'c'));
}

TEST_F(LogWrites, TheSessionTagFollowsThePrefixOnceItIsSet) {
    // The tag joins a line when it is written and not when it is flushed: this one stays without a
    // tag, although NewLines flushes only after the tag was set.
    HxLogWriteLine(1, "x", 1, "before");
    HxLogSetSessionTag("ABC");
    HxLogWriteLine(1, "x", 2, "after");
    HxLogWriteText(1, "x", 3, wxString::FromUTF8("w\xC3\xBC"));
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[0]), "before");
    EXPECT_EQ(Body(lines[1]), "ABC;after");
    EXPECT_EQ(Body(lines[2]), "ABC;w\xC3\xBC");
}

TEST_F(LogWrites, InitLineNamesServerPortAndUser) {
    // The user's text has brackets of its own, and they must come through unchanged.
    EXPECT_TRUE(HxLogInit("10.0.0.1", 8080, "ann [10.0.0.9]"));
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Body(lines[0]), "Log Init:[ServerIP=10.0.0.1, iPort=8080, sUserName=ann [10.0.0.9]]");
}

TEST_F(LogWrites, LinesFromTwoThreadsKeepEachThreadsOrderAndId) {
    constexpr int kLines = 400;
    // Each thread writes its letter and a rising number, which is enough to check its order later.
    // The lambda needs no capture, because kLines is a constant expression.
    auto writer = [](char name) {
        for (int n = 0; n < kLines; ++n) HxLogWrite(1, "t", 1, "%c %d", name, n);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    std::map<char, int> next;
    std::map<char, std::string> threadOf;
    const std::regex line(R"(t\(1\)\[[\d:]+\]\[ *(\d+)\]:([ab]) (\d+))");
    for (const std::string& text : NewLines()) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        const char name = match[2].str()[0];
        // A new map entry starts at 0 and goes up by one with each line, so a lost, doubled or
        // swapped line fails here. The two threads may interleave in any way, since each letter is
        // counted apart.
        EXPECT_EQ(std::stoi(match[3]), next[name]++) << "out of order: " << text;
        // The first line of a letter sets the thread id that its later lines must repeat.
        if (threadOf[name].empty()) threadOf[name] = match[1];
        EXPECT_EQ(threadOf[name], match[1].str());
    }
    // The numbers alone would not show lines missing at the end; reaching 400 does.
    EXPECT_EQ(next['a'], kLines);
    EXPECT_EQ(next['b'], kLines);
    EXPECT_NE(threadOf['a'], threadOf['b']);
}

}  // namespace

namespace {

// Text from outside holding line ends cannot start a line of its own.
TEST_F(LogWrites, LineEndsInsideATextAreWrittenAsEscapes) {
    // Written as it is, this text would put a second line into the file with a prefix that looks
    // real. The expected text has a backslash with a letter for each line end, so it stays one
    // line.
    HxLogWrite(3, "src", 7, "name=%s", "Ada\r\nsrc(1)[0:0:0][   1]:forged");
    HxLogWriteText(3, "src", 8, "a\nb");
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Body(lines[0]), "name=Ada\\r\\nsrc(1)[0:0:0][   1]:forged");
    EXPECT_EQ(Body(lines[1]), "a\\nb");
}

// The timer's flush and one from another thread at the same time: the file
// holds the lines in the order they were queued.
TEST_F(LogFile, TwoFlushesAtOnceAppendInQueueOrder) {
    HxLogEngine engine(m_log, Day(2022, 3, 4));
    // The separator goes out before the threads compete, so it is certain to be the first line.
    engine.Flush();
    constexpr int kLines = 3000;
    std::atomic<bool> done{false};
    // This thread flushes without pause while the main thread appends. If taking lines from the
    // queue and writing them were not one step, a later batch could reach the file before an
    // earlier one.
    std::thread other([&] {
        while (!done.load()) engine.Flush();
    });
    for (int i = 0; i < kLines; ++i) {
        engine.Append(std::to_string(i));
        // Every third append also flushes a single line here, so both threads keep taking from the
        // same queue.
        if (i % 3 == 0) engine.Flush(1);
    }
    // The other thread ends only when it sees this, so it has to be set before the join. The flush
    // after the join writes what is left, with no other flush under way.
    done = true;
    other.join();
    engine.Flush();
    std::vector<std::string> lines = SplitCrLf(ReadFile(engine.GetFilePath()));
    lines.erase(lines.begin());  // the separator
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) ASSERT_EQ(lines[i], std::to_string(i)) << "line " << i;
}

}  // namespace
