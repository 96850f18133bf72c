// The road to a local folder: the course information goes into info.xml (its previous
// text kept in infobak.xml for as long as the publication runs) and the local publisher
// writes the page, the player template and the recording files beside it.
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "document/pl7_info_profile.h"
#include "platform/core/log.h"
#include "publishing/network_publishing.h"
#include "publishing/publishing_helper.h"
#include "util/player_helpers.h"

namespace player {

namespace {

constexpr int kLocalOptionsConfirmed = 5103;
constexpr char kBackupName[] = "infobak.xml";
constexpr char kInfoName[] = "info.xml";

namespace fs = std::filesystem;

fs::path PathOf(const wxString& text) { return fs::path(std::string(text.utf8_str())); }

// Copies from to a name beside to, then puts it in to's place: to is whole either way.
bool CopyReplacing(const fs::path& from, const fs::path& to) {
    const fs::path beside = to.string() + ".part";
    std::error_code error;
    fs::remove(beside, error);
    if (!fs::copy_file(from, beside, fs::copy_options::overwrite_existing, error)) return false;
    ::chmod(beside.c_str(), 0600);
    fs::rename(beside, to, error);
    if (error) {
        fs::remove(beside, error);
        return false;
    }
    return true;
}

}  // namespace

bool DialogPublishingPrompts::ChooseSaveFile(wxString& folder, wxString& fileName) {
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxGetTranslation("Save"),
                        wxString(), wxString(), "htm files (*.htm)|*.htm|All files (*.*)|*.*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return false;
    // The file the user named, typed with its folders or picked: the dialog's current
    // folder is not always the folder of that file.
    const wxFileName chosen(dialog.GetPath());
    folder = chosen.GetPath();
    fileName = chosen.GetFullName();
    return !folder.empty() && !fileName.empty();
}

void NetworkPublishing::RestoreInfoBackup(const wxString& workDir) {
    const fs::path folder = PathOf(workDir);
    const fs::path backup = folder / kBackupName;
    const fs::path info = folder / kInfoName;
    std::error_code error;
    if (!fs::is_regular_file(backup, error)) {
        PutNotesBack();
        return;
    }
    const bool restored = CopyReplacing(backup, info);
    fs::remove(backup, error);
    if (restored && GetDocument().Load(wxString::FromUTF8(info.string()))) {
        // The document is the file again, its notes with it.
        m_strippedNotes.clear();
        m_strippedNotesInOrder.clear();
        return;
    }
    V7_LOG_ERROR("publishing", "info.xml not restored from its backup");
    PutNotesBack();
}

int NetworkPublishing::PublisthToLocalDisk() {
    wxString folder, fileName;
    if (!m_pPrompts || !m_pPrompts->ChooseSaveFile(folder, fileName)) return kPublishStopped;
    m_lumoraConfig.Reset();
    m_publishInfo = PublishInfo();
    m_strippedNotes.clear();
    m_strippedNotesInOrder.clear();
    if (!GetDocument().IsLoaded()) {
        m_strFailure = wxGetTranslation("No recording is open.");
        return kPublishFailed;
    }

    PublishingHelper helper(m_strConfigDir);
    LoadPublishInfo(m_publishInfo);
    if (helper.OpenGeneralIni()) {
        helper.OpenServerIni();
        helper.FillPublishInfo(m_publishInfo);
    }
    if (!m_pLocal) {
        V7_LOG_ERROR("publishing", "no local publisher");
        m_strFailure = wxGetTranslation("The player has no local publisher.");
        return kPublishFailed;
    }
    m_snapshotInfo = m_publishInfo;
    std::vector<LocalPlaybackEntry> items;
    if (m_pLocal->RunOptions(m_pParent, m_publishInfo, items) != kLocalOptionsConfirmed)
        return kPublishStopped;

    const wxString workDir = GetDocument().GetWorkDir();
    const fs::path backup = PathOf(workDir) / kBackupName;
    if (workDir.empty() || !CopyReplacing(PathOf(workDir) / kInfoName, backup)) {
        ShowMessage(kPlayerError, wxGetTranslation("Copy file failure."));
        m_strFailure =
            wxString::Format(wxGetTranslation("The recording's info.xml cannot be copied to %s."),
                             wxString::FromUTF8(backup.string()));
        return kPublishFailed;
    }
    if (!WriteCourseInfo()) {
        m_strFailure = wxGetTranslation(
            "The course information cannot be written into the recording's info.xml.");
        RestoreInfoBackup(workDir);
        return kPublishFailed;
    }
    if (!m_publishInfo.logoFile.empty()) {
        if (!wxFileName::FileExists(m_publishInfo.logoFile)) {
            ShowMessage(kPlayerError,
                        wxString::Format(wxGetTranslation("The file %s does not exist!"),
                                         m_publishInfo.logoFile));
            RestoreInfoBackup(workDir);
            return kPublishFailed;
        }
        if (!CopyLogoIntoWorkFolder(workDir)) {
            RestoreInfoBackup(workDir);
            return kPublishFailed;
        }
    }
    int published = 0;
    {
        const auto busy = Busy(wxGetTranslation("Publishing files to local..."));
        published = m_pLocal->PublishLocal(items, folder, fileName);
    }
    if (published != 1) {
        m_strFailure = m_pLocal->GetFailure();
        RestoreInfoBackup(workDir);
        return kPublishFailed;
    }
    std::error_code error;
    fs::remove(backup, error);
    PutNotesBack();
    helper.SetPublishMP3Local(m_publishInfo.publishMp3Local);
    helper.SetPublishNotes(m_publishInfo.publishNotes);
    if (helper.HasGeneralIni() && !helper.SaveGeneralIni())
        V7_LOG_ERROR("publishing", "general.ini not saved after a local publication");
    return kPublishDone;
}

}  // namespace player
