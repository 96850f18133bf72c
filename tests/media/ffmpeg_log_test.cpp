// FFmpeg's messages reach the program's trace, not standard error: what FFmpeg
// would have printed, a run of one message (from any of its decoders) as the
// first line and a count.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <string>
#include <vector>

#include "caught_stderr.h"
#include "child_process.h"
#include "media/codec/ffmpeg_log.h"
#include "platform/core/debug_trace.h"

namespace {

std::vector<std::string> g_traced;

class FfmpegLog : public ::testing::Test {
protected:
    void SetUp() override {
        g_traced.clear();
        v7::platform::SendDebugTraceTo([](const std::string& line) { g_traced.push_back(line); });
        v7::media::RouteFfmpegLog();
    }
    void TearDown() override { v7::platform::SendDebugTraceTo(nullptr); }
    v7test::TempDir m_dir;
};

// Two decoders that say the same in turn are one run; a message FFmpeg keeps
// quiet about by default stays out; a message in pieces is one line.
TEST_F(FfmpegLog, MessagesGoToTheTraceWithTheirRepeatsCounted) {
    v7test::CaughtStandardError error(m_dir.Path() + "/stderr.txt");
    AVClass decoder{};
    decoder.class_name = "h264";
    decoder.item_name = av_default_item_name;
    decoder.version = LIBAVUTIL_VERSION_INT;
    const AVClass* first = &decoder;
    const AVClass* second = &decoder;
    for (int picture = 0; picture < 3; ++picture) {
        av_log(&first, AV_LOG_ERROR, "non-existing PPS %d referenced\n", 0);
        av_log(&second, AV_LOG_ERROR, "non-existing PPS %d referenced\n", 0);
    }
    av_log(nullptr, AV_LOG_DEBUG, "a detail FFmpeg does not print\n");
    av_log(nullptr, AV_LOG_WARNING, "a message ");
    av_log(nullptr, AV_LOG_WARNING, "in two pieces\n");
    EXPECT_EQ(error.Text(), "");
    ASSERT_EQ(g_traced.size(), 3u);
    EXPECT_EQ(g_traced[0].rfind("ffmpeg: [h264 @ 0x", 0), 0u) << g_traced[0];
    EXPECT_NE(g_traced[0].find("] non-existing PPS 0 referenced"), std::string::npos)
        << g_traced[0];
    EXPECT_EQ(g_traced[1], "ffmpeg: the message above came 5 more times");
    EXPECT_EQ(g_traced[2], "ffmpeg: a message in two pieces");
}

TEST(FfmpegMessageKey, LeavesTheDecodersAddressOut) {
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"[h264 @ 0x55d0c0a4e200] non-existing PPS 0 referenced",
         "[h264] non-existing PPS 0 referenced"},
        {"no prefix at all", "no prefix at all"},
        {"[h264 @ 0x55d0 unclosed", "[h264 @ 0x55d0 unclosed"},
    };
    for (const auto& c : cases) EXPECT_EQ(v7::media::FfmpegMessageKey(c.line), c.key) << c.line;
}

}  // namespace
