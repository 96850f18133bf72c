#pragma once
// Replacing a settings file without a moment in which it is broken: the new
// content goes into a temporary file in the same folder, is flushed to the
// disk and renamed over the old file. A crash or a full disk leaves either the
// old file or the new one.

#include <string>
#include <string_view>

// Who may read the file that a save leaves behind.
enum class FilePrivacy {
    kKeepMode,       // the old file's mode; a new file gets 0644
    kOwnerOnly,      // 0600: the file holds scrambled passwords
    kOwnerAndGroup,  // the old mode without any right for others, at least 0600; new: 0640
};

// False when the temporary file cannot be created, written, flushed or renamed,
// and when the old file is read-only (no write right for its owner, or none for
// this process): its owner made it so, and replacing it would undo that. The
// old file is then untouched, no temporary file stays behind and `error` says
// why. A path that is a symbolic link replaces the file the link points to.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       FilePrivacy privacy, std::string* error = nullptr);

// The same for a file that must be the path's own: a symbolic link at the path
// is replaced by the new file, and whatever it pointed to stays untouched.
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, FilePrivacy privacy,
                                         std::string* error = nullptr);
