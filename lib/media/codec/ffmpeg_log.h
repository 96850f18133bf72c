#pragma once
// FFmpeg prints its messages on standard error by default, one per damaged
// picture ("non-existing PPS 0 referenced"). A program routes them into its
// trace instead, as debug lines: the messages FFmpeg would have printed, each
// run of the same message (from any of the process's decoders) as its first
// line and a count.

#include <string>

namespace v7::media {

// Installs the route for the whole process; more calls do nothing.
void RouteFfmpegLog();

// The text a message of FFmpeg's is compared by for its repeats: without the
// address in "[h264 @ 0x55d0c0a4e200] ", which differs from decoder to decoder.
[[nodiscard]] std::string FfmpegMessageKey(const std::string& line);

}  // namespace v7::media
