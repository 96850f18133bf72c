#include "update_thread.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/files/atomic_file.h"
#include "patch_trust.h"
#include "platform/files/digest_copy.h"
#include "platform/core/log.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Removes the temporary copies ("." + name + "." and six characters) that a
// killed run left beside the target.
void RemoveLeftoverCopies(const std::string& folder, const std::string& name) {
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    const std::string prefix = "." + name + ".";
    while (const dirent* entry = ::readdir(entries)) {
        const std::string found = entry->d_name;
        if (found.size() == prefix.size() + 6 && found.compare(0, prefix.size(), prefix) == 0) {
            if (::unlinkat(::dirfd(entries), entry->d_name, 0) != 0)
                V7_LOG_WARN("updater", "cannot remove the leftover copy %s/%s: %s", folder.c_str(),
                            entry->d_name, std::strerror(errno));
        }
    }
    ::closedir(entries);
}

// A run that ended between its two renames left the old file only as the
// backup: it goes back. Beside an installed file (old or new, always whole)
// the backup is a leftover and goes.
void SettleBackup(const std::string& target) {
    const std::string backup = target + "_";
    if (!Exists(backup)) return;
    if (!Exists(target)) {
        if (::rename(backup.c_str(), target.c_str()) != 0)
            V7_LOG_ERROR("updater", "cannot put %s back from its backup: %s", target.c_str(),
                         std::strerror(errno));
    } else if (::unlink(backup.c_str()) != 0) {
        V7_LOG_WARN("updater", "cannot remove the backup %s: %s", backup.c_str(),
                    std::strerror(errno));
    }
}

