#include "logic/conf_state_holder.h"

#include <cstdlib>
#include <mutex>

namespace {

struct HolderSlot {
    ConfStateHolder* pHolder = nullptr;
    std::mutex mutex;
};

HolderSlot& StateSlot() {
    static HolderSlot slot;
    return slot;
}

struct CacheSlot {
    ConfCommandCache* pCache = nullptr;
    std::mutex mutex;
};

CacheSlot& CommandSlot() {
    static CacheSlot slot;
    return slot;
}

}  // namespace

ConfStateHolder* ConfStateHolder::Instance() {
    HolderSlot& slot = StateSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pHolder == nullptr) {
        slot.pHolder = new ConfStateHolder();
        std::atexit(&ConfStateHolder::DestroyInstance);
    }
    return slot.pHolder;
}

void ConfStateHolder::DestroyInstance() {
    HolderSlot& slot = StateSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pHolder;
    slot.pHolder = nullptr;
}

ConfStateHolder::ConfStateHolder()
    : m_tagColour(255, 0, 0, 255), m_tagTextColour(255, 255, 255, 255) {}

void ConfStateHolder::SetUserFlag(int id, bool flag) {
    if (id == -1 || id == m_nOwnUserId)
        m_bOwnUserFlag = flag;
    else
        m_userFlags[id] = flag;
}

bool ConfStateHolder::GetUserFlag(int id) const {
    if (id == -1 || id == m_nOwnUserId) return m_bOwnUserFlag;
    const auto found = m_userFlags.find(id);
    return found == m_userFlags.end() ? true : found->second;
}

int ConfStateHolder::ExportUserFlags(std::vector<uint32_t>& words) const {
    for (const auto& [id, flag] : m_userFlags)
        words.push_back((static_cast<uint32_t>(id) << 16) | (flag ? 1u : 0u));
    words.push_back((static_cast<uint32_t>(m_nOwnUserId) << 16) | (m_bOwnUserFlag ? 1u : 0u));
    return static_cast<int>(words.size());
}

void ConfStateHolder::ImportUserFlags(const uint32_t* words, int count) {
    m_userFlags.clear();
    if (words == nullptr || count <= 0) return;
    const int kept = count < kMaxImportedUserFlags ? count : kMaxImportedUserFlags;
    for (int i = 0; i < kept; ++i) {
        const int id = static_cast<int>(words[i] >> 16);
        const bool flag = (words[i] & 0xFFFFu) != 0;
        if (id == m_nOwnUserId)
            m_bOwnUserFlag = flag;
        else
            m_userFlags[id] = flag;
    }
}

void ConfStateHolder::Snapshot() {
    const bool videoSendOn = m_bVideoSendOn;
    const bool micOn = m_bMicOn;
    const int32_t ownUserId = m_nOwnUserId;
    const int32_t loginValue = m_nLoginValue;
    const bool silentRestart = m_bSilentRestart;
    *this = ConfStateHolder();
    m_bVideoSendOn = videoSendOn;
    m_bMicOn = micOn;
    m_nOwnUserId = ownUserId;
    m_nLoginValue = loginValue;
    m_bSilentRestart = silentRestart;
}

ConfCommandCache* ConfCommandCache::Instance() {
    CacheSlot& slot = CommandSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pCache == nullptr) {
        slot.pCache = new ConfCommandCache();
        std::atexit(&ConfCommandCache::DestroyInstance);
    }
    return slot.pCache;
}

void ConfCommandCache::DestroyInstance() {
    CacheSlot& slot = CommandSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pCache;
    slot.pCache = nullptr;
}

int ConfCommandCache::Pop() {
    if (m_commands.empty()) return 0;
    const int id = m_commands.back();
    m_commands.pop_back();
    return id;
}
