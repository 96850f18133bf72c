#pragma once
// Where a program of the suite keeps its trace: "Log/<program>.log" in the
// profile folder, beside the conference client's day files. Nothing is made
// there until the program traces its first line. Needs wxWidgets' base library
// (the profile folder), so it is called once the toolkit has started.

#include <string>

#include "platform/core/debug_trace.h"
#include "v7_common/profile_dir.h"

namespace v7::common {

inline std::string TraceLogPath(const std::string& program) {
    return std::string(detail::Pellinord7ProfileDirPath().utf8_str()) + "/Log/" + program + ".log";
}

// The profile folder and its Log folder are the user's alone, as the profile
// itself makes them.
inline void StartTraceLog(const std::string& program) {
    v7::platform::SendDebugTraceToFile(TraceLogPath(program), 2);
}

}  // namespace v7::common
