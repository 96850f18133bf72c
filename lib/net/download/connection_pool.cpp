/*
 * Lends connection caches to requests and gets them back through the lease's destructor. Take
 * moves a free cache, or a new one while the limit allows, into a Lease; ending or overwriting
 * that lease returns it. A lease keeps a plain pointer to the pool, so the pool must outlive its
 * leases.
 */
#include "net/download/connection_pool.h"

#include <utility>

#include "net/http/connection_cache.h"

ConnectionPool::Lease::Lease(ConnectionPool* pool, std::shared_ptr<ConnectionCache> cache)
    : m_pool(pool), m_cache(std::move(cache)) {}

ConnectionPool::Lease::~Lease() { GiveBack(); }

// Leaves the source without pool or cache, so its destructor returns nothing.
ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)), m_cache(std::move(other.m_cache)) {}

ConnectionPool::Lease& ConnectionPool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        GiveBack();
        m_pool = std::exchange(other.m_pool, nullptr);
        m_cache = std::move(other.m_cache);
    }
    return *this;
}

void ConnectionPool::Lease::GiveBack() {
    if (m_pool != nullptr && m_cache) m_pool->GiveBack(std::move(m_cache));
    m_pool = nullptr;
    m_cache.reset();
}

void ConnectionPool::SetLimit(int limit) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nLimit = limit > 0 ? limit : 0;
    // Only free caches can go now: with 4 made, 1 free and a new limit of 2, the count falls to 3,
    // and GiveBack drops the next one returned.
    while (m_nMade > m_nLimit && !m_free.empty()) {
        m_free.pop_back();
        --m_nMade;
    }
}

ConnectionPool::Lease ConnectionPool::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_free.empty()) {
        std::shared_ptr<ConnectionCache> cache = std::move(m_free.back());
        m_free.pop_back();
        return Lease(this, std::move(cache));
    }
    if (m_nMade >= m_nLimit) return Lease();
    std::shared_ptr<ConnectionCache> cache = ConnectionCache::Create();
    if (!cache) return Lease();
    ++m_nMade;
    return Lease(this, std::move(cache));
}

void ConnectionPool::GiveBack(std::shared_ptr<ConnectionCache> cache) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_nMade > m_nLimit) {
        --m_nMade;  // the cache and its connections end here
        return;
    }
    m_free.push_back(std::move(cache));
}

void ConnectionPool::Clear() {
    // Declared outside the guard's block, so the caches are released after the lock and Take need
    // not wait for that.
    std::vector<std::shared_ptr<ConnectionCache>> closing;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        closing.swap(m_free);
        m_nMade -= static_cast<int>(closing.size());
    }
}
