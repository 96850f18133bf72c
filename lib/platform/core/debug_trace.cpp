#include "platform/core/debug_trace.h"

#include "platform/core/log.h"

namespace v7::platform {

// A whole text has no module of its own: it is written as it stands, where the
// one log call writes (log.cpp keeps the road, the file and its stamp).
void DebugTrace(std::string_view text) {
    LogWriteText(LogLevel::Info, "", nullptr, 0, WithoutLineEnd(text));
}

}  // namespace v7::platform
