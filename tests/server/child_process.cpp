/*
 * Starts helper programs through LaunchChild with their standard output on a pipe, reads that pipe
 * line by line against a deadline, and ends or reaps the child. ChildProcess keeps the pid, the
 * read end of the pipe and the bytes read beyond the last line handed out. Stop and Ended both set
 * the pid to -1, so a child that is gone is not signalled or waited for again. The rest helps the
 * same tests find a free loopback port, wait for a listener and keep files in a temporary folder.
 */
#include "child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace v7test {
namespace {

// A wait status in words: "it exited with status 1", "it was killed by signal 9 (Killed)".
std::string DescribeWaitStatus(int status) {
    if (WIFEXITED(status)) return "it exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = strsignal(signal);
        return "it was killed by signal " + std::to_string(signal) +
               (name ? std::string(" (") + name + ")" : "");
    }
    return "wait status " + std::to_string(status);
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& stderrPath, std::string& error) {
    int fds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile: a stray copy of the
    // write end would hold the pipe open after the child ended.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    ChildLaunch launch;
    launch.argv = argv;
    launch.environment = env;
    launch.stdoutFd = fds[1];
    launch.stderrPath = stderrPath;
    const pid_t pid = LaunchChild(launch, error);
    // The parent's copy of the write end goes on success and failure alike. While it stayed open,
    // read would not return 0 after the child's end and OutputClosed would stay false.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_nStdout = fds[0];
    m_bOutputClosed = false;
    return true;
}

// A line already pending is returned before the clock is looked at, so even a timeout of 0
// delivers it. The newline is dropped and the rest kept: reading "one\ntw" gives "one" and leaves
// "tw" for the next call. On false, `line` is unchanged.
bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto nl = m_strPending.find('\n');
        if (nl != std::string::npos) {
            line = m_strPending.substr(0, nl);
            m_strPending.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || m_nStdout < 0) return false;
        pollfd pfd{m_nStdout, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the time left is worked out
        // afresh, so interruptions do not lengthen the wait.
        if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
        char buf[512];
        const ssize_t n = read(m_nStdout, buf, sizeof buf);
        // Only a read of 0 bytes means that the write end is closed; a read error also returns
        // false but leaves the flag as it was.
        if (n == 0) m_bOutputClosed = true;
        if (n <= 0) return false;
        m_strPending.append(buf, static_cast<size_t>(n));
    }
}

// Can be called repeatedly, as each half has its own -1 mark. After Ended has reaped the child
// only the pipe is left to close.
void ChildProcess::Stop() {
    if (m_pid > 0) {
        EndChild(m_pid);
        m_pid = -1;
    }
    if (m_nStdout >= 0) {
        close(m_nStdout);
        m_nStdout = -1;
    }
}

// WNOHANG makes this a quick look, not a wait. It returns true once per child: the pid is -1
// afterwards and `status` is then no longer filled in.
bool ChildProcess::Ended(int& status) {
    if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    // Reaped here: the launcher lets go of the child's group with it.
    v7test::ChildReaped(m_pid);
    m_pid = -1;
    return true;
}

// Looks every 20 ms, and at least once even with a timeout of 0. The status is not kept, so a
// second call after the end says "it was not running".
std::string ChildProcess::HowItEnded(int timeoutMs) {
    if (m_pid <= 0) return "it was not running";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (!Ended(status)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return "it was still running " + std::to_string(timeoutMs) +
                   " ms after its standard output closed";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return DescribeWaitStatus(status);
}

// The zeroed address asks for port 0, which lets the kernel choose, and getsockname reads the
// choice back. Closing the socket frees the port again, so another process can take it before the
// caller does. Returns 0 on failure.
int PickFreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

// Each try is a real connection, closed at once, which the listening program gets to see. With a
// timeout of 0 no try is made.
bool WaitForPort(int port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "v7test-XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure the path stays empty, and the destructor then
    // removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) m_strPath = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!m_strPath.empty()) std::filesystem::remove_all(m_strPath, ec);
}

// The name may hold folders, as in "sub/a.txt": missing ones are made first. A file already there
// is replaced.
std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = std::filesystem::path(m_strPath) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path.string();
}

// A file that cannot be opened reads like an empty one, so a log not yet written needs no special
// case.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace v7test
