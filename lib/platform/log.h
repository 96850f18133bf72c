#pragma once
// The one log call of the suite's code. Every line has a level and a module (a
// short lower-case name of the library or program part that writes it, "http",
// "video-session", "recorder"); the format is a printf format the compiler
// checks. Text from outside (paths, names, replies) is always an argument of
// "%s", never the format itself. Where the line goes is the program's choice
// (its trace file or log); until it chooses, standard error.
//
//   V7_LOG_ERROR("recorder", "cannot open %s: %s", path.c_str(), std::strerror(errno));

namespace v7::platform {

enum class LogLevel : int { Error = 1, Warning = 2, Info = 3, Debug = 4 };

#if defined(__GNUC__)
#define V7_LOG_PRINTF(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define V7_LOG_PRINTF(formatIndex, firstArg)
#endif

void LogWrite(LogLevel level, const char* module, const char* sourceFile, int sourceLine,
              const char* format, ...) V7_LOG_PRINTF(5, 6);

}  // namespace v7::platform

#define V7_LOG(level, module, ...)                                                          \
    ::v7::platform::LogWrite(::v7::platform::LogLevel::level, module, __FILE__, __LINE__, \
                             __VA_ARGS__)
#define V7_LOG_ERROR(module, ...) V7_LOG(Error, module, __VA_ARGS__)
#define V7_LOG_WARN(module, ...) V7_LOG(Warning, module, __VA_ARGS__)
#define V7_LOG_INFO(module, ...) V7_LOG(Info, module, __VA_ARGS__)
#define V7_LOG_DEBUG(module, ...) V7_LOG(Debug, module, __VA_ARGS__)
