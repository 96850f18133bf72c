/*
 * Prepares the settings files on disk and then loads them, in two passes that share one mode and
 * one set of locations. ProvisionProfile runs first: it makes folders, copies missing files from
 * templates and may switch the conference off in the mode. OpenSettingsFiles then takes that
 * changed mode and loads the configuration objects, stopping at the first failure with a message
 * to the user. A failed copy stays silent in the first pass, so the order of the two matters.
 */
#include "settings_provisioning.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/intl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config/conf_record_config.h"
#include "config/general_config.h"
#include "config/message_box.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "platform/files/atomic_file.h"
#include "platform/files/digest_copy.h"
#include "platform/core/log.h"
#include "v7_common/profile_dir.h"
#include "v7_common/program_dir.h"

namespace {

// The schedule folder of the program folder is the scheduling service's too;
// the profile's folders and files are the user's alone: they hold settings,
// scrambled passwords and session details.
constexpr mode_t kScheduleFolderMode = 0755;
constexpr mode_t kProfileFolderMode = 0700;
constexpr unsigned kPrivateFile = 0600;
// Owner may write, group may read, others get nothing.
constexpr unsigned kScheduleFile = 0640;

// Follows symbolic links, and any stat failure counts as absent: a dangling link or an unreadable
// parent folder gives false too.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Makes one level only, so a caller lists parents before children. With umask 077, mkdir alone
// would turn 0755 into 0700; the chmod brings back 0755.
void MakeFolder(const std::string& path, mode_t mode) {
    // An existing folder, or one that cannot be made, is left to the opening.
    // A new one gets its mode whatever the caller's umask.
    if (::mkdir(path.c_str(), mode) == 0 && ::chmod(path.c_str(), mode) != 0)
        V7_LOG_WARN("settings", "cannot give %s its mode: %s", path.c_str(), std::strerror(errno));
}

void ShowFileError(const char* prefix, const std::string& path) {
    // Only the prefix is looked up for translation, its trailing blank included; the path is
    // appended afterwards.
    const std::string text = std::string(wxGetTranslation(prefix).utf8_str()) + path;
    GetMessageBox().ShowMessage(text, "Message");
}

bool OpenFailed(const std::string& path) {
    ShowFileError("Can't open the configuration file ", path);
    return false;
}

bool ReadFailed(const std::string& path) {
    ShowFileError("Can't read the configuration file ", path);
    return false;
}

bool OpenAndLoad(CConfigBase& config, const std::string& path) {
    if (!config.Open(path)) return OpenFailed(path);
    if (!config.Load()) return ReadFailed(path);
    return true;
}

}  // namespace

SettingsLocations CurrentSettingsLocations() {
    return SettingsLocations{v7::common::GetProgramDir(), GetPellinord7ProfileDir()};
}

bool CopyFileIfMissing(const std::string& from, const std::string& to, unsigned mode) {
    // A cheap early exit; the placing at the end decides again.
    if (Exists(to)) return false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    // Checks the opened descriptor rather than the path, so the file checked is the file copied. A
    // folder can be opened for reading too and is turned away here.
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    v7::platform::CAtomicFile out;
    if (!out.Create(to + ".XXXXXX")) {
        ::close(in);
        return false;
    }
    // Content, mode and flush come before the name exists, so nobody sees the target with wrong
    // permissions or half its bytes. The first failing step skips the rest.
    bool ok = v7::platform::CopyBytes(in, out.Fd()) && out.SetMode(static_cast<mode_t>(mode)) &&
              out.Flush();
    ::close(in);
    // A file that appeared meanwhile stays.
    ok = ok && out.PlaceNew(to);
    return ok;
}

bool ProvisionProfile(SettingsMode& mode, bool headless, const SettingsLocations& where) {
    bool freshGeneral = false;
    // The schedule folder itself is not made here: without it, the subfolders and schedule.ini are
    // skipped.
    if (!mode.bConferenceOnly && Exists(where.ScheduleDir())) {
        for (const char* folder : {"autosave", "config", "images"}) {
            MakeFolder(where.ScheduleDir() + "/" + folder, kScheduleFolderMode);
        }
        CopyFileIfMissing(where.Template("schedule.ini"), where.ScheduleIni(), kScheduleFile);
    }
    // A run that is neither one-touch nor slide leaves the user's profile untouched and reports
    // false.
    if (!mode.bOneTouch && !mode.bSlide) return freshGeneral;

    const std::string& profile = where.strProfileDir;
    for (const std::string& folder :
         {profile, profile + "/autosave", profile + "/config", profile + "/publish",
          profile + "/template", profile + "/template/images"}) {
        MakeFolder(folder, kProfileFolderMode);
    }
    // Only this copy's result is kept; InitSettings passes it on to the headless save.
    freshGeneral =
        CopyFileIfMissing(where.Template("general.ini"), where.GeneralIni(), kPrivateFile);
    CopyFileIfMissing(where.Template("server.ini"), where.ServerIni(), kPrivateFile);
    // A headless run without the template leaves conf_record.ini alone,
    // whether or not the profile has one: the run then skips the conference.
    if (headless && !Exists(where.Template("conf_record.ini"))) {
        mode.bConference = false;
    } else {
        CopyFileIfMissing(where.Template("conf_record.ini"), where.ConfRecordIni(), kPrivateFile);
    }
    return freshGeneral;
}

bool OpenSettingsFiles(const SettingsMode& mode, const SettingsLocations& where) {
    CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    bool generalShared = false;
    // A missing file is no error at this point; whether the mode needs it is settled by the opens
    // below.
    if (Exists(where.GeneralIni())) {
        if (!shared.LoadGeneral(where.GeneralIni())) return OpenFailed(where.GeneralIni());
        generalShared = true;
    }
    if (Exists(where.ScheduleIni())) {
        // The second argument is true just when general.ini was not loaded above, so the general
        // file has to come first.
        if (!shared.LoadSchedule(where.ScheduleIni(), !generalShared))
            return OpenFailed(where.ScheduleIni());
    }
    if (mode.bOneTouch || mode.bSlide) {
        if (!OpenAndLoad(*CGeneralConfig::GetInstance(), where.GeneralIni())) return false;
        if (!OpenAndLoad(*CServerConfig::GetInstance(), where.ServerIni())) return false;
    }
    if (mode.bScheduler && !OpenAndLoad(*CScheduleConfig::GetInstance(), where.ScheduleIni()))
        return false;
    if (mode.bConference && !OpenAndLoad(*CConfRecordConfig::GetInstance(), where.ConfRecordIni()))
        return false;
    return true;
}
