#include "net/http/connection_cache.h"

#include <curl/curl.h>

namespace {

void LockShared(CURL* /*curl*/, curl_lock_data data, curl_lock_access /*access*/, void* self) {
    static_cast<ConnectionCache*>(self)->LockOf(static_cast<int>(data)).lock();
}

void UnlockShared(CURL* /*curl*/, curl_lock_data data, void* self) {
    static_cast<ConnectionCache*>(self)->LockOf(static_cast<int>(data)).unlock();
}

}  // namespace

std::shared_ptr<ConnectionCache> ConnectionCache::Create() {
    std::shared_ptr<ConnectionCache> cache(new ConnectionCache());
    cache->m_pShare = curl_share_init();
    if (cache->m_pShare == nullptr) return nullptr;
    curl_share_setopt(cache->m_pShare, CURLSHOPT_LOCKFUNC, &LockShared);
    curl_share_setopt(cache->m_pShare, CURLSHOPT_UNLOCKFUNC, &UnlockShared);
    curl_share_setopt(cache->m_pShare, CURLSHOPT_USERDATA, cache.get());
    if (curl_share_setopt(cache->m_pShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK)
        return nullptr;
    curl_share_setopt(cache->m_pShare, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return cache;
}

ConnectionCache::~ConnectionCache() {
    if (m_pShare != nullptr) curl_share_cleanup(m_pShare);
}

void ConnectionCache::Attach(CURL* curl) { curl_easy_setopt(curl, CURLOPT_SHARE, m_pShare); }
