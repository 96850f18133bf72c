#pragma once
// The hand-off of the updater's own file to patchrunner, which replaces it
// once the updater has ended.

#include <string>
#include <vector>

#include "patch_file.h"

// The helper beside the updater in the program folder.
inline constexpr char kPatchrunnerName[] = "patchrunner";

// The manifest's wall-clock time (UTC+8) as "%Y-%m-%d_%H:%M:%S"; empty when
// the time could not be read.
[[nodiscard]] std::string HandOffTime(const PatchTime& time);

// patchrunner's argument vector for the checked own file `own`: the program,
// "-n", "-ct", "-mt", "-at", "-sz" (and "-sha256" when the manifest gives
// one), each glued to its value, then "-donotrestart" and "-donotkilllumora".
[[nodiscard]] std::vector<std::string> PatchrunnerArguments(const std::string& programDir,
                                                            const std::string& ownFileName,
                                                            const PatchFile& own);
