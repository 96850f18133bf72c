#pragma once
// Where the single-instance files of this user live: a folder only the user
// can enter, so that another user's process can neither see an instance's lock
// nor reach its socket: "pellinord7" in the user's private runtime folder
// (v7::platform::UserRuntimeFolder).

#include <string>

namespace v7::single_instance {

// The folder, created with mode 0700 when missing. Empty when there is none
// that this user owns alone: a folder (or symbolic link) in its place that
// belongs to another user, or that others may enter, is never used.
[[nodiscard]] std::string InstanceFolder();

// Whether `name` can name an instance: 1 to 64 letters, digits, '.', '_' or '-',
// not starting with '.'.
[[nodiscard]] bool IsInstanceName(const std::string& name);

// The lock file and the socket of an instance inside `folder`.
[[nodiscard]] std::string LockFileName(const std::string& name);
[[nodiscard]] std::string SocketPath(const std::string& folder, const std::string& name);

}  // namespace v7::single_instance
