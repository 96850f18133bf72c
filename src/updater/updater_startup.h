#pragma once
// The updater's start-up, step by step: options, language, single instance,
// component registration, configuration, product versions, the server prompt
// and the updater dialog. The application object runs it with the real
// services; tests run it with their own.

#include <string>
#include <vector>

// What start-up does outside its own rules.
class IUpdaterServices {
public:
    virtual ~IUpdaterServices() = default;
    // Sets up the language and loads the "updater" catalogue; false when the
    // system's language cannot be set (the program then runs in English).
    virtual bool InitLanguage() = 0;
    // True when another updater of this user runs (it has been told); `quiet`
    // keeps a later start from bringing this one forward.
    virtual bool AnotherInstanceRuns(bool quiet) = 0;
    virtual bool RegisterComponent(const std::string& path) = 0;
    virtual void InitHttp() = 0;
    virtual void CleanupHttp() = 0;
    virtual void RegisterImageHandlers() = 0;
    // Shows the updater dialog modally and returns, when it has closed, its
    // exit status (UpdaterExitStatus).
    virtual int ShowUpdaterDialog() = 0;
};

struct UpdaterFolders {
    std::string strProgramDir;  // the folder of the updater's executable
    std::string strProfileDir;  // the user's profile folder
};

// Where start-up ended.
enum class UpdaterEnd {
    kAnotherInstance,     // another updater runs
    kRegistered,          // "-needreg" did its work
    kRegistrationFailed,  // "-needreg" could not register a component
    kNotConfigured,       // no configuration and no server given
    kNoServer,            // unattended, and no server configured or given: nobody to ask
    kCancelled,           // the server prompt was cancelled
    kDialogClosed,        // the updater dialog ran and closed
};

// The process's exit status, so that whoever started an unattended run can
// tell its outcome.
enum UpdaterExitStatus : int {
    kUpdaterOk = 0,      // up to date or brought up to date, registered, or another updater runs
    kUpdaterFailed = 1,  // the server could not be reached or its list was refused, or a
                         // file or a registration failed
    kUpdaterNotConfigured = 2,  // no configuration, no server to ask
    kUpdaterCancelled = 3,      // the user cancelled
};

// Messages and the prompt go through GetMessageBox(); an unattended run
// shows none of them, it logs them. `exitStatus` gets the process's status.
UpdaterEnd RunUpdaterStartup(const std::vector<std::string>& args, const UpdaterFolders& folders,
                             IUpdaterServices& services, int* exitStatus = nullptr);

// The unattended flag ("-a"), set during start-up and read by the dialog.
bool IsUpdaterUnattended();
// Sets the flag as "-a" would; start-up does it, tests of the dialog too.
void SetUpdaterUnattended(bool unattended);

// The files start-up reads, from the folders.
std::string GeneralFilePath(const UpdaterFolders& folders);
std::string ServerFilePath(const UpdaterFolders& folders);
std::string ScheduleFilePath(const UpdaterFolders& folders);
std::string VersionsFilePath(const UpdaterFolders& folders);
std::string PatchFolderPath(const UpdaterFolders& folders);
