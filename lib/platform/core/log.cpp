#include "platform/core/log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/core/debug_trace.h"

namespace v7::platform {

namespace {

// Where the lines go: the first road set of sink, line sink, trace file and
// standard error.
struct LogState {
    std::mutex mutex;  // guards every field, and one line's write
    LogSink sink = nullptr;
    DebugTraceSink lineSink = nullptr;
    std::string strPath;  // empty: no file
    int nPrivateFolders = 1;
    int fd = -1;           // the file, opened at its first line
    bool bFailed = false;  // the file could not be opened: standard error from then on
};

LogState& State() {
    static LogState state;
    return state;
}

// The thread is inside a sink: a line it writes now goes to standard error,
// since the road's lock is its own.
thread_local bool t_bInSink = false;

void WriteWhole(int fd, const std::string& line) {
    // One write call per line keeps lines from several processes apart.
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// The folders above `path` that are missing, made: the last `privateFolders`
// of them 0700, the ones above as the umask allows.
bool MakeFolders(const std::string& path, int privateFolders) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = path.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    if (!MakeFolders(folder, privateFolders - 1)) return false;
    return ::mkdir(folder.c_str(), privateFolders > 0 ? 0700 : 0777) == 0 || errno == EEXIST;
}

int OpenTraceFile(const std::string& path, int privateFolders) {
    if (!MakeFolders(path, privateFolders)) return -1;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<size_t>(info.st_size) > kTraceFileLimit) {
        (void)::rename(path.c_str(),
                       (path + ".old").c_str());  // a trace not moved aside is appended to
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, n) + " [" + std::to_string(::getpid()) + "] ";
}

void Deliver(const LogRecord& record) {
    if (t_bInSink) {
        WriteWhole(STDERR_FILENO, LogLineText(record) + "\n");
        return;
    }
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sink != nullptr || state.lineSink != nullptr) {
        t_bInSink = true;
        if (state.sink != nullptr)
            state.sink(record);
        else
            state.lineSink(LogLineText(record));
        t_bInSink = false;
        return;
    }
    if (!state.strPath.empty() && state.fd < 0 && !state.bFailed) {
        state.fd = OpenTraceFile(state.strPath, state.nPrivateFolders);
        state.bFailed = state.fd < 0;
    }
    const std::string line = LogLineText(record) + "\n";
    if (state.fd >= 0) {
        WriteWhole(state.fd, Stamp() + line);
        return;
    }
    WriteWhole(STDERR_FILENO, line);
}

// A new road for the lines to come; the file of the old one is closed.
void SendTo(LogSink sink, DebugTraceSink lineSink, const std::string& path, int privateFolders) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    state.bFailed = false;
    state.sink = sink;
    state.lineSink = lineSink;
    state.strPath = path;
    state.nPrivateFolders = privateFolders;
}

}  // namespace

std::string_view WithoutLineEnd(std::string_view text) {
    // Some texts end in the CR LF of the system they were written for.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string LogLineText(const LogRecord& record) {
    const std::string_view text = WithoutLineEnd(record.text);
    if (record.module[0] == '\0') return std::string(text);
    std::string line = record.module;
    line += ": ";
    line += text;
    return line;
}

void LogWriteText(LogLevel level, const char* module, const char* sourceFile, int sourceLine,
                  std::string_view text) {
    Deliver(LogRecord{level, module != nullptr ? module : "",
                      sourceFile != nullptr ? sourceFile : "", sourceLine, text});
}

void LogWrite(LogLevel level, const char* module, const char* sourceFile, int sourceLine,
              const char* format, ...) {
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
    LogWriteText(level, module, sourceFile, sourceLine, WithoutLineEnd(text));
}

void SendLogTo(LogSink sink) { SendTo(sink, nullptr, std::string(), 1); }

void SendDebugTraceToFile(const std::string& path, int privateFolders) {
    SendTo(nullptr, nullptr, path, privateFolders);
}

void SendDebugTraceTo(DebugTraceSink sink) { SendTo(nullptr, sink, std::string(), 1); }

}  // namespace v7::platform
