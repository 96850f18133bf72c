#pragma once
// The user's private runtime folder, where the single-instance flags, the
// instance locks and the pulse events live: $XDG_RUNTIME_DIR when it is a real
// folder of this user that nobody else may enter. Without one the folder is
// "pellinord7-runtime" in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), made 0700 and checked to be the user's own and no symbolic link,
// never a name in /tmp that another user could take first.

#include <string>

namespace v7::platform {

// The folder, without a trailing slash; empty when none can be had.
[[nodiscard]] std::string UserRuntimeFolder();

// Makes the folder with mode 0700 (and missing parents with 0700); an existing
// one must be a real folder of this user (no symbolic link) and is set to
// 0700. False otherwise.
[[nodiscard]] bool MakePrivateFolder(const std::string& folder);

}  // namespace v7::platform
