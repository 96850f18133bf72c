// The local command socket: its mode and peer check, one client at a time,
// whole messages (a longer one refused whole, a zero byte ending the text),
// replies that never wait long for a client that stops reading, a killed
// client after which the server listens again, and a stop that always returns.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/command_socket.h"
#include "wait_until.h"
#include "test_temp.h"

namespace fs = std::filesystem;
using v7::platform::CommandSocketServer;

namespace {

// Drives a real CommandSocketServer from the client side, over raw sockets in this process and in
// forked ones. The fixture runs Serve on a thread of its own, which hands each message to a
// callback that appends it to a list; the tests read copies of that list and of the log under one
// mutex. Since the server works at its own pace, a test waits for a message count or for HasClient
// before it checks a result. A byte in a pipe ends Serve, and the thread must be joined before the
// fixture goes. The last test calls Open and Close without a thread.
int Connect(const std::string& path) {
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one message, which the size
    // checks rely on.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is left out of the copy, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed the connection within the limit.
bool ClosedByServer(int fd, int limitMs = 5000) {
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000. When the time runs out recv
    // fails with EAGAIN, which counts as not closed.
    timeval limit{limitMs / 1000, (limitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, 0);
    // Closed with a message unread, the connection is reset.
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

// Open comes before the thread, so clients can connect as soon as SetUp returns. Both callbacks
// capture the fixture and lock m_mutex, because they may run while the test thread reads the
// lists.
class CommandSocket : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = v7test::RunTempPath("v7-command-socket-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = m_folder + "/dravenholtium7";
        ASSERT_TRUE(m_server.Open(m_path, [this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.push_back(text);
        }));
        // The pipe has to exist before the thread starts, as Serve is given its read end.
        ASSERT_EQ(::pipe(m_stop), 0);
        m_thread = std::thread([this] {
            m_server.Serve(m_stop[0], [this](const std::string& text) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_messages.push_back(text);
            });
        });
    }
    void TearDown() override {
        // Joined before the pipe is closed, so Serve never watches a closed descriptor.
        Stop();
        ::close(m_stop[0]);
        ::close(m_stop[1]);
        fs::remove_all(m_folder);
    }
    void Stop() {
        // A test may stop the server itself; TearDown's call then finds nothing to join. The same
        // holds when SetUp failed before the thread started.
        if (!m_thread.joinable()) return;
        ASSERT_EQ(::write(m_stop[1], "x", 1), 1);
        m_thread.join();
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::string Log() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string all;
        for (const std::string& line : m_log) all += line + "\n";
        return all;
    }
    bool WaitForMessages(size_t count) {
        // At least the count, since further messages may arrive between two looks.
        return v7test::WaitUntil([&] { return Messages().size() >= count; });
    }

    std::string m_folder;
    std::string m_path;
    CommandSocketServer m_server;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_log;
};

TEST_F(CommandSocket, IsPrivateAndTalksBothWays) {
    struct stat info {};
    ASSERT_EQ(::lstat(m_path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const int client = Connect(m_path);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "19014", 5, 0), 5);
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages(), std::vector<std::string>{"19014"});
    ASSERT_TRUE(v7test::WaitUntil([&] { return m_server.HasClient(); }));
    ASSERT_TRUE(m_server.Send("19506,3"));
    char reply[64] = {};
    // One recv takes the whole reply of 7 bytes; the zeroed rest of the buffer terminates it for
    // the comparison.
    EXPECT_EQ(::recv(client, reply, sizeof reply, 0), 7);
    EXPECT_STREQ(reply, "19506,3");
    ::close(client);
    // The server notices the close on its own thread, so the state changes a little later.
    ASSERT_TRUE(v7test::WaitUntil([&] { return !m_server.HasClient(); }));
    EXPECT_FALSE(m_server.Send("19506,3")) << "no client: the reply is dropped";
}

TEST_F(CommandSocket, ALongerMessageIsRefusedWholeAndAZeroEndsTheText) {
    struct Case {
        size_t size;
        bool handled;
    };
    // The sizes lie on both sides of the limit: 1024 bytes is the largest message taken.
    const Case cases[] = {{1023, true}, {1024, true}, {1025, false}, {4096, false}};
    const int client = Connect(m_path);
    ASSERT_GE(client, 0);
    size_t expected = 0;
    for (const Case& c : cases) {
        // The letter follows from the size, 'j' for 1023 and 'k' for 1024, so one message cannot
        // pass for another.
        const std::string message(c.size, static_cast<char>('a' + c.size % 26));
        ASSERT_EQ(::send(client, message.data(), message.size(), 0),
                  static_cast<ssize_t>(message.size()));
        // A marker after each: the refused message left nothing behind it.
        ASSERT_EQ(::send(client, "end", 3, 0), 3);
        // Counts the marker and, if handled, the message itself: 2, 4, 5 and 6 after the four
        // cases.
        expected += c.handled ? 2 : 1;
        ASSERT_TRUE(WaitForMessages(expected)) << c.size;
        const std::vector<std::string> got = Messages();
        if (c.handled) {
            EXPECT_EQ(got[expected - 2], message) << c.size;
        }
        EXPECT_EQ(got[expected - 1], "end") << c.size;
    }
    EXPECT_NE(Log().find("message of 1025 bytes refused"), std::string::npos) << Log();
    EXPECT_NE(Log().find("message of 4096 bytes refused"), std::string::npos) << Log();

    // An array of characters, since a string literal would add a ninth byte to the message.
    const char withZero[] = {'1', '9', '0', '0', '1', '\0', '9', '9'};
    ASSERT_EQ(::send(client, withZero, sizeof withZero, 0), static_cast<ssize_t>(sizeof withZero));
    ASSERT_TRUE(WaitForMessages(expected + 1));
    EXPECT_EQ(Messages().back(), "19001");
    ::close(client);
}

TEST_F(CommandSocket, ASecondClientIsClosedAtOnceAndAKilledOneLetsTheServerListenAgain) {
    const int first = Connect(m_path);
    ASSERT_GE(first, 0);
    // Connect succeeds before the server has accepted, so the first client must be seen as taken
    // before the second one comes.
    ASSERT_TRUE(v7test::WaitUntil([&] { return m_server.HasClient(); }));
    const int second = Connect(m_path);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(ClosedByServer(second));
    ::close(second);
    // Read without waiting, which works only if the server logs before it closes the connection.
    EXPECT_NE(Log().find("second client was closed"), std::string::npos) << Log();
    ::close(first);
    ASSERT_TRUE(v7test::WaitUntil([&] { return !m_server.HasClient(); }));

    // A client process killed while it writes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has a copy of the test's memory but not the server's thread. It leaves by _exit or
    // by the signal, so it never runs the fixture's clean-up.
    if (child == 0) {
        const int fd = Connect(m_path);
        const std::string part(512, 'x');
        for (;;)
            if (fd < 0 || ::send(fd, part.data(), part.size(), 0) < 0) ::_exit(1);
    }
    // One message received proves that the child is connected and writing when the signal comes.
    ASSERT_TRUE(WaitForMessages(1));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(v7test::WaitUntil([&] { return !m_server.HasClient(); }));
    // Counted only once the client is gone, so that none of its late messages can be taken for the
    // next client's.
    const size_t before = Messages().size();
    const int next = Connect(m_path);
    ASSERT_GE(next, 0);
    ASSERT_EQ(::send(next, "19001", 5, 0), 5);
    ASSERT_TRUE(WaitForMessages(before + 1));
    EXPECT_EQ(Messages().back(), "19001");
    ::close(next);
}

TEST_F(CommandSocket, AClientOfAnotherUserIsRefusedAndLogged) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    // Opened up by hand so that the other user reaches the socket at all:
    // the peer check is what refuses it then.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(m_path.c_str(), 0666), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused. The exit
        // codes 3, 4 and 5 tell which step failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        // The connection itself succeeds with the opened modes; the refusal shows as a close.
        const int fd = Connect(m_path);
        if (fd < 0) ::_exit(4);
        ::send(fd, "19001", 5, 0);
        ::_exit(ClosedByServer(fd) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Log().find("client of user 65534 refused"), std::string::npos) << Log();
    EXPECT_TRUE(Messages().empty());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(CommandSocket, AClientThatStopsReadingHoldsNoReplyLong) {
    const int client = Connect(m_path);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(v7test::WaitUntil([&] { return m_server.HasClient(); }));
    const std::string reply(1000, 'r');
    // The client never reads: its buffer fills and the further replies are dropped.
    int sent = 0;
    while (sent < 100000 && m_server.Send(reply)) ++sent;
    // Below the bound, the loop ended because Send returned false and not because it ran out of
    // turns.
    EXPECT_LT(sent, 100000);
    // Once one reply ran into the limit, a hundred more cost no further limit
    // each: far less than a hundred limits together.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(m_server.Send(reply));
    // A quarter of a hundred limits, so 25 of them, leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(100 * CommandSocketServer::kSendLimitMs / 4));
    // Once it reads again, replies go again.
    char buffer[2048];
    // Takes one reply of 1000 bytes per call until none is left; MSG_DONTWAIT then makes recv fail
    // instead of waiting.
    while (::recv(client, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    EXPECT_TRUE(m_server.Send(reply));
    // Its messages are read all the same, and the stop returns.
    ASSERT_EQ(::send(client, "19014", 5, 0), 5);
    ASSERT_TRUE(WaitForMessages(1));
    // Called with the client still connected, since that is the case in which the stop must
    // return.
    Stop();
    ::close(client);
}

TEST_F(CommandSocket, TenThousandMessagesArriveInOrder) {
    const int client = Connect(m_path);
    ASSERT_GE(client, 0);
    constexpr int kCount = 10000;
    for (int i = 0; i < kCount; ++i) {
        const std::string text = "18602," + std::to_string(i);
        // The socket is a blocking one, so a full queue delays the sender and loses nothing.
        ASSERT_EQ(::send(client, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    }
    ASSERT_TRUE(WaitForMessages(kCount));
    const std::vector<std::string> got = Messages();
    // An ASSERT, because the loop below indexes up to kCount.
    ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[i], "18602," + std::to_string(i));
    ::close(client);
}

// Goes through what Open can find at its path: an ordinary file and a served socket, which make it
// fail, and an abandoned socket, which it replaces.
TEST(CommandSocketOpen, AFileInTheWayOrALiveServerIsLeftAlone) {
    std::string pattern = v7test::RunTempPath("v7-command-socket-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/dravenholtium7";
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        CommandSocketServer server;
        EXPECT_FALSE(server.Open(path));
        EXPECT_TRUE(fs::is_regular_file(path)) << "not removed";
        // The name must be free again before the next server can open it.
        fs::remove(path);
    }
    CommandSocketServer first;
    ASSERT_TRUE(first.Open(path));
    CommandSocketServer second;
    EXPECT_FALSE(second.Open(path)) << "the socket is served";
    first.Close();
    EXPECT_FALSE(fs::exists(path));
    // A socket left by an ended run is replaced.
    const int stale = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    // The same object was refused above, so a failed Open must not prevent a later one.
    EXPECT_TRUE(second.Open(path));
    second.Close();
    fs::remove_all(folder);
}

}  // namespace
