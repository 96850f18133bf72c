/*
 * Lends out buffers through shared pointers whose deleter returns them to the free list.
 */
#include "playback/picture_pool.h"

std::shared_ptr<PicturePool> PicturePool::Create(size_t bytes, int count) {
    return std::shared_ptr<PicturePool>(new PicturePool(bytes, count));
}

std::shared_ptr<PictureBuffer> PicturePool::Take() {
    std::unique_ptr<PictureBuffer> buffer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_free.empty()) {
            buffer = std::move(m_free.back());
            m_free.pop_back();
        } else if (m_nMade < m_nCount) {
            // Counted under the lock but allocated after it, so threads cannot exceed the limit
            // together and do not wait for an allocation.
            ++m_nMade;
        } else {
            return nullptr;
        }
    }
    if (!buffer) buffer = std::make_unique<PictureBuffer>(m_nBytes, 0);
    // A weak pointer, so that pictures still out do not keep the pool alive.
    std::weak_ptr<PicturePool> pool = weak_from_this();
    return std::shared_ptr<PictureBuffer>(buffer.release(), [pool](PictureBuffer* back) {
        if (const std::shared_ptr<PicturePool> owner = pool.lock()) {
            owner->GiveBack(back);
        } else {
            delete back;
        }
    });
}

void PicturePool::GiveBack(PictureBuffer* buffer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_free.emplace_back(buffer);
}
