#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/debug_trace.h"

namespace v7::platform {

void LogWrite(LogLevel level, const char* module, const char* sourceFile, int sourceLine,
              const char* format, ...) {
    (void)level;  // every level is written; the level is for the reader and for sinks that sort
    (void)sourceFile;
    (void)sourceLine;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string text;
    if (n >= 0 && static_cast<size_t>(n) >= sizeof buffer) {
        text.resize(static_cast<size_t>(n) + 1);
        va_start(args, format);
        std::vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
        text.resize(static_cast<size_t>(n));
    } else if (n > 0) {
        text.assign(buffer, static_cast<size_t>(n));
    }
    DebugTrace(std::string(module) + ": " + text);
}

}  // namespace v7::platform
