#pragma once
// Replacing a file without a moment in which it is broken: the new content
// goes into a temporary file in the same folder, is flushed to the disk and
// renamed over the old file. A crash or a full disk leaves either the old file
// or the new one, and never a temporary file once the writer is gone.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace v7::platform {

// A file written under a temporary name beside the file it is to become. The
// temporary goes when the object does, unless it was put in place or kept.
// Every step returns false with errno set (and ErrorNumber() giving it) when
// the system refuses it.
class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file from `pattern`, a path whose name holds
    // "XXXXXX" followed by the last `suffixLength` characters (mkostemps).
    [[nodiscard]] bool Create(const std::string& pattern, int suffixLength = 0);

    int Fd() const { return m_fd; }
    const std::string& TemporaryPath() const { return m_temporary; }
    int ErrorNumber() const { return m_error; }

    // Writes all of `bytes`, retrying interrupted and short writes.
    [[nodiscard]] bool Write(std::string_view bytes);
    [[nodiscard]] bool SetMode(mode_t mode);
    // fsync, or fdatasync where the file's times and mode need not reach the disk.
    [[nodiscard]] bool Flush(bool dataOnly = false);
    [[nodiscard]] bool Close();

    // Closes the file and renames it over `target`, then flushes the folder.
    [[nodiscard]] bool Replace(const std::string& target);
    // Closes the file and gives it the name `target` only while nothing is
    // there: a file that appeared meanwhile stays and this fails with EEXIST.
    [[nodiscard]] bool PlaceNew(const std::string& target);
    // Closes the file and keeps it under its temporary name; that name, or
    // empty when the close fails.
    [[nodiscard]] std::string Keep();

private:
    bool Fail();

    int m_fd = -1;
    std::string m_temporary;
    int m_error = 0;
};

// The mode bits (07777) of the regular file at `path` itself, not of one a
// link points to; nothing when there is none.
std::optional<mode_t> RegularFileMode(const std::string& path);

// Flushes a folder's entries (a rename in it) to the disk; best effort.
void SyncFolder(const std::string& folder);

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
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                         FilePrivacy privacy, std::string* error = nullptr);

}  // namespace v7::platform
