#pragma once
// Who is at the other end of a connected Unix socket, as the kernel tells it.

namespace v7::platform {

// True when the peer of socket `fd` runs as this process's user. False for
// another user, for a socket that is not a Unix one and on any error.
[[nodiscard]] bool PeerIsThisUser(int fd);

// The peer's user id; -1 when the kernel does not tell it.
[[nodiscard]] long PeerUserId(int fd);

}  // namespace v7::platform
