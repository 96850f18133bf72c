// Paths from outside (an archive's entry names, the files a description names) kept
// inside the folder they are relative to.
#pragma once

#include <optional>
#include <string>

namespace v7::platform {

// The text as a path relative to some folder, "\" read as "/", "." and empty segments
// dropped; nothing when it is empty, absolute, begins with a drive letter ("C:") or
// has a ".." segment.
std::optional<std::string> ConfinedRelativePath(const std::string& text);

// True when path is folder itself or lies below it; both are compared as they are
// (make them canonical first).
bool IsInsideFolder(const std::string& path, const std::string& folder);

// The canonical full path of relative inside folder (the file need not exist), or
// nothing when ConfinedRelativePath refuses it or, once links are resolved, it
// leads outside the canonical folder or is the folder itself.
std::optional<std::string> ResolveConfined(const std::string& folder, const std::string& relative);

}  // namespace v7::platform
