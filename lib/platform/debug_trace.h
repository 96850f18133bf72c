#pragma once
// Trace texts meant for a developer watching the program, not for the user.
// They go to standard error, one line each, whole even when threads trace at once.

#include <string_view>

namespace v7::platform {

void DebugTrace(std::string_view text);

}  // namespace v7::platform
