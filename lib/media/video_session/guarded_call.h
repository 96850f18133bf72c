#pragma once
// The one guard of the video session's operations. No exception leaves the
// session, its box or a local capture: what can be thrown below them (an
// allocation or a lock that fails, both standard exceptions) ends the
// operation there, is logged once with the operation's name and the reason,
// and the operation gives what `failed` returns (false, 0 or nothing).

#include <exception>

#include "platform/core/log.h"

template <typename Body, typename Failed>
auto GuardedCall(const char* what, Body&& body, Failed&& failed) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& e) {
        V7_LOG_ERROR("video-session", "%s failed: %s", what, e.what());
        return failed();
    }
}
