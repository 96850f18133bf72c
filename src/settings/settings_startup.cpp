/*
 * Takes the program from its parsed command line to loaded settings, and either lets the caller
 * show the dialog or does the headless load and save itself. The process-wide mode is set first,
 * because provisioning may change it and both the file opening and FillDefaultPaths depend on it.
 * The remaining functions create the dialog, fill empty paths with defaults and drop the
 * configuration objects.
 */
#include "settings_startup.h"

#include <sys/stat.h>
#include <wx/intl.h>

#include <memory>

#include "config/general_config.h"
#include "config/schedule_config.h"
#include "config/server_config.h"
#include "config/vel_public_config.h"
#include "platform/core/log.h"
#include "settings_dialog.h"
#include "settings_provisioning.h"

namespace {

// Follows links; a folder of that name does not count. An empty path is false without asking the
// system.
bool IsFile(const wxString& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const wxString& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

bool InitSettings(const SettingsCommandLine& commandLine, const SettingsLocations& where) {
    // A reference, not a copy: when ProvisionProfile switches the conference off, the whole
    // process sees it.
    SettingsMode& mode = GetSettingsMode();
    mode = commandLine.mode;
    const bool freshGeneral = ProvisionProfile(mode, commandLine.bHeadless, where);
    if (!OpenSettingsFiles(mode, where)) return false;
    if (!commandLine.bHeadless) return true;

    // The constructor loads the pages once; the run loads them again and saves.
    std::unique_ptr<CSettingsDialog> dialog(CreateSettingsDialog());
    dialog->LoadSettings();
    // Nobody is there to be told of a failed save; the save logs which file it could not write.
    (void)dialog->SaveSettings(true, freshGeneral);
    // The same value as after a failed opening, so the caller learns only that no dialog follows.
    return false;
}

// The caller owns the result; InitSettings puts it into a unique_ptr, which destroys the hidden
// dialog on return.
CSettingsDialog* CreateSettingsDialog() {
    return new CSettingsDialog(nullptr, kIdSettingsDialog, _("Settings"), wxDefaultPosition,
                               wxDefaultSize, kSettingsDialogStyle);
}

void FillDefaultPaths(CSettingsDialog&) {
    CVelPublicConfig& shared = *CVelPublicConfig::GetInstance();
    const wxString banner = CSettingsDialog::GetDefaultBannerImagePath();
    // The mode picks one file: a scheduler run fills only the schedule settings, any other run
    // only the general ones.
    if (!GetSettingsMode().bScheduler) {
        CGeneralConfig& general = *CGeneralConfig::GetInstance();
        bool filled = false;
        // Both conditions are needed: a path the user has set is kept, and a default that is not
        // on the disk is not entered.
        if (general.GetBannerImagePath().empty() && IsFile(banner)) {
            shared.SetBannerImagePath(Utf8(banner));
            filled = true;
        }
        const wxString autoSave = CSettingsDialog::GetDefaultAutoSavePath();
        if (general.GetAutoSavePath().empty() && IsFolder(autoSave)) {
            general.SetAutoSavePath(Utf8(autoSave));
            filled = true;
        }
        const wxString download = CSettingsDialog::GetDefaultDownloadPath();
        if (general.GetAutoRecvPath().empty() && IsFolder(download)) {
            general.SetAutoRecvPath(Utf8(download));
            filled = true;
        }
        // One save covers all three fields, and a run that filled nothing does not write the file.
        // A failed save is only logged.
        if (filled && !general.Save())
            V7_LOG_ERROR("settings", "cannot write %s: %s", general.GetPath().c_str(),
                         general.GetLastError().c_str());
        return;
    }
    CScheduleConfig& schedule = *CScheduleConfig::GetInstance();
    bool filled = false;
    if (schedule.GetBannerImagePath().empty() && IsFile(banner)) {
        shared.SetScheduleBannerImagePath(Utf8(banner));
        filled = true;
    }
    const wxString autoSave = CSettingsDialog::GetDefaultScheduleAutoSavePath();
    // The scheduler has its own default auto-save folder, and no download folder is filled for it.
    if (schedule.GetAutoSavePath().empty() && IsFolder(autoSave)) {
        schedule.SetAutoSavePath(Utf8(autoSave));
        filled = true;
    }
    if (filled && !schedule.Save())
        V7_LOG_ERROR("settings", "cannot write %s: %s", schedule.GetPath().c_str(),
                     schedule.GetLastError().c_str());
}

// Call this once no reference taken from GetInstance, such as those FillDefaultPaths works
// through, is still in use.
void ReleaseSettingsConfigs() {
    CGeneralConfig::ReleaseInstance();
    CScheduleConfig::ReleaseInstance();
    CServerConfig::ReleaseInstance();
}
