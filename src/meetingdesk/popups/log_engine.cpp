#include "log_engine.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/module.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/log.h"
#include "v7_common/profile_dir.h"

const char* const HxLogEngine::kSeparator =
    "************************************************************************************";

namespace {

class HxLogTimer : public wxTimer {
public:
    explicit HxLogTimer(HxLogEngine& engine) : m_engine(engine) {}
    void Notify() override { m_engine.Flush(-1); }

private:
    HxLogEngine& m_engine;
};

std::mutex g_tagMutex;  // guards g_strSessionTag, g_strServerHost and g_nServerPort
std::string g_strSessionTag;
std::string g_strServerHost;
int g_nServerPort = 0;

// A day file's name: "YYYY-MM-DD.txt", as the engine names them.
bool IsDayFileName(const std::string& name) {
    static const char kShape[] = "dddd-dd-dd.txt";
    if (name.size() != sizeof(kShape) - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (kShape[i] == 'd' ? !digit : name[i] != kShape[i]) return false;
    }
    return true;
}

// The engine's own day files in the folder, as full paths: regular files of
// that name directly in it. Nothing in subfolders or behind symbolic links is
// counted, nor ever deleted.
std::vector<std::string> ListLogFiles(const std::string& folder) {
    std::vector<std::string> files;
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return files;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (IsDayFileName(name) &&
            ::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            files.push_back(folder + "/" + name);
        }
    }
    ::closedir(entries);
    return files;
}

void TrimFolder(const std::string& folder) {
    std::vector<std::string> files = ListLogFiles(folder);
    if (files.size() <= HxLogEngine::kKeptFiles) return;
    // The names are dates: the newest sort last.
    std::sort(files.begin(), files.end(), std::greater<std::string>());
    // An old file that stays is removed at the next start; the log cannot log about itself.
    for (size_t n = HxLogEngine::kKeptFiles; n < files.size(); ++n)
        (void)::unlink(files[n].c_str());
}

// Appends `bytes` to the day's file, made for the user alone when it is new
// (an existing one keeps its mode). Only open, write and close: the crash
// path calls it too.
void AppendToFile(const char* path, const char* bytes, size_t size) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

// The format is checked at the callers, whose own format attribute names it.
std::string FormatV(const char* format, va_list args) HX_PRINTF_FORMAT(1, 0);
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
void CutUtf8(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

long CurrentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::atomic<HxLogEngine*> g_pInstance{nullptr};  // set once the process engine exists

v7::platform::LogLevel ToLogLevel(int level) {
    switch (level) {
        case kHxLogFailure:
            return v7::platform::LogLevel::Error;
        case kHxLogDetail:
            return v7::platform::LogLevel::Debug;
        default:
            return v7::platform::LogLevel::Info;
    }
}

std::atomic<bool> g_bLibraryLines{false};  // HxLogTakeLibraryLines

// The process's log sink: the client's own lines at their source place, the
// libraries' as "module: text" at the place their lines have always shown, or
// on standard error until the application takes them.
void WriteRecord(const v7::platform::LogRecord& record) {
    HxLogEngine* const engine = g_pInstance.load();
    const bool own = std::strcmp(record.module, kHxLogModule) == 0;
    if (engine == nullptr || (!own && !g_bLibraryLines.load())) {
        const std::string line = v7::platform::LogLineText(record) + "\n";
        (void)::write(STDERR_FILENO, line.data(), line.size());
        return;
    }
    const std::string line =
        own ? HxLogFormatLine(record.sourceFile, record.sourceLine, LocalNow(), CurrentThreadId(),
                              HxLogGetSessionTag(), std::string(record.text))
            : HxLogFormatLine(kHxLogLibrarySource, kHxLogLibraryLine, LocalNow(), CurrentThreadId(),
                              HxLogGetSessionTag(), v7::platform::LogLineText(record));
    engine->Append(line);
}

}  // namespace

HxLogEngine& HxLogEngine::Instance() {
    static HxLogEngine s_engine(GetPellinord7ProfileDir() + "/Log", LocalNow());
    static const bool s_bSink = [] {
        g_pInstance.store(&s_engine);
        v7::platform::SendLogTo(&WriteRecord);
        return true;
    }();
    (void)s_bSink;
    // The timer belongs to the GUI thread's event loop: only that thread,
    // while the application runs, starts it.
    wxAppConsole* const app = wxAppConsole::GetInstance();
    if (wxThread::IsMain() && app && app->IsGUI() && !s_engine.m_pTimer) {
        s_engine.StartTimer();
    }
    return s_engine;
}

HxLogEngine::HxLogEngine(const std::string& folder, const std::tm& now) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        TrimFolder(folder);
    } else {
        // The log tells what the user did: the folder is the user's alone.
        ::mkdir(folder.c_str(), 0700);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%4d-%02d-%02d.txt", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday);
    m_strFilePath = folder + "/" + name;
    Append(kSeparator);
}

HxLogEngine::~HxLogEngine() {
    // The process's engine ends with the process: the sink sends the lines after it to standard
    // error.
    HxLogEngine* self = this;
    (void)g_pInstance.compare_exchange_strong(self, nullptr);
    Flush(-1);
    // A timer still set here outlived the toolkit; it is left to the process end.
    if (m_pTimer) (void)m_pTimer.release();
}

void HxLogEngine::Append(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_lines.push_back(line);
}

size_t HxLogEngine::GetQueuedCount() const {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_lines.size();
}

void HxLogEngine::Flush(int count) {
    // Held across taking the lines and writing them, so that two flushes
    // append in the order the lines were queued.
    std::lock_guard<std::mutex> order(m_flushMutex);
    FlushInOrder(count);
}

