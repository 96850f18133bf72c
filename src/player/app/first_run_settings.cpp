#include "app/first_run_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "app/product_facts.h"
#include "config/config_paths.h"
#include "platform/process/child_program.h"
#include "v7_common/program_dir.h"

namespace {

// A headless run only loads and saves the settings files: minutes are far more than it
// takes, and a player that never starts helps nobody.
constexpr auto kFirstRunWait = std::chrono::minutes(5);

bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string SettingsProgramPath() { return v7::common::GetProgramDir() + "/settings"; }

std::vector<std::string> FirstRunSettingsCommand() {
    if (IsFile(ProfileConfigPath("general.ini"))) return {};
    const bool scheduler = VersionIniHasScheduler();
    const std::string program = SettingsProgramPath();
    if (!IsFile(program) || ::access(program.c_str(), X_OK) != 0) return {};
    // One argument each, never a joined command line: the program folder's path may hold
    // blanks or quotes, and no shell is asked to split it.
    return {program, scheduler ? "-h" : "-hc"};
}

bool RunFirstRunSettings(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    return v7::platform::RunProgramForOutput(argv, kFirstRunWait, 0).has_value();
}
