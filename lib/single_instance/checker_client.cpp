#include "single_instance/checker_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "single_instance/peer_credentials.h"

namespace v7::single_instance {

namespace {

// Message codes and the text format of the toolkit's IPC framing.
constexpr std::uint8_t kIpcExecute = 1;
constexpr std::uint8_t kIpcFail = 9;
constexpr std::uint8_t kIpcConnect = 10;
constexpr std::uint8_t kIpcDisconnect = 11;
constexpr std::uint8_t kFormatUnicodeText = 13;

using Clock = std::chrono::steady_clock;

class CSocket {
public:
    CSocket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~CSocket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd entry{fd, events, 0};
        const int n = ::poll(&entry, 1, static_cast<int>(left));
        if (n > 0) return (entry.revents & events) != 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool SendAll(int fd, const std::vector<std::uint8_t>& bytes, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool ReceiveByte(int fd, std::uint8_t& byte, Clock::time_point deadline) {
    for (;;) {
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n == 1) return true;
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        if (!WaitFor(fd, POLLIN, deadline)) return false;
    }
}

void Append32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A socket file of this user; anything else at that path is not ours to talk to.
bool IsOwnSocket(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

}  // namespace

PokeResult CCheckerClient::Poke(const std::string& socketPath, const std::string& topic) const {
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path) ||
        !IsOwnSocket(socketPath)) {
        return PokeResult::Unreachable;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    CSocket socket;
    if (socket.Fd() < 0) return PokeResult::Unreachable;
    const int fd = socket.Fd();
    const auto limit = std::chrono::milliseconds(m_nStallLimitMs);

    auto deadline = Clock::now() + limit;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return PokeResult::Unreachable;
        int error = 0;
        socklen_t size = sizeof(error);
        if (!WaitFor(fd, POLLOUT, deadline) ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return PokeResult::Unreachable;
        }
    }
    // The listener must run as this user too: a socket left by someone else
    // under our name is no instance of ours.
    if (!PeerIsThisUser(fd)) return PokeResult::Unreachable;

    // Open the topic: the code, then the topic as a length-prefixed UTF-8 text.
    std::vector<std::uint8_t> request{kIpcConnect};
    Append32(request, static_cast<std::uint32_t>(topic.size()));
    request.insert(request.end(), topic.begin(), topic.end());
    if (!SendAll(fd, request, deadline)) return PokeResult::Unreachable;

    std::uint8_t answer = 0;
    deadline = Clock::now() + limit;
    if (!ReceiveByte(fd, answer, deadline)) return PokeResult::Unreachable;
    if (answer == kIpcFail) return PokeResult::Refused;
    if (answer != kIpcConnect) return PokeResult::Unreachable;

    // The execute request: an empty text, its two-byte terminator only; then
    // the goodbye, so that the first copy closes its end at once.
    std::vector<std::uint8_t> execute{kIpcExecute, kFormatUnicodeText};
    Append32(execute, 2);
    execute.push_back(0);
    execute.push_back(0);
    execute.push_back(kIpcDisconnect);
    deadline = Clock::now() + limit;
    return SendAll(fd, execute, deadline) ? PokeResult::Delivered : PokeResult::Unreachable;
}

}  // namespace v7::single_instance
