#include "platform/net/peer_credentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace v7::platform {

long PeerUserId(int fd) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof(peer))
        return -1;
    return static_cast<long>(peer.uid);
}

bool PeerIsThisUser(int fd) {
    const long uid = PeerUserId(fd);
    return uid >= 0 && static_cast<uid_t>(uid) == ::getuid();
}

}  // namespace v7::platform
