// The log engine inside a running application: its timer writes the queued
// lines without anyone asking.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "popup_test_env.h"
#include "popups/log_engine.h"

using namespace popup_test;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using LogEngineTimer = PopupTest;

TEST_F(LogEngineTimer, WritesQueuedLinesOnItsOwnEachSecond) {
    // The time in milliseconds makes the text unique to this run, so a line from an earlier one
    // cannot end the wait.
    const std::string mark = "timer line " + std::to_string(wxGetUTCTimeMillis().GetValue());
    HxLogWrite(1, "log_engine_timer_test", 1, "%s", mark.c_str());
    const std::string path = HxLogEngine::Instance().GetFilePath();
    // The test only runs events and never flushes, so the line can come only from the timer.
    // Looking for the CR LF as well makes sure the whole line is written.
    EXPECT_TRUE(RunEventsUntil(
        [&] { return ReadFile(path).find(mark + "\r\n") != std::string::npos; }, 10000));
    EXPECT_EQ(HxLogEngine::Instance().GetQueuedCount(), 0u);
}

}  // namespace
