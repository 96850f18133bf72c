#pragma once
// The unpacking of a recording that the chapter dialog merges: UnzipArchive takes
// info.xml out at once and the rest on ExtractZyphFilesThread, both through the
// opening's unpacker (every entry confined to the work folder, the free-space check,
// 11001 progress events), with the merge's own failure texts and the dialog as the
// receiver of the events.

#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>

#include "document/unzip_archive_wrap.h"

class ChapterDialog;

class UnzipArchive {
public:
    // Reports go to the dialog (none without one); targetFolder is the work folder to
    // unpack into, or empty for the dialog's merge work folder (a new one when the
    // dialog has none yet, which the dialog then keeps).
    UnzipArchive(ChapterDialog* owner, const wxString& zyphPath,
                 const wxString& targetFolder = wxString());
    virtual ~UnzipArchive() = default;
    UnzipArchive(const UnzipArchive&) = delete;
    UnzipArchive& operator=(const UnzipArchive&) = delete;

    // The entry of that file name alone into the work folder; GUI thread.
    bool ExtractOne(const wxString& name);
    // Every other file entry with its folders; the progress and the first error as
    // events. Any thread, with the target folder given at construction.
    bool ExtractAllExcept(const wxString& name);
    // The target folder (the dialog's merge work folder when none was given; GUI thread
    // then), made when missing; false when it cannot be.
    bool PrepareTargetFolder(wxString& folder);
    bool HasFreeSpace(const wxString& folder) { return m_unpacker.HasEnoughSpace(folder); }
    void ReportProgress(std::uint64_t done, std::uint64_t total) {
        m_unpacker.PostProgress(done, total);
    }
    void PostError(const wxString& text) { m_unpacker.PostError(text); }
    void SetStopFlag(const std::atomic<bool>* stop) { m_unpacker.SetStopFlag(stop); }
    const wxString& GetTargetFolder() const { return m_strTargetFolder; }

private:
    ChapterDialog* m_pOwner;
    wxString m_strZyphPath;
    wxString m_strTargetFolder;
    player::UnzipArchiveWrap m_unpacker;
};

// Joinable: the dialog stops it (between entries and inside an entry's copy) and joins
// it before it goes, so that no event reaches a dialog that has gone.
class ExtractZyphFilesThread : public wxThread {
public:
    ExtractZyphFilesThread(ChapterDialog* owner, const wxString& zyphPath, const wxString& skipName,
                           const wxString& targetFolder);
    void RequestStop() { m_bStop = true; }

protected:
    ExitCode Entry() override;

private:
    ChapterDialog* m_pOwner;
    wxString m_strZyphPath;
    wxString m_strSkipName;
    wxString m_strTargetFolder;
    std::atomic<bool> m_bStop{false};
};
