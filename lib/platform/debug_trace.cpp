#include "platform/debug_trace.h"

#include <unistd.h>

#include <string>

namespace v7::platform {

void DebugTrace(std::string_view text) {
    std::string line(text);
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    // One write call per line keeps lines from several threads apart.
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace v7::platform
