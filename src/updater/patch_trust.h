#pragma once
// Which files of an update are code: programs that are run and component
// libraries that are registered by loading them. An unsigned patch list that
// came over plain http may install none of them, since anyone on the way could
// have named its own program there.

#include <string>
#include <vector>

#include "patch_file.h"

// True for a program or a component: flagged "component", "exe" or
// "service", named "*.exe" (any letter case), named without an extension (the
// suite's programs on this system), or replacing a file that may be run.
[[nodiscard]] bool IsCodeFile(const PatchFile& file, const std::string& programDir);

// The first code file among `files`, or null.
[[nodiscard]] const PatchFile* FindCodeFile(const std::vector<PatchFile>& files, const std::string& programDir);
