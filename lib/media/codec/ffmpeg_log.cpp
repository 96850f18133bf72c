#include "media/codec/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/core/log.h"

namespace v7::media {

namespace {

struct RepeatState {
    std::mutex mutex;    // guards both fields
    std::string strKey;  // the last message traced
    long nRepeats = 0;   // how often it came again since
};

RepeatState& Repeats() {
    static RepeatState state;
    return state;
}

void TraceMessage(const std::string& line) {
    RepeatState& state = Repeats();
    std::lock_guard<std::mutex> lock(state.mutex);
    const std::string key = FfmpegMessageKey(line);
    if (key == state.strKey) {
        ++state.nRepeats;
        return;
    }
    if (state.nRepeats > 0) {
        V7_LOG_INFO("ffmpeg", "the message above came %ld more times", state.nRepeats);
    }
    state.strKey = key;
    state.nRepeats = 0;
    V7_LOG_INFO("ffmpeg", "%s", line.c_str());
}

void LogCallback(void* context, int level, const char* format, va_list arguments) {
    // What FFmpeg itself would have printed, no more.
    if (level > av_log_get_level()) return;
    // A message may come in pieces: each thread keeps its line until it ends.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    va_list copy;
    va_copy(copy, arguments);
    // Its answer is the untruncated length: a longer line is cut to the piece.
    (void)av_log_format_line2(context, level, format, copy, piece, sizeof piece, &printPrefix);
    va_end(copy);
    pending += piece;
    // A piece that never ends its line is cut at this length.
    constexpr size_t kMaxLine = 4096;
    while (true) {
        const size_t end = pending.find('\n');
        if (end == std::string::npos && pending.size() <= kMaxLine) break;
        const size_t cut = end == std::string::npos ? kMaxLine : end;
        const std::string line = pending.substr(0, cut);
        pending.erase(0, end == std::string::npos ? cut : cut + 1);
        if (!line.empty()) TraceMessage(line);
    }
}

}  // namespace

std::string FfmpegMessageKey(const std::string& line) {
    const size_t at = line.find(" @ 0x");
    const size_t close = at == std::string::npos ? std::string::npos : line.find(']', at);
    if (close == std::string::npos) return line;
    return line.substr(0, at) + line.substr(close);
}

void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&LogCallback); });
}

}  // namespace v7::media
