#pragma once
// The second copy's side of the conversation with the first: connect to the
// first copy's socket, open the topic, send one execute request and leave. It
// speaks the toolkit's own IPC framing (the first copy serves it with wxServer)
// but bounds every step: the toolkit's client would wait up to ten minutes for
// a first copy that does not answer, and this copy's one job left is to end.

#include <string>

namespace v7::single_instance {

enum class PokeResult {
    Delivered,    // the topic was accepted and the request sent
    Refused,      // the server answered but refused the topic
    Unreachable,  // no socket, another user's socket, no answer in time, a broken line
};

// The topic every copy of the suite opens.
inline constexpr const char* kCheckerTopic = "only-one";

class CCheckerClient {
public:
    // `stallLimitMs` bounds the connect and each wait for the peer.
    explicit CCheckerClient(int stallLimitMs = 5000) : m_nStallLimitMs(stallLimitMs) {}

    // Opens `topic` on the server at `socketPath` and executes an empty text.
    // The socket must belong to this user; another's is never connected to.
    [[nodiscard]] PokeResult Poke(const std::string& socketPath, const std::string& topic) const;

private:
    int m_nStallLimitMs;
};

}  // namespace v7::single_instance
