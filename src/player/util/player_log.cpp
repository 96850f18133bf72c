#include "util/player_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>  // std::call_once
#include <string_view>

#include "platform/core/log.h"
#include "v7_common/profile_dir.h"

namespace player {

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string LogFolder() { return GetPellinord7ProfileDir() + "/Log"; }

std::string LogFileFor(const std::tm& day) {
    char name[64];
    std::snprintf(name, sizeof name, "/player-%04d-%02d-%02d.txt", day.tm_year + 1900,
                  day.tm_mon + 1, day.tm_mday);
    return LogFolder() + name;
}

// Appends one line, after its local time, to today's file. The log hands its sink one line
// at a time, so lines never interleave.
void AppendRecord(const v7::platform::LogRecord& record) {
    const std::tm now = LocalNow();
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d] ", now.tm_hour, now.tm_min, now.tm_sec);
    // "module: text", as a trace file holds it; WriteLog's texts have no module.
    std::string text = v7::platform::LogLineText(record);
    // One line each: a text's own line ends would make lines that look like the log's.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    const std::string line = std::string(stamp) + text + "\n";

    // Mostly there already; a folder that cannot be made shows as the open below failing.
    (void)::mkdir(LogFolder().c_str(), 0700);
    const int fd = ::open(LogFileFor(now).c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<size_t>(written);
    }
    ::close(fd);
}

}  // namespace

std::string LogFilePath() { return LogFileFor(LocalNow()); }

void WriteLog(const wxString& text) {
    StartLog();  // the player's sink from its first line on
    const wxScopedCharBuffer utf8 = text.utf8_str();
    v7::platform::LogWriteText(v7::platform::LogLevel::Info, "", "", 0,
                               std::string_view(utf8.data(), utf8.length()));
}

void StartLog() {
    static std::once_flag started;
    std::call_once(started, [] { v7::platform::SendLogTo(&AppendRecord); });
}

}  // namespace player
