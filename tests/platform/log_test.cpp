// The one log call: what a program's sink gets (level, module, source place,
// text), what a trace file and standard error hold ("module: text"), long
// texts, texts with '%' from outside, and lines of many threads.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "caught_stderr.h"
#include "child_process.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"

namespace {

using v7::platform::LogLevel;
using v7::platform::LogRecord;

struct Sunk {
    LogLevel level;
    std::string module;
    std::string file;
    int line;
    std::string text;
};

std::mutex g_sunkMutex;
std::vector<Sunk> g_sunk;

void Keep(const LogRecord& record) {
    std::lock_guard<std::mutex> lock(g_sunkMutex);
    g_sunk.push_back({record.level, record.module, record.sourceFile, record.sourceLine,
                      std::string(record.text)});
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class OneLogCall : public ::testing::Test {
protected:
    void SetUp() override { g_sunk.clear(); }
    void TearDown() override {
        v7::platform::SendLogTo(nullptr);
        g_sunk.clear();
    }
    v7test::TempDir m_dir;
};

TEST_F(OneLogCall, EachMacroHandsItsLevelModuleAndPlaceToTheSink) {
    v7::platform::SendLogTo(&Keep);
    const int first = __LINE__ + 1;
    V7_LOG_ERROR("recorder", "cannot open %s: %d", "a.mp4", 2);
    V7_LOG_WARN("http", "slow");
    V7_LOG_INFO("updater", "%d files", 3);
    V7_LOG_DEBUG("video-session", "frame %u", 7u);
    v7::platform::DebugTrace("audio device: no ALSA device answers\r\n");
    const struct {
        LogLevel level;
        const char* module;
        const char* text;
    } expected[] = {{LogLevel::Error, "recorder", "cannot open a.mp4: 2"},
                    {LogLevel::Warning, "http", "slow"},
                    {LogLevel::Info, "updater", "3 files"},
                    {LogLevel::Debug, "video-session", "frame 7"},
                    {LogLevel::Info, "", "audio device: no ALSA device answers"}};
    ASSERT_EQ(g_sunk.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(g_sunk[i].level, expected[i].level);
        EXPECT_EQ(g_sunk[i].module, expected[i].module);
        EXPECT_EQ(g_sunk[i].text, expected[i].text);
        if (i < 4) {
            EXPECT_EQ(g_sunk[i].file, __FILE__);
            EXPECT_EQ(g_sunk[i].line, first + int(i));
        } else {
            EXPECT_EQ(g_sunk[i].file, "") << "a whole text names no place";
        }
    }
}

// A trace file holds "module: text" after its stamp, the whole texts of
// DebugTrace as they stand; the level is not written.
TEST_F(OneLogCall, ATraceFileHoldsModuleAndTextLikeTheWholeTextsBesideThem) {
    const std::string path = m_dir.Path() + "/Log/x.log";
    v7::platform::SendDebugTraceToFile(path);
    V7_LOG_ERROR("recorder", "Watermark: cannot open the picture %s", "logo.png");
    v7::platform::DebugTrace("player: no sound device answers");
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 2u);
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[\d+\] )";
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(stamp + "recorder: Watermark: cannot open the picture logo\\.png")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "player: no sound device answers")))
        << lines[1];
}

// Texts from outside are "%s" arguments: their '%' is text, and a text longer
// than any buffer arrives whole, on standard error as in a sink.
TEST_F(OneLogCall, OutsideTextKeepsItsPercentSignsAndALongTextArrivesWhole) {
    const std::string outside = "100% of C:\\%s%n%d\\name";
    const std::string longText = std::string(5000, 'x') + "<end>";
    {
        v7test::CaughtStandardError error(m_dir.Path() + "/stderr.txt");
        V7_LOG_WARN("upload", "%s", outside.c_str());
        V7_LOG_INFO("upload", "[%s]", longText.c_str());
        EXPECT_EQ(error.Text(), "upload: " + outside + "\nupload: [" + longText + "]\n");
    }
    v7::platform::SendLogTo(&Keep);
    V7_LOG_INFO("upload", "%s and %s", outside.c_str(), longText.c_str());
    ASSERT_EQ(g_sunk.size(), 1u);
    EXPECT_EQ(g_sunk[0].text, outside + " and " + longText);
}

// Lines written at once from many threads, each longer than the call's own
// buffer, stay whole and none is lost: in the file and in a sink.
TEST_F(OneLogCall, LinesOfManyThreadsStayWholeInTheFileAndInASink) {
    constexpr int kThreads = 6;
    constexpr int kLines = 150;
    const std::string filler(1500, 'f');
    const auto writeAll = [&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &filler] {
                for (int i = 0; i < kLines; ++i)
                    V7_LOG_INFO("net", "thread %d line %d %s.", t, i, filler.c_str());
            });
        }
        for (std::thread& thread : threads) thread.join();
    };
    // "net: thread T line I <filler>." once, at the line's end.
    const auto whole = [&filler](const std::string& line) {
        const size_t at = line.find("net: thread ");
        const std::string tail = " " + filler + ".";
        return at != std::string::npos && line.find("net:", at + 1) == std::string::npos &&
               line.size() > tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
               std::regex_match(line.substr(at, line.size() - tail.size() - at),
                                std::regex(R"(net: thread \d line \d+)"));
    };
    const std::string path = m_dir.Path() + "/threads.log";
    v7::platform::SendDebugTraceToFile(path);
    writeAll();
    const std::vector<std::string> lines = Lines(path);
    EXPECT_EQ(lines.size(), size_t(kThreads * kLines));
    for (const std::string& line : lines) ASSERT_TRUE(whole(line)) << line.substr(0, 80);

    v7::platform::SendLogTo(&Keep);
    writeAll();
    ASSERT_EQ(g_sunk.size(), size_t(kThreads * kLines));
    for (const Sunk& sunk : g_sunk) {
        EXPECT_EQ(sunk.module, "net");
        ASSERT_TRUE(whole("net: " + sunk.text)) << sunk.text.substr(0, 80);
    }
}

// A sink that writes a line itself (a failure while it writes) does not wait
// for itself: that line goes to standard error, the next ones to the sink.
TEST_F(OneLogCall, ALineTheSinkWritesItselfGoesToStandardError) {
    v7::platform::SendLogTo([](const LogRecord& record) {
        if (std::string(record.module) == "profile") return;
        V7_LOG_ERROR("profile", "cannot create the profile folder %s", "/x");
        Keep(record);
    });
    v7test::CaughtStandardError error(m_dir.Path() + "/stderr.txt");
    V7_LOG_INFO("player", "chapter %d opened", 1);
    V7_LOG_INFO("player", "chapter %d opened", 2);
    EXPECT_EQ(error.Text(), std::string("profile: cannot create the profile folder /x\n") +
                                "profile: cannot create the profile folder /x\n");
    ASSERT_EQ(g_sunk.size(), 2u);
    EXPECT_EQ(g_sunk[1].text, "chapter 2 opened");
}

}  // namespace
