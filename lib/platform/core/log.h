#pragma once
// The one log call of the suite's code. Every line has a level and a module (a
// short lower-case name of the library or program part that writes it, "http",
// "video-session", "recorder"); the format is a printf format the compiler
// checks. Text from outside (paths, names, replies) is always an argument of
// "%s", never the format itself. Where the line goes is the program's choice
// (its trace file or log); until it chooses, standard error.
//
//   V7_LOG_ERROR("recorder", "cannot open %s: %s", path.c_str(), std::strerror(errno));
//
// A trace file and standard error get "module: text" (the text alone when the
// module is empty), after the file's stamp; the level is not written and no
// level is left out. A program's own sink (SendLogTo) gets the level, module,
// source place and text apart and writes them as its log's lines.

#include <string>
#include <string_view>

namespace v7::platform {

enum class LogLevel : int { Error = 1, Warning = 2, Info = 3, Debug = 4 };

#if defined(__GNUC__)
#define V7_LOG_PRINTF(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define V7_LOG_PRINTF(formatIndex, firstArg)
#endif

void LogWrite(LogLevel level, const char* module, const char* sourceFile, int sourceLine,
              const char* format, ...) V7_LOG_PRINTF(5, 6);

// A finished text, written as it stands (no format). A sink gets it whole; a
// trace file and standard error without the line ends it may end in.
void LogWriteText(LogLevel level, const char* module, const char* sourceFile, int sourceLine,
                  std::string_view text);

// One line on its way: what a sink gets.
struct LogRecord {
    LogLevel level;
    const char* module;      // never null; "" for a text handed over whole
    const char* sourceFile;  // never null; "" when the writer gave none
    int sourceLine;
    std::string_view text;  // formatted, without its line end
};

// The line as a trace file and standard error hold it: "module: text", or the
// text alone when the module is empty; the text's closing line ends cut off.
[[nodiscard]] std::string LogLineText(const LogRecord& record);
[[nodiscard]] std::string_view WithoutLineEnd(std::string_view text);

// From now on every line goes to `sink`, on the thread that wrote it, one at a
// time. A line the sink itself writes goes to standard error. Null: the trace
// file (SendDebugTraceToFile) again, or standard error.
using LogSink = void (*)(const LogRecord& record);
void SendLogTo(LogSink sink);

}  // namespace v7::platform

#define V7_LOG(level, module, ...)                                                        \
    ::v7::platform::LogWrite(::v7::platform::LogLevel::level, module, __FILE__, __LINE__, \
                             __VA_ARGS__)
#define V7_LOG_ERROR(module, ...) V7_LOG(Error, module, __VA_ARGS__)
#define V7_LOG_WARN(module, ...) V7_LOG(Warning, module, __VA_ARGS__)
#define V7_LOG_INFO(module, ...) V7_LOG(Info, module, __VA_ARGS__)
#define V7_LOG_DEBUG(module, ...) V7_LOG(Debug, module, __VA_ARGS__)
