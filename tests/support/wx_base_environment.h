// The toolkit's base library for test programs without a display.
#pragma once

#include <gtest/gtest.h>
#include <wx/thread.h>

namespace v7test {

// wxThread needs the library's thread module, and the library makes a lock of its own in
// the first thread it starts, which later threads take; ThreadSanitizer cannot see the
// (uninstrumented) library order that. Starting and joining one thread before any test
// starts threads of its own settles it. Call after wxInitialize.
inline void StartTheFirstWxThread() {
    class First : public wxThread {
    public:
        First() : wxThread(wxTHREAD_JOINABLE) {}
        ExitCode Entry() override { return 0; }
    } first;
    ASSERT_EQ(first.Run(), wxTHREAD_NO_ERROR);
    first.Wait();
}

}  // namespace v7test