void HxLogEngine::FlushInOrder(int count) {
    std::string joined;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_lines.empty()) return;
        size_t n = m_lines.size();
        if (count >= 0) n = std::min(n, static_cast<size_t>(count));
        for (size_t i = 0; i < n; ++i) {
            joined += m_lines.front();
            joined += "\r\n";
            m_lines.pop_front();
        }
    }
    if (joined.empty()) return;
    AppendToFile(m_strFilePath.c_str(), joined.data(), joined.size());
}

void HxLogEngine::WriteCrashLine(const std::string& line) {
    // The crashing thread may be the one that holds a lock of the log (inside
    // a write or a flush): each is tried a few times, never waited for.
    const auto tryLock = [](std::unique_lock<std::mutex>& lock) {
        for (int attempt = 0; attempt < kCrashLockAttempts && !lock.try_lock(); ++attempt) {
            const struct timespec pause = {0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
        return lock.owns_lock();
    };
    std::unique_lock<std::mutex> order(m_flushMutex, std::defer_lock);
    std::unique_lock<std::mutex> lock(m_queueMutex, std::defer_lock);
    if (tryLock(order) && tryLock(lock)) {
        m_lines.push_back(line);
        lock.unlock();
        FlushInOrder(-1);
        return;
    }
    // The queued lines stay where they are; the last one goes straight to the file.
    const std::string text = line + "\r\n";
    AppendToFile(m_strFilePath.c_str(), text.data(), text.size());
}

void HxLogEngine::StartTimer() {
    if (!m_pTimer) m_pTimer = std::make_unique<HxLogTimer>(*this);
    m_pTimer->Start(1000, wxTIMER_CONTINUOUS);
}

void HxLogEngine::StopTimer() {
    if (!m_pTimer) return;
    m_pTimer->Stop();
    m_pTimer.reset();
}

namespace {

// Stops the engine's timer while the toolkit still runs and writes what waits.
class HxLogModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override {
        HxLogEngine* engine = g_pInstance.load();
        if (!engine) return;
        engine->StopTimer();
        engine->Flush(-1);
    }

private:
    wxDECLARE_DYNAMIC_CLASS(HxLogModule);
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(HxLogModule, wxModule);

void HxLogTakeLibraryLines(bool take) {
    g_bLibraryLines.store(take);
    (void)HxLogEngine::Instance();
}

void HxLogSetSessionTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(g_tagMutex);
    g_strSessionTag = tag;
}

std::string HxLogGetSessionTag() {
    std::lock_guard<std::mutex> lock(g_tagMutex);
    return g_strSessionTag;
}

void HxLogSetServer(const std::string& host, int port) {
    std::lock_guard<std::mutex> lock(g_tagMutex);
    g_strServerHost = host;
    g_nServerPort = port;
}

std::string HxLogGetServerHost() {
    std::lock_guard<std::mutex> lock(g_tagMutex);
    return g_strServerHost;
}

int HxLogGetServerPort() {
    std::lock_guard<std::mutex> lock(g_tagMutex);
    return g_nServerPort;
}

std::string HxLogFormatLine(const char* sourceFile, int sourceLine, const std::tm& time,
                            long threadId, const std::string& tag, const std::string& text) {
    char prefix[1024];
    std::snprintf(prefix, sizeof prefix, "%s(%d)[%d:%d:%d][%4ld]:", sourceFile ? sourceFile : "",
                  sourceLine, time.tm_hour, time.tm_min, time.tm_sec, threadId);
    std::string line = prefix;
    if (!tag.empty()) {
        line += tag;
        line += ';';
    }
    // One call is one line: a line end inside the text (a participant's name
    // can hold one) is written as its escape.
    line.reserve(line.size() + text.size());
    for (const char c : text) {
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

void HxLogWriteLine(int level, const char* sourceFile, int sourceLine, const std::string& text) {
    (void)HxLogEngine::Instance();  // the process's sink from the first line on
    v7::platform::LogWriteText(ToLogLevel(level), kHxLogModule, sourceFile, sourceLine, text);
}

void HxLogWriteText(int level, const char* sourceFile, int sourceLine, const wxString& text) {
    // A text without a UTF-8 form (a lone surrogate) converts to an empty one.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    HxLogWriteLine(level, sourceFile, sourceLine, std::string(utf8.data(), utf8.length()));
}

void HxLogWrite(int level, const char* sourceFile, int sourceLine, const char* format, ...) {
    if (!format || !*format) return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    HxLogWriteLine(level, sourceFile, sourceLine, text);
}

void HxLogWriteA(int level, const char* sourceFile, int sourceLine, const char* format, ...) {
    if (!format || !*format) return;
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    CutUtf8(text, kHxLogWriteALimit);
    HxLogWriteLine(level, sourceFile, sourceLine, text);
}

void HxLogFlush() { HxLogEngine::Instance().Flush(-1); }

void HxLogWriteCrash(const char* sourceFile, int sourceLine, const char* text) {
    // No session tag: its lock may be held by the crashing thread as well.
    const std::string line = HxLogFormatLine(sourceFile, sourceLine, LocalNow(), CurrentThreadId(),
                                             std::string(), text ? text : "");
    HxLogEngine::Instance().WriteCrashLine(line);
}

bool HxLogInit(const char* serverAddress, int port, const char* userName) {
    HxLogWrite(kHxLogDetail, __FILE__, __LINE__, "Log Init:[ServerIP=%s, iPort=%d, sUserName=%s]",
               serverAddress ? serverAddress : "", port, userName ? userName : "");
    return true;
}
