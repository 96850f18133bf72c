#include "app/frame_seams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <wx/string.h>

#include "app/first_run_settings.h"
#include "platform/child_program.h"
#include "util/player_helpers.h"

namespace {

// The dialog is the user's to close; the wait only bounds a program that never ends.
constexpr auto kSettingsWait = std::chrono::hours(4);

}  // namespace

// The publishing library's settings commands (the server and proxy pages, with their
// check of the program) take this place when it joins the player; until then the frame
// builds the same vector here.
std::vector<std::string> ServerSettingsCommand() {
    const std::string program = SettingsProgramPath();
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        ShowMessage(kPlayerError, wxString::Format("Cannot find file: %s.", wxString::FromUTF8(program)));
        return {};
    }
    return {program, "-pserver", "-vp"};
}

bool RunSettingsProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    return v7::platform::RunProgramForOutput(argv, kSettingsWait, 0).has_value();
}
