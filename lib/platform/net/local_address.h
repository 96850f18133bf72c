#pragma once
// The computer's first address for log lines: the host name resolved through
// getaddrinfo, in dotted form; "127.0.0.1" when it does not resolve.

#include <string>

namespace v7::platform {

std::string GetLocalAddress();

}  // namespace v7::platform
