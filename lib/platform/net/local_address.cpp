#include "platform/net/local_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace v7::platform {

std::string GetLocalAddress() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "127.0.0.1";
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) return "127.0.0.1";
    std::string address = "127.0.0.1";
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) address = text;
    ::freeaddrinfo(list);
    return address;
}

}  // namespace v7::platform
