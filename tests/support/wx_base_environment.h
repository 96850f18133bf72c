#pragma once
// The toolkit's first thread, started once before any test starts threads of its own.
//
// wxThread needs the library's thread module. The library also makes a lock of its own in
// the first thread it starts, which later threads take; ThreadSanitizer cannot see the
// (uninstrumented) library order that, so one thread is started and joined first. Linking
// v7_wx_base_test_environment does this with the library's initialisation; a suite with an
// environment of its own calls StartTheFirstWxThread after wxInitialize.

#include <gtest/gtest.h>
#include <wx/thread.h>

namespace v7test {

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
