#include "playback/picture_lock.h"

#include <wx/log.h>

#include <atomic>

namespace {
std::atomic<int> g_nDropped{0};
}

std::timed_mutex& GetPictureLock() {
    static std::timed_mutex lock;
    return lock;
}

int GetDroppedPictureCount() { return g_nDropped; }

void CountDroppedPicture() {
    const int count = ++g_nDropped;
    wxLogDebug("picture lock not had within %d ms: picture dropped (%d so far)",
               int(kPictureLockWait.count()), count);
}
