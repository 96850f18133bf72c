#include "document/zyph_packer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "document/player_events.h"
#include "document/random_string_helper.h"
#include "document/work_dir.h"
#include "platform/files/zip_archive.h"

namespace player {

namespace {

// Percentages from here on are shown as done: what remains is the archive's directory.
constexpr int kShownAsDone = 98;

void SetError(wxString* error, const wxString& text) {
    if (error) *error = text;
}

// Flushes a file, or a folder's entries, to the disk.
bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool bSynced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && bSynced;
}

}  // namespace

void ZipZyphCallback::SetTarget(wxEvtHandler* window, int eventId) {
    m_pTarget = window;
    m_nEventId = eventId;
}

bool ZipZyphCallback::Callback(double fraction) {
    if (!m_pTarget) return true;
    int percent = static_cast<int>(fraction * 100);
    if (percent >= kShownAsDone) percent = 100;
    QueueCommandEvent(m_pTarget, m_nEventId, percent);
    return true;
}

bool ZipFolder(const wxString& sourceFolder, const wxString& targetPath, ZipZyphCallback* callback,
               wxString* error) {
    v7::platform::ZipArchive archive;
    if (callback)
        archive.SetProgress([callback](double fraction) { callback->Callback(fraction); });
    if (!archive.Create(std::string(targetPath.utf8_str())) ||
        !archive.AddFolder(std::string(sourceFolder.utf8_str())) || !archive.Commit()) {
        SetError(error, wxString::FromUTF8(archive.GetLastError()));
        return false;
    }
    return true;
}

bool SaveZyphContainer(const wxString& sourceFolder, const wxString& targetPath,
                       ZipZyphCallback* callback, wxString* error) {
    if (!wxFileName::DirExists(sourceFolder)) {
        SetError(error, sourceFolder + ": the work folder does not exist");
        return false;
    }
    wxString beside;
    for (int attempt = 0; attempt < kFreshNameAttempts && beside.empty(); ++attempt) {
        const wxString name =
            targetPath + "." +
            CRandomStringHelper::GetInstance()->GetRandomString(kRandomNameLength);
        struct stat status;
        if (::lstat(name.utf8_str(), &status) != 0 && errno == ENOENT) beside = name;
    }
    if (beside.empty()) {
        SetError(error, targetPath + ": no free name beside it");
        return false;
    }
    const std::string newPath(beside.utf8_str());
    const std::string target(targetPath.utf8_str());
    if (!ZipFolder(sourceFolder, beside, callback, error)) {
        ::unlink(newPath.c_str());
        return false;
    }
    const std::string folder(wxFileName(targetPath).GetPath().utf8_str());
    if (!SyncPath(newPath, O_RDONLY) || ::rename(newPath.c_str(), target.c_str()) != 0) {
        SetError(error, targetPath + ": " + wxString::FromUTF8(std::strerror(errno)));
        ::unlink(newPath.c_str());
        return false;
    }
    // The new name in the folder on disk too; the container itself is complete either way.
    SyncPath(folder.empty() ? std::string(".") : folder, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace player
