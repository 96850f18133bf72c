#include "updater_startup.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "config/message_box.h"
#include "platform/core/log.h"
#include "server_address.h"
#include "updater_config.h"
#include "updater_options.h"

namespace {

std::atomic<bool> g_bUnattended{false};

// The two components "-needreg" registers, from the program folder.
constexpr const char* kComponents[] = {"webconftwinvale.ocx", "deskwarden.dll"};

// A user who keeps typing something that is not a server gets asked again;
// a presenter that never stops answering so does not keep us here forever.
constexpr int kMaxPrompts = 1000;

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The profile's folders are the user's alone: the parents that are missing
// are made as usual, the profile folder and those below it for the owner.
bool MakeFolders(const std::string& path, size_t privateFrom) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            const mode_t mode = at >= privateFrom ? 0700 : 0755;
            if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                V7_LOG_ERROR("updater", "cannot make %s: %s", part.c_str(), std::strerror(errno));
                return false;
            }
        }
    }
    return true;
}

void Trace(const std::string& text) { V7_LOG_INFO("updater", "%s", text.c_str()); }

// True when every component that is there was registered.
bool RegisterComponents(const UpdaterFolders& folders, IUpdaterServices& services,
                        bool unattended) {
    bool failed = false;
    for (const char* name : kComponents) {
        const std::string path = folders.strProgramDir + "/" + name;
        // A missing component is not installed here: nothing to register.
        if (!FileExists(path)) continue;
        if (!services.RegisterComponent(path)) {
            failed = true;
            const wxString text = wxString::Format(wxGetTranslation("Failed to register '%s'"),
                                                   wxString::FromUTF8(path));
            if (unattended) {
                Trace(text.utf8_string());
            } else {
                GetMessageBox().ShowError(text.utf8_string(), "updater");
            }
        }
    }
    if (!failed && !unattended)
        GetMessageBox().ShowMessage("Register components successfully", "Updater");
    return !failed;
}

int ExitStatusOf(UpdaterEnd end, int dialogStatus) {
    switch (end) {
        case UpdaterEnd::kAnotherInstance:
        case UpdaterEnd::kRegistered:
            return kUpdaterOk;
        case UpdaterEnd::kRegistrationFailed:
            return kUpdaterFailed;
        case UpdaterEnd::kNotConfigured:
        case UpdaterEnd::kNoServer:
            return kUpdaterNotConfigured;
        case UpdaterEnd::kCancelled:
            return kUpdaterCancelled;
        case UpdaterEnd::kDialogClosed:
            break;
    }
    return dialogStatus;
}

// Asks until the user gives a server or cancels; true with a server set.
bool PromptForServer() {
    for (int attempt = 0; attempt < kMaxPrompts; ++attempt) {
        const auto answer =
            GetMessageBox().AskText("Please input server hostname or IP", "updater", "");
        if (!answer) return false;
        const std::string server = TrimTrailingWhiteSpace(*answer);
        if (server.empty() || !IsServerAddress(server)) {
            GetMessageBox().ShowMessage("Please input server", "updater");
            continue;
        }
        UpdaterConfig::Instance().SetServer(server, false, true);
        return true;
    }
    return false;
}

}  // namespace

bool IsUpdaterUnattended() { return g_bUnattended.load(); }
void SetUpdaterUnattended(bool unattended) { g_bUnattended = unattended; }

std::string GeneralFilePath(const UpdaterFolders& folders) {
    return folders.strProfileDir + "/config/general.ini";
}
std::string ServerFilePath(const UpdaterFolders& folders) {
    return folders.strProfileDir + "/config/server.ini";
}
std::string ScheduleFilePath(const UpdaterFolders& folders) {
    return folders.strProgramDir + "/schedule/config/schedule.ini";
}
std::string VersionsFilePath(const UpdaterFolders& folders) {
    return folders.strProgramDir + "/config/version.ini";
}
std::string PatchFolderPath(const UpdaterFolders& folders) {
    return folders.strProfileDir + "/patch";
}

namespace {

UpdaterEnd RunStartupSteps(const std::vector<std::string>& args, const UpdaterFolders& folders,
                           IUpdaterServices& services, int& dialogStatus) {
    UpdaterConfig& config = UpdaterConfig::Instance();

    // 1. Options.
    const UpdaterOptions options = ParseUpdaterOptions(args);
    g_bUnattended = options.bUnattended;
    if (!options.strServer.empty()) {
        config.SetServer(options.strServer, options.bSslGiven && options.bSsl, false);
    }

    // 2. Language; without it the texts stay English.
    (void)services.InitLanguage();

    // 3. One updater at a time.
    if (services.AnotherInstanceRuns(options.bUnattended)) return UpdaterEnd::kAnotherInstance;

    // 4. Registration of the components, and nothing else.
    if (options.bRegister) {
        return RegisterComponents(folders, services, options.bUnattended)
                   ? UpdaterEnd::kRegistered
                   : UpdaterEnd::kRegistrationFailed;
    }

    // 5. The profile and its patch folder.
    const size_t profileStart = folders.strProfileDir.rfind('/') + 1;
    // A folder that cannot be made is logged there; what is written into it then fails and says so.
    (void)MakeFolders(folders.strProfileDir, profileStart);
    (void)MakeFolders(PatchFolderPath(folders), profileStart);

    // 6. Configuration: the profile's, else the scheduler's, else the given server alone.
    if (FileExists(GeneralFilePath(folders)) && FileExists(ServerFilePath(folders))) {
        config.LoadProxy(GeneralFilePath(folders));
        config.LoadServers(ServerFilePath(folders));
    } else if (FileExists(ScheduleFilePath(folders))) {
        config.LoadProxy(ScheduleFilePath(folders), true);
        config.LoadServers(ScheduleFilePath(folders), true);
    } else if (config.GetGivenServer().empty()) {
        constexpr char kText[] =
            "Product may not be configured, or may be installed incorrectly, or other fatal error.";
        if (options.bUnattended) {
            Trace(kText);
        } else {
            GetMessageBox().ShowMessage(kText, "Message");
        }
        return UpdaterEnd::kNotConfigured;
    }

    // 7. Installed products.
    for (int index = 0; index < kProductCount; ++index)
        config.LoadProducts(VersionsFilePath(folders), index);

    // 8. Transfers and pictures.
    services.InitHttp();
    services.RegisterImageHandlers();

    // 9. A server to ask, from the user when none is known; an unattended
    // run has nobody to ask and ends.
    UpdaterEnd end = UpdaterEnd::kDialogClosed;
    if (config.GetCurrentServer().empty() && options.bUnattended) {
        Trace("no server is configured (server.ini names no default server) and none was given");
        end = UpdaterEnd::kNoServer;
    } else if (config.GetCurrentServer().empty() && !PromptForServer()) {
        end = UpdaterEnd::kCancelled;
    } else {
        // 10. The dialog.
        dialogStatus = services.ShowUpdaterDialog();
    }

    // 11.
    services.CleanupHttp();
    return end;
}

}  // namespace

UpdaterEnd RunUpdaterStartup(const std::vector<std::string>& args, const UpdaterFolders& folders,
                             IUpdaterServices& services, int* exitStatus) {
    int dialogStatus = kUpdaterOk;
    const UpdaterEnd end = RunStartupSteps(args, folders, services, dialogStatus);
    if (exitStatus != nullptr) *exitStatus = ExitStatusOf(end, dialogStatus);
    return end;
}
