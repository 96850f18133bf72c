#include "platform/net/command_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/net/peer_credentials.h"
#include "platform/files/runtime_folder.h"

namespace v7::platform {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Whether a server listens at the address (a socket left by an ended run refuses).
bool IsServed(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool served =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return served;
}

}  // namespace

CommandSocketServer::~CommandSocketServer() { Close(); }

std::string CommandSocketServer::PathInRuntimeFolder(const std::string& name) {
    const std::string folder = UserRuntimeFolder();
    if (folder.empty() || !MakePrivateFolder(folder)) return {};
    return folder + "/" + name;
}

void CommandSocketServer::Log(int level, const std::string& text) const {
    if (m_log) m_log(level, text);
}

bool CommandSocketServer::Open(const std::string& path, LogSink log) {
    Close();
    m_log = std::move(log);
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        Log(4, "command socket: no usable path");
        return false;
    }
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        // Only a socket left by an earlier run is replaced.
        if (!S_ISSOCK(existing.st_mode) || existing.st_uid != ::getuid()) {
            Log(4, "command socket: " + path + " exists and is no socket of this user");
            return false;
        }
        if (IsServed(address)) {
            Log(4, "command socket: " + path + " is served by another program");
            return false;
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Log(4, std::string("command socket: socket failed: ") + std::strerror(errno));
        return false;
    }
    // The folder is this user's alone; the mode closes the socket for the
    // moment that it would otherwise stay open to the group.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
        Log(4, std::string("command socket: ") + path + ": " + std::strerror(errno));
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    m_listenFd = fd;
    m_path = path;
    Log(3, "command socket listening at " + path);
    return true;
}

void CommandSocketServer::Close() {
    DropClient();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(m_path.c_str());
    }
}

bool CommandSocketServer::HasClient() const {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    return m_clientFd >= 0;
}

void CommandSocketServer::DropClient() {
    std::lock_guard<std::mutex> lock(m_clientMutex);
    if (m_clientFd < 0) return;
    ::close(m_clientFd);
    m_clientFd = -1;
}

void CommandSocketServer::AcceptClient() {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!PeerIsThisUser(fd)) {
        Log(4, "command socket: client of user " + std::to_string(PeerUserId(fd)) + " refused");
        ::close(fd);
        return;
    }
    // A reply that cannot go within the limit is dropped.
    timeval limit{};
    limit.tv_sec = 0;
    limit.tv_usec = kSendLimitMs * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::lock_guard<std::mutex> lock(m_clientMutex);
    m_clientFd = fd;
    m_bClientStalled = false;
    Log(3, "command socket: client connected");
}

void CommandSocketServer::RefuseExtraClient() {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    Log(4, "command socket: a second client was closed, one is connected");
    ::close(fd);
}

bool CommandSocketServer::ReadMessage(const MessageSink& sink) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_clientMutex);
        fd = m_clientFd;
    }
    std::vector<char> buffer(kMaxMessage + 1);
    // MSG_TRUNC gives the message's real length, also when it did not fit.
    const ssize_t length = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (length == 0) return false;
    if (static_cast<size_t>(length) > kMaxMessage) {
        Log(4, "command socket: a message of " + std::to_string(length) +
                   " bytes refused (at most " + std::to_string(kMaxMessage) + ")");
        return true;
    }
    const char* end =
        static_cast<const char*>(std::memchr(buffer.data(), '\0', static_cast<size_t>(length)));
    const size_t size =
        end != nullptr ? static_cast<size_t>(end - buffer.data()) : static_cast<size_t>(length);
    if (sink) sink(std::string(buffer.data(), size));
    return true;
}

void CommandSocketServer::Serve(int stopFd, const MessageSink& sink) {
    if (m_listenFd < 0) return;
    for (;;) {
        int client;
        {
            std::lock_guard<std::mutex> lock(m_clientMutex);
            client = m_clientFd;
        }
        pollfd fds[3] = {{stopFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}, {client, POLLIN, 0}};
        const nfds_t count = client >= 0 ? 3 : 2;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            Log(4, std::string("command socket: poll failed: ") + std::strerror(errno));
            return;
        }
        if (fds[0].revents != 0) return;
        if (client >= 0 && fds[2].revents != 0) {
            // Data first: a client that wrote and hung up has its message read.
            const bool alive = (fds[2].revents & POLLIN) != 0 ? ReadMessage(sink) : false;
            if (!alive) {
                DropClient();
                Log(3, "command socket: client gone, listening again");
            }
            continue;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            if (client >= 0)
                RefuseExtraClient();
            else
                AcceptClient();
        }
    }
}

bool CommandSocketServer::Send(const std::string& text) {
    if (text.empty() || text.size() > kMaxMessage) return false;
    std::lock_guard<std::mutex> lock(m_clientMutex);
    if (m_clientFd < 0) return false;
    // A client that let one reply run into the send limit gets no further
    // wait: until it reads again, replies that do not fit at once are dropped,
    // so a run of replies costs the sender one limit, not one per reply.
    const int flags = MSG_NOSIGNAL | (m_bClientStalled ? MSG_DONTWAIT : 0);
    const ssize_t sent = ::send(m_clientFd, text.data(), text.size(), flags);
    const bool whole = sent == static_cast<ssize_t>(text.size());
    m_bClientStalled = !whole && (errno == EAGAIN || errno == EWOULDBLOCK);
    return whole;
}

}  // namespace v7::platform
