// Unpacking a .zyph container into a work folder: info.xml first, alone, then every
// other file with its folders, each confined to the work folder, with the progress and
// the errors reported as command events 11001 to a window.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/files/zip_archive.h"

namespace player {

class UnzipArchiveWrap {
public:
    // The bytes available to the user on the disk of a folder; 0 when unknown.
    using FreeSpaceProbe = std::function<std::uint64_t(const wxString& folder)>;

    // Reports go to eventTarget (normally the main frame); none without one.
    explicit UnzipArchiveWrap(const wxString& archivePath, wxEvtHandler* eventTarget = nullptr);
    virtual ~UnzipArchiveWrap() = default;
    UnzipArchiveWrap(const UnzipArchiveWrap&) = delete;
    UnzipArchiveWrap& operator=(const UnzipArchiveWrap&) = delete;

    // Unpacks the first file entry whose file name (without its folders) is name into
    // the work folder (made when needed), under that name alone; false, without a
    // message, when the file is no zip archive, cannot be opened, has no such entry or
    // the entry cannot be unpacked. No work folder is made without the entry.
    bool ExtractNamedFile(const wxString& name);
    // Unpacks every other file entry with its folders, in the container's order,
    // after the free-space check; reports the percentage of entries before each one
    // done, then 100, or the first error, and stops there.
    bool ExtractAllFiles(const wxString& skipName);

    // The work folder: a new one (0700, under a name nothing had) when none was set,
    // otherwise the one set, made with its parents when missing. Normalised, without a
    // trailing "/".
    bool PrepareWorkDir(wxString& folder);
    // True when the free space of folder's disk is at least the uncompressed total of
    // every file entry (64-bit), or when no archive is open.
    bool HasEnoughSpace(const wxString& folder);
    const wxString& GetWorkDir() const { return m_strWorkDir; }
    void SetWorkDir(const wxString& folder) { m_strWorkDir = folder; }

    // An 11001 event with done / total as a percentage (truncated) and the work folder
    // (see SetReportsFolder).
    void PostProgress(std::uint64_t done, std::uint64_t total);
    // An 11001 event with -1 and text.
    void PostError(const wxString& text);

    // A flag (not owned) another thread may set to stop ExtractAllFiles between entries
    // and inside an entry's copy; a stopped unpacking reports nothing more and is false.
    void SetStopFlag(const std::atomic<bool>* stop) {
        m_pStop = stop;
        m_archive.SetStopFlag(stop);
    }
    bool IsStopped() const { return m_pStop && m_pStop->load(); }

    // The texts of the two failures whose wording differs between the callers: the
    // free-space refusal and the entry that cannot be unpacked (a format with one %s for
    // the entry's file name). Empty texts keep the opening's.
    void SetFailureTexts(const wxString& noSpace, const wxString& extractFailedFormat) {
        m_strNoSpaceText = noSpace;
        m_strExtractFailedFormat = extractFailedFormat;
    }

    // Whether the progress events carry the work folder (they do unless told otherwise);
    // a receiver that knows the folder and may go before its queued events are
    // delivered takes none, so that nothing queued for it owns memory.
    void SetReportsFolder(bool reports) { m_bReportsFolder = reports; }

    // Tests give the free space; the disk's is used otherwise.
    void SetFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }
    // The same for every unpacker without a probe of its own (those made by the opening
    // commands and their threads); an empty probe goes back to the disk's. Set it while
    // no unpacking runs.
    static void SetDefaultFreeSpaceProbe(FreeSpaceProbe probe);
    static std::uint64_t DiskFreeSpace(const wxString& folder);

private:
    bool IsZipArchive() const;
    bool Open();

    wxString m_strArchivePath;
    v7::platform::ZipArchive m_archive;
    wxString m_strWorkDir;
    wxEvtHandler* m_pEventTarget;
    FreeSpaceProbe m_freeSpace;
    const std::atomic<bool>* m_pStop = nullptr;
    bool m_bReportsFolder = true;
    wxString m_strNoSpaceText;
    wxString m_strExtractFailedFormat;
};

}  // namespace player
