#pragma once
// The decoded pictures of a video play thread: a few buffers of one size, each
// handed out to one picture at a time. The events that show a picture hold it;
// when the last one lets go, the buffer comes back for a later picture, so a
// picture is decoded straight into the buffer the windows draw from and never
// copied on its way. The pool may end before the last event: a buffer that comes
// back then is freed.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "playback/render_command_data.h"

class PicturePool : public std::enable_shared_from_this<PicturePool> {
public:
    // `count` buffers of `bytes` each, made as they are first needed.
    static std::shared_ptr<PicturePool> Create(size_t bytes, int count);

    // A buffer that nobody else holds; null while all of them are out.
    std::shared_ptr<PictureBuffer> Take();

private:
    PicturePool(size_t bytes, int count) : m_nBytes(bytes), m_nCount(count) {}
    void GiveBack(PictureBuffer* buffer);

    const size_t m_nBytes;
    const int m_nCount;
    std::mutex m_lock;
    std::vector<std::unique_ptr<PictureBuffer>> m_free;  // m_lock
    int m_nMade = 0;                                     // m_lock
};
