#include "app/chapter_merge_extract.h"

#include <wx/intl.h>

#include "app/chapter_dialog.h"
#include "document/work_dir.h"

UnzipArchive::UnzipArchive(ChapterDialog* owner, const wxString& zyphPath,
                           const wxString& targetFolder)
    : m_pOwner(owner),
      m_strZyphPath(zyphPath.wc_str()),
      m_strTargetFolder(targetFolder.wc_str()),
      m_unpacker(m_strZyphPath, owner) {
    // The dialog knows its folder, and events still queued when it goes own nothing.
    m_unpacker.SetReportsFolder(false);
    m_unpacker.SetFailureTexts(_("No enough disk space to process the file!"),
                               _("Can not extract file : %s"));
}

bool UnzipArchive::PrepareTargetFolder(wxString& folder) {
    if (m_strTargetFolder.empty() && m_pOwner) m_strTargetFolder = m_pOwner->GetMergeWorkDir();
    m_unpacker.SetWorkDir(m_strTargetFolder);
    // A new work folder (0700, under a name nothing had) when there is none yet.
    if (!m_unpacker.PrepareWorkDir(folder)) return false;
    m_strTargetFolder = folder;
    return true;
}

bool UnzipArchive::ExtractOne(const wxString& name) {
    // The folder is made only once the archive and its entry are there.
    if (m_strTargetFolder.empty() && m_pOwner) m_strTargetFolder = m_pOwner->GetMergeWorkDir();
    m_unpacker.SetWorkDir(m_strTargetFolder);
    const bool extracted = m_unpacker.ExtractNamedFile(name);
    m_strTargetFolder = m_unpacker.GetWorkDir();
    if (m_pOwner && !m_strTargetFolder.empty()) m_pOwner->SetMergeWorkDir(m_strTargetFolder);
    return extracted;
}

bool UnzipArchive::ExtractAllExcept(const wxString& name) {
    // The folder given at construction: the dialog is not read from this thread.
    m_unpacker.SetWorkDir(m_strTargetFolder);
    return m_unpacker.ExtractAllFiles(name);
}

ExtractZyphFilesThread::ExtractZyphFilesThread(ChapterDialog* owner, const wxString& zyphPath,
                                               const wxString& skipName,
                                               const wxString& targetFolder)
    : wxThread(wxTHREAD_JOINABLE),
      m_pOwner(owner),
      m_strZyphPath(zyphPath.wc_str()),
      m_strSkipName(skipName.wc_str()),
      m_strTargetFolder(targetFolder.wc_str()) {}

wxThread::ExitCode ExtractZyphFilesThread::Entry() {
    if (!m_strZyphPath.empty()) {
        UnzipArchive archive(m_pOwner, m_strZyphPath, m_strTargetFolder);
        archive.SetStopFlag(&m_bStop);
        // The first error reaches the owner as an event, and the owner tells it.
        (void)archive.ExtractAllExcept(m_strSkipName);
    }
    return nullptr;
}
