#include "platform/files/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

namespace v7::platform {
namespace {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return name != "." && name != "..";
}

std::string CanonicalExe(pid_t pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    // A replaced executable reads "<path> (deleted)"; it is still the same program.
    static const std::string kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        path.resize(path.size() - kDeleted.size());
    return path;
}

bool IsAlive(pid_t pid) {
    // A zombie has no executable link any more: it has ended.
    return ::kill(pid, 0) == 0 && !CanonicalExe(pid).empty();
}

}  // namespace

CInstanceLock::CInstanceLock(const std::string& name) {
    if (!IsPlainName(name)) return;
    const std::string folder = UserRuntimeFolder();
    if (folder.empty()) return;
    m_strPath = folder + "/" + name + ".lock";
    const int fd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_bAnotherRunning = (errno == EWOULDBLOCK);
        char buffer[32] = {};
        const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        if (n > 0) {
            const long pid = std::strtol(buffer, nullptr, 10);
            if (pid > 0 && pid <= INT_MAX) m_holderPid = static_cast<pid_t>(pid);
        }
        ::close(fd);
        return;
    }
    ::fchmod(fd, 0600);
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The process id is for the reader only: the lock is the flock, not the text.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    m_fd = fd;
}

CInstanceLock::~CInstanceLock() {
    if (m_fd >= 0) {
        (void)!::ftruncate(m_fd, 0);  // as above: a stale id beside a free lock misleads no one
        ::close(m_fd);
    }
}

bool EndOtherCopy(pid_t pid, int graceMs) {
    if (pid <= 0 || pid == ::getpid()) return false;
    struct stat st {};
    const std::string proc = "/proc/" + std::to_string(pid);
    if (::stat(proc.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    const std::string own = CanonicalExe(::getpid());
    if (own.empty() || CanonicalExe(pid) != own) return false;
    if (::kill(pid, SIGTERM) != 0) return false;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(graceMs);
    while (Clock::now() < until) {
        if (!IsAlive(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    for (int i = 0; i < 40; ++i) {
        if (!IsAlive(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace v7::platform
