#pragma once
// Trace texts meant for a developer, not for the user: one line each, whole even
// when threads trace at once. A program sends them to its log when it starts
// (SendDebugTraceToFile, SendDebugTraceTo, or a sink of its own: SendLogTo in
// platform/log.h); until then, and in the libraries' own tests, they go to
// standard error. These roads are the one log call's (V7_LOG_*): a trace file
// holds its lines and the whole texts of DebugTrace alike.

#include <cstddef>
#include <string>
#include <string_view>

namespace v7::platform {

// A finished text with no module of its own, written as it stands (its line
// ends cut off), at the level Info.
void DebugTrace(std::string_view text);

// A trace file that has grown past this many bytes is moved aside to
// "<file>.old" (replacing an older one) when a process first writes to it.
inline constexpr std::size_t kTraceFileLimit = 4 * 1024 * 1024;

// From now on every line goes to the end of `path`, after the date and time and
// the process id. Nothing is made until the first line: then the missing folders
// (the last `privateFolders` of them the user's alone, 0700) and the file (0600).
// A line that cannot be written there goes to standard error.
void SendDebugTraceToFile(const std::string& path, int privateFolders = 1);

// From now on every line (its line end cut off), as a trace file would hold it
// without its stamp, goes to `sink`, on the thread that traced it, one at a
// time. Null sends the lines to standard error again.
using DebugTraceSink = void (*)(const std::string& line);
void SendDebugTraceTo(DebugTraceSink sink);

}  // namespace v7::platform
