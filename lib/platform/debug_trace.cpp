#include "platform/debug_trace.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace v7::platform {

namespace {

struct TraceState {
    std::mutex mutex;  // guards every field, and one line's write
    DebugTraceSink sink = nullptr;
    std::string strPath;  // empty: no file
    int nPrivateFolders = 1;
    int fd = -1;          // the file, opened at its first line
    bool bFailed = false;  // the file could not be opened: standard error from then on
};

TraceState& State() {
    static TraceState state;
    return state;
}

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
        (void)::rename(path.c_str(), (path + ".old").c_str());  // a trace not moved aside is appended to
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

}  // namespace

void DebugTrace(std::string_view text) {
    std::string line(text);
    // Some traces end in the CR LF of the system they were written for.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    TraceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.sink != nullptr) {
        state.sink(line);
        return;
    }
    if (!state.strPath.empty() && state.fd < 0 && !state.bFailed) {
        state.fd = OpenTraceFile(state.strPath, state.nPrivateFolders);
        state.bFailed = state.fd < 0;
    }
    line.push_back('\n');
    if (state.fd >= 0) {
        WriteWhole(state.fd, Stamp() + line);
        return;
    }
    WriteWhole(STDERR_FILENO, line);
}

namespace {

// A new road for the lines to come; the file of the old one is closed.
void SendTo(DebugTraceSink sink, const std::string& path, int privateFolders) {
    TraceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    state.bFailed = false;
    state.sink = sink;
    state.strPath = path;
    state.nPrivateFolders = privateFolders;
}

}  // namespace

void SendDebugTraceToFile(const std::string& path, int privateFolders) { SendTo(nullptr, path, privateFolders); }

void SendDebugTraceTo(DebugTraceSink sink) { SendTo(sink, std::string(), 1); }

}  // namespace v7::platform
