#include "updater_startup.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>

#include "config/message_box.h"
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

bool MakeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}


void RegisterComponents(const UpdaterFolders& folders, IUpdaterServices& services) {
    bool failed = false;
    for (const char* name : kComponents) {
        const std::string path = folders.strProgramDir + "/" + name;
        // A missing component is not installed here: nothing to register.
        if (!FileExists(path)) continue;
        if (!services.RegisterComponent(path)) {
            failed = true;
            const wxString text = wxString::Format(wxGetTranslation("Failed to register '%s'"),
                                                   wxString::FromUTF8(path));
            GetMessageBox().ShowError(text.utf8_string(), "updater");
        }
    }
    if (!failed) GetMessageBox().ShowMessage("Register components successfully", "Updater");
}

// Asks until the user gives a server or cancels; true with a server set.
bool PromptForServer() {
    for (int attempt = 0; attempt < kMaxPrompts; ++attempt) {
        const auto answer = GetMessageBox().AskText("Please input server hostname or IP", "updater", "");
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

std::string GeneralFilePath(const UpdaterFolders& folders) { return folders.strProfileDir + "/config/general.ini"; }
std::string ServerFilePath(const UpdaterFolders& folders) { return folders.strProfileDir + "/config/server.ini"; }
std::string ScheduleFilePath(const UpdaterFolders& folders) {
    return folders.strProgramDir + "/schedule/config/schedule.ini";
}
std::string VersionsFilePath(const UpdaterFolders& folders) { return folders.strProgramDir + "/config/version.ini"; }
std::string PatchFolderPath(const UpdaterFolders& folders) { return folders.strProfileDir + "/patch"; }

UpdaterEnd RunUpdaterStartup(const std::vector<std::string>& args, const UpdaterFolders& folders,
                             IUpdaterServices& services) {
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
        RegisterComponents(folders, services);
        return UpdaterEnd::kRegistered;
    }

    // 5. The profile and its patch folder.
    (void)MakeFolders(folders.strProfileDir);
    (void)MakeFolders(PatchFolderPath(folders));

    // 6. Configuration: the profile's, else the scheduler's, else the given server alone.
    if (FileExists(GeneralFilePath(folders)) && FileExists(ServerFilePath(folders))) {
        config.LoadProxy(GeneralFilePath(folders));
        config.LoadServers(ServerFilePath(folders));
    } else if (FileExists(ScheduleFilePath(folders))) {
        config.LoadProxy(ScheduleFilePath(folders), true);
        config.LoadServers(ScheduleFilePath(folders), true);
    } else if (config.GetGivenServer().empty()) {
        if (!options.bUnattended) {
            GetMessageBox().ShowMessage(
                "Product may not be configured, or may be installed incorrectly, or other fatal error.", "Message");
        }
        return UpdaterEnd::kNotConfigured;
    }

    // 7. Installed products.
    for (int index = 0; index < kProductCount; ++index) config.LoadProducts(VersionsFilePath(folders), index);

    // 8. Transfers and pictures.
    services.InitHttp();
    services.RegisterImageHandlers();

    // 9. A server to ask, from the user when none is known.
    UpdaterEnd end = UpdaterEnd::kDialogClosed;
    if (config.GetCurrentServer().empty() && !PromptForServer()) {
        end = UpdaterEnd::kCancelled;
    } else {
        // 10. The dialog.
        services.ShowUpdaterDialog();
    }

    // 11.
    services.CleanupHttp();
    return end;
}
