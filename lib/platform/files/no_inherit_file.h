#pragma once
// Files that child processes must not inherit: the programs start other programs
// (the updater's helper, the settings program) while downloads are open.

#include <cstdio>

namespace v7::platform {

// fopen with the descriptor marked close-on-exec. Same modes and result as fopen.
std::FILE* OpenFileNoInherit(const char* path, const char* mode);

}  // namespace v7::platform
