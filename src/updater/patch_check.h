#pragma once
// Whether a downloaded file is the one the manifest announces: its size, and
// its SHA-256 when the manifest gives one. Nothing that fails this check is
// installed.

#include <string>

#include "patch_file.h"

// Lower-case hex SHA-256 of everything readable from `fd` from its start;
// false when a read fails. The descriptor's offset is left at the end.
[[nodiscard]] bool Sha256OfDescriptor(int fd, std::string& hex);

// Checks the open file `fd` against `file`: its size (fstat) equals the
// manifest size and, when the manifest has "sha256", its digest equals it.
// False with the reason otherwise.
[[nodiscard]] bool CheckPatchDescriptor(int fd, const PatchFile& file, std::string& reason);
// The same for a path (opened read-only, never followed into a folder).
[[nodiscard]] bool CheckPatchFile(const std::string& path, const PatchFile& file,
                                  std::string& reason);
