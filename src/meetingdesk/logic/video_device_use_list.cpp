/*
 * Holds the one process-wide list of cameras in use, created on demand behind a mutex. The lock
 * covers creating and deleting the list, not the work on its entries. After DestroyInstance the
 * next Instance call makes a new, empty list, and pointers from before are invalid.
 */
#include "logic/video_device_use_list.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

struct Slot {
    std::mutex mutex;
    VideoDeviceUseList* pList = nullptr;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

VideoDeviceUseList* VideoDeviceUseList::Instance() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.pList == nullptr) {
        slot.pList = new VideoDeviceUseList();
        // Registered once even if the list is made again. The slot was constructed before this
        // registration, so the exit handler runs while its mutex still exists.
        static const bool registered = [] {
            std::atexit([] { VideoDeviceUseList::DestroyInstance(); });
            return true;
        }();
        (void)registered;
    }
    return slot.pList;
}

void VideoDeviceUseList::DestroyInstance() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    delete slot.pList;
    slot.pList = nullptr;
}

void VideoDeviceUseList::Add(std::unique_ptr<VideoDeviceUseEntry> entry) {
    if (entry) m_entries.push_back(std::move(entry));
}

void VideoDeviceUseList::RemoveKind(int kind) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [kind](const auto& entry) { return entry->nKind == kind; });
    if (found != m_entries.end()) m_entries.erase(found);
}

bool VideoDeviceUseList::Contains(const wxString& id) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&id](const auto& entry) { return entry->strDeviceId == id; });
}

void VideoDeviceUseList::Clear() { m_entries.clear(); }
