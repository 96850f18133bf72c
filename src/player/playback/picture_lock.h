#pragma once
// The process-wide picture lock: every video play thread holds it while it copies a
// decoded picture into its display buffer, and a render window while its renderer takes
// the picture from such a buffer. Neither side waits longer than kPictureLockWait; a side
// that did not get it in time leaves the buffer alone (the thread drops that picture, the
// window draws nothing), so a picture is never copied while it is being written.

#include <chrono>
#include <condition_variable>
#include <mutex>

// A lock that can be waited for with a limit (what std::unique_lock needs of a timed
// mutex), over a mutex and a condition variable.
class PictureLock {
public:
    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds limit);
    void unlock();

private:
    std::mutex m_mutex;  // guards m_bHeld
    std::condition_variable m_released;
    bool m_bHeld = false;
};

PictureLock& GetPictureLock();

constexpr std::chrono::milliseconds kPictureLockWait{2000};

// Pictures a video play thread dropped because the lock was not had in time, since the
// process started.
int GetDroppedPictureCount();
// Counts one more, with a log line.
void CountDroppedPicture();
