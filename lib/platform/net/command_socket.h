#pragma once
// The local command socket through which one test driver of this user steers
// a running program: a SOCK_SEQPACKET Unix socket in the user's runtime
// folder, mode 0600. Every message arrives whole or not at all; the server
// serves one client at a time and closes any further connection at once, and
// a client of another user is refused. A message is at most kMaxMessage bytes
// (a longer one is refused whole) and its text ends at the first zero byte.
//
// Serve runs on one server thread; Send may be called on any other thread and
// never waits longer than the send limit for a client that stops reading.

#include <functional>
#include <mutex>
#include <string>

namespace v7::platform {

class CommandSocketServer {
public:
    static constexpr size_t kMaxMessage = 1024;
    static constexpr int kSendLimitMs = 200;
    // The file name of the conference client's socket.
    static constexpr const char* kConferenceSocketName = "dravenholtium7";

    // The texts the server reports (connections, refusals); never the messages.
    using LogSink = std::function<void(int level, const std::string& text)>;
    using MessageSink = std::function<void(const std::string& text)>;

    CommandSocketServer() = default;
    ~CommandSocketServer();
    CommandSocketServer(const CommandSocketServer&) = delete;
    CommandSocketServer& operator=(const CommandSocketServer&) = delete;

    // The user's runtime folder with `name`; empty without a runtime folder.
    [[nodiscard]] static std::string PathInRuntimeFolder(const std::string& name);

    // Makes the socket at `path` (a stale socket there is replaced; any other
    // kind of file is left and fails), mode 0600, listening. False on failure.
    bool Open(const std::string& path, LogSink log = nullptr);
    [[nodiscard]] bool IsOpen() const { return m_listenFd >= 0; }
    [[nodiscard]] const std::string& Path() const { return m_path; }

    // Accepts, checks and reads clients until `stopFd` becomes readable; each
    // accepted message goes to `sink` on this thread, in order.
    void Serve(int stopFd, const MessageSink& sink);

    // Sends the text as one message to the connected client; false (and the
    // text is dropped) without a client or when it did not go whole within
    // the send limit.
    bool Send(const std::string& text);
    [[nodiscard]] bool HasClient() const;

    // Closes the client and the socket and removes the socket's file.
    void Close();

private:
    void Log(int level, const std::string& text) const;
    void AcceptClient();
    void RefuseExtraClient();
    // False when the client is gone.
    bool ReadMessage(const MessageSink& sink);
    void DropClient();

    std::string m_path;
    LogSink m_log;
    int m_listenFd = -1;
    mutable std::mutex m_clientMutex;
    int m_clientFd = -1;            // written by the server thread under the mutex
    bool m_bClientStalled = false;  // the last reply ran into the send limit
};

}  // namespace v7::platform