bool MakeFolders(const std::string& base, const std::vector<std::string>& folders) {
    std::string path = base;
    for (const std::string& folder : folders) {
        path += "/" + folder;
        if (::mkdir(path.c_str(), 0755) == 0) {
            // The installation's folders are everyone's to read, whatever the process's mask.
            if (::chmod(path.c_str(), 0755) != 0)
                V7_LOG_WARN("updater", "cannot open %s to everyone: %s", path.c_str(),
                            std::strerror(errno));
        } else if (errno != EEXIST) {
            return false;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    return true;
}

// Copies `from` into `to` (only reads it when `to` is -1), hashing what it
// copies, and checks the copy against the manifest: what is installed is what
// was checked, even when the source changes meanwhile.
bool CopyChecked(int from, int to, const PatchFile& file, std::string& reason) {
    v7::platform::DigestCopy copy;
    // More than the manifest announces is wrong already; nothing more is written.
    if (!v7::platform::CopyWithDigest(from, to, file.nSize, copy)) {
        reason = copy.bTooLarge ? "larger than the manifest size" : copy.strError;
        return false;
    }
    if (copy.nBytes != file.nSize) {
        reason = "size differs from the manifest";
        return false;
    }
    if (!file.strSha256.empty() && copy.strSha256 != file.strSha256) {
        reason = "SHA-256 differs from the manifest";
        return false;
    }
    if (to >= 0 && ::fsync(to) != 0) {
        reason = std::string("flush: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// The installed file's own mode, never one seen through a link and never with
// setuid, setgid or sticky bits; a new file (or one that replaces a link)
// gets the mode of its kind: programs and libraries 0755, as the linker makes
// them, data 0644.
mode_t ModeFor(const std::string& target, const PatchFile& file) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 0777;
    return IsProgramOrLibrary(file) ? 0755 : 0644;
}

}  // namespace

bool IsOwnExecutable(const std::string& programDir, const PatchFile& file,
                     const std::string& ownExecutable) {
    const std::string target = PatchTargetPath(programDir, file);
    if (target.empty() || ownExecutable.empty()) return false;
    char folder[PATH_MAX];
    if (::realpath(FolderOf(target).c_str(), folder) == nullptr) return false;
    char own[PATH_MAX];
    const std::string ownPath =
        ::realpath(ownExecutable.c_str(), own) != nullptr ? std::string(own) : ownExecutable;
    // The folder exactly; the name in any case, as the manifests have always
    // named it ("Updater.exe" for "updater.exe").
    const size_t slash = ownPath.rfind('/');
    return slash != std::string::npos && ownPath.compare(0, slash, folder) == 0 &&
           std::strlen(folder) == slash &&
           ::strcasecmp(ownPath.c_str() + slash + 1, file.strName.c_str()) == 0;
}

void SettleInterruptedInstalls(const std::vector<PatchFile>& all, const std::string& programDir) {
    for (const PatchFile& file : all) {
        const std::string target = PatchTargetPath(programDir, file);
        if (target.empty()) continue;
        SettleBackup(target);
        RemoveLeftoverCopies(FolderOf(target), file.strName);
    }
}

void RemoveUnneededDownloads(const std::vector<PatchFile>& all,
                             const std::vector<PatchFile>& selected, const std::string& patchDir) {
    std::set<std::string> needed;
    for (const PatchFile& file : selected) needed.insert(PatchRelativePath(file));
    for (const PatchFile& file : all) {
        const std::string relative = PatchRelativePath(file);
        if (relative.empty() || needed.count(relative) != 0) continue;
        const std::string download = PatchTargetPath(patchDir, file);
        if (download.empty() || ::unlink(download.c_str()) != 0) continue;
        // Folders the download left empty go too, up to the patch folder.
        std::string folder = FolderOf(download);
        while (folder.size() > patchDir.size() && ::rmdir(folder.c_str()) == 0)
            folder = FolderOf(folder);
    }
}

bool CheckPatchSource(const std::string& patchDir, const PatchFile& file, std::string& reason) {
    const std::string source = PatchTargetPath(patchDir, file);
    if (source.empty()) {
        reason = file.IsRefused() ? file.strRefusal : "not a name of a file";
        return false;
    }
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0) {
        reason = "no downloaded file";
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(from, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) reason = "the download is not a file";
    ok = ok && CopyChecked(from, -1, file, reason);
    ::close(from);
    return ok;
}

bool InstallPatchFile(const std::string& programDir, const std::string& patchDir,
                      const PatchFile& file, std::string& reason) {
    const std::string target = PatchTargetPath(programDir, file);
    const std::string source = PatchTargetPath(patchDir, file);
    if (target.empty() || source.empty()) {
        reason = file.IsRefused() ? file.strRefusal : "not a name of a file";
        return false;
    }
    if (!MakeFolders(programDir, file.folders)) {
        reason = "cannot create the folders";
        return false;
    }
    const std::string backup = target + "_";
    SettleBackup(target);

    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (from < 0) {
        reason = "no downloaded file";
        return false;
    }
    struct stat sourceInfo {};
    if (::fstat(from, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
        ::close(from);
        reason = "the download is not a file";
        return false;
    }
    RemoveLeftoverCopies(FolderOf(target), file.strName);
    v7::platform::CAtomicFile to;
    if (!to.Create(FolderOf(target) + "/." + file.strName + ".XXXXXX")) {
        ::close(from);
        reason = std::string("cannot write beside the target: ") + std::strerror(to.ErrorNumber());
        return false;
    }
    bool ok = CopyChecked(from, to.Fd(), file, reason);
    ::close(from);
    if (ok && !to.SetMode(ModeFor(target, file))) {
        reason = "cannot set the mode";
        ok = false;
    }
    if (ok && file.lastModification.bValid) {
        // Linux keeps no creation time that a program may set: access and
        // modification take the manifest's instant.
        struct timespec times[2];
        times[0].tv_sec = static_cast<time_t>(file.lastModification.nMillis / 1000);
        times[0].tv_nsec = static_cast<long>(file.lastModification.nMillis % 1000) * 1000000L;
        times[1] = times[0];
        if (::futimens(to.Fd(), times) != 0) {
            reason = "cannot set the times";
            ok = false;
        }
    }
    if (ok && !to.Close()) {
        reason = "cannot close the new file";
        ok = false;
    }
    if (!ok) return false;

    const bool hadTarget = Exists(target);
    if (hadTarget && ::rename(target.c_str(), backup.c_str()) != 0) {
        reason = std::string("cannot move the installed file aside: ") + std::strerror(errno);
        return false;
    }
    if (!to.Replace(target)) {
        reason =
            std::string("cannot put the new file in place: ") + std::strerror(to.ErrorNumber());
        // The installed file goes back; should that fail too, the next run tries again,
        // and the log says why it is missing meanwhile.
        if (hadTarget) SettleBackup(target);
        return false;
    }
    if (hadTarget) SettleBackup(target);
    return true;
}

CUpdateThread::CUpdateThread(std::vector<PatchFile> files, UpdateThreadSettings settings,
                             EventSink sink)
    : m_files(std::move(files)), m_settings(std::move(settings)), m_fnSink(std::move(sink)) {}

CUpdateThread::~CUpdateThread() { Join(); }

void CUpdateThread::Entry() {
    auto send = [this](int number, const std::string& text, int result) {
        if (m_fnSink) m_fnSink(number, text, result);
    };
    for (size_t i = 0; i < m_files.size(); ++i) {
        const int row = static_cast<int>(i);
        const PatchFile& file = m_files[i];
        if (IsOwnExecutable(m_settings.strProgramDir, file, m_settings.strOwnExecutable)) {
            // Left in the patch folder for patchrunner, which gets it only
            // once it is checked like every other file, and only with the
            // list's digest: patchrunner copies nothing else.
            std::string reason = "the list gives no SHA-256 for it";
            const bool checked =
                !file.strSha256.empty() && CheckPatchSource(m_settings.strPatchDir, file, reason);
            if (checked) {
                m_bOwnFile = true;
                m_nOwnFileRow = row;
            } else {
                V7_LOG_ERROR("updater", "%s not handed on: %s", file.strName.c_str(),
                             reason.c_str());
            }
            send(row, std::string(), checked ? 1 : 0);
            continue;
        }
        const std::string target = PatchTargetPath(m_settings.strProgramDir, file);
        std::string reason;
        const bool installed =
            InstallPatchFile(m_settings.strProgramDir, m_settings.strPatchDir, file, reason);
        if (installed) {
            const std::string source = PatchTargetPath(m_settings.strPatchDir, file);
            // Installed all the same; a download left behind is only checked again next time.
            if (::unlink(source.c_str()) != 0)
                V7_LOG_WARN("updater", "cannot remove the installed download %s: %s",
                            source.c_str(), std::strerror(errno));
            // Only a checked install is registered again.
            if (file.bComponent) send(kUpdateEventRegister, target, 0);
        } else {
            V7_LOG_ERROR("updater", "%s not installed: %s", file.strName.c_str(), reason.c_str());
        }
        send(row, target, installed ? 1 : 0);
    }
    send(kUpdateEventEnd, std::string(), 0);
}
