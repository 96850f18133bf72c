#pragma once
// The rows of a composed frame in a System V shared memory segment, which the own
// window hands to the X server as they are (MIT-SHM) instead of copying them into a
// buffer of the toolkit's first.
//
// Threads: a segment is made and let go on the drawing thread (or wherever its
// frame goes); the X side (the server's handle of it) is set and used on the GUI
// thread only. A segment the server still holds when its frame lets go waits in a
// list (guarded by its own lock) until the GUI thread tells the server to let go too.

#include <cstddef>
#include <cstdint>

namespace v7::media {

class SharedRows {
public:
    SharedRows() = default;
    ~SharedRows() { Release(); }
    SharedRows(const SharedRows&) = delete;
    SharedRows& operator=(const SharedRows&) = delete;

    // A segment of `bytes`; false (holding none) when the system gives none.
    bool Make(size_t bytes);
    // Lets go of the segment; one the server holds is left for ReleaseRetiredRows.
    void Release();

    uint8_t* Rows() const { return m_pRows; }
    int Id() const { return m_nId; }

    // The X side, GUI thread only: the server's handle of the segment on `display`
    // (0 while not attached).
    unsigned long ServerSegment(const void* display) const {
        return display == m_pDisplay ? m_nServerSegment : 0;
    }
    void Attached(void* display, unsigned long segment);

private:
    int m_nId = -1;
    uint8_t* m_pRows = nullptr;
    void* m_pDisplay = nullptr;  // Display*
    unsigned long m_nServerSegment = 0;
};

// On the GUI thread: has the X server let go of the segments whose frames are gone
// (on `display`), and lets go of them here.
void ReleaseRetiredRows(void* display);

}  // namespace v7::media
