// Zip archives through libzip: the containers of recordings, read into a folder and
// written back from one.
//
// Reading is forgiving where the data itself is whole (a wrong CRC is no error once
// every declared byte arrived) and strict where the archive could reach outside the
// folder it is unpacked into: an entry name that is absolute, carries a drive letter
// or climbs with "..", and a symbolic-link entry, are refused, and no link is ever
// made from archive data. An entry that inflates past its declared size is cut off
// there and fails.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct zip;

namespace v7::platform {

struct ZipEntryInfo {
    std::string strName;      // as stored, UTF-8; a folder's ends with "/"
    std::uint64_t nSize = 0;  // the uncompressed size the archive declares
    bool bDirectory = false;
    bool bSymlink = false;  // a Unix symbolic link; its data would be the link's target
};

// How an entry is looked up or unpacked: by its whole name (with its folders) or by
// the file name alone.
enum class ZipPathMode { WholePath, FileNameOnly };

// The part of an entry name after its last "/" or "\".
std::string ZipEntryFileName(const std::string& name);

class ZipArchive {
public:
    // Bytes of an entry as they are inflated; false stops the read.
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    // The share written so far while Commit writes a new archive, 0 to 1, and 1 once
    // it is complete.
    using Progress = std::function<void(double fraction)>;

    // The buffer entries are copied through.
    static constexpr std::size_t kBufferSize = 65536;

    ZipArchive() = default;
    ~ZipArchive();  // closes without writing anything
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // True when the file ends with an end-of-central-directory record, or begins with a
    // local entry header (a zip archive, perhaps damaged: opening it tells).
    static bool IsZipArchive(const std::string& path);

    // Opens an existing archive read-only, without the consistency checks.
    [[nodiscard]] bool OpenReadOnly(const std::string& path);
    // Starts a new archive at a path where no file exists yet; nothing is on disk
    // before Commit.
    [[nodiscard]] bool Create(const std::string& path);
    bool IsOpen() const { return m_pZip != nullptr; }
    // Closes; an archive being created is dropped.
    void Close();
    // Writes a created archive completely (libzip writes a temporary file beside it and
    // renames it into place) and closes it; false leaves nothing at the path.
    [[nodiscard]] bool Commit();

    std::uint64_t GetCount() const;
    [[nodiscard]] bool GetEntry(std::uint64_t index, ZipEntryInfo& info) const;
    // The first file entry (folders are skipped) whose name, or file name alone,
    // equals name exactly.
    std::optional<std::uint64_t> FindEntry(const std::string& name, ZipPathMode mode) const;

    // Hands the entry's bytes to sink, at most its declared size: more data fails the
    // read after the declared bytes, less fails it too. A CRC mismatch that libzip
    // reports after every declared byte arrived is no failure.
    [[nodiscard]] bool ReadEntry(std::uint64_t index, const Sink& sink);
    // Unpacks a file entry into folder (which must exist), with the entry's folders
    // (made as needed) or under its file name alone, replacing a file of that name.
    // Refuses folder and link entries and names ConfinedRelativePath refuses, and checks
    // the target's folder after making it canonical; a failed entry leaves no file.
    [[nodiscard]] bool ExtractEntry(std::uint64_t index, const std::string& folder,
                                    ZipPathMode mode);

    // Adds a file stored without compression; the file is read at Commit.
    [[nodiscard]] bool AddStoredFile(const std::string& entryName, const std::string& path);
    // Adds every regular file of folder and of its sub-folders, stored, and a folder
    // entry for each sub-folder, named relative to folder with "/"; in name order.
    // Links and other special files are left out, never followed.
    [[nodiscard]] bool AddFolder(const std::string& folder);
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // A flag (not owned) that another thread may set: reading an entry stops with a
    // failure at the next buffer once it is set.
    void SetStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }

    // Why the last call failed.
    const std::string& GetLastError() const { return m_strError; }

private:
    bool Fail(std::string text);
    static void OnProgress(zip* archive, double fraction, void* self);

    zip* m_pZip = nullptr;
    bool m_bWriting = false;
    std::string m_strPath;
    Progress m_progress;
    const std::atomic<bool>* m_pStop = nullptr;
    std::string m_strError;
};

}  // namespace v7::platform
