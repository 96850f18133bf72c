#pragma once
// Connections kept open between the requests of one request object: a
// libcurl share of its connection pool and name look-ups. One object is used
// by one thread at a time; the locks are what libcurl asks of every share.

#include <memory>
#include <mutex>

typedef void CURL;
typedef void CURLSH;

class ConnectionCache {
public:
    // Null when libcurl cannot make one; the requests then connect afresh.
    static std::shared_ptr<ConnectionCache> Create();
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache&) = delete;
    ConnectionCache& operator=(const ConnectionCache&) = delete;

    // Lets a transfer take a kept connection and leave its own for the next.
    void Attach(CURL* curl);
    // The lock of one kind of shared data (libcurl's lock callbacks).
    std::mutex& LockOf(int data) { return m_locks[static_cast<unsigned>(data) % 8]; }

private:
    ConnectionCache() = default;

    CURLSH* m_pShare = nullptr;
    std::mutex m_locks[8];  // one per kind of shared data libcurl names
};
