#pragma once
// The machine's own settings for the check and the closing step, in the program folder's
// "config/updater.ini" (every key optional):
//   [ScheduleService]
//   Unit=schedule-recording.service   systemd unit of "Schedule Recording Service"
//   UserManager=0                     1: the unit is the user's (systemctl --user)
//   LimitMs=120000                    how long a stop or start may take
//   [Programs]
//   EndTimeoutMs=10000                SIGTERM, then SIGKILL after this
//   [Server]
//   RequestTimeoutSeconds=60          the limit of the whole check of the server
//   [Patchrunner]
//   WaitForUpdaterMs=60000            how long patchrunner waits for the updater to end
// A missing file or key keeps the default; a value out of range or a unit
// name that is not one keeps the default too.

#include <string>

#include "platform/process/service_control.h"

struct UpdaterHostSettings {
    v7::platform::SystemctlSettings services;
    int nServiceLimitMillis = 120000;
    int nEndProcessMillis = 10000;
    int nRequestTimeoutSeconds = 60;
};

// The file below the program folder.
inline constexpr char kUpdaterHostSettingsPath[] = "config/updater.ini";

// A unit name systemctl takes as one unit: ends in ".service", letters,
// digits and ":-_.\@" only, not starting with "-".
[[nodiscard]] bool IsServiceUnitName(const std::string& unit);

UpdaterHostSettings LoadUpdaterHostSettings(const std::string& path);
