#pragma once
// The settings a new profile needs before the player shows anything: when the
// profile's config/general.ini is missing, the settings program of the program folder
// makes the profile's settings files without showing its dialog ("-h" where the
// scheduler is installed, "-hc" otherwise), and the player waits for it.

#include <string>
#include <vector>

// The settings program beside the player ("settings.exe" of the installation this
// replaces): the program folder's "settings", by absolute path.
std::string SettingsProgramPath();

// The argument vector of the first-run run: {settings, "-h"} or {settings, "-hc"};
// empty when the profile has general.ini already or the settings program is missing
// (nothing is reported then: the publishing code says later what it misses).
std::vector<std::string> FirstRunSettingsCommand();

// Runs the command and waits for it; false for an empty command, one that cannot start
// or one that did not end within a few minutes (it is killed then).
bool RunFirstRunSettings(const std::vector<std::string>& argv);
