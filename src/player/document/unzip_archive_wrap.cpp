#include "document/unzip_archive_wrap.h"

#include <wx/clntdata.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <limits>
#include <optional>
#include <string>

#include "document/player_events.h"
#include "document/work_dir.h"

namespace player {

using v7::platform::ZipArchive;
using v7::platform::ZipEntryInfo;
using v7::platform::ZipPathMode;

namespace {

UnzipArchiveWrap::FreeSpaceProbe& DefaultFreeSpaceProbe() {
    static UnzipArchiveWrap::FreeSpaceProbe probe;
    return probe;
}

}  // namespace

void UnzipArchiveWrap::SetDefaultFreeSpaceProbe(FreeSpaceProbe probe) {
    DefaultFreeSpaceProbe() = std::move(probe);
}

UnzipArchiveWrap::UnzipArchiveWrap(const wxString& archivePath, wxEvtHandler* eventTarget)
    : m_strArchivePath(archivePath), m_pEventTarget(eventTarget) {}

bool UnzipArchiveWrap::IsZipArchive() const {
    return ZipArchive::IsZipArchive(std::string(m_strArchivePath.utf8_str()));
}

bool UnzipArchiveWrap::Open() {
    return m_archive.OpenReadOnly(std::string(m_strArchivePath.utf8_str()));
}

bool UnzipArchiveWrap::ExtractNamedFile(const wxString& name) {
    if (!IsZipArchive() || !Open()) return false;
    const std::optional<std::uint64_t> index =
        m_archive.FindEntry(std::string(name.utf8_str()), ZipPathMode::FileNameOnly);
    if (!index) return false;
    wxString folder;
    if (!PrepareWorkDir(folder)) return false;
    return m_archive.ExtractEntry(*index, std::string(folder.utf8_str()),
                                  ZipPathMode::FileNameOnly);
}

bool UnzipArchiveWrap::ExtractAllFiles(const wxString& skipName) {
    if (!IsZipArchive()) {
        PostError(_("Unrecognized file Format!"));
        return false;
    }
    if (!Open()) {
        PostError(_("cannot open file!"));
        return false;
    }
    wxString folder;
    if (!PrepareWorkDir(folder)) {
        PostError(_("Can't create temporary directory!"));
        return false;
    }
    if (!HasEnoughSpace(folder)) {
        PostError(m_strNoSpaceText.empty() ? _("Not enough free disk space to open the file!")
                                           : m_strNoSpaceText);
        return false;
    }
    const std::optional<std::uint64_t> skip =
        m_archive.FindEntry(std::string(skipName.utf8_str()), ZipPathMode::FileNameOnly);
    const std::string target(folder.utf8_str());
    const std::uint64_t count = m_archive.GetCount();
    ZipEntryInfo entry;
    for (std::uint64_t index = 0; index < count; ++index) {
        if (IsStopped()) return false;
        if (!m_archive.GetEntry(index, entry) || entry.bDirectory || (skip && index == *skip))
            continue;
        if (!m_archive.ExtractEntry(index, target, ZipPathMode::WholePath)) {
            if (IsStopped()) return false;
            const wxString format = m_strExtractFailedFormat.empty()
                                        ? wxString("Can not extract file : %s")
                                        : m_strExtractFailedFormat;
            PostError(wxString::Format(
                format, wxString::FromUTF8(v7::platform::ZipEntryFileName(entry.strName))));
            return false;
        }
        if (IsStopped()) return false;
        PostProgress(index, count);
    }
    if (IsStopped()) return false;
    PostProgress(100, 100);
    return true;
}

bool UnzipArchiveWrap::PrepareWorkDir(wxString& folder) {
    if (m_strWorkDir.empty() && !CreateNewWorkDir(m_strWorkDir)) return false;
    wxFileName name;
    name.SetPath(m_strWorkDir);
    m_strWorkDir = name.GetPath(wxPATH_GET_VOLUME);
    if (!MakePrivateFolder(m_strWorkDir)) return false;
    folder = m_strWorkDir;
    return true;
}

std::uint64_t UnzipArchiveWrap::DiskFreeSpace(const wxString& folder) {
    wxDiskspaceSize_t total = 0;
    wxDiskspaceSize_t free = 0;
    if (!wxGetDiskSpace(folder, &total, &free) || free < 0) return 0;
    return static_cast<std::uint64_t>(free.GetValue());
}

bool UnzipArchiveWrap::HasEnoughSpace(const wxString& folder) {
    const FreeSpaceProbe& probe = m_freeSpace ? m_freeSpace : DefaultFreeSpaceProbe();
    const std::uint64_t free = probe ? probe(folder) : DiskFreeSpace(folder);
    if (!m_archive.IsOpen()) return true;
    std::uint64_t required = 0;
    const std::uint64_t count = m_archive.GetCount();
    ZipEntryInfo entry;
    for (std::uint64_t index = 0; index < count; ++index) {
        if (!m_archive.GetEntry(index, entry) || entry.bDirectory) continue;
        // Sizes from the archive: a sum past 64 bits stays at the largest value.
        required = entry.nSize > std::numeric_limits<std::uint64_t>::max() - required
                       ? std::numeric_limits<std::uint64_t>::max()
                       : required + entry.nSize;
    }
    return free >= required;
}

void UnzipArchiveWrap::PostProgress(std::uint64_t done, std::uint64_t total) {
    if (!m_pEventTarget) return;
    const int percent =
        total == 0 ? 100
                   : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100);
    QueueCommandEvent(
        m_pEventTarget, kExtractProgressEventId, percent, wxString(),
        m_bReportsFolder ? new wxStringClientData(wxString(m_strWorkDir.wc_str())) : nullptr);
}

void UnzipArchiveWrap::PostError(const wxString& text) {
    QueueCommandEvent(m_pEventTarget, kExtractProgressEventId, -1, text);
}

}  // namespace player
