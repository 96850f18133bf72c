#pragma once
// The trace lines written while a TraceLines lives, for the recorder's and the editor's
// tests: the log's lines as "module: text" ("recorder: Watermark: ..."), and the notes
// the editor's x264 traces, "x264: using cpu capabilities: ..." as it opens and
// "x264: frame P:20 ..." for each kind of picture it coded as it closes.

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/debug_trace.h"

namespace v7test {

class TraceLines {
public:
    // The log's own lock is taken after this one's in Take, so the road is set with this one
    // released.
    TraceLines() {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Lines().clear();
        }
        v7::platform::SendDebugTraceTo(&Take);
    }
    ~TraceLines() { v7::platform::SendDebugTraceTo(nullptr); }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    // The lines that begin with `prefix`.
    int Count(const std::string& prefix) const {
        std::lock_guard<std::mutex> lock(Mutex());
        int count = 0;
        for (const auto& line : Lines()) count += line.rfind(prefix, 0) == 0;
        return count;
    }
    // The times x264 was opened.
    int X264Opened() const { return Count("x264: using cpu capabilities"); }
    // The pictures x264 coded, by its closing lines (of those kinds of picture in `kinds`).
    int X264Coded(const std::string& kinds = "IPB") const {
        std::lock_guard<std::mutex> lock(Mutex());
        int coded = 0;
        for (const auto& line : Lines()) {
            if (line.size() < 14 || line.rfind("x264: frame ", 0) != 0 || line[13] != ':' ||
                kinds.find(line[12]) == std::string::npos)
                continue;
            coded += std::atoi(line.c_str() + 14);
        }
        return coded;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // The line is kept and still shown, as it would have been.
    static void Take(const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(line);
    }
};

}  // namespace v7test
