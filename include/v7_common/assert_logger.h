#pragma once
// A failed toolkit assertion in a release program: a line on standard error
// for the developer, never the toolkit's modal "An assertion failed!" box, which
// would stop a user's work over a check meant for the developers. Debug builds
// keep the box.

#include <wx/debug.h>
#include <wx/string.h>

#include <string>

#include "platform/core/debug_trace.h"

namespace v7 {

inline void LogToolkitAssertion(const wxString& file, int line, const wxString& function,
                                const wxString& condition, const wxString& message) {
    v7::platform::DebugTrace(
        "toolkit assertion failed at " + file.utf8_string() + ":" + std::to_string(line) + " in " +
        function.utf8_string() + ": " + condition.utf8_string() +
        (message.empty() ? std::string() : " (" + message.utf8_string() + ")"));
}

// Returns the handler it replaces.
inline wxAssertHandler_t InstallAssertionLogger() {
    return wxSetAssertHandler(&LogToolkitAssertion);
}

// What every program calls first: the logger in release builds only.
inline void InstallReleaseAssertionLogger() {
#ifdef NDEBUG
    InstallAssertionLogger();
#endif
}

}  // namespace v7
