#pragma once
// The connections a downloader keeps open across the requests of a run: as many
// connection caches as files may be fetched at once, each lent to one request at a
// time (libcurl does not let two threads use one cache together). A request that
// finds none free connects afresh and closes its connection when it ends, so no
// more connections than that number stay open.

#include <memory>
#include <mutex>
#include <vector>

class ConnectionCache;

class ConnectionPool {
public:
    // A cache lent to one request; it goes back to the pool when the lease ends.
    class Lease {
    public:
        Lease() = default;
        ~Lease();
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // Null when the pool had none free.
        const std::shared_ptr<ConnectionCache>& Cache() const { return m_cache; }

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool* pool, std::shared_ptr<ConnectionCache> cache);
        void GiveBack();
        ConnectionPool* m_pool = nullptr;
        std::shared_ptr<ConnectionCache> m_cache;
    };

    // Caches beyond `limit` are made no more; those lent out stay theirs until
    // they come back and are then dropped with their connections.
    void SetLimit(int limit);
    // A free cache, a new one while fewer than the limit exist, or none.
    Lease Take();
    // Closes every connection not lent out.
    void Clear();

private:
    void GiveBack(std::shared_ptr<ConnectionCache> cache);

    std::mutex m_lock;
    std::vector<std::shared_ptr<ConnectionCache>> m_free;  // m_lock
    int m_nMade = 0;                                       // m_lock: caches alive, lent or free
    int m_nLimit = 0;                                      // m_lock
};
