#pragma once
// Who is at the other end of a connected Unix socket, as the kernel tells it.

#include "platform/net/peer_credentials.h"

namespace v7::single_instance {

using v7::platform::PeerIsThisUser;

}  // namespace v7::single_instance
