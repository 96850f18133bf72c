#pragma once
// Small helpers that the player's folders share.

#include <wx/debug.h>

// Owns a handle of a C library: releases it through `release` when the holder goes out
// of scope, unless it holds the value that means "no handle". A null release function is
// the caller's mistake; it is reported (debug builds) and the handle is then leaked
// rather than released through nothing.
template <typename Handle, typename Release = void (*)(Handle)>
class scoped_handle {
public:
    scoped_handle(Handle handle, Release release, Handle empty)
        : m_handle(handle), m_release(release), m_empty(empty) {
        wxASSERT_MSG(m_release != nullptr,
                     "Precondition violation: cannot initialise with a NULL function pointer");
    }
    ~scoped_handle() { reset(m_empty); }
    scoped_handle(const scoped_handle&) = delete;
    scoped_handle& operator=(const scoped_handle&) = delete;

    Handle get() const { return m_handle; }
    bool empty() const { return m_handle == m_empty; }

    // Releases the handle held and takes `handle`.
    void reset(Handle handle) {
        if (m_handle != m_empty) {
            wxASSERT_MSG(m_release != nullptr,
                         "Invariant violation: function pointer must not be NULL");
            if (m_release != nullptr) m_release(m_handle);
        }
        m_handle = handle;
    }
    // Gives the handle up without releasing it.
    Handle release() {
        Handle handle = m_handle;
        m_handle = m_empty;
        return handle;
    }

private:
    Handle m_handle;
    Release m_release;
    const Handle m_empty;
};
