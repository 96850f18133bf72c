/*
 * Compares the user id the kernel holds for a socket's peer with this process's real one; a failed
 * lookup counts as another user.
 */
#include "single_instance/peer_credentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace v7::single_instance {

bool PeerIsThisUser(int fd) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer)) {
        return false;
    }
    return peer.uid == ::getuid();
}

}  // namespace v7::single_instance
