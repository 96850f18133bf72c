#pragma once
// A client of the frame's command socket, as the local test driver connects:
// the replies the frame writes are read from the socket itself.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace command_client {

// -1 when nothing listens at the path.
inline int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// The replies waiting for the client now, oldest first.
inline std::vector<std::string> Pending(int fd) {
    std::vector<std::string> replies;
    char buffer[2048];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) return replies;
        replies.emplace_back(buffer, static_cast<size_t>(got));
    }
}

// The layout broadcasts (19506) among the replies.
inline std::vector<std::string> LayoutReplies(const std::vector<std::string>& replies) {
    std::vector<std::string> layouts;
    for (const std::string& line : replies)
        if (line.rfind("19506,", 0) == 0) layouts.push_back(line);
    return layouts;
}

}  // namespace command_client
