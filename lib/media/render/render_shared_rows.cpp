#include "media/render/render_shared_rows.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <mutex>
#include <vector>

namespace v7::media {

namespace {

struct Retired {
    void* display;
    unsigned long segment;
    int id;
    uint8_t* rows;
};

std::mutex g_retiredLock;
std::vector<Retired>& RetiredRows() {
    static std::vector<Retired> retired;  // guarded by g_retiredLock
    return retired;
}

}  // namespace

bool SharedRows::Make(size_t bytes) {
    Release();
    if (bytes == 0) return false;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* rows = shmat(id, nullptr, 0);
    // Marked for removal at once: the segment then goes when the last side lets go of
    // it, this process's end included, however it ends. Linux lets the X server attach
    // it still while this process has it attached.
    shmctl(id, IPC_RMID, nullptr);
    if (rows == reinterpret_cast<void*>(-1)) return false;
    m_nId = id;
    m_pRows = static_cast<uint8_t*>(rows);
    return true;
}

void SharedRows::Attached(void* display, unsigned long segment) {
    m_pDisplay = display;
    m_nServerSegment = segment;
}

void SharedRows::Release() {
    if (!m_pRows) return;
    if (m_nServerSegment != 0) {
        std::lock_guard<std::mutex> guard(g_retiredLock);
        RetiredRows().push_back({m_pDisplay, m_nServerSegment, m_nId, m_pRows});
    } else {
        shmdt(m_pRows);
    }
    m_nId = -1;
    m_pRows = nullptr;
    m_pDisplay = nullptr;
    m_nServerSegment = 0;
}

void ReleaseRetiredRows(void* display) {
    std::vector<Retired> going;
    {
        std::lock_guard<std::mutex> guard(g_retiredLock);
        std::vector<Retired>& retired = RetiredRows();
        for (auto it = retired.begin(); it != retired.end();) {
            if (it->display == display) {
                going.push_back(*it);
                it = retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Retired& r : going) {
        XShmSegmentInfo info{};
        info.shmseg = r.segment;
        info.shmid = r.id;
        info.shmaddr = reinterpret_cast<char*>(r.rows);
        info.readOnly = True;
        XShmDetach(static_cast<Display*>(r.display), &info);
        // Marked for removal when made: it goes with the server's detach and this one.
        shmdt(r.rows);
    }
}

}  // namespace v7::media
